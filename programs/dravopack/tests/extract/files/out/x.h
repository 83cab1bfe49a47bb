/* Defines one macro; including it twice is legal, as the definitions are identical. */
#define X 1
