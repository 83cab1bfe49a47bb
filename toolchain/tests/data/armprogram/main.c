/* The program's check: newlib's string functions and libgcc's 64-bit division. Returns 0 when
   every result is right. FAIL_CHECK makes one result wrong. */
typedef __SIZE_TYPE__ size_t;
char *strcpy(char *, const char *);
size_t strlen(const char *);
unsigned divisor(void);

static char buffer[32];

int check(void)
{
    unsigned long long big = 1000000000000ull;
    strcpy(buffer, "hello, world");
    int bad = 0;
    if (strlen(buffer) != 12)
        bad |= 1;
    if (big / divisor() != 142857142857ull)
        bad |= 2;
    if (big % divisor() != 1)
        bad |= 4;
#ifdef FAIL_CHECK
    bad |= 8;
#endif
    return bad;
}
