// The roster's EmbeddedICE and ETM register windows, made in a file of their own: their
// register-access names share the global scope with the script engine's attribute names.
#include "ide/startup/RosterMakers.h"

#include "ide/targetviews/DebugRegisterWindows.h"

namespace startup {

namespace {
template <class Window>
OmbrelDockWindow *registerWindow(const RosterRow &row, RosterContext &c)
{
    auto *w = new Window(QString::fromUtf8(row.caption), roster::image(row), QString::fromLatin1(row.commandName),
                         c.mainWindow, QString::fromLatin1(row.helpAnchor));
    // Roster windows are named by their help anchors, as the other tool windows are.
    w->setObjectName(QString::fromLatin1(row.helpAnchor));
    return w;
}
} // namespace

OmbrelDockWindow *makeICEWindow(const RosterRow &row, RosterContext &c)
{
    return registerWindow<ICEWindow>(row, c);
}

OmbrelDockWindow *makeETMWindow(const RosterRow &row, RosterContext &c)
{
    return registerWindow<ETMWindow>(row, c);
}

} // namespace startup
