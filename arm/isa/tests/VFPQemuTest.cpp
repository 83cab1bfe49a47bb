// VFP single-precision operations over an operand table (normals, denormals, +-0, +-inf, NaNs)
// in the four rounding modes with flush-to-zero off and on: results and FPSCR of the ARM core
// simulator equal those of qemu-arm -cpu cortex-a8, NaN results included.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfenv>
#include <map>
#include <sstream>

namespace {

// Blocks until the tool ends, for at most 60 seconds. Standard output is stored before the exit
// status is looked at, so out is filled even when the result is false; error then holds the
// command line and the tool's standard error.
bool run(const QString &tool, const QStringList &args, QByteArray *out, QString &error)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tool + " " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    return true;
}

// A record: 1 (single) or 2 (double), the result's low and high word, the FPSCR. NaNs compare
// bit for bit: both follow the architecture's NaN rules.
std::uint64_t normalised(const unsigned *record)
{
    // The high word of a single is left out of the comparison, whatever it holds.
    if (record[0] == 1)
        return record[1];
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. For 1.0 the low
    // word 0 and high word 0x3FF00000 give 0x3FF0000000000000.
    return std::uint64_t(record[2]) << 32 | record[1];
}

} // namespace

TEST(VFPQemu, OperandTableMatchesQemuInEveryModeWithAndWithoutFlushToZero)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-arm");
    QTemporaryDir dir;
    const QString src = QStringLiteral(DRAVO_TEST_DATA "/vfp/operations.c");
    const QStringList flags = {"-march=armv7-a", "-marm", "-mfpu=vfpv3", "-mfloat-abi=softfp",
                               "-O1", "-nostdlib", "-ffreestanding", "-fno-builtin"};
    // One source is built twice: v.elf becomes the raw image for the simulator, v-linux.elf runs
    // under qemu-arm and writes its records to standard output.
    const QString elf = dir.filePath("v.elf"), linux = dir.filePath("v-linux.elf"),
                  bin = dir.filePath("v.bin");
    QString error;
    ASSERT_TRUE(run("arm-none-eabi-gcc",
                    flags + QStringList{"-Wl,-Ttext=0x10000", "-Wl,-e,start", "-o", elf, src, "-lgcc"},
                    nullptr, error))
        << error.toStdString();
    ASSERT_TRUE(run("arm-none-eabi-gcc",
                    flags + QStringList{"-DLINUX", "-static", "-Wl,-Ttext=0x10000", "-o", linux,
                                        src, "-lgcc"},
                    nullptr, error))
        << error.toStdString();
    // A raw binary carries no addresses, so the load address given to ram.load must stay equal to
    // -Ttext.
    ASSERT_TRUE(run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, nullptr, error));
    QByteArray nm, theirs;
    ASSERT_TRUE(run("arm-none-eabi-nm", {elf}, &nm, error));
    std::map<QByteArray, unsigned> symbols;
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // A defined symbol prints as address, type and name; the empty piece after the last
        // newline is dropped here.
        if (f.size() == 3)
            symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    ASSERT_TRUE(run("qemu-arm", {"-cpu", "cortex-a8", linux}, &theirs, error))
        << error.toStdString();

    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();
    ARMSimulatorRAM ram;
    ram.load(0x10000, image.constData(), std::size_t(image.size()));
    SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v7A, ARM::CortexA8);
    sim.reset();
    sim.m_traceEnabled = sim.m_countEnabled = false;
    ARMRegisters &r = sim.registers();
    r.setRegister(ARMRegisters::r13_svc, 0x00F00000);
    // at() throws on a missing symbol, so a renamed label cannot silently become address 0.
    r.setRegister(ARMRegisters::r15, symbols.at("start"));
    sim.m_running = true;
    const int hostMode = std::fegetround();
    while (sim.m_running && sim.m_cycleCount < 20000000)
        sim.step();
    EXPECT_EQ(std::fegetround(), hostMode);
    ASSERT_FALSE(sim.m_running) << "no BKPT reached";

    const unsigned count = ram.read(symbols.at("count"), 4);
    // count is in words, not records. Equal sizes also keep the indexing into theirs within its
    // buffer.
    ASSERT_EQ(std::size_t(count) * 4, std::size_t(theirs.size()));
    int differences = 0;
    std::ostringstream report;
    ASSERT_EQ(count % 4, 0u);
    for (unsigned i = 0; i < count; i += 4) {
        // Reads QEMU's bytes as host words, which relies on a little-endian host.
        const unsigned *q = reinterpret_cast<const unsigned *>(theirs.constData()) + i;
        unsigned o[4];
        // Word 3 of record 2 has i = 8 and k = 3, hence byte offset 44 from out.
        for (unsigned k = 0; k < 4; ++k)
            o[k] = ram.read(symbols.at("out") + 4 * (i + k), 4);
        if (o[0] != q[0] || normalised(o) != normalised(q) || o[3] != q[3]) {
            // Every difference is counted, but only the first 20 are printed.
            if (differences++ < 20)
                report << "record " << i / 4 << (o[0] == 2 ? " double" : " single") << ": ours "
                       << std::hex << o[2] << "_" << o[1] << "/" << o[3] << " qemu " << q[2]
                       << "_" << q[1] << "/" << q[3] << std::dec << "\n";
        }
    }
    EXPECT_EQ(differences, 0) << report.str();
}
