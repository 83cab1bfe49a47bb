// End to end without a target layer: a C program using printf, scanf, fopen, fgets, fwrite,
// time and exit, built through the ARM rules (the console builder) with these libraries and the
// memory-poll transport, runs on the Cortex-M3 simulator; whenever the program's request word
// is set, the host's debug I/O server serves the request over the simulator's memory, as the
// debugger does while the program runs.
#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/sim/SimulatorOverRAM.h"
#include "target/debugio/TargetIOServer.h"
#include "target/TargetMemoryInterface.h"
#include "target/tests/TargetTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

class SimulatorMemory : public TargetMemoryInterface
{
public:
    explicit SimulatorMemory(ARMSimulatorRAM &ram) : m_ram(ram) {}
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        for (unsigned i = 0; i < length; i++)
            m_ram.writeByte(address + i, data[i]);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        for (unsigned i = 0; i < length; i++)
            data[i] = m_ram.readByte(address + i);
    }

private:
    ARMSimulatorRAM &m_ram;
};

std::uint32_t symbol(const QString &elf, const char *name)
{
    const ToolResult nm = runTool("arm-none-eabi-nm", {elf});
    for (const QByteArray &line : nm.out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[2] == name)
            return parts[0].toUInt(nullptr, 16);
    }
    return 0;
}

// Steps the simulator and serves the program's requests until it exits or the step limit.
template <class Core>
int run(SimulatorOverRAM<Core> &sim, ARMSimulatorRAM &ram, RecordingConsole &console, std::uint32_t control,
        std::uint32_t comm)
{
    SimulatorMemory memory(ram);
    sim.m_running = true;
    int requests = 0;
    for (long step = 0; step < 20000000 && sim.m_running && console.exitCode < 0; step++) {
        sim.step();
        if ((step & 63) == 0) {
            const std::uint32_t word = ram.read(control, 4);
            if (word) {
                TargetIOServer::handleOperation(&memory, &memory, word & 0x7F, comm, (word & 0x80) != 0);
                ram.write(control, 0, 4);
                requests++;
            }
        }
    }
    return requests;
}

// Builds the solution's "THUMB Debug" configuration with the ARM rules into dir; the ELF file's
// path, empty with the build's output in log when it failed.
QString buildSolution(const QString &dir, const QString &solution, QString &log)
{
    const ToolResult build = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     {dir + "/" + solution, "-arm", "-config", "THUMB Debug"}, {}, 120000);
    log = QString::fromUtf8(build.out + build.err);
    const QStringList elves = QDir(dir + "/THUMB Debug").entryList({"*.elf"});
    if (build.exitCode != 0 || elves.size() != 1)
        return QString();
    return dir + "/THUMB Debug/" + elves.first();
}

// Runs the program of a Cortex-M3 ELF file (its flat image loaded at 0) on the simulator with
// the host's debug I/O server over the memory-poll words; the number of requests served.
int runOnCortexM3(const QString &elf, RecordingConsole &console)
{
    const QByteArray image = readFile(QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".bin");
    const std::uint32_t control = symbol(elf, "dbgCntrlWord_mempoll");
    const std::uint32_t comm = symbol(elf, "dbgCommWord");
    if (image.isEmpty() || !control)
        return -1;
    ARMSimulatorRAM ram;
    for (int i = 0; i < image.size(); i++)
        ram.writeByte(std::uint32_t(i), std::uint8_t(image[i]));
    SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
    sim.reset();
    ram.write(CM3Simulator::VTOR, 0, 4);
    ARMRegisters &r = sim.registers();
    r.setRegister(ARMRegisters::sp_main, ram.read(0, 4) & ~3u);
    r.setRegister(ARMRegisters::r13, ram.read(0, 4) & ~3u);
    r.setRegister(ARMRegisters::r15, ram.read(4, 4) & ~1u);
    return run(sim, ram, console, control, comm);
}

struct Case {
    const char *core, *solution, *startup;
};

class ChannelOnSimulator : public ::testing::TestWithParam<Case>
{
};

