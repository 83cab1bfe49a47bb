// Find in files over large real trees (/usr/include and the Qt 6 headers, thousands of files):
// a literal and a regular-expression search through the folder-tree scope, with a sink that
// only counts, beside ripgrep (rg -F --column -n) and GNU grep (grep -rn) on the same files.
// Both tools run as whole processes, so their start-up is in their figures.
//
// Anchors: the engine within 10 times ripgrep and 3 times grep; an alternation of literals over
// /usr/include within 1.5 times grep -nE on the same files (grep -rnE searches fewer: it follows
// no link to a folder). One generated C file of 1 and of 10 MB, a match on
// every fourth line: the expression's time grows with the file's size, not with its square (the
// 10 MB file within 3 times the engine's own literal search of it), beside grep -nE.
#include "bench/BenchMain.h"

#include "ide/history/core/FindInFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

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

// A C file of about `megabytes` MB in a folder of its own (FolderTree over it searches it alone).
const QString &generatedFolder(int megabytes)
{
    static QTemporaryDir dir;
    static QHash<int, QString> folders;
    if (!folders.contains(megabytes)) {
        const QString folder = dir.filePath(QString::number(megabytes));
        QDir().mkpath(folder);
        QByteArray text;
        const qsizetype size = qsizetype(megabytes) << 20;
        for (int i = 0; text.size() < size; ++i) {
            switch (i % 4) {
            case 0: text += "static uint" + QByteArray::number(8 << (i % 3)) + "_t table_" + QByteArray::number(i) + "[4];\n"; break;
            case 1: text += "int function_" + QByteArray::number(i) + "(int a, int b) /* two ints in */\n"; break;
            case 2: text += "{   return a + b * table_" + QByteArray::number(i - 2) + "[a & 3]; /* the sum */\n"; break;
            default: text += "}   /* end of the function body, then a blank */\n"; break;
            }
        }
        QFile f(folder + QStringLiteral("/big.c"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        folders.insert(megabytes, folder);
    }
    return folders[megabytes];
}

void engineOnFile(benchmark::State &state, const char *text, bool regex)
{
    FindParameters p;
    p.choice = findinfiles::FolderTree;
    p.findText = QString::fromLatin1(text);
    p.flags = FindParameters::MatchCase | (regex ? quint32(FindParameters::RegularExpression) : 0u);
    p.lookIn = generatedFolder(int(state.range(0)));
    p.fileTypes = QStringLiteral("*.c");
    long results = 0;
    for (auto _ : state) {
        CountingSink sink;
        FindInFilesSearch search(nullptr, &sink);
        search.run(p);
        results = sink.results;
    }
    state.counters["lines"] = double(results);
    state.SetLabel(QStringLiteral("%1 MB").arg(state.range(0)).toStdString());
}

void BM_EngineLiteral(benchmark::State &s) { engine(s, "size_t", false); }
void BM_RipgrepLiteral(benchmark::State &s) { tool(s, "rg", QStringList{QStringLiteral("-F")} + rgGlobs, "size_t"); }
void BM_GrepLiteral(benchmark::State &s) { tool(s, "grep", QStringList{QStringLiteral("-F")} + grepIncludes, "size_t"); }
void BM_EngineRegex(benchmark::State &s) { engine(s, "Q[A-Z][a-z]+List", true); }
void BM_RipgrepRegex(benchmark::State &s) { tool(s, "rg", rgGlobs, "Q[A-Z][a-z]+List"); }
void BM_GrepRegex(benchmark::State &s) { tool(s, "grep", QStringList{QStringLiteral("-E")} + grepIncludes, "Q[A-Z][a-z]+List"); }

const char *const alternation = "uint(8|16|32)_t";
void BM_EngineAlternation(benchmark::State &s) { engine(s, alternation, true); }
void BM_GrepAlternation(benchmark::State &s) { tool(s, "grep", QStringList{QStringLiteral("-E")} + grepIncludes, alternation); }

// grep -nE on the very files the engine searches (the engine follows links to folders once,
// grep -r follows none and grep -R every one).
void BM_GrepAlternationSameFiles(benchmark::State &s)
{
    FindParameters p;
    setup(s, p, alternation, true);
    QStringList args{QStringLiteral("-nE"), QStringLiteral("-e"), QString::fromLatin1(alternation)};
    args << FindInFilesSearch::folderFiles(p.lookIn, findinfiles::filePatterns(p.fileTypes), true);
    long lines = 0;
    for (auto _ : s) {
        QProcess process;
        process.start(QStringLiteral("grep"), args);
        process.waitForFinished(-1);
        lines = process.readAllStandardOutput().count('\n');
    }
    s.counters["lines"] = double(lines);
    s.counters["files"] = double(args.size() - 3);
}

void BM_EngineRegexOneFile(benchmark::State &s) { engineOnFile(s, alternation, true); }
void BM_EngineLiteralOneFile(benchmark::State &s) { engineOnFile(s, "uint32_t", false); }
void BM_GrepRegexOneFile(benchmark::State &s)
{
    const QString folder = generatedFolder(int(s.range(0)));
    long lines = 0;
    for (auto _ : s) {
        QProcess process;
        process.start(QStringLiteral("grep"), {QStringLiteral("-nE"), QString::fromLatin1(alternation), folder + QStringLiteral("/big.c")});
        process.waitForFinished(-1);
        lines = process.readAllStandardOutput().count('\n');
    }
    s.counters["lines"] = double(lines);
    s.SetLabel(QStringLiteral("%1 MB").arg(s.range(0)).toStdString());
}

} // namespace

// ripgrep on one thread (-j1), as the engine runs on the GUI thread.
BENCHMARK(BM_EngineLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepLiteral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepRegex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineAlternation)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepAlternation)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepAlternationSameFiles)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineRegexOneFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineLiteralOneFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepRegexOneFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

DRAVO_BENCHMARK_QT_MAIN()
