#include "project/StandardProjectSystem.h"

#include "foundation/Release.h"
#include "foundation/XMLDocument.h"
#include "project/ProjectBuildServices.h"
#include "project/ProjectPropertyValue.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/PropertyValue.h"
#include "properties/PropertyValueGroups.h"

#include <QFile>

namespace {

const QString commonName = QStringLiteral("Common");

PropertyClass *buildClass(const char *saveName, const char *shortDescription)
{
    ProjectBuildServices &build = projectBuildServices();
    return shortDescription ? build.findPropertyClass(QString::fromLatin1(saveName), QString::fromLatin1(shortDescription))
                            : build.findPropertyClass(QString::fromLatin1(saveName));
}

} // namespace

QStringList filetypes()
{
    return {QStringLiteral("C"), QStringLiteral("C++"), QStringLiteral("Basic"), QStringLiteral("Assembly"),
            QStringLiteral("Section Placement"), QStringLiteral("Memory Map"), QStringLiteral("Target Definitions"),
            QStringLiteral("Threads Script"), QStringLiteral("Target Script"), QStringLiteral("Reset Script"),
            QStringLiteral("Linker Script"), QStringLiteral("Executable"), QStringLiteral("Library"),
            QStringLiteral("Object file")};
}

QStringList projecttypes()
{
    return {QStringLiteral("Executable"), QStringLiteral("Library"), QStringLiteral("Object file"),
            QStringLiteral("Staging"), QStringLiteral("Combining"), QStringLiteral("Externally Built Executable")};
}

StandardProjectSystem::StandardProjectSystem()
    : ProjectSystem(filetypes(), projecttypes())
{
    if (!propertyValueGroups)
        propertyValueGroups = new PropertyValueGroups;
}

StandardProjectSystem::~StandardProjectSystem() = default;

void StandardProjectSystem::add(PropertyClassList &list, const char *saveName, const char *shortDescription)
{
    if (PropertyClass *c = buildClass(saveName, shortDescription))
        list.append(c);
}

void StandardProjectSystem::addOnce(PropertyClassList &list, const char *saveName, const char *shortDescription)
{
    if (PropertyClass *c = buildClass(saveName, shortDescription))
        list.appendUnique(c);
}

void StandardProjectSystem::addOnce(PropertyClassList &list, std::initializer_list<const char *> saveNames)
{
    for (const char *n : saveNames)
        addOnce(list, n);
}

void StandardProjectSystem::add(PropertyClassList &list, std::initializer_list<const char *> saveNames)
{
    for (const char *n : saveNames)
        add(list, n);
}

QString StandardProjectSystem::getFileType(ProjectElement *element)
{
    const QString setting = settingFor(element, fileTypeClass(), commonName);
    if (!setting.isEmpty() && setting != QLatin1String("Default"))
        return setting;
    if (!element->fileType().isEmpty())
        return element->fileType();
    element->checkDoFileStuff();
    QStringView name = element->path().fileNameView();
    QString resourceName;
    if (name.isNull()) {
        resourceName = element->path().fileName();
        name = resourceName;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Most extensions are already lower-case ASCII: those are read in place.
    QStringView extension = dot < 0 ? QStringView() : name.mid(dot + 1);
    QString lowered;
    for (const QChar c : extension) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            lowered = extension.toString().toLower();
            extension = lowered;
            break;
        }
    }
    const char *asmExtension = Get_ASM_FILE_EXTENSION();
    QString type;
    if (extension == QLatin1String("c")) {
        type = QStringLiteral("C");
    } else if (extension == QLatin1String("cpp") || extension == QLatin1String("cxx") || extension == QLatin1String("cc")) {
        type = QStringLiteral("C++");
    } else if (extension == QLatin1String("asm") || extension == QLatin1String("s")
               || (asmExtension && *asmExtension && extension == QLatin1String(asmExtension))) {
        type = QStringLiteral("Assembly");
    } else if (extension == QLatin1String("xml")) {
        const QByteArray path = QFile::encodeName(element->path().filePath());
        const char *doctype = XMLDocument::xmlDocumentType(path.constData());
        const QString d = doctype ? QString::fromLatin1(doctype) : QString();
        if (d == QLatin1String("Board_Memory_Definition_File"))
            type = QStringLiteral("Memory Map");
        else if (d == QLatin1String("Linker_Placement_File"))
            type = QStringLiteral("Section Placement");
        else if (d == QLatin1String("DravoOmbrel_Target_Definition_File"))
            type = QStringLiteral("Target Definitions");
    } else if (!extension.isEmpty()) {
        // The extensions of the global project system, as the build rules know them.
        ProjectSystem *system = projectSystem ? projectSystem : this;
        const QString dotted = QLatin1Char('.') + extension.toString();
        if (dotted == system->objectFileExtension())
            type = QStringLiteral("Object file");
        else if (dotted == system->executableFileExtension())
            type = QStringLiteral("Executable");
        else if (dotted == system->libraryFileExtension())
            type = QStringLiteral("Library");
        else if (extension == QLatin1String("ld"))
            type = QStringLiteral("Linker Script");
    }
    if (!type.isEmpty())
        element->setFileType(type);
    return type;
}

