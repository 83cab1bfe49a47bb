// The option builders of the ARM rules: the compiler program, the processor options, the
// preprocessor options and the assembler options.
#include "toolchain/ARMBuildSystem.h"

#include "arm/architecture/ARMArchitecture.h"
#include "buildsystem/Builder.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValueGroups.h"

#include <QFileInfo>

namespace {

// The prefixed directories whose expansion left a macro reference unexpanded (one that names
// no macro with a value, such as $(PackagesDir) before a package directory is set) name no
// directory; the compiler gets the others.
QStringList expandedDirectories(const QString &prefix, QStringList items)
{
    // The search starts after the prefix, so only the directory's own text is tested: with "-I",
    // the item "-I$(PackagesDir)/inc" is dropped and "-Iinc" stays. The list is a by-value copy,
    // so the caller's list keeps its items.
    items.removeIf([&](const QString &item) { return item.indexOf(QLatin1String("$("), prefix.size()) >= 0; });
    return items;
}

} // namespace

// Starts a command line with the compiler program. The gnu variant runs cc1 or cc1plus directly,
// without the gcc driver, so the options appended later must be in the form cc1 itself accepts.
// Only that variant uses c and toolDirectory; eabi matters only to clang, which chooses its
// language from the source file.
void ARMBuildSystem::cc1Command(bool c, bool gnu, bool eabi, const QString &toolDirectory, QStringList &command)
{
    if (gnu) {
        command.append(toolDirectory + (c ? QStringLiteral("/cc1") : QStringLiteral("/cc1plus")));
        return;
    }
    command.append(QTx::rootDirectory() + QStringLiteral("/llvm/bin/clang"));
    command.append(QStringLiteral("-ccc-host-triple"));
    command.append(eabi ? QStringLiteral("arm-unknown-eabi") : QStringLiteral("arm-unknown-elf"));
    // Clang stops at assembly text, as cc1 does by nature, so both variants leave assembling to
    // another command. preprocess() adds -E to the same command later.
    command.append(QStringLiteral("-S"));
}

// Appends the processor, instruction set, byte order and floating-point options, in that order.
// The compiler and the assembler share them, and the assembler flag changes only how the byte
// order is spelled.
void ARMBuildSystem::addARMOptions(ProjectElement *element, const QString &configuration, QStringList &command,
                                   bool assembler)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const bool gnu = value(arm_compiler_variant) == u"gcc";
    // Lower case serves both the comparisons below and the option itself: "Cortex-M4" gives
    // -mcpu=cortex-m4, and "None" is recognised as no core.
    const QString core = value(arm_core_type).toLower();
    // Set once -mthumb is on the command because of an M-profile core or architecture. Those
    // processors execute Thumb code only, so the instruction set and interworking settings are
    // then passed over.
    bool mProfile = false;
    // A named core takes precedence over the architecture setting. At Version1_5 or below the core
    // is ignored and the architecture decides, even when a core is chosen.
    if (core != u"none" && m_version > Version1_5) {
        command.append(QStringLiteral("-mcpu=") + core);
        // The prefix covers the whole M family, so "cortex-m0" and "cortex-m4" both match, while
        // "cortex-a9" and "cortex-r4" go on to the instruction set setting.
        if (core.startsWith(QStringLiteral("cortex-m"))) {
            command.append(QStringLiteral("-mthumb"));
            mProfile = true;
        }
    } else {
        switch (ARM::stringToArch(value(arm_architecture))) {
        case ARM::v4T:
            command.append(QStringLiteral("-march=armv4t"));
            break;
        case ARM::v5TE:
            command.append(QStringLiteral("-march=armv5te"));
            break;
        case ARM::v6:
            command.append(QStringLiteral("-march=armv6"));
            break;
        case ARM::v6M:
            command << QStringLiteral("-march=armv6-m") << QStringLiteral("-mthumb");
            mProfile = true;
            break;
        case ARM::v7M:
            // Version1_7 rules spell this architecture without the hyphen; all other versions use
            // "armv7-m".
            command << (m_version == Version1_7 ? QStringLiteral("-march=armv7m") : QStringLiteral("-march=armv7-m"))
                    << QStringLiteral("-mthumb");
            mProfile = true;
            break;
        case ARM::v7EM:
            command << QStringLiteral("-march=armv7e-m") << QStringLiteral("-mthumb");
            mProfile = true;
            break;
        case ARM::v7R:
            command.append(QStringLiteral("-march=armv7-r"));
            break;
        case ARM::v7A:
            command.append(QStringLiteral("-march=armv7-a"));
            break;
        default: // v6T2 and unknown: no architecture word
            break;
        }
    }
    if (!mProfile) {
        // Both spellings of the value are accepted. Any other value adds no word and leaves the
        // tool's own default instruction set in force.
        const QString set = value(arm_instruction_set);
        if (set == u"Thumb" || set == u"THUMB")
            command.append(QStringLiteral("-mthumb"));
        if (value(arm_interwork) == u"Yes")
            command.append(QStringLiteral("-mthumb-interwork"));
    }
    // Any value but "Little" counts as big-endian. The assembler takes -EL or -EB, the compilers
    // the -m forms, and clang gets no word for little-endian, which its target triple already
    // implies.
    if (value(arm_endian) == u"Little") {
        if (assembler)
            command.append(QStringLiteral("-EL"));
        else if (gnu)
            command.append(QStringLiteral("-mlittle-endian"));
    } else {
        command.append(assembler ? QStringLiteral("-EB") : QStringLiteral("-mbig-endian"));
    }
    // Version1_5 commands end here, without any floating-point option.
    if (m_version == Version1_5)
        return;
    const QString abi = value(arm_fp_abi);
    // Without a floating-point ABI the unit is never read, so an FPU chosen on its own adds
    // nothing to the command.
    if (abi == u"None")
        return;
    // Past the ABI check, even "None" names a unit: ABI "Soft" with FPU "None" gives -mfpu=vfp
    // -mfloat-abi=soft. NEON is considered only for VFPv3-D32, where it replaces vfpv3. A value
    // not listed adds no -mfpu word but still gets the ABI word below.
    const QString fpu = value(arm_fpu_type);
    if (fpu == u"None" || fpu == u"VFP" || fpu == u"VFP9")
        command.append(QStringLiteral("-mfpu=vfp"));
    else if (fpu == u"VFPv3-D32")
        command.append(value(arm_advanced_SIMD_type) == u"NEON" ? QStringLiteral("-mfpu=neon")
                                                                : QStringLiteral("-mfpu=vfpv3"));
    else if (fpu == u"VFPv3-D16")
        command.append(QStringLiteral("-mfpu=vfpv3-d16"));
    else if (fpu == u"FPv4-SP-D16")
        command.append(QStringLiteral("-mfpu=fpv4-sp-d16"));
    if (abi == u"Soft")
        command.append(QStringLiteral("-mfloat-abi=soft"));
    else if (abi == u"SoftFP")
        command.append(QStringLiteral("-mfloat-abi=softfp"));
    else if (abi == u"Hard")
        command.append(QStringLiteral("-mfloat-abi=hard"));
}

