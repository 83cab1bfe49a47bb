/* The program of the runs a probe is unplugged under: it never ends by itself. */
volatile int counter;
int twice(int x) { return 2 * x; }
int main(void)
{
    for (;;)
        counter += twice(1);
}