PropertyClassList StandardProjectSystem::applicableClassesFor(ProjectElement *element, const QString &configuration)
{
    PropertyClassList list;
    ProjectElement *project = projectContaining(element);
    const QString projectType = project ? getProjectType(project) : QString();
    switch (element->kind()) {
    case ProjectElement::Solution:
        appendSolutionProperties(element, configuration, list);
        break;
    case ProjectElement::Project:
        appendProjectProperties(element, configuration, list, projectType);
        addOnce(list, {"build_exclude_from_build", "build_always_rebuild"});
        break;
    case ProjectElement::Folder:
        if (projectType == QLatin1String("Executable") || projectType == QLatin1String("Library")
            || projectType == QLatin1String("Object file")) {
            appendProjectProperties(element, configuration, list, QStringLiteral("Object file"));
            add(list, "build_intermediate_directory");
        } else if (projectType == QLatin1String("Staging")) {
            appendProjectProperties(element, configuration, list, QStringLiteral("Staging"));
        }
        addOnce(list, {"build_exclude_from_build", "build_always_rebuild"});
        list.appendUnique(fileTypeClass());
        break;
    case ProjectElement::File: {
        if (projectType == QLatin1String("Staging")) {
            addOnce(list, {"stage_output_filepath", "stage_command", "stage_command_wd", "build_exclude_from_build",
                           "stage_set_readonly"});
            break;
        }
        const QString fileType = getFileType(element);
        list.appendUnique(fileCodecClass());
        list.appendUnique(fileOpenWithClass());
        list.appendUnique(fileTypeClass());
        addOnce(list, {"build_exclude_from_build", "build_always_rebuild"});
        const bool c = fileType == QLatin1String("C"), cpp = fileType == QLatin1String("C++"),
                   assembly = fileType == QLatin1String("Assembly");
        if (c || cpp)
            appendCCompilerProperties(element, configuration, list);
        if (cpp)
            appendCppCompilerProperties(element, configuration, list);
        if (assembly)
            appendAssemblerProperties(element, configuration, list);
        if (c || cpp || assembly)
            addOnce(list, "build_object_file_name");
        break;
    }
    default:
        break;
    }
    return list;
}

PropertyValueList *StandardProjectSystem::applicableSettingsFor(ProjectElement *element, const QString &configuration)
{
    auto *values = new PropertyValueList(true);
    for (PropertyClass *c : applicableClassesFor(element, configuration))
        values->append(new ProjectPropertyValue(c, configuration, element));

    bool groups = element->isSolution();
    if (element->isProject()) {
        const QString type = getProjectType(element);
        groups = type == QLatin1String("Executable") || type == QLatin1String("Externally Built Executable");
    }
    PropertyClass *groupsFile = buildClass("property_groups_file_path", nullptr);
    if (groups && groupsFile && propertyValueGroups) {
        const QString path = projectBuildServices().settingForExpanded(element, groupsFile, configuration);
        if (!path.isEmpty()) {
            propertyValueGroups->setGroupFile(path);
            if (PropertyValueGroupFile *file = propertyValueGroups->currentFile())
                for (PropertyValueGroupClass *g : file->groupClasses())
                    values->appendUnique(new PropertyValueGroupValue(g, element, configuration));
        }
    }
    return values;
}

void StandardProjectSystem::appendCommonCompilerProperties(PropertyClassList &list)
{
    addOnce(list, {"c_preprocessor_definitions", "c_preprocessor_undefinitions", "c_user_include_directories",
                   "c_system_include_directories", "c_undefine_all_preprocessor_definitions", "c_ignore_includes",
                   "build_treat_warnings_as_errors", "build_suppress_warnings", "build_debug_information",
                   "build_quietly", "default_code_section", "default_data_section", "default_zeroed_section",
                   "default_const_section", "default_vector_section", "compile_pre_build_command",
                   "compile_pre_build_command_output_file_name", "compile_pre_build_command_wd",
                   "compile_post_build_command", "compile_post_build_command_wd"});
    for (PropertyClass *c : projectBuildServices().toolPropertyClasses(QStringLiteral("compiler")))
        list.appendUnique(c);
}

void StandardProjectSystem::appendCCompilerProperties(ProjectElement *, const QString &, PropertyClassList &list)
{
    addOnce(list, {"c_additional_options", "c_additional_options_from_file"});
    if (Get_TARGET_CPP())
        addOnce(list, {"c_only_additional_options", "c_only_additional_options_from_file"});
    addOnce(list, "c_enforce_ansi_checking");
    appendCommonCompilerProperties(list);
}

void StandardProjectSystem::appendCppCompilerProperties(ProjectElement *, const QString &, PropertyClassList &list)
{
    addOnce(list, {"cpp_only_additional_options", "cpp_only_additional_options_from_file", "cpp_enable_exceptions",
                   "cpp_enable_rtti"});
}

void StandardProjectSystem::appendAssemblerProperties(ProjectElement *, const QString &, PropertyClassList &list)
{
    addOnce(list, {"asm_additional_options", "asm_additional_options_from_file"});
    appendCommonCompilerProperties(list);
}

