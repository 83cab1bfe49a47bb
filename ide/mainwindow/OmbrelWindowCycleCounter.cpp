// The cycle counter's and the interrupt sources' commands and what the window shows of them (the
// timer indicator, the raise command's menu). Their state is the target views'
// CounterAndInterrupts, which asks the window through the host installed as the part "cycle
// counter host".
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/ServiceScope.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/core/CounterAndInterrupts.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QActionGroup>
#include <QMenu>

// Links the cycle counter and interrupt commands to one CounterAndInterrupts object, and shows its
// results in the timer indicator and the raise command's menu. A command's slot calls m_counters,
// and m_counters answers through the host below, which looks up the current main window and
// forwards to its show and enable methods. makeCycleCounterCommands has to run before anything
// else here, since the slots use m_counters and the actions without a null check. A source's index
// in the list passed to showInterruptSources also identifies it in select and
// showSelectedInterrupt, so the order of m_interruptActions must match that list.
InterruptAction::InterruptAction(int number, const QString &text, const QIcon &iconSet, const QString &menuText,
                                 QObject *parent, const char *name)
    : OmbrelAction(text, iconSet, menuText, QKeySequence(), parent, name, true), m_number(number)
{
}

InterruptAction::InterruptAction(int number, QObject *parent, const char *name)
    : OmbrelAction(QString(), QString(), QKeySequence(), parent, name, true), m_number(number)
{
}

