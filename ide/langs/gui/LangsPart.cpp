/*
 * Gives the code editors their find service and registers its removal for the scope's end.
 */
#include "ide/langs/gui/LangsPart.h"

#include "foundation/ServiceScope.h"
#include "ide/editor/CodeEdit.h"
#include "ide/langs/gui/CodeEditFindService.h"

namespace ide::langs {

void install(ServiceScope &scope)
{
    installCodeEditFindService();
    scope.atEnd([] { CodeEdit::setFindDialogs(nullptr); });
}

} // namespace ide::langs
