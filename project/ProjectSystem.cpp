#include "project/ProjectSystem.h"

ProjectSystem *projectSystem = nullptr;

ProjectSystem::~ProjectSystem() = default;

QString ProjectSystem::settingFor(ProjectElement *, const PropertyClass *, const QString &,
                                  PropertyInheritanceInfo *)
{
    // No solution model is loaded into the base system, so nothing is set anywhere.
    return QString();
}
