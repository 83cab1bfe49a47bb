#include "ide/forth/ForthPart.h"

#include "foundation/ServiceScope.h"
#include "ide/forth/ScriptWindow.h"
#include "script/ScriptConsole.h"

namespace ide::forth {

namespace {

// WScript.Echo of the scripts the IDE runs prints in the script console (once it is made).
struct ScriptEcho : ScriptConsole
{
    void appendLine(const QString &line) override
    {
        if (javaScriptConsole)
            javaScriptConsole->appendLine(line);
    }
} scriptEcho;

} // namespace

void install(ServiceScope &scope)
{
    scope.set(scriptConsole, &scriptEcho);
}

} // namespace ide::forth
