// Find in files over large real trees (/usr/include and the Qt 6 headers, thousands of files):
// a literal and a regular-expression search through the folder-tree scope, with a sink that
// only counts, beside ripgrep (rg -F --column -n) and GNU grep (grep -rn) on the same files.
// Both tools run as whole processes, so their start-up is in their figures.
//
// Anchors: the engine within 10 times ripgrep and 3 times grep.
#include "bench/BenchMain.h"

#include "ide/history/core/FindInFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace {

struct CountingSink : FindInFilesSink
{
    void addResult(const findinfiles::FindResult &) override { ++results; }
    long results = 0;
};

const char *const trees[] = {"/usr/include", "/usr/include/x86_64-linux-gnu/qt6"};

void setup(benchmark::State &state, FindParameters &p, const char *text, bool regex)
{
    p.choice = findinfiles::FolderTree;
    p.findText = QString::fromLatin1(text);
    p.flags = FindParameters::MatchCase | (regex ? quint32(FindParameters::RegularExpression) : 0u);
    p.lookIn = QString::fromLatin1(trees[state.range(0)]);
    p.fileTypes = QStringLiteral("*.h *.hpp *.c");
    state.SetLabel(trees[state.range(0)]);
}

void engine(benchmark::State &state, const char *text, bool regex)
{
    FindParameters p;
    setup(state, p, text, regex);
    long results = 0;
    for (auto _ : state) {
        CountingSink sink;
        FindInFilesSearch search(nullptr, &sink);
        search.run(p);
        results = sink.results;
    }
    state.counters["lines"] = double(results);
}

void tool(benchmark::State &state, const char *program, QStringList args, const char *text)
{
    FindParameters p;
    setup(state, p, text, false);
    args << QString::fromLatin1(text) << p.lookIn;
    long lines = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QString::fromLatin1(program), args);
        process.waitForFinished(-1);
        lines = process.readAllStandardOutput().count('\n');
    }
    state.counters["lines"] = double(lines);
}

const QStringList rgGlobs{QStringLiteral("-g"), QStringLiteral("*.h"), QStringLiteral("-g"), QStringLiteral("*.hpp"),
                          QStringLiteral("-g"), QStringLiteral("*.c"), QStringLiteral("-g"), QStringLiteral("!.*"),
                          QStringLiteral("-L"), QStringLiteral("--no-ignore"), QStringLiteral("-j1"),
                          QStringLiteral("--column"), QStringLiteral("-n"), QStringLiteral("--no-heading"),
                          QStringLiteral("-e")};
const QStringList grepIncludes{QStringLiteral("-rn"), QStringLiteral("--include=*.h"), QStringLiteral("--include=*.hpp"),
                               QStringLiteral("--include=*.c"), QStringLiteral("-e")};

void BM_EngineLiteral(benchmark::State &s) { engine(s, "size_t", false); }
void BM_RipgrepLiteral(benchmark::State &s) { tool(s, "rg", QStringList{QStringLiteral("-F")} + rgGlobs, "size_t"); }
void BM_GrepLiteral(benchmark::State &s) { tool(s, "grep", QStringList{QStringLiteral("-F")} + grepIncludes, "size_t"); }
void BM_EngineRegex(benchmark::State &s) { engine(s, "Q[A-Z][a-z]+List", true); }
void BM_RipgrepRegex(benchmark::State &s) { tool(s, "rg", rgGlobs, "Q[A-Z][a-z]+List"); }
void BM_GrepRegex(benchmark::State &s) { tool(s, "grep", QStringList{QStringLiteral("-E")} + grepIncludes, "Q[A-Z][a-z]+List"); }

} // namespace

// ripgrep on one thread (-j1), as the engine runs on the GUI thread.
BENCHMARK(BM_EngineLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

DRAVO_BENCHMARK_QT_MAIN()
