// The build rules of the IDE: the GNU ARM tool chain's code-generation properties, the
// command-line generation version, the architecture of a project, and the option builders of
// the compiler, the preprocessor and the assembler.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "toolchain/GCCBuildSystem.h"

class MacroPropertyClass;
class MemoryMap;

class ARMBuildSystem : public GCCBuildSystem
{
public:
    // The option forms of earlier releases, oldest first.
    enum CommandLineGenerationVersion { Version1_5 = 0, Version1_6, Version1_7, Version2_0, Version2_1 };

    explicit ARMBuildSystem(const QStringList &loadFileTypes);

    // ---- Generation version and architecture ----------------------------------------------
    // Also sets the defaults of linker_keep_symbols and gcc_entry_point that depend on it.
    void setCommandLineGenerationVersion(CommandLineGenerationVersion version);
    // "1.5" ... "2.1", compared exactly; any other text changes nothing.
    void setCommandLineGenerationVersion(const QString &version);
    CommandLineGenerationVersion commandLineGenerationVersion() const { return m_version; }
    // The architecture of the core type when it names a core, else of arm_architecture.
    ARM::ARMInstructionSetArchitecture getArch(ProjectElement *element, const QString &configuration);
    // A pair that no processor has: the core type names a core whose architecture differs from
    // the architecture written in the project at some level, whatever its text (the default's
    // text too: written, it is the user's word). "the core <core> has architecture <its>, not
    // <written>"; empty where there is no such pair (no core, nothing written, the same one).
    QString coreArchitectureConflict(ProjectElement *element, const QString &configuration);
    // After a link that lacks the debug I/O library's functions (printf, fopen, _exit, ...) or
    // the debug I/O channel (__do_debug_operation): the properties that link them. After a C++
    // compile with errors under the ANSI check's -std=c++98: the property that sets it.
    QStringList failureNotes(const QStringList &command, const QStringList &output) const override;
    // getArch by name, and the version's text, for the project model.
    std::optional<QString> architectureName(ProjectElement *element, const QString &configuration) override;
    QString commandLineGenerationVersionName() const override;

    bool commandUpToDate(ProjectElement *element, const QString &configuration, const QDateTime &outputTime,
                         BuildAction action, Builder *builder, bool quiet) override;
    // The build macros with GCCTarget, the element's arm_gcc_target, and for a project LibExt
    // and LoaderType ("dcc", "ram", "rpc" or empty, by the flash loader type).
    MacroSystem::MacroMap macros(ProjectElement *element, const QString &configuration) override;
    // The file-name suffix of the target-library build that matches the project: architecture,
    // floating point, instruction set, interworking (release 1.5), byte order, threading
    // (releases up to 1.7), EABI, short doubles and size optimisation, e.g. "_v7m_t_le_eabi".
    QString libExt(ProjectElement *project, const QString &configuration);

