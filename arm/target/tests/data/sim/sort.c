/* Sorting and string work through newlib: qsort, memcpy, strlen, strcmp, malloc. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

volatile uint32_t result[8];

static int compare(const void *a, const void *b)
{
    const int32_t x = *(const int32_t *)a, y = *(const int32_t *)b;
    /* Gives -1, 0 or 1 without a subtraction of x and y, which could overflow. */
    return (x > y) - (x < y);
}

int main(void)
{
    int32_t *values = malloc(64 * sizeof *values);
    uint32_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        /* The shift leaves 24 bits, so values run from -0x400000 to 0xBFFFFF and the sort meets
           both signs. */
        values[i] = (int32_t)(seed >> 8) - 0x400000;
    }
    qsort(values, 64, sizeof *values, compare);
    uint32_t sum = 0;
    for (int i = 0; i < 64; ++i)
        sum = sum * 31 + (uint32_t)values[i];
    char text[48];
    /* 43 characters and the terminator, which strlen, strcmp and strchr below rely on. */
    memcpy(text, "the quick brown fox jumps over the lazy dog", 44);
    result[0] = sum;
    result[1] = (uint32_t)values[0];
    result[2] = (uint32_t)values[63];
    result[3] = strlen(text);
    result[4] = (uint32_t)strcmp(text, "the quick");
    result[5] = (uint32_t)(strchr(text, 'z') - text);
    free(values);
    return 0;
}
