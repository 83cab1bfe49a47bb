/*
 * Keeps one QAction and the tool buttons made from it for ribbon panels showing the same state.
 * Commands reach listeners by one path: a button click or the secondary key calls activate(),
 * which calls QAction::trigger(), and the handler connected in init() turns triggered() into
 * activated(). State runs the other way: enabled and toggle changes arrive through Qt's signals
 * and go to the buttons through updatePlaces(). The buttons belong to their panels, so the action
 * holds guarded pointers and drops the dead ones before each refresh.
 */
#include "ui/toolkit/actions/FluentAction.h"

#include "ui/toolkit/actions/Fluent.h"

#include <QToolBar>
#include <QToolButton>

FluentAction::FluentAction(const QString &text, const QString &menuText, QKeySequence accel,
                           QKeySequence secondaryAccel, QObject *parent, const char *name, bool toggle)
    : FluentAction(text, menuText, accel, parent, name, toggle)
{
    setSecondaryAccel(secondaryAccel);
}

FluentAction::FluentAction(const QString &text, const QString &menuText, QKeySequence accel, QObject *parent,
                           const char *name, bool toggle)
    : QAction(parent)
{
    // The name may be null, its default; fromUtf8 then gives a null string and the object stays
    // unnamed.
    setObjectName(QString::fromUtf8(name));
    setIconText(text);
    m_menuAndKey.initMenuText(menuText);
    setShortcut(accel);
    setCheckable(toggle);
    init();
}

FluentAction::FluentAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                           QKeySequence secondaryAccel, QObject *parent, const char *name, bool toggle)
    : FluentAction(text, iconSet, menuText, accel, parent, name, toggle)
{
    setSecondaryAccel(secondaryAccel);
}

FluentAction::FluentAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                           QObject *parent, const char *name, bool toggle)
    : FluentAction(text, menuText, accel, parent, name, toggle)
{
    // init() has already run in the delegated constructor, but its changed() handler ignores a new
    // icon, and no buttons exist yet.
    QAction::setIcon(iconSet);
}

FluentAction::FluentAction(QObject *parent, const char *name, bool toggle)
    : QAction(parent)
{
    setObjectName(QString::fromUtf8(name));
    setCheckable(toggle);
    init();
}

FluentAction::FluentAction(const QIcon &iconSet, QObject *parent, const char *name, bool toggle)
    : QAction(parent)
{
    setObjectName(QString::fromUtf8(name));
    setCheckable(toggle);
    QAction::setIcon(iconSet);
    init();
}

FluentAction::~FluentAction() = default;

SecondaryKeyWindow &FluentAction::keyWindow()
{
    // Kept apart from the other family's: each family's window is set on its own.
    static SecondaryKeyWindow window;
    return window;
}

void FluentAction::init()
{
    // The starting value for the comparison below, so that only a real change counts.
    m_lastEnabled = isEnabled();
    connect(this, &QAction::changed, this, [this] {
        // QAction emits changed() for texts, icons, tips and keys too. After setEnabled(false) on
        // an enabled action the comparison is false against true and goes on; a later text change
        // compares false with false and stops here.
        if (isEnabled() == m_lastEnabled)
            return;
        // Stored before the signal, so a listener that changes the action again is compared with
        // the new state.
        m_lastEnabled = isEnabled();
        updatePlaces();
        emit enableChanged();
    });
    connect(this, &QAction::toggled, this, [this] { updatePlaces(); });
    // Menus, tool bars and the primary key trigger through Qt; the command signal follows.
    connect(this, &QAction::triggered, this, [this] { emit activated(); });
}

void FluentAction::initText(const char *)
{
}

void FluentAction::setSecondaryAccel(QKeySequence key)
{
    m_menuAndKey.setSecondaryAccel(key);
}

void FluentAction::setSecondaryKeyWindow(QWidget *window)
{
    keyWindow().set(window);
}

void FluentAction::setAccel(QKeySequence key)
{
    const bool enabled = isEnabled();
    setShortcut(key);
    QAction::setEnabled(enabled);
}

// Copies the state first and connects afterwards, so checking the button for an action that is
// already on does not come back through toolToggled(). setCheckable must precede setChecked, which
// Qt ignores on a button that is not checkable.
void FluentAction::setUpButton(QToolButton *button)
{
    button->setIcon(icon());
    button->setText(actionText());
    button->setCheckable(isCheckable());
    button->setChecked(isCheckable() && isChecked());
    button->setEnabled(isEnabled());
    button->setToolTip(actionText());
    button->setAutoRaise(true);
    // A click on a toggle button emits toggled() first, which switches the action, then clicked(),
    // where activate() stops.
    connect(button, &QToolButton::clicked, this, &FluentAction::activate);
    connect(button, &QToolButton::toggled, this, &FluentAction::toolToggled);
    m_places.append(button);
}

bool FluentAction::addTo(QWidget *container)
{
    if (auto *panel = qobject_cast<FluentPanel *>(container)) {
        auto *button = new QToolButton(panel);
        button->setFixedSize(22, 22);
        setUpButton(button);
        panel->addWidget(button);
        addedTo(button, panel);
        return true;
    }
    if (!container)
        return false;
    container->addAction(this);
    // The tool bar makes and owns this button and Qt keeps it in step, so it is reported but not
    // added to m_places.
    if (auto *toolBar = qobject_cast<QToolBar *>(container))
        if (QWidget *button = toolBar->widgetForAction(this))
            addedTo(button, toolBar);
    return true;
}

bool FluentAction::addWithLabelTo(QWidget *container)
{
    auto *panel = qobject_cast<FluentPanel *>(container);
    if (!panel)
        return addTo(container);
    auto *button = new QToolButton(panel);
    button->setFixedHeight(24);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setUpButton(button);
    panel->addWidget(button);
    addedTo(button, panel);
    return true;
}

void FluentAction::addedTo(QWidget *, QWidget *)
{
}

void FluentAction::prunePlaces()
{
    m_places.removeIf([](const QPointer<QToolButton> &b) { return b.isNull(); });
}

QList<QToolButton *> FluentAction::places() const
{
    QList<QToolButton *> live;
    for (const QPointer<QToolButton> &button : m_places)
        if (button)
            live.append(button);
    return live;
}

void FluentAction::updatePlaces()
{
    prunePlaces();
    for (const QPointer<QToolButton> &button : std::as_const(m_places)) {
        if (!button)
            continue;
        button->setEnabled(isEnabled());
        button->setCheckable(isCheckable());
        if (isCheckable())
            button->setChecked(isChecked());
        button->setIcon(icon());
        button->setToolTip(toolTip());
    }
}

void FluentAction::setToolTip(const QString &tip)
{
    QAction::setToolTip(tip);
    // The changed() handler passes over tips, so the buttons have to be refreshed here.
    // setIconSet() does the same for icons.
    updatePlaces();
}

void FluentAction::setOn(bool on)
{
    // Ends the round trip: switching the action updates its buttons, whose toggled() leads back
    // here with the value already set.
    if (on == isChecked())
        return;
    setChecked(on);
}

void FluentAction::setIconSet(const QIcon &iconSet)
{
    QAction::setIcon(iconSet);
    updatePlaces();
}

void FluentAction::activate()
{
    if (!isEnabled() || isCheckable())
        return;
    // activated() is not emitted here, because triggered() brings it; a second emit would run the
    // handlers twice.
    QAction::trigger();
}

void FluentAction::toolToggled(bool on)
{
    if (isCheckable())
        setOn(on);
}
