extern int u;