void DravoOmbrelWindow::makeCycleCounterCommands()
{
    // The slots connected below use this object without a check, so it is created before the first
    // connection is made.
    m_counters = std::make_unique<ide::targetviews::CounterAndInterrupts>();
    m_cycleReset = new OmbrelAction(QStringLiteral("Reset Cycle Counter"), QStringLiteral("&Reset Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterReset");
    m_cyclePause = new OmbrelAction(QStringLiteral("Pause Cycle Counter"), QStringLiteral("&Pause Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterPause");
    m_cycleStart = new OmbrelAction(QStringLiteral("Start Cycle Counter"), QStringLiteral("&Start Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterStart");
    // The three commands stay disabled until enableCycleCounterCommands is called with the states
    // they are to have.
    for (OmbrelAction *a : {m_cycleReset, m_cyclePause, m_cycleStart})
        a->setEnabled(false);
    connect(m_cycleReset, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterReset, Qt::UniqueConnection);
    connect(m_cyclePause, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterPause, Qt::UniqueConnection);
    connect(m_cycleStart, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterStart, Qt::UniqueConnection);
    connect(timerIndicator(), &TextIconLabel::contextMenuRequested, this, &DravoOmbrelWindow::cycleCounterMenuRequested,
            Qt::UniqueConnection);
    // The double click runs the slot directly and not through m_cycleReset, so the enabled state
    // of that action plays no part here.
    connect(timerIndicator(), &TextIconLabel::doubleClicked, this, &DravoOmbrelWindow::cycleCounterReset,
            Qt::UniqueConnection);

    m_raiseGroup = new QActionGroup(this);
    m_raiseGroup->setExclusive(true);
    // A menu that is already set is kept; showInterruptSources later empties and refills whichever
    // menu the action has.
    if (!raiseInterruptAction()->menu())
        raiseInterruptAction()->setMenu(new OmbrelPopupMenu(this));
    connect(raiseInterruptAction(), &OmbrelAction::activated, this, &DravoOmbrelWindow::interruptPressed,
            Qt::UniqueConnection);
    for (OmbrelAction *a : {enableInterruptsAction(), disableInterruptsAction()})
        connect(a, &QAction::toggled, this, &DravoOmbrelWindow::debugInterruptsClicked, Qt::UniqueConnection);
}

// 0 gives reset and 1 gives pause; any other value, not just 2, gives start.
OmbrelAction *DravoOmbrelWindow::cycleCounterAction(int which) const
{
    return which == 0 ? m_cycleReset : which == 1 ? m_cyclePause : m_cycleStart;
}

void DravoOmbrelWindow::cycleCounterReset()
{
    m_counters->reset();
}

void DravoOmbrelWindow::cycleCounterPause()
{
    m_counters->pause();
}

void DravoOmbrelWindow::cycleCounterStart()
{
    m_counters->start();
}

void DravoOmbrelWindow::cycleCounterMenuRequested(const QPoint &position)
{
    auto *menu = new OmbrelPopupMenu(this);
    menu->addAction(m_cycleStart);
    menu->addAction(m_cyclePause);
    menu->addAction(m_cycleReset);
    menu->removeAccelerators();
    // exec blocks until the menu closes, so the menu can be deleted right after it. The three
    // actions belong to the window and outlive the menu.
    menu->exec(position);
    delete menu;
}

void DravoOmbrelWindow::showCycleCount(const QString &text)
{
    timerIndicator()->setText(0, text);
    timerIndicator()->show();
}

void DravoOmbrelWindow::hideCycleCount()
{
    timerIndicator()->hide();
}

void DravoOmbrelWindow::enableCycleCounterCommands(bool reset, bool pause, bool start)
{
    // The actions are used unchecked, so makeCycleCounterCommands must have created them before
    // the host forwards a call to this method.
    m_cycleReset->setEnabled(reset);
    m_cyclePause->setEnabled(pause);
    m_cycleStart->setEnabled(start);
}

void DravoOmbrelWindow::registerInterruptSource(int number, const QString &name, const QString &description)
{
    m_counters->registerSource(number, name, description);
}

void DravoOmbrelWindow::clearInterruptSources()
{
    m_counters->clearSources();
}

void DravoOmbrelWindow::showInterruptSources(const QList<ide::targetviews::InterruptSource> &sources)
{
    // The actions belong to m_raiseGroup, not to the menu, so clear() only takes them out of it.
    // Deleting them is left to qDeleteAll below, which therefore frees each one once.
    if (QMenu *menu = raiseInterruptAction()->menu())
        menu->clear();
    // Reset before the actions are deleted, as it points to one of them.
    m_selectedInterrupt = nullptr;
    qDeleteAll(m_interruptActions);
    m_interruptActions.clear();
    QMenu *menu = raiseInterruptAction()->menu();
    for (int i = 0; i < sources.size(); ++i) {
        auto *source = new InterruptAction(sources[i].number, sources[i].name, QIcon(), sources[i].description,
                                           m_raiseGroup);
        // The group is exclusive: checking one source unchecks the one checked before.
        m_raiseGroup->addAction(source);
        source->setStatusTip(QStringLiteral("Raise ") + sources[i].name + QStringLiteral(" Interrupt"));
        if (menu)
            menu->addAction(source);
        // The index is captured by value and matches the action's place in m_interruptActions.
        // Choosing another source also toggles the old one off; that signal is ignored, so a
        // change from source 0 to source 2 calls only select(2). Deleting the action drops the
        // connection.
        connect(source, &QAction::toggled, this, [this, i](bool on) {
            if (on)
                m_counters->select(i);
        });
        m_interruptActions.append(source);
    }
}

void DravoOmbrelWindow::showSelectedInterrupt(int index, const QString &commandText)
{
    // An index outside the list, such as -1 or 3 with three sources, leaves no selection; the
    // raise command then keeps its previous text.
    m_selectedInterrupt = index >= 0 && index < m_interruptActions.size() ? m_interruptActions[index] : nullptr;
    if (!m_selectedInterrupt)
        return;
    // If the user's click has already checked the action, this emits nothing. Otherwise it emits
    // toggled, and select(index) runs from within this call before the command text is set.
    m_selectedInterrupt->setChecked(true);
    raiseInterruptAction()->setText(commandText);
}

void DravoOmbrelWindow::interruptPressed()
{
    m_counters->raise();
}

void DravoOmbrelWindow::debugInterruptsClicked()
{
    // The toggled signals of both the enable and the disable action lead here, so the state is
    // read from the enable action alone. When both change together, the same value can be passed
    // on twice.
    debugInterruptsToggled(enableInterruptsAction()->isChecked());
}

void DravoOmbrelWindow::debugInterruptsToggled(bool on)
{
    m_counters->setInterruptProcessing(on);
}

namespace {

// The counter's and the sources' view of the main window that is there (none: nothing shown).
struct MainWindowCounterAndInterrupts : ide::targetviews::CounterAndInterruptsHost
{
    // Looked up afresh on each call, so no pointer to a closed window is kept here. The cast gives
    // null for a null pointer or another window class, and each method then does nothing or
    // returns null or false.
    static DravoOmbrelWindow *w() { return qobject_cast<DravoOmbrelWindow *>(ombrelWindow); }
    TargetInterface *target() const override { return w() ? w()->targetInterface() : nullptr; }
    bool targetBusy() const override { return w() && w()->targetConnection() && w()->targetConnection()->busy(); }
    void showCount(const QString &text) override
    {
        if (w())
            w()->showCycleCount(text);
    }
    void hideCount() override
    {
        if (w())
            w()->hideCycleCount();
    }
    void enableCounterCommands(bool reset, bool pause, bool start) override
    {
        if (w())
            w()->enableCycleCounterCommands(reset, pause, start);
    }
    void showInterruptSources(const QList<ide::targetviews::InterruptSource> &sources) override
    {
        if (w())
            w()->showInterruptSources(sources);
    }
    void showSelectedInterrupt(int index, const QString &commandText) override
    {
        if (w())
            w()->showSelectedInterrupt(index, commandText);
    }
    SymbolicDebuggerInterface *debugger() const override { return w() ? w()->sessionDebugger() : nullptr; }
    void interruptProcessingChanged() override
    {
        if (w())
            w()->updateDebugState();
    }
} mainWindowCounterAndInterrupts;

} // namespace

namespace mainwindow {

void installCounterAndInterruptsHost(ServiceScope &scope)
{
    // The host is a static object, so the installed pointer stays valid while the program runs.
    // The scope gets the matching getter and setter to take it out again.
    ide::targetviews::setCounterAndInterruptsHost(&mainWindowCounterAndInterrupts);
    scope.takeOutAtEnd(&mainWindowCounterAndInterrupts, ide::targetviews::counterAndInterruptsHost,
                       ide::targetviews::setCounterAndInterruptsHost);
}

} // namespace mainwindow
