/*
 * Fills two docked debugger lists, one from the recorded trace and one from the execution counts,
 * with the row data read through tracerows. An update empties the list, stops there if no target
 * is connected, and otherwise builds the rows and inserts them in bulk with sorting off. Clicking
 * a row asks the debugger to locate its address and then refreshes the debug state, with
 * m_viewsUpdate held false so that the clicked list does not rebuild itself. The wanted recording
 * state lives in m_traceEnabled, which the session loads and saves and start() passes to the
 * debugger.
 */
#include "ide/debugviews/gui/TraceWindows.h"

#include "debugger/symdbgif.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// A null pointer gives an empty pixmap, so a window can be built without its image.
QPixmap pixmapOf(QPixmap *p)
{
    return p ? *p : QPixmap();
}

OmbrelListView *makeList(QWidget *window, QVBoxLayout *layout, const QStringList &columns)
{
    auto *list = new OmbrelListView(window);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setUniformRowHeights(true);
    // The columns follow their contents; the last one is then stretched over the width left.
    for (int c = 0; c < columns.size(); ++c)
        list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    list->setSortingEnabled(true);
    // Column 0 descending puts the highest entry number or count on top until the user picks
    // another column.
    list->sortByColumn(0, Qt::DescendingOrder);
    layout->addWidget(list, 0);
    // Focus given to the window goes to the list, so the keyboard works there at once.
    window->setFocusProxy(list);
    return list;
}

} // namespace

// The item is not put into the list here; update() collects the items and adds them together,
// which is why the parameter stays unused.
TraceListItem::TraceListItem(QTreeWidget *list, const TraceRow &row) : QTreeWidgetItem(TraceType), m_trace(row)
{
    for (int c = 0; c < 4; ++c)
        setText(c, row.text(c));
    Q_UNUSED(list);
}

TraceListItem::TraceListItem(QTreeWidget *list, const ExecutionCountRow &row)
    : QTreeWidgetItem(CountType), m_count(row)
{
    // address() reads m_trace for both kinds of row, so the address of a count row is copied
    // there; without it gotoSource() would not get the row's address.
    m_trace.address = row.address;
    for (int c = 0; c < 3; ++c)
        setText(c, row.text(c));
    Q_UNUSED(list);
}

bool TraceListItem::operator<(const QTreeWidgetItem &other) const
{
    // The cast below is valid only between items of this class, so an item of another type is
    // compared by Qt's own rule.
    if (other.type() != type())
        return QTreeWidgetItem::operator<(other);
    const auto &o = static_cast<const TraceListItem &>(other);
    // An item outside a tree has no sort column and is compared by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (type() == TraceType)
        return tracerows::compare(m_trace, o.m_trace, column) < 0;
    return tracerows::compare(m_count, o.m_count, column) < 0;
}

// ---------------------------------------------------------------------------------------------

TraceWindow::TraceWindow(QWidget *parent)
    : DisplayWindow(tr("Execution &Trace"), pixmapOf(getDebugTracePixmap()), QStringLiteral("ExecutionTraceWindow"),
                    parent, QStringLiteral("$ide_trace_window"), Qt::WindowFlags(), true)
{
    m_list = makeList(this, frameLayout(), {tr("Entry"), tr("Address"), tr("Description"), tr("Ticks")});
    connect(m_list, &QTreeWidget::itemClicked, this, &TraceWindow::gotoSource);
}

// The perspective makes no difference: the site is the bottom dock in all of them.
QString TraceWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

void TraceWindow::update()
{
    // False while gotoSource() runs. Returning before clear() keeps the clicked item alive and the
    // list where the user left it.
    if (!m_viewsUpdate)
        return;
    // Cleared before the connection is checked, so that no rows of an earlier stop remain once the
    // target is gone.
    m_list->clear();
    DebugViewsHost *host = debugViewsHostInstance();
    if (!host->targetIsConnected())
        return;
    // Built off the list and inserted in one step: a 16k-entry buffer at every stop.
    const std::vector<TraceRow> rows = tracerows::readTrace(host->debugger());
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const TraceRow &r : rows)
        items << new TraceListItem(m_list, r);
    // With sorting on, the rows would be placed in order as they arrive. Switching it back on
    // sorts once, by the column and direction the header still shows.
    m_list->setSortingEnabled(false);
    m_list->addTopLevelItems(items);
    m_list->setSortingEnabled(true);
    if (!items.isEmpty()) {
        // Sorting moves rows but not the pointers in items, so this is still the row read last,
        // wherever the sort has put it.
        m_list->setCurrentItem(items.last());
        m_list->scrollToItem(items.last());
    }
}

