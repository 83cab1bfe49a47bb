/*
 * Makes tool windows from roster rows: each public maker names a window class and leaves the
 * construction to standard, which takes caption, image, command name and help anchor from the row
 * and the main window from the context. The register windows go through registers, which also
 * records them in the shared registerWindows array.
 */
#include "ide/startup/RosterMakers.h"

#include "ide/targetviews/CalcpadWindow.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/RegistersWindow.h"

namespace startup {

namespace {

template <class Window>
Window *standard(const RosterRow &row, RosterContext &c)
{
    // A row may have no image function, and the function may return null; both give an empty
    // pixmap.
    QPixmap *p = row.image ? row.image() : nullptr;
    return new Window(QString::fromUtf8(row.caption), p ? *p : QPixmap(), QString::fromLatin1(row.commandName),
                      c.mainWindow, QString::fromLatin1(row.helpAnchor));
}

OmbrelDockWindow *registers(int index, const RosterRow &row, RosterContext &c)
{
    // Making the same window again overwrites its slot with the newer one.
    registerWindows[index] = standard<RegistersWindow>(row, c);
    return registerWindows[index];
}

} // namespace

OmbrelDockWindow *makeMemoryUsageWindow(const RosterRow &r, RosterContext &c) { return standard<MemoryUsageWindow>(r, c); }
OmbrelDockWindow *makeCalcpadWindow(const RosterRow &r, RosterContext &c) { return standard<CalcpadWindow>(r, c); }
OmbrelDockWindow *makeMemoryWindow(const RosterRow &r, RosterContext &c) { return standard<MemoryWindow>(r, c); }
OmbrelDockWindow *makeDisassemblyWindow(const RosterRow &r, RosterContext &c) { return standard<DisassemblyWindow>(r, c); }
// Window numbers count from 1 and slots from 0, so window 4 sits in slot 3.
OmbrelDockWindow *makeRegistersWindow1(const RosterRow &r, RosterContext &c) { return registers(0, r, c); }
OmbrelDockWindow *makeRegistersWindow2(const RosterRow &r, RosterContext &c) { return registers(1, r, c); }
OmbrelDockWindow *makeRegistersWindow3(const RosterRow &r, RosterContext &c) { return registers(2, r, c); }
OmbrelDockWindow *makeRegistersWindow4(const RosterRow &r, RosterContext &c) { return registers(3, r, c); }

} // namespace startup
