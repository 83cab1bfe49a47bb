#include "script/gui/ScriptSystem.h"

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
