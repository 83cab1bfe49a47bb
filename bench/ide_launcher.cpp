// The launcher's reading of the installation registry and version files (negligible next to the
// start of the IDE), and the version text parser and comparison it sorts with.
#include "ide/startup/core/OmbrelInstallations.h"

#include "bench/BenchMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void BM_DiscoverInstallations(benchmark::State &state)
{
    // Declared before the settings object, so it is destroyed after it: the directory still exists
    // when QSettings writes back pending changes.
    QTemporaryDir dir;
    QSettings registry(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    const int versions = int(state.range(0));
    // Setup stays outside the timed loop. For i = 3 it makes v3/bin with version text
    // 2.3.0.2012022100.1003, registered under /2.3/DestDir.
    for (int i = 0; i < versions; ++i) {
        const QString root = dir.filePath(QStringLiteral("v%1").arg(i));
        QDir().mkpath(root + QStringLiteral("/bin"));
        QFile program(root + QStringLiteral("/bin/dravoombrel"));
        // Opening for writing is enough to create the program file, which stays empty.
        program.open(QIODevice::WriteOnly);
        QFile version(root + QStringLiteral("/bin/version.txt"));
        version.open(QIODevice::WriteOnly);
        version.write(QStringLiteral("2.%1.0.2012022100.%2\n").arg(i).arg(1000 + i).toLatin1());
        // The arg() call binds to the second literal alone, so the text from installerKey is not
        // searched for place markers.
        registry.setValue(OmbrelInstallations::installerKey(QStringLiteral("DravoWorks for ARM")) +
                              QStringLiteral("/2.%1/DestDir").arg(i),
                          root);
    }
    registry.sync();
    for (auto _ : state) {
        // Built anew each pass, so construction and destruction are both timed.
        OmbrelInstallations list(0, false, &registry);
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_DiscoverInstallations)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_ParseAndCompareVersions(benchmark::State &state)
{
    const QString a = QStringLiteral("2.2.0.2012022100.14129"), b = QStringLiteral("2.1.7.2011010100.9");
    for (auto _ : state) {
        // Parsed inside the loop, so each pass times two parses and one comparison.
        const OmbrelInstallationVersion va(a), vb(b);
        benchmark::DoNotOptimize(va.compare(vb));
    }
}
BENCHMARK(BM_ParseAndCompareVersions);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
