// What the project model needs of the build engine, installed by the build engine at start-up.
#pragma once

#include "foundation/MacroSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

class MacroPropertyClass;
class ProjectElement;
class PropertyClass;

// The base keeps the program-wide list of property classes itself and has no build macros, so
// programs without build rules still register and find the built-in properties.
class ProjectBuildServices
{
public:
    virtual ~ProjectBuildServices();

    // Appends the class to the program-wide list; no duplicate check.
    virtual void addPropertyClass(PropertyClass *propertyClass);
    // Drops every entry of that class object (its owner is going away).
    virtual void removePropertyClass(PropertyClass *propertyClass);
    // The first registered class of that save name, or null.
    virtual PropertyClass *findPropertyClass(const QString &saveName) const;
    virtual const QList<PropertyClass *> &propertyClasses() const { return m_classes; }

    // The build macros (name to value) of the element in the configuration; none in the base.
    virtual MacroSystem::MacroMap macros(ProjectElement *element, const QString &configuration);
    // The macro classes the build engine lists, in its order; none in the base.
    virtual QList<MacroPropertyClass *> macroPropertyClasses() const;
    // Appends the files the element's build output depends on; none in the base.
    virtual void getDependencies(ProjectElement *element, const QString &configuration,
                                 QStringList &dependencies);

private:
    QList<PropertyClass *> m_classes;
};

// The installed services; the base when nothing is installed.
ProjectBuildServices &projectBuildServices();
// Installs the services (null restores the base); the caller keeps ownership. Classes
// registered so far move over to the new services.
void setProjectBuildServices(ProjectBuildServices *services);
