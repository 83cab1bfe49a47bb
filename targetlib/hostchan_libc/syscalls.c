/* The system calls of newlib's functions that reach the host: a file descriptor is the host's
   file handle, as a FILE pointer of this library is: 0 console input, 1 console output, 2 error
   output, 3 to 199 files the host opened. Served over the debug I/O channel: _read, _write,
   _open, _close, _lseek, _unlink and _gettimeofday (the host's clock in whole seconds).
   Answered here: _fstat and _isatty (the console handles are character devices, files are
   regular). The heap and the calls no host serves are in the support library, linked with
   every I/O library. */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "debugio.h"

#undef errno
extern int errno;

#define HANDLE(fd) ((DEBUG_FILE)(long)(fd))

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

int _gettimeofday(struct timeval *tv, void *tz)
{
    (void)tz;
    if (tv) {
        tv->tv_sec = (time_t)debug_time(0);
        tv->tv_usec = 0;
    }
    return 0;
}
