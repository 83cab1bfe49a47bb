// The news-feed import against the expected items of an independent feed parser's test suite
// (titles, links and publication dates), with our own documented rules applied to its answers,
// and the import's own rules on small documents.
#include "ide/history/core/FeedRules.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/core/HistoryStoreFixture.h"

#include "foundation/TextUtils.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>

#include <algorithm>

using dravo::test::HistoryStoreFixture;

namespace {

// Each dialect folder below this root holds pairs of files: an .xml feed and a .json file of the
// same base name with the parser's answer for it.
const QString oracleRoot = QStringLiteral("/usr/share/gocode/src/github.com/mmcdole/gofeed/testdata/parser");

// The common form in which both sides are compared: the oracle's JSON items and our imported
// bookmarks are each reduced to these three strings.
struct Article {
    QString title;
    QString link;
    QString published; // "yyyy-MM-ddTHH:mm:ss" wall clock, or empty
    // Orders by title, then link, then date. It looks at the same three fields as operator==, so
    // two sorted lists with equal contents line up element by element.
    bool operator<(const Article &o) const
    {
        return std::tie(title, link, published) < std::tie(o.title, o.link, o.published);
    }
    bool operator==(const Article &o) const
    {
        return title == o.title && link == o.link && published == o.published;
    }
};

// Writes the time as it stands, without its zone, so it can be compared with the first 19
// characters of the oracle's dates. An invalid date becomes an empty string, which is also how
// expectedArticles writes a date our reader does not take.
QString wallClock(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

// What our rules make of the oracle's items: titles simplified (Atom titles also unescaped),
// the first link, and the date only where our reader looks for it.
QList<Article> expectedArticles(const QJsonObject &feed, const QDomDocument &doc, bool atom, QStringList &injected)
{
    const QJsonArray items = feed.value(atom ? QStringLiteral("entries") : QStringLiteral("items")).toArray();
    const QDomNodeList elements = doc.elementsByTagName(atom ? QStringLiteral("entry") : QStringLiteral("item"));
    QList<Article> out;
    // JSON items and DOM elements are paired by position, so both must be in document order; the
    // loop stops at the end of the shorter list.
    for (int i = 0; i < items.size() && i < elements.count(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        const QDomElement element = elements.item(i).toElement();
        Article a;
        QString title = item.value(QStringLiteral("title")).toString().simplified();
        // Unescaping can bring new blanks to the ends or the middle of the title, hence the second
        // simplified().
        if (atom)
            title = xmlUnescapeEntities(title).simplified();
        // For an item that had no title element the oracle's JSON predates the injected title, so
        // the injected one is used in its place. An empty entry means the document's own title
        // counts.
        a.title = injected.value(i).isEmpty() ? title : injected.value(i);
        // Still reached after injection: a title element that is present but blank gets no
        // substitute, and such an item is expected to be left out.
        if (a.title.isEmpty())
            continue;
        if (atom) {
            // An entry without links gives an empty link here, since reading past the end of a
            // QJsonArray yields an undefined value and not an error.
            a.link = item.value(QStringLiteral("links")).toArray().at(0).toObject().value(QStringLiteral("href")).toString();
            // The element itself is looked for, so a date the oracle gives an entry without a
            // published element is not expected of us. left(19) cuts "2003-12-13T18:30:02Z" to
            // "2003-12-13T18:30:02", the form wallClock writes.
            if (!element.elementsByTagName(QStringLiteral("published")).isEmpty())
                a.published = item.value(QStringLiteral("publishedParsed")).toString().left(19);
        } else {
            a.link = item.value(QStringLiteral("link")).toString();
            const QString pubDate = item.value(QStringLiteral("pubDate")).toString().trimmed();
            // Only a date that begins with a letter, as a weekday name does, is expected: "Tue, 10
            // Jun 2003 04:00:00 GMT" counts, "10 Jun 2003 04:00:00 GMT" leaves the date empty. The
            // test for empty comes first because at(0) needs a character.
            if (!pubDate.isEmpty() && pubDate.at(0).isLetter())
                a.published = item.value(QStringLiteral("pubDateParsed")).toString().left(19);
        }
        out << a;
    }
    return out;
}

// Our import ignores articles without a title: the test gives each such article a title of
// its own so that its link and date are still compared. The injected titles, by position.
QStringList injectTitles(QDomDocument &doc, bool atom)
{
    // Gets one entry for each element, an empty one where a title exists, so that its indexes stay
    // those of the elements and expectedArticles can look titles up by position.
    QStringList injected;
    const QDomNodeList elements = doc.elementsByTagName(atom ? QStringLiteral("entry") : QStringLiteral("item"));
    for (int i = 0; i < elements.count(); ++i) {
        // A QDomElement is a handle to the node in the document, so the title appended below
        // changes the caller's doc, which is then imported.
        QDomElement element = elements.item(i).toElement();
        if (!element.elementsByTagName(QStringLiteral("title")).isEmpty()) {
            injected << QString();
            continue;
        }
        // The position makes the title unique within the file. Equal titles with equal links would
        // count as one article and replace each other.
        const QString title = QStringLiteral("article %1").arg(i);
        QDomElement t = doc.createElement(QStringLiteral("title"));
        t.appendChild(doc.createTextNode(title));
        element.appendChild(t);
        injected << title;
    }
    return injected;
}

class FeedImportTest : public HistoryStoreFixture
{
};

// Checks the list of known differences both ways: a file that differs must be listed, and a listed
// file must still differ. A change to the import rules that removes a difference therefore also
// needs its line removed from the list.
TEST_F(FeedImportTest, AgreesWithTheFeedParserSuite)
{
    QSet<QString> known;
    const QStringList lines = QString::fromUtf8(dravo::test::readFile(dravo::test::dataPath(
                                                    QStringLiteral("gofeed-known-differences.txt"))))
                                  .split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The first word of a line is the file, written as "rss/name.xml"; whatever follows the
        // first blank is ignored and can hold a remark.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            known.insert(line.section(QLatin1Char(' '), 0, 0));
    }
    QStringList newDifferences;
    QSet<QString> seen;
    int files = 0, compared = 0;
    for (const char *dialect : {"rss", "atom"}) {
        QDir dir(oracleRoot + QLatin1Char('/') + QLatin1String(dialect));
        const QStringList xmls = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(xmls.isEmpty()) << "the feed parser's test data is missing (run scripts/install-deps): "
                                     << dir.path().toStdString();
        for (const QString &name : xmls) {
            const QString relative = QLatin1String(dialect) + QLatin1Char('/') + name;
            // completeBaseName drops only the last suffix, so "a.b.xml" is paired with "a.b.json".
            const QByteArray json = dravo::test::readFile(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".json")));
            const QJsonObject feed = QJsonDocument::fromJson(json).object();
            QDomDocument doc;
            if (!doc.setContent(dravo::test::readFile(dir.filePath(name)), false))
                continue; // not passed on by the main window either
            ++files;
            // The dialect is taken from the document, not from the folder: without an element
            // named "feed" a file is read by the RSS rules even under atom.
            const bool atom = !doc.elementsByTagName(QStringLiteral("feed")).isEmpty();
            // Has to come before expectedArticles, which needs the injected titles, and before the
            // import, which reads the changed document.
            QStringList injected = injectTitles(doc, atom);
            QList<Article> expected = expectedArticles(feed, doc, atom, injected);
            // A later article with the same link and title replaces an earlier one.
            QList<Article> unique;
            for (const Article &a : std::as_const(expected)) {
                // The date is not part of the key, so of two articles with the same title and link
                // the later one's date is expected. Its place in the list does not matter, as both
                // lists are sorted below.
                unique.erase(std::remove_if(unique.begin(), unique.end(),
                                            [&](const Article &u) { return u.title == a.title && u.link == a.link; }),
                             unique.end());
                unique << a;
            }
            // A new store for each file, so that articles of one feed cannot replace or add to
            // those of another.
            HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
            store.loadBookmarksFromFeed(doc);
            QList<Article> actual;
            for (const Bookmark &b : store.history(Bookmark::NoField, 0))
                actual << Article{b.title(), b.url(), wallClock(b.pubDate())};
            std::sort(unique.begin(), unique.end());
            std::sort(actual.begin(), actual.end());
            compared += int(unique.size());
            const bool differs = !(unique == actual);
            // Recorded for listed files too, as the check for outdated list entries at the end
            // depends on it.
            if (differs)
                seen.insert(relative);
            if (differs && !known.contains(relative)) {
                QString detail;
                for (const Article &a : unique)
                    detail += QStringLiteral("\n  expected [%1] [%2] [%3]").arg(a.title, a.link, a.published);
                for (const Article &a : actual)
                    detail += QStringLiteral("\n  imported [%1] [%2] [%3]").arg(a.title, a.link, a.published);
                newDifferences << relative + detail;
            }
        }
    }
    // These lower bounds keep the test from passing without having compared much, for example when
    // most files fail to parse or the JSON gives no items.
    EXPECT_GT(files, 400);
    EXPECT_GT(compared, 150);
    EXPECT_TRUE(newDifferences.isEmpty()) << newDifferences.join(QLatin1Char('\n')).toStdString();
    QStringList gone;
    for (const QString &k : std::as_const(known)) {
        if (!seen.contains(k))
            gone << k;
    }
    EXPECT_TRUE(gone.isEmpty()) << "listed differences that no longer occur: " << gone.join(QLatin1Char(' ')).toStdString();
}

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after a
// parse error the test goes on with the document as it is. Namespace processing is off, so tag
// names keep their prefixes.
QDomDocument parse(const char *xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(QByteArray(xml), false)) << xml;
    return doc;
}

