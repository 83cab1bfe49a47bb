/* Defines one macro; its value is an int constant without storage. */
#define X 1
