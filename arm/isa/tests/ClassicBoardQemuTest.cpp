// The classic core simulator with the Versatile board's timer and interrupt controller: the
// preemptive kernel of the test data (SWI context switches, the timer interrupt as its tick,
// IRQ masking for critical sections) runs on an ARM7TDMI to the results it reaches under
// qemu-system-arm's versatilepb board, driven by gdb-multiarch.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

bool run(const QString &tool, const QStringList &args, QByteArray *out, QString &error)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        error = tool + ": timed out";
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tool + " " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    return true;
}

// Builds the sources (of tests/data) for the ARM7TDMI at 0 and loads the image into ram; the
// symbols of the program.
bool buildInto(const QTemporaryDir &dir, const QStringList &sources, ARMSimulatorRAM &ram,
               std::map<QByteArray, unsigned> &symbols, QString &elf, QString &error)
{
    elf = dir.filePath("p.elf");
    const QString bin = dir.filePath("p.bin");
    QStringList args = {"-mcpu=arm7tdmi", "-marm", "-O1", "-g", "-nostartfiles", "-nostdlib",
                        "-ffreestanding", "-T", QStringLiteral(DRAVO_TEST_DATA "/rtos/link_arm7.ld")};
    for (const QString &s : sources)
        args << QStringLiteral(DRAVO_TEST_DATA "/") + s;
    args << "-lgcc" << "-o" << elf;
    QByteArray nm;
    if (!run("arm-none-eabi-gcc", args, nullptr, error)
        || !run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, nullptr, error)
        || !run("arm-none-eabi-nm", {elf}, &nm, error))
        return false;
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    QFile f(bin);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + bin;
        return false;
    }
    const QByteArray image = f.readAll();
    ram.load(0, image.constData(), std::size_t(image.size()));
    return true;
}

// The line of gdb's output under qemu's versatilepb board that starts with END.
QByteArray endLineUnderQemu(const QString &elf, const QString &script, QString &error)
{
    QByteArray gdbOut;
    if (!run("gdb-multiarch",
             {"-q", "-batch", "-nx", "-ex", "set remotetimeout 60", "-ex",
              dravo::test::qemuRemoteTarget("-M versatilepb -cpu arm926 -kernel " + elf
                                            + " -S -gdb stdio -nographic -monitor none -serial none"),
              "-x", script, elf},
             &gdbOut, error))
        return QByteArray();
    for (const QByteArray &line : gdbOut.split('\n'))
        if (line.startsWith("END"))
            return line + "\n";
    error = QString::fromLatin1(gdbOut);
    return QByteArray();
}

// The ARM7TDMI over the RAM with the board's devices, from reset until the PC reaches
// finished (true) or maxSteps steps have run.
bool runBoardTo(ARMSimulatorRAM &ram, unsigned finished, long maxSteps)
{
    ARMBoardDevices devices;
    SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v4T, ARM::ARM7TDMI);
    sim.m_devices = &devices;
    sim.reset();
    sim.m_running = true;
    for (long steps = 0; steps < maxSteps && sim.m_running; ++steps) {
        if (sim.registers().getRegister(ARMRegisters::r15) == finished)
            return true;
        sim.step();
    }
    return sim.registers().getRegister(ARMRegisters::r15) == finished;
}

} // namespace

// The PL190's vectored interrupt logic (VICVectAddr0-15, VICVectCntl0-15, VICDefVectAddr, the
// priority stack that reads and writes of VICVectAddr move) read back and taken through the
// usual IRQ entry, as under qemu's versatilepb board.
TEST(ClassicBoardQemu, VicVectoredInterruptsAsOnQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    ARMSimulatorRAM ram;
    std::map<QByteArray, unsigned> symbols;
    QString elf, error;
    ASSERT_TRUE(buildInto(dir, {"vic/vic_start.S", "vic/vic.c"}, ram, symbols, elf, error))
        << error.toStdString();
    ASSERT_TRUE(runBoardTo(ram, symbols.at("finished"), 1000000));
    const unsigned count = ram.read(symbols.at("count"), 4);
    QByteArray ours = "END " + QByteArray::number(count);
    for (unsigned i = 0; i < count; ++i)
        ours += QString::asprintf(" %08x", ram.read(symbols.at("result") + 4 * i, 4)).toLatin1();
    ours += "\n";
    const QByteArray theirs =
        endLineUnderQemu(elf, QStringLiteral(DRAVO_TEST_DATA "/vic/vic.gdb"), error);
    ASSERT_FALSE(theirs.isEmpty()) << error.toStdString();
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}

TEST(ClassicBoardQemu, RtosKernelRunsAsOnQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    ARMSimulatorRAM ram;
    std::map<QByteArray, unsigned> symbols;
    QString elf, error;
    ASSERT_TRUE(buildInto(dir, {"rtos/app.c", "rtos/kernel.c", "rtos/port_arm7.c", "rtos/port_arm7_asm.S"},
                          ram, symbols, elf, error))
        << error.toStdString();
    const unsigned result = symbols.at("result");
    QByteArray ours;
    if (runBoardTo(ram, symbols.at("finished"), 50000000)) {
        ours = "END";
        for (unsigned i = 0; i < 16; ++i)
            ours += QString::asprintf(" %08x", ram.read(result + 4 * i, 4)).toLatin1();
        ours += "\n";
    }
    const QByteArray theirs =
        endLineUnderQemu(elf, QStringLiteral(DRAVO_TEST_DATA "/rtos/rtos.gdb"), error);
    ASSERT_FALSE(theirs.isEmpty()) << error.toStdString();
    EXPECT_TRUE(ours.startsWith("END 0000a7ad 00000032 00000046 00000008 00000000 00000001 "
                                "00000001"))
        << ours.constData();
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}
