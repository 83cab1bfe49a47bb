/* Runs VFP single-precision operations over an operand table in the four rounding modes with
   flush-to-zero off and on, and records each result with the FPSCR (NZCV and the cumulative
   flags) in `out` as four words: 1 (single) or 2 (double), the result's low and high word, the
   FPSCR. Bare metal: ends in BKPT. With -DLINUX the records go to standard output
   through the write system call (for qemu-arm). Built for ARMv7-A with VFPv3. */
typedef unsigned u32;

/* Raw bit patterns, moved to the VFP through core registers, so no floating-point conversion
   touches them before the tested instruction does. */
static const u32 operands[] = {
    0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x40490FDB, 0x3EAAAAAB, 0x7F7FFFFF,
    0x00800000, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x4B000001,
    0xC2F6E979, 0x33800000,
};
#define N (sizeof operands / sizeof operands[0])

/* Eight combinations of flush mode and rounding mode, times four words, times the records of one
   combination. With N = 16 that is 2048 + 144 + 1805 + 57 = 4054 records, or 129728 words in all.
   The factors 8, 9, 5 and 3 are the lengths of the four operation tables below; a new entry there
   needs its factor raised here, because the writers do not check count. */
u32 out[8 * 4 * (8 * N * N + 9 * N + 5 * (N + 3) * (N + 3) + 3 * (N + 3))];
u32 count;

/* Each generated function loads the FPSCR, runs one instruction and reads the FPSCR back within a
   single asm statement, so the compiler cannot place other VFP code between. Writing the whole
   register also clears the cumulative flags left by the previous operation. s2 starts as a copy of
   a: vmla and vmls accumulate onto it, giving a + a * b for vmla, and vcmp leaves it alone, so its
   record holds a and the outcome shows in NZCV. */
