// Declares a function without parameters and defines nothing, so no code results.
void io();
