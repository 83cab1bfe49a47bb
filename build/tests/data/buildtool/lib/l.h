/* Only declares an int; its users need one definition elsewhere. */
extern int l;
