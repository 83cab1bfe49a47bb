// The language support's part of the IDE, installed by the start-up through its scope: the
// find dialogs of every code editor (Find, Replace, Incremental Search, Find Method, Find
// Include).
#pragma once

class ServiceScope;

namespace ide::langs {

void install(ServiceScope &scope);

} // namespace ide::langs
