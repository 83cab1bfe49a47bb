// The news-feed import of an Atom feed of 2,500, 10,000 and 40,000 flat entries: the articles
// found in the document (the worker thread's part) and their storing (the window's part). The
// time per entry must stay flat as the count grows (each entry read once, earlier copies found
// through one index).
#include <benchmark/benchmark.h>

#include "ide/history/core/HistoryManager.h"

#include <QDomDocument>

#include <algorithm>

namespace {

QDomDocument feed(int entries)
{
    QByteArray xml = "<feed xmlns='http://www.w3.org/2005/Atom'><title>Bench</title>";
    for (int i = 0; i < entries; ++i)
        xml += "<entry><title>n" + QByteArray::number(i) + "</title><link href='http://x/" + QByteArray::number(i)
            + "'/><published>2024-01-02T03:04:05Z</published><content type='html'>&lt;p&gt;c&lt;/p&gt;</content>"
              "</entry>";
    xml += "</feed>";
    QDomDocument document;
    document.setContent(xml, false);
    return document;
}

void BM_ArticlesFromAtomFeed(benchmark::State &state)
{
    const QDomDocument document = feed(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryManager::articlesFromFeed(document));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportArticles(benchmark::State &state)
{
    const QList<Bookmark> articles = HistoryManager::articlesFromFeed(feed(int(state.range(0))));
    for (auto _ : state) {
        HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
        store.importArticles(articles);
        // The refresh: every article again, each replacing its earlier copy.
        store.importArticles(articles);
        benchmark::DoNotOptimize(store.count());
    }
    state.SetItemsProcessed(state.iterations() * 2 * std::min<qint64>(state.range(0), HistoryManager::maxFeedArticles));
}

} // namespace

BENCHMARK(BM_ArticlesFromAtomFeed)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportArticles)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
