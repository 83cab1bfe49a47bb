/* Declares an int without defining it, so including it reserves no storage. */
extern int m;
