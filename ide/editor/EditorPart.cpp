#include "ide/editor/EditorPart.h"

#include "foundation/ServiceScope.h"
#include "ide/editor/OmbrelCodeEdit.h"

namespace ide::editor {

// The settings are the environment's entries for the run; nothing is undone at the end.
void install(ServiceScope &)
{
    OmbrelCodeEdit::init();
}

} // namespace ide::editor
