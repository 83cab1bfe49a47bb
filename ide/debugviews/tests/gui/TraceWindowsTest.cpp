// The trace and execution count windows offscreen over the debugger stopped on the simulator
// target: rows of every entry, the numeric orders, the context menu's recording switch and its
// session element, a click moving the views to an address; rendered to PNG pictures.
#include "debugger/symdbgif.h"
#include "foundation/UserData.h"
#include "ide/debugviews/gui/TraceWindows.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "arm/target/ARMSimulatorTargetInterface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

class TraceWindowsTest : public WindowsTest
{
protected:
    void render(QWidget *w, const QString &name) { WindowsTest::render(w, name, QSize(560, 300)); }
};

QAction *menuEntry(OmbrelPopupMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

TEST_F(TraceWindowsTest, TraceAndCountsFollowTheStop)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")}; // reached twice
    ASSERT_TRUE(s.stopped);
    SymbolicDebuggerInterface *d = &s.sim->debugger;

    TraceWindow trace(nullptr);
    EXPECT_EQ(trace.dockSite("Debug"), "DockBottom");
    // A session saying "No" switches recording off at the next debug start.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray("<TraceWindow><Trace enabled=\"No\"/></TraceWindow>")));
    QDomElement root = doc.documentElement();
    trace.loadSession(doc, root);
    trace.start(nullptr, QString());
    EXPECT_FALSE(d->getTraceEnabled());
    OmbrelPopupMenu *menu = trace.buildContextMenu();
    ASSERT_NE(menuEntry(menu, "trace-enabled"), nullptr);
    EXPECT_FALSE(menuEntry(menu, "trace-enabled")->isChecked());
    menuEntry(menu, "trace-enabled")->trigger();
    delete menu;
    EXPECT_TRUE(d->getTraceEnabled());
    QDomDocument saved;
    QDomElement element = saved.createElement("TraceWindow");
    saved.appendChild(element);
    trace.saveSession(saved, element);
    EXPECT_EQ(saved.toString(-1), "<TraceWindow><Trace enabled=\"Yes\"/></TraceWindow>");

    // Run on to the next stop with recording on.
    s.host.setState(DebugViewsHost::Running);
    ASSERT_TRUE(s.next());
    s.host.setState(DebugViewsHost::Stopped);
    trace.update();
    OmbrelListView *list = trace.list();
    ASSERT_GT(list->topLevelItemCount(), 10);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::number(list->topLevelItemCount() - 1)) << "newest first";
    EXPECT_EQ(list->currentItem()->text(0), QString::number(list->topLevelItemCount() - 1));
    list->sortByColumn(2, Qt::AscendingOrder);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ASSERT_EQ(list->topLevelItem(i)->text(0).toInt(), i) << "any column sorts by entry";
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ASSERT_EQ(list->topLevelItem(i)->text(3), "0") << "the simulator reports no ticks";
    list->sortByColumn(0, Qt::DescendingOrder);
    render(&trace, QStringLiteral("trace"));

    // A click moves the views to that address while stopped.
    s.host.records.clear();
    QTreeWidgetItem *row = list->topLevelItem(5);
    trace.gotoSource(row);
    ASSERT_EQ(s.host.records.size(), 1);
    EXPECT_EQ(s.host.records[0].what, "updateDebugState");
    EXPECT_EQ(d->numcalls(), 1);
    EXPECT_EQ(row->text(1), d->formatPC(static_cast<TraceListItem *>(row)->address()));

    ExecutionCountWindow counts(nullptr);
    counts.update();
    OmbrelListView *c = counts.list();
    ASSERT_GT(c->topLevelItemCount(), 10);
    for (int i = 1; i < c->topLevelItemCount(); ++i)
        ASSERT_GE(c->topLevelItem(i - 1)->text(0).toUInt(), c->topLevelItem(i)->text(0).toUInt())
            << "highest count first, by number";
    c->sortByColumn(1, Qt::AscendingOrder);
    for (int i = 1; i < c->topLevelItemCount(); ++i)
        ASSERT_LT(static_cast<TraceListItem *>(c->topLevelItem(i - 1))->address(),
                  static_cast<TraceListItem *>(c->topLevelItem(i))->address());
    c->sortByColumn(0, Qt::DescendingOrder);
    render(&counts, QStringLiteral("execution-counts"));

    trace.reset();
    counts.reset();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(c->topLevelItemCount(), 0);
}

