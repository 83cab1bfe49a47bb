// The debugger's call stack and source positions at stops that gdb-multiarch reports on
// qemu-system-arm: the registers and RAM of each stop are put into a scripted target and the
// debugger's frames (function, file, line) must equal gdb's backtrace, modulo the rows of the
// known-differences file, each of which must still be seen.
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace session;

namespace {

// Puts a recorded Cortex-M stop into the target: flash from the program, RAM from the dump,
// the registers (the thread-mode stack is the main one).
void replay(ScriptedARMTarget &target, const QString &elf, const Board &board, const StopRecord &stop)
{
    target.memory.clear();
    loadImage(target, elf);
    target.setBytes(board.ramStart, stop.ram);
    ARMRegisters *r = target.registers2();
    static const char *const names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
                                        "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
    for (unsigned i = 0; i < 16; ++i)
        r->setRegister(ARMRegisters::Register(i), stop.registers.at(names[i]));
    r->setRegister(ARMRegisters::cpsr, stop.registers.at("xpsr"));
    r->setRegister(ARMRegisters::sp_main, stop.registers.at("sp"));
    r->setRegister(ARMRegisters::cfbp, 0);
}

} // namespace

TEST(SessionReplay, CortexM3FramesAgreeWithGdbAtEachStop)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const Board board = cortexM3Board();
    const QStringList breaks = {
        "break leaf",
        QStringLiteral("break cm3.c:%1").arg(lineOf("cm3.c", "fib-recurse")),
        "break irq_work",
        QStringLiteral("break cm3.c:%1").arg(lineOf("cm3.c", "accumulate-count")),
    };
    const std::vector<StopRecord> stops = recordWithGdb(elf, board, breaks, 24);
    ASSERT_EQ(stops.size(), 24u);

    const auto differences = knownDifferences(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.differences"));
    std::set<QString> seen;

    RecordingDebuggerHelper helper;
    ScriptedARMTarget target;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    debugger.loadSymbols(Path(elf), 0);

    // Breakpoints on functions: past the prologue, where gdb's stop.
    for (const char *function : {"leaf", "irq_work"}) {
        DebuggerBreakpoint *b = debugger.setBreakpoint(ExpressionContext{}, function, QString(), 0, false, false,
                                                       "Stop", QString());
        ASSERT_NE(b, nullptr);
        const unsigned ours = static_cast<ARMRangedBreakpoint *>(b)->m_address;
        for (const StopRecord &stop : stops)
            if (bareName(stop.frames.front().function) == QLatin1String(function))
                EXPECT_EQ(stop.pc, ours) << function;
        debugger.clearBreakpoint(b);
    }

    bool sawHandler = false;
    for (size_t n = 0; n < stops.size(); ++n) {
        const StopRecord &stop = stops[n];
        SCOPED_TRACE(QStringLiteral("stop %1 at 0x%2").arg(n).arg(stop.pc, 0, 16).toStdString());
        replay(target, elf, board, stop);
        debugger.locate();
        const std::vector<FrameRecord> ours = framesOf(debugger);

        // Line breakpoints: gdb's stop address is one of the line's addresses.
        const FrameRecord &top = stop.frames.front();
        if (top.function != QLatin1String("leaf") && top.function != QLatin1String("irq_work")) {
            std::vector<unsigned long> addresses;
            ASSERT_TRUE(debugger.mapSourceLine(QString(), Path(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c")),
                                               top.line, addresses));
            EXPECT_NE(std::find(addresses.begin(), addresses.end(), stop.pc), addresses.end());
        }

        compareFrames(stop, ours, seen);
        for (const FrameRecord &f : stop.frames)
            sawHandler = sawHandler || f.signal;
    }
    EXPECT_TRUE(sawHandler) << "no stop inside the exception handler";
    for (const auto &[row, reason] : differences)
        EXPECT_TRUE(seen.count(row)) << "known difference no longer seen: " << row.toStdString();
    for (const QString &s : seen)
        EXPECT_TRUE(differences.count(s)) << "difference not in the known-differences file: " << s.toStdString();
}
