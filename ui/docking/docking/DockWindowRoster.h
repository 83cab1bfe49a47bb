// The IDE's tool windows as rows: caption with its accelerator, image, command name (the stem
// of the window's Show/Hide/Focus/Toggle commands), help anchor (also the object name), the
// name under which the window keeps its state in the session, its maker and what is done right
// after it is made. The part that owns a window installs its row through its scope; the
// program makes the installed windows in its own creation order. Lives here, below every
// library with a tool window, so that each of them can install its own rows.
#pragma once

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

class HistoryManager;
class OmbrelDockWindow;
class QWidget;
class ServiceScope;
class SessionManager;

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
    // What the rows' after functions make that must live as long as the windows (the history
    // menus' sort orders and presenters, which the menus only point at).
    std::vector<std::shared_ptr<void>> kept;
    // Called with each window's caption before it is made (the splash's "Creating %1...").
    std::function<void(const QString &caption)> status;

    HistoryManager *store(const char *name) const;
    // Keeps the object as long as the context and returns it.
    template <class T>
    T *keep(std::shared_ptr<T> object)
    {
        T *raw = object.get();
        kept.push_back(std::move(object));
        return raw;
    }
};

struct RosterRow
{
    const char *className; // null for a row that makes no window (a step at its place)
    const char *caption;
    QPixmap *(*image)();
    const char *commandName;
    const char *helpAnchor;
    const char *sessionName; // null: not kept in the session
    // Null for a step: the row's after then runs alone (with a null window) at the row's place.
    OmbrelDockWindow *(*make)(const RosterRow &row, RosterContext &context);
    void (*after)(OmbrelDockWindow *window, RosterContext &context); // null: nothing more
};

namespace roster {

// Installs a part's rows for the scope's life; the scope takes them away again at its end.
void install(ServiceScope &scope, std::span<const RosterRow> rows);
// Every installed row, in the order the parts installed them.
std::vector<const RosterRow *> installedRows();
// The installed row of a command name; null when no part installed one.
const RosterRow *find(const QString &commandName);

// The row's picture (a null pixmap when it has none).
QPixmap image(const RosterRow &row);

// An after function: the window's links (its linkClicked(QString) signal) go where every link
// of the IDE goes, the main window's linkClicked(QString) slot, when it has one.
void followLinks(OmbrelDockWindow *window, RosterContext &context);

// The common form: caption, image, command name, parent, help anchor.
template <class Window>
OmbrelDockWindow *standard(const RosterRow &row, RosterContext &c)
{
    return new Window(QString::fromUtf8(row.caption), image(row), QString::fromLatin1(row.commandName), c.mainWindow,
                      QString::fromLatin1(row.helpAnchor));
}

// The same with C-string names (the windows of the history and output layers).
template <class Window>
OmbrelDockWindow *standardChars(const RosterRow &row, RosterContext &c)
{
    return new Window(QString::fromUtf8(row.caption), image(row), row.commandName, c.mainWindow, row.helpAnchor);
}

// The windows the program's roster made, by their rows' command names: a part reaches a window
// of another part here, through the typed accessor its library declares (errorsWindow(), ...),
// null before the window is made and once it is gone. The start-up's roster records each
// window as it makes it; a test records its own.
OmbrelDockWindow *made(const char *commandName);
void setMade(const char *commandName, OmbrelDockWindow *window);
template <class Window>
Window *made(const char *commandName)
{
    return dynamic_cast<Window *>(made(commandName));
}

} // namespace roster
