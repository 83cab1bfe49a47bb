/* The C library's input and output over the debug I/O channel: a FILE pointer is the host's file
   handle (0 console input, 1 console output, 2 error output, 3 to 199 files the host opened) and
   must not be dereferenced. Formatting and scanning are done by the host. */
#ifndef _STDIO_H_
#define _STDIO_H_

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __dravo_FILE FILE;
/* The C library's other headers (wchar.h) declare no FILE of their own. */
#define __FILE_defined
typedef long fpos_t;

extern FILE *stdin;
extern FILE *stdout;
extern FILE *stderr;

#define EOF (-1)
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define BUFSIZ 1024
#define FILENAME_MAX 256
#define L_tmpnam 256
#define TMP_MAX 10000
#define FOPEN_MAX 197

FILE *fopen(const char *name, const char *mode);
FILE *freopen(const char *name, const char *mode, FILE *stream);
FILE *tmpfile(void);
char *tmpnam(char *buf);
int fclose(FILE *stream);
int fflush(FILE *stream);
int fgetc(FILE *stream);
int getc(FILE *stream);
#define getc(stream) fgetc(stream)
char *fgets(char *buf, int n, FILE *stream);
int fputc(int ch, FILE *stream);
int putc(int ch, FILE *stream);
#define putc(ch, stream) fputc(ch, stream)
int fputs(const char *s, FILE *stream);
int getchar(void);
char *gets(char *buf);
int putchar(int ch);
int puts(const char *s);
int getch(void);
size_t fread(void *ptr, size_t size, size_t count, FILE *stream);
size_t fwrite(const void *ptr, size_t size, size_t count, FILE *stream);
int fseek(FILE *stream, long offset, int whence);
long ftell(FILE *stream);
void rewind(FILE *stream);
void clearerr(FILE *stream);
int feof(FILE *stream);
int ferror(FILE *stream);
int ungetc(int ch, FILE *stream);
int fgetpos(FILE *stream, fpos_t *pos);
int fsetpos(FILE *stream, const fpos_t *pos);
void perror(const char *s);
int remove(const char *name);
int rename(const char *from, const char *to);
/* The host's streams are written through at once: buffering requests change nothing. */
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
void setbuf(FILE *stream, char *buf);
int setvbuf(FILE *stream, char *buf, int mode, size_t size);

int printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int fprintf(FILE *stream, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int vprintf(const char *fmt, va_list ap);
int vfprintf(FILE *stream, const char *fmt, va_list ap);
int scanf(const char *fmt, ...) __attribute__((format(scanf, 1, 2)));
int fscanf(FILE *stream, const char *fmt, ...) __attribute__((format(scanf, 2, 3)));
int vscanf(const char *fmt, va_list ap);
int vfscanf(FILE *stream, const char *fmt, va_list ap);

/* Formatting into memory comes from the target's C library. */
int sprintf(char *buf, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int snprintf(char *buf, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int vsprintf(char *buf, const char *fmt, va_list ap);
int vsnprintf(char *buf, size_t size, const char *fmt, va_list ap);
int sscanf(const char *s, const char *fmt, ...) __attribute__((format(scanf, 2, 3)));
int vsscanf(const char *s, const char *fmt, va_list ap);

/* The build of the formatted output and input routines that the link binds when the project
   supports printf or scanf (the link defines __vfprintf as __vfprintf_<variant> and __vfscanf as
   __vfscanf_<variant>, the variant named by the printf and scanf settings): __vfprintf formats
   into memory as vsnprintf does, __vfscanf scans a string as vsscanf does. The integer builds
   ("int", "long", "long_long") convert no floating point. */
int __vfprintf(char *buf, size_t size, const char *fmt, va_list ap);
int __vfscanf(const char *s, const char *fmt, va_list ap);

#ifdef __cplusplus
}
#endif
#endif
