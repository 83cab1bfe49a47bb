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

} // namespace

TEST(ClassicBoardQemu, RtosKernelRunsAsOnQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QTemporaryDir dir;
    const QString elf = dir.filePath("k.elf"), bin = dir.filePath("k.bin");
    const QString data = QStringLiteral(DRAVO_TEST_DATA "/rtos/");
    QString error;
    ASSERT_TRUE(run("arm-none-eabi-gcc",
                    {"-mcpu=arm7tdmi", "-marm", "-O1", "-g", "-nostartfiles", "-nostdlib",
                     "-ffreestanding", "-T", data + "link_arm7.ld", data + "app.c",
                     data + "kernel.c", data + "port_arm7.c", data + "port_arm7_asm.S", "-lgcc",
                     "-o", elf},
                    nullptr, error))
        << error.toStdString();
    ASSERT_TRUE(run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, nullptr, error))
        << error.toStdString();
    QByteArray nm;
    ASSERT_TRUE(run("arm-none-eabi-nm", {elf}, &nm, error)) << error.toStdString();
    std::map<QByteArray, unsigned> symbols;
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();

    ARMSimulatorRAM ram;
    ram.load(0, image.constData(), std::size_t(image.size()));
    ARMBoardDevices devices;
    SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v4T, ARM::ARM7TDMI);
    sim.m_devices = &devices;
    sim.reset();
    sim.m_running = true;
    const unsigned finished = symbols.at("finished"), result = symbols.at("result");
    QByteArray ours;
    for (long steps = 0; steps < 50000000 && sim.m_running; ++steps) {
        if (sim.registers().getRegister(ARMRegisters::r15) == finished) {
            ours = "END";
            for (unsigned i = 0; i < 16; ++i)
                ours += QString::asprintf(" %08x", ram.read(result + 4 * i, 4)).toLatin1();
            ours += "\n";
            break;
        }
        sim.step();
    }

    QByteArray gdbOut;
    ASSERT_TRUE(run("gdb-multiarch",
                    {"-q", "-batch", "-nx", "-ex", "set remotetimeout 60", "-ex",
                     dravo::test::qemuRemoteTarget("-M versatilepb -cpu arm926 -kernel " + elf
                                                   + " -S -gdb stdio -nographic -monitor none -serial none"),
                     "-x", data + "rtos.gdb", elf},
                    &gdbOut, error))
        << error.toStdString();
    QByteArray theirs;
    for (const QByteArray &line : gdbOut.split('\n'))
        if (line.startsWith("END"))
            theirs = line + "\n";
    ASSERT_FALSE(theirs.isEmpty()) << gdbOut.constData();
    EXPECT_TRUE(ours.startsWith("END 0000a7ad 00000032 00000046 00000008 00000000 00000001 "
                                "00000001"))
        << ours.constData() << " pc " << std::hex
        << sim.registers().getRegister(ARMRegisters::r15);
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}
