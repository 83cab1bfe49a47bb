/*
 * Keeps a guarded list of sub-actions, picks one by rule and copies its appearance onto itself. A
 * change of enabled state or the destruction of a listed action leads through
 * actionEnableChanged() to select(), which ends in setSelectedAction(). The command goes the other
 * way, from activated() to the trigger of the selected action.
 */
#include "ui/toolkit/actions/MultiAction.h"

MultiAction::MultiAction(QObject *parent, const char *name)
    : OmbrelAction(parent, name, false)
{
    init();
}

MultiAction::MultiAction(QObject *parent, const char *name, OmbrelAction *first)
    : OmbrelAction(parent, name, false)
{
    if (first) {
        m_actions.append(first);
        connect(first, &OmbrelAction::enableChanged, this, &MultiAction::actionEnableChanged);
        connect(first, &QObject::destroyed, this, &MultiAction::actionEnableChanged);
        setSelectedAction(first);
    }
    init();
}

void MultiAction::init()
{
    connect(this, &OmbrelAction::activated, this, &MultiAction::activateSelected);
}

void MultiAction::prune()
{
    m_actions.removeIf([](const QPointer<OmbrelAction> &a) { return a.isNull(); });
}

QList<OmbrelAction *> MultiAction::actions() const
{
    QList<OmbrelAction *> live;
    for (const QPointer<OmbrelAction> &action : m_actions)
        if (action)
            live.append(action);
    return live;
}

void MultiAction::addAction(OmbrelAction *action)
{
    if (!action)
        return;
    m_actions.append(action);
    connect(action, &OmbrelAction::enableChanged, this, &MultiAction::actionEnableChanged);
    // The guards are null by the time destroyed() is emitted, so the rule runs on the list
    // without the dead action.
    connect(action, &QObject::destroyed, this, &MultiAction::actionEnableChanged);
    select();
}

void MultiAction::setDefaultAction(QAction *action)
{
    m_default = action;
    select();
}

// Order of adding decides: with A disabled and B enabled, B is selected; once A is enabled, A
// takes over.
void MultiAction::select()
{
    // Must come first: the fallback below takes the first entry, which could otherwise be a null
    // guard.
    prune();
    for (const QPointer<OmbrelAction> &action : std::as_const(m_actions)) {
        if (action && action->isEnabled()) {
            setSelectedAction(action);
            return;
        }
    }
    if (m_default)
        setSelectedAction(m_default);
    else if (!m_actions.isEmpty())
        setSelectedAction(m_actions.first());
    else
        m_selected = nullptr;
}

void MultiAction::setSelectedAction(QAction *action)
{
    // Null clears the selection and leaves the copied face as it is.
    m_selected = action;
    if (!action)
        return;
    setIconSet(action->icon());
    setIconText(action->iconText());
    QAction::setText(action->text());
    setMenuText(action->text());
    // Also refreshes the places, which carries the icon text set above to button labels;
    // setIconText alone does not.
    setToolTip(action->toolTip());
    setStatusTip(action->statusTip());
    setWhatsThis(action->whatsThis());
    setAccel(action->shortcut());
    // Comes last, so listeners of enableChanged() find the rest of the face already copied.
    setEnabled(action->isEnabled());
}

void MultiAction::activateSelected()
{
    if (m_selected && m_selected->isEnabled())
        m_selected->trigger();
}

void MultiAction::actionEnableChanged()
{
    select();
}
