/* One request per function: the argument word or block, the repeat while the host answers -2
   (no console input yet) and the mapping of the result. */
#include "hostchan.h"

/* A handle is a number carried in a pointer type, so it goes out by value: handle 2 becomes the
   word 2, either as the whole argument of WORD or as one slot of a BLOCK. */
#define H(handle) HOSTCHAN_WORD(handle)
/* For requests with a single argument. A pointer is sent as its address, so the object behind it
   has to stay valid until the call returns. */
#define WORD(code, word) __do_debug_operation(DEBUGIO_##code, (unsigned)(word))
/* For requests that take an argument block. The order of the arguments here is the layout of the
   block in target memory, so reordering them changes the request. */
#define BLOCK(code, ...) __do_nvdebug_operation(DEBUGIO_##code, __VA_ARGS__)

/* Repeats an expression while it gives -2. */
#define AGAIN(expr) ({ int r_; do r_ = (expr); while (r_ == HOSTCHAN_AGAIN); r_; })

/* Shared by all calls of debug_getenv: a second lookup overwrites the string the first one
   returned. */
static char getenv_buffer[1024];
static char tmpnam_buffer[256];

/* Maps the failure result -1 to a null pointer; 3 becomes the handle (DEBUG_FILE)3. A result of 0
   comes out null as well, because handle 0 and the null pointer are the same value. */
static DEBUG_FILE handleOrNull(int r) { return r == -1 ? (DEBUG_FILE)0 : (DEBUG_FILE)r; }

void debug_runtime_error(const char *text) { WORD(RuntimeError, text); }
DEBUG_FILE debug_fopen(const char *name, const char *mode) { return handleOrNull(BLOCK(Fopen, name, mode)); }
int debug_fflush(DEBUG_FILE h) { return WORD(Fflush, H(h)); }
int debug_fclose(DEBUG_FILE h) { return WORD(Fclose, H(h)); }
int debug_fgetc(DEBUG_FILE h) { return AGAIN(WORD(Fgetc, H(h))); }
/* Here 0 is success and any other final result gives null, whereas debug_gets treats just -1 as
   failure. */
char *debug_fgets(char *buf, int n, DEBUG_FILE h) { return AGAIN(BLOCK(Fgets, buf, n, H(h))) == 0 ? buf : 0; }
int debug_fputc(int ch, DEBUG_FILE h) { return BLOCK(Fputc, ch, H(h)); }
int debug_fputs(const char *s, DEBUG_FILE h) { return BLOCK(Fputs, s, H(h)); }
int debug_getchar(void) { return AGAIN(WORD(Getchar, 0)); }
char *debug_gets(char *buf) { return AGAIN(WORD(Gets, buf)) == -1 ? 0 : buf; }
/* Turns the request's 0 into the character, as putchar callers expect; debug_fputc hands back the
   raw result instead. */
int debug_putchar(int ch) { return WORD(Putchar, ch) == 0 ? ch : -1; }
int debug_puts(const char *s) { return WORD(Puts, s); }
/* The argument word is the address of the variable, and the int returned is the status of the
   request, not the number read. The same holds for the typed readers below. */
