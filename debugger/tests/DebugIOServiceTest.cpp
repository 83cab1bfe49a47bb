// The debugger's debug I/O service end to end on the simulator target: C programs built
// through the ARM rules with the target libraries and one transport run on the simulator while
// the debugger polls them as a client does. One prints with printf, reads with scanf, writes
// and reads host files, reads the clock and exits: its console text, exit code and written file
// are checked; another, built as well with newlib's semihosting and run under qemu-system-arm,
// must print the same text and exit with the same status. Memory poll and breakpoint on
// Cortex-M3, DCC and memory poll on ARM7TDMI.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "target/debugio/TargetIOServer.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace dravo::test;

namespace {

struct Case {
    const char *name;
    const char *core;     // of simCores()
    const char *solution; // of the program fixture
    const char *startup;
    const char *transport; // the project's debug I/O type
    int expected;          // ARMDebugger::DebugIOTransport
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class DebugIOService : public ::testing::TestWithParam<Case>
{
};

const QString fixtures = QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/tests/data/e2e/");

// The program fixture's solution with the transport and the C source replaced; builds it in dir
// and answers the program file, or an empty text after failing the test.
QString buildProgram(const QTemporaryDir &dir, const Case &c, const char *source)
{
    for (const char *name : {source, c.startup, "m3.ld"})
        writeFile(dir.filePath(name), readFile(fixtures + name));
    QByteArray solution = readFile(fixtures + c.solution);
    solution.replace("arm_link_debugio_type=\"Memory Poll\"",
                     QByteArray("arm_link_debugio_type=\"") + c.transport + "\"");
    solution.replace("file_name=\"main.c\"", QByteArray("file_name=\"") + source + "\"");
    writeFile(dir.filePath(c.solution), solution);
    const ToolResult build = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     {dir.filePath(c.solution), "-arm", "-config", "THUMB Debug"}, {}, 120000);
    EXPECT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
    const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
    EXPECT_EQ(elves.size(), 1) << build.out.constData();
    return build.exitCode == 0 && elves.size() == 1 ? dir.filePath("THUMB Debug/" + elves.first()) : QString();
}

struct Served {
    RecordingConsole console;
    QStringList debuggerErrors;
    unsigned instructions = 0; // run until the exit was served
};

// Downloads the program into a simulator target of the case's core and runs it under the
// debugger until it exits, the client polling the debugger as the IDE's timer does; files are
// the host's in dir. With leftOut, the client has the run skip as many of the UI updates (and
// their polls) as the debugger allows after each poll made, as the command-line loader's served
// run does, and counts them there. Failures of the run fail the calling test.
void runUnderDebugger(const Case &c, const QTemporaryDir &dir, const QString &elf, Served &served,
                      unsigned *leftOut = nullptr)
{
    const QByteArray image = readFile(QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".bin");
    ASSERT_FALSE(image.isEmpty());
    // Both cores' programs keep code at 0 and data at 0x20000000.
    SimSession sim(simCore(c.core), QStringLiteral("ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"));
    sim.connect();
    sim.target->pokeBytes(0, unsigned(image.size()), reinterpret_cast<const unsigned char *>(image.constData()));
    sim.target->reset(true, false);

    RecordingConsole &console = served.console;
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    EXPECT_EQ(debugger.debugIOTransport(), c.expected);
    debugger.setStartupComplete(true);

    // While the simulator runs, the client polls the debugger from its UI updates; a program
    // that has exited waits in its exit loop until the client stops it.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the host resolves the program's file names here
    int stops = 0;
    long updates = 0;
    unsigned mostQuiet = 0;
    sim.host.onUpdateUI = [&] {
        // About 60 million instructions: far more than the programs need.
        if (console.exitCode >= 0 || ++updates > 200000) {
            sim.target->stop();
            return;
        }
        if (debugger.isStopped())
            ++stops;
        if (leftOut) {
            const unsigned quiet = debugger.pollsToLeaveOut();
            sim.host.skipCalls = quiet;
            *leftOut += quiet;
            mostQuiet = std::max(mostQuiet, quiet);
        }
    };
    bool stopped = debugger.start(QString(), false);
    for (int polls = 0; polls < 100000 && console.exitCode < 0 && !stopped; ++polls)
        stopped = debugger.isStopped();
    sim.host.onUpdateUI = nullptr;
    served.instructions = sim.target->cycleCount();
    QDir::setCurrent(previous);
    served.debuggerErrors = helper.lines;

    EXPECT_FALSE(stopped && console.exitCode < 0) << "stopped at 0x" << std::hex << sim.registers().getPC();
    EXPECT_LE(updates, 200000) << "still running at 0x" << std::hex << sim.registers().getPC();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(console.errors, QString());
    // A request posted while polls are left out waits a few thousand instructions at most.
    EXPECT_LE(mostQuiet, 7u);
}

TEST_P(DebugIOService, ProgramPrintsReadsWritesAndExitsThroughTheDebugger)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c = GetParam();
    QTemporaryDir dir;
    const QString elf = buildProgram(dir, c, "main.c");
    ASSERT_FALSE(elf.isEmpty());
    writeFile(dir.filePath("in.txt"), "first line\nsecond\n");
    Served served;
    served.console.input = {"41"};
    runUnderDebugger(c, dir, elf, served);
    EXPECT_EQ(served.console.exitCode, 42) << served.console.output.toStdString();
    EXPECT_EQ(served.console.output, "hello 42 world 2.50\nread 41\nline first line\nlength 11\ntime ok\n");
    EXPECT_EQ(served.debuggerErrors, QStringList());
    EXPECT_EQ(readFile(dir.filePath("out.txt")), "data\n");
}

