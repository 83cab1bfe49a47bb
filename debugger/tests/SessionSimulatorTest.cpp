// A scripted debugging session on the simulator target against the same script through
// gdb-multiarch on qemu-system-arm: the same breakpoints (functions and lines), 24 stops in
// order, and at each the stop pc, function, file and line and every frame of the backtrace,
// modulo the rows of the known-differences file, each of which must still be seen.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/ARMDebugger.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

// Writes the program's loadable segments through the target, then resets the core.
void download(ARMSimulatorTargetInterface &target, const QString &elf)
{
    ScriptedARMTarget image;
    loadImage(image, elf);
    for (const auto &[address, byte] : image.memory)
        target.pokeByte(address, byte);
    target.reset(true, false);
}

} // namespace

TEST(SessionSimulator, CortexM3SessionAgreesWithGdbOnQemu)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_TEST_DATA "/session/cm3.c");
    const int fibRecurse = lineOf("cm3.c", "fib-recurse");
    const int accumulateCount = lineOf("cm3.c", "accumulate-count");
    const std::vector<StopRecord> theirs = recordWithGdb(
        elf, cortexM3Board(),
        {"break leaf", QStringLiteral("break cm3.c:%1").arg(fibRecurse), "break irq_work",
         QStringLiteral("break cm3.c:%1").arg(accumulateCount)},
        24);
    ASSERT_EQ(theirs.size(), 24u);

    SimSession sim(simCore("CortexM3"));
    sim.connect();
    download(*sim.target, elf);

    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    for (const char *function : {"leaf", "irq_work"})
        ASSERT_NE(debugger.setBreakpoint(ExpressionContext{}, function, QString(), 0, false, false, "Stop", QString()),
                  nullptr);
    // gdb breaks at a line's first address; the debugger at every row of the line: stops at
    // the others are passed over here.
    std::set<unsigned> otherRows;
    for (int line : {fibRecurse, accumulateCount}) {
        ASSERT_NE(debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, "Stop", QString()), nullptr);
        std::vector<unsigned long> addresses;
        debugger.mapSourceLine(QString(), Path(source), line, addresses);
        std::sort(addresses.begin(), addresses.end());
        otherRows.insert(addresses.begin() + 1, addresses.end());
    }

    std::set<QString> seen;
    bool stopped = debugger.start(QString(), false);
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
        const bool atFunction = top == QLatin1String("leaf") || top == QLatin1String("irq_work");
        compareFrames(theirs[n], framesOf(debugger), seen, atFunction ? top : QString());
        stopped = false;
        debugger.go();
    }
    const auto differences = knownDifferences(QStringLiteral(DRAVO_TEST_DATA "/session/cm3.differences"));
    for (const auto &[row, reason] : differences)
        EXPECT_TRUE(seen.count(row)) << "known difference no longer seen: " << row.toStdString();
    for (const QString &s : seen)
        EXPECT_TRUE(differences.count(s)) << "difference not in the known-differences file: " << s.toStdString();
}
