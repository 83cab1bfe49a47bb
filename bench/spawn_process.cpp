// Collecting a child's output against letting the child write to /dev/null itself: the
// difference is the cost of the pipes, the reads and cutting about 21 MB into 3 million lines.
#include "bench/BenchMain.h"
#include "foundation/QTxProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

const QStringList kSeq = {QStringLiteral("seq"), QStringLiteral("1"), QStringLiteral("3000000")};

void BM_ShellSeqToDevNull(benchmark::State &state)
{
    // The redirect is shell syntax, hence /bin/sh. It leaves no numbers on standard output for the
    // parent to collect.
    const QStringList args = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("seq 1 3000000 > /dev/null")};
    for (auto _ : state) {
        if (QTx::spawnProcess(args, true, QString(), false, nullptr, nullptr) != 0)
            state.SkipWithError("seq failed");
    }
}
BENCHMARK(BM_ShellSeqToDevNull)->Unit(benchmark::kMillisecond);

void BM_SpawnProcessCollectSeq(benchmark::State &state)
{
    for (auto _ : state) {
        // New lists each time, so that freeing the 3 million strings is timed along with filling
        // them.
        QStringList out, err;
        // The count must match exactly: a lost line, or an empty one added after the last newline,
        // fails the benchmark as surely as a bad exit code.
        if (QTx::spawnProcess(kSeq, true, QString(), false, &out, &err) != 0 || out.size() != 3000000)
            state.SkipWithError("seq output incomplete");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SpawnProcessCollectSeq)->Unit(benchmark::kMillisecond);

// The same command and checks as the benchmark above, but through Process and its own list type,
// which shows what the choice of interface costs.
void BM_ProcessRunCollectSeq(benchmark::State &state)
{
    for (auto _ : state) {
        Process p;
        Process::StringList out, err;
        if (p.run({"seq", "1", "3000000"}, true, nullptr, &out, &err) != 0 || out.size() != 3000000)
            state.SkipWithError("seq output incomplete");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ProcessRunCollectSeq)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
