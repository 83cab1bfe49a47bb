/* Console, files, clock and exit over the debug channel. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static char line[64];

int main(void)
{
    int n = 0;
    printf("hello %d %s %.2f\n", 42, "world", 2.5);
    /* Each failing step returns its own code, from 9 down to 6, so the exit status tells which one
       stopped the program. */
    if (scanf("%d", &n) != 1)
        return 9;
    printf("read %d\n", n);
    FILE *out = fopen("out.txt", "w");
    if (!out)
        return 8;
    fwrite("data\n", 1, 5, out);
    fclose(out);
    FILE *in = fopen("in.txt", "r");
    if (!in || !fgets(line, sizeof line, in))
        return 7;
    fclose(in);
    printf("line %s", line);
    printf("length %d\n", (int)strlen(line));
    if (fopen("missing.txt", "r") != NULL)
        return 6;
    time_t t = time(NULL);
    printf("time %s\n", t > 1000000000 ? "ok" : "bad");
    /* The exit status depends on the number read: input 41 ends with 42, showing that console
       input reached the program. */
    exit(n + 1);
}
