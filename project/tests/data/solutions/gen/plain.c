/* Defines a single global int, which starts out as zero. */
int y;
