// A build that prints 100,000 diagnostic lines: the IDE's rebuild of the active project
// (main window, step runner, build log with the GCC parser, offscreen) beside the same
// commands, as the window exports them, run by the shell with the output read from a pipe the
// way a terminal reads it. The goal is the IDE within 1.5 times the shell's time.
#include "BenchGuiMain.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "project/ARMProjectSystem.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int diagnosticLines = 100000;

// The explorer's active project, the one the bench built.
struct ActiveProject : mainwindow::WindowPeers
{
    ProjectElement **project = nullptr;
    ProjectElement *activeProjectElement() override { return project ? *project : nullptr; }
};

struct World
{
    World()
    {
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        gui.load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml"));
        guiBuilder = &gui;
        settings = std::make_unique<DravoOmbrelEnvironmentSettings>();
        environment = settings.get();
        dravoOmbrelEnvironmentSettings = settings.get();
        settings->setSaveSettings(false);
        settings->createEntries();
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QStringLiteral(DRAVO_BINARY_DIR), QString());
        scope.makeProjects<ARMProjectSystem>();
        scope.makeRules<ARMBuildSystem>(QStringList());
        log.setParser(new GCCDiagnosticParser());
        ::buildLog = &log;
        window = std::make_unique<ARMDravoOmbrelWindow>();
        window->makeConnections();
        window->setDisplayEnabled(true);
        window->buildConfigurationCombo()->addItem(QStringLiteral("THUMB Debug"));

        // The example with a file of warnings, one line each.
        const QString work = dir.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        const QString from = QStringLiteral(DRAVO_SOURCE_DIR "/examples/hello-cm3");
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            QFile in(from + "/" + name);
            in.open(QIODevice::ReadOnly);
            QByteArray text = in.readAll();
            if (name.endsWith(u".wzp"))
                text.replace("<file file_name=\"main.c\"/>",
                             "<file file_name=\"main.c\"/><file file_name=\"warnings.c\"/>")
                    .replace("project_type=\"Executable\"",
                             "project_type=\"Executable\" c_additional_options=\"-fno-diagnostics-show-caret\"");
            QFile out(work + "/" + name);
            out.open(QIODevice::WriteOnly);
            out.write(text);
        }
        QFile warnings(work + QStringLiteral("/warnings.c"));
        warnings.open(QIODevice::WriteOnly);
        for (int i = 0; i < diagnosticLines; ++i)
            warnings.write(QByteArray("#warning \"diagnostic ") + QByteArray::number(i) + "\"\n");
        warnings.write("int warnings_done;\n");
        warnings.close();
        projects()->loadSolution(work + QStringLiteral("/hello-cm3.wzp"));
        projects()->loadedSolution();
        project = projects()->findProject(projects()->solutionElement(), QStringLiteral("hello"));
        peers.project = &project;
        mainwindow::setWindowPeers(&peers);
        script = window->exportBuildLines(project, false).join(QLatin1Char('\n'));
    }
    ~World()
    {
        mainwindow::setWindowPeers(nullptr);
        window.reset();
        ::actions = nullptr;
        ::buildLog = nullptr;
    }
    ProjectSystem *projects() { return scope.projects(); }

    QTemporaryDir dir;
    GUIBuilder gui;
    std::unique_ptr<DravoOmbrelEnvironmentSettings> settings;
    BuildServicesScope scope;
    BuildLog log;
    std::unique_ptr<ARMDravoOmbrelWindow> window;
    ProjectElement *project = nullptr;
    ActiveProject peers;
    QString script;
};

// Made on first use and kept to the end of the process: the window must not outlive the
// application object, which main destroys before the statics.
World &world()
{
    static World *w = new World;
    return *w;
}

void BM_ShellWithPipe(benchmark::State &state)
{
    World &w = world();
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), w.script});
        shell.waitForStarted();
        QByteArray last;
        while (shell.waitForReadyRead(-1)) {
            last = shell.readAll();
            bytes += last.size();
        }
        shell.waitForFinished(-1);
        if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            // What it said last, so that a broken script is seen.
            std::fprintf(stderr, "%s\n--- the script:\n%s\n", last.right(2000).constData(),
                         qPrintable(w.script));
            state.SkipWithError("the exported script failed");
            break;
        }
    }
    state.counters["output_bytes_per_run"] = double(bytes) / double(state.iterations());
}

void BM_IdeRebuild(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        // Build > Rebuild Project.
        w.window->build(8, false);
    }
    state.counters["diagnostics"] = double(w.log.diagnostics().size());
    state.counters["warnings"] = double(w.log.warnings());
}

} // namespace

BENCHMARK(BM_ShellWithPipe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IdeRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

DRAVO_BENCHMARK_GUI_MAIN()
