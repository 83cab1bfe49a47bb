/*
 * Turns compile, link and archive steps into command lines for the GNU drivers and binary
 * utilities and hands them to a Builder to run. The constructor registers the properties, whose
 * values are read for the element and configuration each time a command is formed. Program paths
 * are composed from the tool-chain directory and the prefix. The up-to-date check compares
 * property changes with the time of the output, so a setting that newly affects a command also
 * needs a check there or in the standard rules. One step may run several programs in turn, such as
 * link, strip and objcopy, within one builder group.
 */
#include "toolchain/GCCBuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/MacroSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"

#include <QFile>
#include <QFileInfo>

GCCBuildSystem::GCCBuildSystem(const QStringList &loadFileTypes, const QString &toolPrefix,
                               const QString &toolChainRoot, bool groupLibraries)
    : StandardBuildSystem(loadFileTypes)
    , m_toolPrefix(toolPrefix.isNull() ? QString(QLatin1String("")) : toolPrefix)
    , m_toolChainRoot(toolChainRoot)
    , m_groupLibraries(groupLibraries)
{
    const QString cc = QStringLiteral("C/C++");
    const QString codeGeneration = QStringLiteral("Code Generation Options");
    // optimizationOption() compares these strings literally; a level renamed here but not there
    // would fall through to -Os.
    gcc_optimization_level = ownAndRegister(new PropertyClass(
        QStringLiteral("gcc_optimization_level"), PropertyClass::Enumeration,
        {QStringLiteral("None"), QStringLiteral("Level 1"), QStringLiteral("Level 2"), QStringLiteral("Level 3"),
         QStringLiteral("Optimize For Size")},
        cc, codeGeneration, QStringLiteral("Optimization Level"),
        QStringLiteral("Specifies the optimization level to use."), QStringLiteral("None")));
    gcc_omit_frame_pointer = ownAndRegister(new PropertyClass(
        QStringLiteral("gcc_omit_frame_pointer"), PropertyClass::Boolean, cc, codeGeneration,
        QStringLiteral("Omit Frame Pointer"),
        QStringLiteral("Specifies whether a frame pointer register is omitted if not required."),
        QStringLiteral("No")));
    gcc_entry_point = ownAndRegister(new PropertyClass(QStringLiteral("gcc_entry_point"), PropertyClass::String,
                                                       QStringLiteral("Linker"), QStringLiteral("Linker Options"),
                                                       QStringLiteral("Entry Point"),
                                                       QStringLiteral("Specifies the entry point of the program."),
                                                       QStringLiteral("0x00000000")));
    // Acted on by a separate strip run after the link, not by a linker option.
    gcc_strip_symbols = ownAndRegister(new PropertyClass(
        QStringLiteral("gcc_strip_symbols"), PropertyClass::Boolean, QStringLiteral("Linker"),
        QStringLiteral("Linker Options"), QStringLiteral("Strip Symbols"),
        QStringLiteral("Specifies whether symbols should be stripped."), QStringLiteral("No")));
    gcc_emit_assembler_cfi = ownAndRegister(new PropertyClass(
        QStringLiteral("gcc_emit_assembler_cfi"), PropertyClass::Boolean, cc, codeGeneration,
        QStringLiteral("Emit Assembler CFI"),
        QStringLiteral("Emit DWARF 2 unwind info using GAS .cfi_* directives rather than a compiler generated "
                       ".eh_frame section."),
        QStringLiteral("No")));
    gcc_no_common = ownAndRegister(new PropertyClass(QStringLiteral("gcc_no_common"), PropertyClass::Boolean, cc,
                                                     codeGeneration, QStringLiteral("No COMMON"),
                                                     QStringLiteral("Don't put globals"), QStringLiteral("Yes")));
    // The last class this constructor registers. The ARM catalogue test takes everything
    // registered after it as belonging to the ARM rules, so a class added below it would upset
    // that test.
    gcc_debugging_level = ownAndRegister(new PropertyClass(
        QStringLiteral("gcc_debugging_level"), PropertyClass::Enumeration,
        {QStringLiteral("Level 1"), QStringLiteral("Level 2"), QStringLiteral("Level 3")}, cc, codeGeneration,
        QStringLiteral("Debugging Level"), QStringLiteral("Specifies the level of debugging information to generate."),
        QStringLiteral("Level 2")));
    // This property is not created here, only narrowed to the formats objcopy is used for. Apart
    // from "None", each value serves both as the format and as the extension of the converted
    // file.
    linker_output_format->setEnumerates({QStringLiteral("None"), QStringLiteral("bin"), QStringLiteral("srec"),
                                         QStringLiteral("hex")});
    linker_output_format->setDefault(QStringLiteral("None"));
    // The setting belongs to the environment, not to this object, so the new default is seen by
    // every reader of it. Without an environment, toolChainDirectory() falls back on
    // m_toolChainRoot.
    if (environment && environment->buildToolChainRootDirectory)
        environment->buildToolChainRootDirectory->propertyClass()->setDefault(toolChainRoot);
}

