// The source navigator and the code outline on the GUI thread, offscreen, beside ctags.
//
// Navigator: one project listing the Qt 6 QtCore, QtGui and QtWidgets headers, /usr/include/*.h
// and the ARM newlib headers (about 1,800 files). BM_NavigatorFirstRefresh is a first show's
// full refresh into a fresh window (wall time, the longest stretch without handling events
// ("longest_block_ms", target 50 ms) and the peak resident memory); BM_NavigatorQuietRefresh is
// a refresh with nothing changed. The anchor BM_CtagsTree runs `ctags -R --languages=C,C++ -f -
// TREE` over a tree of links to the same files, its tags going to the null device (target: the
// first refresh within 3x). Tags are written to standard output because ctags fails with "failed
// to truncate the tag file" once it has written more than a little to -f /dev/null.
//
// Outline: BM_OutlineRebuild switches the outline between two editors on a 10,000-line C file,
// parsing it twice per rebuild as the outline and the documentation preview do (target below
// 100 ms); the anchor BM_CtagsFile runs `ctags -f - FILE` on the same file.
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "ide/editor/CodeEdit.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>

namespace {

QStringList corpus()
{
    QStringList files;
    const QString qt = QStringLiteral("/usr/include/x86_64-linux-gnu/qt6/");
    for (const char *module : {"QtCore", "QtGui", "QtWidgets"})
        for (const QString &name : QDir(qt + QLatin1String(module)).entryList({QStringLiteral("*.h")}, QDir::Files))
            files << qt + QLatin1String(module) + QLatin1Char('/') + name;
    for (const QString &name : QDir(QStringLiteral("/usr/include")).entryList({QStringLiteral("*.h")}, QDir::Files))
        files << QStringLiteral("/usr/include/") + name;
    QDirIterator newlib(QStringLiteral("/usr/include/newlib"), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (newlib.hasNext())
        files << newlib.next();
    files.sort();
    return files;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The main window's side: the active project, and a clock on every turn of the event loop.
class TimingMainWindow : public NavigationMainWindow
{
public:
    ProjectElement *activeProjectElement() const override { return active; }
    QString buildConfiguration() const override { return QStringLiteral("Debug"); }
    void processEventsBusy() override
    {
        longest = std::max(longest, sinceTurn.restart());
        ++turns;
        NavigationMainWindow::processEventsBusy();
    }
    void start()
    {
        longest = 0;
        turns = 0;
        sinceTurn.start();
    }
    void stop() { longest = std::max(longest, sinceTurn.elapsed()); }

    ProjectElement *active = nullptr;
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    int turns = 0;
};

// The corpus as one project of a solution in a temporary directory, and a tree of links to the
// same files for ctags.
class NavigatorWorld
{
public:
    NavigatorWorld()
    {
        macroSystem = &macros;
        projectSystem = &projects;
        setNavigationMainWindow(&mainWindow);
        files = corpus();
        QString xml = QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Bench\" version=\"2\">"
                                     "<project Name=\"Headers\">");
        for (const QString &file : std::as_const(files)) {
            xml += QStringLiteral("<file file_name=\"%1\"/>").arg(file.toHtmlEscaped());
            const QString link = dir.filePath(QStringLiteral("tree") + file);
            QDir().mkpath(QFileInfo(link).path());
            QFile::link(file, link);
        }
        xml += QStringLiteral("</project></solution>\n");
        QFile out(dir.filePath(QStringLiteral("bench.wzp")));
        out.open(QIODevice::WriteOnly);
        out.write(xml.toUtf8());
        out.close();
        projects.loadSolution(out.fileName());
        projects.loadedSolution();
        mainWindow.active = projects.findProject(projects.solutionElement(), QStringLiteral("Headers"));
    }
    ~NavigatorWorld()
    {
        setNavigationMainWindow(nullptr);
        projects.closeSolution();
        projectSystem = nullptr;
        macroSystem = nullptr;
    }
    QString tree() const { return dir.filePath(QStringLiteral("tree")); }

    QTemporaryDir dir;
    MacroSystem macros;
    ProjectSystem projects;
    TimingMainWindow mainWindow;
    QStringList files;
};

NavigatorWorld &navigatorWorld()
{
    static NavigatorWorld world;
    return world;
}

std::unique_ptr<SourceBrowserWindow> makeNavigator()
{
    auto window = std::make_unique<SourceBrowserWindow>(QStringLiteral("Source &Navigator"), QPixmap(),
                                                        QStringLiteral("SourceNavigatorWindow"), nullptr,
                                                        QStringLiteral("$ide_source_navigator"));
    window->resize(320, 600);
    return window;
}

void BM_NavigatorFirstRefresh(benchmark::State &state)
{
    NavigatorWorld &world = navigatorWorld();
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = makeNavigator();
        state.ResumeTiming();
        world.mainWindow.start();
        window->refreshAction()->activate();
        world.mainWindow.stop();
        longest = std::max(longest, world.mainWindow.longest);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = double(world.files.size());
    state.counters["longest_block_ms"] = double(longest);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_NavigatorFirstRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NavigatorQuietRefresh(benchmark::State &state)
{
    NavigatorWorld &world = navigatorWorld();
    auto window = makeNavigator();
    window->refreshAction()->activate();
    qint64 longest = 0;
    for (auto _ : state) {
        world.mainWindow.start();
        window->refreshAction()->activate();
        world.mainWindow.stop();
        longest = std::max(longest, world.mainWindow.longest);
    }
    state.counters["longest_block_ms"] = double(longest);
}
BENCHMARK(BM_NavigatorQuietRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

void runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

void BM_CtagsTree(benchmark::State &state)
{
    const QString tree = navigatorWorld().tree();
    for (auto _ : state)
        runQuietly(QStringLiteral("ctags"), {QStringLiteral("-R"), QStringLiteral("--languages=C,C++"),
                                             QStringLiteral("-f"), QStringLiteral("-"), tree});
}
BENCHMARK(BM_CtagsTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 lines of typical embedded C: includes, macros, a structure, variables, functions with
// bodies and comments.
QString tenThousandLineFile(const QTemporaryDir &dir)
{
    QByteArray text = "/* Peripheral drivers. */\n#include <stdint.h>\n#include \"board.h\"\n\n";
    int lines = 4;
    for (int i = 0; lines < 10000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray block = "#define UART" + n + "_BASE (0x40000000u + " + n + "u * 0x400u)\n"
                                 "typedef struct uart" + n + " { volatile uint32_t data, status, control; } uart" + n + "_t;\n"
                                 "static int uart" + n + "_errors;\n"
                                 "// Sends one byte, waiting while the transmitter is full.\n"
                                 "int uart" + n + "_send(uart" + n + "_t *u, uint8_t byte)\n"
                                 "{\n"
                                 "    while (u->status & 0x20u)\n"
                                 "        ;\n"
                                 "    u->data = byte; /* one byte */\n"
                                 "    return 0;\n"
                                 "}\n"
                                 "\n";
        text += block;
        lines += int(block.count('\n'));
    }
    const QString path = dir.filePath(QStringLiteral("drivers.c"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(text);
    return path;
}

// The documentation preview's own parse of the file, which the generator makes for C sources.
class ParsingDocumentation : public OutlineDocumentation
{
public:
    QString previewDocumentation(int, const Path &file, QTreeWidget *, int) override
    {
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        parser.parseFile(file);
        return QStringLiteral("<p>%1</p>").arg(parser.globalComments().size());
    }
};

void BM_OutlineRebuild(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = tenThousandLineFile(dir);
    ParsingDocumentation documentation;
    setOutlineDocumentation(&documentation);
    OutlineWindow window(QStringLiteral("Code O&utline"), QPixmap(), QStringLiteral("OutlineWindow"), nullptr,
                         QStringLiteral("$ide_outline_window"));
    window.resize(300, 600);
    window.show();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    CodeEdit first(nullptr, Path(path)), second(nullptr, Path(path));
    first.setText(lines);
    second.setText(lines);
    first.setCaret({5000, 0}, true);
    second.setCaret({5000, 0}, true);
    bool toFirst = true;
    for (auto _ : state) {
        window.setActive(toFirst ? &first : &second);
        toFirst = !toFirst;
    }
    state.counters["rows"] = double(window.structureView()->topLevelItemCount());
    window.setActive(nullptr);
    setOutlineDocumentation(nullptr);
}
BENCHMARK(BM_OutlineRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// One parse of the same file into a fresh database, without rows: the part of a rebuild that
// the parser alone takes (a rebuild parses twice).
void BM_OutlineParseOnly(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = tenThousandLineFile(dir);
    for (auto _ : state) {
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        parser.parseFile(Path(path));
    }
}
BENCHMARK(BM_OutlineParseOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CtagsFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = tenThousandLineFile(dir);
    for (auto _ : state)
        runQuietly(QStringLiteral("ctags"), {QStringLiteral("-f"), QStringLiteral("-"), path});
}
BENCHMARK(BM_CtagsFile)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
