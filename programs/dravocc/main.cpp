// dravocc: the compiler driver.
#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/DravoBuildBuilder.h"
#include "foundation/ArgParse.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "foundation/SaveDevice.h"
#include "foundation/UserData.h"
#include "programs/buildrunner/CommandLineBuild.h"
#include "programs/dravocc/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectTemplates.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "properties/PropertyValueGroups.h"
#include "toolchain/ARMBuildSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Holds the solution for a moment in run, then the project for the rest of it. The option handlers
// write to it directly, so it must be set before the arguments are parsed.
ProjectElement *e = nullptr;
// The file argument seen last, or null when there was none. A normal build takes the whole
// project, but -E preprocesses this file alone: with "-E a.c b.c" that is b.c.
ProjectElement *f = nullptr;
std::unique_ptr<ProjectTemplates> pt;
// Kept with its macro unexpanded: the hook set in dravoProgramBody expands it on each call, so it
// follows the value $(TargetsDir) has at that moment.
const QString templatesFile = QStringLiteral("$(TargetsDir)/project_templates.xml");
const QString configuration = QStringLiteral("Common");

// Passes the lookup's result on untested, while onProperty checks the same lookup for null because
// its names come from the user. Names given here must therefore be ones the rules declare.
PropertyClass *property(const char *saveName)
{
    return BuildSystem::findPropertyClass(QString::fromLatin1(saveName));
}

// Turns options into project properties as they are read, instead of collecting them first. Only
// the choices that run needs later, such as the kind of output and how to build, are kept as
// members. Because handlers act at once, the order of the arguments matters: where two options set
// the same property, the later one stands.
class DravoBuildArgParse : public ArgParse
{
public:
    using Self = DravoBuildArgParse;

    // The bool says whether the value is glued to the option (true) or is the next word (false).
    // The last number is the pass that handles the option; run makes pass 1 only, so an option
    // registered for another pass would not be acted on here.
    DravoBuildArgParse()
    {
        // Takes the global report as it is now, so run must set it before it constructs the
        // parser. Errors raised by the handlers then count in the errorCount that run tests.
        setReporter(report);
        onOptionSetFlag("-ansi", &ansi, 1);
        onOptionSetFlag("-ar", &archive, 1);
        onOptionGetArgAndCall("-arch=", true, &Self::onArch, 1);
        onOptionCall("-be", &Self::onBigEndian, 1);
        onOptionSetFlag("-c", &compileOnly, 1);
        onOptionGetArgAndCall("-d", true, &Self::onAppend, 1);
        onOptionGetArgAndCall("-D", true, &Self::onAppend, 1);
        // Glued, as the help text shows it: -ename.
        onOptionGetArgAndCall("-e", true, &Self::onString, 1);
        onOptionSetFlag("-echo", &echo, 1);
        onOptionCall("-exceptions", &Self::onYes, 1);
        onOptionGetArgAndCall("-fpabi=", true, &Self::onChoice, 1);
        onOptionGetArgAndCall("-fpu=", true, &Self::onChoice, 1);
        onOptionSetFlag("-E", &preprocessOnly, 1);
        onOptionGetArgAndCall("-F", true, &Self::onChoice, 1);
        onOptionSetFlag("-g", &debugInfo, 1);
        onOptionCall("-g1", &Self::onBacktraceOnly, 1);
        onOptionCall("-help", &Self::onHelp, 1);
        onOptionGetArgAndCall("-io=", true, &Self::onIO, 1);
        onOptionCall("-I-", &Self::onYes, 1);
        onOptionGetArgAndCall("-I", true, &Self::onAppend, 1);
        onOptionGetArgAndCall("-J", true, &Self::onAppend, 1);
        onOptionGetArgAndCall("-K", true, &Self::onAppend, 1);
        onOptionGetArgAndCall("-L", true, &Self::onString, 1);
        onOptionCall("-l-", &Self::onNo, 1);
        onOptionCall("-M", &Self::onYes, 1);
        onOptionSetFlag("-n", &showOnly, 1);
        onOptionSetFlag("-make", &make, 1);
        onOptionSetFlag("-nostderr", &noStderr, 1);
        onOptionGetArgAndCall("-O", true, &Self::onOptimize, 1);
        onOptionGetArgAndCall("-o", false, &Self::onOutput, 1);
        onOptionSetFlag("-oabi", &oabi, 1);
        onOptionGetArgAndCall("-printf=", true, &Self::onPrintf, 1);
        onOptionCall("-rtti", &Self::onYes, 1);
        onOptionGetArgAndCall("-Rc", false, &Self::onString, 1);
        onOptionGetArgAndCall("-Rd", false, &Self::onString, 1);
        onOptionGetArgAndCall("-Rk", false, &Self::onString, 1);
        onOptionGetArgAndCall("-Rz", false, &Self::onString, 1);
        onOptionGetArgAndCall("-scanf=", true, &Self::onScanf, 1);
        onOptionCall("-sd", &Self::onYes, 1);
        onOptionCall("-Thumb", &Self::onThumb, 1);
        onOptionGetArgAndCall("-U", true, &Self::onAppend, 1);
        onOptionSetFlag("-v", &echo, 1);
        onOptionCall("-w", &Self::onYes, 1);
        onOptionCall("-we", &Self::onYes, 1);
        // Separate words, as the help text shows them: -Wl x.
        onOptionGetArgAndCall("-Wa", false, &Self::onAppend, 1);
        onOptionGetArgAndCall("-Wc", false, &Self::onAppend, 1);
        onOptionGetArgAndCall("-Wl", false, &Self::onAppend, 1);
        onOptionGetArgAndCall("-x", true, &Self::onFileType, 1);
        onOptionGetArgAndCall("-y", true, &Self::onTemplate, 1);
        onOptionGetArgAndCall("-z", true, &Self::onProperty, 1);
    }

