#include "target/debugio/TargetIOServer.h"

#include "expr/Endian.h"
#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServerRequests.h"
#include "target/TargetMemoryInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace HostFormattedIO;
using namespace DebugIOOperations;

TargetIOServerHelperFunctions *TargetIOServer::m_helpers = nullptr;
TargetIOServerTerminalInterface *TargetIOServer::m_terminal = nullptr;
TargetMemoryInterface *TargetIOServer::m_data = nullptr;
TargetMemoryInterface *TargetIOServer::m_code = nullptr;
bool TargetIOServer::m_alignLongLongDoubles = false;
unsigned TargetIOServer::argAddress = 0;
FILE *TargetIOServer::openFiles[TargetIOServer::fileTableSize] = {};
int TargetIOServer::lastErrno = 0;
QStringList TargetIOServer::args;
std::list<QByteArray> TargetIOServer::allocatedStrings;
char TargetIOServer::iobuf[1024];
crt::__printf_tag TargetIOServer::consolePrintf;
crt::__printf_tag TargetIOServer::filePrintf;
InputState TargetIOServer::consoleScanf;
InputState TargetIOServer::fileScanf;
ArgumentAccess TargetIOServer::va_listfns;
FILE *TargetIOServer::currentStream = nullptr;
unsigned char TargetIOServer::blockCache[256];
unsigned TargetIOServer::blockCacheAddress = 0;
unsigned TargetIOServer::blockCacheLength = 0;
unsigned char TargetIOServer::stringWindow[256];
unsigned TargetIOServer::stringWindowAddress = 0;
unsigned TargetIOServer::stringWindowLength = 0;
TargetMemoryInterface *TargetIOServer::stringWindowMemory = nullptr;
unsigned TargetIOServer::readAheadBytes = 64;
bool TargetIOServer::inputAwaited = false;
TargetIOServer::SystemCallPolicy TargetIOServer::systemCallPolicy = TargetIOServer::SystemCallsDeny;
std::function<bool(const QString &)> TargetIOServer::systemCallQuestion;

namespace {

constexpr unsigned kStringLimit = 1024;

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

QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

} // namespace

TargetIOServer::~TargetIOServer()
{
    if (m_helpers == m_ownHelpers && m_terminal == m_ownTerminal) {
        m_helpers = nullptr;
        m_terminal = nullptr;
    }
}

TargetIOServer::TargetIOServer(TargetIOServerHelperFunctions *helpers, TargetIOServerTerminalInterface *terminal)
    : m_ownHelpers(helpers), m_ownTerminal(terminal)
{
    m_helpers = helpers;
    m_terminal = terminal;
    consolePrintf = crt::__printf_tag();
    consolePrintf.buffer = iobuf;
    consolePrintf.limit = sizeof iobuf;
    filePrintf = crt::__printf_tag();
    filePrintf.limit = 0x7fffffff;
    filePrintf.output = fiodesc_output;
    consoleScanf = InputState();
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

TargetIOServer::SystemCallPolicy TargetIOServer::systemCallPolicyFromText(const QString &text)
{
    if (text == QLatin1String("Ask"))
        return SystemCallsAsk;
    if (text == QLatin1String("Allow"))
        return SystemCallsAllow;
    return SystemCallsDeny;
}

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

void TargetIOServer::init(const QStringList &arguments)
{
    for (int i = firstFileHandle; i < fileTableSize; ++i) {
        if (openFiles[i])
            std::fclose(openFiles[i]);
        openFiles[i] = nullptr;
    }
    args = arguments;
}

FILE *TargetIOServer::getOpenFile(int handle)
{
    if (handle < firstFileHandle || handle >= fileTableSize)
        return nullptr;
    return openFiles[handle];
}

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
    if (length > toBoundary)
        length = toBoundary;
    // The ranges come from the project: asked for once a request.
    if (!rangesKnown || rangesMemory != memory) {
        requestRanges = memory->addressRanges();
        rangesMemory = memory;
        rangesKnown = true;
    }
    AddressRanges *ranges = requestRanges;
    if (ranges && ranges->count() > 0) {
        while (length > 0 && !memory->memoryExists(address, length))
            length /= 2;
    }
    return length;
}

void TargetIOServer::forgetReads()
{
    blockCacheLength = 0;
    stringWindowLength = 0;
}

void TargetIOServer::readAhead()
{
    blockCacheLength = 0;
    if (readAheadBytes == 0)
        return;
    const unsigned length = readableLength(m_data, argAddress, readAheadBytes);
    if (length < 4)
        return;
    try {
        m_data->uploadBytes(argAddress, length, blockCache);
        blockCacheAddress = argAddress;
        blockCacheLength = length;
    } catch (const HException &) {
        // The block is read argument by argument instead, which reports a real failure.
        blockCacheLength = 0;
    }
}

