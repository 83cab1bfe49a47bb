/* Declares one function; the void makes it a full prototype in C. */
int io(void);
