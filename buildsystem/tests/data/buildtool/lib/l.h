extern int l;
