// The project system: the solution model's entry point for effective property values.
#pragma once

#include <QString>

class ProjectElement;
class PropertyClass;
class PropertyInheritanceInfo;

class ProjectSystem
{
public:
    ProjectSystem() = default;
    ProjectSystem(const ProjectSystem &) = delete;
    ProjectSystem &operator=(const ProjectSystem &) = delete;
    virtual ~ProjectSystem();

    // The property's effective text for the element and configuration, looked up through the
    // element's parents and inherited configurations; empty when it is set nowhere. info, when
    // given, receives where the value came from.
    virtual QString settingFor(ProjectElement *element, const PropertyClass *property,
                               const QString &configuration, PropertyInheritanceInfo *info = nullptr);
};

// The program's project system; null until the main window (or a command-line program) makes it.
extern ProjectSystem *projectSystem;
