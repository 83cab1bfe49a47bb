// The build rules of the IDE: the GNU ARM tool chain's code-generation properties, the
// command-line generation version, the architecture of a project, and the option builders of
// the compiler, the preprocessor and the assembler.
#pragma once

#include "build/arm/GCCBuildSystem.h"

class MacroPropertyClass;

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
    // The architecture (ARMArch) of the core type when it names a core, else of arm_architecture.
    int getArch(ProjectElement *element, const QString &configuration);

    bool commandUpToDate(ProjectElement *element, const QString &configuration, const QDateTime &outputTime,
                         BuildAction action, Builder *builder, bool quiet) override;

    // ---- Option builders ---------------------------------------------------------------------
    // The compiler program: <toolDirectory>/cc1 or /cc1plus for the GNU compiler, else the
    // installation's clang with its target and "-S".
    static void cc1Command(bool c, bool gnu, bool eabi, const QString &toolDirectory, QStringList &command);
    // The processor options; assembler selects the assembler's byte-order words.
    void addARMOptions(ProjectElement *element, const QString &configuration, QStringList &command, bool assembler);
    // Include directories, target macros, definitions, and, with an output file, the
    // dependency-file, warning and verbosity switches.
    void addPreprocessorOptions(ProjectElement *element, const QString &configuration, const QString &output,
                                QStringList &command, bool dependencies);
    // False, after a builder error, when the additional options file cannot be read.
    bool addAssemblerOptions(ProjectElement *element, const QString &configuration, Builder *builder,
                             const QString &input, const QString &output, QStringList &command);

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

    MacroPropertyClass *gccTargetMacro = nullptr;
    MacroPropertyClass *libExtMacro = nullptr;
    MacroPropertyClass *loaderTypeMacro = nullptr;

private:
    CommandLineGenerationVersion m_version = Version2_1;
};

// A relative path joined to the project directory with "/"; an absolute one unchanged.
QString absoluteProjectFilePath(const QString &path, const QString &projectDirectory);
