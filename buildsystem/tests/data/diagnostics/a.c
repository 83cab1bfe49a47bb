int dup(void) { return 1; }
int missing(void);
int main(void) { return missing() + dup(); }
