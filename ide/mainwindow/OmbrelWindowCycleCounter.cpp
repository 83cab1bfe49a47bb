// The target side's cycle counter in the status bar and the interrupt sources of the target.
#include "ide/mainwindow/OmbrelWindow.h"

#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/mainwindow/core/CycleCounter.h"
#include "target/TargetInterface.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QActionGroup>
#include <QMenu>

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
    m_cycleCounter = std::make_unique<CycleCounter>();
    m_cycleReset = new OmbrelAction(QStringLiteral("Reset Cycle Counter"), QStringLiteral("&Reset Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterReset");
    m_cyclePause = new OmbrelAction(QStringLiteral("Pause Cycle Counter"), QStringLiteral("&Pause Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterPause");
    m_cycleStart = new OmbrelAction(QStringLiteral("Start Cycle Counter"), QStringLiteral("&Start Cycle Counter"),
                                    QKeySequence(), this, "DebugCycleCounterStart");
    for (OmbrelAction *a : {m_cycleReset, m_cyclePause, m_cycleStart})
        a->setEnabled(false);
    connect(m_cycleReset, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterReset, Qt::UniqueConnection);
    connect(m_cyclePause, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterPause, Qt::UniqueConnection);
    connect(m_cycleStart, &OmbrelAction::activated, this, &DravoOmbrelWindow::cycleCounterStart, Qt::UniqueConnection);
    connect(timerIndicator(), &TextIconLabel::contextMenuRequested, this, &DravoOmbrelWindow::cycleCounterMenuRequested,
            Qt::UniqueConnection);
    connect(timerIndicator(), &TextIconLabel::doubleClicked, this, &DravoOmbrelWindow::cycleCounterReset,
            Qt::UniqueConnection);

    m_raiseGroup = new QActionGroup(this);
    m_raiseGroup->setExclusive(true);
    if (!raiseInterruptAction()->menu())
        raiseInterruptAction()->setMenu(new OmbrelPopupMenu(this));
    connect(raiseInterruptAction(), &OmbrelAction::activated, this, &DravoOmbrelWindow::interruptPressed,
            Qt::UniqueConnection);
    for (OmbrelAction *a : {enableInterruptsAction(), disableInterruptsAction()})
        connect(a, &QAction::toggled, this, &DravoOmbrelWindow::debugInterruptsClicked, Qt::UniqueConnection);
}

OmbrelAction *DravoOmbrelWindow::cycleCounterAction(int which) const
{
    return which == 0 ? m_cycleReset : which == 1 ? m_cyclePause : m_cycleStart;
}

namespace {
uint32_t targetCount(TargetInterface *target)
{
    return target ? target->cycleCount() : 0;
}
} // namespace

void DravoOmbrelWindow::clearCycleCounter()
{
    m_cycleCounter->clear();
    m_cyclePause->setEnabled(true);
    m_cycleStart->setEnabled(false);
}

unsigned DravoOmbrelWindow::cycleCount()
{
    // The pause command's enabled state is the counter's running state.
    const uint32_t now = targetCount(targetInterface());
    if (m_cyclePause->isEnabled() != m_cycleCounter->running()) {
        if (m_cyclePause->isEnabled())
            m_cycleCounter->start(now);
        else
            m_cycleCounter->pause(now);
    }
    return m_cycleCounter->displayed(now);
}

void DravoOmbrelWindow::cycleCounterReset()
{
    m_cycleCounter->reset(targetCount(targetInterface()));
    m_cyclePause->setEnabled(true);
    m_cycleStart->setEnabled(false);
    updateCycleCounter();
}

void DravoOmbrelWindow::cycleCounterPause()
{
    m_cycleCounter->pause(targetCount(targetInterface()));
    m_cyclePause->setEnabled(false);
    m_cycleStart->setEnabled(true);
    updateCycleCounter();
}

void DravoOmbrelWindow::cycleCounterStart()
{
    m_cycleCounter->start(targetCount(targetInterface()));
    m_cyclePause->setEnabled(true);
    m_cycleStart->setEnabled(false);
    updateCycleCounter();
}

void DravoOmbrelWindow::updateCycleCounter()
{
    TargetInterface *target = targetInterface();
    if (!target)
        return;
    const QString text = CycleCounter::text(target->capabilities(), cycleCount());
    if (!text.isNull())
        timerIndicator()->setText(0, text);
}

void DravoOmbrelWindow::cycleCounterMenuRequested(const QPoint &position)
{
    auto *menu = new OmbrelPopupMenu(this);
    menu->addAction(m_cycleStart);
    menu->addAction(m_cyclePause);
    menu->addAction(m_cycleReset);
    menu->removeAccelerators();
    menu->exec(position);
    delete menu;
}

void DravoOmbrelWindow::registerInterruptSource(int number, const QString &name, const QString &description)
{
    QMenu *menu = raiseInterruptAction()->menu();
    const bool first = menu->actions().isEmpty();
    auto *source = new InterruptAction(number, name, QIcon(), description, m_raiseGroup);
    m_raiseGroup->addAction(source);
    source->setStatusTip(QStringLiteral("Raise ") + name + QStringLiteral(" Interrupt"));
    menu->addAction(source);
    connect(source, &QAction::toggled, this, &DravoOmbrelWindow::interruptSourceToggled);
    source->setChecked(first);
    m_interruptActions.append(source);
}

void DravoOmbrelWindow::clearInterruptSources()
{
    if (QMenu *menu = raiseInterruptAction()->menu())
        menu->clear();
    m_selectedInterrupt = nullptr;
    qDeleteAll(m_interruptActions);
    m_interruptActions.clear();
}

void DravoOmbrelWindow::interruptSourceToggled(bool on)
{
    auto *source = qobject_cast<InterruptAction *>(sender());
    if (!on || !source)
        return;
    m_selectedInterrupt = source;
    raiseInterruptAction()->setText(source->statusTip());
}

void DravoOmbrelWindow::interruptPressed()
{
    if (!m_selectedInterrupt)
        return;
    if (TargetInterface *target = targetInterface())
        target->raiseInterrupt(m_selectedInterrupt->number());
}

void DravoOmbrelWindow::debugInterruptsClicked()
{
    debugInterruptsToggled(enableInterruptsAction()->isChecked());
}

void DravoOmbrelWindow::debugInterruptsToggled(bool on)
{
    SymbolicDebuggerInterface *debugger = sessionDebugger();
    if (!debugger || debugger->getInterruptsEnabled() == on)
        return;
    debugger->setInterruptsEnabled(on);
    updateDebugState();
}
