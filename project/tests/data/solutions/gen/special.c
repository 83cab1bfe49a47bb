/* Defines one global int without an initialiser, so it starts as zero. */
int x;
