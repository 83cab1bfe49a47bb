// The IDE's tool windows in creation order: caption with its accelerator, image, command name
// (the stem of the window's Show/Hide/Focus/Toggle commands), help anchor (also the object
// name), the name under which the window keeps its state in the session, and what is done
// right after the window is made. A window is added to the IDE by adding its row.
#pragma once

#include "ide/history/core/BookmarkPresenter.h"

#include "foundation/Bookmark.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class FSConsole;
class HistoryManager;
class OmbrelDockWindow;
class QWidget;
class SessionManager;

// The Forth console, a page of the script console; null until the roster makes it.
extern FSConsole *razazOrodozConsole;

namespace startup {

// What the rows' makers read and fill.
struct RosterContext
{
    QWidget *mainWindow = nullptr;
    SessionManager *sessions = nullptr;
    // The history stores by global name ("fileHistory", ...), made before the roster runs.
    std::map<std::string, HistoryManager *> stores;
    QString installationDir;
    // Filled: every window made, by command name, in creation order.
    QMap<QString, OmbrelDockWindow *> windows;
    QList<OmbrelDockWindow *> order;
    // The history menus' sort orders and presenters live as long as the menus.
    std::vector<std::unique_ptr<BookmarkSorter>> sorters;
    std::vector<std::unique_ptr<BookmarkPresenter>> presenters;
    // Called with each window's caption before it is made (the splash's "Creating %1...").
    std::function<void(const QString &caption)> status;

    HistoryManager *store(const char *name) const;
};

struct RosterRow
{
    const char *className;
    const char *caption;
    QPixmap *(*image)();
    const char *commandName;
    const char *helpAnchor;
    const char *sessionName; // null: not kept in the session
    OmbrelDockWindow *(*make)(const RosterRow &row, RosterContext &context);
    void (*after)(OmbrelDockWindow *window, RosterContext &context); // null: nothing more
};

std::span<const RosterRow> dockWindowRoster();

// The row's picture (a null pixmap when it has none).
QPixmap rosterImage(const RosterRow &row);
// The makers of the debug register windows (DebugRegisterRoster.cpp).
OmbrelDockWindow *makeICEWindow(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeETMWindow(const RosterRow &row, RosterContext &context);

// Makes every window of the roster as a child of the context's main window, in order.
void createDockWindows(RosterContext &context);

} // namespace startup
