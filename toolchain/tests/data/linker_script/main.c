/* Exercises what the generated linker script places: initialised data copied to SRAM, zeroed
   data, constants, a constructor, and the heap through newlib's malloc (whose _sbrk starts at
   the symbol "end"). Returns 0 when all is as the script promises; built with FAIL it returns 1. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static int counter = 41;
static uint32_t words[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
static char zeroed[300];
static const char greeting[] = "placed in rodata";
static int constructed;

__attribute__((constructor)) static void construct(void)
{
    constructed = 7;
}

extern char end;
extern char __heap_start__, __heap_end__, __stack_start__, __stack_end__;

int main(void)
{
    int bad = 0;
    if (++counter != 42 || words[3] != 0x44444444u)
        bad |= 1;
    for (unsigned i = 0; i < sizeof zeroed; ++i)
        if (zeroed[i])
            bad |= 2;
    if (constructed != 7)
        bad |= 4;
    char *p = malloc(64);
    if (!p || p < &__heap_start__ || p + 64 > &__heap_end__ || &end != &__heap_start__)
        bad |= 8;
    else {
        strcpy(p, greeting);
        if (strcmp(p, "placed in rodata") != 0)
            bad |= 16;
    }
    if (((uintptr_t)&__stack_end__ & 7) != 0 || &__stack_start__ < &__heap_end__)
        bad |= 32;
#ifdef FAIL
    bad |= 64;
#endif
    return bad ? 1 : 0;
}
