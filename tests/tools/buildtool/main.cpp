// buildtool SOLUTION [-config NAME] [-rebuild|-clean|-export] [-quiet] [-arm]
//
// Builds the solution file (a .wzp file as the IDE writes it, read by the project model) in the
// configuration (default "Debug") with the stand-in tool chain, printing every call the engine
// makes of the step runner and then the build's result ("Build up to date", "Build complete",
// ...). -export runs nothing and prints the build's steps as a bash script instead.
// The tool is DRAVO_FAKETOOL (default: the one in the source tree) and it logs to
// DRAVO_FAKETOOL_LOG (default: tool.log beside the solution). Exit status 0 unless the build
// failed or was terminated, 2 for a usage error. With -arm the ARM rules build instead, with
// the tool-chain root and the target libraries of the build tree ($(OmbrelDir) is
// DRAVO_OMBREL_DIR, default the build tree).
#include "FakeToolchainSupport.h"

#include "foundation/MacroSystem.h"
#include "toolchain/ARMBuildSystem.h"

#include "programs/launcher/ProgramBody.h"
#include "project/ProjectSystem.h"
#include "project/SolutionFile.h"
#include "tests/tools/buildtool/Usage.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int dravoProgramBody(int argc, char **argv)
{
    if (argc < 2)
        return usage("no solution named");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString solution, configuration = QStringLiteral("Debug");
    int flags = 0;
    bool exporting = false;
    bool arm = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"-config") {
            if (++i >= args.size())
                return usage("-config needs a name");
            configuration = args[i];
        } else if (a == u"-rebuild") {
            flags |= BuildSystem::Clean | BuildSystem::Force;
        } else if (a == u"-clean") {
            flags |= BuildSystem::Clean | BuildSystem::Force | BuildSystem::NoExecution;
        } else if (a == u"-export") {
            exporting = true;
            flags |= BuildSystem::Force | BuildSystem::Quiet;
        } else if (a == u"-arm") {
            arm = true;
        } else if (a == u"-quiet") {
            flags |= BuildSystem::Quiet;
        } else if (a.startsWith(u'-') || !solution.isEmpty()) {
            return usage(qPrintable("unexpected argument " + a));
        } else {
            solution = a;
        }
    }
    if (solution.isEmpty())
        return usage("no solution named");

    const QString tool = qEnvironmentVariable("DRAVO_FAKETOOL", QStringLiteral(DRAVO_FAKETOOL));
    const QString log = qEnvironmentVariable("DRAVO_FAKETOOL_LOG",
                                             QFileInfo(solution).absolutePath() + QStringLiteral("/tool.log"));
    std::unique_ptr<FakeWorkspace> made;
    if (arm) {
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"),
                                    qEnvironmentVariable("DRAVO_OMBREL_DIR", QStringLiteral(DRAVO_BINARY_DIR)),
                                    QString());
        made = std::make_unique<FakeWorkspace>(std::make_unique<ARMBuildSystem>(QStringList{QStringLiteral("elf")}));
    } else {
        made = std::make_unique<FakeWorkspace>(tool, log);
    }
    FakeWorkspace &workspace = *made;
    try {
        workspace.projects->loadSolution(QFileInfo(solution).absoluteFilePath());
    } catch (const SolutionLoadError &e) {
        std::fprintf(stderr, "buildtool: %s\n", qPrintable(e.text()));
        return 1;
    }
    workspace.projects->loadedSolution();
    ProcessBuilder builder;
    builder.echo = !exporting;
    builder.exporting = exporting;
    const int result = workspace.buildRules()->build(workspace.projects->solutionElement(), configuration, &builder, flags,
                                              true, false);
    if (exporting) {
        std::fputs("#!/bin/bash\nset -e\n", stdout);
        for (const QString &line : builder.script)
            std::printf("%s\n", line.toLocal8Bit().constData());
    } else {
        std::printf("%s\n", qPrintable(BuildSystem::resultText(result)));
    }
    made.reset();
    return result == BuildSystem::Failed || result == BuildSystem::Terminated ? 1 : 0;
}
