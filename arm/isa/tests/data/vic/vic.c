/* The PL190's vectored interrupt logic, read back register by register with IRQs masked and
   then taken through VICVectAddr by the IRQ entry of vic_start.S: the same program gives the
   same result words on the simulator and under qemu-system-arm's versatilepb board. */
#define VIC(offset) (*(volatile unsigned *)(0x10140000u + (offset)))
#define IRQSTATUS 0x000
#define RAWINTR 0x008
#define INTSELECT 0x00C
#define INTENABLE 0x010
#define INTENCLEAR 0x014
#define SOFTINT 0x018
#define SOFTINTCLEAR 0x01C
#define VECTADDR 0x030
#define DEFVECTADDR 0x034
#define VECTADDRN(n) (0x100 + 4 * (n))
#define VECTCNTLN(n) (0x200 + 4 * (n))

void enable_irq(void);
void disable_irq(void);

unsigned result[96];
unsigned count;

static void rec(unsigned v)
{
    if (count < sizeof result / sizeof result[0])
        result[count++] = v;
}

static void routine_a(void)
{
    rec(0xA0000000u | VIC(IRQSTATUS));
    VIC(SOFTINTCLEAR) = 1u << 2;
}

static void routine_b(void)
{
    rec(0xB0000000u | VIC(IRQSTATUS));
    /* Raised inside this routine (IRQs masked in IRQ mode), the source is taken after it. */
    VIC(SOFTINT) = 1u << 2;
    VIC(SOFTINTCLEAR) = 1u << 8;
}

static void routine_default(void)
{
    rec(0xD0000000u | VIC(IRQSTATUS));
    VIC(SOFTINTCLEAR) = 1u << 6;
}

static void pop_all(void)
{
    for (int i = 0; i < 20; ++i)
        VIC(VECTADDR) = 0;
}

int main(void)
{
    /* Read back: the address and control registers keep what is written. */
    for (int n = 0; n < 16; ++n) {
        VIC(VECTADDRN(n)) = 0xA000u + 0x10u * n;
        VIC(VECTCNTLN(n)) = 0;
    }
    VIC(DEFVECTADDR) = 0xDEF0;
    VIC(VECTCNTLN(0)) = 0x20 | 5;
    VIC(VECTCNTLN(1)) = 0x20 | 3;
    VIC(VECTCNTLN(2)) = 0x20 | 7;
    VIC(VECTCNTLN(3)) = 9;          /* not enabled: 9 stays a non-vectored source */
    VIC(VECTCNTLN(15)) = 0x3F;
    for (int n = 0; n < 4; ++n) {
        rec(VIC(VECTADDRN(n)));
        rec(VIC(VECTCNTLN(n)));
    }
    rec(VIC(VECTCNTLN(15)));
    rec(VIC(DEFVECTADDR));
    VIC(INTENABLE) = (1u << 3) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 11);
    VIC(INTSELECT) = 1u << 11;

    /* Priorities: acknowledging raises the priority to the source's slot; a higher slot nests,
       a lower one waits; writing VectAddr returns to the previous priority. */
    rec(VIC(VECTADDR));                  /* nothing pending */
    VIC(SOFTINT) = 1u << 3;
    rec(VIC(IRQSTATUS));
    rec(VIC(VECTADDR));                  /* slot 1 */
    VIC(SOFTINT) = 1u << 7;
    rec(VIC(VECTADDR));                  /* slot 2 is lower: still slot 1 */
    VIC(SOFTINT) = 1u << 5;
    rec(VIC(VECTADDR));                  /* slot 0 nests */
    VIC(SOFTINT) = 1u << 9;
    rec(VIC(IRQSTATUS));
    VIC(SOFTINTCLEAR) = 1u << 5;
    VIC(VECTADDR) = 0;                   /* back to slot 1 */
    rec(VIC(VECTADDR));
    VIC(SOFTINTCLEAR) = 1u << 3;
    VIC(VECTADDR) = 0;                   /* back to no priority */
    rec(VIC(VECTADDR));                  /* slot 2 */
    VIC(SOFTINTCLEAR) = 1u << 7;
    VIC(VECTADDR) = 0;
    rec(VIC(VECTADDR));                  /* only the non-vectored 9: the default address */
    VIC(SOFTINT) = 1u << 11;             /* an FIQ source is not vectored */
    rec(VIC(RAWINTR));
    VIC(VECTADDR) = 0;
    VIC(SOFTINTCLEAR) = (1u << 9) | (1u << 11);
    rec(VIC(VECTADDR));
    pop_all();
    VIC(INTENCLEAR) = 0xFFFFFFFFu;
    VIC(INTSELECT) = 0;
    rec(VIC(IRQSTATUS));

    /* Taken: the IRQ entry jumps through VectAddr to the routine of the source. */
    for (int n = 0; n < 16; ++n)
        VIC(VECTCNTLN(n)) = 0;
    VIC(VECTADDRN(4)) = (unsigned)routine_a;
    VIC(VECTCNTLN(4)) = 0x20 | 2;
    VIC(VECTADDRN(9)) = (unsigned)routine_b;
    VIC(VECTCNTLN(9)) = 0x20 | 8;
    VIC(DEFVECTADDR) = (unsigned)routine_default;
    VIC(INTENABLE) = (1u << 2) | (1u << 6) | (1u << 8);
    enable_irq();
    VIC(SOFTINT) = 1u << 2;
    rec(0x11111111u);
    VIC(SOFTINT) = 1u << 6;
    rec(0x22222222u);
    VIC(SOFTINT) = 1u << 8;
    rec(0x33333333u);
    disable_irq();
    rec(VIC(VECTADDR) == (unsigned)routine_default ? 0x44444444u : VIC(IRQSTATUS));
    return 0;
}
