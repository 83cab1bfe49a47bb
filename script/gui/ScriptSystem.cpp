#include "script/gui/ScriptSystem.h"

ScriptSystem *scriptSystem = nullptr;

QStringList ScriptSystem::executeWithResult(const QString &, bool)
{
    return {};
}
