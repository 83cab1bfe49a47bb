/* The program whose execution the trace tests record: loops, calls through a table of
   pointers (indirect branches), a switch (a table branch at -O2), conditional branches,
   CBZ/CBNZ and IT blocks. Linked at one address with its data, no start-up code. */

#ifndef ITERATIONS
#define ITERATIONS 40
#endif

typedef int (*op_t)(int, int);

__attribute__((noinline)) static int add(int a, int b) { return a + b; }
__attribute__((noinline)) static int sub(int a, int b) { return a - b; }
__attribute__((noinline)) static int mul(int a, int b) { return (a & 0xFF) * (b | 1); }

op_t volatile ops[3] = {add, sub, mul};
int results[16];

__attribute__((noinline)) int classify(int x)
{
    switch (x & 7) {
    case 0: return 3;
    case 1: return x * 2;
    case 2: return x - 5;
    case 3: return x ^ 0x55;
    case 4: return -x;
    case 5: return x << 3;
    default: return 1;
    }
}

__attribute__((noinline)) int countNonZero(const int *p, int n)
{
    int c = 0;
    while (n--) {
        if (*p++)
            c++;
    }
    return c;
}

__attribute__((noinline)) int clamp(int x, int lo, int hi)
{
    return x < lo ? lo : x > hi ? hi : x;
}

__attribute__((noinline)) int firstZero(const int *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] == 0)
            return i;
    return -1;
}

int main(void)
{
    int acc = 0;
    for (int i = 0; i < ITERATIONS; ++i) {
        acc += ops[i % 3](acc, i);
        acc = clamp(acc, -1000, 1000);
        results[i & 15] = classify(acc + i);
    }
    return acc + countNonZero(results, 16) + firstZero(results, 16);
}

__attribute__((naked)) void _start(void)
{
    __asm volatile("bl main\n"
                   "1: b 1b\n");
}
