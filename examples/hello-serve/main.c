/* The served hello: prints through the debug I/O channel (the C library of the target runtime
   libraries) with the arguments it was given, writes a host file and reads it back, and returns
   0 when all went well (the start-up code passes main's result to exit). */
#include <stdio.h>
#include <stdlib.h>

static int isPrime(int n)
{
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return 0;
    return n > 1;
}

int main(int argc, char **argv)
{
    printf("Hello from the simulated Cortex-M3\n");
    for (int i = 1; i < argc; ++i)
        printf("argument %d: \"%s\"\n", i, argv[i]);
    printf("primes below 50:");
    for (int n = 2; n < 50; ++n)
        if (isPrime(n))
            printf(" %d", n);
    printf("\n");
    FILE *f = fopen("hello-serve.txt", "w");
    if (!f)
        return 1;
    fprintf(f, "%d %s\n", 1234, "written by the target");
    fclose(f);
    int number = 0;
    char words[32];
    f = fopen("hello-serve.txt", "r");
    if (!f || fscanf(f, "%d %31s", &number, words) != 2)
        return 2;
    fclose(f);
    printf("read back from the host: %d %s\n", number, words);
    return number == 1234 ? 0 : 3;
}
