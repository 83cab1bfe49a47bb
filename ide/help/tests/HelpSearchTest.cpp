// The full-text query and the global find over a cache of the fixture help tree, against an
// independent Python model of the ranking, breadcrumbs and snippets; the snippet and breadcrumb
// rules as tables.
#include "ide/help/model/HelpStore.h"
#include "ide/help/model/HelpText.h"
#include "ide/help/tests/HelpTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

const QStringList queries = {
    "printf scanf", "PRINTF", "the", "startup width", "unused", "nothing here", "", "printf printf",
    "x = printf; width", "scanf the startup",
};
const QStringList spotlights = {"pri", "PRINTF", "start", "wid", "sc", "zz", "th"};

TEST(HelpSearch, RankingAndSnippetsEqualTheModel)
{
    QTemporaryDir dir;
    // A copy of the fixture pages with the cache beside them, so that its relative URLs name them.
    const QString fixture = fixtureDirectory();
    QDir().mkpath(dir.filePath("guide"));
    for (const char *page : {"start.htm", "guide/lib.htm", "guide/printf.htm", "guide/width.htm",
                                "guide/flags.htm", "guide/padding.htm", "guide/startup.htm"})
        ASSERT_TRUE(QFile::copy(fixture + "/" + page, dir.filePath(page))) << page;
    const QString bin = dir.filePath("contents.bin");
    writeCache(readFileBytes(fixture + "/cache.json"), bin);
    QFile q(dir.filePath("queries.txt")), s(dir.filePath("spot.txt"));
    ASSERT_TRUE(q.open(QIODevice::WriteOnly) && s.open(QIODevice::WriteOnly));
    q.write(queries.join('\n').toUtf8() + "\n");
    s.write(spotlights.join('\n').toUtf8() + "\n");
    q.close();
    s.close();
    const QJsonObject model = QJsonDocument::fromJson(runTool("python3", {
        QStringLiteral(DRAVO_TEST_DATA "/../oracle/help_rank.py"), fixture + "/cache.json", dir.path(), q.fileName(), s.fileName()})).object();
    ASSERT_EQ(model["queries"].toArray().size(), queries.size());
    ASSERT_EQ(model["spotlight"].toArray().size(), spotlights.size());

    HelpStore store;
    EXPECT_EQ(store.load(bin), QString());

    for (int i = 0; i < queries.size(); ++i) {
        QJsonArray rows;
        for (const auto &r : store.index().search(queries.at(i)))
            rows.append(QJsonArray{r.title, r.url, r.hits});
        const QJsonArray expected = model["queries"].toArray().at(i).toArray();
        EXPECT_EQ(rows, expected) << "query '" << queries.at(i).toStdString() << "'\n"
                                  << QJsonDocument(rows).toJson().toStdString();
    }
    for (int i = 0; i < spotlights.size(); ++i) {
        QJsonArray hits;
        for (const HelpSpotlightHit &h : store.index().spotlightFind(spotlights.at(i))) {
            EXPECT_EQ(h.bookmark.channel(), QStringLiteral("Index"));
            hits.append(QJsonArray{h.bookmark.url(), h.bookmark.title(),
                                   h.content.isNull() ? QJsonValue() : QJsonValue(h.content), int(h.relevance)});
        }
        const QJsonArray expected = model["spotlight"].toArray().at(i).toArray();
        EXPECT_EQ(hits, expected) << "spotlight '" << spotlights.at(i).toStdString() << "'\n"
                                  << QJsonDocument(hits).toJson().toStdString();
    }
}

