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

    // Stores value as the property's own value on element for the configuration (creating the
    // configuration's value set on the element when it has none); flag is passed on to the
    // element. The class form stores under the class's save name; a null class does nothing.
    virtual void setProperty(ProjectElement *element, const PropertyClass *property,
                             const QString &configuration, const QString &value, bool flag);
    virtual void setProperty(ProjectElement *element, const QString &saveName,
                             const QString &configuration, const QString &value, bool flag);

    // Removes the property's own value from element for the configuration, so that the
    // inherited or default value applies again.
    virtual void removeProperty(ProjectElement *element, const PropertyClass *property,
                                const QString &configuration);
    virtual void removeProperty(ProjectElement *element, const QString &saveName,
                                const QString &configuration);
};

// The program's project system; null until the main window (or a command-line program) makes it.
extern ProjectSystem *projectSystem;
