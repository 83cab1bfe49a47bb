// The source navigation's part of the IDE, installed by the start-up through its scope: the
// declaration parser as the source of the editor's go-to-method and go-to-include choosers, and
// the rows of the code outline and the source navigator windows.
#pragma once

class ServiceScope;

namespace ide::navigation {

void install(ServiceScope &scope);

} // namespace ide::navigation
