// The same ELF programs on the simulator target and under qemu-system-arm driven by
// gdb-multiarch: the registers and the result memory at the exit trap, the order and pcs of
// stops at execution and data breakpoints (gdb's break, rwatch, watch and awatch), and a
// preemptive kernel of our own (tasks, a queue, a mutex, a software timer, delays over SysTick
// and PendSV) run unmodified to the same result.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

using namespace dravo::test;

namespace {

constexpr unsigned kResultWords = 8;

// "r0 0x... ..." lines of gdb's info registers for the names the simulator's file has.
QString qemuRegisters(const QByteArray &out, bool cortexM)
{
    QStringList names;
    for (int i = 0; i <= 12; ++i)
        names << QStringLiteral("r%1").arg(i);
    names << "sp" << "lr" << "pc" << (cortexM ? "xpsr" : "cpsr");
    QMap<QString, QString> values;
    static const QRegularExpression line(QStringLiteral("^(\\w+)\\s+(0x[0-9a-f]+)"));
    for (const QByteArray &l : out.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(l));
        if (m.hasMatch() && names.contains(m.captured(1)) && !values.contains(m.captured(1)))
            values[m.captured(1)] = QStringLiteral("%1").arg(m.captured(2).toUInt(nullptr, 16), 8, 16, QLatin1Char('0'));
    }
    QString text;
    for (const QString &n : names)
        text += n + "=" + values.value(n, "?") + " ";
    return text;
}

QString simRegisters(ARMRegisters &r, bool cortexM)
{
    QString text;
    for (unsigned i = 0; i <= 16; ++i) {
        const unsigned v = r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i));
        const QString name = i <= 12 ? QStringLiteral("r%1").arg(i)
                             : i == 13 ? QStringLiteral("sp")
                             : i == 14 ? QStringLiteral("lr")
                             : i == 15 ? QStringLiteral("pc")
                                       : QString(cortexM ? "xpsr" : "cpsr");
        text += name + "=" + QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')) + " ";
    }
    return text;
}

// The result words gdb printed after "RESULT".
QString qemuResult(const QByteArray &out)
{
    const int at = out.indexOf("RESULT");
    return at < 0 ? QString() : QString::fromLatin1(out.mid(at + 6, out.indexOf('\n', at) - at - 6)).trimmed();
}

QString simResult(SimSession &session, unsigned address)
{
    QStringList words;
    for (unsigned i = 0; i < kResultWords; ++i)
        words << QStringLiteral("%1").arg(session.word(address + 4 * i), 8, 16, QLatin1Char('0'));
    return words.join(' ');
}

QStringList printResult()
{
    QStringList commands = {"printf \"RESULT\""};
    for (unsigned i = 0; i < kResultWords; ++i)
        commands << QStringLiteral("printf \" %08x\", result[%1]").arg(i);
    commands << "printf \"\\n\"";
    return commands;
}

class QemuComparison : public ::testing::TestWithParam<std::tuple<const char *, const char *>>
{
};

} // namespace

// At the exit trap: r0-r12, SP, LR, PC, the status register and the result words agree.
TEST_P(QemuComparison, FinalRegistersAndMemoryAgree)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore(std::get<0>(GetParam()));
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {QString::fromLatin1(std::get<1>(GetParam()))});
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    SimSession session(core);
    session.connect();
    session.download(program);
    // The architecture leaves r0-r12 unknown at reset (the core fills them with 0xCDCDCDCD);
    // qemu's boot zeroes them.
    for (unsigned r = 0; r <= 12; ++r)
        session.registers().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(r), 0);
    ASSERT_TRUE(session.runToFinished(program));
    const QString ours = simRegisters(session.registers(), core.cortexM) + "| "
                         + simResult(session, program.symbol("result"));

    QString error;
    QStringList commands = {"break *finished", "continue", "info registers"};
    commands << printResult();
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    QString theirs = qemuRegisters(out, core.cortexM) + "| " + qemuResult(out);
    // qemu also sets the A bit at reset on the ARMv4T and ARMv5 cores, which have none.
    if (!core.cortexM && (qstrcmp(core.architecture, "v4T") == 0 || qstrcmp(core.architecture, "v5TE") == 0)) {
        const qsizetype at = theirs.indexOf("cpsr=") + 5;
        const unsigned cpsr = theirs.mid(at, 8).toUInt(nullptr, 16) & ~0x100u;
        theirs.replace(at, 8, QStringLiteral("%1").arg(cpsr, 8, 16, QLatin1Char('0')));
    }
    EXPECT_EQ(ours.toStdString(), theirs.toStdString()) << out.constData();
}

