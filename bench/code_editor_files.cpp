// The code editor's file and search paths on large files, offscreen, each beside its anchor:
// - loading a 10 MB, 200,000-line file (UTF-8 scan, decoding, splitting, the line store) to
//   the first paint, beside reading it and QPlainTextEdit::setPlainText with its first paint
//   (anchor: the same order of magnitude);
// - saving it back (encoding, temporary file and rename);
// - replace all of 100,000 matches as one undo step, and mark all over the same text, beside
//   sed -i on the same file (a loose anchor).
#include "ide/editor/CodeEdit.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// 200,000 lines of about 50 bytes: 10 MB.
const QString &bigFile()
{
    static const QString path = [] {
        QByteArray text;
        text.reserve(10'400'000);
        for (int i = 0; i < 200000; ++i)
            text += "    value_" + QByteArray::number(i % 977) + " = compute(foo, " + QByteArray::number(i)
                + "); /* foo bar baz */\n";
        const QString p = scratch().filePath(QStringLiteral("big.c"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }();
    return path;
}

void BM_Load10MBFileToFirstPaint(benchmark::State &state)
{
    const QString path = bigFile();
    for (auto _ : state) {
        CodeEdit edit;
        edit.resize(900, 700);
        edit.show();
        if (!edit.load(Path(path), QStringLiteral("Default")))
            state.SkipWithError("load failed");
        edit.repaint();
        state.counters["lines"] = edit.lineCount();
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_Load10MBFileToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load10MBFileToFirstPaint_QPlainTextEdit(benchmark::State &state)
{
    const QString path = bigFile();
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.resize(900, 700);
        edit.show();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromUtf8(f.readAll()));
        edit.viewport()->repaint();
    }
}
BENCHMARK(BM_Load10MBFileToFirstPaint_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save10MBFile(benchmark::State &state)
{
    CodeEdit edit;
    edit.load(Path(bigFile()), QStringLiteral("Default"));
    const QString out = scratch().filePath(QStringLiteral("saved.c"));
    for (auto _ : state) {
        QString error;
        if (!edit.saveFile(out, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_Save10MBFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50,000 lines with two matches each.
QStringList matchLines()
{
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines.append(QStringLiteral("int foo_%1 = foo(%1); // counter").arg(i));
    return lines;
}

void BM_ReplaceAll100kMatches(benchmark::State &state)
{
    const QStringList lines = matchLines();
    for (auto _ : state) {
        state.PauseTiming();
        CodeEditCore model;
        model.setText(lines);
        FindParameters &p = CodeEditCore::findSettings();
        p.flags = FindParameters::MatchCase;
        p.findText = QStringLiteral("foo");
        p.replaceText = QStringLiteral("bar");
        state.ResumeTiming();
        model.replaceAll();
        state.counters["undo steps"] = double(model.undoActions().size());
    }
}
BENCHMARK(BM_ReplaceAll100kMatches)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarkAll50kLines(benchmark::State &state)
{
    const QStringList lines = matchLines();
    CodeEditCore model;
    model.setText(lines);
    FindParameters p;
    p.flags = FindParameters::MatchCase;
    p.findText = QStringLiteral("foo");
    for (auto _ : state)
        model.markAll(p);
}
BENCHMARK(BM_MarkAll50kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAll100kMatches_SedInPlace(benchmark::State &state)
{
    const QString path = scratch().filePath(QStringLiteral("sed.c"));
    const QByteArray text = matchLines().join(QLatin1Char('\n')).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        state.ResumeTiming();
        QProcess sed;
        sed.start(QStringLiteral("sed"), {QStringLiteral("-i"), QStringLiteral("s/foo/bar/g"), path});
        if (!sed.waitForFinished(60000) || sed.exitCode() != 0)
            state.SkipWithError("sed failed");
    }
}
BENCHMARK(BM_ReplaceAll100kMatches_SedInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