QString GCCBuildSystem::toolChainDirectory() const
{
    const QString root = environment && environment->buildToolChainRootDirectory
        ? environment->buildToolChainRootDirectory->propertyValue()
        : m_toolChainRoot;
    // Without a macro system the root is returned as it stands, with any $(...) reference still in
    // it.
    return macroSystem ? macroSystem->replaceMacros({}, root, true, true) : root;
}

// The prefix is joined to the name without a separator, so it must bring its own hyphen:
// "/opt/bin", "arm-none-eabi-" and "gcc" give "/opt/bin/arm-none-eabi-gcc".
QString GCCBuildSystem::toolPath(const QString &directory, const char *name) const
{
    return directory + QLatin1Char('/') + m_toolPrefix + QLatin1String(name);
}

// Appends the options common to C, C++ and assembly compiles. It is virtual, so derived rules can
// replace these options while createCommandFor() keeps the rest of the command.
void GCCBuildSystem::addPreprocessorOptions(ProjectElement *element, const QString &configuration,
                                            const QString &object, QStringList &command)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    // No -nostdinc is given here, so the driver's own header directories stay in use whatever this
    // setting says.
    if (value(c_ignore_includes) == u"No")
        command += stringListSetting(QStringLiteral("-I"), element, c_user_include_directories, configuration, true,
                                     false);
    if (value(c_undefine_all_preprocessor_definitions) == u"Yes")
        command.append(QStringLiteral("-undef"));
    // Definitions precede undefinitions because gcc applies them in order: a name in both lists
    // ends up undefined.
    command += stringListSetting(QStringLiteral("-D"), element, c_preprocessor_definitions, configuration, true, true);
    command +=
        stringListSetting(QStringLiteral("-U"), element, c_preprocessor_undefinitions, configuration, true, false);
    // The driver writes <object up to its last dot>.d beside the object, where the reader of the
    // dependency files looks; an empty object (an external tool asking for the options) has none.
    if (!object.isEmpty())
        command << QStringLiteral("-MD") << QStringLiteral("-MQ") << object;
    if (value(build_treat_warnings_as_errors) == u"Yes")
        command.append(QStringLiteral("-Werror"));
    if (value(build_quietly) != u"Yes")
        command.append(QStringLiteral("-v"));
    // createCommandFor() appends the optimization option after these, and gcc obeys the last -O it
    // sees: an additional -O3 loses to "Level 1" but stands when the level is "None".
    const QString options = settingForExpanded(element, c_additional_options, configuration);
    if (!options.isEmpty())
        command += MacroSystem::stringListFromString(options, false);
}

