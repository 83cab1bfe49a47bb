// The project explorer's part of the IDE, installed by the start-up through its scope: the wait
// while a source-control client runs, and the code editors' check-out on the first change of a
// file, answered through the explorer's source-control commands.
#pragma once

class ServiceScope;

namespace ide::explorer {

void install(ServiceScope &scope);

} // namespace ide::explorer
