/* The memory-management unit switched on and off around work: a coarse page table maps every
   4 KiB page of the first MiB onto itself but one, which it maps onto another page (an alias).
   Stores through the alias land in the other page, loads through either address see them, and
   the same loops run with the unit on, after it is off and after it is on again. */
#include <stdint.h>

volatile uint32_t result[8];

static uint32_t l1[4096] __attribute__((aligned(16384)));
static uint32_t coarse[256] __attribute__((aligned(1024)));

#define ALIAS 0x000F0000u  /* mapped onto TARGET */
#define TARGET 0x000E0000u
#define WORDS 256

static void setControl(uint32_t on)
{
    uint32_t c;
    __asm__ volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(c));
    c = on ? c | 1u : c & ~1u;
    __asm__ volatile("mcr p15, 0, %0, c1, c0, 0" : : "r"(c) : "memory");
}

static void mapAll(void)
{
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t page = i << 12 == ALIAS ? TARGET : i << 12;
        coarse[i] = page | 0xFF0u | 2u; /* a small page, full access */
    }
    l1[0] = (uint32_t)coarse | 0x10u | 1u; /* the first MiB through the coarse table */
    __asm__ volatile("mcr p15, 0, %0, c2, c0, 0" : : "r"(l1));
    __asm__ volatile("mcr p15, 0, %0, c3, c0, 0" : : "r"(3u)); /* domain 0: manager */
}

/* Fills words through one address and sums them through the other. */
static uint32_t fillAndSum(volatile uint32_t *to, volatile uint32_t *from, uint32_t seed)
{
    for (uint32_t i = 0; i < WORDS; ++i)
        to[i] = seed * (i + 1) ^ (i << 7);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < WORDS; ++i)
        sum = (sum << 3 | sum >> 29) + from[i];
    return sum;
}

int main(void)
{
    mapAll();
    setControl(1);
    result[0] = fillAndSum((volatile uint32_t *)ALIAS, (volatile uint32_t *)TARGET, 0x9E3779B9u);
    result[1] = fillAndSum((volatile uint32_t *)TARGET, (volatile uint32_t *)ALIAS, 0x85EBCA6Bu);
    setControl(0);
    /* With the unit off the two addresses are two pages again. */
    result[2] = fillAndSum((volatile uint32_t *)ALIAS, (volatile uint32_t *)ALIAS, 0xC2B2AE35u);
    result[3] = fillAndSum((volatile uint32_t *)TARGET, (volatile uint32_t *)TARGET, 0x27D4EB2Fu);
    setControl(1);
    result[4] = fillAndSum((volatile uint32_t *)ALIAS, (volatile uint32_t *)TARGET, 0x165667B1u);
    setControl(0);
    result[5] = ((volatile uint32_t *)TARGET)[7];
    result[6] = ((volatile uint32_t *)ALIAS)[7];
    result[7] = 0x600D;
    return 0;
}
