/*
 * Adds the ARM part to the GCC build system: a table of project properties, the macros and library
 * extension derived from their values, the up-to-date check and hints for failed commands. The
 * constructor turns each table row into a property class and stores it in the member the row
 * names. The other methods hand these members to projectSystem to read a setting of an element in
 * a configuration. The architecture found by getArch() feeds both the displayed name and the
 * library extension. m_version decides two defaults and some parts of that extension.
 */
#include "toolchain/ARMBuildSystem.h"

#include "arm/architecture/ARMArchitecture.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/PropertyInheritanceInformation.h"
#include "properties/MacroPropertyClass.h"
#include "properties/PropertyTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using BuildPropertyTable::T;
using BuildPropertyTable::make;

namespace {

using Row = BuildPropertyTable::Row<ARMBuildSystem>;

// Builds the HTML list used in the help texts. The items go in unescaped because several carry
// bold tags of their own, so a literal less-than sign or ampersand in an item would be read as
// markup.
QString bullets(const QStringList &items)
{
    QString out = QStringLiteral("<ul>");
    for (const QString &item : items)
        out += QStringLiteral("<li>") + item + QStringLiteral("</li>");
    return out + QStringLiteral("</ul>");
}

// Serves both as the choices of arm_core_type and as the list in its help, which keeps the two
// equal. The chosen text is what getArch() hands to ARM::stringToCoreType(), so an entry added or
// respelled here has to be known there as well.
const QStringList coreChoices = {
    "ARM7TDMI", "ARM7TDMI-S", "ARM720T", "ARM920T", "ARM946E-S", "ARM966E-S", "ARM968E-S",
    "ARM926EJ-S", "ARM1136J-S", "ARM1136JF-S", "Cortex-M0", "Cortex-M1", "Cortex-M3", "Cortex-M4",
    "Cortex-R4", "Cortex-R4F", "Cortex-A8", "Cortex-A9", "XScale", "None",
};

// Every class of the ARM rules, in the order in which they are created.
std::vector<Row> codeGenerationRows()
{
    // The bullets, the choices of arm_architecture below and the table in architectureName() name
    // the same architectures and should change together. Only v6T2 stands in that table without
    // being offered as a choice.
    const QString architectureHelp =
        "Specifies the version of the instruction set to generate code for. The options are:"
        + bullets({"v4T - ARM7TDMI and ARM920T processors", "v5TE - ARM9E, Feroceon and XScale processors",
                   "v6 - ARM11 processors", "v6M - Cortex-M0 and Cortex-M1 processors",
                   "v7M - Cortex-M3 processors", "v7EM - Cortex-M4 processors", "v7R - Cortex-R processors",
                   "v7A - Cortex-A processors"})
        + "The corresponding preprocessor definitions:"
        + bullets({"__ARM_ARCH_4T__", "__ARM_ARCH_5TE__", "__ARM_ARCH_6__", "__ARM_ARCH_6M__", "__ARM_ARCH_7M__",
                   "__ARM_ARCH_7EM__", "__ARM_ARCH_7R__", "__ARM_ARCH_7A__"})
        + " are defined.";
    const QString fpuHelp =
        "Specifies the FPU type to generate code for. The options are:"
        + bullets({"VFP - ARM9/ARM11 based processors", "VFP9 - the same as VFP",
                   "VFPv3-D32 - Cortex-A/Cortex-R based processors", "VFPv3-D16 - Cortex-A/Cortex-R based processors",
                   "FPv4-SP-D16 - Cortex-M4 processors"})
        + "The corresponding preprocessor definitions:"
        + bullets({"__ARM_ARCH_VFP__", "__ARM_ARCH_VFPv3_D32__", "__ARM_ARCH_VFPv3_D16__", "__ARM_ARCH_FPv4_SP_D16__"})
        + " are defined.";
    // The four names in bold are the choices of arm_fp_abi. libExt() compares them literally:
    // SoftFP and Hard bring the FPU into the library extension, Soft and None leave it out.
    const QString abiHelp =
        "Specifies the FP ABI type to generate code for. The options are:"
        + bullets({"<b>Soft</b> generate calls to the DravoWorks C library to implement floating point operations.",
                   "<b>SoftFP</b> generate VFP code to implement floating point operations.",
                   "<b>Hard</b> generate VFP code to implement floating point operations and use VFP registers to "
                   "pass floating point parameters on function calls.",
                   "<b>None</b> will not specify the FP ABI or the FPU."});
    // Group titles used by many rows. Sharing one constant keeps the spelling the same in all of
    // them, so rows meant for one group also carry the same group text.
    const char *cg = "Code Generation Options";
    const char *ts = "Target Script Options";
    const char *tc = "Target Control Options";
    const char *tl = "Target Loader Options";
    const char *sim = "Simulator Options";
    const QString breakpointList = bullets({"<b>Disabled</b> - no software breakpoints used.",
                                            "<b>Permanent</b> - software breakpoints are set permanently on download.",
                                            "<b>Dynamic</b> - software breakpoints are set and cleared as required."});
    // The runtime memory areas: byte counts up to the largest signed 32-bit value.
    const auto stack = [](PropertyClass *ARMBuildSystem::*member, const char *saveName, const char *title,
                          int size, const char *help) {
        // Fills in what the stack and heap rows have in common, so that only the member, save
        // name, title, default and help differ. The default is passed as a number and stored as
        // text, 1024 becoming "1024", because a row keeps each default as a string. The empty
        // braces stand for the choices, which a number does not have.
        return Row(member, saveName, T::IntegerRange, "Linker", "Runtime Memory Area Options", title,
                   QString::number(size), QString::fromLatin1(help), {}, {"bytes", nullptr, 0, 2147483647});
    };
    // A row gives the member, save name, type, page, group, title, default and help, then the
    // choices of an enumeration, then extras: unit, file filter, smallest and largest value. An
    // enumeration's default must be one of its choices, as "Little" is for arm_endian. macros()
    // and libExt() compare the values as literal text, so a choice respelled here also has to be
    // respelled there, or its case is silently missed.
    return {
        {&ARMBuildSystem::arm_instruction_set, "arm_instruction_set", T::Enumeration, "C/C++", cg, "Instruction Set",
         "ARM", "Specifies the instruction set to generate code for.", {"ARM", "Thumb"}},
        {&ARMBuildSystem::arm_architecture, "arm_architecture", T::Enumeration, "C/C++", cg, "ARM Architecture", "v4T",
         architectureHelp, {"v4T", "v5TE", "v6", "v6M", "v7M", "v7EM", "v7R", "v7A"}},
        {&ARMBuildSystem::arm_core_type, "arm_core_type", T::Enumeration, "C/C++", cg, "ARM Core Type", "None",
         "Specifies the core to generate code for. The options are:" + bullets(coreChoices)
             + "If this property is set to None then the architecture value is used",
         coreChoices},
        {&ARMBuildSystem::arm_fp_format, "arm_fp_format", T::Enumeration, "Debugger", "Debugger Options",
         "ARM Floating Point Format", "Software VFP",
         "Specifies how to display double precision floating point numbers.This can be used with <b>Externally "
         "Built Executable</b> projects whose executables have been built with FPA floating point format.",
         {"Software VFP", "Software FPA"}},
        {&ARMBuildSystem::arm_fpu_type, "arm_fpu_type", T::Enumeration, "C/C++", cg, "ARM FPU Type", "None", fpuHelp,
         {"VFP", "VFP9", "VFPv3-D32", "VFPv3-D16", "FPv4-SP-D16", "None"}},
        {&ARMBuildSystem::arm_advanced_SIMD_type, "arm_advanced_SIMD_type", T::Enumeration, "C/C++", cg,
         "ARM Advanced SIMD Type", "None",
         "Specifies the Advanced SIMD type to generate code for. The options are:"
             + bullets({"NEON - Cortex-A based processors"}),
         {"NEON", "None"}},
        {&ARMBuildSystem::arm_fp_abi, "arm_fp_abi", T::Enumeration, "C/C++", cg, "ARM FP ABI Type", "Soft", abiHelp,
         {"Soft", "SoftFP", "Hard", "None"}},
        {&ARMBuildSystem::arm_endian, "arm_endian", T::Enumeration, "C/C++", cg, "Byte Order", "Little",
         "Specify the byte order of the target processor.", {"Little", "Big"}},
        {&ARMBuildSystem::arm_long_calls, "arm_long_calls", T::Boolean, "C/C++", cg, "Long Calls", "No",
         "Specifies whether function calls are made using absolute addresses."},
        {&ARMBuildSystem::arm_interwork, "arm_interwork", T::Boolean, "C/C++", cg, "ARM/Thumb Interworking", "Yes",
         "Specifies that ARM/Thumb interworking code should be generated. Setting this property to <b>No</b> may "
         "result in smaller code sizes when compiling for architecture <b>v4T</b>."},
        {&ARMBuildSystem::arm_keep_assembly, "arm_keep_assembly", T::Boolean, "C/C++", "Compiler Options",
         "Keep Assembly Source", "No", "Specifies whether assembly code generated by the compiler is kept."},
        {&ARMBuildSystem::arm_supply_absolute_file_path, "arm_supply_absolute_file_path", T::Boolean, "C/C++",
         "Compiler Options", "Supply Absolute File Path", "Yes",
         "Specifies whether absolute file paths are supplied to the compiler."},
        {&ARMBuildSystem::arm_module_call_vias, "arm_module_call_vias", T::Boolean, "C/C++", cg,
         "Generate Static call_via_rX", "No", "Specifies whether static call_via_rX functions are generated."},
        {&ARMBuildSystem::arm_gcc_target, "arm_gcc_target", T::Enumeration, "C/C++", cg, "GCC Target",
         "arm-unknown-elf", "Specifies which GCC compiler target to use.", {"arm-unknown-elf", "arm-unknown-eabi"}},
        {&ARMBuildSystem::arm_linker_variant, "arm_linker_variant", T::Enumeration, "Linker", "Linker Options",
         "Linker", "ld", "Specifies which linker to use.", {"ld", "ld.gold"}},
        {&ARMBuildSystem::arm_compiler_variant, "arm_compiler_variant", T::Enumeration, "Compiler",
         "Compiler Options", "Compiler", "gcc", "Specifies which compiler to use.", {"gcc", "clang"}},
        {&ARMBuildSystem::arm_library_check_memory_segment_overflow, "arm_library_check_memory_segment_overflow",
         T::Boolean, "Linker", "Linker Options", "Check For Memory Segment Overflow", "Yes",
         "Specifies whether the linker should check whether program sections fit in their memory segments."},
        {&ARMBuildSystem::arm_use_gcc_libraries, "arm_use_gcc_libraries", T::Boolean, "Linker", "Library Options",
         "Use GCC Libraries", "Yes", "Use GCC exception and RTTI libraries."},
        {&ARMBuildSystem::arm_library_instruction_set, "arm_library_instruction_set", T::Enumeration, "Linker",
         "Library Options", "Library Instruction Set", "ARM",
         "Specifies the instruction set variant of the libraries to link with.", {"ARM", "Thumb"}},
        {&ARMBuildSystem::arm_library_optimization, "arm_library_optimization", T::Enumeration, "Linker",
         "Library Options", "Library Optimization", "Fast",
         "Specifies whether to link with libraries optimized for speed or size.", {"Fast", "Small"}},
        // Page "Debugger": target scripts.
        {&ARMBuildSystem::target_TAP_reset_script, "target_TAP_reset_script", T::String, "Debugger", ts,
         "TAP Reset Script", "", "The script that is executed when the TAP is reset."},
        {&ARMBuildSystem::target_loader_reset_script, "target_loader_reset_script", T::String, "Debugger", ts,
         "Loader Reset Script", "",
         "The script that is executed when the target is reset prior to downloading a loader program. If this is "
         "not given the <b>Reset Script</b> is used instead."},
        {&ARMBuildSystem::target_trace_initialize_script, "target_trace_initialize_script", T::String, "Debugger", ts,
         "Trace Initialize Script", "", "The script that is executed to initialise the target trace hardware."},
        {&ARMBuildSystem::target_get_partname_script, "target_get_partname_script", T::String, "Debugger", ts,
         "Get Part Name Script", "", "The script that returns the part name of the connected target."},
        {&ARMBuildSystem::target_match_partname_script, "target_match_partname_script", T::String, "Debugger", ts,
         "Match Part Name Script", "",
         "The script that matches the part name of the connected target prior to start debugging. The macro "
         "$(TARGET) is substituted with the Target project property group value."},
        // Target control, first part.
        {&ARMBuildSystem::arm_target_debug_interface_type, "arm_target_debug_interface_type", T::Enumeration,
         "Debugger", tc, "ARM Debug Interface", "ARM7TDI", "Specifies the type of debug interface the target has.",
         {"ARM7DI", "ARM7TDI", "ARM9TDI", "ARM11", "XScale", "XScale7BitIR", "ADIv5", "Feroceon"}},
        {&ARMBuildSystem::arm_target_interface_type, "arm_target_interface_type", T::Enumeration, "Debugger", tc,
         "Target Interface Type", "Default", "Specifies the type of interface the target has.",
         {"Default", "JTAG", "SWD"}},
        {&ARMBuildSystem::arm_target_trace_interface_type, "arm_target_trace_interface_type", T::Enumeration,
         "Debugger", tc, "Trace Interface", "None", "Specifies the type of trace interface the target has.",
         {"ETM", "ETM+ETB", "None"}},
        {&ARMBuildSystem::arm_target_stop_cpu_using_dbgrq, "arm_target_stop_cpu_using_dbgrq", T::Boolean, "Debugger",
         tc, "Stop CPU Using DBGRQ", "No",
         "Specifies whether the CPU should be stopped by asserting DBGRQ rather than by using breakpoints."},
        // Target loader.
        {&ARMBuildSystem::arm_target_flash_loader_file_path, "arm_target_flash_loader_file_path", T::ProjFileName,
         "Debugger", tl, "Loader File Path", "",
         "The file path to the loader, this entry should be blank if no loader program is required. This property "
         "will have macro expansion applied to it.",
         {}, {nullptr, "Elf (*.elf)"}},
        {&ARMBuildSystem::arm_target_flash_loader_type, "arm_target_flash_loader_type", T::Enumeration, "Debugger", tl,
         "Loader File Type", "Comms Channel Loader", "Talk to the loader via the comms channel or via RAM.",
         {"Comms Channel Loader", "Fast Comms Channel Loader", "RAM Loader", "NVPROG RPC Loader"}},
        {&ARMBuildSystem::arm_target_loader_parameter, "arm_target_loader_parameter", T::String, "Debugger", tl,
         "Loader Parameter", "", "The parameter to pass to the loader on startup."},
        {&ARMBuildSystem::arm_target_loader_first_program_section, "arm_target_loader_first_program_section",
         T::String, "Debugger", tl, "First Loader Program Section", "",
         "The loader's first program section. This parameter is only required if the program being downloaded "
         "overwrites the loader."},
        {&ARMBuildSystem::arm_target_loader_last_program_section, "arm_target_loader_last_program_section", T::String,
         "Debugger", tl, "Last Loader Program Section", "",
         "The loader's last program section. This parameter is only required if the program being downloaded "
         "overwrites the loader."},
        {&ARMBuildSystem::arm_target_loader_reset_after_download, "arm_target_loader_reset_after_download", T::Boolean,
         "Debugger", tl, "Reset After Download", "Yes",
         "Specifies whether the target should be reset after a program has been downloaded by a loader."},
        {&ARMBuildSystem::arm_target_loader_can_erase_range, "arm_target_loader_can_erase_range", T::Boolean,
         "Debugger", tl, "Can Erase Range", "Yes", "Loader can erase a range of memory"},
        {&ARMBuildSystem::arm_target_loader_can_erase_all, "arm_target_loader_can_erase_all", T::Boolean, "Debugger",
         tl, "Can Erase All", "Yes", "Loader can erase all of memory"},
        {&ARMBuildSystem::arm_target_loader_can_lock_range, "arm_target_loader_can_lock_range", T::Boolean,
         "Debugger", tl, "Can Lock Range", "Yes", "Loader can lock a range of memory"},
        {&ARMBuildSystem::arm_target_loader_can_lock_all, "arm_target_loader_can_lock_all", T::Boolean, "Debugger", tl,
         "Can Lock All", "Yes", "Loader can lock all of memory"},
        {&ARMBuildSystem::arm_target_loader_can_unlock_range, "arm_target_loader_can_unlock_range", T::Boolean,
         "Debugger", tl, "Can UnLock Range", "Yes", "Loader can unlock a range of memory"},
        {&ARMBuildSystem::arm_target_loader_can_unlock_all, "arm_target_loader_can_unlock_all", T::Boolean,
         "Debugger", tl, "Can UnLock All", "Yes", "Loader can unlock all of memory"},
        {&ARMBuildSystem::arm_target_loader_can_only_verify_with_download,
         "arm_target_loader_can_only_verify_with_download", T::Boolean, "Debugger", tl,
         "Can Only Verify With Download", "No", "Loader can only verify with download"},
        {&ARMBuildSystem::arm_target_loader_can_only_download_after_erase,
         "arm_target_loader_can_only_download_after_erase", T::Boolean, "Debugger", tl,
         "Can Only Download After Erase", "Yes", "Loader can only download after erase"},
        {&ARMBuildSystem::arm_target_loader_can_peek, "arm_target_loader_can_peek", T::Boolean, "Debugger", tl,
         "Can Peek", "Yes", "Loader can peek memory"},
        {&ARMBuildSystem::arm_target_loader_applicable_loaders, "arm_target_loader_applicable_loaders", T::StringList,
         "Debugger", tl, "Applicable Loaders", "",
         "The set of target loaders that are applicable to the configuration"},
        {&ARMBuildSystem::arm_target_loader_default_loader, "arm_target_loader_default_loader", T::String, "Debugger",
         tl, "Default Loader", "", "The default target loader to use for the configuration"},
        // Target control, second part.
        {&ARMBuildSystem::arm_target_debug_handler_file_path, "arm_target_debug_handler_file_path", T::ProjFileName,
         "Debugger", tc, "Debug Handler File Path", "",
         "The file path to the debug handler to use, this entry should be blank if no debug handler is required. "
         "This property will have macro expansion applied to it.",
         {}, {nullptr, "Binary (*.bin)"}},
        {&ARMBuildSystem::arm_target_debug_handler_load_address, "arm_target_debug_handler_load_address", T::String,
         "Debugger", tc, "Debug Handler Load Address", "", "The address to load the debug handler."},
        {&ARMBuildSystem::arm_target_use_debug_handler, "arm_target_use_debug_handler", T::Enumeration, "Debugger", tc,
         "Use Debug Handler", "Default", "Specifies whether to use a debug handler.", {"Default", "No", "Yes"}},
        {&ARMBuildSystem::arm_target_monitor_mode_debug, "arm_target_monitor_mode_debug", T::Boolean, "Debugger", tc,
         "Monitor Mode Debug", "No", "Specifies whether the debug handler is a monitor mode debug handler."},
        {&ARMBuildSystem::arm_target_monitor_mode_memory, "arm_target_monitor_mode_memory", T::Boolean, "Debugger", tc,
         "Monitor Mode Memory", "No", "Specifies whether to use monitor mode memory accesses."},
        {&ARMBuildSystem::arm_target_coprocessor_execute_address, "arm_target_coprocessor_execute_address", T::String,
         "Debugger", tc, "Coprocessor Instruction Execution Address", "",
         "Specifies the address of read/write memory that the debugger can use to execute coprocessor instructions."},
        {&ARMBuildSystem::arm_target_do_not_use_bkpt, "arm_target_do_not_use_bkpt", T::Boolean, "Debugger", tc,
         "Do Not Use bkpt Instruction", "No",
         "Specifies that the bkpt instructions should not be used when setting software breakpoints on ARM "
         "architectures that support the instruction."},
        // Debugger options: software breakpoints.
        {&ARMBuildSystem::arm_target_read_only_software_breakpoints, "arm_target_read_only_software_breakpoints",
         T::Enumeration, "Debugger", "Debugger Options", "Read-only Software Breakpoints", "Disabled",
         "Specifies how software breakpoints set in read-only (Flash) memory are handled. Options are "
             + breakpointList,
         {"Disabled", "Permanent", "Dynamic"}},
        {&ARMBuildSystem::arm_target_read_write_software_breakpoints, "arm_target_read_write_software_breakpoints",
         T::Enumeration, "Debugger", "Debugger Options", "Read-write Software Breakpoints", "Dynamic",
         "Specifies software breakpoints set in read-write memory are handled. Options are " + breakpointList,
         {"Disabled", "Permanent", "Dynamic"}},
        // Simulator.
        {&ARMBuildSystem::arm_simulator_memory_simulation_filename, "arm_simulator_memory_simulation_filename",
         T::ProjFileName, "Debugger", sim, "Memory Simulation Filename", "",
         "Specifies the dll that simulates the memory system. This property will have macro expansion applied to it."},
        {&ARMBuildSystem::arm_simulator_memory_simulation_parameter, "arm_simulator_memory_simulation_parameter",
         T::String, "Debugger", sim, "Memory Simulation Parameter", "",
         "Parameter passed to the memory simulation on creation."},
        {&ARMBuildSystem::arm_simulator_memory_simulation_parameter_macros,
         "arm_simulator_memory_simulation_parameter_macros", T::StringList, "Debugger", sim,
         "Memory Simulation Parameter Macros", "",
         "Macros to apply to the parameter passed to the memory simulation on creation."},
        {&ARMBuildSystem::arm_simulator_run_target_loader, "arm_simulator_run_target_loader", T::Boolean, "Debugger",
         sim, "Run Target Loader", "No", "Run the target loader."},
        // Page "Linker": stacks and heap, then the linker switches.
        stack(&ARMBuildSystem::arm_linker_stack_size, "arm_linker_stack_size", "Stack Size (User/System Mode)", 1024,
              "The size of the User/System mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_irq_stack_size, "arm_linker_irq_stack_size", "Stack Size (IRQ Mode)", 256,
              "The size of the IRQ mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_fiq_stack_size, "arm_linker_fiq_stack_size", "Stack Size (FIQ Mode)", 256,
              "The size of the FIQ mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_svc_stack_size, "arm_linker_svc_stack_size", "Stack Size (Supervisor Mode)", 0,
              "The size of the Supervisor mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_abt_stack_size, "arm_linker_abt_stack_size", "Stack Size (Abort Mode)", 0,
              "The size of the Abort mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_und_stack_size, "arm_linker_und_stack_size", "Stack Size (Undefined Mode)", 0,
              "The size of the Undefined mode stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_heap_size, "arm_linker_heap_size", "Heap Size", 1024,
              "The size of the heap in bytes."),
        {&ARMBuildSystem::arm_linker_treat_warnings_as_errors, "arm_linker_treat_warnings_as_errors", T::Boolean,
         "Linker", "Linker Options", "Treat Linker Warnings as Errors", "Yes", "Treat linker warnings as errors."},
        {&ARMBuildSystem::arm_linker_no_warn_on_mismatch, "arm_linker_no_warn_on_mismatch", T::Boolean, "Linker",
         "Linker Options", "Suppress Warning on Mismatch", "No", "No warning on mismatched object files/libraries."},
        {&ARMBuildSystem::arm_link_debugio_type, "arm_link_debugio_type", T::Enumeration, "Linker", "Linker Options",
         "DebugIO Implementation", "Default",
         "Specifies which DebugIO mechanism to link in. Options are "
             + bullets({"<b>Breakpoint</b> - hardware breakpoint instruction (not available on v4t architecture) "
                        "and memory locations are used.",
                        "<b>DCC</b> - ARM debug communication channel is used.",
                        "<b>Memory Poll</b> - memory locations are polled."}),
         {"Default", "Breakpoint", "DCC", "Memory Poll"}},
        {&ARMBuildSystem::arm_linker_gap_fill, "arm_linker_gap_fill", T::IntegerHex, "Linker", "Linker Options",
         "Gap Fill Value", "0", "The value to fill gaps between sections.", {}, {nullptr, nullptr, 0, 255}},
        stack(&ARMBuildSystem::arm_linker_main_stack_size, "arm_linker_stack_size", "Main Stack Size", 1024,
              "The size of the main stack in bytes."),
        stack(&ARMBuildSystem::arm_linker_process_stack_size, "arm_linker_process_stack_size", "Process Stack Size", 0,
              "The size of the process stack in bytes."),
        {&ARMBuildSystem::arm_linker_allow_multiple_definition, "arm_linker_allow_multiple_definition", T::Boolean,
         "Linker", "Linker Options", "Allow Multiple Symbol Definition", "No",
         "Do not report error if the same symbol is defined more than once in object files/libraries."},
        {&ARMBuildSystem::arm_linker_emit_relocations, "arm_linker_emit_relocations", T::Boolean, "Linker",
         "Linker Options", "Emit Relocations", "No", "Output relocation information into the executable."},
        // Debugger options: the load offset.
        {&ARMBuildSystem::debug_load_file_offset, "debug_load_file_offset", T::String, "Debugger", "Debugger Options",
         "Load Offset", "",
         "The offset to add to the load address of the load file.This offset is added to any absolute relocations "
         "of symbols (whose address is less than Load Offset Symbol Limit) if the load file contains relocation "
         "sections."},
        {&ARMBuildSystem::debug_load_file_limit, "debug_load_file_limit", T::String, "Debugger", "Debugger Options",
         "Load Offset Symbol Limit", "",
         "If set apply the Load Offset logic to only those symbols that have addresses less than the specified limit."},
    };
}

} // namespace

