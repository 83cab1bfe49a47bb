/*
 * Gives code completion a translation unit that pulls in the declarations of fifty library headers
 * before a small main. The body of main leaves off after pri, after memc and after the dot of p.,
 * so there are places to ask for library names and for the members of a struct.
 */
#include <alloca.h>
#include <ar.h>
#include <argz.h>
#include <assert.h>
#include <complex.h>
#include <cpio.h>
#include <ctype.h>
#include <devctl.h>
#include <elf.h>
#include <envlock.h>
#include <envz.h>
#include <errno.h>
#include <fastmath.h>
#include <fcntl.h>
#include <fenv.h>
#include <fnmatch.h>
#include <getopt.h>
#include <glob.h>
#include <grp.h>
#include <iconv.h>
#include <ieeefp.h>
#include <inttypes.h>
#include <langinfo.h>
#include <libgen.h>
#include <limits.h>
#include <locale.h>
#include <malloc.h>
#include <math.h>
#include <memory.h>
#include <newlib.h>
#include <paths.h>
#include <pthread.h>
#include <pwd.h>
#include <reent.h>
#include <sched.h>
#include <search.h>
#include <setjmp.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <tar.h>
#include <tgmath.h>
#include <time.h>
#include <unctrl.h>
#include <unistd.h>

struct point {
    int x;
    int y;
};

/* Static storage starts it at 0, so the call in main works out to 0 * 10 = 0. */
static int counter;
#define LIMIT 10

static int scale(int value, int factor)
{
    return value * factor;
}

int main(void)
{
    struct point p = {1, 2};
    char buffer[32];
    size_t n = strlen(buffer);
    pri
    p.x = scale(counter, LIMIT);
    p.y = (int) n + p.x;
    memc
    return p.
}
