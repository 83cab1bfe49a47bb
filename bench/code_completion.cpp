// Code completion on a file that includes fifty newlib headers (the editor's completion
// worker through the clang binding), beside its anchor, clang-14 -fsyntax-only -Xclang
// -code-completion-at on the same file and place as a whole process:
// - the first completion (parse of the unit, then completion) and a completion after an edit
//   elsewhere in the file (reparse, then completion);
// - a further letter of the same identifier (the results are kept, only the prefix filter
//   runs again: what the user waits for while typing on);
// - the anchor process.
#include "ide/editor/clang/Clang.h"
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ide/editor/clang/CodeCompletionThread.h"

#include "bench/BenchMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/ide/editor/clang/tests/data/fifty_headers.c");
constexpr int line = 70; // "    pri", 1-based
constexpr int caret = 7;

QStringList lines()
{
    QFile f(source);
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromLatin1(f.readAll());
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QStringList arguments(const QString &path)
{
    const QStringList recorded{QStringLiteral("arm-none-eabi-gcc"), QStringLiteral("--target=arm-none-eabi"),
                               QStringLiteral("-nostdlibinc"), QStringLiteral("-isystem/usr/lib/arm-none-eabi/include"), path};
    return CodeCompletionThread::formArguments(&recorded, path);
}

struct Session {
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    std::unique_ptr<CodeCompletionThread> thread;
    QString path = QFileInfo(source).canonicalFilePath();
    Session()
    {
        theClang().loadOnDemand();
        index = theClang().createIndex(0, 0);
        thread = std::make_unique<CodeCompletionThread>(index, unit, results);
    }
    ~Session()
    {
        thread->wait();
        if (unit)
            theClang().disposeTranslationUnit(unit);
        if (results)
            theClang().disposeCodeCompleteResults(results);
        theClang().disposeIndex(index);
    }
    int complete(const QStringList &text, int column)
    {
        const CompletionPlace p = completionPlace(text.at(line - 1), column);
        thread->startCompletion(nullptr, path, arguments(path), text, p.place, line - 1);
        thread->wait();
        thread->hasNewResults();
        return int(collateCompletion(results, p.prefix, path, line - 1).suggestions.size());
    }
};

void FirstCompletion(benchmark::State &state)
{
    const QStringList text = lines();
    int names = 0;
    for (auto _ : state) {
        Session s;
        names = s.complete(text, caret);
    }
    state.counters["suggestions"] = names;
}
BENCHMARK(FirstCompletion)->Unit(benchmark::kMillisecond)->UseRealTime();

void CompletionAfterAnEdit(benchmark::State &state)
{
    QStringList text = lines();
    Session s;
    s.complete(text, caret);
    int round = 0;
    for (auto _ : state) {
        // An edit elsewhere and a new place: reparse and complete.
        text[line] = QStringLiteral("    p.x = scale(counter, %1);").arg(++round);
        benchmark::DoNotOptimize(s.complete(text, round % 2 ? caret : caret - 1));
    }
}
BENCHMARK(CompletionAfterAnEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

void AFurtherLetter(benchmark::State &state)
{
    QStringList text = lines();
    Session s;
    s.complete(text, caret);
    text[line - 1] += QLatin1Char('n');
    for (auto _ : state)
        benchmark::DoNotOptimize(s.complete(text, caret + 1));
}
BENCHMARK(AFurtherLetter)->Unit(benchmark::kMillisecond)->UseRealTime();

void ClangCompletionProcess(benchmark::State &state)
{
    const QStringList args{QStringLiteral("--target=arm-none-eabi"), QStringLiteral("-nostdlibinc"),
                           QStringLiteral("-isystem/usr/lib/arm-none-eabi/include"), QStringLiteral("-fsyntax-only"),
                           QStringLiteral("-Xclang"), QStringLiteral("-code-completion-macros"), QStringLiteral("-Xclang"),
                           QStringLiteral("-code-completion-at=%1:%2:1").arg(source).arg(line), source};
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("/usr/lib/llvm-14/bin/clang"), args);
        p.waitForFinished(60000);
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}
BENCHMARK(ClangCompletionProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
