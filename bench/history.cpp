// The history subsystem's hot paths: the errors window fed 5000 diagnostics one by one (the
// build log's pace), with its list rebuilt once per burst and, for comparison, rebuilt after
// every diagnostic; a history list filled from 9999 records grouped by category; and one
// rating change in a news store of 2000 articles of 4 KiB, which rewrites the store's text.
#include "ide/history/ErrorsWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/core/HistoryManager.h"

#include "bench/BenchGuiMain.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

Bookmark diagnostic(int i)
{
    return Bookmark(QStringLiteral("/home/dev/blinky/src/file%1.c").arg(i % 40), i % 500 + 1, 5,
                    QStringLiteral("'value_%1' undeclared (first use in this function)").arg(i), Bookmark::Error,
                    GradientFill::NoFill, 0, QStringLiteral("blinky"));
}

struct Settings {
    Settings()
    {
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
    }
    // Clears the shared pointer before the members go, so it never points to destroyed settings.
    ~Settings() { environment = nullptr; }
    // Declared before the settings, so the directory is removed only after they are destroyed.
    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
};

void ErrorsWindowFeed(benchmark::State &state)
{
    Settings s;
    ErrorsWindow window(QStringLiteral("Error List"), QPixmap(), "ErrorsWindow", nullptr, "$ide_errors_window");
    window.resize(600, 300);
    window.show();
    for (auto _ : state) {
        window.clear();
        for (int i = 0; i < state.range(0); ++i)
            window.addBookmark(diagnostic(i));
        // Events queued by the additions run here and the flush follows, both inside the timed
        // iteration and before the rows are counted.
        QApplication::processEvents();
        window.flush();
        benchmark::DoNotOptimize(window.listView()->topLevelItemCount());
    }
}
BENCHMARK(ErrorsWindowFeed)->Arg(5000)->Unit(benchmark::kMillisecond);

// Rebuilding the whole list after each diagnostic, as a list without coalescing would.
void ErrorsWindowRebuildEach(benchmark::State &state)
{
    Settings s;
    ErrorsWindow window(QStringLiteral("Error List"), QPixmap(), "ErrorsWindow", nullptr, "$ide_errors_window");
    for (auto _ : state) {
        window.clear();
        for (int i = 0; i < state.range(0); ++i) {
            window.addBookmark(diagnostic(i));
            // Rebuild i covers i + 1 diagnostics, so 500 of them cost 125,250 rows and 1000 cost
            // 500,500: twice the input, four times the work.
            window.listView()->populate();
        }
    }
}
BENCHMARK(ErrorsWindowRebuildEach)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void HistoryListFill(benchmark::State &state)
{
    Settings s;
    HistoryManager store(QString(), HistoryManager::UrlModel);
    for (int i = 0; i < 9999; ++i) {
        Bookmark b(QStringLiteral("/home/dev/p%1/file%2.c").arg(i % 17).arg(i), -1, -1, QStringLiteral("file%1.c").arg(i));
        b.setField(Bookmark::Category, QStringLiteral("Category %1").arg(i % 23));
        // Record i was visited i minutes ago, which spreads the list over almost seven days.
        b.setField(Bookmark::LastVisited, QDateTime::currentDateTime().addSecs(-i * 60));
        store.addBookmark(b);
    }
    HistoryListView view(&store, nullptr);
    view.resize(500, 700);
    view.show();
    view.groupedView(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField),
                     {Bookmark::Title, Bookmark::LastVisited});
    for (auto _ : state) {
        view.populate();
        benchmark::DoNotOptimize(view.topLevelItemCount());
    }
}
BENCHMARK(HistoryListFill)->Unit(benchmark::kMillisecond);

void StoreSaveOneRating(benchmark::State &state)
{
    Settings s;
    HistoryManager store(QStringLiteral("Environment/RSS History"), HistoryManager::UrlAndTitleModel);
    const QString content = QString(4096, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i) {
        Bookmark b(QStringLiteral("http://news.example.org/%1").arg(i), -1, -1, QStringLiteral("Article %1").arg(i));
        b.setField(Bookmark::Content, content);
        store.addBookmark(b);
    }
    // Index 1000 needs at least 1001 stored articles, so the fill count above can't drop below
    // that.
    const Bookmark target = store.history(Bookmark::NoField, 0).at(1000);
    int rating = 0;
    for (auto _ : state) {
        // Runs 1, 2, 3, 4, 5, 0 and round again, so successive calls never pass the same rating.
        rating = (rating + 1) % 6;
        store.setRating(target, rating);
    }
    // For scale, the contents alone are 2000 × 4096 = 8,192,000 characters, about 7.8 after this
    // division.
    state.counters["text MiB"] = double(store.propertyValue()->propertyValue().size()) / (1 << 20);
}
BENCHMARK(StoreSaveOneRating)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