// Every program on every core: newlib's sorting and string routines, the compiler's 64-bit and
// floating-point helpers, table-driven CRCs, recursion with structures by value, unaligned
// copies, division and 64-bit shifts, a switch-driven state machine over function pointers,
// and bit-field packing.
INSTANTIATE_TEST_SUITE_P(Programs, QemuComparison,
                         ::testing::Combine(::testing::Values("CortexM3", "CortexM4", "ARM7TDMI", "ARM926EJS",
                                                              "ARM1136JS"),
                                            ::testing::Values("sort.c", "arith.c", "crc32.c", "recurse.c",
                                                              "strings.c", "divide.c", "states.c", "bitfield.c")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)) + "_"
                                    + QString::fromLatin1(std::get<1>(info.param)).section('.', 0, 0).toStdString();
                         });

// Stores into data that lies in the code's 4 KiB beside it (in chunks with code and without)
// and an instruction rewritten between the calls of its function, on the classic cores, whose
// blocks write such data inline where its chunk holds no code.
INSTANTIATE_TEST_SUITE_P(BesideCode, QemuComparison,
                         ::testing::Combine(::testing::Values("ARM7TDMI", "ARM926EJS", "ARM1136JS"),
                                            ::testing::Values("besidecode.c")),
                         [](const auto &info) { return std::string(std::get<0>(info.param)); });

// The program above keeps its data where it tests it: in the 4 KiB of the rewritten code, its
// arrays reaching past the chunk the code ends in.
TEST(QemuComparisonLayout, BesideCodeDataSharesTheCodesGrain)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, simCore("ARM926EJS"), {"besidecode.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const unsigned code = program.symbol("patched"), bytes = program.symbol("besideBytes"),
                   words = program.symbol("besideWords");
    EXPECT_EQ(code >> 12, bytes >> 12) << std::hex << code << " " << bytes;
    EXPECT_EQ(code >> 12, (words + 399) >> 12) << std::hex << code << " " << words;
    EXPECT_NE(code >> 8, (words + 399) >> 8) << "the data reaches chunks without code";
}

// The memory-management unit switched on and off: the classic core runs from its watched view
// of plain memory (blocks, inline accesses) only while the unit is off, where addresses are
// physical.
INSTANTIATE_TEST_SUITE_P(Translation, QemuComparison,
                         ::testing::Combine(::testing::Values("ARM926EJS"), ::testing::Values("mmu.c")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)) + "_"
                                    + QString::fromLatin1(std::get<1>(info.param)).section('.', 0, 0).toStdString();
                         });

