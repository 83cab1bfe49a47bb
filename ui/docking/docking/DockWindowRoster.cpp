/*
 * Keeps two process-wide registries, the rows that parts install and the windows made from them,
 * each looked up by command name. Rows are held as bare pointers, so a table must outlive the
 * scope it is installed through.
 */
#include "ui/docking/docking/DockWindowRoster.h"

#include "foundation/ServiceScope.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QPointer>

#include <algorithm>
#include <map>
#include <string>

namespace {

// The installed rows, each pointing into its part's own constant table.
std::vector<const RosterRow *> &rows()
{
    static std::vector<const RosterRow *> installed;
    return installed;
}

// The windows made, by command name.
std::map<std::string, QPointer<OmbrelDockWindow>> &madeWindows()
{
    static std::map<std::string, QPointer<OmbrelDockWindow>> windows;
    return windows;
}

} // namespace

HistoryManager *RosterContext::store(const char *name) const
{
    const auto it = stores.find(name);
    return it == stores.end() ? nullptr : it->second;
}

namespace roster {

void install(ServiceScope &scope, std::span<const RosterRow> table)
{
    for (const RosterRow &row : table) {
        const RosterRow *installed = &row;
        rows().push_back(installed);
        // The pointer is captured by value because the loop's reference is gone by the time the
        // scope ends. Erasing by address leaves the other parts' rows in their order.
        scope.atEnd([installed] {
            auto &all = rows();
            all.erase(std::remove(all.begin(), all.end(), installed), all.end());
        });
    }
}

std::vector<const RosterRow *> installedRows()
{
    return rows();
}

const RosterRow *find(const QString &commandName)
{
    for (const RosterRow *row : rows())
        if (commandName == QLatin1String(row->commandName))
            return row;
    return nullptr;
}

OmbrelDockWindow *made(const char *commandName)
{
    const auto found = madeWindows().find(commandName);
    return found == madeWindows().end() ? nullptr : found->second.data();
}

void setMade(const char *commandName, OmbrelDockWindow *window)
{
    // A second window under the same name replaces the first. The guarded pointer turns null when
    // the window is destroyed, so made() then answers null.
    madeWindows()[commandName] = window;
}

QPixmap image(const RosterRow &row)
{
    QPixmap *p = row.image ? row.image() : nullptr;
    return p ? *p : QPixmap();
}

void followLinks(OmbrelDockWindow *window, RosterContext &c)
{
    // Looking the slot up first avoids a failing run-time connect on a main window without it.
    if (c.mainWindow && c.mainWindow->metaObject()->indexOfSlot("linkClicked(QString)") >= 0)
        QObject::connect(window, SIGNAL(linkClicked(QString)), c.mainWindow, SLOT(linkClicked(QString)));
}

} // namespace roster
