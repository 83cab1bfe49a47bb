/*
 * Sets up the properties and macros that the build system offers. The constructor joins the rows
 * of three property tables with a fixed list of names, makes one property class per name in that
 * order, and stores it in the member that the row points to. It then adds the options read from an
 * XML file beside the application and describes four macros. A standard property therefore needs
 * both a table row and an entry in the list.
 */
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/StandardPropertiesPrivate.h"
#include "buildsystem/ToolOptionsFile.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"

#include <QHash>


namespace {

// The order in which the classes are made and registered; it mixes the pages, and differs
// from the declaration order of the members.
const char *const creationOrder[] = {
    "link_include_standard_libraries", "link_standard_libraries_directory",
    "link_use_multi_threaded_libraries", "link_IOLibraryName", "link_symbol_definitions",
    "linker_keep_symbols", "c_enforce_ansi_checking", "c_undefine_all_preprocessor_definitions",
    "c_preprocessor_definitions", "c_preprocessor_undefinitions", "c_ignore_includes",
    "c_system_include_directories", "c_user_include_directories", "c_additional_options",
    "c_additional_options_from_file", "c_only_additional_options",
    "c_only_additional_options_from_file", "cpp_only_additional_options",
    "cpp_only_additional_options_from_file", "cpp_enable_exceptions", "cpp_enable_rtti",
    "asm_additional_options", "asm_additional_options_from_file", "default_code_section",
    "default_data_section", "default_zeroed_section", "default_const_section",
    "default_vector_section", "linker_additional_files", "linker_additional_options",
    "linker_additional_options_from_file", "linker_memory_map_file", "linker_memory_map_macros",
    "linker_section_placement_file", "linker_section_placement_macros", "linker_output_format",
    "linker_map_file", "linker_printf_enabled", "linker_printf_fmt_level",
    "linker_printf_width_precision_supported", "linker_printf_fp_enabled", "linker_scanf_enabled",
    "linker_scanf_fmt_level", "linker_scanf_fp_enabled",
    "linker_scanf_character_group_matching_enabled", "compile_pre_build_command",
    "compile_pre_build_command_output_file_name", "compile_pre_build_command_wd",
    "compile_post_build_command", "compile_post_build_command_wd", "linker_pre_build_command",
    "linker_pre_build_command_wd", "linker_patch_build_command", "linker_patch_build_command_wd",
    "linker_post_build_command", "linker_post_build_command_wd", "linker_DebugIO_enabled",
    "external_build_file_name", "external_build_command", "external_clean_command",
    "external_start_address", "external_load_address", "double_is_float", "external_load_file_type",
    "external_debug_symbols_file_name", "external_debug_symbols_load_address",
    "target_reset_script", "target_debug_interface_reset_script", "target_attach_script",
    "target_go_script", "target_stop_script", "target_connect_script", "target_disconnect_script",
    "target_debug_begin_script", "target_debug_end_script", "target_extras_script",
    "arm_linker_jtag_pad_pre_ir", "arm_linker_jtag_pad_post_ir", "arm_linker_jtag_pad_pre_dr",
    "arm_linker_jtag_pad_post_dr", "property_groups_file_path", "build_remove_unused_symbols",
    "debug_working_directory", "debug_command_arguments", "debug_additional_load_file",
    "debug_additional_load_file_address", "debug_additional_load_file_type",
    "debug_entry_point_symbol", "debug_startup_completion_point",
};

} // namespace

StandardBuildSystem::StandardBuildSystem(const QStringList &loadFileTypes)
{
    // The hash stores pointers to rows inside the tables below, so the tables must stay alive and
    // unchanged until the creation loop has ended.
    QHash<QString, const StandardProperties::Row *> rows;
    const std::vector<StandardProperties::Row> tables[] = {
        StandardProperties::compiler(),
        StandardProperties::linkerAndBuild(),
        StandardProperties::externalBuildAndDebugger(StandardProperties::loadFileChoices(loadFileTypes)),
    };
    // A second row with the same save name would replace the first, leaving fewer entries than
    // rows; the count check below is what can reveal it.
    for (const auto &table : tables)
        for (const auto &row : table)
            rows.insert(QString::fromLatin1(row.saveName), &row);
    // Equal counts, together with a row found for each name, show that tables and list agree,
    // provided the list repeats no name. Both checks vanish where Qt's assertions are compiled
    // out, so run a debug build after changing either side.
    Q_ASSERT_X(rows.size() == int(std::size(creationOrder)), "StandardBuildSystem",
               "every table row is made exactly once");
    for (const char *name : creationOrder) {
        const StandardProperties::Row *row = rows.value(QString::fromLatin1(name));
        // A name without a row yields null, which the next line would dereference.
        Q_ASSERT_X(row, "StandardBuildSystem", name);
        // The member pointer in the row decides which field is filled, so no code per property is
        // needed here.
        this->*row->member = ownAndRegister(BuildPropertyTable::make(*row));
    }

    // Runs after the loop, so the options from the file are registered behind the standard
    // classes. The callback gives them the same ownAndRegister treatment, and problems go to
    // m_toolOptionsProblems.
    ToolOptionsFile::read(QTx::applicationDirectory() + QStringLiteral("/build_options.xml"),
                          m_compilerToolOptions, m_linkerToolOptions,
                          [this](PropertyClass *option) { ownAndRegister(option); }, &m_toolOptionsProblems);

    // The macros get a name and a description here, but no value yet.
    combiningOutputFilePathMacro =
        addMacroDescription("CombiningOutputFilePath", "The full path of the output file of the combining command.");
    combiningRelInputPathsMacro =
        addMacroDescription("CombiningRelInputPaths", "The relative inputs to the combining command.");
    stageOutputFilePathMacro =
        addMacroDescription("StageOutputFilePath", "The full path of the output file of the stage command.");
    targetPathMacro =
        addMacroDescription("TargetPath", "The full path of the output file of the link or compile command.");
}

StandardBuildSystem::~StandardBuildSystem() = default;

// Hands out the options read by the constructor. The name must match exactly, case included, and
// any other tool gets an empty list. The list is a copy, but its pointers lead to the same
// property classes, so a change made through them is seen everywhere.
QList<PropertyClass *> StandardBuildSystem::toolPropertyClasses(const QString &tool) const
{
    if (tool == QLatin1String("compiler"))
        return m_compilerToolOptions;
    if (tool == QLatin1String("linker"))
        return m_linkerToolOptions;
    return {};
}
