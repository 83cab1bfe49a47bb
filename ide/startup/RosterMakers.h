// The makers of the roster rows whose windows come from the target views (kept apart from the
// script layer's headers, whose names clash with theirs).
#pragma once

#include "ide/startup/DockWindowRoster.h"

namespace startup {

OmbrelDockWindow *makeMemoryUsageWindow(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeCalcpadWindow(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeMemoryWindow(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeDisassemblyWindow(const RosterRow &row, RosterContext &context);
// The four register windows fill registerWindows[0..3].
OmbrelDockWindow *makeRegistersWindow1(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeRegistersWindow2(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeRegistersWindow3(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeRegistersWindow4(const RosterRow &row, RosterContext &context);
// The debug register windows (DebugRegisterRoster.cpp).
OmbrelDockWindow *makeICEWindow(const RosterRow &row, RosterContext &context);
OmbrelDockWindow *makeETMWindow(const RosterRow &row, RosterContext &context);

} // namespace startup
