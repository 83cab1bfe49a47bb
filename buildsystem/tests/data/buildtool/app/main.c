#include "main.h"
int main(void) { return 0; }
