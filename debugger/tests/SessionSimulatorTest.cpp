// A scripted debugging session on the simulator target against the same script through
// gdb-multiarch on qemu-system-arm: the same breakpoints (functions and lines), 24 stops in
// order, and at each the stop pc, function, file and line and every frame of the backtrace,
// modulo the rows of the known-differences file, each of which must still be seen.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

// One session on the simulator target: function and line breakpoints, then each of gdb's stops
// in order, compared frame by frame. A stop at another row of a line than its first (gdb
// breaks at its first address only) is noted as "line-rows", which no known-differences file
// holds any more: a line breakpoint has one location per function.
void runSession(const SimCore &core, const QString &elf, const QString &source, const QStringList &functions,
                const QList<int> &lines, const QString &startPoint, const std::vector<StopRecord> &theirs,
                const QString &differences)
{
    SimSession sim(core);
    sim.connect();
    download(*sim.target, elf);
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    for (const QString &function : functions)
        ASSERT_NE(debugger.setBreakpoint(ExpressionContext{}, function, QString(), 0, false, false, "Stop", QString()),
                  nullptr);
    std::set<unsigned> otherRows;
    for (int line : lines) {
        ASSERT_NE(debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, "Stop", QString()), nullptr);
        std::vector<unsigned long> addresses;
        debugger.mapSourceLine(QString(), Path(source), line, addresses);
        std::sort(addresses.begin(), addresses.end());
        otherRows.insert(addresses.begin() + 1, addresses.end());
    }

    std::set<QString> seen;
    bool stopped = debugger.start(startPoint, false);
    for (size_t n = 0; n < theirs.size(); ++n) {
        SCOPED_TRACE(QStringLiteral("stop %1 (gdb at 0x%2)").arg(n).arg(theirs[n].pc, 0, 16).toStdString());
        for (int passes = 0; passes < 100; ++passes) {
            for (int polls = 0; !stopped && polls < 10; ++polls)
                stopped = debugger.isStopped();
            ASSERT_TRUE(stopped);
            if (!otherRows.count(sim.target->registers2()->getPC()))
                break;
            seen.insert("line-rows");
            stopped = false;
            debugger.go();
        }
        ASSERT_FALSE(debugger.lastMatchedBreakpoints().empty());
        const QString top = theirs[n].frames.front().function;
        compareFrames(theirs[n], framesOf(debugger), seen, functions.contains(top) ? top : QString());
        stopped = false;
        debugger.go();
    }
    checkDifferences(differences, seen);
}

} // namespace

TEST(SessionSimulator, CortexM3SessionAgreesWithGdbOnQemu)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const int fibRecurse = lineOf("cm3.c", "fib-recurse");
    const int accumulateCount = lineOf("cm3.c", "accumulate-count");
    const std::vector<StopRecord> theirs = recordWithGdb(
        elf, cortexM3Board(),
        {"break leaf", QStringLiteral("break cm3.c:%1").arg(fibRecurse), "break irq_work",
         QStringLiteral("break cm3.c:%1").arg(accumulateCount)},
        24);
    ASSERT_EQ(theirs.size(), 24u);
    runSession(simCore("CortexM3"), elf, QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c"), {"leaf", "irq_work"},
               {fibRecurse, accumulateCount}, QString(), theirs,
               QStringLiteral(DRAVO_TEST_DATA "/session/cm3.differences"));
}

