#include "script/gui/ScriptSystem.h"
#include "foundation/Seams.h"

ScriptSystem *scriptSystem = nullptr;

// The script system, made by the IDE's start-up (its step "script system").
DRAVO_SEAM("scriptSystem", "script system",
           "no script runs: the Script window, the targets' scripts and the debugger's script commands do "
           "nothing",
           [] { return scriptSystem != nullptr; });


QStringList ScriptSystem::executeWithResult(const QString &, bool)
{
    return {};
}

bool ScriptSystem::executeReporting(const QString &script, QString &failure)
{
    if (execute(script, false))
        return true;
    failure = QStringLiteral("the script failed");
    return false;
}
