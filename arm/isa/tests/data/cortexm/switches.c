/* Table branches: dense switch statements that the compiler dispatches with TBB and TBH through
   a table right after the instruction (PC-relative), selected by signed and unsigned indices in
   and out of the case range, and the hand-written forms of switches_tables.S. Every result goes
   to `result`; the program ends in `finished`. */
volatile unsigned result[48];
extern unsigned _estack, _sidata, _sdata, _edata, _sbss, _ebss;
int main(void);
__attribute__((noinline)) void finished(void);

unsigned tbbInIt(unsigned index, unsigned take);
unsigned tbhRegisterBase(int index, unsigned take);
unsigned tbbRegisterBase(int index);

/* Eleven small cases from -3 up: a byte table. */
__attribute__((noinline)) unsigned byteTable(int k, unsigned x)
{
    switch (k) {
    case -3: return x + 1;
    case -2: return x * 3;
    case -1: return x ^ 0x55;
    case 0: return x << 2;
    case 1: return x - 7;
    case 2: return ~x;
    case 3: return x >> 1;
    case 4: return x | 0x100;
    case 5: return x & 0xF0;
    case 6: return x * x;
    case 7: return x + 0x1234;
    default: return 0xDEAD;
    }
}

/* Cases too far apart for a byte table: a halfword table. */
#define NOP4 "nop\n nop\n nop\n nop\n"
#define NOP32 NOP4 NOP4 NOP4 NOP4 NOP4 NOP4 NOP4 NOP4
#define NOP128 NOP32 NOP32 NOP32 NOP32
__attribute__((noinline)) unsigned halfwordTable(unsigned k, unsigned x)
{
    switch (k) {
    case 0: __asm volatile(NOP128); return x + 3;
    case 1: __asm volatile(NOP128); return x * 5;
    case 2: __asm volatile(NOP128); return x ^ 0xA5A5;
    case 3: __asm volatile(NOP128); return x >> 3;
    case 4: __asm volatile(NOP128); return x - 0x77;
    case 5: __asm volatile(NOP128); return x | 0xF000;
    default: return 0xBEEF;
    }
}

/* A small command interpreter, as a loader's request loop has one. */
__attribute__((noinline)) unsigned interpret(const unsigned char *code, unsigned n)
{
    unsigned acc = 0, mem = 0;
    for (unsigned i = 0; i < n; ++i) {
        switch (code[i] & 0xF) {
        case 0: acc += 1; break;
        case 1: acc <<= 1; break;
        case 2: mem = acc; break;
        case 3: acc += mem; break;
        case 4: acc ^= 0x5A; break;
        case 5: acc = ~acc; break;
        case 7: acc >>= 2; break;
        case 8: acc *= 7; break;
        default: acc += 0x100; break;
        }
    }
    return acc;
}

static const unsigned char program[] = {0, 1, 1, 2, 3, 4, 8, 5, 7, 6, 9, 0, 2, 3, 15, 8, 1};

int main(void)
{
    unsigned n = 0;
    for (int k = -5; k <= 9; ++k)
        result[n++] = byteTable(k, 0x1000u + (unsigned)k);
    for (unsigned k = 0; k <= 7; ++k)
        result[n++] = halfwordTable(k, 0x2000u + k);
    result[n++] = halfwordTable(0xFFFFFFFFu, 1);
    for (unsigned k = 0; k < 3; ++k) {
        result[n++] = tbbInIt(k, 1);
        result[n++] = tbbInIt(k, 0);
    }
    for (int k = -1; k < 3; ++k) {
        result[n++] = tbhRegisterBase(k, 1);
        result[n++] = tbhRegisterBase(k, 0);
    }
    for (int k = -1; k < 4; ++k)
        result[n++] = tbbRegisterBase(k);
    result[n++] = interpret(program, sizeof program);
    result[n++] = n;
    return 0;
}

void Reset_Handler(void)
{
    unsigned *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    main();
    finished();
}

void Default_Handler(void) { for (;;) ; }

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))&_estack, Reset_Handler, Default_Handler, Default_Handler, Default_Handler,
    Default_Handler, Default_Handler, 0, 0, 0, 0, Default_Handler, Default_Handler, 0,
    Default_Handler, Default_Handler};

void finished(void) { for (;;) __asm volatile("bkpt #0"); }
