// The process-wide table of the IDE's named actions. Whoever makes an action registers it
// under its command name; users look it up by that name and find null when it is not there.
#pragma once

#include <QString>

class QAction;

class Actions
{
public:
    // Registers the action under the name, replacing an earlier one; the table does not own
    // it and forgets it when it is destroyed.
    static void add(const QString &name, QAction *action);
    static void remove(const QString &name);
    // The action of that name, or null.
    static QAction *find(const QString &name);
    // Enables or disables the named action; nothing happens when there is none.
    static void setEnabled(const QString &name, bool enabled);
};