// Leaving out the polls the debugger allows changes nothing the program gets or gives: the
// same console text, input, file and exit code byte for byte as polling at every UI update.
// Polls are left out on the transports whose requests stop the run or wait in memory, never
// on the DCC, where a word waiting is seen only by a poll.
TEST_P(DebugIOService, LeavingOutAllowedPollsServesTheSameBytes)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c = GetParam();
    QTemporaryDir dir;
    const QString elf = buildProgram(dir, c, "main.c");
    ASSERT_FALSE(elf.isEmpty());
    Served runs[2];
    QByteArray files[2];
    unsigned leftOut = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "every poll" : "polls left out");
        writeFile(dir.filePath("in.txt"), "first line\nsecond\n");
        QFile::remove(dir.filePath("out.txt"));
        runs[i].console.input = {"41"};
        runUnderDebugger(c, dir, elf, runs[i], i == 0 ? nullptr : &leftOut);
        files[i] = readFile(dir.filePath("out.txt"));
    }
    EXPECT_EQ(runs[1].console.output, runs[0].console.output);
    EXPECT_EQ(runs[0].console.output, "hello 42 world 2.50\nread 41\nline first line\nlength 11\ntime ok\n");
    EXPECT_EQ(runs[1].console.exitCode, runs[0].console.exitCode);
    EXPECT_EQ(runs[1].console.inputRequests, runs[0].console.inputRequests);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(runs[1].debuggerErrors, QStringList());
    // Each poll left out keeps a request waiting for one more UI update at most.
    EXPECT_LE(runs[1].instructions, runs[0].instructions + 300 * (leftOut + 1));
    if (c.expected == ARMDebugger::DCCDebugIO)
        EXPECT_EQ(leftOut, 0u);
    else
        EXPECT_GT(leftOut, 0u);
}

// The same program built with newlib's semihosting runs under qemu-system-arm -semihosting:
// its standard output and exit status are what the debugger's service gives.
TEST_P(DebugIOService, SameOutputAsNewlibSemihostingUnderQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    const Case c = GetParam();
    QTemporaryDir dir;
    const QByteArray text = "first line\nsecond line\nno line end";
    writeFile(dir.filePath("in.txt"), text);
    for (const char *name : {"hostio.c", "startup.s", "m3.ld"})
        writeFile(dir.filePath(name), readFile(fixtures + name));
    const ToolResult semihosted =
        runTool("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-DSEMIHOSTED", "--specs=rdimon.specs",
                                      "-nostartfiles", "-T", dir.filePath("m3.ld"), dir.filePath("startup.s"),
                                      dir.filePath("hostio.c"), "-o", dir.filePath("semihosted.elf")});
    ASSERT_EQ(semihosted.exitCode, 0) << semihosted.err.constData();
    const ToolResult qemu = runTool("qemu-system-arm",
                                    {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "none",
                                     "-semihosting-config", "enable=on,target=native", "-kernel",
                                     dir.filePath("semihosted.elf")},
                                    {}, 60000, dir.path());
    ASSERT_FALSE(qemu.out.isEmpty()) << qemu.err.constData();

    const QString elf = buildProgram(dir, c, "hostio.c");
    ASSERT_FALSE(elf.isEmpty());
    Served served;
    runUnderDebugger(c, dir, elf, served);
    EXPECT_EQ(served.console.output.toUtf8(), qemu.out);
    EXPECT_EQ(served.console.exitCode, qemu.exitCode);
    EXPECT_EQ(qemu.exitCode, 7);
    EXPECT_EQ(served.debuggerErrors, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Transports, DebugIOService,
    ::testing::Values(
        Case{"CortexM3MemoryPoll", "CortexM3", "io.wzp", "startup.s", "Memory Poll", ARMDebugger::MemoryPollDebugIO},
        Case{"CortexM3Breakpoint", "CortexM3", "io.wzp", "startup.s", "Breakpoint", ARMDebugger::BreakpointDebugIO},
        Case{"ARM7TDMIDCC", "ARM7TDMI", "io_arm7.wzp", "startup_arm7.s", "DCC", ARMDebugger::DCCDebugIO},
        Case{"ARM7TDMIMemoryPoll", "ARM7TDMI", "io_arm7.wzp", "startup_arm7.s", "Memory Poll",
             ARMDebugger::MemoryPollDebugIO}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
