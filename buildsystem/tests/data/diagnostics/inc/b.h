int b(void) { return undefined_b; }