TEST_F(FeedImportTest, DocumentedRules)
{
    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
    // The XML parser itself decodes one level, so "&amp;amp;" reaches the import as "&amp;". An
    // RSS title keeps that text, and only its blanks and line feed are collapsed, giving "A &amp;
    // B".
    store.loadBookmarksFromFeed(parse(
        "<rss><channel><title>Chan</title>"
        "<item><title>  A &amp;amp; \n B </title><link>http://x/a</link><description>d</description>"
        "<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>"
        "<item><title>NoDay</title><link>http://x/b</link><pubDate>10 Jun 2003 04:00:00 GMT</pubDate>"
        "<category>Cat</category><description>&lt;p&gt;&amp;nbsp;&lt;/p&gt;</description></item>"
        "<item><title></title><link>http://x/skipped</link></item>"
        "<item><title>Twice</title><link>http://x/t</link><description>first</description></item>"
        "<item><title>Twice</title><link>http://x/t</link><description>second</description></item>"
        "<item><title>Nolink</title></item>"
        "</channel></rss>"));
    // The map sorts by title, which gives keys() a fixed order whatever order the store returns.
    // It would also hide a second "Twice"; the count of 4 further down rules that out.
    QMap<QString, Bookmark> byTitle;
    for (const Bookmark &b : store.history(Bookmark::NoField, 0))
        byTitle.insert(b.title(), b);
    ASSERT_EQ(byTitle.keys(), (QStringList{QStringLiteral("A &amp; B"), QStringLiteral("NoDay"),
                                           QStringLiteral("Nolink"), QStringLiteral("Twice")}));
    const Bookmark a = byTitle.value(QStringLiteral("A &amp; B"));
    // 04:00 GMT is expected as 04:00 local time: the clock reading is kept and the zone is not
    // converted, so the result does not depend on the machine's time zone.
    EXPECT_EQ(a.pubDate(), QDateTime(QDate(2003, 6, 10), QTime(4, 0)));
    EXPECT_EQ(a.pubDate().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(a.channel(), QStringLiteral("Chan"));
    // An item without a category takes the channel's name; "NoDay" below shows that its own
    // category goes first.
    EXPECT_EQ(a.category(), QStringLiteral("Chan"));
    EXPECT_EQ(a.content(), QStringLiteral("<p>d</p>"));
    EXPECT_EQ(a.visitCount(), 0);
    const Bookmark noDay = byTitle.value(QStringLiteral("NoDay"));
    EXPECT_FALSE(noDay.pubDate().isValid());
    EXPECT_EQ(noDay.category(), QStringLiteral("Cat"));
    EXPECT_EQ(noDay.content(), QStringLiteral("<p></p>"));
    EXPECT_EQ(byTitle.value(QStringLiteral("Twice")).content(), QStringLiteral("<p>second</p>"));
    // A bookmark without a URL is null although it is stored. That it was stored is shown by the
    // key list above, since value() would also return a null bookmark for a title not in the map.
    EXPECT_TRUE(byTitle.value(QStringLiteral("Nolink")).isNull());

    // Importing again replaces every article by a fresh copy.
    const QUuid before = a.uuid();
    // Same title and link as the first item, so it must take that item's place: the count stays 4
    // and the uuid changes.
    store.loadBookmarksFromFeed(parse("<rss><channel><title>Chan</title><item><title>A &amp;amp; B</title>"
                                      "<link>http://x/a</link></item></channel></rss>"));
    EXPECT_EQ(store.count(), 4);
    for (const Bookmark &b : store.history(Bookmark::NoField, 0)) {
        if (b.url() == QLatin1String("http://x/a")) {
            EXPECT_NE(b.uuid(), before);
        }
    }

    HistoryManager atom(QString(), HistoryManager::UrlAndTitleModel);
    atom.loadBookmarksFromFeed(parse(
        "<feed xmlns='http://www.w3.org/2005/Atom'><title></title>"
        "<entry><title>Fish &amp;amp; Chips</title><link href='http://x/f'/>"
        "<published>2003-12-13T18:30:02Z</published><updated>2004-01-01T00:00:00Z</updated>"
        "<content type='html'>&lt;p&gt;&amp;nbsp;&lt;/p&gt;body</content></entry>"
        "<entry><title>Markup</title><content type='xhtml'><div>x</div></content></entry>"
        "</feed>"));
    QMap<QString, Bookmark> entries;
    for (const Bookmark &b : atom.history(Bookmark::NoField, 0))
        entries.insert(b.title(), b);
    // Unlike the RSS title above, an Atom title is unescaped once more after XML parsing, so
    // "&amp;amp;" ends as a plain "&".
    ASSERT_EQ(entries.keys(), (QStringList{QStringLiteral("Fish & Chips"), QStringLiteral("Markup")}));
    const Bookmark fish = entries.value(QStringLiteral("Fish & Chips"));
    EXPECT_EQ(fish.channel(), QStringLiteral("(No channel)"));
    EXPECT_EQ(fish.category(), QStringLiteral("(No channel)"));
    EXPECT_EQ(fish.url(), QStringLiteral("http://x/f"));
    // The published date is taken, not the later updated one of 2004, and again the clock reading
    // is kept without conversion.
    EXPECT_EQ(fish.pubDate(), QDateTime(QDate(2003, 12, 13), QTime(18, 30, 2)));
    // The paragraph holding only a non-breaking space is dropped, and the text is not wrapped in a
    // paragraph as an RSS description is.
    EXPECT_EQ(fish.content(), QStringLiteral("body"));
    EXPECT_EQ(fish.contentType(), QStringLiteral("html"));
    // The xhtml content here is child markup and not text, and is expected to give no content; the
    // entry itself is still imported.
    EXPECT_TRUE(entries.value(QStringLiteral("Markup")).content().isEmpty());

    // Neither dialect: nothing added, the store saved all the same.
    QSignalSpy saves(&atom, &HistoryManager::changed);
    atom.loadBookmarksFromFeed(parse("<html><body>no feed</body></html>"));
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(atom.count(), 2);
}

// Only the channel's items (RSS 1.0: the document element's) are articles, and only an item's
// own children give its fields: an item nested in another, or a title inside another child,
// is no article and no title. A deep nest is read in one pass.
TEST_F(FeedImportTest, ChannelItemsAndTheirOwnChildrenOnly)
{
    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
    QByteArray nest = "<rss><channel><title>Chan</title>"
                      "<item><source><title>not mine</title><link>http://x/no</link></source>"
                      "<title>Own</title><link>http://x/own</link></item>";
    constexpr int depth = 3000;
    // Opens every item without closing it, so each lies inside the one before. Only "nested 0" is
    // a child of the channel, and it alone may be imported, with its own title and link.
    for (int i = 0; i < depth; ++i)
        nest += "<item><title>nested " + QByteArray::number(i) + "</title><link>http://x/" + QByteArray::number(i) + "</link>";
    for (int i = 0; i < depth; ++i)
        nest += "</item>";
    nest += "</channel></rss>";
    store.loadBookmarksFromFeed(parse(nest.constData()));
    QStringList titles;
    for (const Bookmark &b : store.history(Bookmark::NoField, 0))
        titles << b.title() + QLatin1Char(' ') + b.url();
    // The sort goes by character code, so "Own" comes before "nested".
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Own http://x/own"), QStringLiteral("nested 0 http://x/0")}));

    HistoryManager rdf(QString(), HistoryManager::UrlAndTitleModel);
    // Here the item stands beside the channel and not inside it, yet it must still get the
    // channel's title as its channel.
    rdf.loadBookmarksFromFeed(parse("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                    "<channel><title>One</title></channel>"
                                    "<item><title>First</title><link>http://x/1</link></item></rdf:RDF>"));
    const QList<Bookmark> articles = rdf.history(Bookmark::NoField, 0);
    ASSERT_EQ(articles.size(), 1);
    EXPECT_EQ(articles.first().title(), QStringLiteral("First"));
    EXPECT_EQ(articles.first().channel(), QStringLiteral("One"));
}

} // namespace

