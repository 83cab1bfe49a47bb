// The Forth engine on the workloads of bench/forth (fib, sieve, nested loops, string words),
// each interpreted from its file in a fresh context. bench/forth/run.py runs the same files
// beside gforth.
#include "forth/ForthCode.h"
#include "forth/ForthInterpreter.h"
#include "forth/ForthWords.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Times whole runs of Forth source files. Each benchmark passes one file name to runFile, which
// loads a prelude and then the workload in every iteration, so the time covers context set-up and
// prelude as well. Output is discarded, while messages that arrive without a coordinate are
// counted and turn the run into a failed one.
class NullSink : public RazazOrodozMessageInterface
{
public:
    void output(const QString &) override {}
    void message(const QString &) override { ++errors; }
    void message(const FSCoordinate &, const QString &) override {}
    int errors = 0;
};

void runFile(benchmark::State &state, const char *name)
{
    // Joined by literal concatenation, so DRAVO_BENCH_FORTH must expand to a string literal.
    const QByteArray prelude = QByteArray(DRAVO_BENCH_FORTH "/../../forth/tests/data/gforth/prelude-s.fs");
    const QByteArray path = QByteArray(DRAVO_BENCH_FORTH "/") + name;
    for (auto _ : state) {
        // Declared before the context that points to it, so it is destroyed after it; being new,
        // its count starts at zero.
        NullSink sink;
        FSContext context;
        init_core(&context);
        context.messages = &sink;
        interpret_file(&context, prelude.constData());
        interpret_file(&context, path.constData());
        if (sink.errors)
            state.SkipWithError("the workload reported an error");
    }
}

void BM_ForthFib32(benchmark::State &state)
{
    runFile(state, "fib.fs");
}
BENCHMARK(BM_ForthFib32)->Unit(benchmark::kMillisecond);

void BM_ForthSieve1000(benchmark::State &state)
{
    runFile(state, "sieve.fs");
}
BENCHMARK(BM_ForthSieve1000)->Unit(benchmark::kMillisecond);

void BM_ForthNestedLoops10M(benchmark::State &state)
{
    runFile(state, "loops.fs");
}
BENCHMARK(BM_ForthNestedLoops10M)->Unit(benchmark::kMillisecond);

void BM_ForthStrings(benchmark::State &state)
{
    runFile(state, "strings-s.fs");
}
BENCHMARK(BM_ForthStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
