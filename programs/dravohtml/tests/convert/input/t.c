/* "quoted" & <angle> */
#define X(a) ((a) > 1 && (a) < 9)
const char *s = "café ✓";
/* open
   comment */ int y;
