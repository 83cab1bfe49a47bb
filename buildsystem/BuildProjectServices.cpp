/*
 * Answers the project model's questions about building by passing them on to the build engine.
 * Registry calls go to BuildSystem's static list, so they work with no build rules installed. The
 * other calls, apart from message(), read the global buildSystem afresh each time, so replacing or
 * clearing the rules takes effect at the next call. While it is null, they give an empty result,
 * leave the output list as it was or use the base class's answer.
 */
#include "buildsystem/BuildProjectServices.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/Builder.h"

#include "properties/MacroPropertyClass.h"

void BuildProjectServices::addPropertyClass(PropertyClass *propertyClass)
{
    BuildSystem::addPropertyClass(propertyClass);
}

void BuildProjectServices::removePropertyClass(PropertyClass *propertyClass)
{
    // Removes by address, not by save name: two registered classes may share a name, and the other
    // one must stay findable.
    BuildSystem::removePropertyClassObject(propertyClass);
}

PropertyClass *BuildProjectServices::findPropertyClass(const QString &saveName) const
{
    return BuildSystem::findPropertyClass(saveName);
}

const QList<PropertyClass *> &BuildProjectServices::propertyClasses() const
{
    return BuildSystem::propertyClasses();
}

MacroSystem::MacroMap BuildProjectServices::macros(ProjectElement *element, const QString &configuration)
{
    return buildSystem ? buildSystem->macros(element, configuration) : MacroSystem::MacroMap();
}

QList<MacroPropertyClass *> BuildProjectServices::macroPropertyClasses() const
{
    QList<MacroPropertyClass *> out;
    // The downcast below is unchecked. It relies on the list holding only MacroPropertyClass
    // objects, which is what addMacroDescription() appends.
    if (buildSystem)
        for (PropertyClass *p : buildSystem->macroClasses())
            out.append(static_cast<MacroPropertyClass *>(p));
    return out;
}

void BuildProjectServices::getDependencies(ProjectElement *element, const QString &configuration,
                                           QStringList &dependencies)
{
    if (buildSystem)
        buildSystem->getDependencies(element, configuration, dependencies);
}

QString BuildProjectServices::settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                                 const QString &configuration)
{
    return buildSystem ? buildSystem->settingForExpanded(element, property, configuration)
                       : ProjectBuildServices::settingForExpanded(element, property, configuration);
}

QList<PropertyClass *> BuildProjectServices::toolPropertyClasses(const QString &tool) const
{
    return buildSystem ? buildSystem->toolPropertyClasses(tool) : ProjectBuildServices::toolPropertyClasses(tool);
}

QString BuildProjectServices::getArch(ProjectElement *element, const QString &configuration)
{
    // Only a missing optional falls through to the base. An empty name counts as an answer and is
    // returned as it is.
    if (buildSystem)
        if (const std::optional<QString> name = buildSystem->architectureName(element, configuration))
            return *name;
    return ProjectBuildServices::getArch(element, configuration);
}

QString BuildProjectServices::commandLineGenerationVersion() const
{
    return buildSystem ? buildSystem->commandLineGenerationVersionName()
                       : ProjectBuildServices::commandLineGenerationVersion();
}

void BuildProjectServices::message(Builder *builder, const QString &text)
{
    if (builder)
        builder->message(text);
}
