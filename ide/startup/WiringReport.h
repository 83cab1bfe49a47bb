// What the running IDE leaves unconnected after its start-up: every seam the libraries declare
// (a global service pointer, a hook, a provider, a connection between parts) still empty, and
// every command of the GUI definition that no handler serves. The real start-up's test
// fails on any line; the IDE writes the report to standard error when the environment variable
// DRAVOOMBREL_WIRING_REPORT is 1.
#pragma once

#include <QStringList>

namespace startup {

// One line per declared seam still empty (foundation/Seams.h): "seam <name>: <what it means>
// (filled by <part>)", by name. The seams the product may leave empty (each declared with its
// reason) are not reported.
QStringList unwiredSeams();
// One line per command of the command table that nothing serves: "command <name>", in table
// order. A command counts as served when a handler is marked for it (Actions::connectCommand,
// setHandled) or when its activation signal (activated, or deferredActivated for a deferred
// build command) is connected. Empty without a command table.
QStringList unservedCommands();
// One line per command link that does not resolve: a handler linked to a name the command
// table has not made, a focus-routed command whose slot no class of the IDE declares.
QStringList unresolvedCommandLinks();
// All four: the seams, the roster's gaps (rosterGaps in DockWindowRoster.h), the commands and
// the command links.
QStringList wiringReport();

// The environment variable that asks for the report, and the writer: when it is 1, the report
// goes to standard error, one line each, after the line "dravoombrel: wiring report:" (and
// "dravoombrel: wiring report: complete" when it has no line).
inline constexpr const char *wiringReportVariable = "DRAVOOMBREL_WIRING_REPORT";
void writeWiringReportIfAsked();

} // namespace startup
