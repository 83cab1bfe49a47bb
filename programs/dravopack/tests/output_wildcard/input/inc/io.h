/* Declares one function; a caller needs a definition of it at link time. */
int io(void);
