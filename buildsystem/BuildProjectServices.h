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
    // The step runner's dependency list and expanded settings of the program's build rules,
    // and the step runner's message.
    void getDependencies(ProjectElement *element, const QString &configuration, QStringList &dependencies) override;
    QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                               const QString &configuration) override;
    void message(Builder *builder, const QString &text) override;
    // Those of the program's build rules (BuildSystem::architectureName and the others); the
    // base's while there are none.
    QList<PropertyClass *> toolPropertyClasses(const QString &tool) const override;
    QString getArch(ProjectElement *element, const QString &configuration) override;
    QString commandLineGenerationVersion() const override;
};