TEST_P(ChannelOnSimulator, CLibraryProgramPrintsReadsWritesAndExits)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c = GetParam();
    QTemporaryDir dir;
    for (const char *name : {c.solution, "main.c", c.startup, "m3.ld"})
        writeFile(dir.filePath(name), readFile(dataPath(QStringLiteral("e2e/") + name)));
    const ToolResult build = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     {dir.filePath(c.solution), "-arm", "-config", "THUMB Debug"}, {}, 120000);
    ASSERT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
    const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
    ASSERT_EQ(elves.size(), 1) << build.out.constData();
    const QString elf = dir.filePath("THUMB Debug/" + elves.first());
    const QByteArray image = readFile(QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".bin");
    ASSERT_FALSE(image.isEmpty());
    const std::uint32_t control = symbol(elf, "dbgCntrlWord_mempoll");
    const std::uint32_t comm = symbol(elf, "dbgCommWord");
    ASSERT_NE(control, 0u);
    EXPECT_EQ(symbol(elf, "__do_debug_operation"), symbol(elf, "__do_debug_operation_mempoll"));

    writeFile(dir.filePath("in.txt"), "first line\nsecond\n");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the host resolves the program's file names here
    RecordingConsole console;
    console.input = {"41"};
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});

    ARMSimulatorRAM ram;
    for (int i = 0; i < image.size(); i++)
        ram.writeByte(std::uint32_t(i), std::uint8_t(image[i]));
    int requests = 0;
    if (QByteArray(c.core) == "Cortex-M3") {
        requests = runOnCortexM3(elf, console);
    } else {
        SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v4T, ARM::ARM7TDMI);
        sim.m_vectorBase = 0;
        sim.reset();
        requests = run(sim, ram, console, control, comm);
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(console.exitCode, 42) << console.output.toStdString() << console.errors.toStdString();
    EXPECT_EQ(console.output, "hello 42 world 2.50\nread 41\nline first line\nlength 11\ntime ok\n")
        << console.errors.toStdString();
    EXPECT_EQ(readFile(dir.filePath("out.txt")), "data\n");
    EXPECT_GE(requests, 10);
}

// The ARM7TDMI's library variant is the Thumb one of ARMv4T; its program uses the memory-poll
// transport here; the DCC transport is served through the debugger (debugger/tests).
INSTANTIATE_TEST_SUITE_P(Cores, ChannelOnSimulator,
                         ::testing::Values(Case{"Cortex-M3", "io.wzp", "startup.s"},
                                           Case{"ARM7TDMI", "io_arm7.wzp", "startup_arm7.s"}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return QString::fromLatin1(info.param.core).remove('-').toStdString();
                         });

// What a typical program needs beyond the console links with the debug I/O library and behaves
// as the same program does with newlib's semihosting system calls under qemu-system-arm, linked
// with the same generated script: in C, malloc over the generated heap section, sprintf,
// snprintf, vsnprintf, sscanf, strtod, atof, calloc, <limits.h>, the C99 maths functions and
// exit after output; in C++, the standard headers, new and delete, containers and strings.
TEST(ChannelOnSimulator, ProgramsMatchNewlibWithSemihostingUnderQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-g++");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    const struct {
        const char *solution, *source, *compiler, *expected;
        int status;
    } cases[] = {
        {"libc.wzp", "libc.c", "arm-none-eabi-gcc", "big null ENOMEM", 5},
        {"cpp.wzp", "cpp.cpp", "arm-none-eabi-g++", "total 30 31\n", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        QTemporaryDir dir;
        for (const char *name : {c.solution, c.source, "startup_gen.s"})
            writeFile(dir.filePath(name), readFile(dataPath(QStringLiteral("e2e/") + name)));
        QString log;
        const QString elf = buildSolution(dir.path(), c.solution, log);
        ASSERT_FALSE(elf.isEmpty()) << log.toStdString();
        RecordingConsole console;
        TargetIOServer server(&console, &console);
        TargetIOServer::init({});
        EXPECT_GT(runOnCortexM3(elf, console), 0);

        const QString semihosted = dir.filePath("semihosted.elf");
        const QString script = dir.filePath("THUMB Debug/") + QFileInfo(elf).completeBaseName() + ".ld";
        const ToolResult built = runTool(
            c.compiler, {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostartfiles", "--specs=rdimon.specs",
                         "-Wl,--wrap=main", "-Wl,--gc-sections", "-Wl,--defsym=__dso_handle=0", "-T", script, dir.filePath("startup_gen.s"),
                         "-x", "c", QStringLiteral(DRAVO_SOURCE_DIR "/loader/tests/data/serve/semihost.c"), "-x",
                         "none", dir.filePath(c.source), "-lm", "-o", semihosted});
        ASSERT_EQ(built.exitCode, 0) << built.err.constData();
        const ToolResult qemu = runTool("qemu-system-arm",
                                        {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "none",
                                         "-semihosting-config", "enable=on,target=native", "-kernel", semihosted},
                                        {}, 60000);
        ASSERT_EQ(qemu.exitCode, c.status) << qemu.err.constData();
        EXPECT_EQ(console.output.toStdString(), qemu.out.toStdString()) << console.errors.toStdString();
        EXPECT_EQ(console.exitCode, qemu.exitCode);
        EXPECT_NE(console.output.indexOf(c.expected), -1) << console.output.toStdString();
    }
}

} // namespace
