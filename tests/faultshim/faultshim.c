/* A test-only shim over the C library's file calls, preloaded (LD_PRELOAD) into a program or a
 * test: it makes one step of writing a chosen file fail with a chosen error, as a full disk, a
 * used-up quota, a failing device or a read-only file system would, so that the writers can be
 * tested without a file system of that kind mounted.
 *
 * The fault: DRAVO_FAULT in the environment, read at start, or dravo_fault_set() at run time;
 * a text of fields separated by ';':
 *   match=TEXT   the files concerned: those whose path holds TEXT (the temporary beside a file
 *                holds the file's name too)
 *   step=STEP    open     opening or creating one for writing fails
 *                write    the at-th write into one fails (counted over all of them, from 1)
 *                full     every write into one fails (a disk that stays full)
 *                fsync    syncing one fails
 *                close    closing one reports the error (the descriptor is closed)
 *                rename   renaming over one (or one onto another name) fails
 *   at=N         for write: which write (default 1)
 *   errno=NAME   ENOSPC, EDQUOT, EIO or EROFS (default ENOSPC)
 *   action=kill  instead of failing, the program is killed (SIGKILL, no handler runs) as it is
 *                about to make the call, which is then never made: a writer stopped at a known
 *                step, whatever the machine's speed. at=N then names the N-th call of the step
 *                into matching files for every step (open, write, fsync, close, rename), and
 *                the calls before it are made as usual
 *   nth=N        the N-th call of the step into matching files fails, the others are made as
 *                usual (without it every such call fails; a write's own count is at=N)
 *   report=PATH  a file the shim writes, at each change, "writes=N calls=K faults=M": the
 *                writes into matching files so far, the calls of the step into matching files
 *                and the faults it made
 *
 * Streams of the C library (fopen, fopen64, fdopen, and so the C++ file streams over them)
 * write through the library's own internal calls, which no preloaded function sees: a stream
 * opened for writing a matching file is therefore made here over a descriptor of its own, and
 * its reads, writes, seeks and close go through the calls above.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum { stepNone, stepOpen, stepWrite, stepFull, stepFsync, stepClose, stepRename };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char match[1024];
static char report[1024];
static int step = stepNone;
static long at = 1;
static int error = ENOSPC;
static int killing = 0;
static long writes = 0;
static long faults = 0;
static long calls = 0;
static long nth = 0;
#define MAXFD 65536
static unsigned char tracked[MAXFD];

static int errorNamed(const char *name)
{
    if (!strcmp(name, "EDQUOT"))
        return EDQUOT;
    if (!strcmp(name, "EIO"))
        return EIO;
    if (!strcmp(name, "EROFS"))
        return EROFS;
    return ENOSPC;
}

static void writeReport(void)
{
    if (!report[0])
        return;
    static int (*realOpen)(const char *, int, ...);
    static ssize_t (*realWrite)(int, const void *, size_t);
    static int (*realClose)(int);
    if (!realOpen) {
        realOpen = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
        realWrite = (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
        realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    const int fd = realOpen(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[128];
    const int n = snprintf(text, sizeof text, "writes=%ld calls=%ld faults=%ld\n", writes, calls, faults);
    if (realWrite(fd, text, (size_t)n) < 0) {
        /* nothing more to do */
    }
    realClose(fd);
}

/* Sets the fault (the text described above); an empty or null text clears it. */
__attribute__((visibility("default"))) void dravo_fault_set(const char *plan)
{
    pthread_mutex_lock(&lock);
    match[0] = report[0] = 0;
    step = stepNone;
    at = 1;
    error = ENOSPC;
    killing = 0;
    writes = faults = calls = 0;
    nth = 0;
    memset(tracked, 0, sizeof tracked);
    char copy[2048];
    snprintf(copy, sizeof copy, "%s", plan ? plan : "");
    char *save = NULL;
    for (char *field = strtok_r(copy, ";", &save); field; field = strtok_r(NULL, ";", &save)) {
        char *eq = strchr(field, '=');
        if (!eq)
            continue;
        *eq = 0;
        const char *value = eq + 1;
        if (!strcmp(field, "match"))
            snprintf(match, sizeof match, "%s", value);
        else if (!strcmp(field, "report"))
            snprintf(report, sizeof report, "%s", value);
        else if (!strcmp(field, "at"))
            at = atol(value);
        else if (!strcmp(field, "nth"))
            nth = atol(value);
        else if (!strcmp(field, "errno"))
            error = errorNamed(value);
        else if (!strcmp(field, "action"))
            killing = !strcmp(value, "kill");
        else if (!strcmp(field, "step"))
            step = !strcmp(value, "open")     ? stepOpen
                : !strcmp(value, "write")  ? stepWrite
                : !strcmp(value, "full")   ? stepFull
                : !strcmp(value, "fsync")  ? stepFsync
                : !strcmp(value, "close")  ? stepClose
                : !strcmp(value, "rename") ? stepRename
                                           : stepNone;
    }
    writeReport();
    pthread_mutex_unlock(&lock);
}

