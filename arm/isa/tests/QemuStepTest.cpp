// Second oracle for A- and R-profile code: the compiled workload runs under
// "qemu-arm -singlestep -d cpu,nochain", which logs the registers before every instruction; the
// simulator starts from qemu's first register dump and must reach every later one.
#include "arm/isa/sim/ARMProgramSimulator.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Dump {
    std::uint32_t r[16];
    std::uint32_t psr;
};

// Succeeds on a normal exit with code 0 and leaves error alone in that case. Otherwise error
// receives the command line and what the tool wrote to stderr. As qemu-arm passes on the guest's
// exit status, the workload itself must also end with 0.
bool runTool(const QString &tool, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(120000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = tool + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return false;
}

// Register lines fill one working dump, and the PSR line that follows them completes it and stores
// a copy. A file that cannot be opened gives an empty list, which the caller's size check turns
// into a failure.
std::vector<Dump> parseLog(const QString &path)
{
    QFile f(path);
    std::vector<Dump> dumps;
    if (!f.open(QIODevice::ReadOnly))
        return dumps;
    static const QRegularExpression reg(QStringLiteral("R(\\d\\d)=([0-9a-f]{8})"));
    Dump d{};
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine());
        if (line.startsWith("PSR=")) {
            // Skips the four characters of "PSR=" and reads the eight hex digits after them:
            // "PSR=60000010" gives 0x60000010.
            d.psr = line.mid(4, 8).toUInt(nullptr, 16);
            dumps.push_back(d);
            continue;
        }
        auto it = reg.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            // The register number is read as decimal, so "R09" fills r[9] despite its leading
            // zero.
            d.r[m.captured(1).toUInt()] = m.captured(2).toUInt(nullptr, 16);
        }
    }
    return dumps;
}

struct Case {
    ARM::ARMInstructionSetArchitecture architecture;
    ARM::ARMCoreType core;
    const char *qemuCpu;
    const char *flags;
};

class QemuStep : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(QemuStep, SimulatorReachesEveryRegisterDumpOfQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-arm");
    const Case c = GetParam();
    for (const char *opt : {"-O0", "-O2", "-Os"}) {
        QTemporaryDir dir;
        const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin"),
                      log = dir.filePath("qemu.log");
        QString error;
        QStringList flags = QString(c.flags).split(' ', Qt::SkipEmptyParts);
        // The text address must equal the one passed to ram.load below. -nostdlib also drops
        // libgcc, so it is named again, after the source file, because the linker searches an
        // archive for symbols already found missing.
        flags << opt << "-nostdlib" << "-ffreestanding" << "-fno-builtin" << "-DLINUX_EXIT"
              << "-static" << "-Wl,-Ttext=0x10000" << "-o" << elf
              << QString(DRAVO_TEST_DATA "/lockstep/program.c") << "-lgcc";
        ASSERT_TRUE(runTool("arm-none-eabi-gcc", flags, &error)) << error.toStdString();
        ASSERT_TRUE(runTool("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, &error));
        // One guest instruction per translation block, with direct jumps between blocks turned
        // off, makes qemu return to its main loop and log each step.
        ASSERT_TRUE(runTool("qemu-arm", {"-cpu", c.qemuCpu, "-singlestep", "-d", "cpu,nochain",
                                         "-D", log, elf},
                            &error))
            << error.toStdString();
        const std::vector<Dump> dumps = parseLog(log);
        // Also makes sure that dumps[0] exists and that the log had the format the parser expects.
        ASSERT_GT(dumps.size(), 1000u);

        QFile image(bin);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        const QByteArray bytes = image.readAll();
        ARMSimulatorRAM ram;
        ram.load(0x10000, bytes.constData(), std::size_t(bytes.size()));
        ARMProgramSimulator sim(c.architecture, c.core, &ram);
        const Dump &first = dumps[0];
        // Bit 5 of the PSR is the Thumb bit and moves to bit 0 of the start address: a PSR of
        // 0x60000030 with pc 0x10000 starts at 0x10001.
        sim.start(first.r[15] | ((first.psr >> 5) & 1), first.r[13]);
        ARMRegisters &r = sim.registers();
        // Must come before the loop below: r13 and r14 are banked by mode, and the mode is in the
        // low bits written here.
        r.setRegister(ARMRegisters::cpsr, first.psr & 0xF80F01FFu);
        for (unsigned n = 0; n < 15; ++n)
            r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), first.r[n]);

        // Dump 0 is the starting state, so dump k is what the simulator must show after k steps.
        std::size_t k = 1;
        for (; k < dumps.size(); ++k) {
            // Read before the step, this is still the address of the preceding instruction. The
            // failure message prints it beside the one just executed.
            const std::uint32_t at = sim.m_thisInstructionAddress;
            sim.stepInstruction();
            ASSERT_TRUE(sim.m_running) << opt << ": stopped before qemu's dump " << k;
            const Dump &d = dumps[k];
            std::string diff;
            for (unsigned n = 0; n < 16; ++n)
                if (r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)) != d.r[n])
                    diff += " r" + std::to_string(n);
            // Compares the condition and Q flags, the GE bits and the Thumb bit. Mode, interrupt
            // masks and IT state are left out.
            if ((r.getRegister(ARMRegisters::cpsr) & 0xF80F0020u) != (d.psr & 0xF80F0020u))
                diff += " psr";
            ASSERT_TRUE(diff.empty())
                << c.flags << " " << opt << ": after the instruction at 0x" << std::hex
                << sim.m_thisInstructionAddress << " (opcode 0x" << sim.m_instruction
                << ", previous at 0x" << at << ") differs in" << diff;
        }
        // The last instruction is the exit call.
        sim.stepInstruction();
        // The last dump shows the state before the exit call, and qemu logs nothing after it. One
        // more step must therefore stop at the software interrupt.
        EXPECT_EQ(sim.m_stopReason, ARMProgramSimulator::StoppedAtSoftwareInterrupt) << opt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ARProfile, QemuStep,
    ::testing::Values(Case{ARM::v5TE, ARM::ARM926EJ_S, "arm926", "-march=armv5te -marm"},
                      Case{ARM::v6, ARM::ARM1136J_S, "arm1136", "-march=armv6 -marm"},
                      Case{ARM::v7A, ARM::CortexA8, "cortex-a8", "-march=armv7-a -marm"},
                      Case{ARM::v7A, ARM::CortexA8, "cortex-a8", "-march=armv7-a -mthumb"},
                      Case{ARM::v7R, ARM::CortexR4, "cortex-r5", "-march=armv7-r -mthumb"}),
    [](const auto &info) {
        // The two cortex-a8 rows become cortex_a8_ARM and cortex_a8_Thumb, distinct and without
        // the hyphen that GoogleTest rejects.
        std::string n = std::string(info.param.qemuCpu) + (std::string(info.param.flags).find("thumb") != std::string::npos ? "_Thumb" : "_ARM");
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });
