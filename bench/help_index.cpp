// The help's start-up and searches on large inputs, each beside its anchor:
// - cache load: 5000 contents entries and 60 000 words of 5 pages each (written by the
//   QDataStream cache writer) read into the table of contents and the word index, beside a raw
//   QDataStream read of the same file (target: at most 3 times the raw read, under 1 s);
// - full-text query of 5 words on that index (target under 20 ms);
// - URL look-ups: 1000 look-ups among 5000 entries after one build of the index (target under
//   5 ms a look-up);
// - index builder over git's manual (git-doc) beside reading the same files (target at most
//   10 times the reading in CPU time: its CPU column is the whole process's, and
//   BM_IndexBuilderCpuBesideRead gives both CPU times, from getrusage, one after the other);
// - global find of "the" over git's manual in the help window, and "the" in its search box, beside
//   grep -l -i -w over the same files (target: at most grep's time);
// - print layout of a page of about 200 printed pages (target under 1 s to the first page).
#include "ide/editor/PrintInterface.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpView.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ide/help/model/HelpStore.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

namespace {

struct SyntheticCache
{
    SyntheticCache()
    {
        path = dir.filePath(QStringLiteral("contents.bin"));
        QProcess::execute(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/helpcache/helpcache"),
                          {QStringLiteral("--synthetic"), QStringLiteral("5000"), QStringLiteral("60000"),
                           QStringLiteral("5"), path});
    }
    QTemporaryDir dir;
    QString path;
};

SyntheticCache &cache()
{
    static SyntheticCache c;
    return c;
}

// Reads every field of the cache with QDataStream and keeps nothing: the floor of any reader.
void rawRecord(QDataStream &in, qint64 &fields)
{
    qint32 children, id;
    QString title, url;
    in >> children >> title >> url >> id;
    fields += 4;
    for (qint32 i = 0; i < children; ++i)
        rawRecord(in, fields);
}

void BM_CacheRawQDataStream(benchmark::State &state)
{
    for (auto _ : state) {
        QFile f(cache().path);
        f.open(QIODevice::ReadOnly);
        QDataStream in(&f);
        in.setVersion(QDataStream::Qt_3_3);
        qint64 fields = 0;
        qint32 links;
        in >> links;
        rawRecord(in, fields);
        qint32 words;
        in >> words;
        for (qint32 w = 0; w < words; ++w) {
            QString word;
            qint32 pages;
            in >> word >> pages;
            for (qint32 p = 0; p < pages; ++p) {
                qint32 id, count;
                in >> id >> count;
            }
            fields += 2 + 2 * pages;
        }
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_CacheRawQDataStream)->Unit(benchmark::kMillisecond);

void BM_CacheLoad(benchmark::State &state)
{
    for (auto _ : state) {
        HelpStore store;
        store.load(cache().path);
        benchmark::DoNotOptimize(store.index().size());
        if (store.index().size() != 60000)
            state.SkipWithError("the cache did not load");
    }
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

HelpStore &loadedStore()
{
    static HelpStore *store = [] {
        auto *s = new HelpStore;
        s->load(cache().path);
        return s;
    }();
    return *store;
}

void BM_FullTextQuery5Words(benchmark::State &state)
{
    HelpStore &store = loadedStore();
    store.index().search(QStringLiteral("w1")); // the look-up is built once after loading
    int rows = 0;
    for (auto _ : state) {
        rows = int(store.index().search(QStringLiteral("w17 w4711 W59999 w30000 nothing")).size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FullTextQuery5Words)->Unit(benchmark::kMicrosecond);

void BM_UrlLookups1000(benchmark::State &state)
{
    HelpStore &store = loadedStore();
    QStringList urls;
    const QString dir = QFileInfo(cache().path).absolutePath();
    for (int i = 0; i < 1000; ++i)
        urls << dir + QStringLiteral("/p%1.htm").arg(1 + i * 5);
    store.contents().findUrl(urls.first());
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString &u : std::as_const(urls))
            found += store.contents().findUrl(u) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["per_lookup_us"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UrlLookups1000)->Unit(benchmark::kMicrosecond);

struct GitManual
{
    GitManual()
    {
        const QDir git(QStringLiteral("/usr/share/doc/git/html"));
        pages = git.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QByteArray xml = "<help><contents><book title=\"Git\">";
        for (const QString &p : std::as_const(pages)) {
            QFile::copy(git.filePath(p), dir.filePath(p));
            xml += "<page url=\"" + p.toUtf8() + "\" ctags=\"h2|h3\"/>";
        }
        xml += "</book></contents></help>";
        definition = dir.filePath(QStringLiteral("contents.xml"));
        QFile f(definition);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
    }
    QTemporaryDir dir;
    QStringList pages;
    QString definition;
};

GitManual &git()
{
    static GitManual g;
    return g;
}

void BM_ReadGitManualPages(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString &p : std::as_const(git().pages)) {
            QFile f(git().dir.filePath(p));
            f.open(QIODevice::ReadOnly);
            bytes += f.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = double(git().pages.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadGitManualPages)->Unit(benchmark::kMillisecond);

void BM_IndexBuilderGitManual(benchmark::State &state)
{
    int words = 0;
    for (auto _ : state) {
        HelpStore store;
        store.loadDefinitionFile(git().definition);
        store.processHtmlFile();
        // The references of the pages too, which the first reader of the index would wait for.
        store.index().completeReferences();
        words = store.index().size();
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_IndexBuilderGitManual)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The process's CPU time so far (user and system, every thread), in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The builder's CPU time beside the reading's, each iteration one of each in turn, so that both
// see the same machine: read_cpu_ms is reading the pages as BM_ReadGitManualPages does,
// build_cpu_ms a build as BM_IndexBuilderGitManual (its definition file, pages, references and
// the store's end), and build_per_read their ratio (target: at most 10).
void BM_IndexBuilderCpuBesideRead(benchmark::State &state)
{
    git(); // the pages copied before anything is timed
    double read = 0, build = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const double start = processCpuMs();
        bytes = 0;
        for (const QString &p : std::as_const(git().pages)) {
            QFile f(git().dir.filePath(p));
            f.open(QIODevice::ReadOnly);
            bytes += f.readAll().size();
        }
        const double between = processCpuMs();
        {
            HelpStore store;
            store.loadDefinitionFile(git().definition);
            store.processHtmlFile();
            store.index().completeReferences();
            benchmark::DoNotOptimize(store.index().size());
        }
        const double end = processCpuMs();
        read += between - start;
        build += end - between;
        benchmark::DoNotOptimize(bytes);
    }
    const double n = double(state.iterations());
    state.counters["read_cpu_ms"] = read / n;
    state.counters["build_cpu_ms"] = build / n;
    state.counters["build_per_read"] = read > 0 ? build / read : 0;
}
BENCHMARK(BM_IndexBuilderCpuBesideRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The builder's first half alone: reading, preprocessing, titles and heading sub-entries.
void BM_IndexBuilderPagesOnly(benchmark::State &state)
{
    for (auto _ : state) {
        HelpStore store;
        store.loadDefinitionFile(git().definition);
        HelpEntry *book = store.contents().topLevel(0);
        const int n = book->childCount();
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(store.readPage(book->child(i)->url(true), book->child(i)).size());
    }
}
BENCHMARK(BM_IndexBuilderPagesOnly)->Unit(benchmark::kMillisecond);

// The builder's second half alone: the words of the pages as read, into a fresh index.
void BM_IndexBuilderWordsOnly(benchmark::State &state)
{
    HelpStore pages;
    pages.loadDefinitionFile(git().definition);
    HelpEntry *book = pages.contents().topLevel(0);
    std::vector<std::pair<QByteArray, HelpEntry *>> texts;
    for (int i = 0; i < book->childCount(); ++i)
        texts.emplace_back(pages.readPage(book->child(i)->url(true), book->child(i)), book->child(i));
    int words = 0;
    for (auto _ : state) {
        HelpIndex index(pages.contents());
        HelpIndexBuild build(index, false);
        for (const auto &[text, entry] : texts) {
            build.countPage(text);
            build.endPage(entry);
        }
        index.completeReferences();
        words = index.size();
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_IndexBuilderWordsOnly)->Unit(benchmark::kMillisecond);

// The anchor of both searches: grep over the same files in a process of its own (wall time).
void BM_GrepTheGitManual(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess grep;
        QStringList args{QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-w"), QStringLiteral("the")};
        for (const QString &p : std::as_const(git().pages))
            args << git().dir.filePath(p);
        grep.start(QStringLiteral("grep"), args);
        grep.waitForFinished(-1);
        benchmark::DoNotOptimize(grep.readAll());
    }
}
BENCHMARK(BM_GrepTheGitManual)->Unit(benchmark::kMillisecond)->UseRealTime();

// Git's manual built into the store of a help contents window, as the IDE's window holds it.
struct GitManualWindow
{
    GitManualWindow()
    {
        store.loadDefinitionFile(git().definition);
        store.processHtmlFile();
        window = std::make_unique<HelpContentsWindow>(store, QStringLiteral("&Contents"), QPixmap(),
                                                      QStringLiteral("HelpContentsWindow"), nullptr, QString());
        window->contentsChanged();
    }
    HelpStore store;
    std::unique_ptr<HelpContentsWindow> window;
};

GitManualWindow &gitWindow()
{
    static GitManualWindow *w = new GitManualWindow;
    return *w;
}

// The global find of "the" as the help window answers it: the contents titles that hold the
// text, then the index's pages of the word with their breadcrumbs and snippets.
void BM_GlobalFindTheGitManual(benchmark::State &state)
{
    HelpContentsWindow &window = *gitWindow().window;
    int hits = 0;
    for (auto _ : state) {
        hits = int(window.spotlightFind(QStringLiteral("the")).size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pages"] = hits;
}
BENCHMARK(BM_GlobalFindTheGitManual)->Unit(benchmark::kMillisecond);

// "the" typed into the help window's search box and Return: the full-text query's rows shown in
// the search list.
void BM_SearchBoxTheGitManual(benchmark::State &state)
{
    HelpContentsWindow &window = *gitWindow().window;
    window.searchBox()->lineEdit()->setText(QStringLiteral("the"));
    int rows = 0;
    for (auto _ : state) {
        window.doSearch();
        rows = window.searchList()->topLevelItemCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["pages"] = rows;
}
BENCHMARK(BM_SearchBoxTheGitManual)->Unit(benchmark::kMillisecond);

void BM_PrintLayout200Pages(benchmark::State &state)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 9000; ++i)
        html += QStringLiteral("<p>Paragraph %1: the startup code sets up the stack and calls main; printf writes to "
                               "the debug terminal through the target library.</p>").arg(i);
    html += QStringLiteral("</body></html>");
    HelpView view;
    view.setContent(html);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter pdf(dir.filePath(QStringLiteral("p.pdf")));
        pdf.setResolution(300);
        QPainter painter(&pdf);
        const QRect body = painter.viewport();
        PrintParameters p;
        p.painter = &painter;
        p.right = body.width() - 1;
        p.bottom = body.height() - 1;
        view.beginPrinting(p);
        pages = view.totalPages();
        view.render(0);
        painter.end();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLayout200Pages)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