    QString outputName;
    // Set by -x and applied to the files that follow it, until another -x. With "a.c -xasm b.s"
    // only b.s is given the type Assembly; a.c gets no explicit type.
    QString fileType;
    bool ansi = false, compileOnly = false, debugInfo = false, echo = false, showOnly = false, noStderr = false,
         archive = false, make = false, oabi = false, preprocessOnly = false;

    // Static and public because run also uses it for settings that come from no option. It writes
    // to the project e, not to a single file, and replaces the value, which is why onAppend reads
    // the old one first.
    static void setString(PropertyClass *p, const QString &value)
    {
        projectSystem->setProperty(e, p, configuration, value, false);
    }

    // The property's choices are checked first; the value is stored either way (an error ends
    // the program before anything is built). shown: the text the message names.
    void setEnumeration(PropertyClass *p, const QString &value, const QString &shown)
    {
        // The caller's shown text may differ from value: for "-fpu=abc" the value checked is "abc"
        // but the message names "-fpu=abc".
        const QStringList choices = p->enumerates();
        if (!choices.contains(value))
            error() << shown.toStdString() << " unsupported - choose from: " << choices.join(u' ').toStdString()
                    << "\n";
        setString(p, value);
    }

protected:
    void onArgument(const char *argument) override
    {
        f = new ProjectElement(QStringLiteral("file"));
        e->appendChild(f);
        f->setFileName(QString::fromLocal8Bit(argument), false);
        // The type is stored on the file itself, so files of different types can stand in one
        // project.
        if (!fileType.isEmpty())
            projectSystem->setProperty(f, projectSystem->fileTypeClass(), configuration, fileType, false);
    }

private:
    // The property each option sets, by option name.
    static const char *target(const char *option)
    {
        // The keys must match the constructor's spelling exactly, including case and a trailing
        // "=": "-d" and "-D" are different rows, and "-arch=" is not "-arch". An option handled by
        // onString, onYes, onNo, onAppend or onChoice needs a row, as those find their property
        // only through this table.
        static const struct { const char *option, *property; } table[] = {
            {"-arch=", "arm_architecture"},
            {"-d", "link_symbol_definitions"},
            {"-D", "c_preprocessor_definitions"},
            {"-e", "gcc_entry_point"},
            {"-exceptions", "cpp_enable_exceptions"},
            {"-fpabi=", "arm_fp_abi"},
            {"-fpu=", "arm_fpu_type"},
            {"-F", "linker_output_format"},
            {"-I-", "c_ignore_includes"},
            {"-I", "c_user_include_directories"},
            {"-J", "c_system_include_directories"},
            {"-K", "linker_keep_symbols"},
            {"-L", "link_standard_libraries_directory"},
            {"-l-", "link_include_standard_libraries"},
            {"-M", "linker_map_file"},
            {"-rtti", "cpp_enable_rtti"},
            {"-Rc", "default_code_section"},
            {"-Rd", "default_data_section"},
            {"-Rk", "default_const_section"},
            {"-Rz", "default_zeroed_section"},
            {"-sd", "double_is_float"},
            {"-U", "c_preprocessor_undefinitions"},
            {"-w", "build_suppress_warnings"},
            {"-we", "build_treat_warnings_as_errors"},
            {"-Wa", "asm_additional_options"},
            {"-Wc", "c_additional_options"},
            {"-Wl", "linker_additional_options"},
        };
        for (const auto &row : table)
            if (std::strcmp(row.option, option) == 0)
                return row.property;
        return nullptr;
    }
    static QString text(const char *value) { return QString::fromLocal8Bit(value ? value : ""); }
    // Rebuilds what the user typed for error messages: "-O" with the value "9" gives "-O9".
    static QString typed(const char *option, const char *value) { return text(option) + text(value); }

