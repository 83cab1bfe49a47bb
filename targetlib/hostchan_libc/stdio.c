/* The C library's I/O functions, each the request of its debug_ counterpart. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "debugio.h"

/* No FILE object lies behind these pointers; the pointer value is the handle number and must not
   be dereferenced. stdin therefore compares equal to NULL, so a null check on a stream cannot tell
   console input from a failed fopen. */
FILE *stdin = (FILE *)0;
FILE *stdout = (FILE *)1;
FILE *stderr = (FILE *)2;

FILE *fopen(const char *name, const char *mode) { return debug_fopen(name, mode); }
FILE *freopen(const char *name, const char *mode, FILE *f) { return debug_freopen(name, mode, f); }
FILE *tmpfile(void) { return debug_tmpfile(); }
char *tmpnam(char *buf) { return debug_tmpnam(buf); }
int fclose(FILE *f) { return debug_fclose(f); }
int fflush(FILE *f) { return debug_fflush(f); }
int fgetc(FILE *f) { return debug_fgetc(f); }
char *fgets(char *buf, int n, FILE *f) { return debug_fgets(buf, n, f); }
int fputc(int ch, FILE *f) { return debug_fputc(ch, f); }
/* The parentheses around the name keep a function-like getc macro of stdio.h from expanding here,
   so that a real function is defined. */
int(getc)(FILE *f) { return debug_fgetc(f); }
int(putc)(int ch, FILE *f) { return debug_fputc(ch, f); }
void setbuf(FILE *f, char *buf)
{
    (void)f;
    (void)buf;
}
/* Checks the mode and keeps nothing: output goes to the host call by call, so there is no buffer
   to replace. A return of 0 does not mean buf is in use. */
int setvbuf(FILE *f, char *buf, int mode, size_t size)
{
    (void)f;
    (void)buf;
    (void)size;
    return mode == _IOFBF || mode == _IOLBF || mode == _IONBF ? 0 : -1;
}
int fputs(const char *s, FILE *f) { return debug_fputs(s, f); }
int getchar(void) { return debug_getchar(); }
char *gets(char *buf) { return debug_gets(buf); }
int putchar(int ch) { return debug_putchar(ch); }
int puts(const char *s) { return debug_puts(s); }
int getch(void) { return debug_getch(); }
size_t fread(void *p, size_t size, size_t count, FILE *f) { return (size_t)debug_fread(p, (int)size, (int)count, f); }
size_t fwrite(const void *p, size_t size, size_t count, FILE *f)
{
    return (size_t)debug_fwrite(p, (int)size, (int)count, f);
}
int fseek(FILE *f, long offset, int whence) { return debug_fseek(f, offset, whence); }
long ftell(FILE *f) { return debug_ftell(f); }
void rewind(FILE *f) { debug_rewind(f); }
void clearerr(FILE *f) { debug_clearerr(f); }
int feof(FILE *f) { return debug_feof(f); }
int ferror(FILE *f) { return debug_ferror(f); }
int ungetc(int ch, FILE *f) { return debug_ungetc(ch, f); }
/* The pointer is handed on without conversion, which relies on fpos_t being compatible with long. */
int fgetpos(FILE *f, fpos_t *pos) { return debug_fgetpos(f, pos); }
int fsetpos(FILE *f, const fpos_t *pos) { return debug_fsetpos(f, pos); }
void perror(const char *s) { debug_perror(s); }
int remove(const char *name) { return debug_remove(name); }
int rename(const char *from, const char *to) { return debug_rename(from, to); }
int vprintf(const char *fmt, va_list ap) { return debug_vprintf(fmt, ap); }
int vfprintf(FILE *f, const char *fmt, va_list ap) { return debug_vfprintf(f, fmt, ap); }
int vscanf(const char *fmt, va_list ap) { return debug_vscanf(fmt, ap); }
int vfscanf(FILE *f, const char *fmt, va_list ap) { return debug_vfscanf(f, fmt, ap); }

int printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    /* Variable arguments cannot be forwarded as they are, so the va_list is built here and the v
       function does the request. */
    int r = vprintf(fmt, ap);
    va_end(ap);
    return r;
}

int fprintf(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vfprintf(f, fmt, ap);
    va_end(ap);
    return r;
}

int scanf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vscanf(fmt, ap);
    va_end(ap);
    return r;
}

int fscanf(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vfscanf(f, fmt, ap);
    va_end(ap);
    return r;
}

/* The string lies in one static buffer, so a caller that needs it beyond the next getenv must copy
   it. */
char *getenv(const char *name) { return debug_getenv(name); }
int system(const char *command) { return debug_system(command); }

void abort(void)
{
    debug_abort();
    /* The request may return, but abort must not, so the program is held here. */
    for (;;) {
    }
}

/* The end of exit(): the host ends the run with the status. */
void _exit(int status)
{
    debug_exit(status);
    for (;;) {
    }
}

/* The host writes 4 bytes of seconds; time_t may be wider, so the value goes through a word of
   the library's and is then stored whole. */
time_t time(time_t *t)
{
    /* The null argument selects the static word inside debug_time, which keeps the 4-byte store
       away from *t. */
    unsigned long seconds = debug_time(0);
    if (t)
        *t = (time_t)seconds;
    return (time_t)seconds;
}
