// dravobuild: the command-line builder.
#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/DravoBuildBuilder.h"
#include "foundation/ArgParse.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/Pool.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"
#include "programs/buildrunner/CommandLineBuild.h"
#include "programs/dravobuild/PlainBuild.h"
#include "programs/dravobuild/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/ARMProjectSystem.h"
#include "project/ProgramStartup.h"
#include "project/ProjectTemplates.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "toolchain/ARMBuildSystem.h"

#include <QDir>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QString templatesFile = QStringLiteral("$(TargetsDir)/project_templates.xml");

// A setting's text, or the fallback when this program's settings do not declare it.
QString settingText(const char *key, const QString &fallback)
{
    PropertyValue *value = EnvironmentSettings::findProperty(QString::fromLatin1(key));
    return value ? value->propertyValue() : fallback;
}

class DravoBuildArgParse : public ArgParse
{
public:
    DravoBuildArgParse()
    {
        onOptionSetFlag("-batch", &batch, 1);
        onOptionSetFlag("-clean", &clean, 1);
        onOptionGetArgAndCall("-config", false, &DravoBuildArgParse::onConfig, 1);
        onOptionGetArgAndCall("-D", false, &DravoBuildArgParse::onDefineMacro, 1);
        onOptionSetFlag("-echo", &echo, 1);
        onOptionGetArgAndCall("-file", false, &DravoBuildArgParse::onFile, 1);
        onOptionCall("-help", &DravoBuildArgParse::onHelp, 1);
        onOptionSetFlag("-nostderr", &noStderr, 1);
        onOptionGetArgAndCall("-project", false, &DravoBuildArgParse::onProject, 1);
        onOptionGetArgAndCall("-property", false, &DravoBuildArgParse::onProperty, 1);
        onOptionSetFlag("-rebuild", &rebuild, 1);
        onOptionSetFlag("-show", &show, 1);
        onOptionGetArgAndCall("-solution", false, &DravoBuildArgParse::onSolution, 1);
        onOptionGetArgAndCall("-ombreldir", false, &DravoBuildArgParse::onOmbrelDir, 1);
        onOptionGetArgAndCall("-OmbrelDir", false, &DravoBuildArgParse::onOmbrelDir, 1);
        onOptionGetArgAndCall("-rootuserdir", false, &DravoBuildArgParse::onRootUserDir, 0);
        onOptionGetArgAndCall("-packagesdir", false, &DravoBuildArgParse::onPackagesDir, 1);
        onOptionGetArgAndCall("-template", false, &DravoBuildArgParse::onTemplate, 1);
        onOptionGetArgAndCall("-templatesfile", false, &DravoBuildArgParse::onTemplatesFile, 1);
        onOptionGetArgAndCall("-type", false, &DravoBuildArgParse::onType, 1);
        onOptionSetFlag("-verbose", &verbose, 1);
        onOptionSetFlag("-keepgoing", &keepGoing, 1);
    }

    // Both passes, with the settings made between them; ends the program on help and on errors.
    void parseArguments(int argc, char **argv, ProgramStartup &startup)
    {
        parse(argc - 1, argv + 1, 0);
        if (report->errorCount != 0)
            std::exit(1);
        EnvironmentSettings &settings = startup.createSettings();
        const QString ombrel = settingText("ARM/Build/OmbrelDir Directory", QStringLiteral("$(OmbrelDir)"));
        ombrelDir = ombrel == u"$(OmbrelDir)" ? QTx::rootDirectory() : ombrel;
        packagesDir = settings.packageDestinationDirectory ? settings.packageDestinationDirectory->propertyValue()
                                                            : QStringLiteral("$(OmbrelUserDir)/packages");
        parse(argc - 1, argv + 1, 1);
        if (report->errorCount != 0)
            std::exit(1);
        const char *problem = nullptr;
        if (!solution.isNull() && !project.isNull())
            problem = "-solution and -project are exclusive.";
        else if (file.isEmpty() && templateName.isEmpty() && typeName.isEmpty())
            problem = ".wzp file or -template or -type must be specified.";
        else if (config.isEmpty())
            problem = "-config must be specified.";
        else if (!templateName.isEmpty() && project.isEmpty())
            problem = "-project must be specified with -template.";
        else if (!typeName.isEmpty() && project.isEmpty())
            problem = "-project must be specified with -type.";
        if (problem) {
            report->error() << problem << std::endl;
            std::exit(1);
        }
    }

