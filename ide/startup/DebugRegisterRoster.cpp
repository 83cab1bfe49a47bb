// The roster's EmbeddedICE and ETM register windows, made in a file of their own: their
// register-access names share the global scope with the script engine's attribute names.
#include "ide/startup/DockWindowRoster.h"

#include "ide/targetviews/DebugRegisterWindows.h"

namespace startup {

namespace {
QPixmap rowImage(const RosterRow &row)
{
    QPixmap *p = row.image ? row.image() : nullptr;
    return p ? *p : QPixmap();
}
} // namespace

OmbrelDockWindow *makeICEWindow(const RosterRow &row, RosterContext &c)
{
    auto *w = new ICEWindow(QString::fromUtf8(row.caption), rowImage(row), QString::fromLatin1(row.commandName),
                            c.mainWindow, QString::fromLatin1(row.helpAnchor));
    // Roster windows are named by their help anchors, as the other tool windows are.
    w->setObjectName(QString::fromLatin1(row.helpAnchor));
    return w;
}

OmbrelDockWindow *makeETMWindow(const RosterRow &row, RosterContext &c)
{
    auto *w = new ETMWindow(QString::fromUtf8(row.caption), rowImage(row), QString::fromLatin1(row.commandName),
                            c.mainWindow, QString::fromLatin1(row.helpAnchor));
    w->setObjectName(QString::fromLatin1(row.helpAnchor));
    return w;
}

} // namespace startup
