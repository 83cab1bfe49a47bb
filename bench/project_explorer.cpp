// The project explorer on a generated solution of 5,000 files in 200 folders, offscreen: opening
// it (loading the file and building the tree), repainting the shown tree with statistics and
// file-count badges, and switching "Statistics Display", which redoes the build marks of the
// whole tree. No outside anchor; the aims are an open below 1 s and a repaint below 16 ms.
#include "bench/BenchGuiMain.h"

#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "buildsystem/BuildSystem.h"
#include "foundation/UserData.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Build rules that compile every file into an object beside it (none is built, so no output
// nodes are made): the build marks ask them for every node.
class Rules : public BuildSystem
{
public:
    QString output(ProjectElement *element, const QString &, bool) override
    {
        element->checkDoFileStuff();
        return element->path().filePath() + QStringLiteral(".o");
    }
    bool mustCompile(ProjectElement *element, const QString &) override { return element->isFile(); }
};

struct Setup
{
    Rules rules;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<EnvironmentSettings> settings;
    ProjectSystem system;

    Setup()
    {
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        settings->projectExplorerStatisticsDisplay->setPropertyValue(QStringLiteral("Yes"));
        settings->projectExplorerCountFiles->setPropertyValue(QStringLiteral("Yes"));
        projectSystem = &system;
        buildSystem = &rules;
        QString xml = QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Large\" version=\"2\">"
                                     "<project Name=\"Board\">\n");
        for (int f = 0; f < 200; ++f) {
            xml += QStringLiteral("<folder Name=\"Folder %1\">").arg(f, 3, 10, QLatin1Char('0'));
            for (int i = 0; i < 25; ++i)
                xml += QStringLiteral("<file file_name=\"src/f%1/unit%2.c\"/>").arg(f).arg(i);
            xml += QStringLiteral("</folder>\n");
        }
        xml += QStringLiteral("</project></solution>\n");
        file = dir.filePath(QStringLiteral("Large.wzp"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(xml.toUtf8());
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

std::unique_ptr<ProjectWindow> openWindow()
{
    Setup &s = setup();
    s.system.loadSolution(s.file);
    auto window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                                  QStringLiteral("ProjectExplorerWindow"), nullptr, QStringLiteral("help"));
    window->resize(360, 900);
    window->showSolution(s.system.solutionElement());
    return window;
}

void BM_OpenSolution(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = openWindow();
        benchmark::DoNotOptimize(window->listView()->topLevelItemCount());
        window.reset();
        setup().system.closeSolution();
    }
}
BENCHMARK(BM_OpenSolution)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State &state)
{
    auto window = openWindow();
    window->show();
    ProjectListView *tree = window->listView();
    tree->setOpen(tree->topLevelItem(0)->child(0), true);
    for (int i = 0; i < 40; ++i)
        tree->setOpen(tree->topLevelItem(0)->child(0)->child(i), i % 2 == 0);
    QImage image(tree->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        tree->viewport()->render(&painter);
    }
    window.reset();
    setup().system.closeSolution();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

void BM_ToggleStatisticsDisplay(benchmark::State &state)
{
    auto window = openWindow();
    EnvironmentPropertyValue *display = setup().settings->projectExplorerStatisticsDisplay;
    bool on = true;
    for (auto _ : state) {
        on = !on;
        display->setPropertyValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    display->setPropertyValue(QStringLiteral("Yes"));
    window.reset();
    setup().system.closeSolution();
}
BENCHMARK(BM_ToggleStatisticsDisplay)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