TEST(HelpSearch, SnippetRules)
{
    struct Case
    {
        const char *name;
        QStringList words;
        const char *key;
        QStringList expected;
    } cases[] = {
        {"clause end stops the trailing context", {"Use", "the", "printf", "function."}, "printf",
         {"Use", "the", "<b>printf</b>", "function.", "..."}},
        {"context starts after a sentence end", {"One", "two.", "Call", "printf", "now"}, "printf",
         {"...", "Call", "<b>printf</b>", "now"}},
        {"trailing context runs out: no ellipsis", {"a", "printf", "b", "c"}, "printf", {"a", "<b>printf</b>", "b", "c"}},
        {"at most five words back", {"a", "b", "c", "d", "e", "f", "g", "printf"}, "printf",
         {"...", "c", "d", "e", "f", "g", "<b>printf</b>"}},
        {"punctuation around the word", {"see", "(printf),"}, "printf", {"see", "(<b>printf</b>),"}},
        {"sprintf does not match", {"sprintf", "x"}, "printf", {"sprintf", "x"}},
    };
    for (const Case &c : cases) {
        QStringList w = c.words;
        HelpIndex::highlight(w, QString::fromLatin1(c.key));
        EXPECT_EQ(w, c.expected) << c.name;
    }
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many.append(QString::number(i));
    QStringList none = many;
    HelpIndex::highlight(none, "printf");
    EXPECT_EQ(none, many.mid(0, 30));

    EXPECT_EQ(HelpIndex::compareFuzzy("_main", "_main"), 0);
    EXPECT_EQ(HelpIndex::compareFuzzy("--x", "x"), 2);
    EXPECT_EQ(HelpIndex::compareFuzzy("(printf),", "printf"), 1);
    EXPECT_EQ(HelpIndex::compareFuzzy("sprintf", "printf"), -1);
}

TEST(HelpSearch, BreadcrumbByDepth)
{
    auto path = [](int depth) {
        QStringList p;
        for (int i = 1; i <= depth; ++i)
            p << QStringLiteral("%1. L%1").arg(i) << QStringLiteral("u%1").arg(i);
        return p;
    };
    struct Case
    {
        int depth;
        const char *expected;
    } cases[] = {
        {1, "L1"},
        {2, "L1 > L2"}, // the whole path: no start before the first element
        {3, "L2 > L3"},
        {4, "L3 > L4"},
        {5, "L2 > L3 > L4 > L5"},
        {6, "L3 > L4 > L5 > L6"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HelpIndex::breadcrumb(path(c.depth)), QString::fromLatin1(c.expected)) << c.depth;
}

TEST(HelpSearch, ResultListAndWordIndex)
{
    HelpSearchResultList list;
    list.addHitCount("A", "a", 1);
    list.addHitCount("B", "b", 10);
    list.addHitCount("C", "c", 26);
    list.addHitCount("A2", "a", 0);
    ASSERT_EQ(list.results().size(), 3u);
    EXPECT_EQ(list.results()[0].additions, 2u);
    EXPECT_EQ(list.results()[0].title, QStringLiteral("A"));
    const auto rows = list.generateResults();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].hits, QStringLiteral("1a"));
    EXPECT_EQ(rows[1].hits, QStringLiteral("a"));
    EXPECT_EQ(rows[2].hits, QStringLiteral("1"));
    EXPECT_TRUE(list.isEmpty());

    HelpContents contents;
    contents.setRootDirectory("/r");
    HelpEntry *p = contents.create(nullptr, nullptr, "P", "p.htm", "");
    HelpEntry *q = contents.create(nullptr, p, "Q", "q.htm", "");
    HelpIndex index(contents);
    index.addWord("printf", p);
    index.addWord("printf", p);
    index.addWord("printf", q);
    index.addWord("print", q);
    // A page that comes back after another keeps its one reference per word, counted on.
    index.addWord("printf", p, 3);
    ASSERT_EQ(index.size(), 2);
    ASSERT_EQ(index.at(0).pages.size(), 2);
    EXPECT_EQ(index.at(0).pages[0].count, 5);
    EXPECT_EQ(index.at(0).pages[1].count, 1);
    // A word of the page builder is the same word as the one given as text.
    index.addAsciiWord("print", q, 2);
    ASSERT_EQ(index.size(), 2);
    ASSERT_EQ(index.at(1).pages.size(), 1);
    EXPECT_EQ(index.at(1).pages[0].count, 3);
    EXPECT_EQ(index.findExact("print"), 1);
    EXPECT_EQ(index.findPrefix("PRI"), 0);
    EXPECT_EQ(index.findPrefix(""), -1);
    index.discardPatterns() << "^print$";
    index.discard();
    EXPECT_EQ(index.size(), 1);
    EXPECT_EQ(index.findExact("print"), -1);
    // A reference to a deleted entry is not handed out again.
    contents.remove(q);
    HelpSearchResultList after;
    index.compilePages(0, after);
    ASSERT_EQ(after.results().size(), 1u);
    EXPECT_EQ(after.results()[0].url, QStringLiteral("/r/html/p.htm"));
}

} // namespace

