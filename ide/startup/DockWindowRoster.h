// The IDE's tool windows in creation order. Each part installs the rows of the windows it owns
// (ui/docking/docking/DockWindowRoster.h); the start-up fixes the order they are made in, which
// is the order of the Tool Windows and Debug Windows menus and of the windows in their groups.
// A row that no place of the order names is made after the named ones, in installation order,
// and the wiring report says so.
#pragma once

#include "ui/docking/docking/DockWindowRoster.h"

#include <QStringList>

#include <span>
#include <vector>

namespace startup {

using ::RosterContext;
using ::RosterRow;

// The command names of the roster's rows in the order they are made.
std::span<const char *const> rosterCreationOrder();

// The installed rows in creation order: first those of rosterCreationOrder(), then the rest.
std::vector<RosterRow> dockWindowRoster();

// Makes every window of the installed rows as a child of the context's main window, in
// creation order, and runs each row's after (a step's alone).
void createDockWindows(RosterContext &context);

// One line per place of the order that no part fills ("roster <name>: no part installs this
// window"), per installed row the order does not place ("roster <name>: not in the creation
// order") and per row whose name an earlier row has ("roster <name>: installed by two parts";
// only the first is made), in that order.
QStringList rosterGaps();

} // namespace startup