// After go on the ARM926EJ-S (whose runs make blocks of ARM-state code, and chains of them,
// with the trace and the counts kept), the windows show at each arrival at a breakpoint what a
// simulator that single-steps the same program to the same arrival recorded: the trace entry
// by entry in its order, every address's count. Four arrivals, each one's views read.
TEST_F(TraceWindowsTest, AfterGoOnTheARM926TheWindowsShowWhatSingleStepsRecorded)
{
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/ide/debugviews/tests/data/views.arm926.c");
    const QString elf = session::sessionProgram(
        QStringLiteral("debugviews-arm926"),
        {QStringLiteral("../../../ide/debugviews/tests/data/views.arm926.c"), QStringLiteral("session/arm7_vectors.S")},
        session::Core::Arm7, "-O1");
    ASSERT_FALSE(elf.isEmpty());
    session::SimulatorDebugSession ours("ARM926EJS", elf), steps("ARM926EJS", elf);
    const int line = session::lineIn(source, QStringLiteral("round done"));
    ASSERT_GT(line, 0);
    ASSERT_NE(ours.debugger.setBreakpoint(QString(), Path(source), line, 0, false, false, "Stop", QString()), nullptr);
    DebugViewsHost host;
    host.setDebugger(&ours.debugger);
    host.setTargetConnected(true);
    setDebugViewsHost(&host);
    TraceWindow trace(nullptr);
    ExecutionCountWindow counts(nullptr);
    trace.start(nullptr, QString());
    ASSERT_TRUE(ours.debugger.getTraceEnabled());
    ARMSimulatorTargetInterface &reference = *steps.sim.target;
    reference.setTraceEnabled(true);
    reference.simulator()->m_countEnabled = true;
    for (int arrival = 1; arrival <= 4; ++arrival) {
        SCOPED_TRACE(arrival);
        host.setState(DebugViewsHost::Running);
        ASSERT_TRUE(ours.resume(arrival == 1));
        host.setState(DebugViewsHost::Stopped);
        host.setCall(0);
        const unsigned at = ours.sim.registers().getPC() & ~1u;
        // The single steps to the same arrival.
        for (int n = 0; n < 1000000; ++n) {
            reference.step();
            if ((steps.sim.registers().getPC() & ~1u) == at)
                break;
        }
        ASSERT_EQ(steps.sim.registers().getPC() & ~1u, at);
        ASSERT_EQ(reference.cycleCount(), ours.sim.target->cycleCount());

        trace.update();
        counts.update();
        const ARMInstructionSetSimulatorWithRegisters &sim = *reference.simulator();
        // The trace: oldest first by entry number.
        OmbrelListView *list = trace.list();
        std::vector<unsigned> shown(std::size_t(list->topLevelItemCount()));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            auto *row = static_cast<TraceListItem *>(list->topLevelItem(i));
            const unsigned entry = row->text(0).toUInt();
            ASSERT_LT(entry, shown.size());
            shown[entry] = row->address();
        }
        std::vector<unsigned> stepped;
        for (const std::uint32_t key : sim.m_trace.toList())
            stepped.push_back(key & ~1u);
        if (arrival > 1) {
            ASSERT_GT(reference.cycleCount(), 10000u * unsigned(arrival - 1)) << "a round of calls and loops ran";
            ASSERT_EQ(stepped.size(), std::size_t(sim.m_traceDepth)) << "the ring is full";
        }
        EXPECT_EQ(shown, stepped);
        // The counts, address by address.
        std::map<unsigned, unsigned> countsShown, countsStepped;
        for (int i = 0; i < counts.list()->topLevelItemCount(); ++i) {
            auto *row = static_cast<TraceListItem *>(counts.list()->topLevelItem(i));
            countsShown[row->address()] = row->text(0).toUInt();
        }
        for (const auto &[key, count] : sim.m_counts.toMap())
            countsStepped[key & ~1u] += count;
        EXPECT_EQ(countsShown, countsStepped);
    }
    setDebugViewsHost(nullptr);
}

} // namespace
