/* Defines one macro usable in #if as well as in expressions. */
#define X 1
