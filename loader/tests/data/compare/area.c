/* A second unit of the C program: a static function and a file-scope static. */
#include "shapes.h"

static int calls;

static int scaled(int v, int scale)
{
    return v * scale + calls;
}

int shapes_area(const struct point *corner, int scale)
{
    int w = scaled(corner->x, scale);
    int h = scaled(corner->y, scale);
    calls++;
    return w * h; /* STOP: w; h; scale; corner->x; calls */
}