    void onString(const char *option, const char *value) { setString(property(target(option)), text(value)); }
    void onYes(const char *option, const char *) { setString(property(target(option)), QStringLiteral("Yes")); }
    void onNo(const char *option, const char *) { setString(property(target(option)), QStringLiteral("No")); }
    // Appends ";" and the value to the project's own value, so the first entry starts with ";".
    void onAppend(const char *option, const char *value)
    {
        PropertyClass *p = property(target(option));
        // From an empty value, "-DA -DB=1" gives ";A" and then ";A;B=1". Repeated entries are
        // kept, as nothing here looks for duplicates.
        setString(p, projectSystem->specificSettingFor(e, p, configuration) + QLatin1Char(';') + text(value));
    }
    void onChoice(const char *option, const char *value)
    {
        setEnumeration(property(target(option)), text(value), typed(option, value));
    }
    void onArch(const char *option, const char *value) { onChoice(option, value); }
    void onBigEndian(const char *, const char *)
    {
        setEnumeration(property("arm_endian"), QStringLiteral("Big"), QStringLiteral("Big"));
    }
    void onBacktraceOnly(const char *, const char *)
    {
        setEnumeration(property("gcc_debugging_level"), QStringLiteral("Level 1"), QStringLiteral("Level 1"));
    }
    void onThumb(const char *, const char *)
    {
        setEnumeration(property("arm_instruction_set"), QStringLiteral("Thumb"), QStringLiteral("Thumb"));
        setEnumeration(property("arm_library_instruction_set"), QStringLiteral("Thumb"), QStringLiteral("Thumb"));
    }
    // For values written in this code rather than typed by the user. They are still checked
    // against the property's choices, so a name the rules do not offer is reported as an error and
    // stops the run.
    void fixedChoice(const char *saveName, const char *value)
    {
        setEnumeration(property(saveName), QString::fromLatin1(value), QString::fromLatin1(value));
    }
    void onHelp(const char *, const char *)
    {
        // Ends the process in the middle of parsing, so later arguments are not looked at and
        // nothing is built. std::exit does not destroy the local objects of run or
        // dravoProgramBody.
        printUsage();
        std::exit(0);
    }
    // Only the first character counts: -O2x is -O2.
    void onOptimize(const char *option, const char *value)
    {
        // A bare -O has no first character, whether the value is null or empty, and so reaches the
        // default case as an error. Only the size setting touches the library property as well:
        // after "-Os -O2" the compiler level is Level 2 while the library stays at Small.
        switch (value ? value[0] : '\0') {
        case '0': fixedChoice("gcc_optimization_level", "None"); break;
        case '1': fixedChoice("gcc_optimization_level", "Level 1"); break;
        case '2': fixedChoice("gcc_optimization_level", "Level 2"); break;
        case '3': fixedChoice("gcc_optimization_level", "Level 3"); break;
        case 'S':
        case 's':
            fixedChoice("arm_library_optimization", "Small");
            fixedChoice("gcc_optimization_level", "Optimize For Size");
            break;
        default: error() << typed(option, value).toStdString() << " unsupported optimization level\n";
        }
    }
    void onOutput(const char *, const char *value) { outputName = text(value); }
    // "t+d" as the help text writes it, and "d+t" as well.
    void onIO(const char *option, const char *value)
    {
        // "t" changes the library name alone and does not switch debug I/O off, so "-io=d -io=t"
        // ends with the target library and linker_DebugIO_enabled still at Yes.
        const QString v = text(value);
        if (v == u"d") {
            fixedChoice("link_IOLibraryName", "debug");
            setString(property("linker_DebugIO_enabled"), QStringLiteral("Yes"));
        } else if (v == u"t") {
            fixedChoice("link_IOLibraryName", "target");
        } else if (v == u"t+d" || v == u"d+t") {
            fixedChoice("link_IOLibraryName", "target");
            setString(property("linker_DebugIO_enabled"), QStringLiteral("Yes"));
        } else {
            error() << typed(option, value).toStdString() << " unsupported io implementation\n";
        }
    }
    // Shared by -printf= and -scanf=; kind picks the property names and the word in the error
    // message. The integer sizes share one level property, so the last one given stands, while "f"
    // and "wp" set properties of their own and add to it: "-printf=ll -printf=f" gives long long
    // and floating point. "wp" means width and precision for printf but character group matching
    // for scanf.
    void formatted(const char *option, const char *value, const char *kind)
    {
        const QString v = text(value);
        const bool isPrintf = std::strcmp(kind, "printf") == 0;
        const char *level = isPrintf ? "linker_printf_fmt_level" : "linker_scanf_fmt_level";
        if (v == u"i")
            fixedChoice(level, "int");
        else if (v == u"l")
            fixedChoice(level, "long");
        else if (v == u"ll")
            fixedChoice(level, "long long");
        else if (v == u"f")
            setString(property(isPrintf ? "linker_printf_fp_enabled" : "linker_scanf_fp_enabled"), QStringLiteral("Yes"));
        else if (v == u"wp")
            setString(property(isPrintf ? "linker_printf_width_precision_supported"
                                        : "linker_scanf_character_group_matching_enabled"),
                      QStringLiteral("Yes"));
        else
            error() << typed(option, value).toStdString() << " unsupported " << kind << " option\n";
        // Reached from every branch, so any accepted detail also switches the function itself on.
        // After an unsupported value it is set too, without effect, since the error ends the run
        // before the build.
        setString(property(isPrintf ? "linker_printf_enabled" : "linker_scanf_enabled"), QStringLiteral("Yes"));
    }
    void onPrintf(const char *option, const char *value) { formatted(option, value, "printf"); }
    void onScanf(const char *option, const char *value) { formatted(option, value, "scanf"); }
    void onFileType(const char *option, const char *value)
    {
        // The whole value must match, so "c" and "c++" cannot be confused. An unknown type leaves
        // the earlier fileType in place and is reported.
        static const char *const types[][2] = {{"a", "Library"}, {"asm", "Assembly"}, {"c", "C"},
                                               {"c++", "C++"},   {"ld", "Linker Script"}, {"o", "Object File"}};
        for (const auto &row : types) {
            if (text(value) == QLatin1String(row[0])) {
                fileType = QString::fromLatin1(row[1]);
                return;
            }
        }
        error() << typed(option, value).toStdString() << " unsupported file type\n";
    }
    void onTemplate(const char *option, const char *value)
    {
        writePackageStartingLists();
        pt = std::make_unique<ProjectTemplates>();
        // e is the project, so the solution the template also needs is looked up from it. The
        // template is applied at this point of the command line; options after it act on the
        // project as the template left it.
        if (XMLElement *found = pt->findTemplate(text(value)))
            pt->createProjectFromTemplate(projectSystem->solutionContaining(e), e, found);
        else
            error() << typed(option, value).toStdString() << " can't find template\n";
    }
    void onProperty(const char *option, const char *value)
    {
        const QString v = text(value);
        const qsizetype equals = v.indexOf(QLatin1Char('='));
        if (equals < 0) {
            error() << typed(option, value).toStdString() << " missing =\n";
            return;
        }
        // Split at the first "=", so the value may contain more of them: "-zname=a=b" sets name to
        // "a=b". "-zname=" sets an empty value.
        const QString name = v.left(equals);
        const QString setting = v.mid(equals + 1);
        // Single properties are tried before groups, so a name known as both is taken as the
        // property.
        if (PropertyClass *p = BuildSystem::findPropertyClass(name)) {
            setString(p, setting);
            return;
        }
        if (propertyValueGroups) {
            if (PropertyValueGroupClass *group = propertyValueGroups->getGroupClass(name)) {
                // A group needs two steps: the setting is applied to the project through the group
                // value, then stored under the group's own class.
                PropertyValueGroupValue(group, e, configuration).setPropertyValue(setting, false);
                setString(group, setting);
                return;
            }
        }
        error() << typed(option, value).toStdString() << " unable to find property\n";
    }
};

