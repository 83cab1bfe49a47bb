/* Declares a single function returning int and leaves its definition to others. */
int io(void);