void StandardProjectSystem::appendLinkerProperties(ProjectElement *, const QString &, PropertyClassList &list)
{
    addOnce(list, {"double_is_float", "linker_memory_map_file", "linker_memory_map_macros", "linker_map_file",
                   "linker_section_placement_file", "linker_section_placement_macros",
                   "link_include_standard_libraries", "link_standard_libraries_directory",
                   "link_use_multi_threaded_libraries", "link_IOLibraryName", "linker_additional_files",
                   "linker_additional_options", "linker_additional_options_from_file", "linker_output_format",
                   "linker_printf_enabled", "linker_printf_fmt_level", "linker_printf_fp_enabled",
                   "linker_printf_width_precision_supported", "linker_scanf_enabled", "linker_scanf_fmt_level",
                   "linker_scanf_fp_enabled", "linker_scanf_character_group_matching_enabled",
                   "linker_pre_build_command", "linker_pre_build_command_wd", "linker_patch_build_command",
                   "linker_patch_build_command_wd", "linker_post_build_command", "linker_post_build_command_wd",
                   "link_symbol_definitions", "linker_keep_symbols", "linker_DebugIO_enabled"});
    for (PropertyClass *c : projectBuildServices().toolPropertyClasses(QStringLiteral("linker")))
        list.appendUnique(c);
}

void StandardProjectSystem::appendArchiverProperties(ProjectElement *, const QString &, PropertyClassList &)
{
}

void StandardProjectSystem::appendDefaultProjectValues(PropertyValueList *, const QString &)
{
}

void StandardProjectSystem::appendTargetProperties(ProjectElement *, const QString &, PropertyClassList &list)
{
    add(list, {"target_reset_script", "target_debug_interface_reset_script", "target_attach_script",
               "target_go_script", "target_stop_script", "target_connect_script", "target_disconnect_script",
               "target_debug_begin_script", "target_debug_end_script", "target_extras_script",
               "arm_linker_jtag_pad_pre_ir", "arm_linker_jtag_pad_post_ir", "arm_linker_jtag_pad_pre_dr",
               "arm_linker_jtag_pad_post_dr", "debug_command_arguments", "debug_working_directory",
               "debug_additional_load_file", "debug_additional_load_file_address", "debug_additional_load_file_type",
               "debug_entry_point_symbol", "debug_startup_completion_point"});
}

void StandardProjectSystem::appendSolutionProperties(ProjectElement *element, const QString &configuration,
                                                     PropertyClassList &list)
{
    add(list, {"build_output_directory", "build_root_output_directory", "build_intermediate_directory"});
    appendCCompilerProperties(element, configuration, list);
    if (Get_TARGET_CPP())
        appendCppCompilerProperties(element, configuration, list);
    appendAssemblerProperties(element, configuration, list);
    appendLinkerProperties(element, configuration, list);
    add(list, {"stage_post_build_command", "stage_post_build_command_wd", "stage_command", "stage_command_wd",
               "stage_output_filepath", "stage_set_readonly"});
}

void StandardProjectSystem::appendProjectProperties(ProjectElement *element, const QString &configuration,
                                                    PropertyClassList &list, const QString &type)
{
    list.append(projectDependenciesClass());
    list.append(macrosClass());
    auto compilers = [&] {
        appendCCompilerProperties(element, configuration, list);
        if (Get_TARGET_CPP())
            appendCppCompilerProperties(element, configuration, list);
        appendAssemblerProperties(element, configuration, list);
    };
    if (type == QLatin1String("Executable")) {
        add(list, {"build_output_directory", "build_intermediate_directory", "build_object_file_name"});
        compilers();
        appendLinkerProperties(element, configuration, list);
        appendTargetProperties(element, configuration, list);
        add(list, "build_output_file_name", "Executable File Name");
        add(list, "property_groups_file_path");
    } else if (type == QLatin1String("Library")) {
        add(list, {"build_output_directory", "build_intermediate_directory", "build_object_file_name"});
        compilers();
        appendArchiverProperties(element, configuration, list);
        add(list, "build_output_file_name", "Library File Name");
    } else if (type == QLatin1String("Object file")) {
        add(list, {"build_output_directory", "build_object_file_name"});
        compilers();
    } else if (type == QLatin1String("Staging")) {
        add(list, {"build_output_directory", "stage_post_build_command", "stage_post_build_command_wd", "stage_command",
                   "stage_command_wd"});
        addOnce(list, {"stage_output_filepath", "stage_set_readonly"});
    } else if (type == QLatin1String("Combining")) {
        add(list, {"build_output_directory", "combine_command", "combine_command_wd"});
        addOnce(list, {"combine_output_filepath", "combine_set_readonly"});
    } else if (type == QLatin1String("Externally Built Executable")) {
        add(list, {"external_build_file_name", "external_build_command", "external_clean_command",
                   "external_load_address", "external_start_address", "external_load_file_type",
                   "external_debug_symbols_file_name", "external_debug_symbols_load_address"});
        appendTargetProperties(element, configuration, list);
        add(list, {"property_groups_file_path", "linker_memory_map_file", "linker_memory_map_macros"});
    }
}