int debug_geti(int *v) { return AGAIN(WORD(GetInt, v)); }
int debug_getu(unsigned *v) { return AGAIN(WORD(GetUnsigned, v)); }
int debug_getl(long *v) { return AGAIN(WORD(GetLong, v)); }
int debug_getul(unsigned long *v) { return AGAIN(WORD(GetUnsignedLong, v)); }
int debug_getf(float *v) { return AGAIN(WORD(GetFloat, v)); }
int debug_getd(double *v) { return AGAIN(WORD(GetDouble, v)); }
int debug_getll(long long *v) { return AGAIN(WORD(GetLongLong, v)); }
int debug_getull(unsigned long long *v) { return AGAIN(WORD(GetUnsignedLongLong, v)); }
/* A repeat sends the same block again, so the transfer starts over at p. */
int debug_fread(void *p, int size, int count, DEBUG_FILE h) { return AGAIN(BLOCK(Fread, p, size, count, H(h))); }
int debug_fwrite(const void *p, int size, int count, DEBUG_FILE h) { return BLOCK(Fwrite, p, size, count, H(h)); }
int debug_fseek(DEBUG_FILE h, long offset, int whence) { return BLOCK(Fseek, H(h), offset, whence); }
long debug_ftell(DEBUG_FILE h)
{
    /* Receives the offset through its address; the return value of the request is just a status.
       With status 0 and 512 stored here the function gives 512, with any other status -1. */
    long position = 0;
    return BLOCK(Ftell, H(h), &position) == 0 ? position : -1;
}
int debug_rewind(DEBUG_FILE h) { return WORD(Rewind, H(h)); }
long debug_filesize(DEBUG_FILE h) { return WORD(FileSize, H(h)); }
int debug_clearerr(DEBUG_FILE h) { return WORD(Clearerr, H(h)); }
int debug_feof(DEBUG_FILE h) { return WORD(Feof, H(h)); }
int debug_ferror(DEBUG_FILE h) { return WORD(Ferror, H(h)); }
int debug_break(void) { return WORD(Break, 0); }
int debug_kbhit(void) { return WORD(Kbhit, 0); }
int debug_getch(void) { return AGAIN(WORD(Getch, 0)); }
int debug_ioctl(int a, int b) { return __do_nvdebug_operation(45, a, b); }
int debug_exit(int status) { return WORD(Exit, status); }
/* Uses the Exit request with status 1, so the host sees the same as for debug_exit(1). */
int debug_abort(void) { return WORD(Exit, 1); }
unsigned long debug_time(unsigned long *t)
{
    static unsigned long seconds;
    /* The request needs a real address to store to, so a null t is replaced by the static word. */
    unsigned long *at = t ? t : &seconds;
    WORD(Time, at);
    /* The request got the address as a plain integer; the volatile access forces a fresh load
       after it returns. */
    return *(volatile unsigned long *)at;
}
int debug_vfprintf(DEBUG_FILE h, const char *fmt, va_list ap)
{
    /* No formatting happens on the target: the block holds the handle, the address of the format
       and the va_list, which is itself one address. */
    return __do_nvdebug_operation(HOSTCHAN_VFPRINTF, H(h), fmt, ap);
}
int debug_vprintf(const char *fmt, va_list ap) { return __do_nvdebug_operation(HOSTCHAN_VPRINTF, fmt, ap); }
int debug_printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = debug_vprintf(fmt, ap);
    va_end(ap);
    return r;
}
int debug_fprintf(DEBUG_FILE h, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = debug_vfprintf(h, fmt, ap);
    va_end(ap);
    return r;
}
int debug_vfscanf(DEBUG_FILE h, const char *fmt, va_list ap)
{
    /* ap is passed by value, so a repeated request starts again at the first argument. */
    return AGAIN(__do_nvdebug_operation(HOSTCHAN_VFSCANF, H(h), fmt, ap));
}
int debug_vscanf(const char *fmt, va_list ap) { return AGAIN(__do_nvdebug_operation(HOSTCHAN_VSCANF, fmt, ap)); }
int debug_scanf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = debug_vscanf(fmt, ap);
    va_end(ap);
    return r;
}
int debug_ungetc(int ch, DEBUG_FILE h) { return BLOCK(Ungetc, ch, H(h)); }
int debug_fgetpos(DEBUG_FILE h, long *pos) { return BLOCK(Fgetpos, H(h), pos); }
int debug_fsetpos(DEBUG_FILE h, const long *pos) { return BLOCK(Fsetpos, H(h), pos); }
DEBUG_FILE debug_freopen(const char *name, const char *mode, DEBUG_FILE h)
{
    return handleOrNull(BLOCK(Freopen, name, mode, H(h)));
}
int debug_perror(const char *s) { return BLOCK(Perror, s); }
/* Though there is one argument, this is a block request: the host gets the address of a word that
   holds name, not name itself as with WORD. */
int debug_remove(const char *name) { return BLOCK(Remove, name); }
int debug_rename(const char *from, const char *to) { return BLOCK(Rename, from, to); }
/* Called without BLOCK, whose expansion would end in a stray comma when no argument follows the
   code. */
DEBUG_FILE debug_tmpfile(void) { return handleOrNull(__do_nvdebug_operation(DEBUGIO_Tmpfile)); }
char *debug_tmpnam(char *buf)
{
    char *to = buf ? buf : tmpnam_buffer;
    /* The size sent is 256 for a caller's buffer too, so buf must have room for that many bytes. */
    return BLOCK(Tmpnam, to, (int)sizeof tmpnam_buffer) == -1 ? 0 : to;
}
char *debug_getenv(const char *name)
{
    return BLOCK(Getenv, name, getenv_buffer, (int)sizeof getenv_buffer) == -1 ? 0 : getenv_buffer;
}
int debug_system(const char *command) { return BLOCK(System, command); }
/* The block has the buffer first and the size second, the reverse of the parameters. */
int debug_getargs(unsigned size, char *buf) { return BLOCK(GetArgs, buf, size); }

/* The socket requests, which the host of this system does not serve. */
struct debug_sockaddr_in { unsigned short family, port; unsigned address; };
int debug_accept(int s, void *addr, int *addrlen)
{
    /* The socket number comes back through this variable, not as the request's result; it stays 0
       if nothing is stored. */
    int socket = 0;
    AGAIN(__do_nvdebug_operation(100, s, addr, addrlen, &socket));
    return socket;
}
int debug_bind(int s, const void *addr, int addrlen)
{
    (void)addrlen;
    const struct debug_sockaddr_in *in = addr;
    if (in->family != 2)
        return -1;
    /* The structure is unpacked into separate words, the port widened from 16 bits and passed in
       the byte order the caller stored. */
    return __do_nvdebug_operation(101, s, 2, (unsigned)in->port, in->address);
}
int debug_listen(int s, int backlog) { return __do_nvdebug_operation(103, s, backlog); }
int debug_shutdown(int s, int how) { return __do_nvdebug_operation(106, s, how); }
int debug_socket(int domain, int type, int protocol) { return __do_nvdebug_operation(107, domain, type, protocol); }

int debug_loadsymbols(const char *file, const void *address, const char *symbol)
{
    return BLOCK(LoadSymbols, file, address, symbol);
}
int debug_unloadsymbols(const char *file) { return BLOCK(UnloadSymbols, file); }