// Appends include directories and macro definitions, then, for a real compile, the dependency,
// warning and verbosity options. A null output marks a preprocess-only run and ends the work after
// the definitions.
void ARMBuildSystem::addPreprocessorOptions(ProjectElement *element, const QString &configuration,
                                            const QString &output, QStringList &command, bool dependencies)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const bool gnu = value(arm_compiler_variant) == u"gcc";
    // Added whatever the include settings say, so when c_ignore_includes is not "No" the compiler
    // is left with no include directory from this function.
    command.append(QStringLiteral("-nostdinc"));
    if (value(c_ignore_includes) == u"No") {
        // The compiler searches -I directories before -isystem ones wherever they stand on the
        // command line, so the user directories added next are still searched first.
        command += expandedDirectories(QStringLiteral("-isystem"),
                                       stringListSetting(QStringLiteral("-isystem"), element,
                                                         c_system_include_directories, configuration, true, false));
        command += expandedDirectories(QStringLiteral("-I"),
                                       stringListSetting(QStringLiteral("-I"), element, c_user_include_directories,
                                                         configuration, true, false));
        // -nostdinc drops the compiler's own headers too (limits.h, stddef.h, the C++
        // library's): they follow the project's, in the order gcc's driver gives them.
        if (gnu)
            for (const QString &directory : compilerIncludeDirectories(element, configuration))
                command.append(QStringLiteral("-isystem") + directory);
    }
    // With -undef the architecture, floating-point, common and property group macros below are
    // left out as well as the compiler's own. The project's definitions and undefinitions are
    // still added after this block.
    if (value(c_undefine_all_preprocessor_definitions) == u"Yes") {
        command.append(QStringLiteral("-undef"));
    } else {
        // Indexed by the number getArch() returns, so the order of the entries must follow that
        // numbering: 5 gives -D__ARM_ARCH_6M__. A null entry, at 0 and 4, stands for no macro.
        static const char *const archMacros[] = {nullptr,
                                                 "-D__ARM_ARCH_4T__",
                                                 "-D__ARM_ARCH_5TE__",
                                                 "-D__ARM_ARCH_6__",
                                                 nullptr,
                                                 "-D__ARM_ARCH_6M__",
                                                 "-D__ARM_ARCH_7M__",
                                                 "-D__ARM_ARCH_7EM__",
                                                 "-D__ARM_ARCH_7R__",
                                                 "-D__ARM_ARCH_7A__"};
        const int arch = getArch(element, configuration);
        // The bounds are tested before the table is read, so a result of 0, a negative one or one
        // above 9 adds nothing.
        if (arch > 0 && arch < int(std::size(archMacros)) && archMacros[arch])
            command.append(QLatin1String(archMacros[arch]));
        command.append(QStringLiteral("-D__DRAVOWORKS_ARM"));
        // The macros tell the source which floating-point unit it may use, so they are limited to
        // the ABIs that let the compiler emit such instructions. "Soft" still gets its -mfpu word
        // from addARMOptions() but no macro here.
        const QString abi = value(arm_fp_abi);
        if (abi == u"SoftFP" || abi == u"Hard") {
            const QString fpu = value(arm_fpu_type);
            if (fpu == u"VFP" || fpu == u"VFP9")
                command.append(QStringLiteral("-D__ARM_ARCH_VFP__"));
            else if (fpu == u"VFPv3-D32")
                command.append(QStringLiteral("-D__ARM_ARCH_VFP3_D32__"));
            else if (fpu == u"VFPv3-D16")
                command.append(QStringLiteral("-D__ARM_ARCH_VFP3_D16__"));
            else if (fpu == u"FPv4-SP-D16")
                command.append(QStringLiteral("-D__ARM_ARCH_FPV4_SP_D16__"));
        }
        addCommonPreprocessorDefinitions(command);
        // Either the groups or their current file may be absent; the group definitions are then
        // simply left out.
        if (PropertyValueGroupFile *file = propertyValueGroups ? propertyValueGroups->currentFile() : nullptr) {
            for (PropertyValueGroupClass *group : file->groupClasses()) {
                // Each group is itself a property: its setting selects one entry, and each
                // "cdefine" tag of that entry becomes a definition. A tag named FOO with the value
                // 1 gives -DFOO=1.
                const PropertyValueGroupEntry entry = group->getGroupEntry(value(group));
                for (const QString &name : entry.getTaggedNames(QStringLiteral("cdefine"))) {
                    QString unused;
                    command.append(QStringLiteral("-D") + name + QLatin1Char('=')
                                   + entry.getTaggedValue(QStringLiteral("cdefine"), name, unused));
                }
            }
        }
    }
    // The compiler applies -D and -U in command-line order, so these definitions come after those
    // of the rules, and a name that is both defined and undefined by the project ends up
    // undefined.
    command += stringListSetting(QStringLiteral("-D"), element, c_preprocessor_definitions, configuration, true, true);
    command +=
        stringListSetting(QStringLiteral("-U"), element, c_preprocessor_undefinitions, configuration, true, false);
    // The test is for null, not for empty: preprocess() passes QString() to stop here, before any
    // option that needs an output file or concerns a real compile.
    if (output.isNull())
        return;
    if (dependencies) {
        // The name up to its last dot, as the reader of the dependency files takes it, so that
        // "a.o" and "a.test.o" keep files of their own.
        const QFileInfo info(output);
        // For example, "out/a.test.o" gives "out/a.test.d".
        const QString file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".d");
        // cc1 takes the dependency file as the argument of -MD, while clang's driver wants it
        // after -MF. -MQ names the object as the rule's target and quotes the characters that are
        // special to make.
        if (gnu)
            command << QStringLiteral("-MD") << file << QStringLiteral("-MQ") << output;
        else
            command << QStringLiteral("-MD") << QStringLiteral("-MF") << file << QStringLiteral("-MQ") << output;
    }
    if (value(build_treat_warnings_as_errors) == u"Yes")
        command.append(QStringLiteral("-Werror"));
    // cc1 reports on its progress unless told -quiet, so a quiet build needs a word of its own
    // there; clang needs none.
    if (value(build_quietly) != u"Yes")
        command.append(QStringLiteral("-v"));
    else if (gnu)
        command.append(QStringLiteral("-quiet"));
}

