// The C++ program of the oracle comparison: namespaces, classes with methods, a template, a
// reference parameter, static locals. Lines marked "STOP:" are line breakpoints; the expressions
// after it are printed there.
namespace geo {

struct Vec {
    int x;
    int y;
    int dot(const Vec &o) const { return x * o.x + y * o.y; }
};

template <typename T, int N>
struct Ring {
    T items[N];
    int head;
    void push(const T &v)
    {
        items[head % N] = v;
        head = head + 1; // STOP: head; v
    }
    T sum() const
    {
        T s = T();
        for (int i = 0; i < N; ++i)
            s = s + items[i];
        return s;
    }
};

namespace detail {
int counter()
{
    static int n = 40;
    return ++n;
}
} // namespace detail

} // namespace geo

geo::Ring<int, 4> ring;
geo::Ring<short, 3> shorts;
geo::Vec axis = {2, 5};
volatile int sink;

int scale(int &value, int by)
{
    value *= by;
    return value + 1; // STOP: value; by
}

int main()
{
    geo::Vec v = {3, 4};
    int k = v.dot(axis);
    for (int i = 0; i < 6; ++i)
        ring.push(i * 3);
    shorts.push(7);
    int c = geo::detail::counter();
    int t = scale(k, 2);
    sink = ring.sum() + shorts.sum() + c + t; // STOP: v; k; c; t; ring.head; axis; ring.items[2]; shorts
    return sink == 0;
}

extern "C" void exit(int status)
{
    sink = status;
    for (;;) // a loop without side effects may be dropped in C++
        sink = sink;
}
