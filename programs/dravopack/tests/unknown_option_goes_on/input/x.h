/* Defines one macro as a plain literal, so expansion needs no parentheses. */
#define X 1
