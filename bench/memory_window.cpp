// The memory window's table at its largest usual size: 65,536 bytes in 1-byte units laid out
// and filled 20 times (one dump per stop, as at 20 stops), each time with a few bytes changed so
// the change marks are worked, beside the anchor `xxd -l 65536` on the same bytes (the
// formatting floor, one run per iteration, 20 runs counted as one stop each).
#include "ide/targetviews/core/MemoryDumpTable.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr unsigned size = 65536;

struct Bytes
{
    QByteArray bytes;
    QTemporaryDir dir;
    QString file;
    Bytes()
    {
        std::mt19937 random(102);
        bytes.resize(size);
        for (char &c : bytes)
            c = char(random());
        file = dir.filePath("m.bin");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

Bytes &bytes()
{
    static Bytes b;
    return b;
}

void BM_MemoryTable20Stops(benchmark::State &state)
{
    QByteArray memory = bytes().bytes;
    for (auto _ : state) {
        MemoryDumpTable table;
        table.formatDisplay();
        for (int stop = 0; stop < 20; ++stop) {
            memory[stop * 97] = char(memory[stop * 97] + 1);
            table.update(0x20000000, 8, 1, size);
            for (unsigned i = 0; i < size; ++i)
                table.addEntry(0x20000000 + i, uchar(memory[int(i)]));
        }
        benchmark::DoNotOptimize(table.rows().size());
    }
    state.counters["cells_per_stop"] = size;
}
BENCHMARK(BM_MemoryTable20Stops)->Unit(benchmark::kMillisecond);

void BM_Xxd20Anchor(benchmark::State &state)
{
    Bytes &b = bytes();
    for (auto _ : state) {
        for (int stop = 0; stop < 20; ++stop) {
            QProcess process;
            process.setStandardOutputFile(b.dir.filePath("xxd.out"));
            process.start(QStringLiteral("xxd"), {QStringLiteral("-l"), QString::number(size), b.file});
            process.waitForFinished(-1);
            benchmark::DoNotOptimize(process.exitCode());
        }
    }
}
BENCHMARK(BM_Xxd20Anchor)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
