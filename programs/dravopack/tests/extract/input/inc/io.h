/* Declares one function without arguments; repeated inclusion is harmless for a bare declaration. */
int io(void);