QString TargetIOServer::readString(TargetMemoryInterface *memory, unsigned address)
{
    // A program's string literals lie together: a string inside the window read for an earlier
    // string of the same request (the format, usually) costs no transfer. Otherwise a window
    // is read from the string's start; the string goes on through the memory past its end.
    const bool inWindow = stringWindowLength && stringWindowMemory == memory && address >= stringWindowAddress &&
                          address - stringWindowAddress < stringWindowLength;
    if (!inWindow) {
        stringWindowLength = 0;
        const unsigned length = readAheadBytes ? readableLength(memory, address, sizeof stringWindow) : 0;
        if (length == 0)
            return memory->peekString(address, kStringLimit);
        try {
            memory->uploadBytes(address, length, stringWindow);
        } catch (const HException &) {
            return memory->peekString(address, kStringLimit);
        }
        stringWindowMemory = memory;
        stringWindowAddress = address;
        stringWindowLength = length;
    }
    QString text;
    for (unsigned i = address - stringWindowAddress; i < stringWindowLength; ++i) {
        if (stringWindow[i] == 0 || unsigned(text.size()) == kStringLimit)
            return text;
        text.append(QChar(stringWindow[i]));
    }
    return text + memory->peekString(stringWindowAddress + stringWindowLength, kStringLimit - unsigned(text.size()));
}

unsigned long long TargetIOServer::readCursor(unsigned size)
{
    const unsigned long long offset = (unsigned long long)argAddress - blockCacheAddress;
    if (blockCacheLength && argAddress >= blockCacheAddress && offset + size <= blockCacheLength)
        return Endian::unpackNumber(blockCache, int(offset), int(size), m_data->endian());
    return m_data->peekNumber(argAddress, size);
}

void TargetIOServer::alignCursor()
{
    if (m_alignLongLongDoubles && (argAddress & 7) != 0)
        argAddress += 4;
}

int TargetIOServer::getIntArg(void *)
{
    const unsigned length = m_data->wordLength();
    unsigned long long v = readCursor(length);
    if (length == 2)
        v &= 0xFFFF;
    argAddress += length;
    return int(unsigned(v));
}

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

const char *TargetIOServer::dumpString(unsigned address, bool fromCode)
{
    TargetMemoryInterface *memory = fromCode && m_code ? m_code : m_data;
    allocatedStrings.push_back(latin1(readString(memory, address)));
    return allocatedStrings.back().constData();
}

void TargetIOServer::writeResult(unsigned argumentAddress, long long value)
{
    forgetReads();
    inputAwaited = value == -2;
    m_data->pokeWord(argumentAddress, (unsigned long long)value);
}

void TargetIOServer::writeTarget(unsigned address, const QByteArray &bytes)
{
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

// ---- Serving ----------------------------------------------------------------------------------

unsigned TargetIOServer::readMemoryPollRequest(TargetMemoryInterface *memory, unsigned controlAddress,
                                               unsigned commAddress, unsigned &argument, bool &argumentRead)
{
    argumentRead = false;
    if (commAddress && (commAddress == controlAddress + 4 || commAddress + 4 == controlAddress)) {
        const unsigned low = std::min(commAddress, controlAddress);
        unsigned char words[8];
        memory->peekBytes(low, 8, words);
        const int control = controlAddress == low ? 0 : 4;
        argument = unsigned(Endian::unpackNumber(words, 4 - control, 4, memory->endian()));
        argumentRead = true;
        return unsigned(Endian::unpackNumber(words, control, 4, memory->endian()));
    }
    return memory->peekUint32(controlAddress);
}

void TargetIOServer::handleOperation(TargetMemoryInterface *data, TargetMemoryInterface *code,
                                     unsigned operation, unsigned argumentAddress, bool alignLongLongDoubles,
                                     const unsigned *argumentWord)
{
    m_data = data;
    m_code = code;
    m_alignLongLongDoubles = alignLongLongDoubles;
    forgetReads();
    rangesKnown = false;
    inputAwaited = false;
    // Strings of an earlier request that failed half-way go now at the latest.
    allocatedStrings.clear();
    struct Release {
        ~Release() { allocatedStrings.clear(); }
    } release;
    // A code that is not served leaves the argument word as it is.
    if (const Operation *row = find(operation))
        serve(*row, argumentAddress, argumentWord);
}

void TargetIOServer::serve(const Operation &row, unsigned a, const unsigned *known)
{
    if (row.argument == Argument::Block) {
        argAddress = known ? *known : unsigned(m_data->peekWord(a));
        readAhead();
    } else if (row.argument == Argument::Word) {
        argAddress = a;
        if (known) {
            // The word is read from the cache, as a block of one word.
            Endian::packNumber(blockCache, 0, *known, 4, m_data->endian());
            blockCacheAddress = a;
            blockCacheLength = 4;
        }
    }
    row.serve(a);
}

namespace DebugIOOperations {

const Operation operations[operationCount] = {
#define DRAVO_DEBUG_IO_ROW(code, name, argument) {code, #name, Argument::argument, &TargetIOServer::Requests::serve##name},
    DRAVO_DEBUG_IO_OPERATIONS(DRAVO_DEBUG_IO_ROW)
#undef DRAVO_DEBUG_IO_ROW
};

} // namespace DebugIOOperations

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("TargetIOServer::systemCallQuestion", "window providers",
           "a target program's system call is refused without asking",
           [] { return TargetIOServer::hasSystemCallQuestion(); });
