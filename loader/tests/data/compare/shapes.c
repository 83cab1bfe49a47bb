/* The C program of the oracle comparison: structures, unions, bitfields, enumerations, arrays,
   pointers, an inline function and static locals. Lines marked "STOP:" are line breakpoints;
   the expressions after it are printed there. */
#include "shapes.h"

struct point origin = {3, -4};
struct flags settings = {5, 17, -3, 1};
union word pun = {.u = 0x40490fdbu};
enum shade paint = SHADE_BLUE;
int table[6] = {2, 3, 5, 7, 11, 13};
const char greeting[] = "hello";
struct point *cursor = &origin;
volatile int sink;

static inline int square(int v)
{
    return v * v;
}

int next_id(void)
{
    static int issued = 100;
    issued += 1;
    return issued;
}

int sum_squares(const int *values, int count)
{
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += square(values[i]);
    return total; /* STOP: total; count; values[1]; *values */
}

int distance2(struct point a, struct point b)
{
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    return dx * dx + dy * dy; /* STOP: dx; dy; a; b.x */
}

void move(struct point *p, int by)
{
    p->x += by;
    p->y -= by; /* STOP: *p; p->x; by */
}

int main(void)
{
    struct point here = {1, 2};
    struct flags local = settings;
    int id = next_id();
    enum shade s = paint;
    move(&here, 3);
    int d = distance2(here, origin);
    int q = sum_squares(table, 6);
    sink = d + q + id + local.level + s + pun.bytes[0] + greeting[1];
    sink += shapes_area(&here, 2); /* STOP: here; local; id; s; d; q; local.level; settings.mode; pun.bytes[3]; table; greeting; cursor->y; grid; grid[1] */
    return sink == 0;
}

/* A two-dimensional array, printed as gdb nests it; defined after the marked lines so that
   they keep their numbers, and used by exit so that --gc-sections keeps it. */
int grid[2][3] = {{1, 2, 3}, {-4, 5, 6}};

void exit(int status)
{
    sink = status + grid[1][0];
    for (;;) /* a loop with a side effect, which the compilers keep */
        sink = sink;
}
