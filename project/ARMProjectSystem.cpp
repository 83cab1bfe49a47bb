/*
 * Builds the lists of property classes offered for a project element, and upgrades old
 * installation paths in a project tree. Each append method first runs a base class's version and
 * then adds its own names through addOnce, so a list grows from the standard classes to the GCC
 * and ARM ones. The ARM assembler, linker and target steps also ask the build services for the
 * element's architecture, so their result depends on the configuration passed in. The munge method
 * works apart from these and rewrites attributes recursively.
 */
#include "project/ARMProjectSystem.h"

#include "project/ProjectBuildServices.h"

#include <QRegularExpression>

// The extension is kept as given and returned by executableFileExtension, so the caller supplies
// the dot, as in ".elf".
GCCProjectSystem::GCCProjectSystem(const QString &executableExtension)
    : m_executableExtension(executableExtension)
{
}

void GCCProjectSystem::appendCCompilerProperties(ProjectElement *element, const QString &configuration,
                                                 PropertyClassList &list)
{
    StandardProjectSystem::appendCCompilerProperties(element, configuration, list);
    // The class name in the call bypasses virtual dispatch: an ARM object gets the standard
    // assembler classes here, and its own override runs later from its own C compiler step.
    StandardProjectSystem::appendAssemblerProperties(element, configuration, list);
    addOnce(list, {"gcc_optimization_level", "gcc_omit_frame_pointer", "gcc_emit_assembler_cfi", "gcc_no_common",
                   "gcc_debugging_level"});
}

void GCCProjectSystem::appendLinkerProperties(ProjectElement *element, const QString &configuration,
                                              PropertyClassList &list)
{
    StandardProjectSystem::appendLinkerProperties(element, configuration, list);
    addOnce(list, {"gcc_entry_point", "gcc_strip_symbols"});
}

ARMProjectSystem::ARMProjectSystem()
    : GCCProjectSystem(QStringLiteral(".elf"))
{
}

void ARMProjectSystem::appendCCompilerProperties(ProjectElement *element, const QString &configuration,
                                                 PropertyClassList &list)
{
    GCCProjectSystem::appendCCompilerProperties(element, configuration, list);
    // This call is virtual, so the architecture-dependent choices below reach the C compiler list
    // too. It runs the standard assembler step a second time, and arm_keep_assembly and
    // arm_gcc_target come both from it and from the next statement, so repeated names do reach
    // addOnce.
    appendAssemblerProperties(element, configuration, list);
    addOnce(list, {"arm_long_calls", "arm_module_call_vias", "build_remove_unused_symbols", "arm_keep_assembly",
                   "arm_gcc_target"});
}

// The C compiler step shares this method, so a class added here appears for both tools. M-profile
// cores execute Thumb code only, which is why v7M and v7EM are offered no arm_instruction_set.
void ARMProjectSystem::appendAssemblerProperties(ProjectElement *element, const QString &configuration,
                                                 PropertyClassList &list)
{
    StandardProjectSystem::appendAssemblerProperties(element, configuration, list);
    const QString arch = projectBuildServices().getArch(element, configuration);
    if (arch == QLatin1String("v4T"))
        addOnce(list, {"arm_interwork", "arm_instruction_set"});
    else if (arch == QLatin1String("v5TE") || arch == QLatin1String("v6") || arch == QLatin1String("v7R"))
        addOnce(list, {"arm_instruction_set", "arm_fpu_type", "arm_fp_abi"});
    else if (arch == QLatin1String("v7M") || arch == QLatin1String("v7EM"))
        addOnce(list, {"arm_fpu_type", "arm_fp_abi"});
    else if (arch == QLatin1String("v7A"))
        addOnce(list, {"arm_instruction_set", "arm_advanced_SIMD_type", "arm_fpu_type", "arm_fp_abi"});
    // These are added whatever the architecture; one that matches no branch above, such as v6M,
    // gets only these besides the standard classes.
    addOnce(list, {"arm_architecture", "arm_core_type", "arm_endian", "arm_keep_assembly",
                   "arm_supply_absolute_file_path", "arm_gcc_target"});
}

void ARMProjectSystem::appendLinkerProperties(ProjectElement *element, const QString &configuration,
                                              PropertyClassList &list)
{
    GCCProjectSystem::appendLinkerProperties(element, configuration, list);
    addOnce(list, {"arm_library_optimization", "arm_library_check_memory_segment_overflow",
                   "build_remove_unused_symbols", "arm_use_gcc_libraries"});
    const QString arch = projectBuildServices().getArch(element, configuration);
    // The M profiles have a main and a process stack, while the other ARM cores have banked stacks
    // per exception mode. An architecture not named here, an empty one included, takes the else
    // branch.
    if (arch == QLatin1String("v6M") || arch == QLatin1String("v7M") || arch == QLatin1String("v7EM")) {
        addOnce(list, "arm_linker_stack_size", "Main Stack Size");
        addOnce(list, "arm_linker_process_stack_size");
    } else {
        addOnce(list, "arm_library_instruction_set");
        // The same class as in the branch above, passed with a different text because it stands
        // for another stack here.
        addOnce(list, "arm_linker_stack_size", "Stack Size (User/System Mode)");
        addOnce(list, {"arm_linker_irq_stack_size", "arm_linker_fiq_stack_size", "arm_linker_svc_stack_size",
                       "arm_linker_abt_stack_size", "arm_linker_und_stack_size"});
    }
    addOnce(list, {"arm_linker_heap_size", "arm_linker_treat_warnings_as_errors", "arm_linker_no_warn_on_mismatch",
                   "arm_link_debugio_type", "arm_linker_gap_fill", "arm_gcc_target",
                   "arm_linker_allow_multiple_definition", "arm_linker_emit_relocations"});
}

