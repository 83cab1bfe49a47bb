extern int m;
