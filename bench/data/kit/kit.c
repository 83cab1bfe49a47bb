/* The kit-like simulator workload: a byte-flag sieve, a 16x16 integer matrix multiply and a
   bitwise CRC-32, ROUNDS times, with stores and byte loads throughout. Built for a Cortex-M3
   (SysTick running, its handler counting ticks) and for an ARM926EJ-S in ARM state. How the
   program ends is chosen at compile time: KIT_EXIT_CALL returns from main (the start-up calls
   exit, the debug I/O channel's), KIT_SEMIHOSTED ends through the semihosting exit call
   (qemu-system-arm), otherwise a BKPT stops the core (the in-process benchmarks, simrun,
   Unicorn). Freestanding: nothing here needs the C library. */
typedef unsigned int u32;
typedef unsigned char u8;

#ifndef ROUNDS
#define ROUNDS 600
#endif

#define SIEVE 8192
#define N 16
#define CRC_BYTES 2048

static u8 composite[SIEVE];
static u32 a[N][N], b[N][N], c[N][N];
static u8 message[CRC_BYTES];
volatile u32 kitTicks;
volatile u32 kitResult;

static u32 sieve(void)
{
    for (u32 i = 0; i < SIEVE; ++i)
        composite[i] = 0;
    u32 primes = 0;
    for (u32 i = 2; i < SIEVE; ++i) {
        if (composite[i])
            continue;
        ++primes;
        for (u32 j = i + i; j < SIEVE; j += i)
            composite[j] = 1;
    }
    return primes;
}

static u32 multiply(u32 seed)
{
    for (u32 i = 0; i < N; ++i)
        for (u32 j = 0; j < N; ++j) {
            a[i][j] = (i * 7 + j + seed) & 0xFF;
            b[i][j] = (j * 5 + i * 3 + seed) & 0xFF;
        }
    u32 trace = 0;
    for (u32 i = 0; i < N; ++i)
        for (u32 j = 0; j < N; ++j) {
            u32 s = 0;
            for (u32 k = 0; k < N; ++k)
                s += a[i][k] * b[k][j];
            c[i][j] = s;
        }
    for (u32 i = 0; i < N; ++i)
        trace += c[i][i];
    return trace;
}

static u32 crc32(u32 seed)
{
    for (u32 i = 0; i < CRC_BYTES; ++i)
        message[i] = (u8)(i * 31 + seed);
    u32 crc = 0xFFFFFFFFu;
    for (u32 i = 0; i < CRC_BYTES; ++i) {
        crc ^= message[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

u32 kit(void)
{
    u32 sum = 0;
    for (u32 r = 0; r < ROUNDS; ++r)
        sum = sum * 33 + sieve() + multiply(r) + crc32(r);
    return sum;
}

#ifdef __ARM_ARCH_7M__
void kitSysTick(void) __attribute__((used));
void kitSysTick(void)
{
    ++kitTicks;
}

static void startSysTick(void)
{
    volatile u32 *const systick = (volatile u32 *)0xE000E010u;
    systick[1] = 100000 - 1; /* a millisecond at 100 MHz */
    systick[2] = 0;
    systick[0] = 7;          /* processor clock, interrupt, enabled */
}
#else
static void startSysTick(void)
{
}
#endif

#if defined(KIT_SEMIHOSTED)
static void semihost(u32 operation, u32 argument)
{
    register u32 r0 __asm__("r0") = operation;
    register u32 r1 __asm__("r1") = argument;
#ifdef __ARM_ARCH_7M__
    __asm__ volatile("bkpt #0xab" : "+r"(r0) : "r"(r1) : "memory");
#else
    __asm__ volatile("svc #0x123456" : "+r"(r0) : "r"(r1) : "memory");
#endif
}
#endif

static void finish(u32 result)
{
    kitResult = result;
#if defined(KIT_SEMIHOSTED)
    /* The result in hex on the console (SYS_WRITE0), so that a run can be checked. */
    static char text[12];
    for (int i = 0; i < 8; ++i)
        text[i] = "0123456789ABCDEF"[(result >> (28 - 4 * i)) & 0xF];
    text[8] = '\n';
    semihost(0x04, (u32)text);
    register u32 r0 __asm__("r0") = 0x18;      /* SYS_EXIT */
    register u32 r1 __asm__("r1") = 0x20026;   /* ADP_Stopped_ApplicationExit */
#ifdef __ARM_ARCH_7M__
    __asm__ volatile("bkpt #0xab" : : "r"(r0), "r"(r1) : "memory");
#else
    __asm__ volatile("svc #0x123456" : : "r"(r0), "r"(r1) : "memory");
#endif
#elif !defined(KIT_EXIT_CALL)
    register u32 r0 __asm__("r0") = result;
    __asm__ volatile("bkpt #0" : : "r"(r0) : "memory");
#else
    (void)result;
#endif
}

#ifndef KIT_EXIT_CALL
/* Without the C library the start-up's exit stops the core. */
void exit(int status) __attribute__((noreturn));
void exit(int status)
{
    (void)status;
    for (;;)
        __asm__ volatile("bkpt #1");
}
#endif

int main(void)
{
    startSysTick();
    finish(kit());
    return 0;
}
