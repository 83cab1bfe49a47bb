// Find in Files in its window over a generated tree of about 100 MB (4,000 C sources of 25 KB,
// 16,000 matching lines): the window's own search, results log and all, shown offscreen, timed
// from the request to the end of the search with the event loop running as in the IDE; beside
// it GNU grep (grep -rn) on the same files as a whole process, and the engine alone with a sink
// that only counts.
//
// Anchor: the window within 3 times grep.
#include "bench/BenchGuiMain.h"
#include "bench/ScratchDirectory.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/UserData.h"
#include "ide/history/FindWindow.h"
#include "properties/EnvironmentSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int kFiles = 4000;
constexpr int kLinesPerFile = 500; // about 50 bytes each
constexpr int kMatchesPerFile = 4;

// The tree, made once: sources in 40 folders, every file with a few lines that hold the needle.
const QString &tree()
{
    static const QString root = [] {
        const QString dir = QString::fromStdString(bench::scratchDirectory("dravo-find-window-")) + QStringLiteral("/tree");
        for (int f = 0; f < kFiles; ++f) {
            const QString folder = dir + QStringLiteral("/part%1").arg(f % 40);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/source%1.c").arg(f));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            QByteArray text;
            text.reserve(kLinesPerFile * 52);
            for (int l = 0; l < kLinesPerFile; ++l) {
                if (l % (kLinesPerFile / kMatchesPerFile) == 7)
                    text += "    status = read_register(device, REGISTER_NEEDLE);\n";
                else
                    text += "    value_" + QByteArray::number(l) + " = compute(value_" + QByteArray::number(l + 1)
                            + ", 0x" + QByteArray::number(f * 7 + l, 16) + ");\n";
            }
            file.write(text);
        }
        return dir;
    }();
    return root;
}

FindParameters request()
{
    FindParameters p;
    p.choice = findinfiles::FolderTree;
    p.findText = QStringLiteral("REGISTER_NEEDLE");
    p.flags = FindParameters::MatchCase;
    p.lookIn = tree();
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

void FindWindowSearch(benchmark::State &state)
{
    Settings s;
    tree();
    FindWindow window(QStringLiteral("Find And Replace"), QPixmap(), "FindWindow", nullptr, "$ide_find_window");
    window.resize(420, 720);
    window.show();
    QApplication::processEvents();
    long rows = 0;
    for (auto _ : state) {
        window.findAll(request());
        // What the user sees at the end: the results painted.
        QApplication::processEvents();
        rows = window.search().matches();
    }
    state.counters["matches"] = double(rows);
    state.counters["files"] = double(window.search().filesWithMatches());
}
BENCHMARK(FindWindowSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void EngineAlone(benchmark::State &state)
{
    struct CountingSink : FindInFilesSink
    {
        void addResult(const findinfiles::FindResult &) override { ++results; }
        long results = 0;
    };
    tree();
    long results = 0;
    for (auto _ : state) {
        CountingSink sink;
        FindInFilesSearch search(nullptr, &sink);
        search.run(request());
        results = sink.results;
    }
    state.counters["matches"] = double(results);
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Grep(benchmark::State &state)
{
    tree();
    long lines = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-rn"), QStringLiteral("--include=*.c"), QStringLiteral("--include=*.h"),
                                            QStringLiteral("-F"), QStringLiteral("-e"), QStringLiteral("REGISTER_NEEDLE"), tree()});
        grep.waitForFinished(-1);
        lines = grep.readAllStandardOutput().count('\n');
    }
    state.counters["matches"] = double(lines);
}
BENCHMARK(Grep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
