// The installer's copy of an installation source: a 20 000-file tree installed by an archive
// item (one overwrite decision and one copy per file, with progress), beside `cp -a` of the
// same tree. The goal is at most three times the copy.
#include "BenchMain.h"
#include "ScratchDirectory.h"

#include "setup/core/InstallApplication.h"
#include "setup/core/InstallFileItems.h"
#include "setup/core/InstallMacros.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Times two ways of copying one generated tree into an empty destination. The tree is built on
// first use and shared by both benchmarks, while each iteration gets a destination of its own.
// Preparing and removing that destination happens with the timer paused, so only the copying is
// measured.
constexpr int kFiles = 20000;

const QString &sourceTree()
{
    static const QString root = [] {
        const QString dir = QString::fromStdString(bench::scratchDirectory("dravo-setup-bench-")) + QStringLiteral("/src");
        for (int i = 0; i < kFiles; ++i) {
            // Puts 50 files in a folder and 20 folders in each of 20 directories: file 12345
            // becomes d12/e6/f12345.o, with 1400 bytes of 'v'. Sizes run from 200 to 2000 bytes.
            const QString folder = dir + QStringLiteral("/d%1/e%2").arg(i / 1000).arg((i / 50) % 20);
            // Files of one folder have consecutive numbers, so creating it at the first of each 50
            // is enough.
            if (i % 50 == 0)
                QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/f%1.o").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(200 + (i % 7) * 300, char('a' + i % 26)));
        }
        return dir;
    }();
    return root;
}

// Returns a path that does not exist, clearing what an earlier run left. For cp this matters:
// given an existing directory, it would copy to dest/src instead.
QString freshDestination(int run)
{
    const QString dest = QString::fromStdString(bench::scratchDirectory("dravo-setup-bench-")) + QStringLiteral("/dest%1").arg(run);
    QDir(dest).removeRecursively();
    return dest;
}

void BM_ArchiveItemInstall(benchmark::State &state)
{
    const QString src = sourceTree();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dest = freshDestination(run++);
        // The item below names its destination as $(Bench), so the macro must hold this
        // iteration's path before the install.
        InstallMacros::setPath(QStringLiteral("Bench"), dest);
        {
            InstallConfigurationList list;
            InstallApplication application({QStringLiteral("Setup"), QStringLiteral("-no-upgrade")}, &list, false);
            new InstallArchiveConfigurationItem(src, QString(), QStringLiteral("$(Bench)"), &list, QStringLiteral("tree"),
                                                QString(), InstallConfigurationItem::minimalInstallation, true,
                                                InstallConfigurationItem::allOsTypes,
                                                InstallArchiveConfigurationItem::extractMembers);
            state.ResumeTiming();
            if (!list.install())
                state.SkipWithError("install failed");
            // Stops the clock before the scope closes, which keeps the destruction of the
            // application and list out of the figure.
            state.PauseTiming();
        }
        QDir(dest).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_ArchiveItemInstall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpA(benchmark::State &state)
{
    const QString src = sourceTree();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dest = freshDestination(run++);
        state.ResumeTiming();
        // The time includes starting cp; a failed start or a crash gives a negative result and is
        // reported as well.
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), src, dest}) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CpA)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
