// Execution breakpoints inside exception handlers stop the simulator target however the handler
// is entered: a supervisor call, an undefined instruction, a data or prefetch abort, an IRQ or
// an FIQ on the classic cores; an SVC, a PendSV tail-chained from it, SysTick and a HardFault on
// the Cortex-M. The stops of go are compared with those of single steps with the same test by
// hand (each exception entered once, in order), and the stops at handlers that qemu's boards
// raise too (all but the classic aborts, which the Versatile board does not raise) with gdb's on
// qemu-system-arm, with the processor mode (classic) or the exception number (Cortex-M) of each.
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

struct HandlerProgram {
    const char *core;
    QStringList sources;
    bool ownStartup;
    // Where the handlers are broken (inside each, past its first instruction) and the exit.
    QStringList stops;
    // What single steps meet: each stop's label and its mode or exception number in hex.
    const char *expected;
    // The stops gdb is asked for on qemu, and what it runs first.
    QStringList qemuStops;
    const char *qemuPreamble;
};

const HandlerProgram classic(const char *core)
{
    return {core,
            {"handlers.S"},
            true,
            {"swi_mid", "undef_mid", "dabort_mid", "pabort_mid", "irq_mid", "fiq_mid", "finished"},
            "swi_mid/13 undef_mid/1b dabort_mid/17 pabort_mid/17 irq_mid/12 fiq_mid/11 finished/13",
            {"swi_mid", "undef_mid", "irq_mid", "fiq_mid", "finished"},
            "set var *(int*)&versatile_board = 1\n"};
}

const HandlerProgram cortexM(const char *core)
{
    return {core,
            {"cm_handlers.c"},
            false,
            {"svc_mid", "pendsv_mid", "systick_mid", "fault_mid", "finished"},
            "svc_mid/0b pendsv_mid/0e systick_mid/0f fault_mid/03 finished/00",
            {"svc_mid", "pendsv_mid", "systick_mid", "fault_mid", "finished"},
            ""};
}

// The mode bits of a classic core's CPSR, the exception number of a Cortex-M's xPSR.
unsigned modeOf(const SimCore &core, unsigned status)
{
    return status & (core.cortexM ? 0x1FFu : 0x1Fu);
}

QString stopText(const HandlerProgram &h, const SimCore &core, const SimProgram &program, unsigned pc,
                 unsigned status)
{
    QString where = QStringLiteral("%1").arg(pc, 8, 16, QLatin1Char('0'));
    for (const QString &name : h.stops)
        if ((program.symbol(name.toLatin1().constData()) & ~1u) == pc)
            where = name;
    return QStringLiteral("%1/%2").arg(where).arg(modeOf(core, status), 2, 16, QLatin1Char('0'));
}

// The classic program waits at irq_wait and fiq_wait with the interrupt unmasked; the first
// stop at each raises it from outside (the simulator target has no interrupt controller). Stops
// there are no handler stops (the handler returns to the wait, which then ends).
bool raiseAtWait(ARMSimulatorTargetInterface &t, const SimProgram &program, unsigned pc, unsigned &raised)
{
    for (const int line : {0, 1}) {
        const auto wait = program.symbols.find(line == 0 ? "irq_wait" : "fiq_wait");
        if (wait == program.symbols.end() || pc != wait->second)
            continue;
        if (!(raised & (1u << line)))
            t.raiseInterrupt(line);
        raised |= 1u << line;
        return true;
    }
    return false;
}

// The handler stops of go from stop to stop with execution breakpoints on the labels (and
// the waits), or of single steps each followed by the same test by hand.
QStringList simStops(const HandlerProgram &h, const SimCore &core, const SimProgram &program, bool singleSteps)
{
    SimSession session(core);
    session.connect();
    session.download(program);
    ARMSimulatorTargetInterface &t = *session.target;
    std::vector<unsigned> breaks;
    for (const QString &name : h.stops)
        breaks.push_back(program.symbol(name.toLatin1().constData()) & ~1u);
    for (const char *wait : {"irq_wait", "fiq_wait"})
        if (program.symbols.count(wait))
            breaks.push_back(program.symbol(wait));
    const unsigned width = core.cortexM ? 2 : 4;
    if (!singleSteps)
        for (const unsigned address : breaks)
            t.addBreakpoint(address, width, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution, false);
    const unsigned finished = program.symbol("finished") & ~1u;
    QStringList stops;
    unsigned raised = 0;
    for (int turns = 0; stops.size() < 20 && turns < 200000; ++turns) {
        if (singleSteps)
            t.step();
        else if (!t.gowait(1000))
            break;
        const unsigned pc = session.registers().getPC() & ~1u;
        if (std::find(breaks.begin(), breaks.end(), pc) == breaks.end() || raiseAtWait(t, program, pc, raised))
            continue;
        stops << stopText(h, core, program, pc,
                          session.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(16)));
        if (pc == finished)
            break;
    }
    return stops;
}

void PrintTo(const HandlerProgram &h, std::ostream *out)
{
    *out << h.core;
}

class ExceptionEntryBreakpoints : public ::testing::TestWithParam<HandlerProgram>
{
};

} // namespace

TEST_P(ExceptionEntryBreakpoints, HandlersStopAsSingleStepsAndGdbOnQemuStop)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const HandlerProgram &h = GetParam();
    const SimCore &core = simCore(h.core);
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, h.sources, QStringLiteral("p"), h.ownStartup);
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    // Each handler once, in the mode of its exception, then the exit.
    const QStringList stepped = simStops(h, core, program, true);
    EXPECT_EQ(stepped.join(' ').toStdString(), h.expected);
    EXPECT_EQ(simStops(h, core, program, false), stepped);

    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const char *status = core.cortexM ? "$xpsr" : "$cpsr";
    QString script = QString::fromLatin1(h.qemuPreamble);
    for (const QString &name : h.qemuStops)
        script += QStringLiteral("break *%1\n").arg(name);
    script += QStringLiteral("set $n = 0\nwhile $n < 20\n  continue\n  printf \"STOP %08x %08x\\n\", $pc, %1\n"
                             "  if $pc == ((unsigned)&finished & ~1)\n    set $n = 100\n  end\n  set $n = $n + 1\nend\n")
                  .arg(QLatin1String(status));
    writeFile(dir.filePath("stops.gdb"), script.toLatin1());
    QString error;
    const QByteArray out = runUnderQemu(core, program, {"source " + dir.filePath("stops.gdb")}, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList qemu;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("STOP "))
            qemu << stopText(h, core, program, line.mid(5, 8).toUInt(nullptr, 16), line.mid(14).toUInt(nullptr, 16));
    QStringList ours = stepped;
    ours.removeIf([&](const QString &s) { return !h.qemuStops.contains(s.section(QLatin1Char('/'), 0, 0)); });
    EXPECT_EQ(ours.join(' ').toStdString(), qemu.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cores, ExceptionEntryBreakpoints,
                         ::testing::Values(classic("ARM7TDMI"), classic("ARM926EJS"), classic("ARM1136JS"),
                                           cortexM("CortexM3"), cortexM("CortexM4")),
                         [](const auto &info) { return std::string(info.param.core); });
