// Making the 189 environment settings (which must read nothing from the stores), reading a
// setting through its cache and writing an unchanged text (one comparison, no store write).
#include "properties/EnvironmentSettings.h"

#include "foundation/UserData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_CreateEntries(benchmark::State &state)
{
    for (auto _ : state) {
        EnvironmentSettings settings;
        environment = &settings;
        settings.createEntries();
        benchmark::DoNotOptimize(settings.packageDestinationDirectory);
    }
    environment = nullptr;
}
BENCHMARK(BM_CreateEntries)->Unit(benchmark::kMicrosecond);

void BM_ReadCached(benchmark::State &state)
{
    EnvironmentSettings settings;
    environment = &settings;
    settings.createEntries();
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.textEditorFindMatchCase->toBool());
    environment = nullptr;
}
BENCHMARK(BM_ReadCached);

void BM_WriteUnchanged(benchmark::State &state)
{
    EnvironmentSettings settings;
    environment = &settings;
    settings.createEntries();
    settings.mainWindowState->setValue(QStringLiteral("Normal"));
    const QString same = QStringLiteral("Normal");
    for (auto _ : state)
        settings.mainWindowState->setValue(same);
    environment = nullptr;
}
BENCHMARK(BM_WriteUnchanged);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Stores in a temporary directory, never the user's own settings.
    QTemporaryDir home;
    setRootUserDataDir(home.path());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