/* The writes into matching files and the faults made since the fault was set. */
__attribute__((visibility("default"))) long dravo_fault_writes(void) { return writes; }
__attribute__((visibility("default"))) long dravo_fault_count(void) { return faults; }

__attribute__((constructor)) static void start(void)
{
    const char *plan = getenv("DRAVO_FAULT");
    if (plan)
        dravo_fault_set(plan);
}

static int matches(const char *path)
{
    return step != stepNone && match[0] && path && strstr(path, match);
}

static int fault(void)
{
    ++faults;
    writeReport();
    errno = error;
    return -1;
}

/* A call of the fault's step into a matching file is being made: true when it is to fail. With
 * action=kill the program ends here at the at-th such call (the report says so first), and no
 * call fails. */
static int strike(void)
{
    ++calls;
    if (!killing)
        return nth <= 0 || calls == nth;
    if (calls == at) {
        ++faults;
        writeReport();
        kill(getpid(), SIGKILL);
    }
    writeReport();
    return 0;
}

/* Opening: a file opened for writing whose path matches is followed. */
static int opened(const char *path, int flags, int fd)
{
    if (fd >= 0 && fd < MAXFD)
        tracked[fd] = (flags & (O_WRONLY | O_RDWR)) && matches(path);
    return fd;
}

static int refuseOpen(const char *path, int flags)
{
    return step == stepOpen && (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) && matches(path) && strike();
}

#define REAL(name)                                                                                 \
    static __typeof__(&name) real_##name;                                                          \
    if (!real_##name)                                                                              \
    real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

#define OPEN_FUNCTION(name)                                                                        \
    int name(const char *path, int flags, ...)                                                     \
    {                                                                                              \
        REAL(name);                                               \
        mode_t mode = 0;                                                                           \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                       \
            va_list ap;                                                                            \
            va_start(ap, flags);                                                                   \
            mode = (mode_t)va_arg(ap, int);                                                        \
            va_end(ap);                                                                            \
        }                                                                                          \
        pthread_mutex_lock(&lock);                                                                 \
        if (refuseOpen(path, flags)) {                                                             \
            const int r = fault();                                                                 \
            pthread_mutex_unlock(&lock);                                                           \
            return r;                                                                              \
        }                                                                                          \
        pthread_mutex_unlock(&lock);                                                               \
        const int fd = real_##name(path, flags, mode);                                             \
        pthread_mutex_lock(&lock);                                                                 \
        opened(path, flags, fd);                                                                   \
        pthread_mutex_unlock(&lock);                                                               \
        return fd;                                                                                 \
    }

OPEN_FUNCTION(open)
OPEN_FUNCTION(open64)

#define OPENAT_FUNCTION(name)                                                                      \
    int name(int dir, const char *path, int flags, ...)                                            \
    {                                                                                              \
        REAL(name);                                          \
        mode_t mode = 0;                                                                           \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                       \
            va_list ap;                                                                            \
            va_start(ap, flags);                                                                   \
            mode = (mode_t)va_arg(ap, int);                                                        \
            va_end(ap);                                                                            \
        }                                                                                          \
        pthread_mutex_lock(&lock);                                                                 \
        if (refuseOpen(path, flags)) {                                                             \
            const int r = fault();                                                                 \
            pthread_mutex_unlock(&lock);                                                           \
            return r;                                                                              \
        }                                                                                          \
        pthread_mutex_unlock(&lock);                                                               \
        const int fd = real_##name(dir, path, flags, mode);                                        \
        pthread_mutex_lock(&lock);                                                                 \
        opened(path, flags, fd);                                                                   \
        pthread_mutex_unlock(&lock);                                                               \
        return fd;                                                                                 \
    }

OPENAT_FUNCTION(openat)
OPENAT_FUNCTION(openat64)

int creat(const char *path, mode_t mode)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}
int creat64(const char *path, mode_t mode)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

/* The C library makes temporaries without a call that can be followed: the makers themselves. */
#define TEMP_FUNCTION(name, params, args)                                                          \
    int name params                                                                                \
    {                                                                                              \
        REAL(name);                                                                 \
        pthread_mutex_lock(&lock);                                                                 \
        if (step == stepOpen && matches(path) && strike()) {                                       \
            const int r = fault();                                                                 \
            pthread_mutex_unlock(&lock);                                                           \
            return r;                                                                              \
        }                                                                                          \
        pthread_mutex_unlock(&lock);                                                               \
        const int fd = real_##name args;                                                           \
        pthread_mutex_lock(&lock);                                                                 \
        opened(path, O_RDWR, fd);                                                                  \
        pthread_mutex_unlock(&lock);                                                               \
        return fd;                                                                                 \
    }

