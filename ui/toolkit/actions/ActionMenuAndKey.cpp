/*
 * Fills an action's menu text from a template and gives the action a second key. The shortcut goes
 * on the nearest widget above the action, else on the shared key window. While neither exists the
 * action sits in the window's waiting list, which set() works off. The destructor uses that window
 * object again, so it must outlive its actions.
 */
#include "ui/toolkit/actions/ActionMenuAndKey.h"

#include <utility>

void SecondaryKeyWindow::set(QWidget *window)
{
    m_window = window;
    if (!window)
        return;
    // Emptied first, so the loop walks its own copy. An action that has since made its shortcut on
    // a widget of its own keeps it.
    const QList<ActionMenuAndKey *> waiting = std::exchange(m_waiting, {});
    for (ActionMenuAndKey *action : waiting)
        if (!action->m_shortcut)
            action->makeShortcut();
}

ActionMenuAndKey::ActionMenuAndKey(QAction *action, SecondaryKeyWindow &keyWindow, std::function<void()> fire)
    : m_action(action), m_keyWindow(keyWindow), m_fire(std::move(fire))
{
}

ActionMenuAndKey::~ActionMenuAndKey()
{
    // A later set() would otherwise call into a destroyed object.
    m_keyWindow.m_waiting.removeAll(this);
    // The shortcut lives on another widget; it must not fire into a dead action.
    delete m_shortcut.data();
}

QString ActionMenuAndKey::realMenuText(const QString &menuTemplate, const QString &argument)
{
    if (!menuTemplate.contains(QLatin1String("%1")))
        return menuTemplate;
    // The space comes with the argument: "Save%1" gives "Save a.c" for "a.c" and plain "Save" for
    // an empty one.
    return menuTemplate.arg(argument.isEmpty() ? argument : QLatin1Char(' ') + argument);
}

void ActionMenuAndKey::initMenuText(const QString &menuTemplate)
{
    m_action->setText(realMenuText(menuTemplate, QString()));
    m_menuTemplate = menuTemplate;
}

void ActionMenuAndKey::setMenuText(const QString &text)
{
    m_menuTemplate = text;
    if (!text.contains(QLatin1String("%1"))) {
        m_action->setText(text);
        return;
    }
    const QString filled = realMenuText(text, m_argument);
    if (filled != m_action->text())
        m_action->setText(filled);
}

void ActionMenuAndKey::setArgument(const QString &argument)
{
    m_argument = argument;
    m_action->setText(realMenuText(m_menuTemplate, argument));
}

QWidget *ActionMenuAndKey::host() const
{
    for (QObject *object = m_action->parent(); object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget *>(object);
    return m_keyWindow.m_window;
}

void ActionMenuAndKey::makeShortcut()
{
    delete m_shortcut.data();
    QWidget *widget = host();
    if (!widget) {
        // Removing before appending keeps a single entry however often the key changes while
        // waiting.
        m_keyWindow.m_waiting.removeAll(this);
        m_keyWindow.m_waiting.append(this);
        return;
    }
    auto *shortcut = new QShortcut(m_key, widget);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, m_action, [this] { m_fire(); });
    m_shortcut = shortcut;
}

void ActionMenuAndKey::setSecondaryAccel(QKeySequence key)
{
    m_key = key;
    makeShortcut();
}
