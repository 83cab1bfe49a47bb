/* A program that talks to the user through the debug I/O channel's memory poll (the words and
   the request loop of the target runtime libraries): it greets, asks for a name and reads a
   line, says hello to it and exits with 5 when the line was "road user", else 6. */
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;

static int request(int op, unsigned word)
{
    int r;
    do {
        dbgCommWord = word;
        dbgCntrlWord_mempoll = (unsigned)op | 0x80;
        while (dbgCntrlWord_mempoll)
            ;
        r = (int)dbgCommWord;
    } while (r == -2);
    return r;
}

static void say(const char *text) { request(24, (unsigned)text); }

static int same(const char *a, const char *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

static char line[64];
static char greeting[80];

int main(void)
{
    say("Hello from the board");
    say("your name?");
    request(22, (unsigned)line);
    const char *hello = "hello, ";
    int n = 0;
    for (const char *p = hello; *p; ++p)
        greeting[n++] = *p;
    for (const char *p = line; *p && n < (int)sizeof greeting - 1; ++p)
        greeting[n++] = *p;
    greeting[n] = 0;
    say(greeting);
    request(46, same(line, "road user") ? 5 : 6);
    for (;;)
        ;
}