TEMP_FUNCTION(mkstemp, (char *path), (path))
TEMP_FUNCTION(mkstemp64, (char *path), (path))
TEMP_FUNCTION(mkostemp, (char *path, int flags), (path, flags))
TEMP_FUNCTION(mkostemp64, (char *path, int flags), (path, flags))
TEMP_FUNCTION(mkstemps, (char *path, int suffix), (path, suffix))
TEMP_FUNCTION(mkostemps, (char *path, int suffix, int flags), (path, suffix, flags))

/* True when this write into fd is to fail. */
static int failWrite(int fd)
{
    if (fd < 0 || fd >= MAXFD || !tracked[fd])
        return 0;
    ++writes;
    if (killing && (step == stepWrite || step == stepFull))
        return strike();
    const int fail = step == stepFull || (step == stepWrite && writes == at);
    if (!fail)
        writeReport();
    return fail;
}

#define WRITE_FUNCTION(name, params, args)                                                         \
    ssize_t name params                                                                            \
    {                                                                                              \
        REAL(name);                                                             \
        pthread_mutex_lock(&lock);                                                                 \
        if (failWrite(fd)) {                                                                       \
            const int r = fault();                                                                 \
            pthread_mutex_unlock(&lock);                                                           \
            return r;                                                                              \
        }                                                                                          \
        pthread_mutex_unlock(&lock);                                                               \
        return real_##name args;                                                                   \
    }

WRITE_FUNCTION(write, (int fd, const void *data, size_t size), (fd, data, size))
WRITE_FUNCTION(pwrite, (int fd, const void *data, size_t size, off_t offset), (fd, data, size, offset))
WRITE_FUNCTION(pwrite64, (int fd, const void *data, size_t size, off64_t offset), (fd, data, size, offset))
WRITE_FUNCTION(writev, (int fd, const struct iovec *v, int n), (fd, v, n))

#define SYNC_FUNCTION(name)                                                                        \
    int name(int fd)                                                                               \
    {                                                                                              \
        REAL(name);                                                                  \
        pthread_mutex_lock(&lock);                                                                 \
        if (step == stepFsync && fd >= 0 && fd < MAXFD && tracked[fd] && strike()) {               \
            const int r = fault();                                                                 \
            pthread_mutex_unlock(&lock);                                                           \
            return r;                                                                              \
        }                                                                                          \
        pthread_mutex_unlock(&lock);                                                               \
        return real_##name(fd);                                                                    \
    }

SYNC_FUNCTION(fsync)
SYNC_FUNCTION(fdatasync)

int close(int fd)
{
    REAL(close);
    pthread_mutex_lock(&lock);
    const int wasTracked = fd >= 0 && fd < MAXFD && tracked[fd];
    if (wasTracked && step == stepClose && killing)
        strike();
    if (wasTracked)
        tracked[fd] = 0;
    pthread_mutex_unlock(&lock);
    const int r = real_close(fd);
    if (r == 0 && wasTracked && step == stepClose && !killing && (++calls, nth <= 0 || calls == nth)) {
        pthread_mutex_lock(&lock);
        const int f = fault();
        pthread_mutex_unlock(&lock);
        return f;
    }
    return r;
}

int rename(const char *from, const char *to)
{
    REAL(rename);
    pthread_mutex_lock(&lock);
    if (step == stepRename && (matches(to) || matches(from)) && strike()) {
        const int r = fault();
        pthread_mutex_unlock(&lock);
        return r;
    }
    pthread_mutex_unlock(&lock);
    return real_rename(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    REAL(renameat);
    pthread_mutex_lock(&lock);
    if (step == stepRename && (matches(to) || matches(from)) && strike()) {
        const int r = fault();
        pthread_mutex_unlock(&lock);
        return r;
    }
    pthread_mutex_unlock(&lock);
    return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    REAL(renameat2);
    pthread_mutex_lock(&lock);
    if (step == stepRename && (matches(to) || matches(from)) && strike()) {
        const int r = fault();
        pthread_mutex_unlock(&lock);
        return r;
    }
    pthread_mutex_unlock(&lock);
    return real_renameat2(fromDir, from, toDir, to, flags);
}

/* ---- the C library's streams ----------------------------------------------------------------- */

/* A stream made here: its descriptor, opened through the calls above. */
struct stream
{
    int fd;
    FILE *file;
};

#define MAXSTREAMS 256
static struct stream *streams[MAXSTREAMS];

static ssize_t streamRead(void *cookie, char *data, size_t size)
{
    return read(((struct stream *)cookie)->fd, data, size);
}

static ssize_t streamWrite(void *cookie, const char *data, size_t size)
{
    /* A failure is told as the count written before it, errno kept (the C library then marks
     * the stream's error): never -1, which the C library's stream code takes as a count and
     * so moves its buffer's pointers one byte past what it has (a later print then wrote past
     * the buffer). */
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(((struct stream *)cookie)->fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return (ssize_t)done;
        done += (size_t)n;
    }
    return (ssize_t)done;
}

static int streamSeek(void *cookie, off64_t *offset, int whence)
{
    const off64_t r = lseek64(((struct stream *)cookie)->fd, *offset, whence);
    if (r < 0)
        return -1;
    *offset = r;
    return 0;
}

static int streamClose(void *cookie)
{
    struct stream *s = (struct stream *)cookie;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < MAXSTREAMS; ++i)
        if (streams[i] == s)
            streams[i] = NULL;
    pthread_mutex_unlock(&lock);
    const int r = close(s->fd);
    free(s);
    return r;
}

