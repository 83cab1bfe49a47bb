// Loading and saving large XML files with the own model, against xmllint parsing the same file
// (xmllint --noout: parse only; the figure includes starting the program, about a millisecond).
#include "foundation/XMLDocument.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char *const files[] = {
    "/usr/share/vulkan/registry/vk.xml",
    "/usr/share/mime/packages/freedesktop.org.xml",
};

void BM_OwnModelLoad(benchmark::State &state)
{
    const char *path = files[state.range(0)];
    state.SetLabel(path);
    for (auto _ : state) {
        XMLDocument document(false);
        if (!document.load(path) || !document.root())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(document.root());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_OwnModelLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OwnModelLoadAndSave(benchmark::State &state)
{
    const char *path = files[state.range(0)];
    const bool keepText = state.range(1) != 0;
    state.SetLabel(std::string(path) + (keepText ? " (with text)" : ""));
    QTemporaryDir dir;
    const QByteArray out = QFile::encodeName(dir.filePath("copy.xml"));
    for (auto _ : state) {
        XMLDocument document(keepText);
        if (!document.load(path) || !document.save(out.constData(), keepText ? 0 : 2))
            state.SkipWithError("load or save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_OwnModelLoadAndSave)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State &state)
{
    const char *path = files[state.range(0)];
    state.SetLabel(path);
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromLatin1(path)}) != 0)
            state.SkipWithError("xmllint failed or is missing");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_XmllintNoout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
