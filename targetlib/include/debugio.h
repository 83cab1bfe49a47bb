/* The target side of the debug I/O channel: console, files, clock, environment and arguments of
   the host, served by the debugger while the program runs under it. Each function makes one
   request; the transport is chosen at link time by defining __do_debug_operation. */
#ifndef DEBUGIO_H
#define DEBUGIO_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The variables the debugger reads and writes. */
extern volatile unsigned dbgCommWord;
extern volatile unsigned dbgCntrlWord_mempoll;
extern volatile int __dbgEnabled;

int __do_debug_operation(int op, unsigned word);
int __do_debug_operation_mempoll(int op, unsigned word);
int __do_debug_operation_dcc(int op, unsigned word);
int __do_debug_operation_bkpt(int op, unsigned word);
int __do_nvdebug_operation(int op, ...);

/* Bracket every request; single-threaded programs get the library's empty ones. */
void __debug_io_lock(void);
void __debug_io_unlock(void);

/* Handles stand where a C program holds a FILE pointer: 0 console input, 1 console output,
   2 error output, 3 to 199 files the host opened. */
typedef void *DEBUG_FILE;

int debug_enabled(void);
void debug_runtime_error(const char *text);
DEBUG_FILE debug_fopen(const char *name, const char *mode);
int debug_fflush(DEBUG_FILE handle);
int debug_fclose(DEBUG_FILE handle);
int debug_fgetc(DEBUG_FILE handle);
char *debug_fgets(char *buf, int n, DEBUG_FILE handle);
int debug_fputc(int ch, DEBUG_FILE handle);
int debug_fputs(const char *s, DEBUG_FILE handle);
int debug_getchar(void);
char *debug_gets(char *buf);
int debug_putchar(int ch);
int debug_puts(const char *s);
int debug_geti(int *value);
int debug_getu(unsigned *value);
int debug_getl(long *value);
int debug_getul(unsigned long *value);
int debug_getf(float *value);
int debug_getd(double *value);
int debug_getll(long long *value);
int debug_getull(unsigned long long *value);
int debug_fread(void *ptr, int size, int count, DEBUG_FILE handle);
int debug_fwrite(const void *ptr, int size, int count, DEBUG_FILE handle);
int debug_fseek(DEBUG_FILE handle, long offset, int whence);
long debug_ftell(DEBUG_FILE handle);
int debug_rewind(DEBUG_FILE handle);
long debug_filesize(DEBUG_FILE handle);
int debug_clearerr(DEBUG_FILE handle);
int debug_feof(DEBUG_FILE handle);
int debug_ferror(DEBUG_FILE handle);
int debug_break(void);
int debug_kbhit(void);
int debug_getch(void);
int debug_ioctl(int a, int b);
int debug_exit(int status);
int debug_abort(void);
unsigned long debug_time(unsigned long *t);
int debug_vfprintf(DEBUG_FILE handle, const char *fmt, va_list ap);
int debug_vprintf(const char *fmt, va_list ap);
int debug_printf(const char *fmt, ...);
int debug_fprintf(DEBUG_FILE handle, const char *fmt, ...);
int debug_vfscanf(DEBUG_FILE handle, const char *fmt, va_list ap);
int debug_vscanf(const char *fmt, va_list ap);
int debug_scanf(const char *fmt, ...);
int debug_ungetc(int ch, DEBUG_FILE handle);
int debug_fgetpos(DEBUG_FILE handle, long *pos);
int debug_fsetpos(DEBUG_FILE handle, const long *pos);
DEBUG_FILE debug_freopen(const char *name, const char *mode, DEBUG_FILE handle);
int debug_perror(const char *s);
int debug_remove(const char *name);
int debug_rename(const char *from, const char *to);
DEBUG_FILE debug_tmpfile(void);
char *debug_tmpnam(char *buf);
char *debug_getenv(const char *name);
int debug_system(const char *command);
int debug_getargs(unsigned size, char *buf);
int debug_accept(int s, void *addr, int *addrlen);
int debug_bind(int s, const void *addr, int addrlen);
int debug_listen(int s, int backlog);
int debug_shutdown(int s, int how);
int debug_socket(int domain, int type, int protocol);
int debug_loadsymbols(const char *file, const void *address, const char *symbol);
int debug_unloadsymbols(const char *file);
unsigned debug_htons(unsigned x);
unsigned long debug_htonl(unsigned long x);

#ifdef __cplusplus
}
#endif
#endif