// Sets up the project, lets the options fill it, then preprocesses or builds, and returns the exit
// status. Errors from the options and from the target setting are checked before any step runs.
// settings comes by reference because run destroys the object itself before it returns normally.
int run(int argc, char **argv, std::unique_ptr<EnvironmentSettings> &settings)
{
    ErrorReporter reporter(argv[0]);
    report = &reporter;
    BuildServicesScope world;
    ARMProjectSystem &projects = world.makeProjects<ARMProjectSystem>();
    ARMBuildSystem &rules = world.makeRules<ARMBuildSystem>(QStringList());
    e = projects.createSolution(QString(), QDir::currentPath());
    // From here e is the project. The solution is not kept in a variable, but can still be reached
    // through solutionContaining(e).
    e = projects.createProject(e, QString(), QDir::currentPath(), QString());
    DravoBuildArgParse args;
    // Set before parsing, so these directories are defaults that a -z option can replace. The
    // settings made after the parse work the other way round and overwrite what an option or
    // template stored.
    DravoBuildArgParse::setString(rules.build_intermediate_directory, QStringLiteral("."));
    DravoBuildArgParse::setString(rules.build_output_directory, QStringLiteral("."));
    // -e takes its entry glued (-ename, as the help shows) or as the next word (-e name, as
    // gcc takes it).
    std::vector<QByteArray> words;
    // Joins "-e main" into "-emain", the only form the parser has registered. A final "-e" with no
    // word after it is passed on as it is.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc)
            words.push_back(QByteArray("-e") + argv[++i]);
        else
            words.push_back(QByteArray(argv[i]));
    }
    // Holds pointers into the bytes owned by words, so words must be complete before this is
    // filled and must stay unchanged until parse has returned.
    std::vector<char *> vector;
    for (QByteArray &word : words)
        vector.push_back(word.data());
    // The program name was already left out when words was filled, so the first entry here is a
    // real argument.
    args.parse(int(vector.size()), vector.data(), 1);
    // -c and -E can do without a name; a library made with -ar needs one just as an executable
    // does.
    if (!args.compileOnly && !args.preprocessOnly && args.outputName.isEmpty())
        reporter.error() << "-o option required" << std::endl;
    if (reporter.errorCount != 0)
        return 1;

    // -c and -E come before -ar: with "-c -ar" the project is of type Object file and -ar has no
    // effect.
    const QString type = args.compileOnly || args.preprocessOnly ? QStringLiteral("Object file")
                         : args.archive                          ? QStringLiteral("Library")
                                                                 : QStringLiteral("Executable");
    projects.setProperty(e, projects.projectTypeClass(), configuration, type, false);
    if (!args.outputName.isEmpty())
        DravoBuildArgParse::setString(type == u"Object file" ? rules.build_object_file_name
                                      : type == u"Library"   ? rules.build_output_file_name_lib
                                                             : rules.build_output_file_name_exe,
                                      args.outputName);
    // Written for both answers, so leaving out -g stores an explicit No over any value a template
    // or -z gave. -ansi works the same way.
    DravoBuildArgParse::setString(rules.build_debug_information, args.debugInfo ? QStringLiteral("Yes") : QStringLiteral("No"));
    DravoBuildArgParse::setString(property("c_enforce_ansi_checking"), args.ansi ? QStringLiteral("Yes") : QStringLiteral("No"));
    const QString target = args.oabi ? QStringLiteral("arm-unknown-elf") : QStringLiteral("arm-unknown-eabi");
    args.setEnumeration(property("arm_gcc_target"), target, target);
    DravoBuildArgParse::setString(property("arm_supply_absolute_file_path"), QStringLiteral("No"));
    // Checked a second time because setEnumeration above may have refused the target after the
    // first check passed.
    if (reporter.errorCount != 0)
        return 1;
    projects.loadedSolution();

    // Without -make each step is forced, whether or not its output is current, and no dependency
    // file is written. With -make neither flag is set, so steps that are up to date can be
    // skipped.
    const int flags = args.make ? BuildSystem::NoHeading
                                : BuildSystem::Force | BuildSystem::Quiet | BuildSystem::NoHeading
                                      | BuildSystem::NoDependencyFile;
    if (args.showOnly)
        args.echo = true;
    DravoBuildBuilder builder(args.echo, args.showOnly, args.noStderr, nullptr);
    // With -E standard output holds the preprocessed text alone, as gcc -E writes it.
    if (args.preprocessOnly)
        builder.setProgressStream(stderr);
    // Stays Complete on the -E path, where success is judged by the builder's error count alone.
    int result = BuildSystem::Complete;
    if (args.preprocessOnly) {
        if (!f) {
            reporter.error() << "no file to preprocess" << std::endl;
            return 1;
        }
        const QString output = rules.preprocess(f, configuration, &builder);
        // The preprocessed text arrives in a file whose name preprocess returned. With -n no
        // command ran, and after an error the text cannot be relied on, so in both cases there is
        // nothing to copy.
        if (!args.showOnly && builder.getErrorCount() == 0) {
            QFile file(QDir::current().absoluteFilePath(output));
            if (!file.open(QIODevice::ReadOnly)) {
                reporter.error() << "can't read " << output.toStdString() << std::endl;
                return 1;
            }
            // -o names the file that takes the text, as gcc -E -o does; else standard output.
            std::unique_ptr<QTx::SaveDevice> named;
            if (!args.outputName.isEmpty()) {
                named = std::make_unique<QTx::SaveDevice>(QDir::current().absoluteFilePath(args.outputName));
                if (!named->open(QIODevice::WriteOnly)) {
                    reporter.error() << "can't create " << args.outputName.toLocal8Bit().constData() << ": "
                                     << named->errorString().toLocal8Bit().constData() << std::endl;
                    // This early return has to remove the intermediate file itself, as the removal
                    // after the copy is not reached. It is closed first because some platforms
                    // refuse to delete an open file.
                    file.close();
                    QTx::removeFile(file.fileName());
                    return 1;
                }
            }
            std::fflush(stdout);
            char buffer[1024];
            qint64 n;
            bool written = true;
            // Copies in blocks: 2500 bytes go as 1024, 1024 and 452, and the next read returns 0.
            // A read error returns -1 and ends the loop as well. After one failed or short write,
            // written stays false and no further write is tried.
            while ((n = file.read(buffer, sizeof buffer)) > 0) {
                if (named)
                    written = written && named->write(buffer, n) == n;
                else
                    std::fwrite(buffer, 1, size_t(n), stdout);
            }
            file.close();
            QTx::removeFile(file.fileName());
            // commit is attempted only when every block was written, so an incomplete copy is
            // never committed.
            if (named && (!written || !named->commit())) {
                reporter.error() << "can't write " << args.outputName.toLocal8Bit().constData() << ": "
                                 << named->errorString().toLocal8Bit().constData() << std::endl;
                return 1;
            }
        }
    } else {
        // The final false is the place where dravobuild passes its -batch flag; this driver does
        // no batch builds.
        result = rules.build(e, configuration, &builder, flags, true, false);
    }
    std::fflush(stdout);
    settings.reset();
    // environment is a plain pointer to the object that settings just destroyed, so it is cleared
    // to keep later code from using freed memory.
    environment = nullptr;
    int errors = builder.getErrorCount();
    // A build can fail without any step reporting an error; it is counted as one so that the exit
    // status is still 1.
    if (errors == 0 && (result == BuildSystem::Failed || result == BuildSystem::Terminated))
        errors = 1;
    // reporter is a local of this function, so the global pointer must not outlive it.
    report = nullptr;
    if (errors != 0) {
        std::fprintf(stderr, "There were %d build errors\n", errors);
        return 1;
    }
    return 0;
}

} // namespace

