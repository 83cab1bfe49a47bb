// The command log of one output directory as a full build writes it: a record appended for
// every object of 1,000, 4,000 and 16,000 (a fresh log, then a log in which every record
// changes), and the sync at the end of the build. The time per record must stay flat as the
// count grows (appended, never the whole file rewritten per record).
#include <benchmark/benchmark.h>
#include "ScratchDirectory.h"

#include "buildsystem/CommandLog.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {

QString directoryFor(int count)
{
    const QString dir = QString::fromStdString(bench::scratchDirectory("bench_command_log-"))
        + QStringLiteral("/d%1").arg(count);
    QDir().mkpath(dir);
    return dir;
}

QByteArray hashFor(int object, int build)
{
    return CommandLog::hash({{QStringLiteral("cc1"), QStringLiteral("f%1.c").arg(object),
                              QStringLiteral("-O%1").arg(build)}});
}

// A fresh log: one record appended per object, then the sync.
void BM_FullBuildRecords(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString dir = directoryFor(count);
    QList<QByteArray> hashes;
    for (int i = 0; i < count; ++i)
        hashes.append(hashFor(i, 0));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir + QStringLiteral("/.dravo_commands"));
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            if (!CommandLog::record(dir + QStringLiteral("/f%1.o").arg(i), hashes[i]))
                state.SkipWithError("a record was not written");
        if (!CommandLog::sync())
            state.SkipWithError("the log was not synced");
    }
    state.counters["records"] = count;
    state.counters["per_record_us"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

// Every record of a full log changes (a new option for all): each appended once more.
void BM_ChangedBuildRecords(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString dir = directoryFor(count);
    int build = 0;
    for (int i = 0; i < count; ++i)
        CommandLog::record(dir + QStringLiteral("/f%1.o").arg(i), hashFor(i, build));
    CommandLog::sync();
    for (auto _ : state) {
        state.PauseTiming();
        ++build;
        QList<QByteArray> hashes;
        for (int i = 0; i < count; ++i)
            hashes.append(hashFor(i, build));
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            if (!CommandLog::record(dir + QStringLiteral("/f%1.o").arg(i), hashes[i]))
                state.SkipWithError("a record was not written");
        if (!CommandLog::sync())
            state.SkipWithError("the log was not synced");
    }
    state.counters["records"] = count;
    state.counters["per_record_us"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

} // namespace

BENCHMARK(BM_FullBuildRecords)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangedBuildRecords)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
