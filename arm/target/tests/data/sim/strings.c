/* String and memory routines of newlib at every alignment: memcpy and memmove between
   unaligned addresses, memset, memcmp, strcpy, strncpy, strcat, strrchr and strstr. */
#include <stdint.h>
#include <string.h>

volatile uint32_t result[8];

static uint8_t source[300] __attribute__((aligned(4)));
static uint8_t target[320];

static uint32_t hash(const uint8_t *p, uint32_t n)
{
    uint32_t h = 2166136261u;
    while (n--)
        h = (h ^ *p++) * 16777619u;
    return h;
}

int main(void)
{
    for (int i = 0; i < 300; ++i)
        source[i] = (uint8_t)(i * 7 + (i >> 3));
    uint32_t h = 0;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            for (int n = 0; n < 40; n += 3) {
                memset(target, 0xA5, sizeof target);
                memcpy(target + to, source + from, (size_t)n + 200);
                h = h * 33 + hash(target, sizeof target);
            }
    result[0] = h;
    memcpy(target, source, 300);
    memmove(target + 3, target + 1, 250); /* overlapping, forwards */
    memmove(target + 5, target + 10, 251); /* overlapping, backwards */
    result[1] = hash(target, 300);
    memset(target + 1, 0x3C, 97);
    result[2] = hash(target, 120);
    result[3] = (uint32_t)memcmp(source + 1, source + 2, 50) ^ (uint32_t)memcmp(source + 3, source + 3, 77);
    /* Through newlib's own routines: for ARMv6 the compiler would expand these copies inline
       with unaligned word stores, which need SCTLR.U set and the start-up leaves it clear. */
    char *(*volatile copy)(char *, const char *) = strcpy;
    char *(*volatile append)(char *, const char *) = strcat;
    char text[64];
    copy(text + 1, "packed ");
    append(text + 1, "unaligned strings");
    strncpy(text + 30, "abc", 8);
    result[4] = (uint32_t)strlen(text + 1) | (uint32_t)(strrchr(text + 1, 'n') - (text + 1)) << 8
                | (uint32_t)(strstr(text + 1, "ali") - (text + 1)) << 16 | (uint32_t)text[35] << 24;
    result[5] = hash((const uint8_t *)text + 1, 24);
    result[6] = (uint32_t)strncmp(text + 1, "packet", 6);
    const volatile uint8_t *odd = source + 1;
    result[7] = *(const uint16_t *)(uintptr_t)(source + 2) | (uint32_t)odd[0] << 16;
    return 0;
}
