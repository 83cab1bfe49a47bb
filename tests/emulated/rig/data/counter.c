/* Adds 0, 2, 4, 6 and 8 into volatile memory; main returns 20. */
volatile int counter;
int twice(int x) { return 2 * x; }
int main(void)
{
    for (int i = 0; i < 5; ++i)
        counter += twice(i);
    return counter;
}
