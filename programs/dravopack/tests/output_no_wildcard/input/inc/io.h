/* Declares one function with external linkage, the default for a file-scope prototype. */
int io(void);
