/*
 * Runs a watch window: a list of user expressions that is evaluated on update and, at a chosen
 * rate, while the program runs. The frequency combo sets the timer's period; start() arms the
 * timer and reset() stops it but leaves the watches in place. A timer tick asks the host for a
 * round of reads and refreshes the rows, and the host's signal that the reads are done refreshes
 * them once more. Edits, removals, line shifts and session data are passed on to the view's
 * WatchTree, while two globals let other code reach the windows.
 */
#include "ide/debugviews/gui/WatchWindow.h"
#include "foundation/Seams.h"

#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/VariableTrees.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QDomElement>
#include <QTimer>
#include <QVBoxLayout>

WatchWindow *watchWindows[4] = {};
WatchWindow *activeWatchWindow = nullptr;

DRAVO_SEAM_OPTIONAL("activeWatchWindow", "debug views",
                    "follows the user: the Watch window last focused (the first at start), empty while none "
                    "exists",
                    [] { return activeWatchWindow != nullptr; });


namespace {

// The order must match the periods in periodOf(), which is indexed by the combo's position. The
// displayed text is also what the session stores as the chosen rate.
const char *const frequencies[] = {"Never",          "Twice a Second", "Each Second", "Two Seconds",
                                   "Three Seconds", "Four Seconds",   "Five Seconds"};

void addCommand(WidgetStrip *strip, const char *name)
{
    if (actions)
        if (OmbrelAction *a = actions->command(QLatin1String(name)))
            a->addTo(strip);
}

} // namespace

int WatchWindow::periodOf(int index)
{
    // Milliseconds by combo index: 1 gives 500 and 6 gives 5000. Index 0, the combo's -1 for no
    // selection and anything above 6 give 0, which callers take as no timer.
    static const int periods[] = {0, 500, 1000, 2000, 3000, 4000, 5000};
    return index > 0 && index < 7 ? periods[index] : 0;
}

WatchWindow::WatchWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true)
{
    m_view = new WatchVariableView(this);
    WidgetStrip *strip = toolbar();
    m_frequencyCombo = new OmbrelComboBox(strip, "watch-window-update-frequency-combo:flat");
    m_frequencyCombo->setToolTip(tr("Real time update frequency"));
    for (const char *f : frequencies)
        m_frequencyCombo->addItem(tr(f));
    strip->addWidget(m_frequencyCombo);
    // QComboBox sends activated only for a choice by the user, so setting the index from code, as
    // loadSession() does, does not start the timer.
    connect(m_frequencyCombo, qOverload<int>(&QComboBox::activated), this, &WatchWindow::comboActivated);
    strip->addSeparator();
    for (int a : {VariableView::Binary, VariableView::Octal, VariableView::Unsigned, VariableView::Hexadecimal})
        m_view->action(a)->addTo(strip);
    strip->addSeparator();
    for (int a : {VariableView::Decimal, VariableView::Character})
        m_view->action(a)->addTo(strip);
    strip->addSeparator();
    addCommand(strip, "DebugLocateMemory");
    strip->addSeparator();
    m_view->action(VariableView::SortByName)->addTo(strip);
    m_view->action(VariableView::SortByAddress)->addTo(strip);
    strip->addSeparator();
    addCommand(strip, "DebugRemoveFromWatch");
    addCommand(strip, "DebugWatchClearAll");
    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("watch-window-update-timer"));
    connect(m_updateTimer, &QTimer::timeout, this, &WatchWindow::timerUpdate);
    frameLayout()->addWidget(m_view, 100);
    setFocusProxy(m_view);
    ensureBlankItem();
}

WatchWindow::~WatchWindow()
{
    // Both globals hold plain pointers, so a window that goes away must take itself out of them or
    // they would dangle.
    if (activeWatchWindow == this)
        activeWatchWindow = nullptr;
    for (WatchWindow *&w : watchWindows)
        if (w == this)
            w = nullptr;
}

QString WatchWindow::dockSite(const QString &perspective) const
{
    return caption() == QLatin1String("Watch 1") && perspective == QLatin1String("Debug")
               ? QStringLiteral("*DockRightMiddle")
               : QStringLiteral("DockRightMiddle");
}

void WatchWindow::ensureBlankItem()
{
    m_view->watches().ensureBlankItem();
}

