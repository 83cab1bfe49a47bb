// The debugger's debug I/O service end to end on the simulator target: a C program that prints
// with printf, reads with scanf, writes and reads host files, reads the clock and exits, built
// through the ARM rules with the target libraries and one transport, runs on the simulator
// while the debugger polls it as a client does; its console text, its exit code and the file it
// wrote are the host's. Memory poll and breakpoint on Cortex-M3, DCC and memory poll on
// ARM7TDMI.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "target/TargetIOServer.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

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

// The program fixture's solution with the transport replaced; builds it in dir and answers the
// program file, or an empty text after failing the test.
QString buildProgram(const QTemporaryDir &dir, const Case &c)
{
    const QString data = QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/tests/data/e2e/");
    for (const char *name : {"main.c", c.startup, "m3.ld"})
        writeFile(dir.filePath(name), readFile(data + name));
    QByteArray solution = readFile(data + c.solution);
    solution.replace("arm_link_debugio_type=\"Memory Poll\"",
                     QByteArray("arm_link_debugio_type=\"") + c.transport + "\"");
    writeFile(dir.filePath(c.solution), solution);
    const ToolResult build = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     {dir.filePath(c.solution), "-arm", "-config", "THUMB Debug"}, {}, 120000);
    EXPECT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
    const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
    EXPECT_EQ(elves.size(), 1) << build.out.constData();
    return build.exitCode == 0 && elves.size() == 1 ? dir.filePath("THUMB Debug/" + elves.first()) : QString();
}

TEST_P(DebugIOService, ProgramPrintsReadsWritesAndExitsThroughTheDebugger)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c = GetParam();
    QTemporaryDir dir;
    const QString elf = buildProgram(dir, c);
    ASSERT_FALSE(elf.isEmpty());
    const QByteArray image = readFile(QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".bin");
    ASSERT_FALSE(image.isEmpty());
    writeFile(dir.filePath("in.txt"), "first line\nsecond\n");

    // Both cores' programs keep code at 0 and data at 0x20000000.
    SimSession sim(simCore(c.core), QStringLiteral("ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"));
    sim.connect();
    sim.target->pokeBytes(0, unsigned(image.size()), reinterpret_cast<const unsigned char *>(image.constData()));
    sim.target->reset(true, false);

    RecordingConsole console;
    console.input = {"41"};
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    EXPECT_EQ(debugger.debugIOTransport(), c.expected);
    debugger.setStartupComplete(true);

    // While the simulator runs, the client polls the debugger from its UI updates (the IDE's
    // timer); a program that has exited waits in its exit loop until the client stops it.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the host resolves the program's file names here
    int stops = 0;
    long updates = 0;
    sim.host.onUpdateUI = [&] {
        // About 60 million instructions: far more than the program needs.
        if (console.exitCode >= 0 || ++updates > 200000)
            sim.target->stop();
        else if (debugger.isStopped())
            ++stops;
    };
    bool stopped = debugger.start(QString(), false);
    for (int polls = 0; polls < 100000 && console.exitCode < 0 && !stopped; ++polls)
        stopped = debugger.isStopped();
    sim.host.onUpdateUI = nullptr;
    QDir::setCurrent(previous);

    EXPECT_FALSE(stopped && console.exitCode < 0) << "stopped at 0x" << std::hex << sim.registers().getPC();
    EXPECT_LE(updates, 200000) << "still running at 0x" << std::hex << sim.registers().getPC();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(console.exitCode, 42) << console.output.toStdString();
    EXPECT_EQ(console.output, "hello 42 world 2.50\nread 41\nline first line\nlength 11\ntime ok\n");
    EXPECT_EQ(console.errors, QString());
    EXPECT_EQ(helper.lines, QStringList());
    EXPECT_EQ(readFile(dir.filePath("out.txt")), "data\n");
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
