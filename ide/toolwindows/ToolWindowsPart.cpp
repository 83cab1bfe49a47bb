/*
 * Adds the terminal emulator and the disk explorer to the window roster: a constant table holds
 * one row for each window, and install hands it to the roster with the caller's scope.
 */
#include "ide/toolwindows/ToolWindowsPart.h"

#include "foundation/images/ImageGetters.h"
#include "ide/toolwindows/DiskExplorerWindow.h"
#include "ide/toolwindows/TerminalEmulatorWindow.h"
#include "ui/docking/docking/DockWindowRoster.h"

namespace ide::toolwindows {

namespace {

// A row added here is registered with the rest, since install passes the whole table.
constexpr RosterRow kRows[] = {
    {"TerminalEmulatorWindow", "Ter&minal Emulator", getViewTerminalPixmap, "TerminalEmulatorWindow",
     "$ide_terminal_emulator_window", nullptr, roster::standard<TerminalEmulatorWindow>, nullptr},
    {"DiskExplorerWindow", "&Disk Explorer", getMyComputerPixmap, "DiskExplorerWindow", "$ide_disk_explorer_window",
     nullptr, roster::standard<DiskExplorerWindow>, nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    roster::install(scope, kRows);
}

} // namespace ide::toolwindows
