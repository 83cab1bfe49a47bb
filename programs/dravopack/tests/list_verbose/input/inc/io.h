/* Declares one function and allocates nothing, so several sources may include it. */
int io(void);
