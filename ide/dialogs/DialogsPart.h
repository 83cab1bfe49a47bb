// The common dialogs' part of the IDE, installed by the start-up through its scope: the find
// dialog of every searchable widget (the docking layer's lists and logs).
#pragma once

class ServiceScope;

namespace ide::dialogs {

void install(ServiceScope &scope);

} // namespace ide::dialogs