// The global find reads a local page's bytes only as far as its snippet needs: the snippet of
// the bytes equals the snippet of the page's text, on every page of git's manual and on pages
// made to trip the rules (a line break up to a far "/>", a title or heading without its end, a
// tag across a word, white space beyond ASCII, broken UTF-8, no words at all).
TEST(HelpSearch, SnippetOfThePageBytesEqualsTheSnippetOfItsText)
{
    QList<QByteArray> pages;
    const QDir git(QStringLiteral("/usr/share/doc/git/html"));
    for (const QString &p : git.entryList({"*.html"}, QDir::Files, QDir::Name))
        pages << readFileBytes(git.filePath(p));
    ASSERT_GE(pages.size(), 100) << "git-doc is not installed (scripts/install-deps)";
    pages << QByteArray("<html><title>The title</title><body><p>the first words, the end.</p></body>")
          << QByteArray("before<br>the words<img src=x/> after the break")
          << QByteArray("a <br> b <br/> c <br")
          << QByteArray("<title>no end of the title, the text")
          << QByteArray("<h2 class=\"x\">The heading</h2>the body <h3>open heading the rest")
          << QByteArray("<h1>one</h2> the <h7>seven</h7> more the")
          << QByteArray("pre<b>fix</b>ed the<i>se</i> words; the>arrow < open tag the")
          << QByteArray("the\xc2\xa0non-breaking\xe2\x80\xa8line\xe3\x80\x80ideographic the\xe2\x80\x8bzero")
          << QByteArray("broken \xe2\x80 bytes \xff the \xc3 end \xf0\x9f\x98\x80 the emoji")
          << QByteArray("<p><b></b></p>\n\n<br/>") << QByteArray() << QByteArray("the")
          << QByteArray("The THE tHe (the), the. Then other the; the: the")
          << QByteArray("x\ny\rz\tw\fv\vu the\x1c" "end the");
    QByteArray many;
    for (int i = 0; i < 500; ++i)
        many += "word" + QByteArray::number(i) + (i % 7 == 0 ? ". " : " ");
    pages << many << many + "the" << "the " + many;
    // Past the first thirty words the reader passes over words that cannot hold the key, up to a
    // tag (which may glue a word together), a byte beyond ASCII, the key in any case or the end,
    // at every distance from the word that holds it.
    QByteArray lead;
    for (int i = 0; i < 40; ++i)
        lead += "w" + QByteArray::number(i) + (i % 9 == 8 ? ". " : " ");
    const auto filler = [](int n) {
        QByteArray f;
        for (int i = 0; i < n; ++i)
            f += "f" + QByteArray::number(i) + (i == n - 3 ? "; " : " ");
        return f;
    };
    for (int d = 0; d < 12; ++d)
        pages << lead + filler(d) + "<i>x</i> " + filler(d) + "the" << lead + filler(d) + "t<b>he</b> glued " + filler(d)
              << lead + filler(d) + "\xe2\x84\xaa" "ey, the kelvin sign " + filler(d) << lead + filler(d) + "THE tHe. " + filler(d) + "xthe"
              << lead + "a\r\n\tb\f\vc " + filler(d) + "th\xc3\xa9 the" << lead + filler(d) + "</p>the<br/>the\nthe" + filler(d);
    // A title, heading or line break whose end lies far on, with the key throughout.
    pages << "<html><title>" + QByteArray("the thing; ").repeated(40) + "</title><p>body the end</p>"
          << "<h2 class=x>" + QByteArray("the heading; ").repeated(40) + "</h2> text the"
          << "before <br" + QByteArray(" the x; ").repeated(40) + "/> after the";
    const QStringList keys = {"the", "git", "commit", "zzzz", "caf\u00e9", "-", "key", "e t"};
    // The snippet of a page's first bytes is the page's, or none: on git's pages cut where the
    // global find cuts them and elsewhere, on the others at every seventh byte.
    int fromPrefix = 0;
    for (qsizetype k = 0; k < pages.size(); ++k) {
        const QByteArray &page = pages.at(k);
        QList<qsizetype> cuts;
        if (page.size() > 4096) {
            cuts = {1024, 8192, 24 << 10, 40 << 10};
        } else {
            for (qsizetype n = 0; n < page.size(); n += 7)
                cuts << n;
        }
        for (const QString &key : keys) {
            const QString expected = HelpIndex::snippet(QString::fromUtf8(page), key);
            ASSERT_EQ(HelpIndex::snippetOfUtf8(page, key), expected)
                << "key '" << key.toStdString() << "' on " << page.left(200).toStdString();
            for (const qsizetype n : std::as_const(cuts)) {
                if (n >= page.size())
                    continue;
                const std::optional<QString> got = HelpIndex::snippetOfUtf8Prefix(QByteArrayView(page).first(n), key);
                if (!got)
                    continue;
                ++fromPrefix;
                ASSERT_EQ(*got, expected) << "key '" << key.toStdString() << "' on the first " << n << " bytes of "
                                          << page.left(200).toStdString();
            }
        }
    }
    EXPECT_GT(fromPrefix, 200) << "the snippets of first bytes were hardly ever enough";
}