namespace {

// A big flat Atom feed is read in one pass, and the import keeps the first articles up to its
// bound, in document order, a later copy of an article replacing an earlier one.
TEST_F(FeedImportTest, ABigAtomFeedIsBoundedAndKeepsItsFirstArticles)
{
    QByteArray xml = "<feed xmlns='http://www.w3.org/2005/Atom'><title>Big</title>";
    // Has to stay above HistoryManager::maxFeedArticles, or the cut at the bound is not exercised.
    constexpr int entries = 50000;
    for (int i = 0; i < entries; ++i)
        xml += "<entry><title>n" + QByteArray::number(i) + "</title><link href='http://x/" + QByteArray::number(i)
            + "'/><published>2024-01-02T03:04:05Z</published><content type='text'>c</content></entry>";
    xml += "</feed>";
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml, false));
    const QList<Bookmark> articles = HistoryManager::articlesFromFeed(doc);
    ASSERT_EQ(articles.size(), HistoryManager::maxFeedArticles);
    // The first two articles and the last one kept: a gap, a shift or a cut from the wrong end
    // would show as a wrong number in one of them.
    for (int i : {0, 1, HistoryManager::maxFeedArticles - 1}) {
        EXPECT_EQ(articles.at(i).title(), QStringLiteral("n%1").arg(i));
        EXPECT_EQ(articles.at(i).url(), QStringLiteral("http://x/%1").arg(i));
        EXPECT_EQ(articles.at(i).channel(), QStringLiteral("Big"));
        EXPECT_EQ(articles.at(i).pubDate(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    }

    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
    store.importArticles(articles);
    EXPECT_EQ(store.count(), HistoryManager::maxFeedArticles);
    // The same import again replaces every article, adding none.
    store.importArticles(HistoryManager::articlesFromFeed(doc));
    EXPECT_EQ(store.count(), HistoryManager::maxFeedArticles);
}

} // namespace

TEST(FeedRules, PinnedFavouritesWithFeedSuffixes)
{
    struct Case {
        const char *url;
        bool pinned;
        bool feed;
    };
    // The address must be pinned and end in .xml, .atom or .rss, in lower case and with the dot:
    // "news.XML" and a bare "/rss" are no feeds even when pinned.
    const Case cases[] = {
        {"http://h/news.xml", true, true},   {"http://h/news.atom", true, true},
        {"http://h/news.rss", true, true},   {"http://h/news.XML", true, false},
        {"http://h/news.rss", false, false}, {"http://h/news.html", true, false},
        {"http://h/rss", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ide::history::isFeed(QString::fromLatin1(c.url), c.pinned), c.feed) << c.url << " " << c.pinned;
}
