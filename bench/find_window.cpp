// Find in Files in its window, the window's own search, results log and all, shown offscreen and
// timed from the request to the end of the search with the event loop running as in the IDE,
// beside GNU grep (grep -rn) on the same files as a whole process, over three trees:
// - a generated tree of about 100 MB (4,000 C sources of 25 KB, 16,000 matching lines), where
//   the engine alone with a sink that only counts is timed too;
// - a generated small tree (571 sources, 80 matching lines in 20 of them);
// - the system's /usr/include (about 9,000 headers) for a common name.
// Stop: a search of /usr/include for a text on almost every line, stopped a fifth of a second
// in; stop_ms is the time from the Stop to the search's end.
//
// Anchor: the window within 3 times grep on each tree (aim: 2 times).
//
// For a run with the window and grep in turn (A B A B):
//   bench_find_window --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "bench/BenchGuiMain.h"
#include "bench/ScratchDirectory.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/UserData.h"
#include "ide/history/FindWindow.h"
#include "properties/EnvironmentSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// A tree of C sources in 40 folders of the scratch folder's sub-folder name: files of
// linesPerFile lines of about 50 bytes, of which the first matchingFiles hold matchesPerFile
// lines with the needle.
QString makeTree(const char *name, int files, int linesPerFile, int matchingFiles, int matchesPerFile)
{
    const QString dir = QString::fromStdString(bench::scratchDirectory("dravo-find-window-")) + QLatin1Char('/')
                        + QLatin1String(name);
    for (int f = 0; f < files; ++f) {
        const QString folder = dir + QStringLiteral("/part%1").arg(f % 40);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/source%1.c").arg(f));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        QByteArray text;
        text.reserve(linesPerFile * 52);
        for (int l = 0; l < linesPerFile; ++l) {
            if (f < matchingFiles && l % (linesPerFile / matchesPerFile) == 7)
                text += "    status = read_register(device, REGISTER_NEEDLE);\n";
            else
                text += "    value_" + QByteArray::number(l) + " = compute(value_" + QByteArray::number(l + 1) + ", 0x"
                        + QByteArray::number(f * 7 + l, 16) + ");\n";
        }
        file.write(text);
    }
    return dir;
}

const QString &largeTree()
{
    static const QString root = makeTree("large", 4000, 500, 4000, 4);
    return root;
}

const QString &smallTree()
{
    static const QString root = makeTree("small", 571, 80, 20, 4);
    return root;
}

const QString systemHeaders = QStringLiteral("/usr/include");

FindParameters request(const QString &folder, const QString &text)
{
    FindParameters p;
    p.choice = findinfiles::FolderTree;
    p.findText = text;
    p.flags = FindParameters::MatchCase;
    p.lookIn = folder;
    p.fileTypes = QStringLiteral("C Files (*.c *.h)");
    return p;
}

struct Settings
{
    Settings()
    {
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
    }
    ~Settings() { environment = nullptr; }
    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
};

// The window as the IDE shows it, with the event loop between files.
struct ShownWindow
{
    ShownWindow()
        : window(QStringLiteral("Find And Replace"), QPixmap(), "FindWindow", nullptr, "$ide_find_window")
    {
        window.resize(420, 720);
        window.show();
        QApplication::processEvents();
    }
    Settings settings;
    FindWindow window;
};

void WindowSearch(benchmark::State &state, const QString &folder, const QString &text)
{
    ShownWindow shown;
    for (auto _ : state) {
        shown.window.findAll(request(folder, text));
        while (shown.window.running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // What the user sees at the end: the results painted.
        QApplication::processEvents();
    }
    state.counters["matches"] = double(shown.window.search().matches());
    state.counters["files"] = double(shown.window.search().filesWithMatches());
}

void Grep(benchmark::State &state, const QString &folder, const QString &text)
{
    long lines = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-rn"), QStringLiteral("--include=*.c"),
                                            QStringLiteral("--include=*.h"), QStringLiteral("-F"), QStringLiteral("-e"),
                                            text, folder});
        grep.waitForFinished(-1);
        lines = grep.readAllStandardOutput().count('\n');
    }
    state.counters["matches"] = double(lines);
}

void FindWindowSearch(benchmark::State &state)
{
    WindowSearch(state, largeTree(), QStringLiteral("REGISTER_NEEDLE"));
}
BENCHMARK(FindWindowSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void EngineAlone(benchmark::State &state)
{
    struct CountingSink : FindInFilesSink
    {
        void addResult(const findinfiles::FindResult &) override { ++results; }
        long results = 0;
    };
    largeTree();
    long results = 0;
    for (auto _ : state) {
        CountingSink sink;
        FindInFilesSearch search(nullptr, &sink);
        search.run(request(largeTree(), QStringLiteral("REGISTER_NEEDLE")));
        results = sink.results;
    }
    state.counters["matches"] = double(results);
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void GrepLarge(benchmark::State &state)
{
    Grep(state, largeTree(), QStringLiteral("REGISTER_NEEDLE"));
}
BENCHMARK(GrepLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void FindWindowSmallTree(benchmark::State &state)
{
    WindowSearch(state, smallTree(), QStringLiteral("REGISTER_NEEDLE"));
}
BENCHMARK(FindWindowSmallTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void GrepSmallTree(benchmark::State &state)
{
    Grep(state, smallTree(), QStringLiteral("REGISTER_NEEDLE"));
}
BENCHMARK(GrepSmallTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void FindWindowSystemHeaders(benchmark::State &state)
{
    WindowSearch(state, systemHeaders, QStringLiteral("printf"));
}
BENCHMARK(FindWindowSystemHeaders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void GrepSystemHeaders(benchmark::State &state)
{
    Grep(state, systemHeaders, QStringLiteral("printf"));
}
BENCHMARK(GrepSystemHeaders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Stop pressed while the window lists a result for almost every line of /usr/include: the
// time from the press to the window's end of the search.
void FindWindowStop(benchmark::State &state)
{
    ShownWindow shown;
    double stopMs = 0;
    for (auto _ : state) {
        QElapsedTimer stopped;
        QTimer::singleShot(200, &shown.window, [&] {
            stopped.start();
            shown.window.stopFind();
        });
        shown.window.findAll(request(systemHeaders, QStringLiteral("int")));
        while (shown.window.running())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stopMs = stopped.isValid() ? double(stopped.nsecsElapsed()) / 1e6 : -1;
        QApplication::processEvents();
    }
    state.counters["stop_ms"] = stopMs;
    state.counters["matches"] = double(shown.window.search().matches());
}
BENCHMARK(FindWindowStop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
