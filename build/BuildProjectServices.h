// What the build engine gives the project model: one registry of property classes for both,
// and the build macros of the program's build rules.
#pragma once

#include "project/ProjectBuildServices.h"

// Installed with setProjectBuildServices() by a program that makes build rules. The registry is
// BuildSystem's; macros and macro descriptions come from the global buildSystem (none while it
// is null).
class BuildProjectServices : public ProjectBuildServices
{
public:
    void addPropertyClass(PropertyClass *propertyClass) override;
    void removePropertyClass(PropertyClass *propertyClass) override;
    PropertyClass *findPropertyClass(const QString &saveName) const override;
    const QList<PropertyClass *> &propertyClasses() const override;
    MacroSystem::MacroMap macros(ProjectElement *element, const QString &configuration) override;
    QList<MacroPropertyClass *> macroPropertyClasses() const override;
};
