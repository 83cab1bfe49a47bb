// The debug I/O requests on host files: opening and closing, characters, lines and blocks,
// positions and stream state, and removing, renaming and temporary files. Handles 0, 1 and 2
// are the console where C gives them that meaning; the others index the server's file table.
#include "target/debugio/TargetIOServerRequests.h"

#include "target/debugio/DebugIOOperations.h"
#include "target/TargetMemoryInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

using R = TargetIOServer::Requests;

namespace {

// A large transfer goes in pieces of this size: never one host buffer of its full size.
constexpr unsigned kTransferPiece = 64 * 1024;

} // namespace

// ---- Opening and closing ----------------------------------------------------------------------

void R::serveFopen(unsigned a)
{
    // Both strings are read before either is tested, name first, as they lie in the block.
    const char *name = getStringArg(nullptr);
    const char *mode = getStringArg(nullptr);
    if (!name || !mode) {
        writeResult(a, -1);
        return;
    }
    errno = 0;
    FILE *stream = std::fopen(name, mode);
    // errno is saved right after the host call, before the result is written, since later work may
    // change it. The other file requests keep this order too: clear, call, save, answer.
    lastErrno = errno;
    // The program gets a number for the stream, never the host pointer.
    writeResult(a, stream ? newHandle(stream) : -1);
}

void R::serveFreopen(unsigned a)
{
    const char *name = getStringArg(nullptr);
    const char *mode = getStringArg(nullptr);
    const int handle = word();
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    // Only the mode must be there. A null name is passed on, since C's freopen takes it as a
    // request to change the mode of the same stream.
    if (!mode) {
        lastErrno = EINVAL;
        writeResult(a, -1);
        return;
    }
    errno = 0;
    FILE *reopened = std::freopen(name, mode, stream);
    lastErrno = errno;
    // freopen closes the old stream even when it fails, so the table takes the result in either
    // case. A null then marks the handle as closed; keeping the old pointer would leave a dead
    // stream in use.
    openFiles[handle] = reopened;
    writeResult(a, reopened ? handle : -1);
}

