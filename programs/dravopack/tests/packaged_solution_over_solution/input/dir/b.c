/* Defines one zero-initialized global int and contains no functions. */
int b;
