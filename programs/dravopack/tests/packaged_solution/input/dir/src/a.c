/* Defines one global int, which starts at zero without an initializer. */
int a;
