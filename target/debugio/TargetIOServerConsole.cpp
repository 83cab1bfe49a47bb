// The console requests of the debug I/O server: characters and lines in and out, and the
// formatted output and input of the printf and scanf families on the console or a file.
#include "target/debugio/TargetIOServerRequests.h"

#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/HostFormattedIO.h"
#include "target/TargetMemoryInterface.h"

#include <algorithm>
#include <cerrno>

using namespace HostFormattedIO;

namespace {

// The byte memory of a growing console text (the whole output, not only the first 1023).
QByteArray consoleText;

// A character read from the console: its byte value, 0 to 255, as C's getchar gives it (a
// byte 0xFF read as a negative number would be taken for the end of file).
long long consoleByte(QChar c)
{
    // A character above 255 has no byte value and gives 0: U+00FF answers 255, U+0100 answers 0.
    return c.unicode() < 256 ? (long long)c.unicode() : 0;
}

} // namespace

// ---- Console routines -------------------------------------------------------------------------

void TargetIOServer::handlePrintf(unsigned argumentAddress, bool floats, const char *format)
{
    // The argument table is shared by the formatted requests, so each one sets the reader of
    // floating-point values again. Without this, the 4-byte choice of one request would still hold
    // in the next.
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
    // A negative return is passed on as the failure. Otherwise the answer is the count kept in the
    // tag, and the return value only shows that the formatting worked.
    writeResult(argumentAddress, count < 0 ? count : (long long)consolePrintf.count);
}

// Handles 1 and 2 share the one console path; another handle must name a stream in the file table.
void TargetIOServer::handleFprintf(int handle, unsigned argumentAddress, bool floats, const char *format)
{
    if (handle == 1 || handle == 2) {
        handlePrintf(argumentAddress, floats, format);
        return;
    }
    FILE *stream = getOpenFile(handle);
    if (!stream) {
        lastErrno = Requests::badHandleError;
        writeResult(argumentAddress, -1);
        return;
    }
    // The formatter gets no stream argument of its own, so the stream is set in the shared state
    // before the call.
    currentStream = stream;
    filePrintf.context = stream;
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    writeResult(argumentAddress, crt::__vfprintf(&filePrintf, format, &va_listfns));
}

