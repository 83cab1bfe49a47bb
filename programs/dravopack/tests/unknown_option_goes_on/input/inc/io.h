/* Declares one function that takes nothing and returns int, without defining it. */
int io(void);
