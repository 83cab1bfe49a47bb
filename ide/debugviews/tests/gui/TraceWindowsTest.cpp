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

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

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

} // namespace
