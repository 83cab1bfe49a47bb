/* Console output, a host file read line by line, the clock and the exit code over the debug
   channel; the same source runs with newlib's semihosting (SEMIHOSTED) for comparison. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#ifdef SEMIHOSTED
extern void initialise_monitor_handles(void);
/* The start-up code runs no constructors; exit still calls the destructor hook. */
void _fini(void) {}
#endif

static char line[64];

int main(void)
{
#ifdef SEMIHOSTED
    initialise_monitor_handles();
#endif
    printf("hello %d %s %.3f %10.2e|%-6x|%05d|%c\n", 42, "world", 2.5, 12345.678, 0xab, -17, 'z');
    FILE *in = fopen("in.txt", "r");
    if (!in) {
        printf("no file\n");
        return 3;
    }
    int lines = 0;
    while (fgets(line, sizeof line, in))
        printf("%d: %s", ++lines, line);
    fclose(in);
    if (fopen("missing.txt", "r") == NULL)
        printf("missing file refused\n");
    time_t t = time(NULL);
    printf("time %s\n", t > 1600000000 ? "plausible" : "wrong");
    return 7;
}
