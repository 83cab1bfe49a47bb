/* A program that links newlib's formatted output, whose units come with the C library. */
#include <stdio.h>

struct point {
    int x, y;
};

static struct point origin = {3, 4};

int describe(const struct point *p, char *out, unsigned size)
{
    return snprintf(out, size, "(%d, %d)", p->x, p->y);
}

int main(void)
{
    char text[32];
    printf("%d\n", describe(&origin, text, sizeof text));
    return 0;
}
