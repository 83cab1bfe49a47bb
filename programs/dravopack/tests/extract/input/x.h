/* Defines one object-like macro that the preprocessor replaces with 1. */
#define X 1