void WatchWindow::addWatch(const Path &file, int line, const QString &name, const QString &expression)
{
    m_view->watches().addWatch(file, line, name, expression);
}

void WatchWindow::removeWatch(const Path &, int, const QString &name)
{
    // Only the name decides; the file and line are ignored.
    m_view->watches().removeWatch(name);
}

void WatchWindow::update()
{
    // In any other state the rows keep what they show and the active window does not change.
    const int state = debugViewsHostInstance()->state();
    if (state != DebugViewsHost::Running && state != DebugViewsHost::Stopped)
        return;
    m_view->update(debugViewsHostInstance()->selectedFrame());
    activeWatchWindow = this;
}

void WatchWindow::comboActivated(int index)
{
    // Stopping first makes "Never" work: its period is 0, so the timer is not started again. Any
    // other choice restarts it with the new period.
    m_updateTimer->stop();
    if (const int period = periodOf(index))
        m_updateTimer->start(period);
}

void WatchWindow::start(ProjectElement *, const QString &)
{
    // start() can run once for each debugging session; without the unique connection every further
    // run would add another refresh per signal.
    connect(debugViewsHostInstance(), &DebugViewsHost::runningReadsDone, this, &WatchWindow::runningReadsDone,
            Qt::UniqueConnection);
    comboActivated(m_frequencyCombo->currentIndex());
}

void WatchWindow::timerUpdate()
{
    // While the program runs, a fresh look at it: over a probe the reads are made by the
    // target worker (one look out at a time; a period that comes meanwhile is skipped) and
    // the rows follow when they are read.
    DebugViewsHost *host = debugViewsHostInstance();
    // The state is tested first, so no reads are begun while the program is stopped. A false
    // answer from the host skips this tick, and the timer tries again after the next period.
    if (host->state() != DebugViewsHost::Stopped && host->beginRunningReads())
        m_view->update(nullptr);
}

void WatchWindow::runningReadsDone()
{
    // The host's signal reaches every started watch window, so one set to "Never" ignores it by
    // its idle timer. The state is tested again because the program may have stopped while the
    // reads were under way.
    if (m_updateTimer->isActive() && debugViewsHostInstance()->state() == DebugViewsHost::Running)
        m_view->update(nullptr);
}

void WatchWindow::reset()
{
    m_updateTimer->stop();
    m_view->watches().resetRows();
}

void WatchWindow::removeFromWatch()
{
    m_view->del();
}

void WatchWindow::clearAllWatches()
{
    m_view->watches().clearAllWatches();
}

void WatchWindow::editorLinesChanged(const Path &file, int line, int delta)
{
    // The tree takes a positive count either way: a delta of 3 inserts 3 lines, a delta of -2
    // deletes 2.
    if (delta > 0)
        m_view->watches().linesInserted(file, line, delta);
    else
        m_view->watches().linesDeleted(file, line, -delta);
}

void WatchWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    QDomElement watches = document.createElement(QStringLiteral("Watches"));
    watches.setAttribute(QStringLiteral("active"), activeWatchWindow == this ? QStringLiteral("1") : QStringLiteral("0"));
    watches.setAttribute(QStringLiteral("update"), m_frequencyCombo->currentText());
    m_view->watches().saveSession(document, watches);
    element.appendChild(watches);
}

void WatchWindow::loadSession(QDomDocument &, QDomElement &element)
{
    // Clearing first keeps the watches of the previous session from mixing with the loaded ones.
    m_view->watches().clear();
    const QDomElement watches = element.firstChildElement(QStringLiteral("Watches"));
    if (watches.isNull()) {
        ensureBlankItem();
        return;
    }
    // A stored "0" does not clear the global, so the order in which the windows load does not
    // matter.
    if (watches.attribute(QStringLiteral("active")) == QLatin1String("1"))
        activeWatchWindow = this;
    if (watches.hasAttribute(QStringLiteral("update"))) {
        // A text the combo does not know gives -1 and leaves the current rate. A known one only
        // moves the combo; the timer starts with it in start().
        const int index = m_frequencyCombo->findText(watches.attribute(QStringLiteral("update")));
        if (index >= 0)
            m_frequencyCombo->setCurrentIndex(index);
    }
    m_view->watches().loadSession(watches);
}
