// The colouring parsers on large sources, each beside its anchor:
// - the full state sync of the line store over a generated 100,000-line C file and over the
//   ARM newlib headers put together (every .h below /usr/lib/arm-none-eabi/include), and one
//   60-line repaint of each (targets: sync < 0.5 s, repaint < 5 ms); anchor: clang-14
//   -fsyntax-only -Xclang -dump-tokens on the same file, as the lexing reference;
// - a 60-line comment block coloured 100 times with the spelling check on, with the checker's
//   cache and without it, beside the same loop with spelling off (the cost of the check alone).
#include "foundation/UserData.h"
#include "ide/editor/core/CodeBuffer.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"

#include "bench/BenchMain.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A C file of the given length: functions with comments, strings, numbers, preprocessor
// lines and a documentation comment now and then.
QStringList generatedC(int lines)
{
    QStringList out;
    out.reserve(lines);
    int n = 0;
    while (out.size() < lines) {
        out << QStringLiteral("/*! \\brief Reads sample %1 from the \\b{converter}.").arg(n)
            << QStringLiteral("    Returns the value in millivolts. */")
            << QStringLiteral("#define SAMPLE_%1 (0x%2u + 1.5e+3)").arg(n).arg(n, 4, 16, QLatin1Char('0'))
            << QStringLiteral("static int sample_%1(const char *name, unsigned long count)").arg(n)
            << QStringLiteral("{")
            << QStringLiteral("    /* the converter needs two reads after a channel change")
            << QStringLiteral("       before its value settles */")
            << QStringLiteral("    int value = read_adc(name, count) + SAMPLE_%1; // raw").arg(n)
            << QStringLiteral("    if (value < 0 && count != 0) {")
            << QStringLiteral("        printf(\"channel %s: error %d\\n\", name, value);")
            << QStringLiteral("        return -1;")
            << QStringLiteral("    }")
            << QStringLiteral("    return value * 'x' >> 2;")
            << QStringLiteral("}")
            << QString();
        ++n;
    }
    out.erase(out.begin() + lines, out.end());
    return out;
}

QStringList newlibHeaders()
{
    QStringList lines;
    QDirIterator it(QStringLiteral("/usr/lib/arm-none-eabi/include"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &f : std::as_const(files)) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    }
    return lines;
}

const QStringList &source(int which)
{
    static const QStringList generated = generatedC(100000);
    static const QStringList headers = newlibHeaders();
    return which == 0 ? generated : headers;
}

// The file on disk for clang.
QString sourceFile(int which)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(which == 0 ? QStringLiteral("generated.c") : QStringLiteral("newlib.h"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(source(which).join(QLatin1Char('\n')).toLatin1());
    }
    return path;
}

void fullSync(benchmark::State &state)
{
    const QStringList &lines = source(int(state.range(0)));
    CodeEditCParser parser;
    for (auto _ : state) {
        state.PauseTiming();
        QCodeBuffer buffer;
        for (const QString &l : lines)
            buffer.append(l);
        state.ResumeTiming();
        buffer.setParser(&parser);
        buffer.syncHighlighting();
        benchmark::DoNotOptimize(buffer.parsedLineCount());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(fullSync)->Arg(0)->Arg(1)->ArgNames({"newlib"})->Unit(benchmark::kMillisecond);

void repaint60(benchmark::State &state)
{
    const QStringList &lines = source(int(state.range(0)));
    CodeEditCParser parser;
    QCodeBuffer buffer;
    for (const QString &l : lines)
        buffer.append(l);
    buffer.setParser(&parser);
    buffer.syncHighlighting();
    const int first = int(lines.size()) / 2;
    for (auto _ : state) {
        for (int i = first; i < first + 60; ++i)
            benchmark::DoNotOptimize(buffer.syntaxLine(i));
    }
}
BENCHMARK(repaint60)->Arg(0)->Arg(1)->ArgNames({"newlib"})->Unit(benchmark::kMicrosecond);

// The lexing reference: clang's token dump of the same file, its output thrown away.
void clangDumpTokens(benchmark::State &state)
{
    const QString file = sourceFile(int(state.range(0)));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("clang-14"), {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
                                             QStringLiteral("-dump-tokens"), QStringLiteral("-w"),
                                             QStringLiteral("--target=arm-none-eabi"), QStringLiteral("-x"),
                                             QStringLiteral("c"), file});
        if (!p.waitForFinished(600000)) {
            state.SkipWithError("clang-14 did not run");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(clangDumpTokens)->Arg(0)->Arg(1)->ArgNames({"newlib"})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Spelling: 0 off, 1 on with the cache, 2 on without it.
void commentRepaint(benchmark::State &state)
{
    QTemporaryDir root;
    setRootUserDataDir(root.path());
    EnvironmentSettings settings;
    environment = &settings;
    settings.createEntries();
    settings.textEditorSpellChecking->setValue(state.range(0) != 0);
    const QString base = MySpell::systemDictionaryBase();
    if (base.isEmpty()) {
        state.SkipWithError("no en_US dictionary (scripts/install-deps)");
        return;
    }
    MySpell spell(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    spell.setCaching(state.range(0) != 2);
    mySpell = &spell;
    const QString words = QStringLiteral(
        " * The converter samples each channel in turn and keeps the last value; a read that comes "
        "before the first conversion gets zero. Recieve buffers are filled by the DMA");
    QStringList block{QStringLiteral("/*")};
    for (int i = 0; i < 58; ++i)
        block << words.mid((i * 7) % 40);
    block << QStringLiteral(" */");
    CodeEditCParser parser;
    std::vector<ushort> out(4096);
    for (auto _ : state) {
        for (int pass = 0; pass < 100; ++pass) {
            int s = 0;
            for (const QString &l : std::as_const(block)) {
                parser.setState(s);
                int delta = 0;
                parser.parse(reinterpret_cast<const ushort *>(l.utf16()), out.data(), delta);
                s = parser.state();
            }
        }
    }
    mySpell = nullptr;
    environment = nullptr;
}
BENCHMARK(commentRepaint)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"spelling"})->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
