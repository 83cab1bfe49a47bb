// The printf and scanf engine of the debug I/O server. It never touches a native argument list:
// every argument is fetched, and every converted input value stored, through an argument-access
// table, and characters go out through (or come in from) a small state record that holds a
// memory buffer or call-backs. The server plugs in functions that walk an argument block in
// target memory.
#pragma once

#include <QByteArray>

namespace HostFormattedIO {

// The names the target's C library gives the engine's entry points and its output record are
// reserved identifiers in C++; they live in a namespace of their own so that a using-directive
// for the engine's types never brings them into another scope.
namespace crt {
struct __printf_tag;
}
using OutputCallback = void (*)(int character, crt::__printf_tag *record);

namespace crt {

// Output state. Storing one character c: with a buffer, c becomes a zero byte when count + 1
// equals limit and is stored at buffer[count] while count < limit; the call-back gets it while
// count < limit; count always grows. A growing buffer, when set, receives every character (up
// to growingCap of them) so that long console output is not cut.
struct __printf_tag {
    unsigned count = 0;
    unsigned limit = 0;
    char *buffer = nullptr;
    OutputCallback output = nullptr;
    QByteArray *growing = nullptr;
    int growingCap = 16 * 1024 * 1024;
    void *context = nullptr;
};

} // namespace crt

struct InputState;
using ReadCallback = int (*)(InputState *record);
using PushBackCallback = void (*)(int character, InputState *record);

// Input state: a string source (kind 1, next points at the next unread byte) or a call-back
// source (kind 0).
struct InputState {
    unsigned char kind = 1;
    const char *next = nullptr;
    ReadCallback read = nullptr;
    PushBackCallback pushBack = nullptr;
    void *context = nullptr;
    // Characters taken so far (for %n).
    unsigned consumed = 0;
};

// The argument-access table, in slot order. Every function gets the table's context. Target
// `long` is 32 bits wide: slot 1 returns a 32-bit value.
struct ArgumentAccess {
    void *context = nullptr;
    int (*getIntArg)(void *) = nullptr;                 // 0
    int (*getLongArg)(void *) = nullptr;                // 1
    long long (*getLongLongArg)(void *) = nullptr;      // 2
    double (*getDoubleArg)(void *) = nullptr;           // 3
    unsigned (*getPtrArg)(void *) = nullptr;            // 4
    const char *(*getStringArg)(void *) = nullptr;      // 5 (null for a null pointer)
    void (*setLongPtrArg)(void *, int) = nullptr;       // 6
    void (*setIntPtrArg)(void *, int) = nullptr;        // 7
    void (*writePtrArgChar)(void *, unsigned, long long) = nullptr;             // 8
    void (*writePtrArgShort)(void *, unsigned, long long) = nullptr;            // 9
    void (*writePtrArgInt)(void *, unsigned, long long) = nullptr;              // 10
    void (*writePtrArgLong)(void *, unsigned, long long) = nullptr;             // 11
    void (*writePtrArgLongLong)(void *, unsigned, long long) = nullptr;         // 12
    void (*writePtrArgUnsignedChar)(void *, unsigned, long long) = nullptr;     // 13
    void (*writePtrArgUnsignedShort)(void *, unsigned, long long) = nullptr;    // 14
    void (*writePtrArgUnsignedInt)(void *, unsigned, long long) = nullptr;      // 15
    void (*writePtrArgUnsignedLong)(void *, unsigned, long long) = nullptr;     // 16
    void (*writePtrArgUnsignedLongLong)(void *, unsigned, long long) = nullptr; // 17
    void (*writePtrArgFloat)(void *, unsigned, float) = nullptr;                // 18
    void (*writePtrArgDouble)(void *, unsigned, double) = nullptr;              // 19
    void (*writePtrArgLongDouble)(void *, unsigned, long double) = nullptr;     // 20
};

// Flags of a conversion specification as the extender receives them.
enum FormatFlags : int {
    LeftJustify = 1,
    AlwaysSign = 2,
    SpaceSign = 4,
    AlternateForm = 8,
    ZeroPad = 16,
    Grouping = 32,
};

// A conversion call-back for conversion characters the engine does not know: conversion
// character, output record, flags, width, precision (-1 for none), the argument-access table.
using FormatExtender = void (*)(int conversion, crt::__printf_tag *record, int flags, int width,
                                int precision, const ArgumentAccess *arguments);

// 1 for a positive or negative infinity, else 0.
int isinf(double value);

namespace crt {

extern FormatExtender __format_extender;

// Formats; returns the final count, or -1 when the format ends with a lone '%'.
int __vfprintf(__printf_tag *record, const char *format, const ArgumentAccess *arguments,
               void *unused = nullptr);
// Reads and converts; returns the number of values stored, or -1 when the input ends before the
// first conversion is done.
int __vfscanf(InputState *record, const char *format, const ArgumentAccess *arguments,
              void *unused = nullptr);

void __putc(__printf_tag *record, int character);
void __print_padding(int character, int n, __printf_tag *record);
void __pre_padding(int flags, int n, __printf_tag *record);
int __getc(InputState *record);
void __ungetc(int character, InputState *record);
int __digit(int character, int base);

} // namespace crt
} // namespace HostFormattedIO
