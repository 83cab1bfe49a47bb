// The debug I/O server over a byte-array target memory: requests are laid out as a target
// program lays them out (argument word, argument block, strings) and the result words, errno
// and console text are compared with what the same calls give on the host.
#include "TargetTestSupport.h"

#include "foundation/HException.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServer.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace DebugIOOperations;

namespace {

class TextValue : public PropertyValue
{
public:
    TextValue(PropertyClass *c, const QString &text) : PropertyValue(c), value(text) {}
    void setPropertyValue(const QString &text) override { value = text; }
    QString propertyValue() const override { return value; }
    QString value;
};

class Console : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    void addOutput(const QString &text) override { output += text; }
    QString getInputLine() override { return lines.isEmpty() ? QString() : lines.takeFirst(); }
    int inputLines() const override { return int(lines.size()); }
    QChar getInputChar() override
    {
        if (lines.isEmpty())
            return QChar(0);
        if (lines.first().isEmpty()) {
            lines.removeFirst();
            return QChar(10);
        }
        const QChar c = lines.first().at(0);
        lines.first().remove(0, 1);
        return c;
    }
    bool inputCharAvailable() const override { return !lines.isEmpty(); }
    bool inputEnded() const override { return ended; }
    bool ended = false;

    void errorOccurred(const char *message) override { events << QStringLiteral("error ") + message; }
    void debugBreakOccurred() override { events << "break"; }
    void inputRequested() override { events << "input"; }
    void outputUpdated() override { ++updates; }
    void exitOccurred(int code) override { events << QStringLiteral("exit %1").arg(code); }
    void loadSymbols(const char *file, unsigned address, const char *extra) override
    {
        events << QStringLiteral("load %1 %2 %3").arg(file ? file : "null").arg(address, 0, 16).arg(extra ? extra : "null");
    }
    void unloadSymbols(const char *file) override { events << QStringLiteral("unload %1").arg(file); }

    QString output;
    QStringList lines;
    QStringList events;
    int updates = 0;
};

// Lays out requests in a byte memory: the argument word at 0x100, the block at 0x200, strings
// and buffers from 0x1000 on.
class Request
{
public:
    static constexpr unsigned word = 0x100;
    static constexpr unsigned block = 0x200;

    explicit Request(ByteMemory &m) : memory(m) {}

    Request &arg(unsigned long long value)
    {
        memory.pokeWord(block + cursor, value);
        cursor += 4;
        return *this;
    }
    Request &arg8(unsigned long long value, bool aligned)
    {
        if (aligned && ((block + cursor) & 7))
            cursor += 4;
        memory.pokeNumber(block + cursor, 8, value);
        cursor += 8;
        return *this;
    }
    Request &argDouble(double value, bool aligned)
    {
        unsigned long long bits;
        std::memcpy(&bits, &value, 8);
        return arg8(bits, aligned);
    }
    unsigned string(const QByteArray &text)
    {
        const unsigned at = heap;
        memory.pokeBytes(at, unsigned(text.size()) + 1, reinterpret_cast<const unsigned char *>(text.constData()));
        memory.pokeByte(at + unsigned(text.size()), 0);
        heap += (unsigned(text.size()) + 8) & ~3u;
        return at;
    }
    unsigned buffer(unsigned size)
    {
        const unsigned at = heap;
        heap += (size + 7) & ~3u;
        return at;
    }
    // Sends the request with its block (the argument word points at the block).
    long long send(unsigned code, bool aligned = false)
    {
        memory.pokeWord(word, block);
        TargetIOServer::handleOperation(&memory, &memory, code, word, aligned);
        cursor = 0;
        return result();
    }
    // Sends a request whose argument word is the single argument.
    long long sendWord(unsigned code, unsigned long long value)
    {
        memory.pokeWord(word, value);
        TargetIOServer::handleOperation(&memory, &memory, code, word, false);
        return result();
    }
    long long result() const { return (long long)(int)memory.peekWord(word); }
    QByteArray text(unsigned at) const { return memory.peekString(at, 4096).toLatin1(); }

    ByteMemory &memory;
    unsigned cursor = 0;
    unsigned heap = 0x1000;
};

class TargetIOServerTest : public ::testing::Test
{
protected:
    TargetIOServerTest() : memory(0x800000), server(&console, &console), request(memory)
    {
        TargetIOServer::init({});
        TargetIOServer::setSystemCallPolicy(TargetIOServer::SystemCallsDeny);
        TargetIOServer::setSystemCallQuestion({});
    }
    ~TargetIOServerTest() override { TargetIOServer::init({}); }