// Makes a relative path absolute by joining text only; it neither tidies the result nor looks
// whether the file exists. "src/a.c" with "/work/p" gives "/work/p/src/a.c", while "/lib/a.c"
// comes back unchanged. An empty path counts as relative and gives the directory with a slash. So
// does a path that starts with an unexpanded macro such as $(OmbrelDir), which therefore has to be
// expanded before the call.
QString absoluteProjectFilePath(const QString &path, const QString &projectDirectory)
{
    if (QFileInfo(path).isRelative())
        return projectDirectory + QLatin1Char('/') + path;
    return path;
}

// The tool directory handed to the base class is text with macros in it. macros() fills
// $(GCCTarget) from the arm_gcc_target setting, so choosing another target also switches the
// directory the tools are taken from.
ARMBuildSystem::ARMBuildSystem(const QStringList &loadFileTypes)
    : GCCBuildSystem(loadFileTypes, QString(), QStringLiteral("$(OmbrelDir)/gcc/$(GCCTarget)/bin"), true)
{
    // Set directly and not through the setter, so the two defaults that depend on the version are
    // given at the end of this constructor.
    m_version = Version2_1;
    // One pass creates every class of the table, in table order. When it ends, each member named
    // by a row points to its class, which the methods below rely on when they pass these members
    // on.
    for (const Row &row : codeGenerationRows()) {
        PropertyClass *c = make(row);
        // The row holds a pointer to a member and no address, so the table can be built before any
        // class exists. It is bound to this object only here.
        this->*row.member = c;
        // Two classes are reached through their members only.
        if (row.member == &ARMBuildSystem::arm_advanced_SIMD_type || row.member == &ARMBuildSystem::arm_module_call_vias)
            own(c);
        else
            ownAndRegister(c);
    }
    // These calls only describe the macros. The values are inserted by macros() under the same
    // names, so a name changed here has to be changed there too.
    gccTargetMacro = addMacroDescription("GCCTarget", "The value of the <b>GCC Target</b> project property.");
    libExtMacro = addMacroDescription("LibExt", "The architecture and build specific library extension.");
    loaderTypeMacro =
        addMacroDescription("LoaderType", "The loader type specific extension, <b>dcc</b>, <b>ram</b> or <b>rpc</b>.");
    // Overrides defaults of classes that the table above does not create. The kept symbol and the
    // entry point must be the values that setCommandLineGenerationVersion() gives for versions
    // after 1.5, since m_version starts as Version2_1.
    property_groups_file_path->setDefault(QStringLiteral("None"));
    linker_keep_symbols->setDefault(QStringLiteral("_vectors"));
    gcc_entry_point->setDefault(QStringLiteral("reset_handler"));
    double_is_float->setDefault(QStringLiteral("No"));
}

