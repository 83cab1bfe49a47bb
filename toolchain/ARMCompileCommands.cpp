// The ARM compile and assemble steps: the compiler proper writes assembly that the assembler
// turns into the object; assembly sources go through the preprocessor first.
#include "toolchain/ARMBuildSystem.h"

#include "buildsystem/Builder.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Holds the project's names for the four standard sections. Each test compares a name with the
// toolchain's default, so a project that keeps .text, .data, .bss and .rodata gets no renaming.
// The comparison is exact, and an empty name also counts as different.
struct Sections {
    QString code, data, zeroed, constant;
    bool codeDiffers() const { return code != u".text"; }
    bool dataDiffers() const { return data != u".data"; }
    bool zeroedDiffers() const { return zeroed != u".bss"; }
    bool constantDiffers() const { return constant != u".rodata"; }
    bool anyDiffers() const { return codeDiffers() || dataDiffers() || zeroedDiffers() || constantDiffers(); }
};

// Appends the expanded option list and the words of the options file; false, after the
// builder's error, when the file cannot be read.
bool addOptions(ARMBuildSystem &rules, ProjectElement *element, const QString &configuration, PropertyClass *options,
                PropertyClass *fromFile, Builder *builder, QStringList &command)
{
    // Splitting comes after expansion, so one macro in the setting can supply several options.
    const QString text = rules.settingForExpanded(element, options, configuration);
    if (!text.isEmpty())
        command += MacroSystem::stringListFromString(text, false);
    const QString file = rules.settingForExpanded(element, fromFile, configuration);
    // No file named is not an error. The file's words follow the listed ones, so where the
    // compiler lets the last of two conflicting options win, the file prevails.
    if (!file.isEmpty() && !StandardBuildSystem::addOptionsFromFileToCommand(file, command)) {
        builder->error(QStringLiteral("Cannot load options file: ") + file);
        return false;
    }
    return true;
}

} // namespace

