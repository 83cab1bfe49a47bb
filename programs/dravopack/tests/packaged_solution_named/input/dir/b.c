/* Defines one int with external linkage, zero before the program runs. */
int b;