// Changes the defaults of two properties along with the version: 1.5 keeps no symbol and enters at
// 0, every later version keeps _vectors and enters at reset_handler. Going back from 1.5 restores
// the later pair, so the calls may come in any order. libExt() reads m_version each time it runs,
// so the version has to be set before the macros that depend on it are asked for.
void ARMBuildSystem::setCommandLineGenerationVersion(CommandLineGenerationVersion version)
{
    m_version = version;
    if (version == Version1_5) {
        linker_keep_symbols->setDefault(QString());
        gcc_entry_point->setDefault(QStringLiteral("0"));
    } else {
        linker_keep_symbols->setDefault(QStringLiteral("_vectors"));
        gcc_entry_point->setDefault(QStringLiteral("reset_handler"));
    }
}

// Finds the version by its text and passes it to the overload above, so the defaults follow as
// well. An unknown text, an empty one included, changes nothing and is not reported; a caller that
// needs to know can compare commandLineGenerationVersionName() afterwards.
void ARMBuildSystem::setCommandLineGenerationVersion(const QString &version)
{
    // The place in the list is the enumeration value: "2.0" at index 3 becomes
    // CommandLineGenerationVersion(3). A new version has to be added to the enumeration, to this
    // list with its loop limit, and to the list in commandLineGenerationVersionName(), each time
    // at the same place.
    static const char *const texts[] = {"1.5", "1.6", "1.7", "2.0", "2.1"};
    for (int i = 0; i < 5; ++i)
        if (version == QLatin1String(texts[i])) {
            setCommandLineGenerationVersion(CommandLineGenerationVersion(i));
            return;
        }
}

