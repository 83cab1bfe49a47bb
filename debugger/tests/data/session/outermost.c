/* A Cortex-M3 program whose start-up reaches exit_with by a branch after main returned
   (outermost_start.S): main's return does not go through lr, which still holds the return
   into main from its last call. Built at -O1 with cm3.ld. */
volatile int sink;
void touch(void); /* outermost_start.S: no call-frame information either */

__attribute__((noinline)) int work(int n)
{
    sink = n;
    return n * 3;
}

int main(void)
{
    int total = 0;
    touch();
    for (int i = 0; i < 4; ++i)
        total += work(i); /* outermost-call */
    return total == 18 ? 0 : 1;
}