namespace {

// Git's manual copied beside a definition file that lists every page, and its index built.
struct GitManual
{
    QTemporaryDir dir;
    QStringList pages;
    HelpStore store;
    // The words of each page by the rules, one character at a time, from its bytes as read.
    QList<QStringList> words;
    QList<QByteArray> bytes;
};

const GitManual *gitManual()
{
    static GitManual *manual = [] {
        auto *m = new GitManual;
        const QDir git(QStringLiteral("/usr/share/doc/git/html"));
        m->pages = git.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QByteArray xml = "<help><contents><book title=\"Git\">";
        for (const QString &p : std::as_const(m->pages)) {
            QFile::copy(git.filePath(p), m->dir.filePath(p));
            xml += "<page url=\"" + p.toUtf8() + "\"/>";
            QByteArray bytes = readFileBytes(m->dir.filePath(p));
            m->bytes << bytes;
            HelpText::preprocess(bytes);
            m->words << textPageWords(bytes);
        }
        xml += "</book></contents></help>";
        QFile definition(m->dir.filePath(QStringLiteral("contents.xml")));
        definition.open(QIODevice::WriteOnly);
        definition.write(xml);
        definition.close();
        m->store.loadDefinitionFile(definition.fileName());
        m->store.processHtmlFile();
        return m;
    }();
    return manual->pages.size() >= 100 && manual->store.contents().topLevelCount() ? manual : nullptr;
}

} // namespace