// Forms and runs the commands of one step. The quiet, clean and dependency file flags are ignored;
// verbosity comes from the build_quietly setting instead.
void GCCBuildSystem::createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                                      const QString &output, const QString &outputPath, const QStringList &inputs,
                                      Builder *builder, bool, bool, bool)
{
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const QString tools = toolChainDirectory();
    const QString projectDirectory =
        projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    builder->init();
    builder->setDirectory(projectDirectory);
    QStringList command;
    const QFileInfo outputInfo(outputPath);
    switch (action) {
    case CompileC:
    case CompileCpp:
    case Assemble: {
        // Without an input, the step ends before a group is opened or a command set. Further
        // inputs are not used, since a compile step takes one source.
        if (inputs.isEmpty())
            return;
        // Assembly goes through the gcc driver too, which runs the preprocessor on ".S" files, so
        // the include directories and definitions below reach them.
        command << toolPath(tools, action == CompileCpp ? "g++" : "gcc") << QStringLiteral("-c");
        // g++ enables exceptions and RTTI by default, so only an explicit "No" needs an option.
        if (action == CompileCpp && value(cpp_enable_exceptions) == u"No")
            command.append(QStringLiteral("-fno-exceptions"));
        if (action == CompileCpp && value(cpp_enable_rtti) == u"No")
            command.append(QStringLiteral("-fno-rtti"));
        // Stops gcc from wrapping its messages, so that each diagnostic stays on one line.
        command.append(QStringLiteral("-fmessage-length=0"));
        addPreprocessorOptions(element, configuration, output, command);
        if (value(build_debug_information) == u"Yes")
            command.append(QStringLiteral("-g"));
        if (value(c_enforce_ansi_checking) == u"Yes")
            command.append(action == CompileC ? QStringLiteral("-std=c99") : QStringLiteral("-ansi"));
        // "None" yields an empty string, which must not be appended: gcc would receive it as an
        // empty argument.
        if (const QString o = optimizationOption(value(gcc_optimization_level)); !o.isEmpty())
            command.append(o);
        if (value(gcc_omit_frame_pointer) == u"Yes")
            command.append(QStringLiteral("-fomit-frame-pointer"));
        command << inputs.first() << QStringLiteral("-o") << output;
        builder->beginGroup(element, QStringLiteral("Compiling ") + element->getName(), 0);
        builder->setOutputFiles({outputPath});
        builder->setCommand(command);
        builder->doit();
        builder->endGroup(element);
        return;
    }
    case LinkExecutable: {
        // Linking with g++ rather than gcc brings in the C++ standard library without naming it.
        command.append(toolPath(tools, "g++"));
        if (value(build_quietly) != u"Yes")
            command.append(QStringLiteral("-v"));
        if (value(build_debug_information) == u"Yes")
            command.append(QStringLiteral("-g"));
        // The driver rejects the linker's own spelling; it passes this one on.
        if (value(build_treat_warnings_as_errors) == u"Yes")
            command.append(QStringLiteral("-Wl,--fatal-warnings"));
        const QString options = settingForExpanded(element, linker_additional_options, configuration);
        if (!options.isEmpty())
            command += MacroSystem::stringListFromString(options, false);
        // The linker searches the archives between the two group options repeatedly until no new
        // reference is resolved, so libraries that need each other may stand in any order. The
        // additional options above stay outside the group.
        if (m_groupLibraries)
            command.append(QStringLiteral("-Wl,--start-group"));
        command += inputs;
        if (m_groupLibraries)
            command.append(QStringLiteral("-Wl,--end-group"));
        command << QStringLiteral("-o") << output;
        builder->beginGroup(element, QStringLiteral("Linking ") + outputInfo.fileName(), 0);
        builder->setCommand(command);
        builder->setOutputFiles({outputPath});
        builder->doit();
        // strip rewrites the linked file in place, and runs before objcopy so that the converted
        // file is made from the stripped one.
        if (value(gcc_strip_symbols) == u"Yes") {
            builder->setCommand({toolPath(tools, "strip"), output});
            builder->doit();
        }
        const QString format = value(linker_output_format);
        if (format != u"None") {
            // Only the last extension is replaced: app.rev2.elf gives app.rev2.hex.
            const QString file = outputInfo.fileName();
            const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
            const QString name = (dot < 0 ? file : file.left(dot)) + QLatin1Char('.') + format;
            // With "out/app.elf" and the format "srec" the arguments are "out/app.elf",
            // "out/app.srec" and "-Osrec".
            builder->setCommand({toolPath(tools, "objcopy"), output,
                                 outputInfo.path() + QLatin1Char('/') + name,
                                 objcopyFormatOption(format)});
            // Set again before the next run, so that the builder is told the converted file rather
            // than the linked one.
            builder->setOutputFiles({outputInfo.absolutePath() + QLatin1Char('/') + name});
            builder->doit();
        }
        builder->endGroup(element);
        return;
    }
    case ArchiveLibrary:
        // ar only adds or replaces members, so objects no longer in the project would stay in an
        // existing archive. The file is left alone when commands are merely being formed, as
        // nothing would then rebuild it.
        if (!formingCommands())
            QFile::remove(outputPath);
        command << toolPath(tools, "ar") << QStringLiteral("-rcs") << output;
        command += inputs;
        builder->beginGroup(element, QStringLiteral("Archiving ") + outputInfo.fileName(), 0);
        builder->setCommand(command);
        builder->setOutputFiles({outputPath});
        builder->doit();
        // ranlib updates the archive in place, so the output files set above still hold.
        builder->setCommand({toolPath(tools, "ranlib"), output});
        builder->doit();
        builder->endGroup(element);
        return;
    default:
        return;
    }
}

