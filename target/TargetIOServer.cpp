/*
 * Serves the I/O requests of a target program on the host, each given as an operation number and
 * the address of its arguments in target memory. handleOperation sets up the memories and drops
 * old reads, then serve places the cursor argAddress, takes the arguments in memory order through
 * the get functions, works on a host FILE or the console terminal, and stores a result with
 * writeResult. Formatted calls branch off through formatted(), whose handlers pass va_listfns, a
 * table of callbacks onto the same cursor, to the formatter or scanner. The state is static and
 * shared, so one request must end before the next starts.
 */
#include "target/TargetIOServer.h"

#include "expr/Endian.h"
#include "expr/NumberText.h"
#include "foundation/HException.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "target/DebugIOOperations.h"
#include "target/TargetMemoryInterface.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <unistd.h>

using namespace HostFormattedIO;
using namespace DebugIOOperations;

// Set by the constructor and not owned here. Either may be null: output is then dropped, and
// console reads find no input.
TargetIOServerHelperFunctions *TargetIOServer::m_helpers = nullptr;
TargetIOServerTerminalInterface *TargetIOServer::m_terminal = nullptr;
// Replaced at the start of each request. m_code may be null, in which case dumpString reads
// strings from m_data.
TargetMemoryInterface *TargetIOServer::m_data = nullptr;
TargetMemoryInterface *TargetIOServer::m_code = nullptr;
bool TargetIOServer::m_alignLongLongDoubles = false;
// The argument cursor. Each get function reads at it and moves it on, so the order of the calls
// has to be the order of the arguments in memory.
unsigned TargetIOServer::argAddress = 0;
// The index is the handle the target holds, and a null slot is free. Slots below firstFileHandle
// are not handed out, as handles 0, 1 and 2 mean the console.
FILE *TargetIOServer::openFiles[TargetIOServer::fileTableSize] = {};
// The errno of the last host call that recorded one, copied at once because later library calls
// may change errno. Perror prints its text.
int TargetIOServer::lastErrno = 0;
QStringList TargetIOServer::args;
// Keeps the strings alive whose plain pointers dumpString hands out. A list does not move its
// elements when it grows, so earlier pointers stay good while later strings are added.
std::list<QByteArray> TargetIOServer::allocatedStrings;
char TargetIOServer::iobuf[1024];
crt::__printf_tag TargetIOServer::consolePrintf;
crt::__printf_tag TargetIOServer::filePrintf;
InputState TargetIOServer::consoleScanf;
InputState TargetIOServer::fileScanf;
// One table for all formatted calls. Its getDoubleArg entry is switched between 8-byte and 4-byte
// reading before each call.
ArgumentAccess TargetIOServer::va_listfns;
FILE *TargetIOServer::currentStream = nullptr;
// Bytes of the argument area read in one transfer, valid only while blockCacheLength is not zero.
unsigned char TargetIOServer::blockCache[256];
unsigned TargetIOServer::blockCacheAddress = 0;
unsigned TargetIOServer::blockCacheLength = 0;
// The last stretch of memory read for a string, with the memory it came from: code and data may
// use the same addresses for different bytes.
unsigned char TargetIOServer::stringWindow[256];
unsigned TargetIOServer::stringWindowAddress = 0;
unsigned TargetIOServer::stringWindowLength = 0;
TargetMemoryInterface *TargetIOServer::stringWindowMemory = nullptr;
// Upper bound of one argument read-ahead. It must not exceed the 256 bytes of blockCache, and 0
// turns off both the argument cache and the string window.
unsigned TargetIOServer::readAheadBytes = 64;
// True while the last result written was -2, that is, while a request ended for want of console
// input.
bool TargetIOServer::inputAwaited = false;
// System calls are refused until applySystemCallSetting has run.
TargetIOServer::SystemCallPolicy TargetIOServer::systemCallPolicy = TargetIOServer::SystemCallsDeny;
// Asked under SystemCallsAsk with the command text, or a null QString for a null command. While it
// is unset, Ask refuses.
std::function<bool(const QString &)> TargetIOServer::systemCallQuestion;

namespace {

constexpr int kBadHandle = 9; // EBADF on the host and in newlib
// Longest string taken from the target, so a missing zero byte cannot make a read run on without
// end.
constexpr unsigned kStringLimit = 1024;
// Largest host buffer, in bytes, that a file Fread or Fwrite uses at a time.
constexpr unsigned kTransferPiece = 64 * 1024;

// The byte memory of a growing console text (the whole output, not only the first 1023).
QByteArray consoleText;

// Output callback of filePrintf. The record's context must hold an open FILE, which handleFprintf
// sets before each call.
void fiodesc_output(int character, crt::__printf_tag *record)
{
    std::fputc(character, static_cast<FILE *>(record->context));
}

int fiodesc_getc(InputState *record)
{
    const int c = std::fgetc(static_cast<FILE *>(record->context));
    return c == EOF ? -1 : c;
}

void fiodesc_ungetc(int character, InputState *record)
{
    std::ungetc(character, static_cast<FILE *>(record->context));
}

// One byte per character, the reverse of readString's one QChar per byte: byte 0xE9 comes back as
// 0xE9, where UTF-8 would make two bytes of it.
QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

} // namespace