// Names the architecture that getArch() finds, so a chosen core counts before the architecture
// setting. The optional returned here is always filled: when the number is 0 or lies beyond the
// table it holds a null string. A caller therefore has to test the string for being empty, not
// just the optional for having a value.
std::optional<QString> ARMBuildSystem::architectureName(ProjectElement *element, const QString &configuration)
{
    // By ARM::ARMInstructionSetArchitecture number.
    static const char *const names[] = {"", "v4T", "v5TE", "v6", "v6T2", "v6M", "v7M", "v7EM", "v7R", "v7A"};
    const int arch = getArch(element, configuration);
    // Index 0 is a placeholder, so the real names start at 1 and end with "v7A" at 9. The upper
    // limit comes from the table's size and follows when a name is appended.
    return arch > 0 && arch < int(std::size(names)) ? QString::fromLatin1(names[arch]) : QString();
}

// The reverse of the setter that takes a text. It indexes the list with m_version, which must be
// one of the five enumerators.
QString ARMBuildSystem::commandLineGenerationVersionName() const
{
    static const char *const texts[] = {"1.5", "1.6", "1.7", "2.0", "2.1"};
    return QString::fromLatin1(texts[m_version]);
}

// Decides which architecture counts. A core that converts to a nonzero number wins and
// arm_architecture is not even read; only without such a core does that setting decide. With
// Cortex-M3 chosen and arm_architecture still at its default v4T, the result is the architecture
// of the Cortex-M3. Code that needs the architecture should call this and not read
// arm_architecture itself, or it would miss the core.
ARM::ARMInstructionSetArchitecture ARMBuildSystem::getArch(ProjectElement *element, const QString &configuration)
{
    const ARM::ARMCoreType core = ARM::stringToCoreType(projectSystem->settingFor(element, arm_core_type, configuration));
    if (core)
        return ARM::getArchOfCoreType(core);
    return ARM::stringToArch(projectSystem->settingFor(element, arm_architecture, configuration));
}