    QString config, file, project, solution, ombrelDir, packagesDir, templateName, typeName;
    QStringList files, properties;
    bool batch = false, clean = false, echo = false, show = false, rebuild = false, verbose = false,
         noStderr = false, keepGoing = false;
    QMap<QString, QString> macros;

protected:
    void onArgument(const char *argument) override { file = QString::fromLocal8Bit(argument); }

private:
    static QString text(const char *value) { return QString::fromLocal8Bit(value ? value : ""); }
    void onConfig(const char *, const char *v) { config = text(v); }
    void onDefineMacro(const char *, const char *v)
    {
        const QString item = text(v);
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            macros.insert(item, QString());
        else
            macros.insert(item.left(equals), item.mid(equals + 1));
    }
    void onFile(const char *, const char *v) { files.append(text(v)); }
    void onHelp(const char *, const char *)
    {
        printHelp();
        std::exit(0);
    }
    void onProject(const char *, const char *v) { project = text(v); }
    void onProperty(const char *, const char *v) { properties.append(text(v)); }
    void onSolution(const char *, const char *v) { solution = text(v); }
    void onOmbrelDir(const char *, const char *v) { ombrelDir = text(v); }
    void onRootUserDir(const char *, const char *v) { setRootUserDataDir(text(v)); }
    void onPackagesDir(const char *, const char *v) { packagesDir = text(v); }
    void onTemplate(const char *, const char *v) { templateName = text(v); }
    void onTemplatesFile(const char *, const char *v) { templatesFile = text(v); }
    void onType(const char *, const char *v) { typeName = text(v); }
};

// The arguments without each "-rebuild" that stands as an option (not as another option's
// value, as a plain start's options are read).
std::vector<char *> plainStart(int argc, char **argv)
{
    std::vector<char *> plain;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "-rebuild") == 0)
            continue;
        plain.push_back(argv[i]);
        for (const UpToDateOption *o = plainBuildOptions; i > 0 && o->name; ++o)
            if (o->takesValue && std::strcmp(o->name, argv[i]) == 0 && i + 1 < argc) {
                plain.push_back(argv[++i]);
                break;
            }
    }
    return plain;
}

// "can't find ..." and the valid names, one a line, on standard output; then status 1.
[[noreturn]] void cantFind(const char *what, const QString &name, const char *listName, const QStringList &names)
{
    std::printf("can't find %s '%s' %s:\n", what, name.toLocal8Bit().constData(), listName);
    for (const QString &n : names)
        std::printf("%s\n", n.toLocal8Bit().constData());
    std::fflush(stdout);
    std::exit(1);
}