TEST(SessionSimulator, ARM7SessionAgreesWithGdbOnQemu)
{
    RegisterModel model(true);
    const QString elf = program("arm7");
    ASSERT_FALSE(elf.isEmpty());
    const int recurse = lineOf("arm7.c", "thumb-recurse");
    const int middle = lineOf("arm7.c", "arm-middle");
    const int afterRaise = lineOf("arm7.c", "after-raise");
    Board board{QStringLiteral("versatilepb"), QStringLiteral("arm926"), 0, 0,
                QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 sp lr pc cpsr")};
    const std::vector<StopRecord> theirs = recordWithGdb(
        elf, board,
        {"break thumb_leaf", QStringLiteral("break arm7.c:%1").arg(recurse),
         QStringLiteral("break arm7.c:%1").arg(middle), QStringLiteral("break arm7.c:%1").arg(afterRaise)},
        14);
    ASSERT_EQ(theirs.size(), 14u);
    runSession(simCore("ARM7TDMI"), elf, QStringLiteral(DRAVO_TEST_DATA "/session/arm7.c"), {"thumb_leaf"},
               {recurse, middle, afterRaise}, QStringLiteral("0x0"), theirs,
               QStringLiteral(DRAVO_TEST_DATA "/session/arm7.differences"));
}

// The classic exception frames on the simulator: an IRQ raised from outside while main runs,
// and the data abort of a load the memory refuses, each unwound to the interrupted function.
TEST(SessionSimulator, ARM7IrqAndDataAbortUnwindToTheInterruptedFunction)
{
    RegisterModel model(true);
    const QString elf = program("arm7");
    ASSERT_FALSE(elf.isEmpty());
    SimSession sim(simCore("ARM7TDMI"));
    sim.connect();
    download(*sim.target, elf);
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    const Path source(QStringLiteral(DRAVO_TEST_DATA "/session/arm7.c"));

    // Into thumb_leaf, then an IRQ: the handler's function is called from the IRQ entry, which
    // returns to where thumb_leaf was interrupted.
    ASSERT_NE(debugger.setBreakpoint(ExpressionContext{}, "thumb_leaf", "Execute", 0, false, false, "Stop", QString()),
              nullptr);
    EXPECT_FALSE(debugger.start(QStringLiteral("0x0"), false));
    bool stopped = false;
    for (int polls = 0; !stopped && polls < 10; ++polls)
        stopped = debugger.isStopped();
    ASSERT_TRUE(stopped);
    debugger.clearBreakpoint(nullptr);
    for (ARMBreakpoint *b : ARMBreakpoints::Set(sim.target->allBreakpoints()))
        sim.target->removeBreakpoint(b);
    // After the handler's first instruction, which turns lr_irq into the return address.
    const unsigned handler = debugger.getElfDwarfFile(0u)->elfFile->findSymbol("irq_handler")->value();
    ASSERT_NE(debugger.createBreakpoint(false, ARMDebugger::Execute, handler + 4, 1, 0, 0xFFFFFFFF, false, 0, false,
                                        "Stop"),
              nullptr);
    sim.target->raiseInterrupt(0);
    debugger.go();
    stopped = false;
    for (int polls = 0; !stopped && polls < 10; ++polls)
        stopped = debugger.isStopped();
    ASSERT_TRUE(stopped);
    std::vector<FrameRecord> frames = framesOf(debugger);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].function, "irq_handler");
    EXPECT_EQ(frames[1].function, "thumb_leaf");
    EXPECT_EQ(frames[2].function, "arm_middle");
    EXPECT_EQ(frames[2].line, lineOf("arm7.c", "arm-middle"));

    // The load from 0xF0000000 aborts: the abort handler's caller is the load's line.
    for (ARMBreakpoint *b : ARMBreakpoints::Set(sim.target->allBreakpoints()))
        sim.target->removeBreakpoint(b);
    ASSERT_NE(debugger.setBreakpoint(ExpressionContext{}, "dabort_handler", "Execute", 0, false, false, "Stop",
                                     QString()),
              nullptr);
    debugger.go();
    stopped = false;
    for (int polls = 0; !stopped && polls < 10; ++polls)
        stopped = debugger.isStopped();
    ASSERT_TRUE(stopped);
    frames = framesOf(debugger);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].function, "dabort_handler");
    EXPECT_EQ(frames[1].function, "touch_nothing");
    EXPECT_EQ(frames[1].line, lineOf("arm7.c", "abort-load"));
    EXPECT_EQ(frames[2].function, "main");
    EXPECT_EQ(frames[1].file, source.fileName());
}
