/* The kit-like simulator workload: a byte-flag sieve, a 16x16 integer matrix multiply and a
   bitwise CRC-32, ROUNDS times, with stores and byte loads throughout. Built for a Cortex-M3
   (SysTick running, its handler counting ticks) and for an ARM926EJ-S in ARM state. How the
   program ends is chosen at compile time: KIT_EXIT_CALL returns from main (the start-up calls
   exit, the debug I/O channel's), KIT_SEMIHOSTED ends through the semihosting exit call
   (qemu-system-arm), otherwise a BKPT stops the core (the in-process benchmarks, simrun,
   Unicorn). Freestanding: nothing here needs the C library.

   KIT_WORKLOAD picks code that none of the simulators was tuned on, with the same start-up and
   end: 1 an insertion sort of pseudo-random numbers, 2 a loop of unsigned and signed divides
   and remainders (UDIV/SDIV on the Cortex-M3, libgcc's routines on the ARM926EJ-S), 3 calls
   through a table of functions, 4 a walk along a linked list shuffled through memory; 0 (the
   default) is the kit. KIT_NO_SYSTICK leaves SysTick off, so that a run's instruction count is
   the program's alone (what Unicorn, which runs no SysTick, counts). */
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

#ifndef KIT_WORKLOAD
#define KIT_WORKLOAD 0
#endif

/* The pseudo-random numbers of the varied workloads (a 32-bit linear congruential generator). */
static u32 nextRandom(u32 *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state;
}

#define SORTED 400
static u32 sortBuffer[SORTED];

static u32 insertionSort(u32 seed)
{
    for (u32 i = 0; i < SORTED; ++i)
        sortBuffer[i] = nextRandom(&seed) >> 8;
    for (u32 i = 1; i < SORTED; ++i) {
        const u32 v = sortBuffer[i];
        u32 j = i;
        while (j > 0 && sortBuffer[j - 1] > v) {
            sortBuffer[j] = sortBuffer[j - 1];
            --j;
        }
        sortBuffer[j] = v;
    }
    return sortBuffer[0] + sortBuffer[SORTED / 2] * 3 + sortBuffer[SORTED - 1];
}

static u32 divides(u32 seed)
{
    u32 sum = 0;
    for (u32 i = 1; i <= 4096; ++i) {
        const u32 x = nextRandom(&seed);
        const u32 d = (x >> 20) + i;
        sum += x / d + x % (i + 7);
        const int s = (int)(x ^ sum);
        sum += (u32)(s / (int)(i | 1)) ^ (u32)(s % 13);
    }
    return sum;
}

typedef u32 (*Step)(u32, u32);
static u32 stepAdd(u32 x, u32 y) { return x + y; }
static u32 stepXor(u32 x, u32 y) { return x ^ (y << 3); }
static u32 stepMix(u32 x, u32 y) { return x * 5 + (y >> 2); }
static u32 stepRotate(u32 x, u32 y) { return (x << 7 | x >> 25) + y; }
static u32 stepSub(u32 x, u32 y) { return x - y * 3; }
static u32 stepAnd(u32 x, u32 y) { return (x & 0x00FFFFFFu) | (y << 24); }
static u32 stepOr(u32 x, u32 y) { return x | (y & 0x0F0F0F0Fu); }
static u32 stepShift(u32 x, u32 y) { return (x >> 1) + (y & 0xFFu); }
static Step const steps[8] = {stepAdd, stepXor, stepMix, stepRotate, stepSub, stepAnd, stepOr, stepShift};
/* The table is read through a pointer that the compiler cannot see through, so that every
   call stays indirect. */
static Step const *volatile stepTable = steps;

static u32 indirectCalls(u32 seed)
{
    Step const *const table = stepTable;
    u32 x = seed;
    for (u32 i = 0; i < 8192; ++i) {
        const u32 r = nextRandom(&seed);
        x = table[r >> 29](x, r);
    }
    return x;
}

#define NODES 1024
struct Node {
    struct Node *next;
    u32 value;
};
static struct Node nodes[NODES];
static u32 order[NODES];

static u32 listWalk(u32 seed)
{
    /* A random order of the nodes (Fisher-Yates, the remainder by a mask-and-retry), linked in it. */
    for (u32 i = 0; i < NODES; ++i)
        order[i] = i;
    for (u32 i = NODES - 1; i > 0; --i) {
        u32 mask = 1;
        while (mask < i)
            mask = mask << 1 | 1;
        u32 j;
        do
            j = nextRandom(&seed) >> 7 & mask;
        while (j > i);
        const u32 t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
    for (u32 i = 0; i < NODES; ++i) {
        struct Node *n = &nodes[order[i]];
        n->next = i + 1 < NODES ? &nodes[order[i + 1]] : 0;
        n->value = order[i] * 2654435761u;
    }
    u32 sum = 0;
    for (u32 pass = 0; pass < 16; ++pass)
        for (struct Node *n = &nodes[order[0]]; n; n = n->next) {
            sum += n->value ^ pass;
            if (n->value & 1)
                n->value += sum;
        }
    return sum;
}

#if KIT_WORKLOAD == 1
#define KIT_ROUND(r) insertionSort(r)
#define KIT_ROUNDS 550
#elif KIT_WORKLOAD == 2
#define KIT_ROUND(r) divides(r)
#ifdef __ARM_ARCH_7M__
#define KIT_ROUNDS 1600
#else
#define KIT_ROUNDS 200 /* each divide a call into libgcc */
#endif
#elif KIT_WORKLOAD == 3
#define KIT_ROUND(r) indirectCalls(r)
#define KIT_ROUNDS 1800
#elif KIT_WORKLOAD == 4
#define KIT_ROUND(r) listWalk(r)
#define KIT_ROUNDS 500
#else
#define KIT_ROUND(r) (sieve() + multiply(r) + crc32(r))
#define KIT_ROUNDS ROUNDS
#endif
#ifdef KIT_SHORT
#undef KIT_ROUNDS
#define KIT_ROUNDS KIT_SHORT
#endif

u32 kit(void)
{
    u32 sum = 0;
    for (u32 r = 0; r < KIT_ROUNDS; ++r)
        sum = sum * 33 + KIT_ROUND(r);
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
#ifndef KIT_NO_SYSTICK
    volatile u32 *const systick = (volatile u32 *)0xE000E010u;
    systick[1] = 100000 - 1; /* a millisecond at 100 MHz */
    systick[2] = 0;
    systick[0] = 7;          /* processor clock, interrupt, enabled */
#endif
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
