// The trace and execution-count rows on the simulator target against qemu-system-arm's own
// log of the instructions it executed (-singlestep -d exec): the same program from reset to
// the same stop executes the same addresses as often, in the same order; and the rows' rules
// (tick differences, orders, the session element).
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/TraceRows.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <map>

using namespace session;

namespace {

// The pc of every instruction qemu executed outside [skipFrom, skipTo), in order, from reset
// until it reached that range (the program's final loop) and was stopped.
std::vector<unsigned> qemuExecuted(const QString &elf, unsigned skipFrom, unsigned skipTo)
{
    std::vector<unsigned> pcs;
    if (dravo::test::findTool("qemu-system-arm").isEmpty()) {
        ADD_FAILURE() << "qemu-system-arm is required (scripts/install-deps)";
        return pcs;
    }
    QTemporaryDir dir;
    const QString log = dir.filePath("exec.log");
    // The filter keeps the final loop, which runs until qemu is stopped, out of the log.
    const QString filter = QStringLiteral("0..0x%1,0x%2..0xffffffff").arg(skipFrom - 1, 0, 16).arg(skipTo, 0, 16);
    dravo::test::runTool("timeout", {"2", "qemu-system-arm", "-M", "lm3s6965evb", "-icount", "shift=0", "-singlestep",
                                     "-d", "exec,nochain", "-dfilter", filter, "-D", log, "-kernel", elf, "-nographic",
                                     "-monitor", "none", "-serial", "none"});
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "qemu wrote no log";
        return pcs;
    }
    // "Trace 0: 0x7f... [00800400/000001c6/00000110/ff020201] reset_handler"
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        const int open = line.indexOf('[');
        if (!line.startsWith("Trace") || open < 0)
            continue;
        const QList<QByteArray> fields = line.mid(open + 1).split('/');
        if (fields.size() >= 2)
            pcs.push_back(fields[1].toUInt(nullptr, 16));
    }
    return pcs;
}

TEST(TraceRowsOnTarget, CountsAndTraceAgreeWithQemu)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    SimulatorDebugSession run("CortexM3", elf);
    ElfSymbol *done = run.debugger.getElfDwarfFile(0u)->elfFile->findSymbol("fixture_done");
    ASSERT_NE(done, nullptr);
    const unsigned from = done->value() & ~1u, to = from + unsigned(done->entry->st_size);
    // The stop: the first arrival at raise_pendsv, before any exception (qemu -icount logs an
    // instruction again when it re-runs it for an I/O access or an exception entry, so the
    // comparison ends before the first of those).
    ElfSymbol *raise = run.debugger.getElfDwarfFile(0u)->elfFile->findSymbol("raise_pendsv");
    ASSERT_NE(raise, nullptr);
    const unsigned stop = raise->value() & ~1u;
    std::vector<unsigned> theirs = qemuExecuted(elf, from, to);
    const auto first = std::find(theirs.begin(), theirs.end(), stop);
    ASSERT_NE(first, theirs.end());
    theirs.erase(first, theirs.end());
    ASSERT_GT(theirs.size(), 100u);

    run.debugger.setTraceEnabled(true);
    ASSERT_NE(run.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("0x%1").arg(stop, 0, 16), QString(), 0,
                                         false, false, "Stop", QString()),
              nullptr);
    ASSERT_TRUE(run.resume(true));
    ASSERT_EQ(run.sim.target->registers2()->getPC(), stop);

    // Counts: every address outside the final function, as often as qemu ran it.
    std::map<unsigned, unsigned> qemuCounts, ourCounts;
    for (unsigned pc : theirs)
        ++qemuCounts[pc];
    // The simulator reports Thumb instructions' addresses with bit 0 set (the state bit); the
    // rows show the instruction's own address.
    for (const ExecutionCountRow &r : tracerows::readExecutionCounts(&run.debugger)) {
        const unsigned address = r.address;
        EXPECT_EQ(address & 1u, 0u);
        if (address >= from && address < to)
            continue;
        ourCounts[address] += r.count;
        EXPECT_EQ(r.addressText, run.debugger.formatPC(r.address));
        EXPECT_FALSE(r.description.isEmpty());
    }
    EXPECT_EQ(ourCounts, qemuCounts);

    // Trace: the same instructions in the same order, newest last.
    std::vector<unsigned> ours;
    for (const TraceRow &r : tracerows::readTrace(&run.debugger))
        if (r.address < from || r.address >= to)
            ours.push_back(r.address);
    ASSERT_FALSE(ours.empty()) << "the simulator recorded no trace";
    ASSERT_LE(ours.size(), theirs.size());
    const std::vector<unsigned> tail(theirs.end() - std::ptrdiff_t(ours.size()), theirs.end());
    EXPECT_EQ(ours, tail) << ours.size() << " of " << theirs.size();
}

