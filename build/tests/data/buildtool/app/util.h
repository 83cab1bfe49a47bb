/* A lone extern declaration, which may legally be repeated in a source. */
extern int u;
