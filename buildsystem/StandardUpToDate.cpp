// Whether the properties that shape a step's command changed after its output was made, and
// whether the files a link writes beside its output are there.
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/ConsultedFiles.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValueGroups.h"

#include <QFileInfo>

namespace {

// The link's companion file: <absolute dir of output>/<output's name up to its last dot>.<ext>.
QString besideOutput(const QString &outputPath, const QString &extension)
{
    const QFileInfo info(outputPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

bool companionExists(const QString &file, Builder *builder, bool quiet)
{
    ConsultedFiles::note(file);
    if (QFileInfo::exists(file))
        return true;
    if (!quiet && builder)
        builder->message(file + QStringLiteral(" does not exist."));
    return false;
}

} // namespace

bool StandardBuildSystem::genericOptionsUpToDate(const PropertyClassList &options, ProjectElement *element,
                                                 const QString &configuration, const QDateTime &outputTime,
                                                 Builder *builder, bool quiet)
{
    for (PropertyClass *option : options)
        if (!projectSystem->upToDate(element, option, configuration, outputTime, builder, quiet, false))
            return false;
    return true;
}

bool StandardBuildSystem::commandUpToDate(ProjectElement *element, const QString &configuration,
                                          const QDateTime &outputTime, BuildAction action, Builder *builder,
                                          bool quiet)
{
    struct Test {
        PropertyClass *property;
        bool checkFile;
    };
    const auto run = [&](std::initializer_list<Test> tests) {
        for (const Test &test : tests)
            if (test.property
                && !projectSystem->upToDate(element, test.property, configuration, outputTime, builder, quiet,
                                            test.checkFile))
                return false;
        return true;
    };
    ProjectSystem *ps = projectSystem;
    switch (action) {
    case CompileC:
    case CompileCpp:
    case CompileForth:
    case CompileBasic:
    case Assemble:
        return genericOptionsUpToDate(m_compilerToolOptions, element, configuration, outputTime, builder, quiet)
            && run({{ps->fileTypeClass(), false},
                    {build_quietly, false},
                    {build_debug_information, false},
                    {build_treat_warnings_as_errors, false},
                    {build_suppress_warnings, false},
                    {c_additional_options, false},
                    {c_additional_options_from_file, true},
                    {c_only_additional_options, false},
                    {c_only_additional_options_from_file, true},
                    {cpp_only_additional_options, false},
                    {cpp_only_additional_options_from_file, true},
                    {asm_additional_options, false},
                    {asm_additional_options_from_file, true},
                    {c_preprocessor_definitions, false},
                    {c_preprocessor_undefinitions, false},
                    {c_user_include_directories, false},
                    {c_system_include_directories, false},
                    {c_undefine_all_preprocessor_definitions, false},
                    {c_enforce_ansi_checking, false},
                    {cpp_enable_exceptions, false},
                    {cpp_enable_rtti, false},
                    {default_code_section, false},
                    {default_data_section, false},
                    {default_zeroed_section, false},
                    {default_const_section, false},
                    {default_vector_section, false},
                    {compile_pre_build_command, false},
                    {compile_pre_build_command_output_file_name, false},
                    {compile_pre_build_command_wd, false},
                    {compile_post_build_command, false},
                    {compile_post_build_command_wd, false}})
            && propertyGroupsDefinesUpToDate(element, configuration, outputTime, builder, quiet)
            && run({{double_is_float, false}});
    case LinkExecutable:
        return genericOptionsUpToDate(m_linkerToolOptions, element, configuration, outputTime, builder, quiet)
            && run({{ps->projectTypeClass(), false},
                    {ps->projectDependenciesClass(), false},
                    {build_quietly, false},
                    {build_debug_information, false},
                    {build_treat_warnings_as_errors, false},
                    {build_suppress_warnings, false},
                    {link_include_standard_libraries, false},
                    {link_standard_libraries_directory, false},
                    {link_use_multi_threaded_libraries, false},
                    {link_IOLibraryName, false},
                    {linker_additional_files, false},
                    {linker_additional_options, false},
                    {linker_additional_options_from_file, true},
                    {linker_memory_map_file, false},
                    {linker_memory_map_macros, false},
                    {linker_section_placement_file, false},
                    {linker_section_placement_macros, false},
                    {linker_output_format, false},
                    {linker_map_file, false},
                    {linker_printf_enabled, false},
                    {linker_printf_fp_enabled, false},
                    {linker_printf_width_precision_supported, false},
                    {linker_printf_fmt_level, false},
                    {linker_scanf_enabled, false},
                    {linker_scanf_fp_enabled, false},
                    {linker_scanf_fmt_level, false},
                    {linker_scanf_character_group_matching_enabled, false},
                    {linker_pre_build_command, false},
                    {linker_pre_build_command_wd, false},
                    {linker_patch_build_command, false},
                    {linker_patch_build_command_wd, false},
                    {linker_post_build_command, false},
                    {linker_post_build_command_wd, false},
                    {link_symbol_definitions, false},
                    {linker_keep_symbols, false},
                    {linker_DebugIO_enabled, false}});
    case ArchiveLibrary:
        return run({{ps->projectTypeClass(), false}});
    case Stage:
        return run({{stage_output_filepath, false},
                    {stage_command, false},
                    {stage_command_wd, false},
                    {stage_set_readonly, false},
                    {stage_post_build_command, false},
                    {stage_post_build_command_wd, false}});
    case Combine:
        return run({{combine_output_filepath, false},
                    {combine_command, false},
                    {combine_command_wd, false},
                    {combine_set_readonly, false}});
    default:
        return true;
    }
}

bool StandardBuildSystem::propertyGroupsDefinesUpToDate(ProjectElement *element, const QString &configuration,
                                                        const QDateTime &outputTime, Builder *builder, bool quiet)
{
    PropertyValueGroupFile *file = propertyValueGroups ? propertyValueGroups->currentFile() : nullptr;
    if (!file)
        return true;
    for (PropertyValueGroupClass *group : file->groupClasses()) {
        if (projectSystem->upToDate(element, group, configuration, outputTime, builder, quiet, false))
            continue;
        const QString selection = projectSystem->settingFor(element, group, configuration);
        if (group->getGroupEntry(selection).hasDefines())
            return false;
    }
    return true;
}

bool StandardBuildSystem::mapOutputFileUpToDate(ProjectElement *element, const QString &configuration,
                                                const QString &outputPath, const QStringList &, Builder *builder,
                                                bool quiet)
{
    if (projectSystem->settingFor(element, linker_map_file, configuration) != u"Yes")
        return true;
    return companionExists(besideOutput(outputPath, QStringLiteral("map")), builder, quiet);
}

bool StandardBuildSystem::additionalOutputFileUpToDate(ProjectElement *element, const QString &configuration,
                                                       const QString &outputPath, const QStringList &,
                                                       Builder *builder, bool quiet)
{
    const QString format = projectSystem->settingFor(element, linker_output_format, configuration);
    if (format == u"None")
        return true;
    return companionExists(besideOutput(outputPath, format), builder, quiet);
}
