#include "build/arm/ARMBuildSystem.h"

#include "build/PropertyTablePrivate.h"
#include "build/arm/ARMArchitectureTables.h"
#include "properties/MacroPropertyClass.h"
#include "project/ProjectSystem.h"

#include <QFileInfo>

using BuildPropertyTable::T;
using BuildPropertyTable::make;

namespace {

using Row = BuildPropertyTable::Row<ARMBuildSystem>;

QString bullets(const QStringList &items)
{
    QString out = QStringLiteral("<ul>");
    for (const QString &item : items)
        out += QStringLiteral("<li>") + item + QStringLiteral("</li>");
    return out + QStringLiteral("</ul>");
}

const QStringList coreChoices = {
    "ARM7TDMI", "ARM7TDMI-S", "ARM720T", "ARM920T", "ARM946E-S", "ARM966E-S", "ARM968E-S",
    "ARM926EJ-S", "ARM1136J-S", "ARM1136JF-S", "Cortex-M0", "Cortex-M1", "Cortex-M3", "Cortex-M4",
    "Cortex-R4", "Cortex-R4F", "Cortex-A8", "Cortex-A9", "XScale", "None",
};

// The classes of the pages "C/C++" and "Compiler", the debugger's floating-point format and the
// linker's variant and library classes, in the order in which they are created.
std::vector<Row> codeGenerationRows()
{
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
    const QString abiHelp =
        "Specifies the FP ABI type to generate code for. The options are:"
        + bullets({"<b>Soft</b> generate calls to the DravoWorks C library to implement floating point operations.",
                   "<b>SoftFP</b> generate VFP code to implement floating point operations.",
                   "<b>Hard</b> generate VFP code to implement floating point operations and use VFP registers to "
                   "pass floating point parameters on function calls.",
                   "<b>None</b> will not specify the FP ABI or the FPU."});
    const char *cg = "Code Generation Options";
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
    };
}

} // namespace

QString absoluteProjectFilePath(const QString &path, const QString &projectDirectory)
{
    if (QFileInfo(path).isRelative())
        return projectDirectory + QLatin1Char('/') + path;
    return path;
}

ARMBuildSystem::ARMBuildSystem(const QStringList &loadFileTypes)
    : GCCBuildSystem(loadFileTypes, QString(), QStringLiteral("$(OmbrelDir)/gcc/$(GCCTarget)/bin"), true)
{
    m_version = Version2_1;
    for (const Row &row : codeGenerationRows()) {
        PropertyClass *c = make(row);
        this->*row.member = c;
        // Two classes are reached through their members only.
        if (row.member == &ARMBuildSystem::arm_advanced_SIMD_type || row.member == &ARMBuildSystem::arm_module_call_vias)
            own(c);
        else
            ownAndRegister(c);
    }
    gccTargetMacro = addMacroDescription("GCCTarget", "The value of the <b>GCC Target</b> project property.");
    libExtMacro = addMacroDescription("LibExt", "The architecture and build specific library extension.");
    loaderTypeMacro =
        addMacroDescription("LoaderType", "The loader type specific extension, <b>dcc</b>, <b>ram</b> or <b>rpc</b>.");
    property_groups_file_path->setDefault(QStringLiteral("None"));
    linker_keep_symbols->setDefault(QStringLiteral("_vectors"));
    gcc_entry_point->setDefault(QStringLiteral("reset_handler"));
    double_is_float->setDefault(QStringLiteral("No"));
}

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

void ARMBuildSystem::setCommandLineGenerationVersion(const QString &version)
{
    static const char *const texts[] = {"1.5", "1.6", "1.7", "2.0", "2.1"};
    for (int i = 0; i < 5; ++i)
        if (version == QLatin1String(texts[i])) {
            setCommandLineGenerationVersion(CommandLineGenerationVersion(i));
            return;
        }
}

int ARMBuildSystem::getArch(ProjectElement *element, const QString &configuration)
{
    const ARMArchitectureTables &tables = armArchitectureTables();
    const int core = tables.stringToCoreType(projectSystem->settingFor(element, arm_core_type, configuration));
    if (core)
        return tables.getArchOfCoreType(core);
    return tables.stringToArch(projectSystem->settingFor(element, arm_architecture, configuration));
}

bool ARMBuildSystem::commandUpToDate(ProjectElement *element, const QString &configuration,
                                     const QDateTime &outputTime, BuildAction action, Builder *builder, bool quiet)
{
    if (!GCCBuildSystem::commandUpToDate(element, configuration, outputTime, action, builder, quiet))
        return false;
    QList<PropertyClass *> list;
    if (action == CompileC || action == CompileCpp || action == Assemble)
        list = {arm_instruction_set, arm_architecture, arm_core_type, arm_fpu_type, arm_advanced_SIMD_type,
                arm_fp_abi, arm_endian, arm_long_calls, arm_interwork, arm_keep_assembly,
                arm_supply_absolute_file_path, arm_module_call_vias, arm_gcc_target, build_remove_unused_symbols};
    else if (action == LinkExecutable)
        // The stack, heap and linker switches join this list with the linker page.
        list = {arm_library_instruction_set, arm_library_optimization, arm_library_check_memory_segment_overflow,
                build_remove_unused_symbols, arm_use_gcc_libraries, arm_gcc_target};
    for (PropertyClass *p : list)
        if (p && !projectSystem->upToDate(element, p, configuration, outputTime, builder, quiet, false))
            return false;
    return true;
}