/* The stream over fd (which the caller owns until this succeeds); null with errno on failure. */
static FILE *streamOver(int fd, const char *mode)
{
    struct stream *s = (struct stream *)calloc(1, sizeof *s);
    if (!s) {
        errno = ENOMEM;
        return NULL;
    }
    s->fd = fd;
    const cookie_io_functions_t functions = {streamRead, streamWrite, streamSeek, streamClose};
    FILE *file = fopencookie(s, mode, functions);
    if (!file) {
        free(s);
        return NULL;
    }
    s->file = file;
    pthread_mutex_lock(&lock);
    int placed = 0;
    for (int i = 0; i < MAXSTREAMS && !placed; ++i)
        if (!streams[i]) {
            streams[i] = s;
            placed = 1;
        }
    pthread_mutex_unlock(&lock);
    if (!placed) {
        /* (More streams than any writer keeps open: its descriptor would not be told.) */
        fclose(file);
        errno = EMFILE;
        return NULL;
    }
    return file;
}

/* The open(2) flags of a stream's mode; -1 for a mode that writes nothing. */
static int writingFlags(const char *mode)
{
    int flags;
    switch (mode[0]) {
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    case 'r': flags = O_RDONLY; break;
    default: return -1;
    }
    int plus = 0;
    for (const char *c = mode + 1; *c; ++c) {
        if (*c == '+')
            plus = 1;
        else if (*c == 'x')
            flags |= O_EXCL;
        else if (*c == 'e')
            flags |= O_CLOEXEC;
        else if (*c == ',')
            break;
    }
    if (plus)
        flags = (flags & ~(O_WRONLY | O_RDONLY)) | O_RDWR;
    return (flags & (O_WRONLY | O_RDWR)) ? flags : -1;
}

static int followed(const char *path, const char *mode)
{
    pthread_mutex_lock(&lock);
    const int yes = mode && writingFlags(mode) >= 0 && matches(path);
    pthread_mutex_unlock(&lock);
    return yes;
}

static FILE *openStream(const char *path, const char *mode)
{
    const int fd = open(path, writingFlags(mode), 0666);
    if (fd < 0)
        return NULL;
    FILE *file = streamOver(fd, mode);
    if (!file) {
        const int err = errno;
        REAL(close);
        real_close(fd);
        pthread_mutex_lock(&lock);
        if (fd < MAXFD)
            tracked[fd] = 0;
        pthread_mutex_unlock(&lock);
        errno = err;
    }
    return file;
}

FILE *fopen(const char *path, const char *mode)
{
    REAL(fopen);
    return followed(path, mode) ? openStream(path, mode) : real_fopen(path, mode);
}

FILE *fopen64(const char *path, const char *mode)
{
    REAL(fopen64);
    return followed(path, mode) ? openStream(path, mode) : real_fopen64(path, mode);
}

FILE *fdopen(int fd, const char *mode)
{
    REAL(fdopen);
    pthread_mutex_lock(&lock);
    const int isTracked = fd >= 0 && fd < MAXFD && tracked[fd];
    pthread_mutex_unlock(&lock);
    return isTracked ? streamOver(fd, mode) : real_fdopen(fd, mode);
}

/* A stream made here has no descriptor of the C library's: its own is told. */
static int streamDescriptor(FILE *file)
{
    int fd = -1;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < MAXSTREAMS && fd < 0; ++i)
        if (streams[i] && streams[i]->file == file)
            fd = streams[i]->fd;
    pthread_mutex_unlock(&lock);
    return fd;
}

int fileno(FILE *file)
{
    REAL(fileno);
    const int fd = file ? streamDescriptor(file) : -1;
    return fd >= 0 ? fd : real_fileno(file);
}

int fileno_unlocked(FILE *file)
{
    REAL(fileno_unlocked);
    const int fd = file ? streamDescriptor(file) : -1;
    return fd >= 0 ? fd : real_fileno_unlocked(file);
}
