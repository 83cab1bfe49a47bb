/* Defines one macro with an integer value and declares no object. */
#define X 1
