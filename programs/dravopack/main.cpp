// dravopack: makes and maintains package files (create, remove, replace, list, extract, output
// members) and writes packaged solutions.
#include "buildsystem/BuildServicesScope.h"
#include "foundation/ArgParse.h"
#include "foundation/FileCopier.h"
#include "foundation/MacroSystem.h"
#include "foundation/PackageMaintainer.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "foundation/UserData.h"
#include "programs/dravopack/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "project/SolutionFile.h"
#include "properties/EnvironmentSettings.h"
#include "toolchain/ARMBuildSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Thrown where the program ends at once with the status it carries.
struct EndProgram {
    int status;
};

class HarArgParse : public ArgParse
{
public:
    explicit HarArgParse(PackageMaintainer &maintainer) : m_maintainer(maintainer)
    {
        onOptionCall("-c", &HarArgParse::copt, 1);
        onOptionCall("-d", &HarArgParse::dopt, 1);
        onOptionCall("-a", &HarArgParse::dopt, 1);
        onOptionCall("-r", &HarArgParse::ropt, 1);
        onOptionCall("-t", &HarArgParse::topt, 1);
        onOptionCall("-x", &HarArgParse::xopt, 1);
        onOptionCall("-f", &HarArgParse::fopt, 1);
        onOptionSetFlag("-wzr", &packagedSolutionMode, 1);
        onOptionSetFlag("-v", &verbose, 1);
        onOptionCall("-V", &HarArgParse::showVersion, 1);
    }

    void parseArgs(int argc, char **argv) { parse(argc - 1, argv + 1, 1); }

    int operationMode = PackageMaintainer::List;
    bool packagedSolutionMode = false;
    bool verbose = false;
    QString packageName;
    QString outputName;

protected:
    // The mode in force when an argument is met decides where it goes, so mode options come
    // first: the first argument names the package, and either each later one replaces the
    // output name or names files to add, replace or remove.
    void onArgument(const char *argument) override
    {
        const QString text = QString::fromLocal8Bit(argument);
        if (packagedSolutionMode || operationMode == PackageMaintainer::Extract
            || operationMode == PackageMaintainer::Output) {
            if (packageName.isNull())
                packageName = text;
            else
                outputName = text;
        } else if (packageName.isNull()) {
            packageName = outputName = text;
        } else if (!m_maintainer.addArgument(text)) {
            throw EndProgram{0};
        }
    }

private:
    void copt(const char *, const char *) { operationMode = PackageMaintainer::Create; }
    void dopt(const char *, const char *) { operationMode = PackageMaintainer::Remove; }
    void ropt(const char *, const char *) { operationMode = PackageMaintainer::Replace; }
    void topt(const char *, const char *) { operationMode = PackageMaintainer::List; }
    void xopt(const char *, const char *) { operationMode = PackageMaintainer::Extract; }
    void fopt(const char *, const char *) { operationMode = PackageMaintainer::Output; }
    void showVersion(const char *, const char *) { RELEASE_printVersionToStdout(kTitle); }

    PackageMaintainer &m_maintainer;
};

// The package system's macros for the packages directory: PackagesDir and, below it,
// TargetsDir and SamplesDir.
void setupPackageMacros(MacroSystem &macros, const QString &packagesDir)
{
    const QString directory = macros.replaceMacros({}, packagesDir, true, true);
    macros.setSystemMacroPath(QStringLiteral("PackagesDir"), Path(directory), QString());
    macros.setSystemMacroPath(QStringLiteral("TargetsDir"), Path(directory + QStringLiteral("/targets")), QString());
    macros.setSystemMacroPath(QStringLiteral("SamplesDir"), Path(directory + QStringLiteral("/samples")), QString());
}

int packageSolution(MacroSystem &macros, ErrorReporter &reporter, const QString &solutionName, QString outputName)
{
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    setupDefaultSystemMacros(QTx::rootDirectory());
    setupPackageMacros(macros, QStringLiteral("$(OmbrelUserDir)/packages"));

    EnvironmentSettings settings;
    environment = &settings;
    settings.setSaveSettings(false);
    settings.createEntries();
    BuildServicesScope world;
    ARMProjectSystem &projects = world.makeProjects<ARMProjectSystem>();
    world.makeRules<ARMBuildSystem>(QStringList());

    const QFileInfo solution(solutionName);
    if (outputName.isNull())
        outputName = solution.fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".wzr");
    // The solution file itself must never be the output: writing the package over it would
    // lose the solution.
    if (outputName == solutionName || FileCopier::sameFile(outputName, solutionName)) {
        reporter.error() << "can't write the packaged solution over the solution file "
                         << solutionName.toLocal8Bit().constData() << std::endl;
        return 1;
    }
    try {
        projects.loadSolution(solution.absoluteFilePath());
    } catch (const SolutionLoadError &error) {
        // The solution as it was named on the command line, not its absolute path.
        QString text = error.text();
        if (error.subject == solution.absoluteFilePath())
            text = solutionName + error.message;
        std::fprintf(stderr, "%s: %s\n", reporter.programName.c_str(), text.toLocal8Bit().constData());
        return 1;
    }
    const QString description = solution.path() + QLatin1Char('/') + solution.fileName().section(QLatin1Char('.'), 0, 0)
        + QStringLiteral("_package.xml");
    const auto result = projects.packageSolution(projects.solutionElement(), outputName,
                                                 QFileInfo::exists(description) ? description : QString());
    if (!result.ok) {
        reporter.fatal() << result.error.toLocal8Bit().constData() << std::endl;
        return 1;
    }
    return 0;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The usage needs none of the set-up below (the executable shows it without the body).
    if (argc < 2) {
        printUsage();
        return 0;
    }
    QCoreApplication app(argc, argv);
    MacroSystem macros;
    macroSystem = &macros;
    ErrorReporter reporter(argv[0]);
    report = &reporter;

    PackageMaintainer maintainer(reporter, stdout);
    HarArgParse parser(maintainer);
    try {
        parser.parseArgs(argc, argv);
    } catch (const EndProgram &end) {
        return end.status;
    }
    maintainer.verbose = parser.verbose;
    if (parser.verbose)
        RELEASE_printVersionToStdout(kTitle);
    if (parser.packageName.isNull())
        return 0;
    if (parser.packagedSolutionMode)
        return packageSolution(macros, reporter, parser.packageName, parser.outputName);
    return maintainer.run(PackageMaintainer::Mode(parser.operationMode), parser.packageName, parser.outputName);
}
