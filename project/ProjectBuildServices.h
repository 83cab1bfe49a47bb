// What the project model needs of the build engine, installed by the build engine at start-up.
#pragma once

#include "foundation/MacroSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

class Builder;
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
    // Of two classes that share a save name, the one shown under that short description.
    virtual PropertyClass *findPropertyClass(const QString &saveName, const QString &shortDescription) const;
    // The classes the build-options file marks with the tool ("compiler", "linker"), in file
    // order; none in the base.
    virtual QList<PropertyClass *> toolPropertyClasses(const QString &tool) const;
    // The processor architecture of the element ("v4T", "v5TE", "v6", "v6T2", "v6M", "v7M",
    // "v7EM", "v7R", "v7A"), empty when unknown. The base reads "arm_architecture" only; the
    // ARM build rules also know the cores of "arm_core_type".
    virtual QString getArch(ProjectElement *element, const QString &configuration);
    // The version of the generated command lines ("1.5" ... "2.1"); "2.1" in the base.
    virtual QString commandLineGenerationVersion() const;

    // The build macros (name to value) of the element in the configuration; none in the base.
    virtual MacroSystem::MacroMap macros(ProjectElement *element, const QString &configuration);
    // The macro classes the build engine lists, in its order; none in the base.
    virtual QList<MacroPropertyClass *> macroPropertyClasses() const;
    // Appends the files the element's build output depends on; none in the base.
    virtual void getDependencies(ProjectElement *element, const QString &configuration,
                                 QStringList &dependencies);
    // The effective setting with the element's build macros and the $(Name) macros expanded;
    // the base expands the global and system macros only.
    virtual QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                       const QString &configuration);
    // Shows the text as an informational line of the builder's output; nothing in the base.
    virtual void message(Builder *builder, const QString &text);

private:
    QList<PropertyClass *> m_classes;
};

// The installed services; the base when nothing is installed.
ProjectBuildServices &projectBuildServices();
// Installs the services (null restores the base); the caller keeps ownership. Classes
// registered so far move over to the new services.
void setProjectBuildServices(ProjectBuildServices *services);
