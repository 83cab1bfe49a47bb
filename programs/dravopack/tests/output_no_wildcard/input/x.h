/* Defines one macro, in effect from here to the end of the translation unit. */
#define X 1
