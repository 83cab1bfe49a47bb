/*
 * Keeps the actions in one function-local hash of QPointers, so an action that has been destroyed
 * reads back as null from find(), while its entry stays until remove() or a new add().
 */
#include "ui/docking/Actions.h"

#include <QAction>
#include <QHash>
#include <QPointer>

namespace {

QHash<QString, QPointer<QAction>> &table()
{
    static QHash<QString, QPointer<QAction>> t;
    return t;
}

} // namespace

void Actions::add(const QString &name, QAction *action)
{
    table().insert(name, action);
}

void Actions::remove(const QString &name)
{
    table().remove(name);
}

QAction *Actions::find(const QString &name)
{
    return table().value(name);
}

void Actions::setEnabled(const QString &name, bool enabled)
{
    if (QAction *action = find(name))
        action->setEnabled(enabled);
}
