/* Runs VFP single-precision operations over an operand table in the four rounding modes with
   flush-to-zero off and on, and records each result with the FPSCR (NZCV and the cumulative
   flags) in `out`. Bare metal: ends in BKPT. With -DLINUX the records go to standard output
   through the write system call (for qemu-arm). Built for ARMv7-A with VFPv3. */
typedef unsigned u32;

static const u32 operands[] = {
    0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x40490FDB, 0x3EAAAAAB, 0x7F7FFFFF,
    0x00800000, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x4B000001,
    0xC2F6E979, 0x33800000,
};
#define N (sizeof operands / sizeof operands[0])

u32 out[2 * 8 * (8 * N * N + 9 * N)];
u32 count;

#define BINARY(name, insn)                                                                    \
    static void name(u32 fpscr, u32 a, u32 b)                                                 \
    {                                                                                         \
        u32 r, s;                                                                             \
        __asm volatile("vmsr fpscr, %2\n vmov s0, %3\n vmov s1, %4\n vmov s2, %3\n" insn      \
                       "\n vmov %0, s2\n vmrs %1, fpscr\n"                                   \
                       : "=r"(r), "=r"(s)                                                     \
                       : "r"(fpscr), "r"(a), "r"(b)                                           \
                       : "s0", "s1", "s2", "memory");                                         \
        out[count++] = r;                                                                     \
        out[count++] = s;                                                                     \
    }
BINARY(vadd, "vadd.f32 s2, s0, s1")
BINARY(vsub, "vsub.f32 s2, s0, s1")
BINARY(vmul, "vmul.f32 s2, s0, s1")
BINARY(vdiv, "vdiv.f32 s2, s0, s1")
BINARY(vnmul, "vnmul.f32 s2, s0, s1")
BINARY(vmla, "vmla.f32 s2, s0, s1")
BINARY(vmls, "vmls.f32 s2, s0, s1")
BINARY(vcmp, "vcmp.f32 s0, s1")
BINARY(vsqrt, "vsqrt.f32 s2, s0")
BINARY(vabs, "vabs.f32 s2, s0")
BINARY(vneg, "vneg.f32 s2, s0")
BINARY(tosi, "vcvt.s32.f32 s2, s0")
BINARY(tosir, "vcvtr.s32.f32 s2, s0")
BINARY(toui, "vcvt.u32.f32 s2, s0")
BINARY(touir, "vcvtr.u32.f32 s2, s0")
BINARY(fromsi, "vcvt.f32.s32 s2, s0")
BINARY(todouble, "vcvt.f64.f32 d2, s0\n vcvt.f32.f64 s2, d2")

typedef void (*Op)(u32, u32, u32);
static const Op binaries[] = {vadd, vsub, vmul, vdiv, vnmul, vmla, vmls, vcmp};
static const Op unaries[] = {vsqrt, vabs, vneg, tosi, tosir, toui, touir, fromsi, todouble};

void run(void)
{
    for (u32 fz = 0; fz < 2; ++fz)
        for (u32 mode = 0; mode < 4; ++mode) {
            const u32 fpscr = fz << 24 | mode << 22;
            for (u32 o = 0; o < sizeof binaries / sizeof binaries[0]; ++o)
                for (u32 i = 0; i < N; ++i)
                    for (u32 j = 0; j < N; ++j)
                        binaries[o](fpscr, operands[i], operands[j]);
            for (u32 o = 0; o < sizeof unaries / sizeof unaries[0]; ++o)
                for (u32 i = 0; i < N; ++i)
                    unaries[o](fpscr, operands[i], 0);
        }
}

#ifdef LINUX
static void sys(u32 number, u32 a, u32 b, u32 c)
{
    register u32 r0 __asm("r0") = a, r1 __asm("r1") = b, r2 __asm("r2") = c,
                 r7 __asm("r7") = number;
    __asm volatile("svc #0" : "+r"(r0) : "r"(r1), "r"(r2), "r"(r7) : "memory");
}
void _start(void)
{
    run();
    sys(4, 1, (u32)out, count * 4);
    sys(1, 0, 0, 0);
}
#else
void start(void)
{
    /* Enable CP10/CP11 and the VFP. */
    u32 cpacr = 0xF00000;
    __asm volatile("mcr p15, 0, %0, c1, c0, 2\n isb\n vmsr fpexc, %1" : : "r"(cpacr), "r"(0x40000000u));
    run();
    __asm volatile("bkpt #0");
}
#endif
