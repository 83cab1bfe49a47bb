/* The names a breakpoint condition may read at its place: a block's locals, parameters, a
   function's and the file's statics, globals, an enumerator, and a function inlined into its
   caller. Built with outermost_start.S and cm3.ld. */
enum mode { idle, busy };
volatile int total;
static volatile int hidden;
volatile enum mode state;

static inline __attribute__((always_inline)) int weigh(int w)
{
    int doubled = w * 2; /* weigh-body */
    return doubled + hidden;
}

__attribute__((noinline)) int tally(int k)
{
    static int calls;
    calls++;
    for (int step = 0; step < k; ++step) {
        int piece = weigh(step); /* tally-loop */
        total += piece;
    }
    return calls; /* tally-return */
}

int main(void)
{
    int sum = 0;
    for (int round = 1; round < 4; ++round)
        sum += tally(round); /* main-call */
    state = sum > 3 ? busy : idle;
    return sum;
}
