// The text log against QPlainTextEdit on the same input: 200,000 coloured compiler lines
// appended in chunks of 100 to a shown log kept to 10,000 lines (events processed after each
// chunk, so pending repaints happen as they would in the IDE), then one find of a word that
// occurs once, near the start of what is kept.
#include "ui/docking/output/TextLogWidget.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

constexpr int lineCount = 200000;
constexpr int chunkLines = 100;
constexpr int lineLimit = 10000;
const int needleLine = lineCount - lineLimit / 2 + 17;

// The chunks, each its lines joined with line feeds (as a log receives a burst).
const QStringList &chunks()
{
    static const QStringList out = [] {
        QStringList result;
        QStringList lines;
        for (int i = 0; i < lineCount; ++i) {
            QString line;
            switch (i % 4) {
            case 0:
                line = QStringLiteral("\x1b[01m\x1b[Ksrc/module_%1.c:%2:7:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: \x1b[m\x1b[K"
                                      "unused variable '\x1b[01m\x1b[Kcount_%3\x1b[m\x1b[K' [\x1b[01;35m\x1b[K-Wunused-variable\x1b[m\x1b[K]")
                           .arg(i % 97)
                           .arg(i % 1000)
                           .arg(i);
                break;
            case 1:
                line = QStringLiteral("  %1 |     int count_%2 = compute(value, %3);").arg(i % 1000, 4).arg(i).arg(i % 13);
                break;
            case 2:
                line = QStringLiteral("      |         \x1b[01;35m\x1b[K^~~~~~~~\x1b[m\x1b[K");
                break;
            default:
                line = QStringLiteral("arm-none-eabi-gcc -c -mcpu=cortex-m3 -mthumb -O2 -g src/module_%1.c -o obj/module_%1.o")
                           .arg(i % 97);
                break;
            }
            if (i == needleLine)
                line += QStringLiteral(" needle");
            lines.append(line);
            if (lines.size() == chunkLines) {
                result.append(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
                lines.clear();
            }
        }
        return result;
    }();
    return out;
}

void BM_TextLogWidget(benchmark::State &state)
{
    const QStringList &input = chunks();
    for (auto _ : state) {
        TextLogWidget log;
        log.resize(800, 600);
        log.show();
        log.setMaximumLines(lineLimit);
        for (const QString &chunk : input) {
            log.append(chunk);
            QCoreApplication::processEvents();
        }
        QRegularExpression needle(QStringLiteral("needle"));
        const bool found = log.find(needle, false, false);
        if (!found || log.lines() != lineLimit)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void BM_QPlainTextEdit(benchmark::State &state)
{
    const QStringList &input = chunks();
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setReadOnly(true);
        edit.resize(800, 600);
        edit.show();
        edit.setMaximumBlockCount(lineLimit);
        for (const QString &chunk : input) {
            edit.appendPlainText(chunk);
            QCoreApplication::processEvents();
        }
        const QTextCursor found = edit.document()->find(QStringLiteral("needle"));
        if (found.isNull())
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(found.position());
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

} // namespace

BENCHMARK(BM_TextLogWidget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

DRAVO_BENCHMARK_GUI_MAIN()
