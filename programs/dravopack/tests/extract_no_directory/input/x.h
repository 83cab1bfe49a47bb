/* Defines one macro and needs no guard, since an identical redefinition is allowed. */
#define X 1