// The global find and the full-text query on the built index of git's manual against a scan of
// every page's words: the global find's word is the first word of the pages (in their order,
// each page's words in text order) that begins with the text ignoring case, its pages come in
// URL order with the number of times the page holds the word, the breadcrumb of the page's
// entry and the snippet of the page's text; the query's rows are the pages that hold any of
// its words, by the occurrences of them all (most first, of equal counts the greater URL first).
TEST(HelpSearch, GlobalFindAndQueryOverGitsManualEqualAScanOfThePages)
{
    const GitManual *git = gitManual();
    ASSERT_TRUE(git) << "git-doc is not installed (scripts/install-deps)";
    HelpStore &store = const_cast<HelpStore &>(git->store);
    HelpEntry *book = store.contents().topLevel(0);
    ASSERT_EQ(book->childCount(), git->pages.size());
    const auto countOn = [&](int page, const QString &word) { return int(git->words.at(page).count(word)); };

    // A common word in three cases, prefixes, rare words, a word joined by '-', words of no page,
    // the empty text, a text beyond ASCII and one with a blank.
    const QStringList spotlights = {"the", "The", "THE", "th", "git", "quarantine", "Mnemonic",
                                    "lexicographically", "--amend", "-", "zzzz", "", "caf\u00e9", "the commit"};
    for (const QString &text : spotlights) {
        SCOPED_TRACE("global find '" + text.toStdString() + "'");
        QString word;
        for (int p = 0; p < git->pages.size() && word.isNull() && !text.isEmpty(); ++p)
            for (const QString &w : git->words.at(p))
                if (w.startsWith(text, Qt::CaseInsensitive)) {
                    word = w;
                    break;
                }
        QList<std::pair<QString, int>> pages; // URL, page
        for (int p = 0; p < git->pages.size() && !word.isNull(); ++p)
            if (countOn(p, word))
                pages.append({book->child(p)->url(true), p});
        std::sort(pages.begin(), pages.end());
        QStringList expected;
        for (const auto &[url, p] : std::as_const(pages))
            expected << url + "\n" + HelpIndex::breadcrumb(store.contents().path(book->child(p))) + "\n" +
                            HelpIndex::snippet(QString::fromUtf8(git->bytes.at(p)), text.toLower()) + "\n" +
                            QString::number(countOn(p, word));
        QStringList got;
        for (const HelpSpotlightHit &h : store.index().spotlightFind(text))
            got << h.bookmark.url() + "\n" + h.bookmark.title() + "\n" + h.content + "\n" + QString::number(h.relevance);
        ASSERT_EQ(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            ASSERT_EQ(got.at(i), expected.at(i)) << "hit " << i;
        if (text.compare(QLatin1String("the"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(got.size(), git->pages.size());
        }
    }

    const QStringList queries = {"the", "THE commit", "rebase merge rebase", "quarantine", "lexicographically the",
                                 "zzzz", "", "git-rebase --amend"};
    for (const QString &query : queries) {
        SCOPED_TRACE("query '" + query.toStdString() + "'");
        QHash<int, int> hits;
        for (const QString &w : HelpText::getWordList(query.toLatin1()))
            for (int p = 0; p < git->pages.size(); ++p)
                if (const int n = countOn(p, w.toLower()))
                    hits[p] += n;
        QList<std::pair<int, QString>> order; // hits, URL
        for (auto it = hits.cbegin(); it != hits.cend(); ++it)
            order.append({it.value(), book->child(it.key())->url(true)});
        std::sort(order.begin(), order.end(), std::greater<>());
        QStringList expected;
        for (const auto &[n, url] : std::as_const(order))
            expected << store.contents().findUrl(url)->title() + " " + url + " " + QString::number(n, 16);
        QStringList got;
        for (const auto &row : store.index().search(query))
            got << row.title + " " + row.url + " " + row.hits;
        EXPECT_EQ(got, expected);
    }
}

// Every page the built index gives a word of letters, digits and '_' is a page where grep finds the
// word as a word of its own (the index's word characters include grep's, and the index reads only
// the text outside tags, with its references decoded, where a word grep finds stands as well):
// checked for every such word of the index at once, against the words grep -o -w cuts each page
// into (in the C locale, where no byte beyond ASCII is a letter, as for the index).
TEST(HelpSearch, IndexPagesOfEveryWordAreAmongThePagesGrepFindsItOn)
{
    const GitManual *git = gitManual();
    ASSERT_TRUE(git) << "git-doc is not installed (scripts/install-deps)";
    HelpStore &store = const_cast<HelpStore &>(git->store);
    HelpIndex &index = store.index();
    QStringList args{QStringLiteral("-c"), QStringLiteral("cd \"$1\" && shift && LC_ALL=C exec grep -H -o -w -E '[A-Za-z0-9_]+' \"$@\""),
                     QStringLiteral("sh"), git->dir.path()};
    args << git->pages;
    QHash<QString, QSet<QString>> grepWords; // page file: its words, lower-cased
    const QByteArray out = runTool("sh", args);
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            grepWords[QString::fromLatin1(line.left(colon))].insert(QString::fromLatin1(line.mid(colon + 1)).toLower());
    }
    ASSERT_EQ(grepWords.size(), git->pages.size());
    const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    int checked = 0, references = 0;
    QStringList wrong;
    for (int w = 0; w < index.size(); ++w) {
        const QString word = index.at(w).word;
        if (!plain.match(word).hasMatch())
            continue;
        ++checked;
        HelpSearchResultList list;
        index.compilePages(w, list);
        for (const HelpSearchResult &r : list.results()) {
            ++references;
            const QString page = QFileInfo(r.url).fileName();
            if (r.combinedHitCount < 1 || !grepWords.value(page).contains(word))
                wrong << word + QStringLiteral(" on ") + page;
        }
    }
    EXPECT_GT(checked, 5000);
    EXPECT_GT(references, 50000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " pages of words where grep does not find them, as "
                                 << wrong.mid(0, 10).join(QStringLiteral(", ")).toStdString();
}

// The global find of a word over git's manual, on the built index, finds the pages that
// grep -l -i -w finds in their text (the index's words are runs of letters, digits and a few
// signs, case folded; grep's are runs of letters, digits and '_'), with a snippet for each.
TEST(HelpSearch, GlobalFindOverGitsManualFindsThePagesGrepFinds)
{
    const GitManual *git = gitManual();
    ASSERT_TRUE(git) << "git-doc is not installed (scripts/install-deps)";
    HelpStore &store = const_cast<HelpStore &>(git->store);
    // (A word that the pages also carry joined by '-', as "--rebase" or "git-rebase.html", is
    // one word to the index and two to grep, and the global find takes the first word that
    // begins with the text, as "mnemonicprefix" for "mnemonic": these words are neither.)
    for (const QString &word : {QStringLiteral("the"), QStringLiteral("The"), QStringLiteral("quarantine"),
                                QStringLiteral("lexicographically")}) {
        SCOPED_TRACE(word.toStdString());
        QSet<QString> found;
        for (const HelpSpotlightHit &hit : store.index().spotlightFind(word)) {
            found.insert(QFileInfo(hit.bookmark.url()).fileName());
            EXPECT_FALSE(hit.content.isNull()) << hit.bookmark.url().toStdString();
        }
        QStringList args{QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-w"), word};
        for (const QString &p : git->pages)
            args << git->dir.filePath(p);
        QSet<QString> grepped;
        for (const QString &line : QString::fromUtf8(runTool("grep", args)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            grepped.insert(QFileInfo(line).fileName());
        EXPECT_FALSE(grepped.isEmpty());
        QStringList onlyOurs, onlyGrep;
        for (const QString &f : found)
            if (!grepped.contains(f))
                onlyOurs << f;
        for (const QString &f : grepped)
            if (!found.contains(f))
                onlyGrep << f;
        EXPECT_TRUE(onlyOurs.isEmpty() && onlyGrep.isEmpty())
            << "only ours: " << onlyOurs.join(' ').toStdString() << "\nonly grep: " << onlyGrep.join(' ').toStdString();
    }
}
