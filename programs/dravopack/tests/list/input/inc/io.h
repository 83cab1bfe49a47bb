/* Declares one function whose void parameter list rejects arguments in C too. */
int io(void);
