// The operation codes of the target debug I/O channel: the wire format between the host and the
// target runtime library. Append only: the numbers are compiled into target programs.
#pragma once

#include <cstddef>

namespace DebugIOOperations {

// How the argument word of a request is used.
enum class Argument { None, Word, Block };

// X(code, name, argument)
#define DRAVO_DEBUG_IO_OPERATIONS(X) \
    X(1, DivideByZero, None) \
    X(2, StackOverflow, None) \
    X(3, StackUnderflow, None) \
    X(4, AssertFailed, None) \
    X(5, RuntimeError, Word) \
    X(6, Fopen, Block) \
    X(7, Fflush, Word) \
    X(8, Fclose, Word) \
    X(9, Fprintf, Block) \
    X(10, Printf, Block) \
    X(11, FprintfFloat, Block) \
    X(12, PrintfFloat, Block) \
    X(13, Fscanf, Block) \
    X(14, Scanf, Block) \
    X(15, FscanfFloat, Block) \
    X(16, ScanfFloat, Block) \
    X(17, Fgetc, Word) \
    X(18, Fgets, Block) \
    X(19, Fputc, Block) \
    X(20, Fputs, Block) \
    X(21, Getchar, None) \
    X(22, Gets, Word) \
    X(23, Putchar, Word) \
    X(24, Puts, Word) \
    X(25, GetInt, Word) \
    X(26, GetUnsigned, Word) \
    X(27, GetLong, Word) \
    X(28, GetUnsignedLong, Word) \
    X(29, GetFloat, Word) \
    X(30, GetDouble, Word) \
    X(31, GetLongLong, Word) \
    X(32, GetUnsignedLongLong, Word) \
    X(33, Fread, Block) \
    X(34, Fwrite, Block) \
    X(35, Fseek, Block) \
    X(36, Ftell, Block) \
    X(37, Rewind, Word) \
    X(38, FileSize, Word) \
    X(39, Clearerr, Word) \
    X(40, Feof, Word) \
    X(41, Ferror, Word) \
    X(42, Break, None) \
    X(43, Kbhit, None) \
    X(44, Getch, None) \
    X(46, Exit, Word) \
    X(47, Time, Word) \
    X(48, Divide64, Block) \
    X(49, FprintfCode, Block) \
    X(50, PrintfCode, Block) \
    X(51, FprintfCodeFloat, Block) \
    X(52, PrintfCodeFloat, Block) \
    X(53, FscanfCode, Block) \
    X(54, ScanfCode, Block) \
    X(55, FscanfCodeFloat, Block) \
    X(56, ScanfCodeFloat, Block) \
    X(57, Vfprintf, Block) \
    X(58, Vprintf, Block) \
    X(59, VfprintfFloat, Block) \
    X(60, VprintfFloat, Block) \
    X(61, VfprintfCode, Block) \
    X(62, VprintfCode, Block) \
    X(63, VfprintfCodeFloat, Block) \
    X(64, VprintfCodeFloat, Block) \
    X(65, Vfscanf, Block) \
    X(66, Vscanf, Block) \
    X(67, VfscanfFloat, Block) \
    X(68, VscanfFloat, Block) \
    X(69, VfscanfCode, Block) \
    X(70, VscanfCode, Block) \
    X(71, VfscanfCodeFloat, Block) \
    X(72, VscanfCodeFloat, Block) \
    X(73, Ungetc, Block) \
    X(74, Fgetpos, Block) \
    X(75, Fsetpos, Block) \
    X(76, Freopen, Block) \
    X(77, Perror, Block) \
    X(78, Remove, Block) \
    X(79, Rename, Block) \
    X(80, Tmpfile, None) \
    X(81, Tmpnam, Block) \
    X(82, Getenv, Block) \
    X(83, System, Block) \
    X(84, GetArgs, Block) \
    X(120, LoadSymbols, Block) \
    X(121, UnloadSymbols, Block)

enum Code : unsigned {
#define DRAVO_DEBUG_IO_ENUM(code, name, argument) name = code,
    DRAVO_DEBUG_IO_OPERATIONS(DRAVO_DEBUG_IO_ENUM)
#undef DRAVO_DEBUG_IO_ENUM
};

// How the host serves a request: reads its arguments at the cursor the server has set up and
// writes the result word back to argumentAddress. One function per row, in the server.
using Handler = void (*)(unsigned argumentAddress);

struct Operation {
    unsigned code;
    const char *name;
    Argument argument;
    Handler serve;
};

#define DRAVO_DEBUG_IO_COUNT(code, name, argument) +1
inline constexpr std::size_t operationCount = 0 DRAVO_DEBUG_IO_OPERATIONS(DRAVO_DEBUG_IO_COUNT);
#undef DRAVO_DEBUG_IO_COUNT

// One row per request, each with the handler of its name (defined beside the server).
extern const Operation operations[operationCount];

// Bit 7 of the operation word: 8-byte arguments are aligned to 8 on the absolute address.
inline constexpr unsigned AlignmentFlag = 0x80;

// The row of a served code, or null (code 0, 45, 85 to 119 and above 121 are not served).
inline const Operation *find(unsigned code)
{
    for (const Operation &row : operations)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace DebugIOOperations
