/* The served build of the kernel program: the supervisor's result buffer printed, and the
   program's exit status 0 when the result is the expected one, 1 when it is not. */
#include <stdio.h>
#include <stdlib.h>

extern volatile unsigned result[16];

void rtos_report(void)
{
    static const unsigned expected[7] = {42925, 50, 70, 8, 0, 1, 1};
    int good = 1;
    printf("result");
    for (int i = 0; i < 7; ++i) {
        printf(" %u", result[i]);
        good = good && result[i] == expected[i];
    }
    printf("\n");
    exit(good ? 0 : 1);
}
