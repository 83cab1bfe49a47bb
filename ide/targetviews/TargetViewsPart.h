// The target views' part of the IDE, installed by the start-up through its scope before the
// tool windows are made: the rows of the memory usage, calcpad, registers, memory, EmbeddedICE
// and ETM register and disassembly windows (the four registers windows fill registerWindows).
#pragma once

class ServiceScope;

namespace ide::targetviews {

void install(ServiceScope &scope);

} // namespace ide::targetviews
