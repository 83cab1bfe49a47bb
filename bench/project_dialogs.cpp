// The project manager's Dependencies view over 200 projects in a chain (each checks every other
// project for a cycle; goal: under 200 ms to show the view), and one keystroke of the project
// open dialog over "Files in Solution" with 20,000 files (goal: under 50 ms a keystroke),
// beside find | grep over the same files.
#include "ide/dialogs/ProjectManagerDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/explorer/gui/PropertyListView.h"

#include "bench/BenchGuiMain.h"
#include "bench/ScratchDirectory.h"
#include "buildsystem/BuildServicesScope.h"
#include "foundation/UserData.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "properties/EnvironmentSettings.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// Times two dialogs of the project manager against generated solutions, and a shell pipeline as a
// yardstick for the second. One World holds the settings, the build services and the project
// system for all benchmarks, and it has one solution open at a time: chain() and solutionFiles()
// each close the current one before they create their own. chain() builds its solution anew at
// each call, while solutionFiles() does so only at its first call and afterwards just returns the
// path. The chain benchmark therefore has to stay registered ahead of those that use the files.
struct World
{
    World()
    {
        const QString root = QString::fromStdString(bench::scratchDirectory("dravo-project-dialogs"));
        // Members are constructed before this body runs, so only what happens from here on,
        // createEntries() included, sees the scratch user directory.
        setRootUserDataDir(root + QStringLiteral("/user"));
        environment = &settings;
        settings.createEntries();
        settings.setSaveSettings(false);
        projects = &scope.makeProjects<ARMProjectSystem>();
        scope.makeRules<ARMBuildSystem>(QStringList());
        directory = root;
    }
    // Declared before scope, so the settings are destroyed after the build services.
    EnvironmentSettings settings;
    BuildServicesScope scope;
    ARMProjectSystem *projects = nullptr;
    QString directory;
};

World &world()
{
    // Built at the first call, which comes from inside a benchmark and not from static
    // initialisation, then shared until the process exits.
    static World w;
    return w;
}

// 200 projects, each depending on the one before it.
ProjectElement *chain()
{
    World &w = world();
    w.projects->closeSolution();
    ProjectElement *solution = w.projects->createSolution(QStringLiteral("chain"), w.directory);
    for (int i = 0; i < 200; ++i) {
        // Zero-padded to three digits: p000 to p199.
        ProjectElement *p = w.projects->createProject(solution, QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                                                      w.directory, QStringLiteral("Executable"));
        // p000 has no predecessor; p001 names p000, and so on up to p199, which names p198.
        if (i)
            w.projects->setProperty(p, QStringLiteral("project_dependencies"), QStringLiteral("Common"),
                                    QStringLiteral("p%1").arg(i - 1, 3, 10, QLatin1Char('0')), false);
    }
    // The middle of the chain: p100 depends, directly or through others, on the 100 projects p000
    // to p099, and the 99 projects p101 to p199 depend on it, so a dependency on one of those
    // would close a cycle.
    return w.projects->findProject(solution, QStringLiteral("p100"));
}

void BM_DependenciesViewOf200ChainedProjects(benchmark::State &state)
{
    // Outside the timed loop, though the library may call this function several times while it
    // settles the iteration count, and each call rebuilds the chain.
    ProjectElement *middle = chain();
    ProjectOutlineListView::setSelectedElementSource([middle] { return middle; });
    for (auto _ : state) {
        // Construction, reject() and destruction are all in the measured time.
        ProjectManagerDialog d(nullptr, middle, true, ProjectManagerDialog::Dependencies);
        benchmark::DoNotOptimize(d.settingsList()->topLevelItemCount());
        d.reject();
    }
    // The lambda holds a pointer into the chain solution, which the next closeSolution() ends, so
    // the source must not outlive this function.
    ProjectOutlineListView::setSelectedElementSource(nullptr);
}
BENCHMARK(BM_DependenciesViewOf200ChainedProjects)->Unit(benchmark::kMillisecond);

// One solution whose project holds 20,000 files that exist on disk.
QString solutionFiles()
{
    // Serves as both the result and the mark that the files have been made.
    static QString tree;
    if (!tree.isEmpty())
        return tree;
    World &w = world();
    w.projects->closeSolution();
    tree = w.directory + QStringLiteral("/tree");
    ProjectElement *solution = w.projects->createSolution(QStringLiteral("files"), w.directory);
    ProjectElement *project = w.projects->createProject(solution, QStringLiteral("big"), w.directory,
                                                        QStringLiteral("Executable"));
    const char *stems[] = {"gpio", "uart", "timer", "adc", "dma", "spi", "i2c", "rcc", "flash", "nvic"};
    for (int i = 0; i < 20000; ++i) {
        // 500 files to a directory, d0 to d39. File 501 becomes d1/uart_501.c, since 501 / 500 is
        // 1 and 501 % 10 picks the second stem.
        const QString dir = tree + QStringLiteral("/d%1").arg(i / 500);
        // True for the first file of each directory, so the directory exists before a file is
        // opened in it; mkpath also makes the tree directory above it.
        if (i % 500 == 0)
            QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/%1_%2.c").arg(QString::fromLatin1(stems[i % 10])).arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("int x;\n");
        w.projects->addFile(project, path, false);
    }
    return tree;
}

void BM_ProjectOpenKeystrokeOver20000Files(benchmark::State &state)
{
    solutionFiles();
    ProjectOpenDialog d(nullptr, Where::SolutionFiles);
    // The texts alternate, so each setText really changes the text. The time is a mean over
    // narrowing to the longer text and widening back to the shorter.
    const QString typed[] = {QStringLiteral("uart_1"), QStringLiteral("uart_12")};
    int key = 0;
    for (auto _ : state)
        d.searchBox()->lineEdit()->setText(typed[key++ & 1]);
    // Read after the loop, so the counters describe the last text set: "uart_1" after an odd
    // number of iterations, "uart_12" after an even one.
    state.counters["rows"] = d.listView()->topLevelItemCount();
    state.counters["entries"] = double(d.store().matches().size());
}
BENCHMARK(BM_ProjectOpenKeystrokeOver20000Files)->Unit(benchmark::kMillisecond);

// Every entry kept, the worst keystroke: an empty text matches all 20,000 entries (the list
// shows the first ProjectOpenDialog::maxRows and a note of the rest).
void BM_ProjectOpenAllRowsOf20000Files(benchmark::State &state)
{
    solutionFiles();
    ProjectOpenDialog d(nullptr, Where::SolutionFiles);
    const QString typed[] = {QString(), QStringLiteral(" ")};
    int key = 0;
    for (auto _ : state)
        d.searchBox()->lineEdit()->setText(typed[key++ & 1]);
    state.counters["rows"] = d.listView()->topLevelItemCount();
}
BENCHMARK(BM_ProjectOpenAllRowsOf20000Files)->Unit(benchmark::kMillisecond);

void BM_FindGrepOver20000Files(benchmark::State &state)
{
    const QString tree = solutionFiles();
    for (auto _ : state) {
        QProcess p;
        // The second "sh" becomes $0 and the tree $1, which is quoted so a path with spaces stays
        // one argument. uart files have numbers ending in 1, so grep counts 111 names: 121, ten
        // from 1201 to 1291 and a hundred from 12001 to 12991.
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f | grep -c uart_12"),
                                      QStringLiteral("sh"), tree});
        // -1 waits without a limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}
BENCHMARK(BM_FindGrepOver20000Files)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
