// The breakpoint that catches a classic core's semihosting exit at the SWI vector (the one
// dravoload -debug and the IDE plant, not shown to the user) changes nothing the user sees of a
// program with SWI handlers of its own: a temporary breakpoint in the handler (dravoload's
// -break) and a plain one further on stop where gdb stops on qemu-system-arm, and a step over
// the supervisor call ends where gdb's next ends. Without the catch the same session stops
// alike.
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/SemihostingExit.h"
#include "debugger/tests/SessionSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

QString stopText(session::SimulatorDebugSession &s)
{
    ARMRegisters &r = *s.sim.target->registers2();
    return QStringLiteral("%1/%2").arg(r.getPC(), 8, 16, QLatin1Char('0')).arg(r.getCurrentMode(), 2, 16, QLatin1Char('0'));
}

// The program's stops: a temporary breakpoint in the SWI handler and a breakpoint in the
// undefined-instruction handler, each run to from the entry; then, from a breakpoint on the
// supervisor call, one step over its line.
QStringList ourStops(const QString &elf, bool withCatch)
{
    QStringList stops;
    session::SimulatorDebugSession s("ARM7TDMI", elf);
    if (withCatch) {
        EXPECT_TRUE(semihosting::catchSWIByBreakpoint(&s.debugger, s.sim.target.get()));
    }
    EXPECT_NE(s.debugger.setBreakpoint(ExpressionContext{}, "swi_mid", QString(), 0, true, true, QString(), QString()),
              nullptr);
    EXPECT_NE(s.debugger.setBreakpoint(ExpressionContext{}, "undef_mid", QString(), 0, true, false, QString(), QString()),
              nullptr);
    if (!s.resume(true, QStringLiteral("0x0")))
        return stops << "no stop";
    stops << stopText(s);
    if (!s.resume(false))
        return stops << "no stop";
    stops << stopText(s);

    session::SimulatorDebugSession again("ARM7TDMI", elf);
    if (withCatch)
        semihosting::catchSWIByBreakpoint(&again.debugger, again.sim.target.get());
    EXPECT_NE(again.debugger.setBreakpoint(ExpressionContext{}, "0x70", QString(), 0, true, false, QString(), QString()),
              nullptr);
    if (!again.resume(true, QStringLiteral("0x0")))
        return stops << "no stop";
    stops << stopText(again);
    again.debugger.stepover(false);
    bool stopped = false;
    for (int polls = 0; !stopped && polls < 10; ++polls)
        stopped = again.debugger.isStopped();
    stops << (stopped ? stopText(again) : QStringLiteral("no stop"));
    return stops;
}

} // namespace

TEST(SWIExitCatch, BreakpointsInTheProgramsHandlersAndStepsStopAsGdbOnQemuStops)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const SimCore &core = simCore("ARM7TDMI");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"handlers.S"}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    ASSERT_EQ(program.symbol("after_swi") - 4, 0x70u) << "the supervisor call moved";

    const QStringList plain = ourStops(program.elf, false);
    EXPECT_EQ(ourStops(program.elf, true), plain);

    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const QString script = dir.filePath("swi.gdb");
    writeFile(script, "set var *(int*)&versatile_board = 1\n"
                      "tbreak *swi_mid\nbreak *undef_mid\n"
                      "continue\nprintf \"STOP %08x/%02x\\n\", $pc, $cpsr & 0x1f\n"
                      "continue\nprintf \"STOP %08x/%02x\\n\", $pc, $cpsr & 0x1f\n");
    const QString stepScript = dir.filePath("step.gdb");
    writeFile(stepScript, "set var *(int*)&versatile_board = 1\nbreak *0x70\n"
                          "continue\nprintf \"STOP %08x/%02x\\n\", $pc, $cpsr & 0x1f\n"
                          "next\nprintf \"STOP %08x/%02x\\n\", $pc, $cpsr & 0x1f\n");
    QStringList gdb;
    for (const QString &s : {script, stepScript}) {
        QString error;
        const QByteArray out = runUnderQemu(core, program, {"source " + s}, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("STOP "))
                gdb << QString::fromLatin1(line.mid(5));
    }
    EXPECT_EQ(plain.join(' ').toStdString(), gdb.join(' ').toStdString());
}
