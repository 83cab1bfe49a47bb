// The generic build engine: the registry of build property classes, the generic build
// properties and the descriptions of the build macros, and the settings read with their macros
// expanded.
#pragma once

#include "properties/PropertyClass.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MacroPropertyClass;
class ProjectElement;

class BuildSystem
{
public:
    // Creates the generic build property classes and enters them in the registry, then the
    // descriptions of the build macros.
    BuildSystem();
    BuildSystem(const BuildSystem &) = delete;
    BuildSystem &operator=(const BuildSystem &) = delete;
    // Takes every class this object made out of the registry and frees it: a process that makes
    // build rules more than once (tests, tools) never finds a class of an earlier object.
    virtual ~BuildSystem();

    // ---- Registry of build property classes ------------------------------------------------
    // One list for the whole process, in registration order; duplicates are allowed and the
    // list owns nothing.
    static void addPropertyClass(PropertyClass *propertyClass);
    // The first registered class whose save name equals name exactly; null when there is none.
    static PropertyClass *findPropertyClass(const QString &name);
    // Appends (unless already listed) every registered class of that page, in registration order.
    static void findPropertyClasses(const QString &page, PropertyClassList &out);
    // Takes the first registration of name out of the registry; the class is not freed.
    static void removePropertyClass(const QString &name);
    static const PropertyClassList &propertyClasses() { return m_propertyClasses; }

    // The same as findPropertyClass, under the name the load-file list uses.
    PropertyClass *findProperty(const QString &saveName) const { return findPropertyClass(saveName); }

    // The descriptions of the build macros in the order the property views show them.
    const PropertyClassList &macroClasses() const { return m_macroClasses; }

    // ---- Settings --------------------------------------------------------------------------
    // The property's effective text (ProjectSystem::settingFor) with its $(...) macros
    // expanded by the build macros of the element.
    virtual QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                       const QString &configuration);
    // The path of the file that building the element produces in the configuration (the
    // project's executable when executable is set), or an empty text when it produces none.
    virtual QString output(ProjectElement *element, const QString &configuration, bool executable);

    // Creates and registers the six load-file classes of the standard rules (external_*_address,
    // external_load_file_type, debug_additional_load_file*), offering "Detect" and then the
    // given type names. For callers that make a bare BuildSystem; the standard rules make these
    // classes themselves.
    void createLoadFileProperties(const QStringList &loadFileTypeNames);

    // ---- Generic build property classes, in declaration order ------------------------------
    PropertyClass *build_treat_warnings_as_errors = nullptr;
    PropertyClass *build_suppress_warnings = nullptr;
    PropertyClass *build_intermediate_directory = nullptr;
    PropertyClass *build_output_directory = nullptr;
    PropertyClass *build_root_output_directory = nullptr;
    PropertyClass *build_object_file_name = nullptr;
    // Two classes share the save name build_output_file_name and so store one value; the one
    // it is read through gives the default. A lookup by name finds the executable form.
    PropertyClass *build_output_file_name_exe = nullptr;
    PropertyClass *build_output_file_name_lib = nullptr;
    PropertyClass *build_debug_information = nullptr;
    PropertyClass *build_quietly = nullptr;
    PropertyClass *build_exclude_from_build = nullptr;
    PropertyClass *build_always_rebuild = nullptr;
    PropertyClass *stage_output_filepath = nullptr;
    PropertyClass *stage_command = nullptr;
    PropertyClass *stage_command_wd = nullptr;
    PropertyClass *stage_set_readonly = nullptr;
    PropertyClass *stage_post_build_command = nullptr;
    PropertyClass *stage_post_build_command_wd = nullptr;
    PropertyClass *combine_output_filepath = nullptr;
    PropertyClass *combine_command = nullptr;
    PropertyClass *combine_command_wd = nullptr;
    PropertyClass *combine_set_readonly = nullptr;

    // ---- Descriptions of the build macros, in declaration order ----------------------------
    MacroPropertyClass *configurationMacro = nullptr;
    MacroPropertyClass *exeMacro = nullptr;
    MacroPropertyClass *inputDirMacro = nullptr;
    MacroPropertyClass *inputExtMacro = nullptr;
    MacroPropertyClass *inputFileNameMacro = nullptr;
    MacroPropertyClass *inputNameMacro = nullptr;
    MacroPropertyClass *inputPathMacro = nullptr;
    MacroPropertyClass *intDirMacro = nullptr;
    MacroPropertyClass *libMacro = nullptr;
    MacroPropertyClass *objMacro = nullptr;
    MacroPropertyClass *outDirMacro = nullptr;
    MacroPropertyClass *packageExtMacro = nullptr;
    MacroPropertyClass *projectDirMacro = nullptr;
    MacroPropertyClass *projectNameMacro = nullptr;
    MacroPropertyClass *projectNodeNameMacro = nullptr;
    MacroPropertyClass *relInputPathMacro = nullptr;
    MacroPropertyClass *rootOutDirMacro = nullptr;
    MacroPropertyClass *rootRelativeOutDirMacro = nullptr;
    MacroPropertyClass *solutionDirMacro = nullptr;
    MacroPropertyClass *solutionExtMacro = nullptr;
    MacroPropertyClass *solutionFileNameMacro = nullptr;
    MacroPropertyClass *solutionNameMacro = nullptr;
    MacroPropertyClass *solutionPathMacro = nullptr;

protected:
    // Keeps a class this object made until the object is destroyed; returns it.
    PropertyClass *own(PropertyClass *propertyClass);
    // own() and addPropertyClass() in one.
    PropertyClass *ownAndRegister(PropertyClass *propertyClass);
    // Makes a build macro description, keeps it and appends it to the macro descriptions.
    MacroPropertyClass *addMacroDescription(const char *name, const char *description);

private:
    static PropertyClassList m_propertyClasses;

    PropertyClassList m_macroClasses;
    std::vector<std::unique_ptr<PropertyClass>> m_owned;
};

// The program's build rules; null until the main window (or a command-line program) makes them.
extern BuildSystem *buildSystem;