#define BINARY(name, insn)                                                                    \
    static void name(u32 fpscr, u32 a, u32 b)                                                 \
    {                                                                                         \
        u32 r, s;                                                                             \
        __asm volatile("vmsr fpscr, %2\n vmov s0, %3\n vmov s1, %4\n vmov s2, %3\n" insn      \
                       "\n vmov %0, s2\n vmrs %1, fpscr\n"                                   \
                       : "=r"(r), "=r"(s)                                                     \
                       : "r"(fpscr), "r"(a), "r"(b)                                           \
                       : "s0", "s1", "s2", "memory");                                         \
        out[count++] = 1;                                                                     \
        out[count++] = r;                                                                     \
        out[count++] = 0;                                                                     \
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

/* Double precision: the operands are the singles above widened (their denormals become
   2^-149), plus a few values only a double holds (a double denormal, the largest double,
   1 + 2^-52). */
typedef unsigned long long u64;
/* Filled at the start of run, before any double operation reads it. */
static u64 doubles[N + 3];
/* Same scheme as BINARY with each 64-bit value passed as two core registers, low word first. d2 is
   preloaded with a, so whatever an instruction leaves unwritten is still a defined value in the
   record. */
#define DBINARY(name, insn)                                                                   \
    static void name(u32 fpscr, u64 a, u64 b)                                                 \
    {                                                                                         \
        u32 lo, hi, s;                                                                        \
        __asm volatile("vmsr fpscr, %3\n vmov d0, %4, %5\n vmov d1, %6, %7\n"                \
                       "vmov d2, %4, %5\n" insn "\n vmov %0, %1, d2\n vmrs %2, fpscr\n"      \
                       : "=r"(lo), "=r"(hi), "=r"(s)                                          \
                       : "r"(fpscr), "r"((u32)a), "r"((u32)(a >> 32)), "r"((u32)b),            \
                         "r"((u32)(b >> 32))                                                  \
                       : "d0", "d1", "d2", "memory");                                         \
        out[count++] = 2;                                                                     \
        out[count++] = lo;                                                                    \
        out[count++] = hi;                                                                    \
        out[count++] = s;                                                                     \
    }
/* dtosi and dtosingle write s4, the low half of d2: their result is the low word of the record,
   and the high word is still that of a. Unlike vcmp, vcmpe also raises the invalid flag for quiet
   NaNs. */
DBINARY(dadd, "vadd.f64 d2, d0, d1")
DBINARY(dmul, "vmul.f64 d2, d0, d1")
DBINARY(ddiv, "vdiv.f64 d2, d0, d1")
DBINARY(dmls, "vmls.f64 d2, d0, d1")
DBINARY(dcmpe, "vcmpe.f64 d0, d1")
DBINARY(dsqrt, "vsqrt.f64 d2, d0")
DBINARY(dtosi, "vcvt.s32.f64 s4, d0")
DBINARY(dtosingle, "vcvt.f32.f64 s4, d0")
typedef void (*DOp)(u32, u64, u64);
static const DOp dbinaries[] = {dadd, dmul, ddiv, dmls, dcmpe};
static const DOp dunaries[] = {dsqrt, dtosi, dtosingle};

typedef void (*Op)(u32, u32, u32);
/* Records do not name their operation, so the order of these tables fixes which record belongs to
   which. */
static const Op binaries[] = {vadd, vsub, vmul, vdiv, vnmul, vmla, vmls, vcmp};
static const Op unaries[] = {vsqrt, vabs, vneg, tosi, tosir, toui, touir, fromsi, todouble};

void run(void)
{
    /* Widening is done with integer arithmetic, so neither the FPSCR nor flush-to-zero can affect
       the operands. */
    for (u32 i = 0; i < N; ++i) {
        const u32 f = operands[i];
        const u32 sign = f >> 31, e = (f >> 23) & 0xFF, m = f & 0x7FFFFF;
        u64 d;
        /* Infinities and NaNs keep an all-ones exponent, and the 23-bit fraction moves up by 52 -
           23 = 29 bits. Normal numbers are rebiased: 0x3F800000 has e = 127, which becomes 1023
           and gives 0x3FF0000000000000. A zero keeps just its sign. */
        if (e == 0xFF)
            d = (u64)sign << 63 | 0x7FFull << 52 | (u64)m << 29;
        else if (e == 0)
            d = (u64)sign << 63 | (m ? (u64)(1023 - 126 - 23) << 52 : 0); /* a denormal: 2^-149 */
        else
            d = (u64)sign << 63 | (u64)(e - 127 + 1023) << 52 | (u64)m << 29;
        doubles[i] = d;
    }
    doubles[N] = 1;                      /* the smallest double denormal */
    doubles[N + 1] = 0x7FEFFFFFFFFFFFFFull; /* the largest double */
    doubles[N + 2] = 0x3FF0000000000001ull; /* 1 + 2^-52 */
    for (u32 fz = 0; fz < 2; ++fz)
        for (u32 mode = 0; mode < 4; ++mode) {
            /* Bit 24 is flush-to-zero and bits 22 and 23 the rounding mode: fz = 1 with mode = 3
               gives 0x01C00000. */
            const u32 fpscr = fz << 24 | mode << 22;
            /* All ordered pairs are run, since subtraction, division and NaN operands depend on
               which side a value is on. */
            for (u32 o = 0; o < sizeof binaries / sizeof binaries[0]; ++o)
                for (u32 i = 0; i < N; ++i)
                    for (u32 j = 0; j < N; ++j)
                        binaries[o](fpscr, operands[i], operands[j]);
            for (u32 o = 0; o < sizeof unaries / sizeof unaries[0]; ++o)
                for (u32 i = 0; i < N; ++i)
                    unaries[o](fpscr, operands[i], 0);
            for (u32 o = 0; o < sizeof dbinaries / sizeof dbinaries[0]; ++o)
                for (u32 i = 0; i < N + 3; ++i)
                    for (u32 j = 0; j < N + 3; ++j)
                        dbinaries[o](fpscr, doubles[i], doubles[j]);
            for (u32 o = 0; o < sizeof dunaries / sizeof dunaries[0]; ++o)
                for (u32 i = 0; i < N + 3; ++i)
                    dunaries[o](fpscr, doubles[i], 0);
        }
}

#ifdef LINUX
static void sys(u32 number, u32 a, u32 b, u32 c)
{
    /* The ARM EABI takes the call number in r7 and arguments from r0 up; r0 is read and written
       because the result comes back in it. */
    register u32 r0 __asm("r0") = a, r1 __asm("r1") = b, r2 __asm("r2") = c,
                 r7 __asm("r7") = number;
    __asm volatile("svc #0" : "+r"(r0) : "r"(r1), "r"(r2), "r"(r7) : "memory");
}
void _start(void)
{
    run();
    /* Call 4 is write, here to descriptor 1; count is in words, hence the factor 4. */
    sys(4, 1, (u32)out, count * 4);
    /* Call 1 is exit. A process entry point has no caller to return to. */
    sys(1, 0, 0, 0);
}
#else
void start(void)
{
    /* Enable CP10/CP11 and the VFP. */
    u32 cpacr = 0xF00000;
    /* Coprocessor access has to be granted first, and the isb makes it take effect before vmsr,
       which would otherwise be undefined. */
    __asm volatile("mcr p15, 0, %0, c1, c0, 2\n isb\n vmsr fpexc, %1" : : "r"(cpacr), "r"(0x40000000u));
    run();
    __asm volatile("bkpt #0");
}
#endif