// Only fills static state, so constructing another server replaces the helpers and the terminal
// for all users of the class.
TargetIOServer::TargetIOServer(TargetIOServerHelperFunctions *helpers, TargetIOServerTerminalInterface *terminal)
{
    m_helpers = helpers;
    m_terminal = terminal;
    consolePrintf = crt::__printf_tag();
    consolePrintf.buffer = iobuf;
    consolePrintf.limit = sizeof iobuf;
    filePrintf = crt::__printf_tag();
    // File output leaves character by character through fiodesc_output, so no buffer size bounds
    // it and the limit is the largest int.
    filePrintf.limit = 0x7fffffff;
    filePrintf.output = fiodesc_output;
    consoleScanf = InputState();
    // Kind 1 goes with text that the next pointer runs through, kind 0 with the read and pushBack
    // callbacks.
    consoleScanf.kind = 1;
    fileScanf = InputState();
    fileScanf.kind = 0;
    fileScanf.read = fiodesc_getc;
    fileScanf.pushBack = fiodesc_ungetc;

    va_listfns = ArgumentAccess();
    va_listfns.getIntArg = getIntArg;
    va_listfns.getLongArg = getLongArg;
    va_listfns.getLongLongArg = getLongLongArg;
    va_listfns.getDoubleArg = getDoubleArg;
    va_listfns.getPtrArg = getPtrArg;
    va_listfns.getStringArg = getStringArg;
    va_listfns.setLongPtrArg = setLongPtrArg;
    va_listfns.setIntPtrArg = setIntPtrArg;
    // An int is stored in the target's own word size, while short, long and long long below have
    // fixed sizes of 2, 4 and 8 bytes. The cached reads are dropped first because the store may
    // hit them.
    auto word = [](void *, unsigned address, long long value) {
        forgetReads();
        m_data->pokeWord(address, (unsigned long long)value);
    };
    auto one = [](void *, unsigned address, long long value) { writeNumber(address, 1, value); };
    auto two = [](void *, unsigned address, long long value) { writeNumber(address, 2, value); };
    auto four = [](void *, unsigned address, long long value) { writeNumber(address, 4, value); };
    auto eight = [](void *, unsigned address, long long value) { writeNumber(address, 8, value); };
    va_listfns.writePtrArgChar = one;
    va_listfns.writePtrArgShort = two;
    va_listfns.writePtrArgInt = word;
    va_listfns.writePtrArgLong = four;
    va_listfns.writePtrArgLongLong = eight;
    va_listfns.writePtrArgUnsignedChar = one;
    va_listfns.writePtrArgUnsignedShort = two;
    va_listfns.writePtrArgUnsignedInt = word;
    va_listfns.writePtrArgUnsignedLong = four;
    va_listfns.writePtrArgUnsignedLongLong = eight;
    // The bit pattern is stored, not the converted value: 1.0f goes out as 0x3F800000, in the byte
    // order that pokeNumber gives it.
    va_listfns.writePtrArgFloat = [](void *, unsigned address, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        writeNumber(address, 4, bits);
    };
    va_listfns.writePtrArgDouble = [](void *, unsigned address, double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        writeNumber(address, 8, (long long)bits);
    };
    va_listfns.writePtrArgLongDouble = [](void *, unsigned, long double) {};
}

// Any text other than "Ask" or "Allow", an empty or misspelt one included, denies, so a damaged
// setting cannot open the command interpreter.
TargetIOServer::SystemCallPolicy TargetIOServer::systemCallPolicyFromText(const QString &text)
{
    if (text == QLatin1String("Ask"))
        return SystemCallsAsk;
    if (text == QLatin1String("Allow"))
        return SystemCallsAllow;
    return SystemCallsDeny;
}

// Built on the first call and kept until the process ends: callers share the one object and must
// not delete it. The choice texts have to stay the same as those systemCallPolicyFromText
// compares.
PropertyClass *TargetIOServer::systemCallPropertyClass()
{
    static PropertyClass setting(QString::fromLatin1(systemCallSettingName), PropertyClass::Enumeration,
                                 {QStringLiteral("Ask"), QStringLiteral("Allow"), QStringLiteral("Deny")},
                                 QStringLiteral("Debug I/O"), QStringLiteral("Target System Calls"),
                                 QStringLiteral("Target System Calls"),
                                 QStringLiteral("Whether a target program may run a command in the host's command "
                                                "interpreter through its system() call: ask each time, allow or deny."),
                                 QStringLiteral("Ask"));
    return &setting;
}

void TargetIOServer::applySystemCallSetting(const PropertyValue &value)
{
    systemCallPolicy = systemCallPolicyFromText(value.propertyValue());
}

// Closes what an earlier program left open, so the new one starts with an empty handle table and
// cannot reach old streams.
void TargetIOServer::init(const QStringList &arguments)
{
    for (int i = firstFileHandle; i < fileTableSize; ++i) {
        if (openFiles[i])
            std::fclose(openFiles[i]);
        openFiles[i] = nullptr;
    }
    args = arguments;
}

// Handles come from the target and may be any number. The range check precedes the indexing, and
// null stands for out of range as well as for not open.
FILE *TargetIOServer::getOpenFile(int handle)
{
    if (handle < firstFileHandle || handle >= fileTableSize)
        return nullptr;
    return openFiles[handle];
}

// Takes over the stream and returns the lowest free handle. After -1 the caller must not use the
// stream any more.
int TargetIOServer::newHandle(FILE *stream)
{
    for (int i = firstFileHandle; i < fileTableSize; ++i)
        if (!openFiles[i]) {
            openFiles[i] = stream;
            return i;
        }
    // The table is full: the stream would be lost to the target, so it is closed again.
    std::fclose(stream);
    return -1;
}

// ---- Cursor functions -------------------------------------------------------------------------

unsigned TargetIOServer::readableLength(TargetMemoryInterface *memory, unsigned address, unsigned length)
{
    // Never past the next 1 KiB boundary: memories end on such boundaries, and a target that
    // knows no ranges answers a read past its end with filler bytes, not an error (a block at
    // the top of the stack must not read the words above RAM). Nor out of known ranges.
    const unsigned toBoundary = 1024 - (address & 1023);
    // At 0x20003FF0 the offset within the KiB is 0x3F0 = 1008, so 16 bytes are left and a wish for
    // 64 becomes 16.
    if (length > toBoundary)
        length = toBoundary;
    // The ranges come from the project: asked for once a request.
    if (!rangesKnown || rangesMemory != memory) {
        // The answer is kept together with its memory, since one request may read both code and
        // data. handleOperation clears rangesKnown, so a changed project is seen at the next
        // request.
        requestRanges = memory->addressRanges();
        rangesMemory = memory;
        rangesKnown = true;
    }
    AddressRanges *ranges = requestRanges;
    if (ranges && ranges->count() > 0) {
        // Halving finds a readable length in few steps, though not the longest: with 20 readable
        // bytes, 64 and 32 fail and 16 is taken. It may reach 0, which tells the caller not to
        // read ahead.
        while (length > 0 && !memory->memoryExists(address, length))
            length /= 2;
    }
    return length;
}

// Called before writes to the target, which may overlap the cached bytes. A zero length marks a
// cache as empty, and later arguments are then read straight from memory.
void TargetIOServer::forgetReads()
{
    blockCacheLength = 0;
    stringWindowLength = 0;
}

