// Macro descriptions of the macro table as property definitions, for the property views.
#pragma once

#include "properties/PropertyClass.h"

struct MacroDescription;

// Describes one macro: save name and short text "$(name)", group "System Macro Values" or
// "Build Macro Values".
class MacroPropertyClass : public PropertyClass
{
public:
    MacroPropertyClass(const QString &name, bool system, const QString &description);
    explicit MacroPropertyClass(const MacroDescription &description);

    // The bare macro name, without "$(" and ")".
    const QString &macroName() const { return m_macroName; }

private:
    QString m_macroName;
};