    long long fopen(const QString &name, const char *mode)
    {
        const unsigned n = request.string(QFile::encodeName(name));
        const unsigned m = request.string(mode);
        return request.arg(n).arg(m).send(Fopen);
    }
    int lastErrno() const { return TargetIOServer::lastError(); }
    QString path(const char *name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Console console;
    ByteMemory memory;
    TargetIOServer server;
    Request request;
};

TEST_F(TargetIOServerTest, FileOperationsGiveTheHostsResultsAndErrno)
{
    // A missing file: -1, and perror shows the host's text for ENOENT.
    errno = 0;
    FILE *hostMissing = std::fopen(QFile::encodeName(path("missing")).constData(), "r");
    const int hostErrno = errno;
    ASSERT_EQ(hostMissing, nullptr);
    EXPECT_EQ(fopen(path("missing"), "r"), -1);
    EXPECT_EQ(lastErrno(), hostErrno);
    EXPECT_EQ(lastErrno(), ENOENT);
    EXPECT_EQ(request.arg(0).send(Perror), 0);
    EXPECT_EQ(console.output, QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n");

    // Write a file through the target, then read it back with each reading operation; each
    // result is compared with the same call on a host stream over the same file.
    const long long h = fopen(path("data.txt"), "w+");
    ASSERT_EQ(h, 3);
    const unsigned line = request.string("first line\nsecond\n");
    EXPECT_GE(request.arg(line).arg(h).send(Fputs), 0) << "a non-negative value, as fputs gives";
    EXPECT_EQ(request.arg('Z').arg(h).send(Fputc), 'Z');
    EXPECT_EQ(request.sendWord(Fflush, h), 0);
    EXPECT_EQ(request.sendWord(FileSize, h), 19);

    FILE *host = std::fopen(QFile::encodeName(path("data.txt")).constData(), "r");
    ASSERT_NE(host, nullptr);
    char hostBuffer[64];
    const unsigned buffer = request.buffer(64);
    // fgets with a size of 6: five characters and a zero.
    ASSERT_NE(std::fgets(hostBuffer, 6, host), nullptr);
    EXPECT_EQ(request.arg(buffer).arg(6).arg(h).send(Fgets), 0);
    EXPECT_EQ(request.text(buffer), QByteArray(hostBuffer));
    EXPECT_EQ(request.sendWord(Fgetc, h), std::fgetc(host));
    EXPECT_EQ(request.arg('q').arg(h).send(Ungetc), std::ungetc('q', host));
    EXPECT_EQ(request.sendWord(Fgetc, h), std::fgetc(host));
    // fread of 3 elements of 4 bytes.
    const size_t hostRead = std::fread(hostBuffer, 4, 3, host);
    EXPECT_EQ(request.arg(buffer).arg(4).arg(3).arg(h).send(Fread), (long long)hostRead);
    EXPECT_EQ(QByteArray(memory.bytes.constData() + buffer, 12), QByteArray(hostBuffer, 12));
    // ftell / fgetpos store the position.
    const unsigned position = request.buffer(4);
    EXPECT_EQ(request.arg(h).arg(position).send(Ftell), 0);
    EXPECT_EQ(memory.peekUint32(position), unsigned(std::ftell(host)));
    // fseek past the end and to a negative place.
    EXPECT_EQ(request.arg(h).arg(unsigned(-5)).arg(SEEK_END).send(Fseek), std::fseek(host, -5, SEEK_END));
    EXPECT_EQ(request.sendWord(Fgetc, h), std::fgetc(host));
    errno = 0;
    const int hostSeek = std::fseek(host, -100, SEEK_SET);
    const int hostSeekErrno = errno;
    EXPECT_EQ(request.arg(h).arg(unsigned(-100)).arg(SEEK_SET).send(Fseek), hostSeek);
    EXPECT_EQ(lastErrno(), hostSeekErrno);
    // Read to the end: fgetc gives -1 and feof turns true.
    while (std::fgetc(host) != EOF) {}
    while (request.sendWord(Fgetc, h) != -1) {}
    EXPECT_EQ(request.sendWord(Feof, h) != 0, std::feof(host) != 0);
    EXPECT_EQ(request.sendWord(Ferror, h), std::ferror(host));
    EXPECT_EQ(request.sendWord(Clearerr, h), 0);
    EXPECT_EQ(request.sendWord(Feof, h), 0);
    EXPECT_EQ(request.sendWord(Rewind, h), 0);
    EXPECT_EQ(request.sendWord(Fgetc, h), 'f');
    // fsetpos from a stored 4-byte position.
    memory.pokeUint32(position, 6);
    EXPECT_EQ(request.arg(h).arg(position).send(Fsetpos), 0);
    EXPECT_EQ(request.sendWord(Fgetc, h), 'l');
    // The file size leaves the stream at its start.
    EXPECT_EQ(request.sendWord(FileSize, h), 19);
    EXPECT_EQ(request.sendWord(Fgetc, h), 'f');
    std::fclose(host);

    // freopen keeps the handle.
    const unsigned name = request.string(QFile::encodeName(path("data.txt")));
    const unsigned mode = request.string("r");
    EXPECT_EQ(request.arg(name).arg(mode).arg(h).send(Freopen), h);
    EXPECT_EQ(request.sendWord(Fgetc, h), 'f');
    EXPECT_EQ(request.sendWord(Fclose, h), 0);
    EXPECT_EQ(request.sendWord(Fclose, h), -1);
    EXPECT_EQ(lastErrno(), 9);

    // rename and remove, with the host's errno for a missing file.
    const unsigned renamed = request.string(QFile::encodeName(path("renamed.txt")));
    EXPECT_EQ(request.arg(name).arg(renamed).send(Rename), 0);
    EXPECT_TRUE(QFile::exists(path("renamed.txt")));
    EXPECT_EQ(request.arg(renamed).send(Remove), 0);
    errno = 0;
    const int hostRemove = std::remove(QFile::encodeName(path("renamed.txt")).constData());
    const int hostRemoveErrno = errno;
    EXPECT_EQ(request.arg(renamed).send(Remove), hostRemove);
    EXPECT_EQ(lastErrno(), hostRemoveErrno);
}

TEST_F(TargetIOServerTest, BadHandles)
{
    struct Case { const char *name; unsigned code; int handle; bool block; bool setsErrno; };
    const Case cases[] = {
        {"fgetc of handle 200", Fgetc, 200, false, true},
        {"fclose of handle 1", Fclose, 1, false, true},
        {"fflush of a closed handle", Fflush, 5, false, true},
        {"fputc to handle 0", Fputc, 0, true, true},
        {"ungetc to handle 0", Ungetc, 0, true, true},
        {"clearerr of handle 200", Clearerr, 200, false, false},
        {"feof of handle 4", Feof, 4, false, false},
        {"ferror of handle 0", Ferror, 0, false, false},
        {"rewind of handle 3", Rewind, 3, false, true},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(fopen(path("missing"), "r"), -1);
        ASSERT_EQ(lastErrno(), ENOENT);
        const long long r = k.block ? request.arg('A').arg(k.handle).send(k.code) : request.sendWord(k.code, k.handle);
        EXPECT_EQ(r, -1) << k.name;
        EXPECT_EQ(lastErrno(), k.setsErrno ? 9 : ENOENT) << k.name;
    }
    // The file table: handles 3 to 199, then -1.
    for (int i = 3; i < 200; ++i)
        ASSERT_EQ(request.send(Tmpfile), i);
    EXPECT_EQ(request.send(Tmpfile), -1);
    EXPECT_EQ(request.arg(0).arg(request.string("r")).send(Fopen), -1) << "null name";
}

TEST_F(TargetIOServerTest, ConsoleFormattedOutput)
{
    const unsigned format = request.string("%d %s %f|%s %d");
    request.arg(format).arg(42).arg(request.string("ab")).argDouble(2.5, false).arg(0).arg(7);
    EXPECT_EQ(request.send(Printf), 23);
    EXPECT_EQ(console.output, "42 ab 2.500000|(null) 7");
    EXPECT_EQ(console.updates, 1);

    // Long output reaches the console whole; the result counts it all.
    console.output.clear();
    const unsigned wide = request.string("%2000d|%s");
    request.arg(wide).arg(5).arg(request.string(QByteArray(900, 'y')));
    EXPECT_EQ(request.send(Printf), 2901);
    EXPECT_EQ(console.output.size(), 2901);
    EXPECT_TRUE(console.output.endsWith(QString(900, 'y')));

    // fprintf to handle 2 and the float variant, %n to target memory and a null format.
    console.output.clear();
    const unsigned counted = request.buffer(4);
    request.arg(2).arg(request.string("%.1f%n!")).arg(0x40200000).arg(counted);
    EXPECT_EQ(request.send(FprintfFloat), 4);
    EXPECT_EQ(console.output, "2.5!");
    EXPECT_EQ(memory.peekUint32(counted), 3u);
    console.output.clear();
    EXPECT_EQ(request.arg(0).send(Printf), 28);
    EXPECT_EQ(console.output, "(null-format-string-pointer)");
    // vprintf takes its arguments from the list the block points at.
    console.output.clear();
    const unsigned list = request.buffer(16);
    memory.pokeUint32(list, 11);
    memory.pokeUint32(list + 4, 22);
    EXPECT_EQ(request.arg(request.string("%d-%d")).arg(list).send(Vprintf), 5);
    EXPECT_EQ(console.output, "11-22");
}

TEST_F(TargetIOServerTest, FormattedFileOutputAndInput)
{
    const long long h = fopen(path("f.txt"), "w+");
    ASSERT_EQ(h, 3);
    request.arg(h).arg(request.string("%d %s %lld\n")).arg(-3).arg(request.string("word")).arg8(1LL << 40, false);
    EXPECT_EQ(request.send(Fprintf), 22);
    EXPECT_EQ(request.sendWord(Rewind, h), 0);
    const unsigned a = request.buffer(4), s = request.buffer(16), ll = request.buffer(8);
    EXPECT_EQ(request.arg(h).arg(request.string("%d %s %lld")).arg(a).arg(s).arg(ll).send(Fscanf), 3);
    EXPECT_EQ(int(memory.peekUint32(a)), -3);
    EXPECT_EQ(request.text(s), "word");
    EXPECT_EQ(memory.peekNumber(ll, 8), 1ULL << 40);
    EXPECT_EQ(request.sendWord(Fgetc, h), '\n') << "the character after the number was pushed back";
}

TEST_F(TargetIOServerTest, ConsoleInput)
{
    // No line: -2 and an input request.
    const unsigned buffer = request.buffer(16);
    EXPECT_EQ(request.sendWord(Gets, buffer), -2);
    EXPECT_EQ(console.events, QStringList{"input"});
    // fgets as C has it: at most size - 1 characters, the line end included, the rest of the
    // line left for the next read.
    console.lines = {"abcdef", "1 2", QString(QChar(0xE9)), QString(QChar(0x100)), "0x1F", QString(QChar(0xFF))};
    EXPECT_EQ(request.arg(buffer).arg(4).arg(0).send(Fgets), 0);
    EXPECT_EQ(request.text(buffer), "abc");
    EXPECT_EQ(request.arg(buffer).arg(16).arg(0).send(Fgets), 0);
    EXPECT_EQ(request.text(buffer), "def\n");
    const unsigned v = request.buffer(4);
    EXPECT_EQ(request.arg(request.string("%d")).arg(v).send(Scanf), 1);
    EXPECT_EQ(memory.peekUint32(v), 1u);
    EXPECT_EQ(console.lines.size(), 4) << "the rest of the line was dropped";
    // getchar gives the byte's value: 0xE9 is 233, and 0xFF is 255, not the end of file.
    EXPECT_EQ(request.send(Getchar), 0xE9);
    EXPECT_EQ(request.send(Getchar), 10);
    EXPECT_EQ(request.send(Getchar), 0);
    EXPECT_EQ(request.send(Getchar), 10);
    EXPECT_EQ(request.sendWord(GetInt, v), 0);
    EXPECT_EQ(memory.peekUint32(v), 31u);
    EXPECT_EQ(request.send(Getchar), 0xFF);
    EXPECT_EQ(request.send(Getchar), 10);
    EXPECT_EQ(request.send(Kbhit), 0);

    // At the end of the input every console read answers end of file, and asks for nothing.
    console.ended = true;
    console.events.clear();
    struct EndCase { const char *name; std::function<long long()> send; long long result; };
    const EndCase ends[] = {
        {"getchar", [&] { return request.send(Getchar); }, -1},
        {"fgetc", [&] { return request.sendWord(Fgetc, 0); }, -1},
        {"getch", [&] { return request.send(Getch); }, -1},
        {"fgets", [&] { return request.arg(buffer).arg(16).arg(0).send(Fgets); }, -1},
        {"gets", [&] { return request.sendWord(Gets, buffer); }, -1},
        {"scanf", [&] { return request.arg(request.string("%d")).arg(v).send(Scanf); }, -1},
        {"fscanf", [&] { return request.arg(0).arg(request.string("%d")).arg(v).send(Fscanf); }, -1},
        {"geti", [&] { return request.sendWord(GetInt, v); }, -1},
        {"fread", [&] { return request.arg(buffer).arg(1).arg(8).arg(0).send(Fread); }, 0},
    };
    for (const EndCase &e : ends)
        EXPECT_EQ(e.send(), e.result) << e.name;
    EXPECT_TRUE(console.events.isEmpty());
}

TEST_F(TargetIOServerTest, OversizedHostBuffersAreRefused)
{
    const long long h = fopen(path("big.bin"), "w+");
    ASSERT_EQ(h, 3);
    struct Case { const char *name; unsigned code; int size; int count; };
    const Case cases[] = {
        {"fgets size 0", Fgets, 0, 0},
        {"fgets negative size", Fgets, -5, 0},
        {"fgets of 32 MiB", Fgets, 32 << 20, 0},
        {"fread size x count past 32 bits", Fread, 0x10000, 0x10001},
        {"fread negative count", Fread, 4, -1},
        {"fwrite size x count past 32 bits", Fwrite, 0x40000, 0x40000},
        {"fwrite of 17 MiB", Fwrite, 1, 17 << 20},
    };
    for (const Case &k : cases) {
        if (k.code == Fgets)
            request.arg(0x1000).arg(unsigned(k.size)).arg(h);
        else
            request.arg(0x1000).arg(unsigned(k.size)).arg(unsigned(k.count)).arg(h);
        EXPECT_EQ(request.send(k.code), -1) << k.name;
        EXPECT_EQ(lastErrno(), EINVAL) << k.name;
    }
    // 3 MiB go through in pieces and come back intact.
    const unsigned source = 0x10000, size = 3 << 20;
    for (unsigned i = 0; i < size; ++i)
        memory.bytes[int(source + i)] = char(i * 7);
    EXPECT_EQ(request.arg(source).arg(3).arg(size / 3).arg(h).send(Fwrite), size / 3);
    EXPECT_EQ(request.sendWord(Rewind, h), 0);
    const unsigned back = source + size;
    EXPECT_EQ(request.arg(back).arg(1).arg(size).arg(h).send(Fread), size);
    EXPECT_EQ(memory.bytes.mid(int(back), int(size)), memory.bytes.mid(int(source), int(size)));
}

TEST_F(TargetIOServerTest, SystemCallsFollowTheSetting)
{
    const QString marker = path("ran");
    const QByteArray command = "touch '" + QFile::encodeName(marker) + "'";
    auto run = [&]() { return request.arg(request.string(command)).send(System); };

    EXPECT_EQ(run(), -1) << "Deny";
    EXPECT_FALSE(QFile::exists(marker));

    TargetIOServer::setSystemCallPolicy(TargetIOServer::SystemCallsAsk);
    EXPECT_EQ(run(), -1) << "Ask without anybody to ask";
    QString asked;
    TargetIOServer::setSystemCallQuestion([&](const QString &text) { asked = text; return false; });
    EXPECT_EQ(run(), -1) << "Ask, answered no";
    EXPECT_EQ(asked, QString::fromLatin1(command));
    EXPECT_FALSE(QFile::exists(marker));
    TargetIOServer::setSystemCallQuestion([](const QString &) { return true; });
    EXPECT_EQ(run(), 0) << "Ask, answered yes";
    EXPECT_TRUE(QFile::exists(marker));

    QFile::remove(marker);
    TargetIOServer::setSystemCallPolicy(TargetIOServer::SystemCallsAllow);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(QFile::exists(marker));

    // The setting's class: Ask by default; a value of it sets the policy.
    PropertyClass *setting = TargetIOServer::systemCallPropertyClass();
    EXPECT_EQ(setting->saveName(), "Debug I/O/Target System Calls");
    EXPECT_EQ(setting->defaultValue(), "Ask");
    TargetIOServer::applySystemCallSetting(TextValue(setting, "Deny"));
    EXPECT_EQ(TargetIOServer::systemCallsPolicy(), TargetIOServer::SystemCallsDeny);
    TargetIOServer::applySystemCallSetting(TextValue(setting, "Allow"));
    EXPECT_EQ(TargetIOServer::systemCallsPolicy(), TargetIOServer::SystemCallsAllow);

    EXPECT_EQ(TargetIOServer::systemCallPolicyFromText("Allow"), TargetIOServer::SystemCallsAllow);
    EXPECT_EQ(TargetIOServer::systemCallPolicyFromText("Ask"), TargetIOServer::SystemCallsAsk);
    EXPECT_EQ(TargetIOServer::systemCallPolicyFromText("yes"), TargetIOServer::SystemCallsDeny);
}

TEST_F(TargetIOServerTest, SixtyFourBitDivision)
{
    struct Case { long long dividend, divisor, quotient; int result; };
    const Case cases[] = {
        {100, 7, 14, 0}, {-100, 7, -14, 0}, {1LL << 40, -3, -(1LL << 40) / 3, 0},
        {5, 0, 0, -1}, {LLONG_MIN, -1, LLONG_MIN, 0}, {LLONG_MIN, 0, 0, -1},
    };
    for (bool aligned : {false, true})
        for (const Case &k : cases) {
            request.arg(0); // the block starts 4 bytes off an 8-byte boundary after this word
            request.cursor = 4;
            request.arg8((unsigned long long)k.dividend, aligned).arg8((unsigned long long)k.divisor, aligned);
            unsigned q = Request::block + request.cursor;
            if (aligned && (q & 7))
                q += 4;
            // The block starts at offset 4, so the request's block pointer moves there.
            memory.pokeWord(Request::word, Request::block + 4);
            TargetIOServer::handleOperation(&memory, &memory, Divide64, Request::word, aligned);
            request.cursor = 0;
            EXPECT_EQ(request.result(), k.result) << k.dividend << " / " << k.divisor;
            EXPECT_EQ((long long)memory.peekNumber(q, 8), k.quotient) << k.dividend << " / " << k.divisor;
        }
}

TEST_F(TargetIOServerTest, ProgramArgumentsEnvironmentAndTime)
{
    TargetIOServer::init({"a", "bcd"});
    const unsigned b = request.buffer(64);
    EXPECT_EQ(request.arg(b).arg(16).send(GetArgs), 1);
    EXPECT_EQ(memory.peekUint32(b), b + 8);
    EXPECT_EQ(memory.peekUint32(b + 4), 0u);
    EXPECT_EQ(request.text(b + 8), "a");
    EXPECT_EQ(request.arg(b).arg(64).send(GetArgs), 2);
    EXPECT_EQ(request.text(memory.peekUint32(b + 4)), "bcd");
    EXPECT_EQ(request.arg(b).arg(3).send(GetArgs), 0);

    qputenv("DRAVO_DEBUGIO_TEST", "value");
    const unsigned name = request.string("DRAVO_DEBUGIO_TEST");
    EXPECT_EQ(request.arg(name).arg(b).arg(6).send(Getenv), 0);
    EXPECT_EQ(request.text(b), "value");
    memory.pokeUint32(b, 0x11111111);
    EXPECT_EQ(request.arg(name).arg(b).arg(5).send(Getenv), -1) << "does not fit";
    EXPECT_EQ(memory.peekUint32(b), 0x11111111u);
    EXPECT_EQ(request.arg(request.string("DRAVO_NOT_SET_ANYWHERE")).arg(b).arg(64).send(Getenv), -1);

    const unsigned t = request.buffer(4);
    const long long before = std::time(nullptr);
    EXPECT_EQ(request.sendWord(Time, t), 0);
    EXPECT_GE((long long)memory.peekUint32(t), before);
    EXPECT_LE((long long)memory.peekUint32(t), before + 5);

    EXPECT_EQ(request.arg(b).arg(64).send(Tmpnam), 0);
    EXPECT_FALSE(request.text(b).isEmpty());
    EXPECT_EQ(request.arg(b).arg(4).send(Tmpnam), -1);
}

TEST_F(TargetIOServerTest, EventsAndUnservedCodes)
{
    request.send(DivideByZero);
    request.sendWord(RuntimeError, request.string("bad thing"));
    request.send(Break);
    request.sendWord(Exit, 3);
    request.arg(request.string("app.elf")).arg(0x8000).arg(0).send(LoadSymbols);
    request.arg(request.string("app.elf")).send(UnloadSymbols);
    EXPECT_EQ(console.events, (QStringList{"error divide by zero", "error bad thing", "break", "exit 3",
                                          "load app.elf 8000 null", "unload app.elf"}));
    for (unsigned code : {0u, 45u, 85u, 100u, 107u, 119u, 122u, 500u}) {
        EXPECT_EQ(request.sendWord(code, 0x5A5A5A5A), 0x5A5A5A5A) << code;
        EXPECT_EQ(DebugIOOperations::find(code), nullptr) << code;
    }
    // Every row of the table is one code, in ascending order.
    unsigned last = 0;
    for (const Operation &row : operations) {
        EXPECT_GT(row.code, last) << row.name;
        last = row.code;
    }
}

TEST_F(TargetIOServerTest, BlocksAtTheEndOfMemoryAndInsideTheResults)
{
    // A block in the last bytes of memory cannot be read ahead; it is read argument by argument.
    const unsigned end = unsigned(memory.bytes.size());
    memory.pokeUint32(end - 8, request.string("%d"));
    memory.pokeUint32(end - 4, 77);
    memory.pokeWord(Request::word, end - 8);
    TargetIOServer::handleOperation(&memory, &memory, Printf, Request::word, false);
    EXPECT_EQ(request.result(), 2);
    EXPECT_EQ(console.output, "77");
    // A target that answers a read reaching past its end with filler bytes only (the
    // simulator does, for its memory windows) still gives the block's own words.
    struct FillingMemory : ByteMemory {
        using ByteMemory::ByteMemory;
        void peekBytes(unsigned address, unsigned length, unsigned char *data) override
        {
            if (qsizetype(address) + length > bytes.size())
                std::memset(data, 0xCD, length);
            else
                std::memcpy(data, bytes.constData() + address, length);
        }
    } filling(0x10000);
    filling.pokeBytes(0x400, 3, reinterpret_cast<const unsigned char *>("%d"));
    filling.pokeUint32(0xFFF8, 0x400);
    filling.pokeUint32(0xFFFC, 78);
    filling.pokeWord(Request::word, 0xFFF8);
    console.output.clear();
    TargetIOServer::handleOperation(&filling, &filling, Printf, Request::word, false);
    EXPECT_EQ(console.output, "78");
    // A %n store into the block itself is seen by the arguments read after it.
    console.output.clear();
    request.arg(request.string("ab%n%d")).arg(Request::block + 8).arg(5);
    EXPECT_EQ(request.send(Printf), 3);
    EXPECT_EQ(console.output, "ab2");
}

TEST_F(TargetIOServerTest, MemoryFailuresPassOutAndStringsAreFreed)
{
    memory.pokeWord(Request::word, 0x7FFFFFF0);
    EXPECT_THROW(TargetIOServer::handleOperation(&memory, &memory, Printf, Request::word, false), HException);
    // The next request still works and sees nothing of the failed one.
    request.arg(request.string("%s"));
    request.arg(request.string("after"));
    EXPECT_EQ(request.send(Printf), 5);
    EXPECT_EQ(console.output, "after");
}

} // namespace

// A server that goes takes its terminal and helpers out of service (they usually go with it):
// requests served afterwards reach neither, unless a later server took over, whose terminal
// keeps them when an earlier server goes.
TEST_F(TargetIOServerTest, AServerThatGoesLeavesNoTerminalBehind)
{
    const auto print = [&](const char *text) {
        request.arg(request.string("%s")).arg(request.string(text));
        return request.send(Printf);
    };
    // The storage of a terminal that went, reused by an object that no server was given.
    alignas(Console) unsigned char storage[sizeof(Console)];
    auto *gone = new (storage) Console;
    auto *first = new TargetIOServer(gone, gone);
    EXPECT_EQ(print("one"), 3);
    EXPECT_EQ(gone->output, "one");
    delete first;
    gone->~Console();
    auto *stranger = new (storage) Console;
    EXPECT_EQ(print("two"), 3);
    EXPECT_EQ(stranger->output, "");
    EXPECT_EQ(stranger->updates, 0);
    stranger->~Console();

    // Overlapping sessions: the second server's terminal keeps serving after the first goes.
    Console earlier, later;
    auto *a = new TargetIOServer(&earlier, &earlier);
    auto *b = new TargetIOServer(&later, &later);
    delete a;
    EXPECT_EQ(print("three"), 5);
    EXPECT_EQ(later.output, "three");
    EXPECT_EQ(earlier.output, "");
    delete b;
    EXPECT_EQ(print("four"), 4);
    EXPECT_EQ(later.output, "three");
}
