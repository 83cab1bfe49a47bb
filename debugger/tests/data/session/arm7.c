/* The ARM7TDMI session program: ARM code calling Thumb code and back, a recursion, an IRQ
   handled in IRQ mode (raised by the board's interrupt controller when vic_present is set,
   else from outside), and a load from an address nothing answers, which aborts where the
   memory refuses it. Markers in comments name the lines the tests break on. */
#define VIC_INTENABLE (*(volatile unsigned *)0x10140010)
#define VIC_SOFTINT (*(volatile unsigned *)0x10140018)
#define VIC_SOFTINTCLEAR (*(volatile unsigned *)0x1014001C)

volatile int aborts;
volatile int irqs;
volatile int total;
volatile int vic_present;

__attribute__((noinline, target("thumb"))) int thumb_leaf(int x)
{
    return x * 5 + irqs; /* thumb-leaf */
}

__attribute__((noinline)) int arm_middle(int x)
{
    return thumb_leaf(x) + 1; /* arm-middle */
}

__attribute__((noinline, target("thumb"))) int thumb_recurse(int n)
{
    if (n == 0)
        return arm_middle(n); /* thumb-base */
    return thumb_recurse(n - 1) + n; /* thumb-recurse */
}

void irq_work(void)
{
    if (vic_present)
        VIC_SOFTINTCLEAR = 1u << 1;
    irqs++; /* irq-work */
}

__attribute__((noinline)) void raise_irq(void)
{
    if (vic_present) {
        VIC_INTENABLE = 1u << 1;
        VIC_SOFTINT = 1u << 1; /* raise */
    }
    total++; /* after-raise */
}

__attribute__((noinline)) int touch_nothing(void)
{
    return *(volatile int *)0xF0000000; /* abort-load */
}

int main(void)
{
    for (int round = 0; round < 3; round++) {
        total += thumb_recurse(2); /* main-call */
        raise_irq();
        total += touch_nothing();
    }
    return total;
}
