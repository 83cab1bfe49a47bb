// The C++ program of the debug views' comparisons with gdb (lm3s6965evb): a derived class with
// private members and a member function stopped in (this, a reference parameter and a local
// object). Markers in comments name the lines the tests break on.
extern "C" {
extern unsigned _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
void reset_handler(void);
void default_handler(void);
}

namespace shop {

class Item
{
public:
    constexpr Item(int id, short price) : id(id), price(price) {}
    int id;

protected:
    short price;
};

class Stock : public Item
{
public:
    constexpr Stock(int id, short price, unsigned count) : Item(id, price), count(count) {}
    __attribute__((noinline)) unsigned take(const Item &other, int n)
    {
        Item copy = other;
        unsigned before = count;
        count -= unsigned(n); /* take-body */
        return before + unsigned(copy.id);
    }

private:
    unsigned count;
    bool open = true;
};

} // namespace shop

shop::Stock stock(12, -3, 40);
volatile unsigned result;

__attribute__((noinline)) void fixture_done(unsigned value)
{
    __asm volatile("" : : "r"(value));
    for (;;) {
    }
}

int main()
{
    shop::Item other(99, 250);
    result = stock.take(other, 5);
    result += stock.take(other, 7);
    fixture_done(result);
    return 0;
}

extern "C" void reset_handler(void)
{
    unsigned *src = _data_load, *dst = _data_start;
    while (dst < _data_end)
        *dst++ = *src++;
    for (dst = _bss_start; dst < _bss_end;)
        *dst++ = 0;
    main();
}

extern "C" void default_handler(void)
{
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))_stack_top, reset_handler, default_handler, default_handler,
    default_handler, default_handler, default_handler, 0, 0, 0, 0,
    default_handler, default_handler, 0, default_handler, default_handler};