// Has to be called after argAddress is set and before the first argument is read. It only saves
// transfers: with an empty cache readCursor gives the same values.
void TargetIOServer::readAhead()
{
    blockCacheLength = 0;
    if (readAheadBytes == 0)
        return;
    const unsigned length = readableLength(m_data, argAddress, readAheadBytes);
    // Less than one 4-byte argument would not save a transfer.
    if (length < 4)
        return;
    try {
        m_data->uploadBytes(argAddress, length, blockCache);
        blockCacheAddress = argAddress;
        // The length is set last, after the upload has succeeded, so a failed transfer cannot
        // leave a cache that looks valid.
        blockCacheLength = length;
    } catch (const HException &) {
        // The block is read argument by argument instead, which reports a real failure.
        blockCacheLength = 0;
    }
}

// Returns at most kStringLimit characters without the closing zero. The window is kept for the
// next string and dropped by forgetReads.
QString TargetIOServer::readString(TargetMemoryInterface *memory, unsigned address)
{
    // A program's string literals lie together: a string inside the window read for an earlier
    // string of the same request (the format, usually) costs no transfer. Otherwise a window
    // is read from the string's start; the string goes on through the memory past its end.
    const bool inWindow = stringWindowLength && stringWindowMemory == memory && address >= stringWindowAddress &&
                          address - stringWindowAddress < stringWindowLength;
    if (!inWindow) {
        // Emptied before the buffer is overwritten: if the upload fails half-way, no later string
        // may take the mixed bytes for valid ones.
        stringWindowLength = 0;
        const unsigned length = readAheadBytes ? readableLength(memory, address, sizeof stringWindow) : 0;
        if (length == 0)
            return memory->peekString(address, kStringLimit);
        try {
            memory->uploadBytes(address, length, stringWindow);
        } catch (const HException &) {
            // The window may fail on bytes beyond the string that the string itself does not need,
            // so the string is tried alone. A failure here goes to the caller.
            return memory->peekString(address, kStringLimit);
        }
        stringWindowMemory = memory;
        stringWindowAddress = address;
        stringWindowLength = length;
    }
    QString text;
    // Starts at the string's place in the window, which is 0 for a fresh window and greater when
    // an earlier one is used again.
    for (unsigned i = address - stringWindowAddress; i < stringWindowLength; ++i) {
        if (stringWindow[i] == 0 || unsigned(text.size()) == kStringLimit)
            return text;
        text.append(QChar(stringWindow[i]));
    }
    // No zero byte was found up to the window's end. With a window of 256 bytes at 0x1000 and a
    // string from 0x10C8, 56 characters are taken here and up to 968 more are read from 0x1100.
    return text + memory->peekString(stringWindowAddress + stringWindowLength, kStringLimit - unsigned(text.size()));
}

// Reads at the cursor without moving it; the caller adds the size.
unsigned long long TargetIOServer::readCursor(unsigned size)
{
    const unsigned long long offset = (unsigned long long)argAddress - blockCacheAddress;
    // The whole number must lie in the block. With 64 bytes cached from 0x100, an 8-byte value at
    // 0x138 ends at offset 64 and is taken, while one at 0x13C would end at 68 and is read from
    // memory. The 64-bit offset keeps the sum from wrapping.
    if (blockCacheLength && argAddress >= blockCacheAddress && offset + size <= blockCacheLength)
        return Endian::unpackNumber(blockCache, int(offset), int(size), m_data->endian());
    return m_data->peekNumber(argAddress, size);
}

// Expects a cursor that is a multiple of 4: 0x1004 becomes 0x1008 and 0x1008 stays. Adding 4 would
// not align any other address.
void TargetIOServer::alignCursor()
{
    if (m_alignLongLongDoubles && (argAddress & 7) != 0)
        argAddress += 4;
}

// Takes one target word. A 4-byte 0xFFFFFFFF gives -1, while a 2-byte word is not sign-extended:
// 0xFFFF gives 65535.
int TargetIOServer::getIntArg(void *)
{
    const unsigned length = m_data->wordLength();
    unsigned long long v = readCursor(length);
    if (length == 2)
        v &= 0xFFFF;
    argAddress += length;
    return int(unsigned(v));
}

// A long takes 4 bytes whatever the target's word length.
int TargetIOServer::getLongArg(void *)
{
    const unsigned long long v = readCursor(4);
    argAddress += 4;
    return int(unsigned(v));
}

long long TargetIOServer::getLongLongArg(void *)
{
    alignCursor();
    const unsigned long long v = readCursor(8);
    argAddress += 8;
    return (long long)v;
}

