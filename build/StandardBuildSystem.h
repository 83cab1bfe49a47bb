// The standard build rules that every tool chain shares: their part of the project property
// catalogue (compiler, linker, external build and debugger properties), the options of the
// tool options file and the build-step macro descriptions.
#pragma once

#include "build/BuildSystem.h"

#include <QMap>
#include <QString>
#include <QStringList>

class StandardBuildSystem : public BuildSystem
{
public:
    // loadFileTypes: the short names of the load-file types ("elf", "bin", ...), offered after
    // "Detect" by the two load-file type properties. Reads the tool options file
    // build_options.xml beside the running program; a missing or unreadable file adds nothing
    // and is not reported.
    explicit StandardBuildSystem(const QStringList &loadFileTypes);
    ~StandardBuildSystem() override;

    // The options of the tool options file for the compiler and for the linker, in file order.
    const PropertyClassList &compilerToolOptions() const { return m_compilerToolOptions; }
    const PropertyClassList &linkerToolOptions() const { return m_linkerToolOptions; }
    // What kept the tool options file from being read in full, one "<file>:<line>: <detail>"
    // text each; never shown, kept for the tools that check an installation.
    const QStringList &toolOptionsProblems() const { return m_toolOptionsProblems; }

    // ---- Property classes, in declaration order --------------------------------------------
    PropertyClass *c_enforce_ansi_checking = nullptr;
    PropertyClass *c_undefine_all_preprocessor_definitions = nullptr;
    PropertyClass *c_preprocessor_definitions = nullptr;
    PropertyClass *c_preprocessor_undefinitions = nullptr;
    PropertyClass *c_ignore_includes = nullptr;
    PropertyClass *c_system_include_directories = nullptr;
    PropertyClass *c_user_include_directories = nullptr;
    PropertyClass *c_additional_options = nullptr;
    PropertyClass *c_additional_options_from_file = nullptr;
    PropertyClass *c_only_additional_options = nullptr;
    PropertyClass *c_only_additional_options_from_file = nullptr;
    PropertyClass *cpp_only_additional_options = nullptr;
    PropertyClass *cpp_only_additional_options_from_file = nullptr;
    PropertyClass *cpp_enable_exceptions = nullptr;
    PropertyClass *cpp_enable_rtti = nullptr;
    PropertyClass *asm_additional_options = nullptr;
    PropertyClass *asm_additional_options_from_file = nullptr;
    PropertyClass *default_code_section = nullptr;
    PropertyClass *default_data_section = nullptr;
    PropertyClass *default_zeroed_section = nullptr;
    PropertyClass *default_const_section = nullptr;
    PropertyClass *default_vector_section = nullptr;
    PropertyClass *compile_pre_build_command = nullptr;
    PropertyClass *compile_pre_build_command_output_file_name = nullptr;
    PropertyClass *compile_pre_build_command_wd = nullptr;
    PropertyClass *compile_post_build_command = nullptr;
    PropertyClass *compile_post_build_command_wd = nullptr;
    PropertyClass *link_include_standard_libraries = nullptr;
    PropertyClass *link_standard_libraries_directory = nullptr;
    PropertyClass *link_use_multi_threaded_libraries = nullptr;
    PropertyClass *link_IOLibraryName = nullptr;
    PropertyClass *linker_additional_files = nullptr;
    PropertyClass *linker_additional_options = nullptr;
    PropertyClass *linker_additional_options_from_file = nullptr;
    PropertyClass *linker_memory_map_file = nullptr;
    PropertyClass *linker_memory_map_macros = nullptr;
    PropertyClass *linker_section_placement_file = nullptr;
    PropertyClass *linker_section_placement_macros = nullptr;
    PropertyClass *linker_output_format = nullptr;
    PropertyClass *linker_map_file = nullptr;
    PropertyClass *linker_printf_enabled = nullptr;
    PropertyClass *linker_printf_fmt_level = nullptr;
    PropertyClass *linker_printf_width_precision_supported = nullptr;
    PropertyClass *linker_printf_fp_enabled = nullptr;
    PropertyClass *linker_scanf_enabled = nullptr;
    PropertyClass *linker_scanf_fmt_level = nullptr;
    PropertyClass *linker_scanf_fp_enabled = nullptr;
    PropertyClass *linker_scanf_character_group_matching_enabled = nullptr;
    PropertyClass *linker_pre_build_command = nullptr;
    PropertyClass *linker_pre_build_command_wd = nullptr;
    PropertyClass *linker_patch_build_command = nullptr;
    PropertyClass *linker_patch_build_command_wd = nullptr;
    PropertyClass *linker_post_build_command = nullptr;
    PropertyClass *linker_post_build_command_wd = nullptr;
    PropertyClass *link_symbol_definitions = nullptr;
    PropertyClass *linker_keep_symbols = nullptr;
    PropertyClass *linker_DebugIO_enabled = nullptr;
    PropertyClass *external_build_file_name = nullptr;
    PropertyClass *external_build_command = nullptr;
    PropertyClass *external_clean_command = nullptr;
    PropertyClass *external_start_address = nullptr;
    PropertyClass *external_load_address = nullptr;
    PropertyClass *external_load_file_type = nullptr;
    PropertyClass *external_debug_symbols_file_name = nullptr;
    PropertyClass *external_debug_symbols_load_address = nullptr;
    PropertyClass *target_reset_script = nullptr;
    PropertyClass *target_debug_interface_reset_script = nullptr;
    PropertyClass *target_attach_script = nullptr;
    PropertyClass *target_go_script = nullptr;
    PropertyClass *target_stop_script = nullptr;
    PropertyClass *target_connect_script = nullptr;
    PropertyClass *target_disconnect_script = nullptr;
    PropertyClass *target_debug_begin_script = nullptr;
    PropertyClass *target_debug_end_script = nullptr;
    PropertyClass *target_extras_script = nullptr;
    PropertyClass *arm_linker_jtag_pad_pre_ir = nullptr;
    PropertyClass *arm_linker_jtag_pad_post_ir = nullptr;
    PropertyClass *arm_linker_jtag_pad_pre_dr = nullptr;
    PropertyClass *arm_linker_jtag_pad_post_dr = nullptr;
    PropertyClass *property_groups_file_path = nullptr;
    PropertyClass *build_remove_unused_symbols = nullptr;
    PropertyClass *debug_working_directory = nullptr;
    PropertyClass *debug_command_arguments = nullptr;
    PropertyClass *debug_additional_load_file = nullptr;
    PropertyClass *debug_additional_load_file_address = nullptr;
    PropertyClass *debug_additional_load_file_type = nullptr;
    PropertyClass *debug_entry_point_symbol = nullptr;
    PropertyClass *debug_startup_completion_point = nullptr;
    PropertyClass *double_is_float = nullptr;

    // ---- Build-step macro descriptions -----------------------------------------------------
    MacroPropertyClass *combiningOutputFilePathMacro = nullptr;
    MacroPropertyClass *combiningRelInputPathsMacro = nullptr;
    MacroPropertyClass *stageOutputFilePathMacro = nullptr;
    MacroPropertyClass *targetPathMacro = nullptr;

protected:
    // The dependencies found for each step output (by its path).
    QMap<QString, QStringList> dependencyCache;
    // The directory of the project being built.
    QString currentProjectDirectory;

private:
    PropertyClassList m_compilerToolOptions;
    PropertyClassList m_linkerToolOptions;
    QStringList m_toolOptionsProblems;
};

// The program's standard build rules (the same object as buildSystem); set by the constructor
// before it makes its first property class.
extern StandardBuildSystem *standardBuildSystem;