// Prepares the process-wide state in the order the parts depend on one another, then hands over to
// run.
int dravoProgramBody(int argc, char **argv)
{
    // The usage needs none of the settings, projects and rules made below.
    if (argc < 2) {
        printUsage();
        return 0;
    }
    QCoreApplication app(argc, argv);
    // The global points at this local, which is declared before settings and is therefore
    // destroyed after it; macros can still be used while the settings are torn down.
    MacroSystem macros;
    macroSystem = &macros;
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    std::unique_ptr<EnvironmentSettings> settings = std::make_unique<EnvironmentSettings>();
    settings->setSaveSettings(false);
    environment = settings.get();
    settings->createEntries();
    // The default macros come first because setupPackageMacros expands any macros in the packages
    // directory. That directory is read from the settings, so their entries must exist by now.
    setupDefaultSystemMacros(QTx::rootDirectory());
    setupPackageMacros(settings->packageDestinationDirectory->propertyValue());
    ProjectTemplates::setProjectTemplatesFileHook([] {
        return macroTable().replaceMacros(MacroSystem::MacroMap(), templatesFile, false, true);
    });
    // If run leaves early, by an error return or an exception, settings still owns its object,
    // which is then freed when this function ends.
    return runCatchingBuildErrors([&] { return run(argc, argv, settings); });
}
