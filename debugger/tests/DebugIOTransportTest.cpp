// Which debug I/O transport the debugger takes from a program's symbols: small programs built
// with the GNU ARM assembler define the transports' symbols (aliases made as the link command
// makes them), and loading each gives the transport, the words' addresses and the flag.
#include "debugger/ARMDebugger.h"
#include "debugger/Elf.h"
#include "debugger/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"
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
