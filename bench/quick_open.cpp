// Quick open: one keystroke's refreshMatches over 20,000 solution files (target below 16 ms),
// and the places store listing /usr/lib/x86_64-linux-gnu (its anchor is `ls -la` of the same
// directory, timed as a whole process beside it: see the figure printed by BM_LsAnchor).
#include "ide/navigation/VirtualStore.h"
#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>

namespace {

const QString kLibraryDirectory = QStringLiteral("/usr/lib/x86_64-linux-gnu");

void BM_QuickOpenKeystroke(benchmark::State &state)
{
    QuickOpenDialog dialog{Where(Where::Nowhere)};
    QList<PlaceEntry> &entries = dialog.virtualStore().matches();
    entries.clear();
    for (int i = 0; i < 20000; ++i) {
        PlaceEntry entry;
        entry.text = QStringLiteral("module%1_%2.c").arg(i % 97).arg(i);
        entry.path = QStringLiteral("/work/solution/src/dir%1/").arg(i % 200) + entry.text;
        entry.icon = PlaceEntry::FileIcon;
        entries.append(entry);
    }
    const QString typed[] = {QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("module1"),
                             QStringLiteral("module12_")};
    int key = 0;
    for (auto _ : state) {
        // setText with the signals blocked, then the slot's work: one keystroke.
        const QSignalBlocker blocker(dialog.searchLine());
        dialog.searchLine()->setText(typed[key++ % 4]);
        dialog.refreshMatches();
    }
}
BENCHMARK(BM_QuickOpenKeystroke)->Unit(benchmark::kMillisecond);

void BM_PlacesListing(benchmark::State &state)
{
    VirtualStore store;
    const Where a{QDir(kLibraryDirectory)};
    for (auto _ : state) {
        store.setWhere(a);
        benchmark::DoNotOptimize(store.matches().size());
    }
    state.counters["entries"] = double(store.matches().size());
}
BENCHMARK(BM_PlacesListing)->Unit(benchmark::kMillisecond);

void BM_LsAnchor(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess ls;
        ls.setStandardOutputFile(QProcess::nullDevice());
        ls.start(QStringLiteral("ls"), {QStringLiteral("-la"), kLibraryDirectory});
        ls.waitForFinished();
    }
}
BENCHMARK(BM_LsAnchor)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
