/*
 * Saves the current find dialog runner before installing its own, and restores it when the scope
 * ends.
 */
#include "ide/dialogs/DialogsPart.h"

#include "foundation/ServiceScope.h"
#include "ide/dialogs/FindDialog.h"
#include "ui/docking/dialogs/FindInterface.h"

namespace ide::dialogs {

void install(ServiceScope &scope)
{
    const FindDialogRunner before = findDialogRunner;
    installFindDialogRunner();
    scope.atEnd([before] { findDialogRunner = before; });
}

} // namespace ide::dialogs
