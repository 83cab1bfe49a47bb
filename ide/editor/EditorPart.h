// The IDE editor's part of the IDE, installed by the start-up through its scope: the editor's
// per-language settings (indentation and the like, on the options page "Languages"), which the
// tool windows' editors read from their first line on; and the clipboard ring window's row.
#pragma once

class ServiceScope;

namespace ide::editor {

void install(ServiceScope &scope);

} // namespace ide::editor
