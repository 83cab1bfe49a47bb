// The C++ program of the debugger's gdb comparisons (lm3s6965evb): member functions of a class
// template in a namespace, an operator, a class method and, at -O2, an inlined function with
// locals. Markers in comments name the lines the tests use.
extern "C" {
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
void reset_handler(void);
void default_handler(void);
}

namespace geo {

template <class T, int N> struct Ring {
    T items[N];
    int head = 0;
    __attribute__((noinline)) void push(const T &v)
    {
        items[head % N] = v; /* push-body */
        head++;
    }
};

struct Vec2 {
    int x, y;
    __attribute__((noinline)) Vec2 operator+(const Vec2 &o) const
    {
        return Vec2{x + o.x, y + o.y}; /* plus-body */
    }
};

struct Circle {
    int r;
    __attribute__((noinline)) int area() const
    {
        return 3 * r * r; /* area-body */
    }
};

} // namespace geo

static inline int grid_sum(const int *cells, int n)
{
    int total = 0;
    for (int i = 0; i < n; i++) {
        int scaled = cells[i] * 3; /* grid-body */
        total += scaled;
    }
    return total;
}

int cells[6] = {1, 2, 3, 4, 5, 6};
volatile int result;
geo::Ring<int, 8> ring;

__attribute__((noinline)) void fixture_done(int value)
{
    __asm volatile("" : : "r"(value));
    for (;;) {
    }
}

int main()
{
    geo::Vec2 a{1, 2}, b{3, 4};
    geo::Vec2 c = a + b; /* main-plus */
    geo::Circle circle{c.x};
    ring.push(circle.area());
    result = grid_sum(cells, int(sizeof cells / sizeof cells[0])); /* main-grid */
    fixture_done(result + ring.head);
    return 0;
}

void reset_handler(void)
{
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    main();
}

void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};