// Describes the case in which getArch() passes over an architecture that somebody wrote, because
// the chosen core has a different one. A null string means there is nothing to report, which
// includes every project without a core. The setting itself is not changed.
QString ARMBuildSystem::coreArchitectureConflict(ProjectElement *element, const QString &configuration)
{
    const QString coreText = projectSystem->settingFor(element, arm_core_type, configuration);
    const ARM::ARMCoreType core = ARM::stringToCoreType(coreText);
    if (!core)
        return QString();
    PropertyInheritanceInfo levels;
    // levels receives where the value was found, which the value alone cannot tell: v4T may have
    // been written in the project or may just be the default.
    const QString written = projectSystem->settingFor(element, arm_architecture, configuration, &levels);
    // Only the default's level has no element; a value of "Common" read for another
    // configuration leaves no level at all.
    const bool isWritten = levels.isEmpty() || levels.first().element;
    const ARM::ARMInstructionSetArchitecture ofCore = ARM::getArchOfCoreType(core);
    // A value from the default is no contradiction, as nobody chose it. With Cortex-M4 as the
    // core, a written v7EM agrees and gives nothing, while a written v7M gives "the core Cortex-M4
    // has architecture v7EM, not v7M".
    if (!isWritten || written.isEmpty() || ARM::stringToArch(written) == ofCore)
        return QString();
    return QStringLiteral("the core %1 has architecture %2, not %3").arg(coreText, ARM::archToString(ofCore), written);
}

