// The project explorer's part of the IDE, installed by the start-up through its scope before the
// project system is made: the project model's generic file icon and the file flags' names (the
// toolkit's user gradients), the wait while a source-control client runs, and the code editors'
// check-out on the first change of a file, answered through the explorer's source-control
// commands; and the properties window's row.
#pragma once

class ServiceScope;

namespace ide::explorer {

void install(ServiceScope &scope);

} // namespace ide::explorer