int run(DravoBuildArgParse &args)
{
    BuildServicesScope world;
    ARMProjectSystem &projects = world.makeProjects<ARMProjectSystem>();
    ARMBuildSystem &rules = world.makeRules<ARMBuildSystem>(QStringList());
    rules.setCommandLineGenerationVersion(settingText("ARM/Build/Command Line Generation Version", QString()));

    int flags = args.clean ? 7 : 0;
    if (args.rebuild)
        flags |= BuildSystem::Force;
    if (!args.verbose)
        flags |= BuildSystem::Quiet;
    if (args.keepGoing)
        flags |= BuildSystem::KeepGoing;
    if (args.show)
        args.echo = true;

    setupDefaultSystemMacros(args.ombrelDir);
    setupPackageMacros(args.packagesDir);
    for (auto it = args.macros.cbegin(); it != args.macros.cend(); ++it)
        macroTable().setGlobalMacro(it.key(), it.value());
    ProjectTemplates::setProjectTemplatesFileHook([] {
        return macroTable().replaceMacros(MacroSystem::MacroMap(), templatesFile, true, true);
    });

    ProjectElement *element = nullptr;
    if (!args.file.isEmpty()) {
        projects.loadSolution(QDir::current().absoluteFilePath(args.file));
        element = projects.solutionElement();
        if (!args.project.isEmpty()) {
            element = projects.findProject(element, args.project);
            if (!element)
                cantFind("project", args.project, "supported projects",
                         projects.solutionProjects(projects.solutionElement()).keys());
        } else if (!args.solution.isEmpty()) {
            element = projects.solutionSolutions().value(args.solution);
            if (!element)
                cantFind("solution", args.solution, "supported solutions", projects.solutionSolutions().keys());
        }
    } else {
        ProjectElement *solution = projects.createSolution(args.project, QDir::currentPath());
        if (!args.typeName.isEmpty()) {
            const QStringList types = projects.projectTypeClass()->enumerates();
            if (!types.contains(args.typeName))
                cantFind("project type", args.typeName, "project types", types);
        }
        element = projects.createProject(solution, args.project, QDir::currentPath(), args.typeName);
        if (args.templateName.isEmpty() && args.typeName == u"Executable") {
            // The C library's input and output as the IDE's new executables have them (its
            // project templates): the debug I/O library over the memory-poll channel. The
            // -property settings, in the configuration built, come before these.
            for (const auto &[name, value] : {std::pair{"link_IOLibraryName", "debug"},
                                              std::pair{"linker_DebugIO_enabled", "Yes"},
                                              std::pair{"arm_link_debugio_type", "Memory Poll"}})
                projects.setProperty(element, QString::fromLatin1(name), QStringLiteral("Common"),
                                     QString::fromLatin1(value), false);
        }
        if (!args.templateName.isEmpty()) {
            writePackageStartingLists();
            ProjectTemplates templates;
            XMLElement *found = templates.findTemplate(args.templateName);
            if (!found)
                cantFind("template", args.templateName, "installed templates", templates.listTemplates());
            templates.createProjectFromTemplate(solution, element, found);
        }
        for (const QString &name : std::as_const(args.files)) {
            // A file the template already added (its main.c) is built once, not linked twice.
            if (projects.containsFile(element, Path(QDir::current().absoluteFilePath(name))))
                continue;
            auto *file = new ProjectElement(QStringLiteral("file"));
            element->appendChild(file);
            file->setFileName(name, false);
        }
        if (!args.properties.isEmpty()) {
            std::unique_ptr<PropertyValueList> applicable(projects.applicableSettingsFor(element, args.config));
            for (const QString &entry : std::as_const(args.properties)) {
                const qsizetype equals = entry.indexOf(QLatin1Char('='));
                const QString name = equals < 0 ? entry : entry.left(equals);
                const QString value = equals < 0 ? QString() : entry.mid(equals + 1);
                bool found = false;
                for (qsizetype i = 0; applicable && i < applicable->size() && !found; ++i)
                    found = applicable->at(i)->propertyClass()->saveName() == name;
                if (!found) {
                    std::printf("can't find property '%s' supported properties:\n", name.toLocal8Bit().constData());
                    for (qsizetype i = 0; applicable && i < applicable->size(); ++i)
                        std::printf("%s=%s\n", applicable->at(i)->propertyClass()->saveName().toLocal8Bit().constData(),
                                    applicable->at(i)->propertyValue().toLocal8Bit().constData());
                    std::fflush(stdout);
                    std::exit(1);
                }
                projects.setProperty(element, name, args.config, value, false);
            }
        }
        projects.loadedSolution();
    }

    // The solution's documents are gone: the build's own allocations take their blocks' memory.
    Pool::freeReleasedBlocks();

    const QStringList configurations = projects.configurations(element, 4);
    if (!configurations.contains(args.config))
        cantFind("configuration", args.config, "supported configurations", configurations);

    DravoBuildBuilder builder(args.echo, args.show, args.noStderr, nullptr);
    const int result = rules.build(element, args.config, &builder, flags, true, args.batch);
    std::fflush(stdout);
    int errors = builder.getErrorCount();
    // A build the engine failed without a failed step (a dependency cycle) fails all the same.
    if (errors == 0 && (result == BuildSystem::Failed || result == BuildSystem::Terminated))
        errors = 1;
    const int status = errors != 0 ? 1 : 0;
    if (errors != 0)
        std::fprintf(stderr, "There were %d build errors\n", errors);
    // A plain build that ran nothing leaves its answer for the executable to give next time.
    // One that ran commands checks itself once more, printing nothing, as the next start would:
    // that check's answer is the one left. Whatever it finds, this build's status stands. A
    // rebuild is recorded as the plain start (dravoProgramBody): its check once more forces
    // nothing, as that start's would not, and only that check leaves an answer.
    if (status == 0 && builder.ranCommands() && ConsultedFiles::recheck()) {
        bool upToDate = false;
        try {
            DravoBuildBuilder again(args.echo, args.show, args.noStderr, nullptr);
            const int checked =
                rules.build(element, args.config, &again, flags & ~BuildSystem::Force, true, args.batch);
            upToDate = checked != BuildSystem::Failed && checked != BuildSystem::Terminated
                && again.getErrorCount() == 0 && !again.ranCommands();
        } catch (...) {
        }
        ConsultedFiles::finish(upToDate);
    } else {
        ConsultedFiles::finish(!args.rebuild && status == 0 && !builder.ranCommands());
    }
    // The settings are not saved (see parseArguments): they too are only memory by now.
    exitWithoutTeardown(status);
    return status;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The help needs none of the set-up below.
    if (argc < 2) {
        printHelp();
        return 0;
    }
    // Before the start-up sets anything: the stamp holds the environment the executable sees.
    // A rebuild is recorded as the same start without "-rebuild": the answer it leaves (its
    // check once more, after the steps) is that start's.
    std::vector<char *> plain = plainStart(argc, argv);
    const bool rebuilding = int(plain.size()) != argc;
    ConsultedFiles::start(int(plain.size()), plain.data(), plainBuildOptions);
    ProgramStartup startup(argc, argv);
    const int status = runCatchingBuildErrors([&] {
        ErrorReporter reporter(argv[0]);
        report = &reporter;
        DravoBuildArgParse args;
        args.parseArguments(argc, argv, startup);
        // -echo shows the command lines of the steps that run, and a no-op runs none: its answer
        // is the plain start's bytes, kept under its own arguments.
        if (args.show || (args.rebuild && !rebuilding) || args.clean || args.file.isEmpty()
            || !args.templateName.isEmpty() || !args.typeName.isEmpty())
            ConsultedFiles::stop();
        const int status = run(args);
        report = nullptr;
        return status;
    });
    // A run that ended in an error left no answer to replay.
    ConsultedFiles::finish(false);
    return status;
}
