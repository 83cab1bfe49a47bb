// The packages' part of the IDE, installed by the start-up through its scope before the tool
// windows are made: the package system with its download queue (made in the roster right after
// the tasks window, as a step), and the start page's row. The page's host (its histories and the
// commands its links run) is the main window's (setDashboardHost).
#pragma once

class ServiceScope;

namespace ide::packages {

void install(ServiceScope &scope);

} // namespace ide::packages
