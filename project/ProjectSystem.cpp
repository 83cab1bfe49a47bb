#include "project/ProjectSystem.h"

#include "properties/PropertyClass.h"

ProjectSystem *projectSystem = nullptr;

ProjectSystem::~ProjectSystem() = default;

QString ProjectSystem::settingFor(ProjectElement *, const PropertyClass *, const QString &,
                                  PropertyInheritanceInfo *)
{
    // No solution model is loaded into the base system, so nothing is set anywhere.
    return QString();
}

void ProjectSystem::setProperty(ProjectElement *element, const PropertyClass *property,
                                const QString &configuration, const QString &value, bool flag)
{
    if (property)
        setProperty(element, property->saveName(), configuration, value, flag);
}

void ProjectSystem::setProperty(ProjectElement *, const QString &, const QString &,
                                const QString &, bool)
{
    // The base system holds no solution model to store into.
}

void ProjectSystem::removeProperty(ProjectElement *element, const PropertyClass *property,
                                   const QString &configuration)
{
    if (property)
        removeProperty(element, property->saveName(), configuration);
}

void ProjectSystem::removeProperty(ProjectElement *, const QString &, const QString &)
{
    // Nothing is stored in the base system, so there is nothing to remove.
}
