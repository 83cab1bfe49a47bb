// Memory transactions per printf("%d %s %f") request of a target program, counted on a memory
// that counts every read and write; on a slow probe each transaction is a round trip. The
// server reads argument blocks ahead in one transfer and strings in windows, and takes the
// argument word from a transport that has read it; the anchor serves the same request with one
// read per argument and string.
#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServer.h"
#include "target/TargetMemoryInterface.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>

namespace {

class CountingMemory : public TargetMemoryInterface
{
public:
    CountingMemory() : bytes(0x10000, '\0') {}
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        ++writes;
        std::memcpy(bytes.data() + address, data, length);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        ++reads;
        std::memcpy(data, bytes.constData() + address, length);
    }
    QByteArray bytes;
    long reads = 0;
    long writes = 0;
};

class Quiet : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    void addOutput(const QString &text) override { characters += text.size(); }
    QString getInputLine() override { return {}; }
    int inputLines() const override { return 0; }
    QChar getInputChar() override { return QChar(0); }
    bool inputCharAvailable() const override { return false; }
    void errorOccurred(const char *) override {}
    void debugBreakOccurred() override {}
    void inputRequested() override {}
    void outputUpdated() override {}
    void exitOccurred(int) override {}
    void loadSymbols(const char *, unsigned, const char *) override {}
    void unloadSymbols(const char *) override {}
    long long characters = 0;
};

struct Layout {
    unsigned readAhead;   // the server's read-ahead (0: one read per argument and string)
    bool wordGiven;       // the transport hands over the argument word (memory poll reads it
                          // together with the control word)
    unsigned textAddress; // of the %s argument; the format is at 0x1000
};

void servePrintf(benchmark::State &state, Layout layout)
{
    CountingMemory memory;
    Quiet console;
    TargetIOServer server(&console, &console);
    TargetIOServer::setReadAhead(layout.readAhead);
    const char format[] = "%d %s %f\n", text[] = "hello";
    std::memcpy(memory.bytes.data() + 0x1000, format, sizeof format);
    std::memcpy(memory.bytes.data() + layout.textAddress, text, sizeof text);
    // The block as the target lays it out: format, int, string pointer, then the double on
    // the next 8-byte boundary.
    memory.pokeUint32(0x2004, 0x1000);
    memory.pokeUint32(0x2008, 42);
    memory.pokeUint32(0x200C, layout.textAddress);
    const double value = 2.5;
    std::memcpy(memory.bytes.data() + 0x2010, &value, 8);
    memory.reads = memory.writes = 0;
    const unsigned word = 0x2004;
    for (auto _ : state) {
        memory.pokeUint32(0x100, word);
        TargetIOServer::handleOperation(&memory, &memory, DebugIOOperations::Printf, 0x100, true,
                                        layout.wordGiven ? &word : nullptr);
    }
    const double n = double(state.iterations());
    // The poke of the argument word each round is the target's, not the server's.
    state.counters["reads_per_request"] = double(memory.reads) / n;
    state.counters["writes_per_request"] = double(memory.writes - state.iterations()) / n;
    TargetIOServer::setReadAhead(64);
}

// The memory-poll transport as the debugger serves it; the string 256 bytes past the format.
void BM_PrintfRequest(benchmark::State &state) { servePrintf(state, {64, true, 0x1100}); }
BENCHMARK(BM_PrintfRequest);
// The same with the literals where arm-none-eabi-gcc puts them: "hello" right after the format
// in the merged string section.
void BM_PrintfRequestLiteralsTogether(benchmark::State &state) { servePrintf(state, {64, true, 0x100C}); }
BENCHMARK(BM_PrintfRequestLiteralsTogether);
// The breakpoint and DCC transports: the server reads the argument word itself.
void BM_PrintfRequestWordRead(benchmark::State &state) { servePrintf(state, {64, false, 0x100C}); }
BENCHMARK(BM_PrintfRequestWordRead);
// The anchor: one read per argument and string.
void BM_PrintfRequestOneReadPerArgument(benchmark::State &state) { servePrintf(state, {0, false, 0x1100}); }
BENCHMARK(BM_PrintfRequestOneReadPerArgument);

} // namespace

BENCHMARK_MAIN();
