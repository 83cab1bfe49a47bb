// C++ names: namespaces, classes, overloads, templates and an operator.
namespace fixture {

template <typename T, int N>
struct Ring {
    T items[N];
    int head = 0;
    // head keeps growing and only the index wraps, so with N of 4 the fifth push overwrites slot
    // 0.
    void push(const T &value) { items[head++ % N] = value; }
    T sum() const
    {
        T total{};
        // Adds all N slots, pushed or not; the two global rings start zeroed, so their unused
        // slots add nothing.
        for (int i = 0; i < N; ++i)
            total += items[i];
        return total;
    }
};

class Counter {
public:
    explicit Counter(int start) : value(start) {}
    Counter &operator+=(int step) { value += step; return *this; }
    int get() const { return value; }
    static int created;
private:
    int value;
};

int Counter::created = 0;

int overload(int x) { return x + 1; }
int overload(const char *s, unsigned n) { return s[0] + int(n); }

template <typename T> __attribute__((noinline)) T twice(T x) { return x + x; }

} // namespace fixture

fixture::Ring<int, 4> ringOfInts;
fixture::Ring<short, 3> ringOfShorts;

extern "C" int main()
{
    fixture::Counter c(2);
    c += 3;
    ringOfInts.push(c.get());
    ringOfShorts.push(short(fixture::overload(4)));
    // The terms are 5 + 5 + 6 + 5 + 99 + 0 = 120, taking 'a' as 97 in ASCII.
    return ringOfInts.sum() + ringOfShorts.sum() + fixture::twice(3) + int(fixture::twice(2.5f))
           + fixture::overload("ab", 2u) + fixture::Counter::created;
}
