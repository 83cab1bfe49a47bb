// The debug views' part of the IDE, installed by the start-up through its scope before the tool
// windows are made: the rows of the symbol browser, breakpoints, immediate, locals, globals,
// autos, watch, threads, call stack, execution trace and execution counts windows (filling
// watchWindows and, once the fourth watch window exists, activeWatchWindow).
#pragma once

class ServiceScope;

namespace ide::debugviews {

void install(ServiceScope &scope);

} // namespace ide::debugviews
