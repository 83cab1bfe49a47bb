// The verify-differences path on a 1 MiB image with 10 changed bytes: both sides formatted as
// dump lines (65,536 each), handed to the differences view, every difference stepped to and one
// viewport painted, beside the anchors `cmp -l a.bin b.bin` and `xxd a.bin > a; xxd b.bin > b;
// diff a b` on the same bytes.
#include "expr/loadfile/LoadFile.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "ide/targetviews/core/VerifyDiffFormat.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr unsigned imageSize = 1u << 20;

struct Images
{
    QByteArray file, target;
    QTemporaryDir dir;
    QString a, b;
    Images()
    {
        std::mt19937 random(101);
        file.resize(imageSize);
        for (char &c : file)
            c = char(random());
        target = file;
        for (int i = 0; i < 10; ++i) {
            const unsigned at = random() % imageSize;
            target[at] = char(target[at] ^ 0x5A);
        }
        a = dir.filePath("a.bin");
        b = dir.filePath("b.bin");
        for (const auto &[path, bytes] : {std::pair{a, file}, std::pair{b, target}}) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
    }
};

Images &images()
{
    static Images i;
    return i;
}

void BM_VerifyDiffView(benchmark::State &state)
{
    Images &i = images();
    StandardLoadFileSection left(".text", 0x08000000, imageSize, reinterpret_cast<const uint8_t *>(i.file.constData()));
    StandardLoadFileSection right(".text", 0x08000000, imageSize, reinterpret_cast<const uint8_t *>(i.target.constData()));
    int differences = 0;
    for (auto _ : state) {
        QStringList leftLines, rightLines;
        VerifyDiffFormat::formatLoadFileSections(LoadFileSectionList{&left}, 16, 8, leftLines);
        VerifyDiffFormat::formatLoadFileSections(LoadFileSectionList{&right}, 16, 8, rightLines);
        VerifyDiffView view(QStringLiteral("file"), QStringLiteral("target"));
        view.resize(900, 600);
        view.append(leftLines, rightLines);
        differences = view.differenceCount();
        for (int k = 0; k < differences; ++k)
            view.locateNextDifferentLine();
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["differing_lines"] = differences;
}
BENCHMARK(BM_VerifyDiffView)->Unit(benchmark::kMillisecond);

// Only the formatting of both dumps.
void BM_VerifyDiffFormat(benchmark::State &state)
{
    Images &i = images();
    StandardLoadFileSection left(".text", 0x08000000, imageSize, reinterpret_cast<const uint8_t *>(i.file.constData()));
    for (auto _ : state) {
        QStringList lines;
        VerifyDiffFormat::formatLoadFileSections(LoadFileSectionList{&left}, 16, 8, lines);
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_VerifyDiffFormat)->Unit(benchmark::kMillisecond);

void run(const QString &program, const QStringList &arguments, const QString &output = QString())
{
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(program, arguments);
    process.waitForFinished(-1);
    benchmark::DoNotOptimize(process.exitCode());
}

void BM_CmpAnchor(benchmark::State &state)
{
    Images &i = images();
    for (auto _ : state)
        run(QStringLiteral("cmp"), {QStringLiteral("-l"), i.a, i.b}, i.dir.filePath("cmp.out"));
}
BENCHMARK(BM_CmpAnchor)->Unit(benchmark::kMillisecond);

void BM_XxdDiffAnchor(benchmark::State &state)
{
    Images &i = images();
    const QString da = i.dir.filePath("a.txt"), db = i.dir.filePath("b.txt");
    for (auto _ : state) {
        run(QStringLiteral("xxd"), {i.a}, da);
        run(QStringLiteral("xxd"), {i.b}, db);
        run(QStringLiteral("diff"), {da, db}, i.dir.filePath("diff.out"));
    }
}
BENCHMARK(BM_XxdDiffAnchor)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
