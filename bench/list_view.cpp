// The rich list view against a plain QTreeWidget with the default delegate: 100,000 rows
// inserted inside beginUpdate/endUpdate (one sort at the end), the same rows inserted with
// sorting on (a sorted insert each), then one viewport painted into a QImage. The plain
// widget fills the same rows the same two ways.
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <random>

namespace {

constexpr int rowCount = 100000;

// Texts in a shuffled order, so that sorting has work to do.
const QList<QStringList> &rows()
{
    static const QList<QStringList> texts = [] {
        QList<QStringList> out;
        out.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i)
            out.append({QStringLiteral("symbol_%1").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("0x%1").arg(0x20000000u + unsigned(i) * 4u, 8, 16, QLatin1Char('0')),
                        QStringLiteral("%1").arg(i % 977)});
        std::mt19937 random(47);
        std::shuffle(out.begin(), out.end(), random);
        return out;
    }();
    return texts;
}

void paintViewport(QTreeWidget *view)
{
    QImage image(view->viewport()->size(), QImage::Format_ARGB32);
    view->viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

QTreeWidget *prepare(QTreeWidget *view)
{
    view->setColumnCount(3);
    view->resize(600, 800);
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_OmbrelListView(benchmark::State &state)
{
    const bool batched = state.range(0) != 0;
    const auto &texts = rows();
    for (auto _ : state) {
        OmbrelListView view;
        prepare(&view);
        if (batched)
            view.beginUpdate();
        for (const QStringList &t : texts)
            new OmbrelListViewItem(&view, t);
        if (batched)
            view.endUpdate();
        paintViewport(&view);
        state.PauseTiming();
        view.clear();
        state.ResumeTiming();
    }
    state.SetLabel(batched ? "batched" : "unbatched");
}
BENCHMARK(BM_OmbrelListView)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainTreeWidget(benchmark::State &state)
{
    const bool batched = state.range(0) != 0;
    const auto &texts = rows();
    for (auto _ : state) {
        QTreeWidget view;
        prepare(&view);
        view.setSortingEnabled(!batched);
        view.sortByColumn(0, Qt::AscendingOrder);
        for (const QStringList &t : texts)
            new QTreeWidgetItem(&view, t);
        if (batched)
            view.setSortingEnabled(true); // sorts once
        paintViewport(&view);
        state.PauseTiming();
        view.clear();
        state.ResumeTiming();
    }
    state.SetLabel(batched ? "batched" : "unbatched");
}
BENCHMARK(BM_PlainTreeWidget)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
