// The build engine's entry point: outputs of project elements, macro-expanded settings and
// the property catalogue of the build rules.
#pragma once

#include "properties/PropertyClass.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ProjectElement;

class BuildSystem
{
public:
    BuildSystem();
    BuildSystem(const BuildSystem &) = delete;
    BuildSystem &operator=(const BuildSystem &) = delete;
    virtual ~BuildSystem();

    // The property's effective text (ProjectSystem::settingFor) with its $(...) macros
    // expanded by the build macros of the element.
    virtual QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                       const QString &configuration);
    // The path of the file that building the element produces in the configuration (the
    // project's executable when executable is set), or an empty text when it produces none.
    virtual QString output(ProjectElement *element, const QString &configuration, bool executable);

    // The catalogue of the properties the build rules define; the build system owns them.
    const PropertyClassList &properties() const { return m_properties; }
    PropertyClass *findProperty(const QString &saveName) const;

    // Defines the load-file properties (external_load_file_type, external_load_address,
    // external_start_address, debug_additional_load_file, debug_additional_load_file_address,
    // debug_additional_load_file_type); the standard build rules call this when constructed,
    // with the load-file type names they offer after "Detect".
    void createLoadFileProperties(const QStringList &loadFileTypeNames);

    // Makes the project load-file list read its settings and outputs through the global
    // projectSystem and buildSystem; every build system does this when it is made.
    static void installLoadFileSettings();

protected:
    // Adds a property to the catalogue, taking ownership.
    PropertyClass *addProperty(std::unique_ptr<PropertyClass> property);

private:
    PropertyClassList m_properties;
    std::vector<std::unique_ptr<PropertyClass>> m_owned;
};

// The program's build rules; null until the main window (or a command-line program) makes them.
extern BuildSystem *buildSystem;
