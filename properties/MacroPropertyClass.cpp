/*
 * Presents a macro as a String property whose save name and short text are both the wrapped form,
 * so "OutDir" gives "$(OutDir)". Page and default stay null, and the MacroDescription constructor
 * delegates to the other.
 */
#include "properties/MacroPropertyClass.h"

#include "foundation/MacroSystem.h"

MacroPropertyClass::MacroPropertyClass(const QString &name, bool system, const QString &description)
    : PropertyClass(QStringLiteral("$(") + name + QLatin1Char(')'), PropertyClass::String, QString(),
                    system ? QStringLiteral("System Macro Values") : QStringLiteral("Build Macro Values"),
                    QStringLiteral("$(") + name + QLatin1Char(')'), description, QString())
    , m_macroName(name)
{
}

MacroPropertyClass::MacroPropertyClass(const MacroDescription &description)
    : MacroPropertyClass(description.name, description.system, description.description)
{
}