void R::serveFflush(unsigned a)
{
    FILE *stream = getOpenFile(word());
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::fflush(stream);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveFclose(unsigned a)
{
    const int handle = word();
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::fclose(stream);
    lastErrno = errno;
    // The slot is emptied whatever fclose answered, because the stream may not be used after the
    // call even if it failed.
    openFiles[handle] = nullptr;
    writeResult(a, r);
}

void R::serveTmpfile(unsigned a)
{
    // The stream gets an ordinary handle, and the host deletes the file when the stream is closed.
    FILE *stream = std::tmpfile();
    writeResult(a, stream ? newHandle(stream) : -1);
}

// ---- Characters and lines ---------------------------------------------------------------------

void R::serveFgetc(unsigned a)
{
    const int handle = word();
    // Handle 0 follows the console's rules, so this request can also answer -2 and be sent again.
    if (handle == 0)
        return handleGetchar(a);
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int c = std::fgetc(stream);
    lastErrno = errno;
    // A byte is answered as 0 to 255, so 0xFF arrives as 255 and stays distinct from the -1 for
    // the end of the file or an error.
    writeResult(a, c == EOF ? -1 : c);
}

void R::serveUngetc(unsigned a)
{
    // The character comes before the handle in the block; the two word() calls must stay in this
    // order.
    const int c = word();
    FILE *stream = getOpenFile(word());
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::ungetc(static_cast<signed char>(c & 0xFF), stream);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveFgets(unsigned a)
{
    const unsigned buffer = pointer();
    const int size = word();
    const int handle = word();
    // The console branch comes before the size check below because handleConsoleFgets checks the
    // size itself.
    if (handle == 0)
        return handleConsoleFgets(a, buffer, size);
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    // The host buffer is sized from a target word: refuse what no target buffer can be.
    if (size <= 0 || size > maximumTransfer) {
        lastErrno = EINVAL;
        writeResult(a, -1);
        return;
    }
    std::vector<char> host(size_t(size), '\0');
    errno = 0;
    const char *r = std::fgets(host.data(), size, stream);
    lastErrno = errno;
    // No text was read, either at the end of the file or on an error; the target's buffer is left
    // as it was.
    if (!r) {
        writeResult(a, -1);
        return;
    }
    // Only the text and its terminator are sent, not the whole host buffer: "ab" with its line end
    // in a buffer of 100 costs 4 bytes of transfer.
    writeTarget(buffer, QByteArray(host.data(), int(std::strlen(host.data()) + 1)));
    writeResult(a, 0);
}

void R::serveFputc(unsigned a)
{
    const int c = word();
    const int handle = word();
    if (handle == 1 || handle == 2) {
        // The terminal gets up to 16 bits of the character, while the answer is its low byte:
        // 0x141 is shown as one character and answers 0x41.
        if (m_terminal)
            m_terminal->addOutput(QString(QChar(char16_t(c & 0xFFFF))));
        if (m_helpers)
            m_helpers->outputUpdated();
        writeResult(a, c & 0xFF);
        return;
    }
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::fputc(c, stream);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveFputs(unsigned a)
{
    const char *text = getStringArg(nullptr);
    const int handle = word();
    if (handle == 1 || handle == 2) {
        // A null text counts as an empty one here and for files, so the call succeeds and writes
        // nothing.
        consoleOutput(QByteArray(text ? text : ""));
        writeResult(a, 1);
        return;
    }
    FILE *stream = getOpenFile(handle);
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::fputs(text ? text : "", stream);
    lastErrno = errno;
    writeResult(a, r);
}

// ---- Blocks -----------------------------------------------------------------------------------

void R::transfer(unsigned a, bool reading)
{
    // Reading and writing share this block layout: buffer, size, count, handle. The words are all
    // read before anything is refused.
    const unsigned buffer = pointer();
    const int size = word();
    const int count = word();
    const int handle = word();
    // The console handles depend on the direction: 0 only for reading, 1 and 2 only for writing.
    // In the other direction they are looked up in the file table.
    const bool console = reading ? handle == 0 : (handle == 1 || handle == 2);
    FILE *stream = console ? nullptr : getOpenFile(handle);
    if (!console && !stream)
        return badHandle(a);
    // size x count in 64 bits: a negative size or count, or more than the largest transfer,
    // is refused before any host buffer is made.
    const long long total = (long long)size * (long long)count;
    // The signs are tested apart from the product, since -2 times -3 gives 6 and would pass the
    // limit.
    if (size < 0 || count < 0 || total > maximumTransfer) {
        lastErrno = EINVAL;
        writeResult(a, -1);
        return;
    }
    if (reading && console) {
        // The bytes as they came, line ends included, up to the end of a line.
        if (!m_terminal || m_terminal->inputLines() == 0) {
            // At the end of input fread answers 0 items, not the -1 of the other console reads. So
            // the call to noConsoleInput below is reached only while more input may come, and
            // answers -2.
            if (consoleInputEnded())
                return writeResult(a, 0);
            return noConsoleInput(a);
        }
        const QByteArray bytes = takeConsoleBytes(total);
        writeTarget(buffer, bytes);
        // Only whole items count, though all the bytes taken are in the buffer: 6 bytes with size
        // 4 answer 1. A size of 0 must not reach the division.
        writeResult(a, size == 0 ? 0 : bytes.size() / size);
        return;
    }
    if (reading) {
        // A total of 0 makes an empty buffer, and the loop does not run.
        std::vector<char> piece(size_t(std::min<long long>(total, kTransferPiece)));
        long long done = 0;
        errno = 0;
        while (done < total) {
            const size_t want = size_t(std::min<long long>(total - done, kTransferPiece));
            // The read is in single bytes, so a partly filled last item still reaches the target.
            // With size 10, count 5 and 37 bytes left in the file, 37 bytes are copied and the
            // answer is 3.
            const size_t got = std::fread(piece.data(), 1, want, stream);
            writeTarget(buffer + unsigned(done), QByteArray(piece.data(), int(got)));
            done += (long long)got;
            // A short read means the end of the file or an error, so no further piece is tried.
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
        // The console shows the text up to the first null byte, while the answer is the full
        // count: "ab", a null and "cd" as 5 items of size 1 shows "ab" and answers 5.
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
        // A total of 150000 goes in pieces of 65536, 65536 and 18928 bytes.
        const unsigned want = unsigned(std::min<long long>(total - done, kTransferPiece));
        m_data->peekBytes(buffer + unsigned(done), want, piece.data());
        const size_t put = std::fwrite(piece.data(), 1, want, stream);
        done += (long long)put;
        // The host took less than it was given, for example on a full disk. The bytes taken so far
        // decide how many whole items are answered.
        if (put < want)
            break;
    }
    lastErrno = errno;
    writeResult(a, size == 0 ? 0 : done / size);
}

void R::serveFread(unsigned a)
{
    transfer(a, true);
}

void R::serveFwrite(unsigned a)
{
    transfer(a, false);
}

// ---- Positions and state ----------------------------------------------------------------------

void R::serveFseek(unsigned a)
{
    FILE *stream = getOpenFile(word());
    // The offset is read as 4 bytes and the cursor moved past it by hand. Going through a signed
    // 32-bit type keeps negative offsets where the host's long has 64 bits: 0xFFFFFFF0 becomes
    // -16, not 4294967280.
    const long offset = long(std::int32_t(std::uint32_t(readCursor(4))));
    argAddress += 4;
    // The origin goes to the host unchanged, so the target must number SEEK_SET, SEEK_CUR and
    // SEEK_END as the host does.
    const int origin = word();
    if (!stream)
        return badHandle(a);
    errno = 0;
    const int r = std::fseek(stream, offset, origin);
    lastErrno = errno;
    writeResult(a, r);
}

void R::tell(unsigned a)
{
    FILE *stream = getOpenFile(word());
    const unsigned result = pointer();
    if (!stream)
        return badHandle(a);
    errno = 0;
    const long position = std::ftell(stream);
    lastErrno = errno;
    // On failure the place in target memory is not written; the result word carries only 0 or -1,
    // never the position.
    if (position < 0) {
        writeResult(a, -1);
        return;
    }
    writeNumber(result, 4, position);
    writeResult(a, 0);
}

void R::serveFtell(unsigned a)
{
    tell(a);
}

// A position is the offset from the start, as ftell gives it.
void R::serveFgetpos(unsigned a)
{
    tell(a);
}

void R::serveFsetpos(unsigned a)
{
    FILE *stream = getOpenFile(word());
    const unsigned place = pointer();
    if (!stream)
        return badHandle(a);
    // Reads back the 4-byte offset that tell stored. This comes after the handle check, so a bad
    // handle costs no further read of target memory.
    const long position = long(std::int32_t(std::uint32_t(m_data->peekNumber(place, 4))));
    errno = 0;
    const int r = std::fseek(stream, position, SEEK_SET);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveRewind(unsigned a)
{
    FILE *stream = getOpenFile(word());
    if (!stream)
        return badHandle(a);
    errno = 0;
    // rewind returns nothing, so the answer is 0 for a valid handle and a failure shows only in
    // lastErrno.
    std::rewind(stream);
    lastErrno = errno;
    writeResult(a, 0);
}

void R::serveFileSize(unsigned a)
{
    FILE *stream = getOpenFile(word());
    if (!stream)
        return badHandle(a);
    errno = 0;
    // The size is the position at the end. Afterwards the stream stands at its start, wherever it
    // was before.
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    // Saved before the seek back, so that seek cannot change the error reported for the
    // measurement.
    lastErrno = errno;
    std::fseek(stream, 0, SEEK_SET);
    writeResult(a, size);
}

void R::streamState(unsigned a, int (*state)(FILE *))
{
    // lastErrno is left alone, even for a bad handle, so asking for a stream's state does not
    // change the text a later perror prints.
    FILE *stream = getOpenFile(word());
    writeResult(a, stream ? state(stream) : -1);
}

void R::serveClearerr(unsigned a)
{
    // clearerr returns nothing, so the wrapper supplies the 0 that tells success.
    streamState(a, [](FILE *stream) {
        std::clearerr(stream);
        return 0;
    });
}

void R::serveFeof(unsigned a)
{
    streamState(a, [](FILE *stream) { return std::feof(stream); });
}

void R::serveFerror(unsigned a)
{
    streamState(a, [](FILE *stream) { return std::ferror(stream); });
}

// ---- Names ------------------------------------------------------------------------------------

void R::serveRemove(unsigned a)
{
    const char *name = getStringArg(nullptr);
    errno = 0;
    // For a null name the comma expression sets errno and yields -1, so the next line records it
    // like a failure of the host call. serveRename does the same if either name is null.
    const int r = name ? std::remove(name) : (errno = EFAULT, -1);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveRename(unsigned a)
{
    const char *from = getStringArg(nullptr);
    const char *to = getStringArg(nullptr);
    errno = 0;
    const int r = from && to ? std::rename(from, to) : (errno = EFAULT, -1);
    lastErrno = errno;
    writeResult(a, r);
}

void R::serveTmpnam(unsigned a)
{
    const unsigned buffer = pointer();
    const int size = word();
    // A unique name made as the host's tmpnam would make it, without its race: mkstemp
    // creates the file, which is removed again so that only the name is handed out.
    char name[] = "/tmp/dravoXXXXXX";
    // mkstemp writes the unique letters over the X's in place, so the name must be a writable
    // array.
    const int fd = mkstemp(name);
    if (fd < 0) {
        writeResult(a, -1);
        return;
    }
    ::close(fd);
    std::remove(name);
    // The count includes the terminator: the 16 characters of the name need 17 bytes. A smaller
    // buffer gets nothing, since a shortened name would no longer be the unique one.
    const long long needed = (long long)std::strlen(name) + 1;
    if (size < needed) {
        writeResult(a, -1);
        return;
    }
    writeTarget(buffer, QByteArray(name, int(needed)));
    writeResult(a, 0);
}
