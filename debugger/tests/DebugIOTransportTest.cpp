// The debugger's side of the debug I/O transports: which transport it takes from a program's
// symbols (small programs built with the GNU ARM assembler define them, with aliases made as
// the link command makes them), and how it serves and releases polled and DCC requests on a
// scripted target.
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "target/debugio/TargetIOServer.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// A program defining each name in `names` as a function or word of its own; "op=<name>" makes
// __do_debug_operation an alias of that name.
QString program(const QTemporaryDir &dir, const QString &stem, const QStringList &names)
{
    QByteArray source = ".syntax unified\n.thumb\n.text\n.global _start\n.thumb_func\n_start: b .\n";
    QByteArray data = ".data\n";
    for (const QString &name : names) {
        if (name.startsWith("op=")) {
            source += ".global __do_debug_operation\n.set __do_debug_operation, " + name.mid(3).toLatin1() + "\n";
        } else if (name.startsWith("__do") || name.startsWith("targetarm") || name.startsWith("__TARGETARM")) {
            source += ".global " + name.toLatin1() + "\n.thumb_func\n" + name.toLatin1() + ": bx lr\n";
        } else {
            data += ".global " + name.toLatin1() + "\n.balign 4\n" + name.toLatin1() + ": .word 0\n";
        }
    }
    const QString s = dir.filePath(stem + ".s"), elf = dir.filePath(stem + ".elf");
    writeFile(s, source + data);
    const ToolResult r = runTool("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-Wl,-Ttext=0x1000",
                                                       "-Wl,-Tdata=0x20000000", "-o", elf, s});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return elf;
}

TEST(DebugIOTransport, ChosenFromTheProgramsSymbols)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    struct Case {
        const char *name;
        QStringList symbols;
        int transport;
        bool words; // the control and communication words' addresses are taken
    };
    const QStringList words = {"dbgCntrlWord_mempoll", "dbgCommWord"};
    const Case cases[] = {
        {"memory poll", QStringList{"op=__do_debug_operation_mempoll", "__do_debug_operation_mempoll"} + words,
         ARMDebugger::MemoryPollDebugIO, true},
        {"memory poll without the communication word",
         {"op=__do_debug_operation_mempoll", "__do_debug_operation_mempoll", "dbgCntrlWord_mempoll"},
         ARMDebugger::BreakpointDebugIO, false},
        {"DCC beside the other transports",
         QStringList{"op=__do_debug_operation_dcc", "__do_debug_operation_dcc", "__do_debug_operation_mempoll",
                     "targetarm_run_dcc_port_server"} + words,
         ARMDebugger::DCCDebugIO, false},
        {"breakpoint", QStringList{"op=__do_debug_operation_bkpt", "__do_debug_operation_bkpt"} + words,
         ARMDebugger::BreakpointDebugIO, false},
        {"an own transport with the poll words", QStringList{"op=own", "own"} + words, ARMDebugger::MemoryPollDebugIO,
         true},
        {"an own transport with only the old port server", {"op=own", "own", "__TARGETARM_runCommPortServer"},
         ARMDebugger::DCCDebugIO, false},
        {"an own transport with the port server", {"op=own", "own", "targetarm_run_dcc_port_server"},
         ARMDebugger::DCCDebugIO, false},
        {"an own transport alone", {"op=own", "own"}, ARMDebugger::BreakpointDebugIO, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString elf = program(dir, QString::number(n++), c.symbols + QStringList{"__dbgEnabled"});
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.loadSymbols(Path(elf), 0);
        ElfFile *file = debugger.getElfDwarfFile(0u)->elfFile;
        EXPECT_EQ(debugger.debugIOTransport(), c.transport);
        EXPECT_EQ(debugger.enabledFlagAddress(), file->findSymbol("__dbgEnabled")->value());
        if (c.words) {
            EXPECT_EQ(debugger.controlWordAddress(), file->findSymbol("dbgCntrlWord_mempoll")->value());
            EXPECT_EQ(debugger.commWordAddress(), file->findSymbol("dbgCommWord")->value());
        }
    }
}

TEST(DebugIOTransport, AProgramWithoutTheEntryKeepsTheTransportAndFlag)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.loadSymbols(Path(program(dir, "dcc", {"op=__do_debug_operation_dcc", "__do_debug_operation_dcc",
                                                   "__dbgEnabled"})),
                         0);
    const unsigned flag = debugger.enabledFlagAddress();
    ASSERT_EQ(debugger.debugIOTransport(), ARMDebugger::DCCDebugIO);
    // The second program has a flag of its own at another address but no entry: nothing changes.
    debugger.loadSymbols(Path(program(dir, "plain", {"other", "__dbgEnabled"})), 0);
    EXPECT_EQ(debugger.debugIOTransport(), ARMDebugger::DCCDebugIO);
    EXPECT_EQ(debugger.enabledFlagAddress(), flag);
}

} // namespace

