/* Globals for the usual arithmetic conversions of 4- and 8-byte integers compared with gdb (on
   the ARM EABI int and long are 32 bits, long long 64): each signedness and rank with values
   whose conversion to another type changes them (negative ones, ones above INT_MAX), and the
   narrower types beside them. */
int i = -7;
int big = 2147483647;
unsigned int u = 3000000000u;
unsigned int one = 1;
long l = -5;
unsigned long ul = 4000000000ul;
long long ll = -3;
long long wide = 0x123456789ll;
unsigned long long ull = 18446744073709551000ull;
short s = -2;
unsigned short us = 65535;
signed char sc = -1;
unsigned char uc = 200;
_Bool flag = 1;
enum level { LOW = -1, HIGH = 5 } level = LOW;

int main(void)
{
    return i + big + (int)u + (int)one + (int)l + (int)ul + (int)ll + (int)wide + (int)ull + s + us + sc + uc + flag
           + level;
}

void reset_handler(void)
{
    main();
    for (;;) {
    }
}