// The ARM debugger reports no ticks; one that does, for the tick column.
class TickingDebugger : public ARMDebugger
{
public:
    using ARMDebugger::ARMDebugger;
    std::vector<std::pair<unsigned, unsigned>> entries; // address, ticks
    size_t at = 0;
    void iterateTrace() override { at = 0; }
    bool getTrace(unsigned &address, unsigned &ticks, QString &text) override
    {
        if (at >= entries.size())
            return false;
        address = entries[at].first;
        ticks = entries[at].second;
        text = QStringLiteral("nop");
        ++at;
        return true;
    }
};

TEST(TraceRows, TicksOrdersAndSession)
{
    RecordingDebuggerHelper helper;
    TickingDebugger d(&helper);
    struct Case {
        std::vector<unsigned> ticks;
        std::vector<int> differences;
    } cases[] = {
        {{100, 130, 175}, {0, 30, 45}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 50, 70}, {0, 0, 20}},
        {{0xFFFFFFF0u, 0x10}, {0, 0x20}},
    };
    for (const Case &c : cases) {
        d.entries.clear();
        for (unsigned t : c.ticks)
            d.entries.emplace_back(0x100, t);
        std::vector<int> got;
        unsigned entry = 0;
        for (const TraceRow &r : tracerows::readTrace(&d)) {
            got.push_back(r.tickDifference);
            EXPECT_EQ(r.entry, entry++);
            EXPECT_EQ(r.text(3), QString::number(r.tickDifference));
        }
        EXPECT_EQ(got, c.differences);
    }
    EXPECT_TRUE(tracerows::readTrace(nullptr).empty());

    // Orders: the trace by entry whatever the column; counts by count, or by address in
    // column 1, unsigned.
    TraceRow t1, t2;
    t1.entry = 1;
    t2.entry = 2;
    t1.address = 0xF0000000u;
    for (int column = 0; column < 4; ++column)
        EXPECT_LT(tracerows::compare(t1, t2, column), 0);
    ExecutionCountRow low, high;
    low.count = 5;
    low.address = 0xE0000000u;
    high.count = 0x80000000u;
    high.address = 0x100;
    EXPECT_LT(tracerows::compare(low, high, 0), 0);
    EXPECT_LT(tracerows::compare(low, high, 2), 0);
    EXPECT_GT(tracerows::compare(low, high, 1), 0);

    struct S {
        const char *xml;
        bool before, after;
    } sessions[] = {
        {"<TraceWindow><Trace enabled=\"No\"/></TraceWindow>", true, false},
        {"<TraceWindow><Trace enabled=\"Yes\"/></TraceWindow>", false, true},
        {"<TraceWindow/>", true, true},
        {"<TraceWindow><Trace/></TraceWindow>", false, false},
        {"<TraceWindow><Trace enabled=\"yes\"/></TraceWindow>", true, false},
    };
    for (const S &s : sessions) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QByteArray(s.xml)));
        EXPECT_EQ(tracerows::loadTraceSession(doc.documentElement(), s.before), s.after) << s.xml;
    }
    QDomDocument doc;
    QDomElement root = doc.createElement("TraceWindow");
    doc.appendChild(root);
    tracerows::saveTraceSession(doc, root, false);
    EXPECT_EQ(doc.toString(-1), "<TraceWindow><Trace enabled=\"No\"/></TraceWindow>");
}

} // namespace