namespace {

// Memory polling on a scripted target, with the communication word next to the control word
// (read together in one transfer) and apart from it: putchar with the alignment bit is served
// as code 23 and released; exit is served and its request left set.
TEST(DebugIOTransport, MemoryPollRequestsServedAndReleased)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    for (bool together : {true, false}) {
        SCOPED_TRACE(together ? "words together" : "words apart");
        QStringList names = {"op=__do_debug_operation_mempoll", "__do_debug_operation_mempoll", "dbgCntrlWord_mempoll"};
        if (!together)
            names << "gap";
        names << "dbgCommWord";
        RegisterModel model(false);
        ScriptedARMTarget target;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        debugger.loadSymbols(Path(program(dir, together ? "together" : "apart", names)), 0);
        ASSERT_EQ(debugger.debugIOTransport(), ARMDebugger::MemoryPollDebugIO);
        const unsigned control = debugger.controlWordAddress(), comm = debugger.commWordAddress();
        EXPECT_EQ(comm - control == 4 || control - comm == 4, together);
        debugger.setStartupComplete(true);
        RecordingConsole console;
        TargetIOServer server(&console, &console);
        TargetIOServer::init({});

        EXPECT_FALSE(debugger.isStopped()); // nothing pending
        target.setWord(comm, 'A');
        target.setWord(control, 0x97);
        EXPECT_FALSE(debugger.isStopped());
        EXPECT_EQ(console.output, "A");
        EXPECT_EQ(target.peekUint32(control), 0u);
        EXPECT_EQ(target.peekUint32(comm), 0u); // the result
        target.setWord(comm, 5);
        target.setWord(control, 0xAE);
        EXPECT_FALSE(debugger.isStopped());
        EXPECT_EQ(console.exitCode, 5);
        EXPECT_EQ(target.peekUint32(control), 0xAEu);
        EXPECT_EQ(helper.lines, QStringList());
    }
}

} // namespace

namespace {

// A DCC request on a scripted target whose channel answers are queued: the request word and
// the argument word's address, then the port server's replies. A break (0xAA) ends the server
// without awaiting an answer; putchar reads its word through the server, writes the result and
// ends it with an answer; a missing answer is shown as an error.
TEST(DebugIOTransport, DCCRequestsEndThePortServer)
{
    struct Case {
        const char *name;
        std::deque<unsigned long> words;
        QString output;
        int breaks;
        QStringList errors;
    };
    const Case cases[] = {
        {"break: no answer awaited", {0xAA, 0x3000}, "", 1, {}},
        {"putchar: read, result, terminate", {0x97, 0x3000, 'A', 1, 1, 1}, "A", 0, {}},
        {"terminate without its answer", {0x97, 0x3000, 'B', 1, 1}, "B", 0, {"error no reply"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegisterModel model(true);
        ScriptedARMTarget target;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        RecordingConsole console;
        TargetIOServer server(&console, &console);
        TargetIOServer::init({});
        target.commWords = c.words;
        debugger.targetCommRXReady();
        EXPECT_EQ(console.output, c.output);
        EXPECT_EQ(console.breaks, c.breaks);
        EXPECT_EQ(helper.lines, c.errors);
        EXPECT_TRUE(target.commWords.empty());
    }
}

} // namespace

namespace {

// A scripted program that sends its next putchar request as soon as the host releases the
// previous one, as a program printing a line character by character does, or sends the same
// request again, as one waiting for console input does.
class BurstTarget : public ScriptedARMTarget
{
public:
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        ScriptedARMTarget::pokeBytes(address, length, data);
        if (address != control || length != 4 || data[0] != 0)
            return;
        if (!pending.isEmpty()) {
            store(comm, unsigned(pending.front()));
            pending.remove(0, 1);
            store(control, 0x97);
        } else if (repeat) {
            store(control, repeat); // the result stays in the communication word
        }
    }
    void store(unsigned address, unsigned value)
    {
        for (unsigned i = 0; i < 4; ++i)
            memory[address + i] = (unsigned char)(value >> (8 * i));
    }
    unsigned control = 0, comm = 0;
    QByteArray pending;
    unsigned repeat = 0; // the request sent again after each release (one waiting for input)
};

TEST(DebugIOTransport, OnePollServesABurstOfRequests)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    RegisterModel model(false);
    BurstTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    debugger.loadSymbols(Path(program(dir, "burst", {"op=__do_debug_operation_mempoll", "__do_debug_operation_mempoll",
                                                     "dbgCntrlWord_mempoll", "dbgCommWord"})),
                         0);
    target.control = debugger.controlWordAddress();
    target.comm = debugger.commWordAddress();
    debugger.setStartupComplete(true);
    RecordingConsole console;
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});

    // A short line goes in one poll; a long one in bursts of a bounded size, so that the poll
    // returns to its client in between.
    target.pending = "ello\n";
    target.store(target.comm, 'h');
    target.store(target.control, 0x97);
    EXPECT_FALSE(debugger.isStopped());
    EXPECT_EQ(console.output, "hello\n");
    const QByteArray line(100, 'x');
    target.pending = line.mid(1);
    target.store(target.comm, 'x');
    target.store(target.control, 0x97);
    int polls = 0;
    while (polls < 100 && console.output.size() < 106) {
        EXPECT_FALSE(debugger.isStopped());
        ++polls;
    }
    EXPECT_EQ(console.output, "hello\n" + QString::fromLatin1(line));
    EXPECT_GT(polls, 1);
    EXPECT_LT(polls, 10);

    // getchar without console input is answered once per poll, not 32 times.
    target.repeat = 21 | 0x80;
    target.store(target.comm, 0);
    target.store(target.control, target.repeat);
    EXPECT_FALSE(debugger.isStopped());
    EXPECT_EQ(console.inputRequests, 1);
    EXPECT_EQ(int(target.peekUint32(target.comm)), -2);
    EXPECT_FALSE(debugger.isStopped());
    EXPECT_EQ(console.inputRequests, 2);
}

} // namespace