// The standard checks run first, and a single failure settles the answer, so the GNU properties
// are compared only while the step still looks up to date.
bool GCCBuildSystem::commandUpToDate(ProjectElement *element, const QString &configuration,
                                     const QDateTime &outputTime, BuildAction action, Builder *builder, bool quiet)
{
    if (!StandardBuildSystem::commandUpToDate(element, configuration, outputTime, action, builder, quiet))
        return false;
    QList<PropertyClass *> checks;
    // These three actions count as compiles but are excluded from the GNU properties. For them,
    // and for any action that is neither a compile nor a link, the list stays empty and the
    // standard verdict stands.
    if (isCompile(action) && action != CompileUnnamed4 && action != CompileForth && action != CompileBasic)
        checks = {gcc_optimization_level, gcc_omit_frame_pointer, gcc_emit_assembler_cfi, gcc_no_common,
                  gcc_debugging_level};
    else if (action == LinkExecutable)
        checks = {gcc_entry_point, gcc_strip_symbols};
    for (PropertyClass *property : checks)
        if (!projectSystem->upToDate(element, property, configuration, outputTime, builder, quiet, false))
            return false;
    return true;
}

QString GCCBuildSystem::preprocess(ProjectElement *, const QString &, Builder *)
{
    return QString();
}

// The last return serves "Optimize For Size" and also any value not recognised above.
QString GCCBuildSystem::optimizationOption(const QString &level)
{
    if (level == u"None")
        return {};
    if (level == u"Level 1")
        return QStringLiteral("-O1");
    if (level == u"Level 2")
        return QStringLiteral("-O2");
    if (level == u"Level 3")
        return QStringLiteral("-O3");
    return QStringLiteral("-Os");
}

// objcopy calls these formats "binary" and "ihex"; any other name passes through, so "srec" gives
// -Osrec. "None" must be filtered out by the caller, as the link step does.
QString GCCBuildSystem::objcopyFormatOption(const QString &format)
{
    if (format == u"bin")
        return QStringLiteral("-Obinary");
    if (format == u"hex")
        return QStringLiteral("-Oihex");
    return QStringLiteral("-O") + format;
}