void TraceWindow::addClientMenuEntries(OmbrelPopupMenu *menu)
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    QAction *enabled = menu->addAction(tr("Enabled"));
    enabled->setObjectName(QStringLiteral("trace-enabled"));
    enabled->setCheckable(true);
    // The check mark shows what the debugger reports, not m_traceEnabled. The connection is to
    // triggered, which setChecked() does not emit, so building the menu does not switch recording.
    enabled->setChecked(d && d->getTraceEnabled());
    connect(enabled, &QAction::triggered, this, &TraceWindow::toggleEnabled);
    menu->addSeparator();
    QAction *reset = menu->addAction(tr("Reset"));
    reset->setObjectName(QStringLiteral("trace-reset"));
    connect(reset, &QAction::triggered, this, &TraceWindow::resetTrace);
    menu->addSeparator();
}

void TraceWindow::toggleEnabled()
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    // The new state is the opposite of what the debugger reports: if it is recording,
    // m_traceEnabled becomes false and is then passed on.
    m_traceEnabled = !(d && d->getTraceEnabled());
    if (d)
        d->setTraceEnabled(m_traceEnabled);
}

void TraceWindow::resetTrace()
{
    if (SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger())
        d->resetTrace();
    // Reads the buffer again, so the list shows the state after the reset without waiting for the
    // next stop.
    update();
}

void TraceWindow::start(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::start(project, configuration);
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    // The debugger is brought to the state chosen earlier or loaded from the session, and is left
    // alone if it already agrees.
    if (d && d->getTraceEnabled() != m_traceEnabled)
        d->setTraceEnabled(m_traceEnabled);
}

void TraceWindow::reset()
{
    DisplayWindow::reset();
    m_list->clear();
    // m_traceEnabled is left as it is, so the user's choice carries over to the next start().
    m_viewsUpdate = true;
}

void TraceWindow::gotoSource(QTreeWidgetItem *item)
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    // Locating from the trace needs a stopped target; a click while it runs does nothing.
    if (!item || !d || !d->isStopped())
        return;
    d->locate(static_cast<TraceListItem *>(item)->address());
    m_viewsUpdate = false;
    debugViewsHostInstance()->updateDebugState();
    m_viewsUpdate = true;
}

void TraceWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    tracerows::saveTraceSession(document, element, m_traceEnabled);
}

void TraceWindow::loadSession(QDomDocument &, QDomElement &element)
{
    // Without a session element the present choice stays. A loaded value is just stored here and
    // reaches the debugger at the next start().
    if (!element.isNull())
        m_traceEnabled = tracerows::loadTraceSession(element, m_traceEnabled);
}

// ---------------------------------------------------------------------------------------------

ExecutionCountWindow::ExecutionCountWindow(QWidget *parent)
    : DisplayWindow(tr("E&xecution Counts"), pixmapOf(getDebugCountsPixmap()), QStringLiteral("ExecutionCountsWindow"),
                    parent, QStringLiteral("$ide_execution_count_window"), Qt::WindowFlags(), true)
{
    m_list = makeList(this, frameLayout(), {tr("Count"), tr("Address"), tr("Description")});
    connect(m_list, &QTreeWidget::itemClicked, this, &ExecutionCountWindow::gotoSource);
}

QString ExecutionCountWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

void ExecutionCountWindow::update()
{
    if (!m_viewsUpdate)
        return;
    m_list->clear();
    DebugViewsHost *host = debugViewsHostInstance();
    if (!host->targetIsConnected())
        return;
    QList<QTreeWidgetItem *> items;
    for (const ExecutionCountRow &r : tracerows::readExecutionCounts(host->debugger()))
        items << new TraceListItem(m_list, r);
    // One sort after the insertion, as in the trace window; no row is made current here.
    m_list->setSortingEnabled(false);
    m_list->addTopLevelItems(items);
    m_list->setSortingEnabled(true);
}

void ExecutionCountWindow::reset()
{
    DisplayWindow::reset();
    m_list->clear();
    m_viewsUpdate = true;
}

void ExecutionCountWindow::gotoSource(QTreeWidgetItem *item)
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    if (!item || !d)
        return;
    d->locate(static_cast<TraceListItem *>(item)->address());
    m_viewsUpdate = false;
    debugViewsHostInstance()->updateDebugState();
    m_viewsUpdate = true;
}