// Link and archive actions go to their own methods; compiling and assembling are put together
// here. A step is a setCommand(), the lists of files it makes, then doit(). The lists are set
// again or cleared before a step whose files differ. After a step that later ones depend on,
// m_failed and m_cancelled decide whether to go on.
void ARMBuildSystem::createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                                      const QString &output, const QString &outputPath, const QStringList &inputs,
                                      Builder *builder, bool, bool rebuild, bool dependencyFile)
{
    // Reads a setting without expanding its macros. The intermediate directory and the additional
    // options, which may hold macros, are read through settingForExpanded() instead.
    const auto value = [&](PropertyClass *p) { return projectSystem->settingFor(element, p, configuration); };
    const QString tools = toolDirectory(element, configuration);
    const QString projectDirectory =
        projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    builder->init();
    // Commands may name files relative to the project directory, so they must run there. This
    // process may have another current directory, which is why its own file calls below use paths
    // made absolute first.
    builder->setDirectory(projectDirectory);
    if (action == LinkExecutable) {
        createLinkCommand(element, configuration, output, outputPath, inputs, builder, tools, rebuild);
        return;
    }
    if (action == ArchiveLibrary) {
        createArchiveCommand(element, output, outputPath, inputs, builder, tools);
        return;
    }
    if (action != CompileC && action != CompileCpp && action != Assemble)
        return;
    // The first input is the source and any further ones are ignored; without this test first()
    // would be called on an empty list.
    if (inputs.isEmpty())
        return;
    // Reads the flags afresh at each call, because a doit() in between can change them.
    const auto stopped = [this] { return m_failed || m_cancelled; };
    const QString source = value(arm_supply_absolute_file_path) == u"Yes"
        ? absoluteProjectFilePath(inputs.first(), projectDirectory)
        : inputs.first();
    const bool gnu = value(arm_compiler_variant) == u"gcc";
    const bool eabi = value(arm_gcc_target) == u"arm-unknown-eabi";
    // The values are matched to the fields of Sections by position, so the two orders must stay
    // the same.
    const Sections sections{value(default_code_section), value(default_data_section), value(default_zeroed_section),
                            value(default_const_section)};
    const QString intermediate = settingForExpanded(element, build_intermediate_directory, configuration);
    const QString temporaryDirectory = absoluteProjectFilePath(intermediate, projectDirectory);
    // A temporary name in the intermediate directory, relative to the project directory when
    // that directory is.
    // The file is made (exclusively) at once; an empty name when it cannot be.
    const auto temporaryName = [&] {
        // Only forming the commands: a name that stands for any temporary file, none made.
        if (formingCommands())
            return intermediate + QStringLiteral("/<temporary>");
        // For an output of obj/uart.o the name is uart.tmp in the intermediate directory. It has
        // to be predictable here, as the same text goes into the compile, assemble and rm
        // commands.
        if (builder->writesScript() || builder->showsOnly()) {
            // Nothing is made now: the script makes the directory, and the name (the object's
            // own) is one no other step of the script uses. Printed commands name it alike.
            if (builder->writesScript()) {
                // The callers ask for the name before they begin their group, so this command
                // precedes the compile that needs the directory. With -p it also succeeds when the
                // directory is already there.
                builder->setCommand({QStringLiteral("mkdir"), QStringLiteral("-p"), temporaryDirectory});
                builder->doit();
            }
            return intermediate + QLatin1Char('/') + QFileInfo(output).completeBaseName() + QStringLiteral(".tmp");
        }
        QDir().mkpath(temporaryDirectory);
        const QString path = QTx::getTemporaryFilename(temporaryDirectory);
        // The empty name makes the caller return before it begins a group or sets a command.
        if (path.isEmpty()) {
            builder->error(QStringLiteral("Cannot create a temporary file in ") + temporaryDirectory);
            return QString();
        }
        // With an intermediate directory of build/obj and a file made as /work/app/build/obj/t1,
        // the commands get build/obj/t1, which is valid from the project directory.
        return QFileInfo(intermediate).isRelative() ? intermediate + QLatin1Char('/') + QFileInfo(path).fileName()
                                                    : path;
    };
    QStringList command;

    if (action == Assemble) {
        // Assembly sources are preprocessed by the C front end, hence the true where the compile
        // branch passes its C or C++ choice.
        cc1Command(true, gnu, eabi, tools, command);
        command.append(QStringLiteral("-E"));
        // -P drops the line markers. With debug information on they are kept, so that the
        // assembler can relate the preprocessed text to lines of the original source.
        if (value(build_debug_information) != u"Yes")
            command.append(QStringLiteral("-P"));
        addARMOptions(element, configuration, command, false);
        addPreprocessorOptions(element, configuration, output, command, dependencyFile);
        if (gnu)
            command.append(QStringLiteral("-lang-asm"));
        else
            command << QStringLiteral("-x") << QStringLiteral("assembler-with-cpp");
        const QString temporary = temporaryName();
        if (temporary.isEmpty())
            return;
        command << source << QStringLiteral("-o") << temporary;
        builder->beginGroup(element, QStringLiteral("Assembling ") + element->getName(), 0);
        builder->setCommand(command);
        builder->setTemporaryFiles({absoluteProjectFilePath(temporary, projectDirectory)});
        builder->doit();
        if (stopped()) {
            // The rules made the file; a step runner that keeps it must not leave it behind.
            QFile::remove(absoluteProjectFilePath(temporary, projectDirectory));
            return;
        }
        // The list is assigned anew, so no preprocessor option reaches the assembler, which reads
        // the temporary file just written.
        command = {tools + QStringLiteral("/as")};
        if (!addAssemblerOptions(element, configuration, builder, temporary, output, command))
            return;
        if (value(build_debug_information) == u"Yes")
            command.append(QStringLiteral("-gdwarf-2"));
        if (value(build_treat_warnings_as_errors) == u"Yes")
            command.append(QStringLiteral("--fatal-warnings"));
        builder->setCommand(command);
        builder->setOutputFiles({outputPath});
        builder->setTemporaryFiles({});
        builder->doit();
        // Naming the same file as input and output makes objcopy change the object in place.
        command = {tools + QStringLiteral("/objcopy"), output, output};
        if (sections.codeDiffers())
            command << QStringLiteral("--rename-section") << QStringLiteral(".text=") + sections.code;
        if (sections.dataDiffers())
            command << QStringLiteral("--rename-section") << QStringLiteral(".data=") + sections.data;
        if (sections.zeroedDiffers())
            command << QStringLiteral("--rename-section") << QStringLiteral(".bss=") + sections.zeroed;
        if (sections.constantDiffers())
            command << QStringLiteral("--rename-section") << QStringLiteral(".rodata=") + sections.constant;
        // Three words are the tool and its two file names, meaning no section is renamed and the
        // step is left out. If just the code section differs, say .fast, the list has five words,
        // ending in --rename-section .text=.fast.
        if (command.size() > 3) {
            builder->setCommand(command);
            builder->doit();
        }
        // The preprocessed file goes whatever the assembler did.
        builder->setCommand({QStringLiteral("rm"), temporary});
        // Removing a file makes no output, so the object must not stay listed for this step.
        builder->setOutputFiles({});
        builder->doit();
        if (!stopped())
            builder->endGroup(element);
        return;
    }

    const bool c = action == CompileC;
    cc1Command(c, gnu, eabi, tools, command);
    if (!c && value(cpp_enable_exceptions) == u"No")
        command.append(QStringLiteral("-fno-exceptions"));
    if (!c && value(cpp_enable_rtti) == u"No")
        command.append(QStringLiteral("-fno-rtti"));
    // Turns off line wrapping in diagnostics, so a message is not broken across lines.
    command.append(QStringLiteral("-fmessage-length=0"));
    addARMOptions(element, configuration, command, false);
    addPreprocessorOptions(element, configuration, output, command, dependencyFile);
    // The options common to both languages come before those of the one being compiled. Both come
    // before the options made from settings below, so an optimization level set there overrides an
    // -O given here.
    if (!addOptions(*this, element, configuration, c_additional_options, c_additional_options_from_file, builder,
                    command))
        return;
    if (!addOptions(*this, element, configuration, c ? c_only_additional_options : cpp_only_additional_options,
                    c ? c_only_additional_options_from_file : cpp_only_additional_options_from_file, builder, command))
        return;
    if (value(build_debug_information) == u"Yes") {
        command.append(QStringLiteral("-gdwarf-2"));
        if (gnu) {
            const QString level = value(gcc_debugging_level);
            // Any other level leaves -gdwarf-2 alone, with the compiler's usual amount of debug
            // information.
            if (level == u"Level 1")
                command.append(QStringLiteral("-g1"));
            else if (level == u"Level 2")
                command.append(QStringLiteral("-g2"));
            else if (level == u"Level 3")
                command.append(QStringLiteral("-g3"));
        }
    }
    if (value(c_enforce_ansi_checking) == u"Yes")
        command.append(c ? QStringLiteral("-std=c99") : QStringLiteral("-std=c++98"));
    if (const QString o = optimizationOption(value(gcc_optimization_level)); !o.isEmpty())
        command.append(o);
    if (value(gcc_omit_frame_pointer) == u"Yes")
        command.append(QStringLiteral("-fomit-frame-pointer"));
    if (gnu && m_version > Version1_7 && value(gcc_emit_assembler_cfi) == u"No")
        command.append(QStringLiteral("-fno-dwarf2-cfi-asm"));
    if (value(arm_long_calls) == u"Yes")
        command.append(QStringLiteral("-mlong-calls"));
    // Added whatever the settings: a call to a function with a standard library name is treated as
    // an ordinary call.
    command.append(QStringLiteral("-fno-builtin"));
    // A section for each function and data item lets the linker drop them singly.
    // createLinkCommand() adds --gc-sections under the same setting, and the two need to stay
    // paired.
    if (value(build_remove_unused_symbols) == u"Yes")
        command << QStringLiteral("-ffunction-sections") << QStringLiteral("-fdata-sections");
    // A compiler that can name the sections does so here; otherwise the same names go to dravosect
    // after the compile.
    if (m_gccCanRenameSections) {
        if (sections.codeDiffers())
            command.append(QStringLiteral("-mtext=") + sections.code);
        if (sections.dataDiffers())
            command.append(QStringLiteral("-mdata=") + sections.data);
        if (sections.zeroedDiffers())
            command.append(QStringLiteral("-mbss=") + sections.zeroed);
        if (sections.constantDiffers())
            command.append(QStringLiteral("-mrodata=") + sections.constant);
    }
    if (value(double_is_float) == u"Yes")
        command << QStringLiteral("-fshort-double") << QStringLiteral("-D__SHORT_DOUBLES");
    if (m_version > Version1_7 && value(gcc_no_common) == u"Yes")
        command.append(QStringLiteral("-fno-common"));
    const bool keep = value(arm_keep_assembly) == u"Yes";
    // For an output of obj/uart.o a kept file is uart.asm in the intermediate directory. It has a
    // fixed name, so the next compile of the same object overwrites it.
    const QString assembly = keep ? intermediate + QLatin1Char('/') + QFileInfo(output).completeBaseName()
                                        + QStringLiteral(".asm")
                                  : temporaryName();
    if (assembly.isEmpty())
        return;
    const QString assemblyPath = absoluteProjectFilePath(assembly, projectDirectory);
    command << source << QStringLiteral("-o") << assembly;

    builder->beginGroup(element, QStringLiteral("Compiling ") + element->getName(), 0);
    builder->setCommand(command);
    if (keep)
        builder->setOutputFiles({assemblyPath});
    builder->setTemporaryFiles({assemblyPath});
    builder->doit();
    if (stopped()) {
        // The rules made a temporary file for the output; a failed compile leaves none behind.
        if (!keep)
            QFile::remove(assemblyPath);
        return;
    }
    // There are two separate reasons for this step: sections the compiler could not rename itself,
    // or Thumb code with both long calls and call vias enabled. The second applies even when all
    // section names are the defaults.
    if ((sections.anyDiffers() && !m_gccCanRenameSections)
        || (value(arm_instruction_set) == u"Thumb" && value(arm_long_calls) == u"Yes"
            && value(arm_module_call_vias) == u"Yes")) {
        // The tool gets one file name, and the assembler reads that same file next, so this must
        // run between the two. All four section names are passed in a fixed order, changed or not.
        builder->setCommand({QTx::rootDirectory() + QStringLiteral("/bin/dravosect"), assembly, sections.code,
                             sections.data, sections.zeroed, sections.constant});
        builder->doit();
    }
    command = {tools + QStringLiteral("/as")};
    if (!addAssemblerOptions(element, configuration, builder, assembly, output, command))
        return;
    builder->setCommand(command);
    builder->setOutputFiles({outputPath});
    builder->setTemporaryFiles({});
    builder->doit();
    if (!keep) {
        // The temporary assembly goes whatever the assembler did.
        builder->setCommand({QStringLiteral("rm"), assembly});
        builder->setOutputFiles({});
        builder->doit();
    }
    // The group is ended only when no step failed and nothing was cancelled.
    if (!stopped())
        builder->endGroup(element);
}
