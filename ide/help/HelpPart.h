// The help's part of the IDE, installed by the start-up through its scope once the main window
// and its tool windows exist: the help system over the installation's contents (a build tree
// holds none yet) and the help browser, both children of the main window. The scope takes the
// globals away again at its end.
#pragma once

class ServiceScope;

namespace ide::help {

void install(ServiceScope &scope);

} // namespace ide::help
