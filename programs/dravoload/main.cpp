// dravoload: loads a program into a target, and serves and debugs it from the console.
#include "buildsystem/BuildServicesScope.h"
#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "foundation/ArgParse.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "loader/System.h"
#include "programs/buildrunner/CommandLineBuild.h"
#include "programs/launcher/ProgramBody.h"
#include "project/ARMProjectSystem.h"
#include "project/SolutionFile.h"
#include "toolchain/ARMBuildSystem.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

int dravoProgramBody(int argc, char **argv)
{
    // Without arguments the program only shows its usage, which needs none of the set-up below.
    if (argc < 2) {
        System::printUsage("Loader");
        std::fflush(stdout);
        return 0;
    }
    MacroSystem macros;
    macroSystem = &macros;
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    ErrorReporter reporter(argv[0]);
    report = &reporter;
    installElfDwarfLoadFileFactory();
    System &system = System::instance();
    system.programName = "Loader";
    std::unique_ptr<BuildServicesScope> world;
    system.createProjectAndBuildSystems = [&] {
        world = std::make_unique<BuildServicesScope>();
        world->makeProjects<ARMProjectSystem>();
        world->makeRules<ARMBuildSystem>(QStringList());
    };
    system.setupPackageMacros = setupPackageMacros;
    int status = 1;
    try {
        status = system.exec(argc, argv);
    } catch (const HException &e) {
        QString text = e.message();
        text.replace(QLatin1String("<p>"), QLatin1String("\n"));
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n\n", text.toLocal8Bit().constData());
        status = 1;
    } catch (const OmbrelCancelException &) {
        status = 0;
    } catch (const SolutionLoadError &e) {
        std::fflush(stdout);
        if (e.hasPosition)
            std::fprintf(stderr, "load error: bad XML file - %s\n\n", e.located().toLocal8Bit().constData());
        else
            std::fprintf(stderr, "load error: %s%s\n\n", e.subject.toLocal8Bit().constData(),
                         e.message.toLocal8Bit().constData());
        status = 1;
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: abnormal program termination\n");
        status = 1;
    }
    std::fflush(stdout);
    // The singletons live to the end of the process; nothing is torn down on the way out.
    std::exit(status);
}
