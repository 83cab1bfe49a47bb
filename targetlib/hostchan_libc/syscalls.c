/* The system calls under newlib's own functions (the heap, formatting into memory, number
   conversion, exit and its stream clean-up), so that every function of newlib links with the
   debug I/O library. A file descriptor is the host's file handle, as a FILE pointer of this
   library is: 0 console input, 1 console output, 2 error output, 3 to 199 files the host opened.

   Served over the debug I/O channel: _read, _write, _open, _close, _lseek, _unlink.
   Answered on the target: _sbrk (the heap section), _fstat and _isatty (the console handles are
   character devices, files are regular), _getpid (1), _times and _gettimeofday (the host's
   clock in whole seconds).
   Stubs that fail with ENOSYS, as a system without processes, links or an entropy source:
   _kill, _fork, _execve, _wait, _link, _stat, getentropy (under arc4random and the C++
   library's random_device). _init and _fini are empty (no start-up file supplies them). */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>

#include "debugio.h"

#undef errno
extern int errno;

#define HANDLE(fd) ((DEBUG_FILE)(long)(fd))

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

int _write(int fd, const void *buf, size_t count)
{
    if (count == 0)
        return 0;
    const int n = debug_fwrite(buf, 1, (int)count, HANDLE(fd));
    if (n <= 0) {
        errno = EIO;
        return -1;
    }
    return n;
}

int _read(int fd, void *buf, size_t count)
{
    if (count == 0)
        return 0;
    const int n = debug_fread(buf, 1, (int)count, HANDLE(fd));
    if (n < 0) {
        errno = EIO;
        return -1;
    }
    return n;
}

int _open(const char *name, int flags, ...)
{
    const char *mode;
    switch (flags & O_ACCMODE) {
    case O_RDONLY:
        mode = "rb";
        break;
    case O_WRONLY:
        mode = flags & O_APPEND ? "ab" : "wb";
        break;
    default:
        mode = flags & O_APPEND ? "a+b" : flags & O_TRUNC ? "w+b" : "r+b";
        break;
    }
    DEBUG_FILE f = debug_fopen(name, mode);
    if (!f) {
        errno = ENOENT;
        return -1;
    }
    return (int)(long)f;
}

int _close(int fd)
{
    /* The console handles stay open. */
    if (fd >= 0 && fd <= 2)
        return 0;
    if (debug_fclose(HANDLE(fd)) != 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

int _lseek(int fd, int offset, int whence)
{
    if (fd >= 0 && fd <= 2) {
        errno = ESPIPE;
        return -1;
    }
    if (debug_fseek(HANDLE(fd), offset, whence) != 0) {
        errno = EINVAL;
        return -1;
    }
    return (int)debug_ftell(HANDLE(fd));
}

int _isatty(int fd)
{
    if (fd >= 0 && fd <= 2)
        return 1;
    errno = ENOTTY;
    return 0;
}

int _fstat(int fd, struct stat *st)
{
    for (size_t i = 0; i < sizeof *st; i++)
        ((char *)st)[i] = 0;
    st->st_mode = fd >= 0 && fd <= 2 ? S_IFCHR : S_IFREG;
    st->st_blksize = 1024;
    return 0;
}

int _unlink(const char *name)
{
    if (debug_remove(name) != 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int _getpid(void) { return 1; }

int _gettimeofday(struct timeval *tv, void *tz)
{
    (void)tz;
    if (tv) {
        tv->tv_sec = (time_t)debug_time(0);
        tv->tv_usec = 0;
    }
    return 0;
}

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
