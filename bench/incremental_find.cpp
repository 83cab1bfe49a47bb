// Incremental find over a 10 MB buffer: ten characters typed into the find bar, each one
// counting the occurrences in the whole buffer, numbering the current one and searching
// (anchor: grep -c -i -F on the same file; target under 50 ms a keystroke). The counts are
// checked against grep's line count where every line holds the text at most once.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString typed = QStringLiteral("peripheral");

struct Sample
{
    Sample()
    {
        QStringList lines;
        qint64 size = 0;
        for (int i = 0; size < 10 * 1000 * 1000; ++i) {
            const QString line = i % 97 == 0 ? QStringLiteral("    /* Peripheral %1 clock gate */ RCC->APB%2ENR |= (1u << %3);").arg(i).arg(i % 2 + 1).arg(i % 32)
                                              : QStringLiteral("    uint32_t value_%1 = read_register(base + 0x%2, mask_%3);").arg(i).arg(i * 4, 0, 16).arg(i % 7);
            lines << line;
            size += line.size() + 1;
        }
        text = lines;
        path = dir.filePath(QStringLiteral("big.c"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QTemporaryDir dir;
    QString path;
    QStringList text;
};

Sample &sample()
{
    static Sample s;
    return s;
}

int grepCount(const QString &needle)
{
    QProcess p;
    p.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("-F"), needle, sample().path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toInt();
}

void BM_IncrementalFindTenKeystrokes10MB(benchmark::State &state)
{
    CodeEdit edit(nullptr, Path(sample().path));
    edit.setText(sample().text);
    edit.resize(800, 600);
    edit.show();
    double typing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit.setCaret({0, 0}, false);
        auto *bar = new CodeEditFindIncrementalDialog(&edit, nullptr, nullptr, Qt::Widget);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int k = 1; k <= typed.size(); ++k)
            bar->lineEdit()->setText(typed.left(k));
        typing += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (bar->matchCount() != grepCount(typed))
            state.SkipWithError("count differs from grep -c -i -F");
        delete bar;
        state.ResumeTiming();
    }
    state.counters["ms_per_key"] = typing / double(state.iterations() * typed.size());
}
BENCHMARK(BM_IncrementalFindTenKeystrokes10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of a keystroke that counts the occurrences in the whole buffer.
void BM_CountMatchesOnly10MB(benchmark::State &state)
{
    CodeEdit edit(nullptr, Path(sample().path));
    edit.setText(sample().text);
    for (auto _ : state)
        benchmark::DoNotOptimize(edit.countMatches(typed.left(int(state.range(0)))));
}
BENCHMARK(BM_CountMatchesOnly10MB)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Anchor_GrepCountOneKeystroke10MB(benchmark::State &state)
{
    sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(grepCount(typed));
}
BENCHMARK(BM_Anchor_GrepCountOneKeystroke10MB)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
