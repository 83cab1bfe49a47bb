/* What newlib and the C++ library expect of the system beneath them that needs no host, linked
   with every I/O library: the heap, the start-up files' entries and stubs of what a system
   without processes, links or an entropy source does not have.

   _sbrk hands out the generated linker script's .heap section (arm_linker_heap_size bytes)
   and fails with ENOMEM beyond it. _getpid is 1. _times reports no process times (-1).
   _kill, _fork, _execve, _wait, _link, _stat and getentropy (under arc4random and the C++
   library's random_device) fail with ENOSYS. _init and _fini are empty (no start-up file
   supplies them), and __dso_handle, the handle of the program's static objects by which
   atexit-registered destructors are grouped, is 0 as in crtbegin.o of a static executable. */
#include <errno.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/times.h>

#undef errno
extern int errno;

/* The heap is the generated linker script's .heap section, arm_linker_heap_size bytes. A
   program linked with a script of its own that has no heap section gets no heap: weak
   references give 0 for both ends. */
extern char __heap_start__[] __attribute__((weak));
extern char __heap_end__[] __attribute__((weak));

void *_sbrk(ptrdiff_t increment)
{
    static char *brk;
    if (!brk)
        brk = __heap_start__;
    const ptrdiff_t room = __heap_end__ - brk;
    const ptrdiff_t used = brk - __heap_start__;
    if (!brk || increment > room || -increment > used) {
        errno = ENOMEM;
        return (void *)-1;
    }
    char *previous = brk;
    brk += increment;
    return previous;
}

int _getpid(void) { return 1; }

clock_t _times(struct tms *buf)
{
    if (buf)
        buf->tms_utime = buf->tms_stime = buf->tms_cutime = buf->tms_cstime = 0;
    return (clock_t)-1;
}

static int unsupported(void)
{
    errno = ENOSYS;
    return -1;
}

int _kill(int pid, int sig)
{
    (void)pid;
    (void)sig;
    return unsupported();
}
int _fork(void) { return unsupported(); }
int _execve(const char *name, char *const argv[], char *const env[])
{
    (void)name;
    (void)argv;
    (void)env;
    return unsupported();
}
int _wait(int *status)
{
    (void)status;
    return unsupported();
}
int _link(const char *from, const char *to)
{
    (void)from;
    (void)to;
    return unsupported();
}
int _stat(const char *name, struct stat *st)
{
    (void)name;
    (void)st;
    return unsupported();
}

int getentropy(void *buf, size_t size)
{
    (void)buf;
    (void)size;
    return unsupported();
}

void __attribute__((weak)) _init(void) {}
void __attribute__((weak)) _fini(void) {}

void *__dso_handle __attribute__((weak)) = 0;
