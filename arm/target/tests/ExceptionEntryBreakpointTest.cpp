// Execution breakpoints inside exception handlers stop the simulator target however the handler
// is entered: a supervisor call, an undefined instruction, a data or prefetch abort, an IRQ or
// an FIQ on the classic cores. The stops of go are compared with those of single steps with
// the same test by hand (each exception entered once, in order), and the stops at handlers
// that qemu's board raises too (all but the aborts, which it does not raise) with gdb's on
// qemu-system-arm, with the processor mode of each stop.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Where the handlers are broken: inside each one, past its first instruction, and the exit.
const char *const kHandlerStops[] = {"swi_mid", "undef_mid", "dabort_mid", "pabort_mid", "irq_mid", "fiq_mid",
                                     "finished"};
// Those qemu's Versatile board reaches too.
const char *const kQemuStops[] = {"swi_mid", "undef_mid", "irq_mid", "fiq_mid", "finished"};

QString stopText(const SimProgram &program, unsigned pc, unsigned cpsr)
{
    for (const char *name : kHandlerStops)
        if (program.symbol(name) == pc)
            return QStringLiteral("%1/%2").arg(QString::fromLatin1(name)).arg(cpsr & 0x1F, 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1/%2").arg(pc, 8, 16, QLatin1Char('0')).arg(cpsr & 0x1F, 2, 16, QLatin1Char('0'));
}

// The program waits at irq_wait and fiq_wait with the interrupt unmasked; the first stop at
// each raises it from outside (the simulator target has no interrupt controller). Stops there
// are no handler stops (the handler returns to the wait, which then ends).
bool raiseAtWait(ARMSimulatorTargetInterface &t, const SimProgram &program, unsigned pc, unsigned &raised)
{
    for (const int line : {0, 1}) {
        if (pc != program.symbol(line == 0 ? "irq_wait" : "fiq_wait"))
            continue;
        if (!(raised & (1u << line)))
            t.raiseInterrupt(line);
        raised |= 1u << line;
        return true;
    }
    return false;
}

// The handler stops of go from stop to stop with execution breakpoints on the labels (and
// the two waits), and of single steps each followed by the same test by hand.
QStringList simStops(const SimCore &core, const SimProgram &program, bool singleSteps)
{
    SimSession session(core);
    session.connect();
    session.download(program);
    ARMSimulatorTargetInterface &t = *session.target;
    std::vector<unsigned> breaks;
    for (const char *name : kHandlerStops)
        breaks.push_back(program.symbol(name));
    breaks.push_back(program.symbol("irq_wait"));
    breaks.push_back(program.symbol("fiq_wait"));
    QStringList stops;
    unsigned raised = 0;
    const unsigned finished = program.symbol("finished");
    if (!singleSteps) {
        for (const unsigned address : breaks)
            t.addBreakpoint(address, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
        for (int i = 0; i < 30 && t.gowait(1000); ++i) {
            const unsigned pc = session.registers().getPC();
            if (raiseAtWait(t, program, pc, raised))
                continue;
            stops << stopText(program, pc, session.registers().getCurrentMode());
            if (pc == finished)
                break;
        }
        return stops;
    }
    while (t.cycleCount() < 100000) {
        t.step();
        const unsigned pc = session.registers().getPC();
        if (std::find(breaks.begin(), breaks.end(), pc) == breaks.end())
            continue;
        if (raiseAtWait(t, program, pc, raised))
            continue;
        stops << stopText(program, pc, session.registers().getCurrentMode());
        if (pc == finished || stops.size() > 20)
            break;
    }
    return stops;
}

class ExceptionEntryBreakpoints : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(ExceptionEntryBreakpoints, HandlersStopAsSingleStepsAndGdbOnQemuStop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore(GetParam());
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"handlers.S"}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    const QStringList stepped = simStops(core, program, true);
    // Each handler once, in the mode of its exception, then the exit.
    EXPECT_EQ(stepped.join(' ').toStdString(),
              "swi_mid/13 undef_mid/1b dabort_mid/17 pabort_mid/17 irq_mid/12 fiq_mid/11 finished/13");
    EXPECT_EQ(simStops(core, program, false), stepped);

    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QString script = QStringLiteral("set var *(int*)&versatile_board = 1\n");
    for (const char *name : kQemuStops)
        script += QStringLiteral("break *%1\n").arg(QString::fromLatin1(name));
    script += "set $n = 0\nwhile $n < 20\n  continue\n  printf \"STOP %08x %08x\\n\", $pc, $cpsr\n"
              "  if $pc == finished\n    set $n = 100\n  end\n  set $n = $n + 1\nend\n";
    writeFile(dir.filePath("stops.gdb"), script.toLatin1());
    const QStringList commands = {"source " + dir.filePath("stops.gdb")};
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList qemu;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("STOP "))
            qemu << stopText(program, line.mid(5, 8).toUInt(nullptr, 16), line.mid(14).toUInt(nullptr, 16));
    QStringList ours = stepped;
    ours.removeIf([](const QString &s) { return s.contains(QLatin1String("abort")); });
    EXPECT_EQ(ours.join(' ').toStdString(), qemu.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cores, ExceptionEntryBreakpoints, ::testing::Values("ARM7TDMI", "ARM926EJS", "ARM1136JS"),
                         [](const auto &info) { return std::string(info.param); });
