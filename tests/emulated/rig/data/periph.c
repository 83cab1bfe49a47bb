/* Main returns 2, loaded at run time from the .periph section; entries 4 to 63 are zero. */
__attribute__((section(".periph"))) volatile unsigned table[64] = {1, 2, 3, 4};
int main(void) { return table[1]; }