// Takes one whole line from the terminal before the format is looked at. What the format leaves
// unread goes with it: for the line "12 34" and the format "%d", 12 is converted and " 34" does
// not reach the next request.
void TargetIOServer::handleScanf(unsigned argumentAddress, bool floats, const char *format)
{
    const QString line = m_terminal ? m_terminal->getInputLine() : QString();
    // Null and empty differ here: an empty line is input and is scanned, while null means that no
    // line is queued or there is no terminal.
    if (line.isNull())
        return noConsoleInput(argumentAddress);
    const QByteArray bytes = Requests::latin1(line);
    consoleScanf.next = bytes.constData();
    va_listfns.getDoubleArg = floats ? getFloatArg : getDoubleArg;
    // Successful library calls need not reset errno, so it is cleared first; lastErrno then tells
    // of this scan and not of an older failure.
    errno = 0;
    const int result = crt::__vfscanf(&consoleScanf, format, &va_listfns);
    lastErrno = errno;
    // The pointer leads into the local byte array, which dies on return, so it must not stay in
    // the static state.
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
        lastErrno = Requests::badHandleError;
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

// The common way out of the console reads that found nothing. On -2 the program sends the same
// request again, so callers must come here before they have taken any input. A failing result
// write leaves by its exception before the user is asked for input.
void TargetIOServer::noConsoleInput(unsigned argumentAddress)
{
    if (consoleInputEnded()) {
        writeResult(argumentAddress, -1);
        return;
    }
    writeResult(argumentAddress, -2);
    if (m_helpers)
        m_helpers->inputRequested();
}

// Works by lines: typed characters are not handed out until the terminal counts a line.
// serveGetch, in contrast, takes a character as soon as one is queued.
void TargetIOServer::handleGetchar(unsigned argumentAddress)
{
    if (!m_terminal || m_terminal->inputLines() == 0)
        return noConsoleInput(argumentAddress);
    const QChar c = m_terminal->getInputChar();
    if (c.unicode() == 0 && consoleInputEnded())
        return writeResult(argumentAddress, -1);
    writeResult(argumentAddress, consoleByte(c));
}

// The caller must have checked that there is a terminal. What lies beyond the limit stays queued:
// with "hello" and a line end waiting, a limit of 3 takes "hel" and the next call starts at "lo".
QByteArray TargetIOServer::takeConsoleBytes(long long most)
{
    QByteArray bytes;
    while (bytes.size() < most) {
        const QChar c = m_terminal->getInputChar();
        // Character 0 means the queue ran dry before a line end or the limit was met; without this
        // stop the loop would not finish.
        if (c.unicode() == 0)
            break;
        bytes.append(char(c.unicode() < 256 ? c.unicode() : '?'));
        if (c.unicode() == 10)
            break;
    }
    return bytes;
}

// The size is checked before the input, so a bad size is refused at once and not answered with a
// wait. The text goes to the target before the result word, so a failed buffer write leaves no
// success behind.
void TargetIOServer::handleConsoleFgets(unsigned argumentAddress, unsigned buffer, int size)
{
    if (size <= 0) {
        lastErrno = EINVAL;
        return writeResult(argumentAddress, -1);
    }
    // A whole line must be there (or the input be at its end) before any of it is taken.
    if (!m_terminal || m_terminal->inputLines() == 0)
        return noConsoleInput(argumentAddress);
    // One byte is kept back for the terminator: size 4 with "hello" queued writes "hel" and a
    // null. Size 1 takes nothing and still succeeds with an empty string, which is why the next
    // test asks for a size above 1.
    QByteArray bytes = takeConsoleBytes(size - 1);
    if (bytes.isEmpty() && size > 1)
        return writeResult(argumentAddress, -1);
    bytes.append('\0');
    writeTarget(buffer, bytes);
    writeResult(argumentAddress, 0);
}

// A size of 0 or less sets no limit, and serveGets passes 0 because its argument block holds only
// the buffer pointer. With a positive size the line is cut to size - 1 bytes and the rest is
// dropped, unlike in handleConsoleFgets, which leaves it queued.
void TargetIOServer::handleGets(unsigned argumentAddress, unsigned buffer, int size)
{
    const QString line = m_terminal ? m_terminal->getInputLine() : QString();
    if (line.isNull())
        return noConsoleInput(argumentAddress);
    QByteArray bytes = Requests::latin1(line);
    if (size > 0)
        bytes.truncate(std::min<long long>(bytes.size(), (long long)size - 1));
    bytes.append('\0');
    writeTarget(buffer, bytes);
    writeResult(argumentAddress, 0);
}

// ---- Characters and lines ---------------------------------------------------------------------

using R = TargetIOServer::Requests;

void R::serveGetchar(unsigned a)
{
    handleGetchar(a);
}

void R::serveGets(unsigned a)
{
    handleGets(a, pointer(), 0);
}

void R::servePutchar(unsigned a)
{
    // Only the low byte counts, and a null byte is not shown, though the request still answers 0.
    const int c = word() & 0xFF;
    if (c != 0)
        consoleOutput(QByteArray(1, char(c)));
    writeResult(a, 0);
}

void R::servePuts(unsigned a)
{
    // A null pointer prints just the line end.
    const unsigned text = pointer();
    QByteArray bytes = text ? QByteArray(dumpString(text, false)) : QByteArray();
    bytes.append('\n');
    consoleOutput(bytes);
    writeResult(a, 0);
}

// Only looks at the queue: it takes nothing and does not ask for input.
void R::serveKbhit(unsigned a)
{
    writeResult(a, m_terminal && m_terminal->inputCharAvailable() ? 1 : 0);
}

void R::serveGetch(unsigned a)
{
    // A default QChar is character 0, so a missing terminal and an empty queue take the same way
    // out.
    const QChar c = m_terminal ? m_terminal->getInputChar() : QChar();
    if (c.unicode() == 0)
        return noConsoleInput(a);
    writeResult(a, consoleByte(c));
}

// ---- Formatted output and input ---------------------------------------------------------------

void R::formatted(unsigned a, unsigned flags)
{
    // The words must be read in the order of the block: handle, format, then the values. After the
    // format the cursor stands on the first value, where the formatter's argument readers go on.
    const bool withHandle = flags & WithHandle;
    const bool floats = flags & Floats;
    const int handle = withHandle ? getIntArg(nullptr) : -1;
    const char *format = getStringArg2(flags & FromCode);
    if (!format)
        format = "(null-format-string-pointer)";
    if (flags & List) {
        // With a list the next word points to the values, so the cursor jumps there and the
        // read-ahead is done again for the new place. The result still goes to the original
        // argument address in a.
        argAddress = getPtrArg(nullptr);
        readAhead();
    }
    if (flags & Output) {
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

// name, flags: the name says them (f: a handle, printf: output, V: a list, Code: the format in
// code memory, Float: 4-byte floats).
#define DRAVO_FORMATTED_REQUEST(name, flags) \
    void R::serve##name(unsigned a) { formatted(a, flags); }

// The flags alone decide how a block is read. Fprintf expects handle, format pointer and the
// values in place; Vfprintf expects handle, format pointer and a pointer to the values. A wrong
// flag shifts the cursor, and what follows is misread.
DRAVO_FORMATTED_REQUEST(Fprintf, WithHandle | Output)
DRAVO_FORMATTED_REQUEST(Printf, Output)
DRAVO_FORMATTED_REQUEST(FprintfFloat, WithHandle | Output | Floats)
DRAVO_FORMATTED_REQUEST(PrintfFloat, Output | Floats)
DRAVO_FORMATTED_REQUEST(Fscanf, WithHandle)
DRAVO_FORMATTED_REQUEST(Scanf, 0)
DRAVO_FORMATTED_REQUEST(FscanfFloat, WithHandle | Floats)
DRAVO_FORMATTED_REQUEST(ScanfFloat, Floats)

DRAVO_FORMATTED_REQUEST(FprintfCode, FromCode | WithHandle | Output)
DRAVO_FORMATTED_REQUEST(PrintfCode, FromCode | Output)
DRAVO_FORMATTED_REQUEST(FprintfCodeFloat, FromCode | WithHandle | Output | Floats)
DRAVO_FORMATTED_REQUEST(PrintfCodeFloat, FromCode | Output | Floats)
DRAVO_FORMATTED_REQUEST(FscanfCode, FromCode | WithHandle)
DRAVO_FORMATTED_REQUEST(ScanfCode, FromCode)
DRAVO_FORMATTED_REQUEST(FscanfCodeFloat, FromCode | WithHandle | Floats)
DRAVO_FORMATTED_REQUEST(ScanfCodeFloat, FromCode | Floats)

DRAVO_FORMATTED_REQUEST(Vfprintf, List | WithHandle | Output)
DRAVO_FORMATTED_REQUEST(Vprintf, List | Output)
DRAVO_FORMATTED_REQUEST(VfprintfFloat, List | WithHandle | Output | Floats)
DRAVO_FORMATTED_REQUEST(VprintfFloat, List | Output | Floats)
DRAVO_FORMATTED_REQUEST(VfprintfCode, List | FromCode | WithHandle | Output)
DRAVO_FORMATTED_REQUEST(VprintfCode, List | FromCode | Output)
DRAVO_FORMATTED_REQUEST(VfprintfCodeFloat, List | FromCode | WithHandle | Output | Floats)
DRAVO_FORMATTED_REQUEST(VprintfCodeFloat, List | FromCode | Output | Floats)
DRAVO_FORMATTED_REQUEST(Vfscanf, List | WithHandle)
DRAVO_FORMATTED_REQUEST(Vscanf, List)
DRAVO_FORMATTED_REQUEST(VfscanfFloat, List | WithHandle | Floats)
DRAVO_FORMATTED_REQUEST(VscanfFloat, List | Floats)
DRAVO_FORMATTED_REQUEST(VfscanfCode, List | FromCode | WithHandle)
DRAVO_FORMATTED_REQUEST(VscanfCode, List | FromCode)
DRAVO_FORMATTED_REQUEST(VfscanfCodeFloat, List | FromCode | WithHandle | Floats)
DRAVO_FORMATTED_REQUEST(VscanfCodeFloat, List | FromCode | Floats)

#undef DRAVO_FORMATTED_REQUEST