    // ---- Compile and assemble --------------------------------------------------------------
    // C and C++ files through the compiler proper and the assembler (the assembly kept in the
    // intermediate directory or a temporary file removed whatever the assembler's result),
    // assembly files through the preprocessor and the assembler, links and archives; other
    // actions run nothing.
    void createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                          const QString &output, const QString &outputPath, const QStringList &inputs,
                          Builder *builder, bool quiet, bool clean, bool dependencyFile) override;
    // Whether the compiler can name the code, data, zeroed and constant sections itself; when
    // not, the section post-processor rewrites the assembly. Set from the environment setting
    // "ARM/Build/GCC Can Rename Sections"; false by default, since GNU GCC has no such options.
    void setGccCanRenameSections(bool on) { m_gccCanRenameSections = on; }

    // ---- Link and archive ------------------------------------------------------------------
    // The target libraries of a link with the standard libraries, each
    // <library directory>/<base>$(LibExt).a, appended to group, and the symbol bindings of the
    // debug I/O transport and the formatted I/O appended to command. False, after the
    // builder's error, when the debug I/O transport cannot be used on the target.
    bool addTargetLibraries(ProjectElement *project, const QString &configuration, Builder *builder,
                            QStringList &group, QStringList &command);
    // The hash of what a generated linker script is made from besides the files' contents:
    // the memory map and placement file paths and every property the script's text depends
    // on. Kept for the script beside the command records of the intermediate directory.
    QByteArray linkerScriptInputsHash(ProjectElement *project, const QString &configuration, const QString &mapPath,
                                      const QString &placementPath);
    // True unless the link generates its script and the hash kept for that script differs from
    // what the settings give now (then, unless quiet, the builder's message says so).
    bool generatedLinkerScriptUpToDate(ProjectElement *project, const QString &configuration, const QString &output,
                                       Builder *builder, bool quiet);
    // The library variant in words, for the error that names a missing one: the GCC target,
    // the architecture, the floating-point unit when code uses it, the byte order
    // ("arm-unknown-elf, v7-M, little-endian").
    QString variantDescription(ProjectElement *project, const QString &configuration);
    // The linker with the objects and libraries in one group, then gap fill, the patch
    // command, strip and the additional output format.
    void createLinkCommand(ProjectElement *project, const QString &configuration, const QString &output,
                           const QString &outputPath, const QStringList &inputs, Builder *builder,
                           const QString &tools, bool force = false);
    // The generated linker script of the link (made again when the memory map, the section
    // placement or a setting it depends on has changed, and always with force) in script; false, after reporting
    // the reason and failing the build, when there is none.
    bool generateLinkerScript(ProjectElement *project, const QString &configuration, const QString &output,
                              Builder *builder, bool force, QString &script);
    // ar into a library made afresh.
    void createArchiveCommand(ProjectElement *project, const QString &output, const QString &outputPath,
                              const QStringList &inputs, Builder *builder, const QString &tools);

    // ---- Option builders ---------------------------------------------------------------------
    // The compiler program: <toolDirectory>/cc1 or /cc1plus for the GNU compiler, else the
    // installation's clang with its target and "-S".
    static void cc1Command(bool c, bool gnu, bool eabi, const QString &toolDirectory, QStringList &command);
    // The processor options; assembler selects the assembler's byte-order words.
    void addARMOptions(ProjectElement *element, const QString &configuration, QStringList &command, bool assembler);
    // The GNU form stays for the tools that ask for one file's options.
    using GCCBuildSystem::addPreprocessorOptions;
    // Include directories, target macros, definitions, and, with an output file, the
    // dependency-file, warning and verbosity switches.
    void addPreprocessorOptions(ProjectElement *element, const QString &configuration, const QString &output,
                                QStringList &command, bool dependencies);
    // False, after a builder error, when the additional options file cannot be read.
    bool addAssemblerOptions(ProjectElement *element, const QString &configuration, Builder *builder,
                             const QString &input, const QString &output, QStringList &command);

    // Preprocesses the source beside itself ("<dir>/<name up to the last dot>_PP.<name after the
    // first dot>") with the processor and preprocessor options, in a group of its own; returns
    // that path whatever the step's result.
    QString preprocess(ProjectElement *element, const QString &configuration, Builder *builder) override;
    // The tool-chain root setting (its default when there are no settings), macros expanded.
    QString toolDirectory(ProjectElement *element, const QString &configuration);
    // The compiler's own header folders, laid out beside its bin folder: for a C++ file the C++
    // library's headers (the target-specific part per library variant, in the standard
    // libraries directory as c++<LibExt>), then gcc's include and include-fixed folders.
    QStringList compilerIncludeDirectories(ProjectElement *element, const QString &configuration);

    // ---- Linker script ------------------------------------------------------------------------
    // Writes the linker script for the project's memory map and, when given, its section
    // placement; with checks the script makes the link fail on overflowing segments and on
    // input sections that are placed nowhere. False, after reporting the reason through the
    // builder, when no script was written (an existing file of that name is removed).
    bool createLinkerScript(ProjectElement *element, const QString &configuration, Builder *builder,
                            const QString &fileName, bool checks, MemoryMap *memoryMap, MemoryMap *placement);

    // ---- Property classes, in declaration order --------------------------------------------
    PropertyClass *arm_instruction_set = nullptr;
    PropertyClass *arm_architecture = nullptr;
    PropertyClass *arm_fp_format = nullptr;
    PropertyClass *arm_core_type = nullptr;
    PropertyClass *arm_fpu_type = nullptr;
    PropertyClass *arm_advanced_SIMD_type = nullptr;
    PropertyClass *arm_fp_abi = nullptr;
    PropertyClass *arm_endian = nullptr;
    PropertyClass *arm_long_calls = nullptr;
    PropertyClass *arm_interwork = nullptr;
    PropertyClass *arm_library_instruction_set = nullptr;
    PropertyClass *arm_library_optimization = nullptr;
    PropertyClass *arm_library_check_memory_segment_overflow = nullptr;
    PropertyClass *arm_use_gcc_libraries = nullptr;
    PropertyClass *arm_keep_assembly = nullptr;
    PropertyClass *arm_supply_absolute_file_path = nullptr;
    PropertyClass *arm_module_call_vias = nullptr;
    PropertyClass *arm_gcc_target = nullptr;
    PropertyClass *arm_linker_variant = nullptr;
    PropertyClass *arm_compiler_variant = nullptr;
    // The rest in the order of creation. arm_linker_stack_size is the class of the mode stacks
    // and arm_linker_main_stack_size the one of the main stack; both have the save name
    // arm_linker_stack_size and describe one stored value.
    PropertyClass *target_TAP_reset_script = nullptr;
    PropertyClass *target_loader_reset_script = nullptr;
    PropertyClass *target_trace_initialize_script = nullptr;
    PropertyClass *target_get_partname_script = nullptr;
    PropertyClass *target_match_partname_script = nullptr;
    PropertyClass *arm_target_debug_interface_type = nullptr;
    PropertyClass *arm_target_interface_type = nullptr;
    PropertyClass *arm_target_trace_interface_type = nullptr;
    PropertyClass *arm_target_stop_cpu_using_dbgrq = nullptr;
    PropertyClass *arm_target_flash_loader_file_path = nullptr;
    PropertyClass *arm_target_flash_loader_type = nullptr;
    PropertyClass *arm_target_loader_parameter = nullptr;
    PropertyClass *arm_target_loader_first_program_section = nullptr;
    PropertyClass *arm_target_loader_last_program_section = nullptr;
    PropertyClass *arm_target_loader_reset_after_download = nullptr;
    PropertyClass *arm_target_loader_can_erase_range = nullptr;
    PropertyClass *arm_target_loader_can_erase_all = nullptr;
    PropertyClass *arm_target_loader_can_lock_range = nullptr;
    PropertyClass *arm_target_loader_can_lock_all = nullptr;
    PropertyClass *arm_target_loader_can_unlock_range = nullptr;
    PropertyClass *arm_target_loader_can_unlock_all = nullptr;
    PropertyClass *arm_target_loader_can_only_verify_with_download = nullptr;
    PropertyClass *arm_target_loader_can_only_download_after_erase = nullptr;
    PropertyClass *arm_target_loader_can_peek = nullptr;
    PropertyClass *arm_target_loader_applicable_loaders = nullptr;
    PropertyClass *arm_target_loader_default_loader = nullptr;
    PropertyClass *arm_target_debug_handler_file_path = nullptr;
    PropertyClass *arm_target_debug_handler_load_address = nullptr;
    PropertyClass *arm_target_use_debug_handler = nullptr;
    PropertyClass *arm_target_monitor_mode_debug = nullptr;
    PropertyClass *arm_target_monitor_mode_memory = nullptr;
    PropertyClass *arm_target_coprocessor_execute_address = nullptr;
    PropertyClass *arm_target_do_not_use_bkpt = nullptr;
    PropertyClass *arm_target_read_only_software_breakpoints = nullptr;
    PropertyClass *arm_target_read_write_software_breakpoints = nullptr;
    PropertyClass *arm_simulator_memory_simulation_filename = nullptr;
    PropertyClass *arm_simulator_memory_simulation_parameter = nullptr;
    PropertyClass *arm_simulator_memory_simulation_parameter_macros = nullptr;
    PropertyClass *arm_simulator_run_target_loader = nullptr;
    PropertyClass *arm_linker_stack_size = nullptr;
    PropertyClass *arm_linker_irq_stack_size = nullptr;
    PropertyClass *arm_linker_fiq_stack_size = nullptr;
    PropertyClass *arm_linker_svc_stack_size = nullptr;
    PropertyClass *arm_linker_abt_stack_size = nullptr;
    PropertyClass *arm_linker_und_stack_size = nullptr;
    PropertyClass *arm_linker_heap_size = nullptr;
    PropertyClass *arm_linker_treat_warnings_as_errors = nullptr;
    PropertyClass *arm_linker_no_warn_on_mismatch = nullptr;
    PropertyClass *arm_link_debugio_type = nullptr;
    PropertyClass *arm_linker_gap_fill = nullptr;
    PropertyClass *arm_linker_main_stack_size = nullptr;
    PropertyClass *arm_linker_process_stack_size = nullptr;
    PropertyClass *arm_linker_allow_multiple_definition = nullptr;
    PropertyClass *arm_linker_emit_relocations = nullptr;
    PropertyClass *debug_load_file_offset = nullptr;
    PropertyClass *debug_load_file_limit = nullptr;

    MacroPropertyClass *gccTargetMacro = nullptr;
    MacroPropertyClass *libExtMacro = nullptr;
    MacroPropertyClass *loaderTypeMacro = nullptr;

private:
    CommandLineGenerationVersion m_version = Version2_1;
    bool m_gccCanRenameSections = false;
};

// A relative path joined to the project directory with "/"; an absolute one unchanged.
QString absoluteProjectFilePath(const QString &path, const QString &projectDirectory);
