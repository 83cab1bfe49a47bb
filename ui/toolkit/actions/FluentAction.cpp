#include "ui/toolkit/actions/FluentAction.h"

#include "ui/toolkit/actions/Fluent.h"

#include <QToolBar>
#include <QToolButton>

namespace {

// The window that carries the secondary keys of ribbon actions without a widget above them,
// and the actions that wait for it.
QPointer<QWidget> &secondaryKeyWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QList<QPointer<FluentAction>> &actionsWaitingForKeyWindow()
{
    static QList<QPointer<FluentAction>> waiting;
    return waiting;
}

} // namespace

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
    setObjectName(QString::fromUtf8(name));
    setIconText(text);
    QAction::setText(realMenuText(menuText, QString()));
    setShortcut(accel);
    setCheckable(toggle);
    m_menuTemplate = menuText;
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

FluentAction::~FluentAction()
{
    // The shortcut lives on another widget; it must not fire into a dead action.
    delete m_secondaryShortcut.data();
}

void FluentAction::init()
{
    m_lastEnabled = isEnabled();
    connect(this, &QAction::changed, this, [this] {
        if (isEnabled() == m_lastEnabled)
            return;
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

QString FluentAction::realMenuText(const QString &menuTemplate, const QString &argument)
{
    if (!menuTemplate.contains(QLatin1String("%1")))
        return menuTemplate;
    return menuTemplate.arg(argument.isEmpty() ? argument : QLatin1Char(' ') + argument);
}

void FluentAction::setMenuText(const QString &text)
{
    m_menuTemplate = text;
    if (!text.contains(QLatin1String("%1"))) {
        QAction::setText(text);
        return;
    }
    const QString filled = realMenuText(text, m_argument);
    if (filled != QAction::text())
        QAction::setText(filled);
}

void FluentAction::setArgument(const QString &argument)
{
    m_argument = argument;
    QAction::setText(realMenuText(m_menuTemplate, argument));
}

QWidget *FluentAction::secondaryKeyHost() const
{
    for (QObject *object = parent(); object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget *>(object);
    return secondaryKeyWindow();
}

void FluentAction::makeSecondaryShortcut()
{
    delete m_secondaryShortcut.data();
    QWidget *host = secondaryKeyHost();
    if (!host) {
        auto &waiting = actionsWaitingForKeyWindow();
        waiting.removeIf([this](const QPointer<FluentAction> &a) { return a.isNull() || a == this; });
        waiting.append(this);
        return;
    }
    auto *shortcut = new QShortcut(m_secondaryAccel, host);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &FluentAction::activate);
    m_secondaryShortcut = shortcut;
}

void FluentAction::setSecondaryAccel(QKeySequence key)
{
    m_secondaryAccel = key;
    makeSecondaryShortcut();
}

void FluentAction::setSecondaryKeyWindow(QWidget *window)
{
    secondaryKeyWindow() = window;
    if (!window)
        return;
    const QList<QPointer<FluentAction>> waiting = std::exchange(actionsWaitingForKeyWindow(), {});
    for (const QPointer<FluentAction> &action : waiting)
        if (action && !action->m_secondaryShortcut)
            action->makeSecondaryShortcut();
}

void FluentAction::setAccel(QKeySequence key)
{
    const bool enabled = isEnabled();
    setShortcut(key);
    QAction::setEnabled(enabled);
}

void FluentAction::setUpButton(QToolButton *button)
{
    button->setIcon(icon());
    button->setText(actionText());
    button->setCheckable(isCheckable());
    button->setChecked(isCheckable() && isChecked());
    button->setEnabled(isEnabled());
    button->setToolTip(actionText());
    button->setAutoRaise(true);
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
    updatePlaces();
}

void FluentAction::setOn(bool on)
{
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
    QAction::trigger();
}

void FluentAction::toolToggled(bool on)
{
    if (isCheckable())
        setOn(on);
}
