/* Fixed workloads for the simulator benchmark, built as ARMv7-A Thumb-2 code. WORKLOAD selects
   one: 0 an integer mix, 1 CRC-32 over 1 MiB, 2 memcpy of 1 MiB. Bare-metal builds end in BKPT;
   with LINUX_EXIT the program exits through the Linux exit call (for qemu-arm). */
typedef unsigned int u32;
typedef unsigned char u8;

#define MIB (1024 * 1024)
static u8 source[MIB];
static u8 destination[MIB];
static u32 table[256];

static u32 integerMix(void)
{
    u32 a = 1, b = 2, c = 3, sum = 0;
    for (int i = 0; i < 1000000; ++i) {
        a = a * 1103515245u + 12345u;
        b ^= a >> 3;
        c += (b << 5) | (a >> 27);
        if ((int)c < 0)
            sum += c / 7u;
        else
            sum -= b & 0xFF;
        sum += (u32)((int)a >> 9) ^ c;
    }
    return sum;
}

static u32 crc32(void)
{
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    for (u32 i = 0; i < MIB; ++i)
        source[i] = (u8)(i * 13 + (i >> 8));
    u32 c = 0xFFFFFFFFu;
    const u8 *p = source;
    for (u32 n = MIB; n; --n)
        c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

static u32 copy(void)
{
    u32 *d = (u32 *)destination;
    const u32 *s = (const u32 *)source;
    for (u32 n = MIB / 16; n; --n) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
        d += 4;
        s += 4;
    }
    return ((u32 *)destination)[MIB / 4 - 1];
}

u32 start(void) __attribute__((used));
u32 start(void)
{
    u32 r;
#if WORKLOAD == 0
    r = integerMix();
#elif WORKLOAD == 1
    r = crc32();
#else
    r = copy();
#endif
#ifdef LINUX_EXIT
    register u32 r0 __asm__("r0") = r & 0;
    register u32 r7 __asm__("r7") = 1;
    __asm__ volatile("svc #0" : : "r"(r0), "r"(r7));
#else
    register u32 r0 __asm__("r0") = r;
    __asm__ volatile("bkpt #0" : : "r"(r0));
#endif
    return r;
}

#ifdef LINUX_EXIT
void _start(void) __attribute__((naked, used));
void _start(void) { __asm__ volatile("bl start"); }
#endif
