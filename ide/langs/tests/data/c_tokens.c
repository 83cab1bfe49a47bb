/* The C colouring against libclang's tokens (c-index-test -test-annotate-tokens): every
   character of a token must have the colouring class of the token's kind. */
const int *wide = (const int *)L"wide"; const char *narrow = u8"utf-8";
const unsigned short *u16 = u"sixteen"; const unsigned *u32 = U"thirty-two";
int wc = L'x'; int uc = u'y'; int Lx = 3; int u8x = Lx + 1;
double d = 1.5e-3f + 0x1p-2 + .5 + 2.E+10 + 1e5 - 3;
unsigned long long big = 0x1Full + 10UL + 0777u;
_Static_assert(sizeof(int) == 4, "int is four bytes");
int al = _Alignof(double);
_Noreturn void stop(void) __attribute__((noreturn));
static _Thread_local int perThread;
int *restrict rp;
int f(int x) { return x ? x - 1 : x + 1; } // a comment continued \
on the next line as clang reads it
int afterSplice = 1; // a comment ending in a backslash and blanks \   
still the comment
int g = 2; /* block */ int h = 3; // plain
__asm__ volatile ("nop");
__extension__ typedef int extended;