namespace {

// The stops of the watch program at two execution breakpoints and five data breakpoints, as
// gdb sets them on qemu and as the simulator target takes them. rwatch is our read breakpoint,
// awatch read and write, a watch with a condition on the new value our value with mask 0, and
// watch a write breakpoint, with two differences kept: gdb reports only writes that change the
// value, so the first write of buffer[0] (0 over 0) is no hit for it and its "ignore 7 1" stops
// at the same (third) write as our ignore count 3; and after that hit ours would stop at every
// third write, gdb's at every one (buffer[0] is not written again).
struct WatchStops {
    QStringList sim;
    QStringList qemu;
};

WatchStops watchStops(const QTemporaryDir &dir, const SimCore &core, const SimProgram &program, QString &error)
{
    WatchStops stops;
    const unsigned buffer = program.symbol("buffer");
    const unsigned bytes = program.symbol("bytes");
    const unsigned load = program.symbol("load") & ~1u;
    const unsigned finished = program.symbol("finished") & ~1u;

    SimSession session(core);
    session.connect();
    session.download(program);
    ARMSimulatorTargetInterface &t = *session.target;
    const unsigned R = ARMTargetInterface::BreakDataRead, W = ARMTargetInterface::BreakDataWrite,
                   X = ARMTargetInterface::BreakExecution;
    const unsigned any = 0xFFFFFFFFu;
    t.addBreakpoint(finished, 2, 0, any, 0, X, false);
    t.addBreakpoint(load, 2, 0, any, 0, X, false);
    t.addBreakpoint(buffer + 20, 4, 0, any, 0, R, false);      // rwatch buffer[5]
    t.addBreakpoint(buffer + 8, 4, 0, any, 0, W, false);       // watch buffer[2]
    t.addBreakpoint(bytes + 1, 1, 0, any, 0, R | W, false);    // awatch bytes[1]
    t.addBreakpoint(buffer + 12, 4, 0x78, 0, 0, W, false);     // watch buffer[3] if buffer[3] == 0x78
    t.addBreakpoint(buffer, 4, 0, any, 3, W, false);           // watch buffer[0], ignore 2
    for (int i = 0; i < 100; ++i) {
        t.go();
        const unsigned pc = session.registers().getPC() & ~1u;
        stops.sim << QStringLiteral("%1").arg(pc, 8, 16, QLatin1Char('0'));
        if (pc == finished)
            break;
    }

    const QString script = dir.filePath("watch.gdb");
    writeFile(script, QStringLiteral("break *finished\nbreak *load\nrwatch buffer[5]\nwatch buffer[2]\n"
                                     "awatch bytes[1]\nwatch buffer[3] if buffer[3] == 0x78\nwatch buffer[0]\n"
                                     "ignore 7 1\nset $n = 0\nwhile $n < 100\n  continue\n"
                                     "  printf \"STOP %08x\\n\", $pc\n  if $pc == %1\n    set $n = 100\n  end\n"
                                     "  set $n = $n + 1\nend\n")
                          .arg(finished)
                          .toLatin1());
    const QByteArray out = runUnderQemu(core, program, {"source " + script}, error);
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("STOP "))
            stops.qemu << QString::fromLatin1(line.mid(5));
    if (stops.qemu.isEmpty() && error.isEmpty())
        error = QString::fromLocal8Bit(out);
    return stops;
}

class QemuWatchComparison : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(QemuWatchComparison, BreakpointsStopInTheSameOrderAtTheSamePcs)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"watch.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    QString error;
    const WatchStops stops = watchStops(dir, core, program, error);
    ASSERT_FALSE(stops.qemu.isEmpty()) << error.toStdString();
    // The start-up clearing buffer, load's 8 calls, buffer[5] read once, buffer[2] written 4
    // times, buffer[0] its third time, buffer[3] written 0x78, bytes[1] written and read, the end.
    EXPECT_EQ(stops.sim.size(), 19);
    EXPECT_EQ(stops.sim.join(' ').toStdString(), stops.qemu.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cores, QemuWatchComparison, ::testing::Values("CortexM3", "ARM926EJS", "ARM1136JS"),
                         [](const auto &info) { return std::string(info.param); });

// The preemptive kernel of the core simulators' tests (tasks, a queue, a mutex held across a
// delay, a software timer, delays over SysTick and PendSV, SVC, PSP and BASEPRI), unmodified,
// on the simulator target over the plug-in's memory and under qemu.
TEST(QemuRtosComparison, KernelRunsToTheSameResult)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore("CortexM3");
    const QString rtos = QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data/rtos/");
    QTemporaryDir dir;
    const SimProgram program =
        buildSimProgram(dir, core, {rtos + "app.c", rtos + "kernel.c", rtos + "port_cm3.c"}, "rtos", true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    SimSession session(core);
    session.connect();
    session.download(program);
    ASSERT_TRUE(session.runToFinished(program, 50000));
    QStringList ours;
    for (unsigned i = 0; i < 16; ++i)
        ours << QStringLiteral("%1").arg(session.word(program.symbol("result") + 4 * i), 8, 16, QLatin1Char('0'));
    // The sum of the squares 1..50, 50 items, 70 increments, 8 timer expiries, an empty queue,
    // a free mutex.
    EXPECT_TRUE(ours.join(' ').startsWith("0000a7ad 00000032 00000046 00000008 00000000 00000001"))
        << ours.join(' ').toStdString();

    QStringList commands = {"break *finished", "continue", "printf \"RESULT\""};
    for (unsigned i = 0; i < 16; ++i)
        commands << QStringLiteral("printf \" %08x\", result[%1]").arg(i);
    commands << "printf \"\\n\"";
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    EXPECT_EQ(ours.join(' ').toStdString(), qemuResult(out).toStdString());
}