double TargetIOServer::getDoubleArg(void *)
{
    alignCursor();
    const std::uint64_t bits = readCursor(8);
    argAddress += 8;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Stands in for getDoubleArg in va_listfns when the operation passes its floating arguments as
// 4-byte floats. It has the same signature, but moves the cursor by 4 and does not align it.
double TargetIOServer::getFloatArg(void *)
{
    const std::uint32_t bits = std::uint32_t(readCursor(4));
    argAddress += 4;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

unsigned TargetIOServer::getPtrArg(void *)
{
    const unsigned v = unsigned(readCursor(m_data->wordLength()));
    argAddress += m_data->wordLength();
    return v;
}

// Null means that the target passed a null pointer, which callers tell apart from an empty string.
// fromCode concerns only the characters; the pointer itself comes from the argument area.
const char *TargetIOServer::getStringArg2(bool fromCode)
{
    const unsigned pointer = getPtrArg(nullptr);
    if (pointer == 0)
        return nullptr;
    return dumpString(pointer, fromCode);
}

const char *TargetIOServer::getStringArg(void *)
{
    return getStringArg2(false);
}

// Uses up one argument, the address, and stores the count there. The pointer is fetched before
// forgetReads so that it can still come from the cache.
void TargetIOServer::setLongPtrArg(void *, int count)
{
    const unsigned pointer = getPtrArg(nullptr);
    forgetReads();
    m_data->pokeWord(pointer, (unsigned long long)(long long)count);
}

void TargetIOServer::setIntPtrArg(void *, int count)
{
    setLongPtrArg(nullptr, count);
}

void TargetIOServer::writeNumber(unsigned address, unsigned size, long long value)
{
    forgetReads();
    m_data->pokeNumber(address, size, (unsigned long long)value);
}

// The pointer returned belongs to allocatedStrings and is good only until the request ends. Code
// that keeps the text longer must copy it.
const char *TargetIOServer::dumpString(unsigned address, bool fromCode)
{
    TargetMemoryInterface *memory = fromCode && m_code ? m_code : m_data;
    allocatedStrings.push_back(latin1(readString(memory, address)));
    return allocatedStrings.back().constData();
}

// Stores over the word at the request's argument address, which held the first argument or the
// pointer to the block. It therefore comes after all arguments have been read.
void TargetIOServer::writeResult(unsigned argumentAddress, long long value)
{
    forgetReads();
    // -2 is reserved for missing input; any other result clears the flag.
    inputAwaited = value == -2;
    m_data->pokeWord(argumentAddress, (unsigned long long)value);
}

void TargetIOServer::writeTarget(unsigned address, const QByteArray &bytes)
{
    // Done even when there is nothing to write. Empty data makes no transfer.
    forgetReads();
    if (!bytes.isEmpty())
        m_data->pokeBytes(address, unsigned(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()));
}

void TargetIOServer::consoleOutput(const QByteArray &text)
{
    if (m_terminal)
        m_terminal->addOutput(QString::fromLatin1(text));
    if (m_helpers)
        m_helpers->outputUpdated();
}

// ---- Request routines -------------------------------------------------------------------------

void TargetIOServer::handlePrintf(unsigned argumentAddress, bool floats, const char *format)
{
    // Set on each call, because the shared table still holds the choice of the previous one.
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    // The whole output reaches the console: the fixed buffer keeps the first 1023 characters,
    // the growing copy keeps them all.
    consoleText.clear();
    consolePrintf.growing = &consoleText;
    const int count = crt::__vfprintf(&consolePrintf, format, &va_listfns);
    consolePrintf.growing = nullptr;
    consoleOutput(consoleText);
    consoleText.clear();
    consoleText.squeeze();
    // A negative return is passed on as the failure; otherwise the result is the record's own
    // character count.
    writeResult(argumentAddress, count < 0 ? count : (long long)consolePrintf.count);
}

void TargetIOServer::handleFprintf(int handle, unsigned argumentAddress, bool floats, const char *format)
{
    // Standard output and standard error both go to the console. The format has been fetched
    // already, and the cursor stands on the first value, as handlePrintf expects.
    if (handle == 1 || handle == 2) {
        handlePrintf(argumentAddress, floats, format);
        return;
    }
    FILE *stream = getOpenFile(handle);
    if (!stream) {
        lastErrno = kBadHandle;
        writeResult(argumentAddress, -1);
        return;
    }
    currentStream = stream;
    // fiodesc_output casts this back to FILE, so it must be set before the formatter runs.
    filePrintf.context = stream;
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    writeResult(argumentAddress, crt::__vfprintf(&filePrintf, format, &va_listfns));
}

void TargetIOServer::handleScanf(unsigned argumentAddress, bool floats, const char *format)
{
    const QString line = m_terminal ? m_terminal->getInputLine() : QString();
    // A null string means that no line is there. An empty line is not null and goes on to the
    // scanner.
    if (line.isNull())
        return noConsoleInput(argumentAddress);
    const QByteArray bytes = latin1(line);
    // Points into bytes, which must live until the scan is over. The pointer is cleared
    // afterwards, so the static record does not keep it.
    consoleScanf.next = bytes.constData();
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    // Successful library calls do not reset errno, so without this an old error would be recorded
    // as this call's.
    errno = 0;
    const int result = crt::__vfscanf(&consoleScanf, format, &va_listfns);
    lastErrno = errno;
    consoleScanf.next = nullptr;
    writeResult(argumentAddress, result);
}

void TargetIOServer::handleFscanf(int handle, unsigned argumentAddress, bool floats, const char *format)
{
    if (handle == 0) {
        handleScanf(argumentAddress, floats, format);
        return;
    }
    FILE *stream = getOpenFile(handle);
    if (!stream) {
        lastErrno = kBadHandle;
        writeResult(argumentAddress, -1);
        return;
    }
    currentStream = stream;
    fileScanf.context = stream;
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    errno = 0;
    const int result = crt::__vfscanf(&fileScanf, format, &va_listfns);
    lastErrno = errno;
    writeResult(argumentAddress, result);
}

bool TargetIOServer::consoleInputEnded()
{
    return m_terminal && m_terminal->inputEnded();
}

// Ends a console request that found nothing to read: -1 when the input is at its end, otherwise -2
// and a call for input. Without a terminal the input never counts as ended, so the result is -2.
void TargetIOServer::noConsoleInput(unsigned argumentAddress)
{
    if (consoleInputEnded()) {
        writeResult(argumentAddress, -1);
        return;
    }
    // Written before the helper is called, so inputAwaited is already true when inputRequested
    // runs.
    writeResult(argumentAddress, -2);
    if (m_helpers)
        m_helpers->inputRequested();
}

// A character read from the console: its byte value, 0 to 255, as C's getchar gives it (a
// byte 0xFF read as a negative number would be taken for the end of file).
static long long consoleByte(QChar c)
{
    return c.unicode() < 256 ? (long long)c.unicode() : 0;
}

void TargetIOServer::handleGetchar(unsigned argumentAddress)
{
    // Waits for a whole line, even though only one character of it is taken.
    if (!m_terminal || m_terminal->inputLines() == 0)
        return noConsoleInput(argumentAddress);
    const QChar c = m_terminal->getInputChar();
    // A zero character stands for "nothing there" only when the input has also ended; otherwise it
    // is returned as the value 0.
    if (c.unicode() == 0 && consoleInputEnded())
        return writeResult(argumentAddress, -1);
    writeResult(argumentAddress, consoleByte(c));
}

// The caller must have checked m_terminal. Stops after a newline, which is kept, before a zero
// character, or at the given count; characters above 0xFF become '?'.
QByteArray TargetIOServer::takeConsoleBytes(long long most)
{
    QByteArray bytes;
    while (bytes.size() < most) {
        const QChar c = m_terminal->getInputChar();
        if (c.unicode() == 0)
            break;
        bytes.append(char(c.unicode() < 256 ? c.unicode() : '?'));
        if (c.unicode() == 10)
            break;
    }
    return bytes;
}

void TargetIOServer::handleConsoleFgets(unsigned argumentAddress, unsigned buffer, int size)
{
    if (size <= 0) {
        lastErrno = EINVAL;
        return writeResult(argumentAddress, -1);
    }
    // A whole line must be there (or the input be at its end) before any of it is taken.
    if (!m_terminal || m_terminal->inputLines() == 0)
        return noConsoleInput(argumentAddress);
    // One byte is left for the closing zero: size 8 takes at most 7 characters.
    QByteArray bytes = takeConsoleBytes(size - 1);
    // With size 1 no character was asked for, so empty bytes do not mean the end of input, and the
    // target gets just the zero byte.
    if (bytes.isEmpty() && size > 1)
        return writeResult(argumentAddress, -1);
    bytes.append('\0');
    writeTarget(buffer, bytes);
    writeResult(argumentAddress, 0);
}

void TargetIOServer::handleGets(unsigned argumentAddress, unsigned buffer, int size)
{
    const QString line = m_terminal ? m_terminal->getInputLine() : QString();
    if (line.isNull())
        return noConsoleInput(argumentAddress);
    QByteArray bytes = latin1(line);
    // A size of 0 sets no bound, which is how Gets calls this. With size 5, "abcdefg" is cut to
    // "abcd" and the zero byte.
    if (size > 0)
        bytes.truncate(std::min<long long>(bytes.size(), (long long)size - 1));
    bytes.append('\0');
    writeTarget(buffer, bytes);
    writeResult(argumentAddress, 0);
}

// ---- Serving ----------------------------------------------------------------------------------

void TargetIOServer::handleOperation(TargetMemoryInterface *data, TargetMemoryInterface *code,
                                     unsigned operation, unsigned argumentAddress, bool alignLongLongDoubles,
                                     const unsigned *argumentWord)
{
    // The program has run since the last request and may have changed its memory, so nothing read
    // earlier is carried over.
    m_data = data;
    m_code = code;
    m_alignLongLongDoubles = alignLongLongDoubles;
    forgetReads();
    rangesKnown = false;
    inputAwaited = false;
    // Strings of an earlier request that failed half-way go now at the latest.
    allocatedStrings.clear();
    // A destructor does the clearing so that the strings also go when an HException from a memory
    // access leaves serve.
    struct Release {
        ~Release() { allocatedStrings.clear(); }
    } release;
    // An unknown operation is dropped without a result, so the target's argument word stays as it
    // was.
    if (operation <= 121 && find(operation))
        serve(operation, argumentAddress, argumentWord);
}

// Works out the variant from the operation number alone, then reads handle, format and list
// pointer in that order and leaves the cursor on the first value.
void TargetIOServer::formatted(unsigned operation, unsigned a)
{
    // Groups of four: base (data format, 8-byte doubles), +1 floats, +2 code format, +3 both;
    // the groups 49..56, 61..64 and 69..72 read the format from code memory.
    bool withHandle, output, list, fromCode, floats;
    if (operation >= 9 && operation <= 16) {
        // Operation 12 gives offset 3: output without a handle and with floats. Operation 14 gives
        // offset 1: input without a handle and with doubles.
        const unsigned offset = (operation - 9) % 4; // 0 handle, 1 no handle, 2 / 3 floats
        withHandle = offset == 0 || offset == 2;
        floats = offset >= 2;
        output = operation <= 12;
        list = false;
        fromCode = false;
    } else if (operation >= 49 && operation <= 56) {
        // Operation 53 gives offset 0 and lies above 52: input with a handle, with the format in
        // code memory.
        const unsigned offset = (operation - 49) % 4;
        withHandle = offset == 0 || offset == 2;
        floats = offset >= 2;
        output = operation <= 52;
        list = false;
        fromCode = true;
    } else {
        // 57..72: v-forms, 57..64 output and 65..72 input, each eight as the groups above.
        const unsigned group = (operation - 57) / 8;
        // Operation 70 is in group 1, so it is input. Its place there is 5, so the format comes
        // from code memory, and offset 1 means no handle and doubles.
        const unsigned inGroup = (operation - 57) % 8;
        output = group == 0;
        fromCode = inGroup >= 4;
        const unsigned offset = inGroup % 4;
        withHandle = offset == 0 || offset == 2;
        floats = offset >= 2;
        list = true;
    }
    const int handle = withHandle ? getIntArg(nullptr) : -1;
    const char *format = getStringArg2(fromCode);
    // The formatter must not get a null pointer; this text takes the place of the format.
    if (!format)
        format = "(null-format-string-pointer)";
    if (list) {
        // In the v-forms the next argument points to the values. The cursor moves there, and the
        // cache is filled again because it held the old area.
        argAddress = getPtrArg(nullptr);
        readAhead();
    }
    if (output) {
        if (withHandle)
            handleFprintf(handle, a, floats, format);
        else
            handlePrintf(a, floats, format);
    } else {
        if (withHandle)
            handleFscanf(handle, a, floats, format);
        else
            handleScanf(a, floats, format);
    }
}

// known, when given, is the value of the word at a, which spares one read from the target.
void TargetIOServer::serve(unsigned operation, unsigned a, const unsigned *known)
{
    const Operation *row = find(operation);
    if (row->argument == Argument::Block) {
        // For a block, the word at a points to the arguments; for a single word, the argument lies
        // at a itself.
        argAddress = known ? *known : unsigned(m_data->peekWord(a));
        readAhead();
    } else if (row->argument == Argument::Word) {
        argAddress = a;
        if (known) {
            // The word is read from the cache, as a block of one word.
            Endian::packNumber(blockCache, 0, *known, 4, m_data->endian());
            // Covers these 4 bytes only; anything read past them comes from memory.
            blockCacheAddress = a;
            blockCacheLength = 4;
        }
    }

    auto badHandle = [&]() {
        lastErrno = kBadHandle;
        writeResult(a, -1);
    };
    // Both helpers move the cursor, so their calls must not be reordered. Values are put in locals
    // first where several are needed, since C++ does not fix the order in which function arguments
    // are evaluated.
    auto word = [&]() { return getIntArg(nullptr); };
    auto pointer = [&]() { return getPtrArg(nullptr); };

    switch (operation) {
    case DivideByZero:
        if (m_helpers)
            m_helpers->errorOccurred("divide by zero");
        return;
    case StackOverflow:
        if (m_helpers)
            m_helpers->errorOccurred("stack overflow");
        return;
    case StackUnderflow:
        if (m_helpers)
            m_helpers->errorOccurred("stack underflow");
        return;
    case AssertFailed:
        if (m_helpers)
            m_helpers->errorOccurred("assert() failed");
        return;
    case RuntimeError: {
        const unsigned text = pointer();
        const char *message = text ? dumpString(text, false) : "";
        if (m_helpers)
            m_helpers->errorOccurred(message);
        return;
    }
    case Fopen: {
        const char *name = getStringArg(nullptr);
        const char *mode = getStringArg(nullptr);
        // std::fopen needs both strings, so a null pointer from the target is refused here.
        // lastErrno keeps its earlier value.
        if (!name || !mode) {
            writeResult(a, -1);
            return;
        }
        errno = 0;
        FILE *stream = std::fopen(name, mode);
        lastErrno = errno;
        // newHandle may also return -1, for a full table, and has then closed the stream.
        writeResult(a, stream ? newHandle(stream) : -1);
        return;
    }
    case Fflush: {
        FILE *stream = getOpenFile(word());
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::fflush(stream);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Fclose: {
        const int handle = word();
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::fclose(stream);
        lastErrno = errno;
        // Cleared even when fclose reports an error: the stream is gone in either case, and a
        // second fclose on it would be undefined.
        openFiles[handle] = nullptr;
        writeResult(a, r);
        return;
    }
    case Fgetc: {
        const int handle = word();
        if (handle == 0)
            return handleGetchar(a);
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        errno = 0;
        const int c = std::fgetc(stream);
        lastErrno = errno;
        // On success this is the byte value 0 to 255, so a byte 0xFF does not look like the end of
        // the file.
        writeResult(a, c == EOF ? -1 : c);
        return;
    }
    case Fgets: {
        const unsigned buffer = pointer();
        const int size = word();
        const int handle = word();
        if (handle == 0)
            return handleConsoleFgets(a, buffer, size);
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        // The host buffer is sized from a target word: refuse what no target buffer can be.
        if (size <= 0 || size > maximumTransfer) {
            lastErrno = EINVAL;
            writeResult(a, -1);
            return;
        }
        std::vector<char> host(size_t(size), '\0');
        errno = 0;
        // Null means an error, or the end of the file before any character. The target's buffer is
        // then left alone.
        const char *r = std::fgets(host.data(), size, stream);
        lastErrno = errno;
        if (!r) {
            writeResult(a, -1);
            return;
        }
        // Copies up to the first zero byte and that byte itself, not the whole buffer: the line
        // "ab" with its newline makes 4 bytes.
        writeTarget(buffer, QByteArray(host.data(), int(std::strlen(host.data()) + 1)));
        writeResult(a, 0);
        return;
    }
    case Fputc: {
        const int c = word();
        const int handle = word();
        if (handle == 1 || handle == 2) {
            if (m_terminal)
                m_terminal->addOutput(QString(QChar(char16_t(c & 0xFFFF))));
            if (m_helpers)
                m_helpers->outputUpdated();
            writeResult(a, c & 0xFF);
            return;
        }
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::fputc(c, stream);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Fputs: {
        const char *text = getStringArg(nullptr);
        const int handle = word();
        if (handle == 1 || handle == 2) {
            // A null text counts as empty here and in the file case below, since std::fputs must
            // not get a null pointer.
            consoleOutput(QByteArray(text ? text : ""));
            writeResult(a, 1);
            return;
        }
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::fputs(text ? text : "", stream);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Getchar:
        return handleGetchar(a);
    case Gets:
        return handleGets(a, pointer(), 0);
    case Putchar: {
        const int c = word() & 0xFF;
        // A zero character prints nothing, but the result is still 0.
        if (c != 0)
            consoleOutput(QByteArray(1, char(c)));
        writeResult(a, 0);
        return;
    }
    case Puts: {
        const unsigned text = pointer();
        QByteArray bytes = text ? QByteArray(dumpString(text, false)) : QByteArray();
        bytes.append('\n');
        consoleOutput(bytes);
        writeResult(a, 0);
        return;
    }
    case GetInt: case GetUnsigned: case GetLong: case GetUnsignedLong: case GetFloat: case GetDouble:
    case GetLongLong: case GetUnsignedLongLong: {
        // Each of these requests uses up one whole input line for one number. Without a line the
        // variable is not touched.
        const unsigned variable = pointer();
        const QString line = m_terminal ? m_terminal->getInputLine() : QString();
        if (line.isNull())
            return noConsoleInput(a);
        const QByteArray text = latin1(line);
        switch (operation) {
        case GetInt:
            // int and unsigned are stored in the target's word size, long and unsigned long in 4
            // bytes.
            m_data->pokeWord(variable, (unsigned long long)fromStringToint64(text.constData()));
            break;
        case GetUnsigned:
            m_data->pokeWord(variable, fromStringTouint64(text.constData()));
            break;
        case GetLong:
            writeNumber(variable, 4, fromStringToint64(text.constData()));
            break;
        case GetUnsignedLong:
            writeNumber(variable, 4, (long long)fromStringTouint64(text.constData()));
            break;
        case GetFloat: {
            // Qt gives 0 for text that is not a number, so such a line stores 0 and the result is
            // still 0.
            const float f = line.toFloat();
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            writeNumber(variable, 4, bits);
            break;
        }
        case GetDouble: {
            const double d = line.toDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            writeNumber(variable, 8, (long long)bits);
            break;
        }
        default:
            writeNumber(variable, 8, fromStringToint64(text.constData()));
            break;
        }
        writeResult(a, 0);
        return;
    }
    case Fread:
    case Fwrite: {
        // The arguments lie in the order of C's fread and fwrite: buffer, size, count, stream.
        const unsigned buffer = pointer();
        const int size = word();
        const int count = word();
        const int handle = word();
        const bool console = operation == Fread ? handle == 0 : (handle == 1 || handle == 2);
        FILE *stream = console ? nullptr : getOpenFile(handle);
        if (!console && !stream)
            return badHandle();
        // size x count in 64 bits: a negative size or count, or more than the largest transfer,
        // is refused before any host buffer is made.
        const long long total = (long long)size * (long long)count;
        // The product of two ints always fits in 64 bits, so the comparison sees the true size.
        // Once it has passed, the casts of total to int and unsigned below lose nothing.
        if (size < 0 || count < 0 || total > maximumTransfer) {
            lastErrno = EINVAL;
            writeResult(a, -1);
            return;
        }
        if (operation == Fread && console) {
            // The bytes as they came, line ends included, up to the end of a line.
            if (!m_terminal || m_terminal->inputLines() == 0) {
                // At the end of input fread gives 0 items, not the -1 that noConsoleInput would
                // write.
                if (consoleInputEnded())
                    return writeResult(a, 0);
                return noConsoleInput(a);
            }
            const QByteArray bytes = takeConsoleBytes(total);
            writeTarget(buffer, bytes);
            // Only whole items count: 10 bytes with size 4 give 2, although all 10 bytes are in
            // the buffer. Size 0 is answered before the division.
            writeResult(a, size == 0 ? 0 : bytes.size() / size);
            return;
        }
        if (operation == Fread) {
            // In pieces: a large transfer never needs one host buffer of its full size.
            std::vector<char> piece(size_t(std::min<long long>(total, kTransferPiece)));
            long long done = 0;
            errno = 0;
            while (done < total) {
                const size_t want = size_t(std::min<long long>(total - done, kTransferPiece));
                const size_t got = std::fread(piece.data(), 1, want, stream);
                writeTarget(buffer + unsigned(done), QByteArray(piece.data(), int(got)));
                done += (long long)got;
                // A short read means the end of the file or an error. What has arrived stays in
                // the target's buffer.
                if (got < want)
                    break;
            }
            lastErrno = errno;
            writeResult(a, size == 0 ? 0 : done / size);
            return;
        }
        if (console) {
            QByteArray bytes(int(total), '\0');
            if (total > 0)
                m_data->peekBytes(buffer, unsigned(total), reinterpret_cast<unsigned char *>(bytes.data()));
            // The console text ends at the first zero byte, yet the result is the full count, as
            // if everything had been printed.
            const int zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            consoleOutput(bytes);
            writeResult(a, count);
            return;
        }
        std::vector<unsigned char> piece(size_t(std::min<long long>(total, kTransferPiece)));
        long long done = 0;
        errno = 0;
        while (done < total) {
            const unsigned want = unsigned(std::min<long long>(total - done, kTransferPiece));
            m_data->peekBytes(buffer + unsigned(done), want, piece.data());
            const size_t put = std::fwrite(piece.data(), 1, want, stream);
            done += (long long)put;
            // A short write ends the loop, so done holds only bytes that the stream accepted.
            if (put < want)
                break;
        }
        lastErrno = errno;
        writeResult(a, size == 0 ? 0 : done / size);
        return;
    }
    case Fseek: {
        FILE *stream = getOpenFile(word());
        // The offset is 4 bytes on any target. Going through int32 keeps its sign where the host's
        // long has 64 bits: 0xFFFFFFF0 becomes -16.
        const long offset = long(std::int32_t(std::uint32_t(readCursor(4))));
        argAddress += 4;
        // Handed to the host's fseek as it is, so the target has to use the host's values for the
        // three origins.
        const int origin = word();
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::fseek(stream, offset, origin);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Ftell:
    case Fgetpos: {
        FILE *stream = getOpenFile(word());
        const unsigned result = pointer();
        if (!stream)
            return badHandle();
        errno = 0;
        const long position = std::ftell(stream);
        lastErrno = errno;
        if (position < 0) {
            writeResult(a, -1);
            return;
        }
        // The position goes through the pointer, always in 4 bytes; the result word says only
        // whether it worked. Fsetpos reads the same 4 bytes back.
        writeNumber(result, 4, position);
        writeResult(a, 0);
        return;
    }
    case Fsetpos: {
        FILE *stream = getOpenFile(word());
        const unsigned place = pointer();
        if (!stream)
            return badHandle();
        const long position = long(std::int32_t(std::uint32_t(m_data->peekNumber(place, 4))));
        errno = 0;
        const int r = std::fseek(stream, position, SEEK_SET);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Rewind: {
        FILE *stream = getOpenFile(word());
        if (!stream)
            return badHandle();
        errno = 0;
        std::rewind(stream);
        lastErrno = errno;
        writeResult(a, 0);
        return;
    }
    case FileSize: {
        FILE *stream = getOpenFile(word());
        if (!stream)
            return badHandle();
        errno = 0;
        std::fseek(stream, 0, SEEK_END);
        const long size = std::ftell(stream);
        lastErrno = errno;
        // Leaves the stream at its start, not where it was. lastErrno is saved before this, so it
        // tells of the measuring.
        std::fseek(stream, 0, SEEK_SET);
        writeResult(a, size);
        return;
    }
    case Clearerr:
    case Feof:
    case Ferror: {
        FILE *stream = getOpenFile(word());
        if (!stream) {
            // Unlike badHandle, this leaves lastErrno alone, so asking for a stream's state does
            // not replace the last recorded error.
            writeResult(a, -1);
            return;
        }
        if (operation == Clearerr) {
            std::clearerr(stream);
            writeResult(a, 0);
        } else {
            writeResult(a, operation == Feof ? std::feof(stream) : std::ferror(stream));
        }
        return;
    }
    case Break:
        if (m_helpers)
            m_helpers->debugBreakOccurred();
        return;
    case Kbhit:
        writeResult(a, m_terminal && m_terminal->inputCharAvailable() ? 1 : 0);
        return;
    case Getch: {
        // Takes whatever character is there, without the check for a whole line that handleGetchar
        // makes. A null QChar, also used without a terminal, means none.
        const QChar c = m_terminal ? m_terminal->getInputChar() : QChar();
        if (c.unicode() == 0)
            return noConsoleInput(a);
        writeResult(a, consoleByte(c));
        return;
    }
    case Exit:
        if (m_helpers)
            m_helpers->exitOccurred(word());
        return;
    case Time:
        writeNumber(pointer(), 4, (long long)std::time(nullptr));
        writeResult(a, 0);
        return;
    case Divide64: {
        const long long dividend = getLongLongArg(nullptr);
        const long long divisor = getLongLongArg(nullptr);
        // The quotient has its place in the argument area itself, after the divisor: with the
        // dividend at 0x1000 and the divisor at 0x1008, it is stored at 0x1010.
        alignCursor();
        const unsigned quotientAddress = argAddress;
        // A zero divisor gives quotient 0 and result -1; the one overflowing quotient
        // (LLONG_MIN / -1) is LLONG_MIN, as the target's own division wraps.
        long long quotient = 0;
        int result = 0;
        if (divisor == 0)
            result = -1;
        else if (divisor == -1)
            quotient = (long long)(0ULL - (unsigned long long)dividend);
        else
            quotient = dividend / divisor;
        writeNumber(quotientAddress, 8, quotient);
        writeResult(a, result);
        return;
    }
    case Ungetc: {
        const int c = word();
        FILE *stream = getOpenFile(word());
        if (!stream)
            return badHandle();
        errno = 0;
        const int r = std::ungetc(static_cast<signed char>(c & 0xFF), stream);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Freopen: {
        const char *name = getStringArg(nullptr);
        const char *mode = getStringArg(nullptr);
        const int handle = word();
        FILE *stream = getOpenFile(handle);
        if (!stream)
            return badHandle();
        // Only the mode must be there. A null name goes through, as C's freopen takes it as a wish
        // to change the mode of the open file.
        if (!mode) {
            lastErrno = EINVAL;
            writeResult(a, -1);
            return;
        }
        errno = 0;
        FILE *reopened = std::freopen(name, mode, stream);
        lastErrno = errno;
        // After a failure freopen has closed the old stream, so the null stored here frees the
        // slot and prevents its later use. After success the target keeps its handle.
        openFiles[handle] = reopened;
        writeResult(a, reopened ? handle : -1);
        return;
    }
    case Perror: {
        const char *prefix = getStringArg(nullptr);
        QByteArray text(prefix ? prefix : "");
        text += ": ";
        text += std::strerror(lastErrno);
        text += '\n';
        consoleOutput(text);
        writeResult(a, 0);
        return;
    }
    case Remove: {
        const char *name = getStringArg(nullptr);
        errno = 0;
        // The comma expression sets errno and yields -1, so a null name is recorded like a failure
        // of the host call.
        const int r = name ? std::remove(name) : (errno = EFAULT, -1);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Rename: {
        const char *from = getStringArg(nullptr);
        const char *to = getStringArg(nullptr);
        errno = 0;
        const int r = from && to ? std::rename(from, to) : (errno = EFAULT, -1);
        lastErrno = errno;
        writeResult(a, r);
        return;
    }
    case Tmpfile: {
        FILE *stream = std::tmpfile();
        writeResult(a, stream ? newHandle(stream) : -1);
        return;
    }
    case Tmpnam: {
        const unsigned buffer = pointer();
        const int size = word();
        // A unique name made as the host's tmpnam would make it, without its race: mkstemp
        // creates the file, which is removed again so that only the name is handed out.
        char name[] = "/tmp/dravoXXXXXX";
        // Replaces the six X characters in name, so the array must be writable.
        const int fd = mkstemp(name);
        if (fd < 0) {
            writeResult(a, -1);
            return;
        }
        ::close(fd);
        std::remove(name);
        // The name has 16 characters, so with the zero byte the target's buffer needs at least 17
        // bytes.
        const long long needed = (long long)std::strlen(name) + 1;
        if (size < needed) {
            writeResult(a, -1);
            return;
        }
        writeTarget(buffer, QByteArray(name, int(needed)));
        writeResult(a, 0);
        return;
    }
    case Getenv: {
        const char *name = getStringArg(nullptr);
        const unsigned buffer = pointer();
        const int size = word();
        const char *value = name ? std::getenv(name) : nullptr;
        // The value is copied whole or not at all: "abc" needs a size of 4. An unset variable and
        // a buffer that is too small give the same -1.
        if (!value || (long long)std::strlen(value) + 1 > size) {
            writeResult(a, -1);
            return;
        }
        writeTarget(buffer, QByteArray(value, int(std::strlen(value) + 1)));
        writeResult(a, 0);
        return;
    }
    case System: {
        const char *command = getStringArg(nullptr);
        // Decided afresh for each call. Under Ask the answer comes from systemCallQuestion.
        bool allowed = systemCallPolicy == SystemCallsAllow;
        if (systemCallPolicy == SystemCallsAsk && systemCallQuestion)
            allowed = systemCallQuestion(command ? QString::fromLatin1(command) : QString());
        if (!allowed) {
            // A refused call: no interpreter for the null command, -1 for a command.
            writeResult(a, command ? -1 : 0);
            return;
        }
        // With a null command std::system runs nothing and tells whether an interpreter exists.
        writeResult(a, std::system(command));
        return;
    }
    case GetArgs: {
        const unsigned buffer = pointer();
        const long long size = (unsigned)word();
        const unsigned W = m_data->wordLength();
        // There must be room for at least the closing null pointer; otherwise the buffer is not
        // touched.
        if (size < (long long)W || W == 0) {
            writeResult(a, 0);
            return;
        }
        // The closing null pointer is set aside first. With 4-byte words and size 20, 16 bytes
        // remain: "ab" needs 4 + 2 + 1 = 7 and "cde" needs 8, so both fit and 1 byte is left over.
        long long remaining = size - W;
        int n = 0;
        while (n < args.size() && remaining > 0) {
            const long long need = W + latin1(args[n]).size() + 1;
            // The first argument that does not fit ends the list. Later, shorter ones are not
            // tried, so the target gets an unbroken run from the first.
            if (need > remaining)
                break;
            remaining -= need;
            ++n;
        }
        // The texts follow the pointer table. In the same example the table takes 12 bytes, "ab"
        // starts at 12 and "cde" at 15, and the last zero byte is at 18.
        unsigned text = buffer + unsigned(n + 1) * W;
        for (int i = 0; i < n; ++i) {
            const QByteArray bytes = latin1(args[i]) + '\0';
            m_data->pokeWord(buffer + unsigned(i) * W, text);
            writeTarget(text, bytes);
            text += unsigned(bytes.size());
        }
        m_data->pokeWord(buffer + unsigned(n) * W, 0);
        writeResult(a, n);
        return;
    }
    case LoadSymbols: {
        // file and extra are null when the target passed null pointers, and they point into
        // allocatedStrings, so the helper may use them only during the call.
        const char *file = getStringArg(nullptr);
        const unsigned address = pointer();
        const char *extra = getStringArg(nullptr);
        if (m_helpers)
            m_helpers->loadSymbols(file, address, extra);
        writeResult(a, 0);
        return;
    }
    case UnloadSymbols: {
        const char *file = getStringArg(nullptr);
        if (m_helpers)
            m_helpers->unloadSymbols(file);
        writeResult(a, 0);
        return;
    }
    default:
        // The formatted operations are told by their number ranges, which must agree with those
        // that formatted() takes apart. Other numbers end here without a result.
        if ((operation >= 9 && operation <= 16) || (operation >= 49 && operation <= 72))
            return formatted(operation, a);
        return;
    }
}