// Builds the assembler's arguments in a fixed order: processor options, additional options,
// options file, then input and output. On false the command already holds the earlier options but
// no input or output, so it is not fit to run.
bool ARMBuildSystem::addAssemblerOptions(ProjectElement *element, const QString &configuration, Builder *builder,
                                         const QString &input, const QString &output, QStringList &command)
{
    command.append(QStringLiteral("--traditional-format"));
    addARMOptions(element, configuration, command, true);
    const QString options = settingForExpanded(element, asm_additional_options, configuration);
    if (!options.isEmpty())
        command += MacroSystem::stringListFromString(options, false);
    const QString file = settingForExpanded(element, asm_additional_options_from_file, configuration);
    // An empty setting means no options file and is not an error. Builder may be null, in which
    // case the return value alone reports the failure.
    if (!file.isEmpty() && !addOptionsFromFileToCommand(file, command)) {
        if (builder)
            builder->error(QStringLiteral("Cannot load options file: ") + file);
        return false;
    }
    command << input << QStringLiteral("-o") << output;
    return true;
}

// The environment's setting comes before the default of the rules. Macros are expanded for this
// element and configuration, so the directory may differ from one element to another.
QString ARMBuildSystem::toolDirectory(ProjectElement *element, const QString &configuration)
{
    const QString root = environment && environment->buildToolChainRootDirectory
        ? environment->buildToolChainRootDirectory->propertyValue()
        : toolChainRootDefault();
    return replaceMacros(element, root, configuration);
}

QStringList ARMBuildSystem::compilerIncludeDirectories(ProjectElement *element, const QString &configuration)
{
    // The tool-chain root names the compiler's bin folder: <root>/gcc/<target>/bin.
    QString root = toolDirectory(element, configuration);
    // Four is the length of "/bin": "/t/gcc/arm/bin" becomes "/t/gcc/arm". Any other ending,
    // including "/bin/", goes up one level through "/.." instead.
    if (root.endsWith(QStringLiteral("/bin")))
        root.chop(4);
    else
        root += QStringLiteral("/..");
    QStringList directories;
    // The C++ directories must precede the C ones, because C++ library headers reach the C headers
    // with #include_next, which searches only the directories after the current one.
    if (projectSystem->getFileType(element) == u"C++") {
        const QString library =
            replaceMacros(element, projectSystem->settingFor(element, link_standard_libraries_directory, configuration),
                          configuration)
            + QStringLiteral("/c++") + libExt(projectSystem->projectContaining(element), configuration);
        directories << root + QStringLiteral("/include/c++") << library
                    << root + QStringLiteral("/include/c++/backward");
    }
    directories << root + QStringLiteral("/include/gcc") << root + QStringLiteral("/include/gcc-fixed");
    return directories;
}

// Runs the compiler with -E on one source file and returns the path it was told to write. That
// path is worked out from the source name, not from the result of the run.
QString ARMBuildSystem::preprocess(ProjectElement *element, const QString &configuration, Builder *builder)
{
    const QString tools = toolDirectory(element, configuration);
    const QString projectDirectory =
        projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    builder->init();
    builder->setDirectory(projectDirectory);
    element->checkDoFileStuff();
    const QString source = absoluteProjectFilePath(element->expandedFileName(), projectDirectory);
    QStringList command;
    cc1Command(projectSystem->getFileType(element) == u"C",
               projectSystem->settingFor(element, arm_compiler_variant, configuration) == u"gcc",
               projectSystem->settingFor(element, arm_gcc_target, configuration) == u"arm-unknown-eabi", tools,
               command);
    command.append(QStringLiteral("-E"));
    addARMOptions(element, configuration, command, false);
    // The null output keeps out the dependency, -Werror and verbosity options, which is why -quiet
    // has to be added separately below.
    addPreprocessorOptions(element, configuration, QString(), command, false);
    // cc1 reports its time variables on standard error unless quiet.
    if (projectSystem->settingFor(element, arm_compiler_variant, configuration) == u"gcc")
        command.append(QStringLiteral("-quiet"));
    const QFileInfo info(source);
    const QString name = info.fileName();
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    // The stem ends at the last dot but the extension starts after the first: "main.c" gives
    // "main_PP.c", "x.tab.c" gives "x.tab_PP.tab.c", and a name without a dot, "start", gives
    // "start_PP.". The file is placed beside the source.
    const QString output = info.absolutePath() + QLatin1Char('/') + (lastDot < 0 ? name : name.left(lastDot))
        + QStringLiteral("_PP.") + (firstDot < 0 ? QString() : name.mid(firstDot + 1));
    command << source << QStringLiteral("-o") << output;
    builder->beginGroup(element, QStringLiteral("Preprocessing ") + element->getName(), 0);
    builder->setCommand(command);
    builder->setTemporaryFiles({output});
    builder->doit();
    builder->endGroup(element);
    return output;
}
