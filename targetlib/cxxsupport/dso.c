/* What the C++ library expects of the start-up files that an embedded program does not link
   (crtbegin.o): the handle of the program's own static objects, by which atexit-registered
   destructors are grouped. A program is one module, so the handle is 0, as in crtbegin.o of a
   static executable. */
void *__dso_handle __attribute__((weak)) = 0;
