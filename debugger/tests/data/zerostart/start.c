/* The program's entry, linked at address 0: main calls a feature kept by the link. */
extern int feature_used(int n);
volatile int result;

int main(void)
{
    int total = 0;
    for (int i = 0; i < 4; ++i)
        total += feature_used(i);
    result = total;
    for (;;)
        ;
}