// Looks through the output of a command for known messages and returns hints that name the project
// setting to change. The program's file name without its directory decides which messages are
// looked for: the linkers ld and ld.gold, or cc1plus run with -std=c++98. An empty command, any
// other program or output without a known message gives an empty list.
QStringList ARMBuildSystem::failureNotes(const QStringList &command, const QStringList &output) const
{
    QStringList notes;
    if (command.isEmpty())
        return notes;
    const QString program = QFileInfo(command.first()).fileName();
    // The set and both patterns in this branch are static: they are built when a linker command
    // first comes here and reused by later calls.
    if (program == u"ld" || program == u"ld.gold") {
        // The functions of the debug I/O library (hostchan_libc), which the C library leaves to it.
        static const QSet<QString> io = [] {
            QSet<QString> set;
            for (const char *name :
                 {"_close", "_exit", "_fstat", "_gettimeofday", "_isatty", "_lseek", "_open", "_read", "_unlink",
                  "_write", "abort", "clearerr", "fclose", "feof", "ferror", "fflush", "fgetc", "fgetpos", "fgets",
                  "fopen", "fprintf", "fputc", "fputs", "fread", "freopen", "fscanf", "fseek", "fsetpos", "ftell",
                  "fwrite", "getc", "getch", "getchar", "getenv", "gets", "perror", "printf", "putc", "putchar",
                  "puts", "remove", "rename", "rewind", "scanf", "setbuf", "setvbuf", "system", "time", "tmpfile",
                  "tmpnam", "ungetc", "vfprintf", "vfscanf", "vprintf", "vscanf"})
                set.insert(QString::fromLatin1(name));
            return set;
        }();
        // The quote that opens the name may be a backtick or an apostrophe, the one that closes it
        // is an apostrophe. The name between them must consist of word characters only, so a
        // reference to printf is caught while a C++ name with colons or parentheses is passed
        // over.
        static const QRegularExpression undefined(QStringLiteral("undefined reference to [`'](\\w+)'"));
        // A printf or scanf build that no library defines: the link binds __vfprintf (__vfscanf)
        // to __vfprintf_<variant> by -defsym, and ld names the variant's symbol.
        static const QRegularExpression unbuilt(
            QStringLiteral("undefined symbol [`'](__vf(print|scan)f_\\w*)' referenced in expression"));
        // The linker repeats a message for every place that uses a symbol. The findings are
        // therefore gathered over the whole output first and turned into notes after the loop,
        // each once.
        QStringList missing;
        bool channel = false;
        QStringList formatted; // notes on the printf and scanf builds, each once
        const auto note = [&](const QString &text) {
            if (!formatted.contains(text))
                formatted.append(text);
        };
        for (const QString &line : output) {
            // Group 1 is the full symbol and group 2 is "print" or "scan", which picks the setting
            // names for the note. A line that matches here cannot add anything below, so the loop
            // goes on with the next one.
            if (const QRegularExpressionMatch b = unbuilt.match(line); b.hasMatch()) {
                const bool isPrintf = b.captured(2) == u"print";
                // All four texts go into a single arg() call, which fills every placeholder in one
                // pass. %2 occurs twice and gets the same word both times, and a percent sign
                // within an inserted text would not be taken for a placeholder.
                note(QStringLiteral("note: no target library defines %1, the %2 build that the %2 settings name (%3): "
                                    "choose one that the settings offer, or set %4 to \"No\"")
                         .arg(b.captured(1), isPrintf ? QStringLiteral("printf") : QStringLiteral("scanf"),
                              isPrintf ? QStringLiteral("linker_printf_fmt_level \"Printf Integer Support\", "
                                                      "linker_printf_fp_enabled \"Printf Floating Point Supported\", "
                                                      "linker_printf_width_precision_supported \"Printf "
                                                      "Width/Precision Supported\"")
                                     : QStringLiteral("linker_scanf_fmt_level \"Scanf Integer Support\", "
                                                      "linker_scanf_fp_enabled \"Scanf Floating Point Supported\", "
                                                      "linker_scanf_character_group_matching_enabled \"Scanf Classes "
                                                      "Supported\""),
                              isPrintf ? QStringLiteral("linker_printf_enabled (\"Printf Supported\")")
                                     : QStringLiteral("linker_scanf_enabled (\"Scanf Supported\")")));
                continue;
            }
            const QRegularExpressionMatch m = undefined.match(line);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1);
            // The order goes from special names to general ones. The debug channel has its own
            // note after the loop. __vfprintf and __vfscanf without a suffix point to the switch
            // that enables printf or scanf, not to the choice of a build. Everything else counts
            // only if it is in the set above, so an undefined function of the project itself draws
            // no misleading hint.
            if (name == u"__do_debug_operation")
                channel = true;
            else if (name == u"__vfprintf")
                note(QStringLiteral("note: __vfprintf is the printf build the link binds when linker_printf_enabled "
                                    "(\"Printf Supported\") is \"Yes\""));
            else if (name == u"__vfscanf")
                note(QStringLiteral("note: __vfscanf is the scanf build the link binds when linker_scanf_enabled "
                                    "(\"Scanf Supported\") is \"Yes\""));
            else if (io.contains(name) && !missing.contains(name))
                missing.append(name);
        }
        // Lists at most four names, in the order they first appeared. Five of them, such as
        // printf, puts, fopen, fclose and fread, read "printf, puts, fopen, fclose, ... are in the
        // debug I/O library". The verb goes by the full count, so a single name reads "is".
        if (!missing.isEmpty())
            notes.append(QStringLiteral("note: %1 %2 in the debug I/O library: set link_IOLibraryName (\"I/O Library "
                                        "Name\") to \"debug\" and linker_DebugIO_enabled (\"DebugIO Supported\") "
                                        "to \"Yes\"")
                             .arg(missing.mid(0, 4).join(QStringLiteral(", "))
                                      + (missing.size() > 4 ? QStringLiteral(", ...") : QString()),
                                  missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
        if (channel)
            notes.append(QStringLiteral("note: __do_debug_operation is the debug I/O channel: set "
                                        "linker_DebugIO_enabled (\"DebugIO Supported\") to \"Yes\""));
        // The notes on printf and scanf builds come last, after those on the library and the
        // channel, wherever their lines stood in the output.
        notes += formatted;
    } else if (program == u"cc1plus" && command.contains(QStringLiteral("-std=c++98"))) {
        for (const QString &line : output) {
            // The language standard can only be the cause when something failed to compile, so
            // output with nothing but warnings gets no note. The first error line is enough, and
            // the loop stops there to give the note once.
            if (line.contains(QStringLiteral("error:"))) {
                notes.append(QStringLiteral("note: C++ is compiled as C++98 (-std=c++98) while "
                                            "c_enforce_ansi_checking (\"Enforce ANSI Checking\") is \"Yes\": set it "
                                            "to \"No\" for the compiler's own standard"));
                break;
            }
        }
    }
    return notes;
}

// Returns true only if nothing that the output depends on has changed since outputTime. The base
// class is asked first, then each ARM property that matters for the action, then for a link the
// generated linker script; the first negative answer ends the check. A new property that affects a
// compile or link command has to be added to the matching list below, or a change of it will not
// lead to a rebuild.
bool ARMBuildSystem::commandUpToDate(ProjectElement *element, const QString &configuration,
                                     const QDateTime &outputTime, BuildAction action, Builder *builder, bool quiet)
{
    if (!GCCBuildSystem::commandUpToDate(element, configuration, outputTime, action, builder, quiet))
        return false;
    // Stays empty for an action that is neither a compile, an assembly nor a link of an
    // executable, so the base class's answer stands for those.
    QList<PropertyClass *> list;
    // Compiling and assembling share one list, so a property in it also makes assembled files out
    // of date. arm_gcc_target and build_remove_unused_symbols stand in both lists, because they
    // concern the object files as well as the link.
    if (action == CompileC || action == CompileCpp || action == Assemble)
        list = {arm_instruction_set, arm_architecture, arm_core_type, arm_fpu_type, arm_advanced_SIMD_type,
                arm_fp_abi, arm_endian, arm_long_calls, arm_interwork, arm_keep_assembly,
                arm_supply_absolute_file_path, arm_module_call_vias, arm_gcc_target, build_remove_unused_symbols};
    else if (action == LinkExecutable)
        list = {arm_library_instruction_set, arm_library_optimization, arm_library_check_memory_segment_overflow,
                build_remove_unused_symbols, arm_use_gcc_libraries, arm_gcc_target, arm_linker_stack_size,
                arm_linker_irq_stack_size, arm_linker_fiq_stack_size, arm_linker_svc_stack_size,
                arm_linker_abt_stack_size, arm_linker_und_stack_size, arm_linker_heap_size,
                arm_linker_treat_warnings_as_errors, arm_linker_no_warn_on_mismatch, arm_link_debugio_type,
                arm_linker_gap_fill, arm_linker_main_stack_size, arm_linker_process_stack_size,
                arm_linker_allow_multiple_definition, arm_linker_emit_relocations};
    // Null entries are passed over. The builder and quiet are only handed on, so how an outdated
    // property is reported is left to projectSystem.
    for (PropertyClass *p : list)
        if (p && !projectSystem->upToDate(element, p, configuration, outputTime, builder, quiet, false))
            return false;
    // A generated script follows its settings as they are stored, also when the project file
    // was edited outside the program: the executable is out of date when they differ from
    // those the script was made from.
    if (action == LinkExecutable)
        return generatedLinkerScriptUpToDate(element, configuration, output(action, element, configuration, false),
                                             builder, quiet);
    return true;
}

// Starts from the base class's macros and adds the ARM ones; a name that is already there gets the
// value inserted here. Every element receives GCCTarget, but LibExt and LoaderType are added for
// projects only.
MacroSystem::MacroMap ARMBuildSystem::macros(ProjectElement *element, const QString &configuration)
{
    MacroSystem::MacroMap map = GCCBuildSystem::macros(element, configuration);
    // Without an element or a project system no setting can be read, so the ARM macros are left
    // out altogether and the base class's map is returned as it is.
    if (!element || !projectSystem)
        return map;
    map.insert(QStringLiteral("GCCTarget"), projectSystem->settingFor(element, arm_gcc_target, configuration));
    if (!element->isProject())
        return map;
    map.insert(QStringLiteral("LibExt"), libExt(element, configuration));
    const QString loader = projectSystem->settingFor(element, arm_target_flash_loader_type, configuration);
    QString loaderType;
    // Both comms channel loaders share "dcc". A loader type that matches none of the texts leaves
    // the value empty, but the macro is still inserted, so it is defined for every project and
    // expands to nothing in that case.
    if (loader == u"Comms Channel Loader" || loader == u"Fast Comms Channel Loader")
        loaderType = QStringLiteral("dcc");
    else if (loader == u"RAM Loader")
        loaderType = QStringLiteral("ram");
    else if (loader == u"NVPROG RPC Loader")
        loaderType = QStringLiteral("rpc");
    map.insert(QStringLiteral("LoaderType"), loaderType);
    return map;
}

// Builds the extension that picks the library variant fitting a project's settings. The parts come
// in a fixed order that is part of the name: architecture, FPU, instruction set, byte order, then
// the options. With all defaults an executable gets "_v4t_a_le". With a Cortex-M4, FPv4-SP-D16 and
// the Hard ABI it gets "_v7em_fpv4_sp_d16_hard_t_le". Moving or renaming a part changes the names
// that are looked for, so the libraries would have to be renamed with it.
QString ARMBuildSystem::libExt(ProjectElement *project, const QString &configuration)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(project, p, configuration); };
    // Taken from getArch(), so a chosen core decides the library even if arm_architecture says
    // something else.
    const int arch = getArch(project, configuration);
    QString ext = QStringLiteral("_");
    switch (arch) {
    case ARM::v4T:
        // The only architecture whose own part depends on interworking: "v4t" with it, "v4"
        // without.
        ext += value(arm_interwork) == u"Yes" ? QStringLiteral("v4t") : QStringLiteral("v4");
        break;
    case ARM::v5TE:
        ext += QStringLiteral("v5te");
        break;
    case ARM::v6:
        ext += QStringLiteral("v6");
        break;
    case ARM::v6M:
        ext += QStringLiteral("v6m");
        break;
    case ARM::v7M:
        ext += QStringLiteral("v7m");
        break;
    case ARM::v7EM:
        ext += QStringLiteral("v7em");
        break;
    case ARM::v7R:
        ext += QStringLiteral("v7r");
        break;
    case ARM::v7A:
        ext += QStringLiteral("v7a");
        break;
    default: // v6T2 and unknown
        break;
    }
    const QString abi = value(arm_fp_abi);
    // The FPU matters only where VFP code is generated. With Soft or None an FPU that is still set
    // is ignored, so it does not ask for a library variant of its own.
    if (abi == u"SoftFP" || abi == u"Hard") {
        const QString fpu = value(arm_fpu_type);
        // VFP9 is the same as VFP, as the property's help says, so both use one library.
        if (fpu == u"VFP" || fpu == u"VFP9")
            ext += QStringLiteral("_vfp");
        else if (fpu == u"VFPv3-D32")
            ext += QStringLiteral("_vfpv3_d32");
        else if (fpu == u"VFPv3-D16")
            ext += QStringLiteral("_vfpv3_d16");
        else if (fpu == u"FPv4-SP-D16")
            ext += QStringLiteral("_fpv4_sp_d16");
        // Hard passes floating point values in VFP registers, so its libraries cannot be mixed
        // with SoftFP ones and need a name of their own.
        if (abi == u"Hard")
            ext += QStringLiteral("_hard");
    }
    // An executable may link with libraries of another instruction set than its own code, so it
    // has a separate property for them. Every other project type goes by the set its code is
    // compiled for.
    const QString set = projectSystem->getProjectType(project) == u"Executable" ? value(arm_library_instruction_set)
                                                                               : value(arm_instruction_set);
    const bool mProfile = arch == ARM::v6M || arch == ARM::v7M || arch == ARM::v7EM;
    // The condition covers the whole "or": M profile cores run Thumb code only, so they get "_t"
    // even when the setting says ARM. For the other architectures the setting decides, and any
    // text but "ARM" counts as Thumb.
    ext += mProfile || set != u"ARM" ? QStringLiteral("_t") : QStringLiteral("_a");
    // Only version 1.5 marks interworking here, and only for ARM: "_i" with it and "_ni" without.
    // The test uses the setting and not the suffix just added.
    if (m_version == Version1_5 && set == u"ARM")
        ext += value(arm_interwork) == u"Yes" ? QStringLiteral("_i") : QStringLiteral("_ni");
    // Any value other than "Little" counts as big endian, an empty one included.
    ext += value(arm_endian) == u"Little" ? QStringLiteral("_le") : QStringLiteral("_be");
    // The comparison relies on the enumerators rising with the version: 1.5, 1.6 and 1.7 add "_mt"
    // for multi-threaded libraries, while 2.0 and 2.1 do not, whatever the setting says.
    if (m_version <= Version1_7 && value(link_use_multi_threaded_libraries) == u"Yes")
        ext += QStringLiteral("_mt");
    // The last three options each add a part only when they differ from their defaults
    // arm-unknown-elf, "No" and "Fast". All together they end the name with "_eabi_f_small".
    if (value(arm_gcc_target) == u"arm-unknown-eabi")
        ext += QStringLiteral("_eabi");
    if (value(double_is_float) == u"Yes")
        ext += QStringLiteral("_f");
    if (value(arm_library_optimization) == u"Small")
        ext += QStringLiteral("_small");
    return ext;
}
