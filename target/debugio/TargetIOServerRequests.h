// The request handlers of the debug I/O server, seen only by the server's own files: one
// function per operation code, named after its row, grouped in files by family
// (TargetIOServerErrors.cpp, -Files, -Console, -Numbers, -Host). A nested class of the
// server, so the handlers use its cursor and state directly.
#pragma once

#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServer.h"

#include <QByteArray>
#include <QString>

struct TargetIOServer::Requests {
#define DRAVO_DEBUG_IO_HANDLER(code, name, argument) static void serve##name(unsigned argumentAddress);
    DRAVO_DEBUG_IO_OPERATIONS(DRAVO_DEBUG_IO_HANDLER)
#undef DRAVO_DEBUG_IO_HANDLER

    // EBADF on the host and in newlib.
    static constexpr int badHandleError = 9;

    // The next argument at the cursor: a target int, a target pointer.
    static int word() { return getIntArg(nullptr); }
    static unsigned pointer() { return getPtrArg(nullptr); }
    // A handle that names no open stream: error EBADF, result -1.
    static void badHandle(unsigned argumentAddress)
    {
        lastErrno = badHandleError;
        writeResult(argumentAddress, -1);
    }
    static QByteArray latin1(const QString &text) { return text.toLatin1(); }

    // The formatted requests differ only in these: a handle argument first, output or input,
    // the arguments through a list pointer (the v-forms), the format in code memory, floats
    // passed as 4 bytes.
    enum FormatFlag : unsigned { WithHandle = 1, Output = 2, List = 4, FromCode = 8, Floats = 16 };
    static void formatted(unsigned argumentAddress, unsigned flags);
    // A console line read as a number into the variable at the cursor.
    enum NumberKind { Int, Unsigned, Long, UnsignedLong, Float, Double, LongLong };
    static void consoleNumber(unsigned argumentAddress, NumberKind kind);
    // fread / fwrite: buffer, size, count, handle.
    static void transfer(unsigned argumentAddress, bool reading);
    // ftell / fgetpos: handle, then where the position goes.
    static void tell(unsigned argumentAddress);
    // clearerr / feof / ferror on a stream; -1 for a bad handle.
    static void streamState(unsigned argumentAddress, int (*state)(FILE *));
    // One of the run-time errors the target reports, to the debugger.
    static void error(const char *message);
};
