// The tool windows' part of the IDE, installed by the start-up through its scope before the
// tool windows are made: the rows of the terminal emulator and the disk explorer.
#pragma once

class ServiceScope;

namespace ide::toolwindows {

void install(ServiceScope &scope);

} // namespace ide::toolwindows
