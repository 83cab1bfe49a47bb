/* A small mixed workload for the lock-step comparison: table-driven and bitwise CRC-32, an
   insertion sort, signed and unsigned division, 64-bit arithmetic, a switch that compilers
   turn into a jump table, byte/halfword accesses and a memcpy-style loop. Ends in BKPT (an undefined instruction on v4T) with
   the checksum in r0; with LINUX_EXIT it exits through the Linux exit call instead (qemu-arm). */
typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned char u8;

static u32 table[256];
static u8 buffer[512];
static u16 halves[64];
static int values[40];

static void makeTable(void)
{
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
}

static u32 crc(const u8 *p, u32 n)
{
    u32 c = 0xFFFFFFFFu;
    while (n--)
        c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

static void sort(int *v, int n)
{
    for (int i = 1; i < n; ++i) {
        int x = v[i], j = i - 1;
        while (j >= 0 && v[j] > x) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

static int classify(int x)
{
    switch (x & 7) {
    case 0: return x * 3;
    case 1: return x - 17;
    case 2: return x ^ 0x55;
    case 3: return x << 2;
    case 4: return -x;
    case 5: return x / 3;
    case 6: return x % 11;
    default: return x + 1;
    }
}

static void copy(u8 *d, const u8 *s, u32 n)
{
    while (n--)
        *d++ = *s++;
}

u32 start(void) __attribute__((used));
u32 start(void)
{
    u32 seed = 12345;
    makeTable();
    for (u32 i = 0; i < sizeof buffer; ++i) {
        seed = seed * 1103515245u + 12345u;
        buffer[i] = (u8)(seed >> 16);
    }
    u32 sum = crc(buffer, 256);
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        values[i] = (int)(seed >> 8) - 0x400000;
    }
    sort(values, 40);
    for (int i = 0; i < 40; ++i)
        sum += (u32)classify(values[i]) + (u32)(values[i] / 7) + (u32)((u32)values[i] % 13u);
    for (int i = 0; i < 64; ++i)
        halves[i] = (u16)(sum >> (i & 15)) + (u16)i;
    for (int i = 0; i < 64; ++i)
        sum = sum * 31u + halves[i];
    long long wide = (long long)(int)sum * -77777 + ((long long)seed << 7);
    unsigned long long uwide = (unsigned long long)sum * 0x9E3779B9u;
    sum ^= (u32)(wide >> 29) ^ (u32)(uwide >> 32) ^ (u32)(uwide / 1000003u);
    copy(buffer + 256, buffer, 200);
    sum += crc(buffer + 256, 200);
    register u32 r0 __asm__("r0") = sum;
#if defined(LINUX_EXIT)
    /* exit(), the end under qemu-arm; it never returns, so r7 (the Thumb frame pointer at -O0)
       need not be declared. */
    __asm__ volatile("movs r7, #1\n\tsvc #0" : : "r"(r0));
#elif __ARM_ARCH >= 5
    __asm__ volatile("bkpt #0" : : "r"(r0));
#elif defined(__thumb__)
    __asm__ volatile(".inst.n 0xde00" : : "r"(r0)); /* v4T has no BKPT: a permanently undefined */
#else
    __asm__ volatile(".inst 0xe7f000f0" : : "r"(r0));
#endif
    return sum;
}

#ifdef LINUX_EXIT
void _start(void) __attribute__((naked, used));
void _start(void) { __asm__ volatile("bl start"); }
#endif
