/* Reads standard input to its end in the way its first line names (fgets, getchar or scanf)
   and prints every byte it got, then what a further getchar and scanf give at the end. The
   arguments and main's result show the start-up code: main returns the number of arguments. */
#include <stdio.h>

static void bytes(const char *what, const char *s)
{
    printf("%s:", what);
    for (; *s; ++s)
        printf(" %02x", (unsigned char)*s);
    printf("\n");
}

volatile unsigned spins;

int main(int argc, char **argv)
{
    /* With the argument "loop" the program never stops: a debugging session's go, wait and
       breaknow act on it while it runs. */
    if (argc > 1 && argv[1][0] == 'l')
        for (;;)
            ++spins;
    char line[16];
    if (!fgets(line, sizeof line, stdin)) {
        printf("no input\n");
        return 99;
    }
    bytes("mode", line);
    int count = 0;
    if (line[0] == 'f') {
        while (fgets(line, sizeof line, stdin)) {
            bytes("fgets", line);
            ++count;
        }
    } else if (line[0] == 'g') {
        int c;
        while ((c = getchar()) != EOF) {
            printf("getchar %d\n", c);
            ++count;
        }
    } else {
        int value;
        int r;
        while ((r = scanf("%d", &value)) == 1) {
            printf("scanf %d\n", value);
            ++count;
        }
        printf("scanf gave %d\n", r);
    }
    printf("%d reads, then getchar %d", count, getchar());
    int value = 0;
    printf(", scanf %d\n", scanf("%d", &value));
#ifdef SHOW_ARGUMENTS
    printf("argc %d\n", argc);
    for (int i = 0; i <= argc; ++i) {
        if (argv[i])
            bytes("argv", argv[i]);
        else
            printf("argv[%d] null\n", i);
    }
#endif
    (void)argv;
    return argc;
}