void ARMProjectSystem::appendTargetProperties(ProjectElement *element, const QString &configuration,
                                              PropertyClassList &list)
{
    StandardProjectSystem::appendTargetProperties(element, configuration, list);
    addOnce(list, {"target_TAP_reset_script", "target_loader_reset_script", "target_get_partname_script",
                   "target_match_partname_script", "arm_target_debug_interface_type", "arm_target_interface_type",
                   "arm_target_stop_cpu_using_dbgrq", "arm_target_flash_loader_file_path",
                   "arm_target_flash_loader_type", "arm_target_loader_parameter",
                   "arm_target_loader_first_program_section", "arm_target_loader_last_program_section",
                   "arm_target_loader_reset_after_download", "arm_target_loader_can_erase_range",
                   "arm_target_loader_can_erase_all", "arm_target_loader_can_lock_range",
                   "arm_target_loader_can_lock_all", "arm_target_loader_can_unlock_range",
                   "arm_target_loader_can_unlock_all", "arm_target_loader_can_only_verify_with_download",
                   "arm_target_loader_can_only_download_after_erase", "arm_target_loader_can_peek",
                   "arm_target_loader_applicable_loaders", "arm_target_debug_handler_file_path",
                   "arm_target_debug_handler_load_address", "arm_target_use_debug_handler",
                   "arm_target_monitor_mode_debug", "arm_target_monitor_mode_memory",
                   "arm_target_coprocessor_execute_address", "arm_target_do_not_use_bkpt",
                   "arm_target_read_only_software_breakpoints", "arm_target_read_write_software_breakpoints",
                   "arm_simulator_memory_simulation_filename", "arm_simulator_memory_simulation_parameter",
                   "arm_simulator_memory_simulation_parameter_macros", "arm_simulator_run_target_loader",
                   "arm_architecture", "arm_endian", "arm_core_type"});
    const QString arch = projectBuildServices().getArch(element, configuration);
    // Built once, on the first call, and shared by all later ones. With v4T or v6M the lookup
    // fails and arm_fpu_type is left out.
    static const QStringList withFpu{QStringLiteral("v5TE"), QStringLiteral("v6"), QStringLiteral("v7M"),
                                     QStringLiteral("v7EM"), QStringLiteral("v7R"), QStringLiteral("v7A")};
    if (withFpu.contains(arch))
        addOnce(list, "arm_fpu_type");
    addOnce(list, {"arm_fp_format", "debug_load_file_offset", "debug_load_file_limit"});
}

QStringList ARMProjectSystem::oldLibraryPrefixes()
{
    QStringList prefixes;
    // Gives "$(OmbrelDir)/lib/libchip_v1" to "$(OmbrelDir)/lib/libchip_v6". Each must keep
    // starting with the 12 characters of "$(OmbrelDir)", because munge replaces exactly that many.
    for (int i = 1; i <= 6; ++i)
        prefixes.append(QStringLiteral("$(OmbrelDir)/lib/libchip_v%1").arg(i));
    return prefixes;
}

void ARMProjectSystem::munge(ProjectElement *element)
{
    // The early return also skips the children and leaves the change times as they are.
    if (projectBuildServices().commandLineGenerationVersion() == QLatin1String("1.5"))
        return;
    // "$(OmbrelDir)/targets/*/": "*" any run of characters, everything else literal.
    static const QRegularExpression targets(QRegularExpression::escape(QStringLiteral("$(OmbrelDir)/targets/"))
                                            + QStringLiteral(".*/"));
    // Only these attributes are tested against the targets pattern; a new path attribute that may
    // hold an old location has to be added here.
    static const QStringList pathNames{QStringLiteral("file_name"), QStringLiteral("linker_memory_map_file"),
                                       QStringLiteral("linker_section_placement_file"),
                                       QStringLiteral("property_groups_file_path"),
                                       QStringLiteral("arm_target_flash_loader_file_path"),
                                       QStringLiteral("arm_simulator_memory_simulation_filename")};
    // The loop walks a local map, so the setAttribute calls below cannot disturb the iteration.
    const QMap<QString, QString> attributes = element->committedAttributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        QString value = it.value();
        if (pathNames.contains(it.key())) {
            // The pattern needs a further slash after "targets/": "$(OmbrelDir)/targets/x.xml"
            // does not match and stays unchanged.
            const QRegularExpressionMatch m = targets.match(value);
            if (!m.hasMatch())
                continue;
            // 20 is the length of "$(OmbrelDir)/targets" without its final slash, which must
            // remain as the separator: "$(OmbrelDir)/targets/abc/x.xml" becomes
            // "$(TargetsDir)/abc/x.xml".
            value.replace(m.capturedStart(), 20, QStringLiteral("$(TargetsDir)"));
            element->setAttribute(it.key(), value);
        } else if (it.key() == QLatin1String("linker_additional_files")) {
            for (const QString &prefix : oldLibraryPrefixes()) {
                const qsizetype at = value.indexOf(prefix);
                if (at < 0)
                    continue;
                // Only the 12 characters of "$(OmbrelDir)" go, not the whole prefix:
                // "$(OmbrelDir)/lib/libchip_v4" becomes "$(PackagesDir)/lib/libchip_v4".
                value.replace(at, 12, QStringLiteral("$(PackagesDir)"));
                element->setAttribute(it.key(), value);
                break;
            }
        }
    }
    // This comes after the rewrites, so that any change time they leave on the element is cleared
    // as well.
    element->clearChangeTimes();
    // Children are handled after their parent, to any depth; an element without children ends the
    // recursion.
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        munge(c);
}
