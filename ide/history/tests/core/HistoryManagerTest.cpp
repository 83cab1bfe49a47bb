/*
 * Checks the history store from its exact saved text up to the chain of waypoints built on it. The
 * tests change HistoryManager objects through their own methods, then look at the records held,
 * the changed signal or the text in the settings. To test loading, they either plant text in the
 * settings first or let one store go out of scope before building another on the same key. The
 * golden file with two records serves both directions: saving must produce it byte for byte, and
 * loading it must give back the same fields.
 */
#include "ide/history/core/HistoryManager.h"
#include "ide/history/core/Waypoints.h"
#include "ide/history/tests/core/HistoryStoreFixture.h"

#include "foundation/Settings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <QFile>
#include <QSignalSpy>

#include <limits>

using dravo::test::HistoryStoreFixture;

namespace {

// The store is built with the plain key but saves under that key plus " 2.2"; tests that plant
// text themselves must write to the longer name.
const QString fileKey = QStringLiteral("Environment/File History");
const QString fileSetting = QStringLiteral("Environment/File History 2.2");

// Each call yields a record with its own identifier, so two calls with the same URL are different
// records to the setters, which the "record not held" row relies on.
Bookmark record(const QString &url, const QString &title = QString(), int line = -1)
{
    return Bookmark(url, line, -1, title);
}

// The bytes are compared as Latin-1, one byte per character, so an expected text can be checked
// against both storeText() and the settings entry.
QByteArray golden(const char *name)
{
    return dravo::test::readFile(dravo::test::dataPath(QStringLiteral("stores/") + QLatin1String(name)));
}

// The two records of the golden file "two-records.txt".
void addGoldenRecords(HistoryManager &store)
{
    // The title holds a single backslash, which has to come back unchanged from the text format.
    Bookmark a(QStringLiteral("/w/a.c"), 7, -1, QStringLiteral("a\\b"));
    a.setVisitCount(2);
    a.setUuid(QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
    // The last character of this title does not fit in Latin-1, yet the saved text is compared as
    // Latin-1, so the store has to write it in an encoded form.
    Bookmark b(QStringLiteral("http://example.org/x"), -1, -1, QStringLiteral("Caf\u00e9 \u4e2d"), Bookmark::Note,
               GradientFill::Fill(3), 0, QStringLiteral("News"));
    // Fixed identifiers keep the text the same on every run and settle the order of the two
    // records in it.
    b.setUuid(QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000002}")));
    // A fixed date far in the past, which the loading test also uses to see this record dropped by
    // age.
    b.setField(Bookmark::LastVisited, QDateTime(QDate(2003, 6, 10), QTime(4, 0)));
    b.setField(Bookmark::Rating, 4);
    b.setField(Bookmark::Category, QStringLiteral("Web"));
    b.setPinned(true);
    b.setUserTags({QStringLiteral("t1")});
    b.setInternalTags(QStringLiteral(""));
    b.setField(Bookmark::Content, QStringLiteral("<p>\u0080</p>"));
    b.setContentType(QStringLiteral("html"));
    // Added in the opposite order: the text follows the identifiers.
    store.addBookmark(b);
    store.addBookmark(a);
}

// Adds nothing to the fixture but the suite name. GoogleTest makes a new fixture object for each
// test, so settings do not carry over from one test to the next.
class HistoryManagerTest : public HistoryStoreFixture
{
};

TEST_F(HistoryManagerTest, SavesTheExactStoreText)
{
    HistoryManager store(fileKey, HistoryManager::UrlModel);
    EXPECT_EQ(store.settingKey(), fileSetting);
    // A store with no records still has a text of its own, and clear() must put that text in the
    // settings even though there was nothing to remove.
    EXPECT_EQ(store.storeText(), golden("empty.txt"));
    store.clear();
    EXPECT_EQ(storedText(fileSetting), QString::fromLatin1(golden("empty.txt")));

    addGoldenRecords(store);
    // The store's own text, the settings entry and the property value must agree; a change to the
    // format has to reach all three and the golden file.
    EXPECT_EQ(store.storeText(), golden("two-records.txt"));
    EXPECT_EQ(storedText(fileSetting).toLatin1(), golden("two-records.txt"));
    EXPECT_EQ(store.propertyValue()->propertyValue().toLatin1(), golden("two-records.txt"));
}

TEST_F(HistoryManagerTest, LoadsTheGoldenTextAndPrunesOnlyHistories)
{
    struct Case {
        const char *key;
        HistoryManager::Ageing ageing;
        int expected;
    };
    // The second record was last visited in 2003: a history drops it, favourites keep it.
    const Case cases[] = {
        {"Environment/File History", HistoryManager::PruneOldRecords, 1},
        {"Environment/Browser/Favorites", HistoryManager::KeepOldRecords, 2},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The text must be in place before the store is built, because the constructor is what
        // loads it.
        settings->getSettings(1)->writeEntry(key + QStringLiteral(" 2.2"), QString::fromLatin1(golden("two-records.txt")));
        HistoryManager store(key, HistoryManager::UrlAndTitleModel, c.ageing);
        // A fatal check, since first() and last() below need a list that is not empty.
        ASSERT_EQ(store.count(), c.expected) << c.key;
        const QList<Bookmark> all = store.history(Bookmark::Title, 10);
        // Picks the record by URL instead of by position. When only one record is left, first()
        // and last() are the same one, so the choice still works.
        const Bookmark &a = all.first().url() == QLatin1String("/w/a.c") ? all.first() : all.last();
        EXPECT_EQ(a.title(), QStringLiteral("a\\b"));
        EXPECT_EQ(a.visitCount(), 2);
        EXPECT_EQ(a.line(), 7);
        // addGoldenRecords() gives this record no category; it reads back with this default.
        EXPECT_EQ(a.category(), QStringLiteral("Uncategorized"));
        EXPECT_EQ(a.column(), -1);
        if (c.expected == 2) {
            const Bookmark &b = all.first().url() == QLatin1String("/w/a.c") ? all.last() : all.first();
            EXPECT_EQ(b.title(), QStringLiteral("Caf\u00e9 \u4e2d"));
            EXPECT_EQ(b.lastVisited(), QDateTime(QDate(2003, 6, 10), QTime(4, 0)));
            EXPECT_EQ(b.rating(), 4);
            EXPECT_TRUE(b.pinned());
            EXPECT_EQ(b.userTags(), QStringList{QStringLiteral("t1")});
            EXPECT_EQ(b.channel(), QStringLiteral("News"));
            EXPECT_EQ(b.content(), QStringLiteral("<p>\u0080</p>"));
            EXPECT_EQ(b.level(), Bookmark::Note);
            EXPECT_EQ(int(b.highlight()), 3);
            EXPECT_EQ(b.line(), -1);
        }
    }
}

TEST_F(HistoryManagerTest, AgeLimitByStoreKind)
{
    // The start-up stores: only the histories and the news age; favourites, the ones added
    // automatically and the tasks never lose records to age.
    QStringList keep;
    for (const HistoryStoreDefinition &d : historyStoreDefinitions) {
        // Definitions with a null or empty key are left out of the list; the null test must come
        // first because the second test dereferences the pointer.
        if (d.key && *d.key && d.ageing == HistoryManager::KeepOldRecords)
            keep << QString::fromLatin1(d.name);
    }
    // Compared in table order, so reordering historyStoreDefinitions also changes this result.
    EXPECT_EQ(keep, (QStringList{QStringLiteral("favoritesHistory"), QStringLiteral("favoritesAutoAddedHistory"),
                                 QStringLiteral("taskHistory")}));

    struct Case {
        const char *name;
        int visitedDaysAgo;  // -1: never
        int publishedDaysAgo; // -1: none
        bool kept;
    };
    // The limit lies between 60 and 61 days for both dates. A record with neither date is kept,
    // and a publication date alone is enough to drop one. The future visit uses -3 because -1
    // already means never: addDays(3) puts it three days ahead.
    const Case cases[] = {
        {"visited 61 days ago", 61, -1, false}, {"visited 60 days ago", 60, -1, true},
        {"never visited", -1, -1, true},       {"published 61 days ago", -1, 61, false},
        {"published 60 days ago", 1, 60, true}, {"visited in the future", -3, -1, true},
    };
    // Taken once so that the ages share one base. By the time the store is reopened the 60-day
    // records are slightly older than 60 days and must still be kept.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto ageing : {HistoryManager::PruneOldRecords, HistoryManager::KeepOldRecords}) {
        {
            // This store lives in an inner block so that it is gone before the next one loads the
            // same key; the ageing is judged on that second load.
            HistoryManager store(QStringLiteral("Environment/RSS History"), HistoryManager::UrlAndTitleModel, ageing);
            // The second pass finds the records of the first under the same key, so they have to
            // go first.
            store.clear();
            for (const Case &c : cases) {
                Bookmark b = record(QStringLiteral("http://n/") + QLatin1String(c.name), QString::fromLatin1(c.name));
                if (c.visitedDaysAgo != -1)
                    b.setField(Bookmark::LastVisited, now.addDays(-c.visitedDaysAgo));
                if (c.publishedDaysAgo != -1)
                    b.setField(Bookmark::Published, now.addDays(-c.publishedDaysAgo));
                store.newBookmark(b);
            }
        }
        HistoryManager again(QStringLiteral("Environment/RSS History"), HistoryManager::UrlAndTitleModel, ageing);
        for (const Case &c : cases) {
            // The record asked about has a new identifier and no title, so the answer has to come
            // from the URL alone.
            const bool held = again.alreadyHasUrl(record(QStringLiteral("http://n/") + QLatin1String(c.name)));
            // For the visit 61 days ago, kept is false: the pruning store must not hold it, while
            // the keeping store must.
            EXPECT_EQ(held, c.kept || ageing == HistoryManager::KeepOldRecords) << c.name;
        }
    }
}

TEST_F(HistoryManagerTest, SurvivesARestartAndACrashDuringASave)
{
    {
        // The store must be destroyed before restart(), which replaces the settings object it was
        // working with.
        HistoryManager store(fileKey, HistoryManager::UrlModel);
        store.visited(record(QStringLiteral("/w/main.c"), QString(), 4));
        store.visited(record(QStringLiteral("/w/util.c")));
    }
    restart();
    // A save that died half-way leaves its new file behind; the complete one is still there.
    const QString file = settingsFile();
    dravo::test::writeFile(file + QStringLiteral(".new"), QByteArray("<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n<setting name=\"Environment/File History 2.2\">9\n"));
    // restart() saves before it loads, so this also saves while the leftover file is present. Both
    // records must still be there afterwards.
    restart();
    HistoryManager store(fileKey, HistoryManager::UrlModel);
    ASSERT_EQ(store.count(), 2);
    const QList<Bookmark> all = store.history(Bookmark::File, 10);
    EXPECT_EQ(all[0].url(), QStringLiteral("/w/main.c"));
    EXPECT_EQ(all[0].line(), 4);
    // Visiting a URL the store does not hold adds a record whose count starts at 1, with the line
    // taken from the visit.
    EXPECT_EQ(all[0].visitCount(), 1);
    EXPECT_TRUE(all[0].lastVisited().isValid());

    // A text cut short inside the second record loads the first one only.
    const QByteArray text = store.storeText();
    // Dropping the last three characters leaves the first record whole and the second incomplete.
    // Another key is used so that the store above keeps its own setting.
    settings->getSettings(1)->writeEntry(QStringLiteral("Environment/Other 2.2"), QString::fromLatin1(text.left(text.size() - 3)));
    HistoryManager cutAgain(QStringLiteral("Environment/Other"), HistoryManager::UrlModel);
    EXPECT_EQ(cutAgain.count(), 1);
}

TEST_F(HistoryManagerTest, VisitRules)
{
    HistoryManager store(fileKey, HistoryManager::UrlModel);
    Bookmark first = record(QStringLiteral("/w/a.c"), QStringLiteral("first"), 3);
    Bookmark second = record(QStringLiteral("/w/a.c"), QStringLiteral("second"), 9);
    // addBookmark() does not look for duplicates, so even the URL model ends up with two records
    // for one file here.
    store.addBookmark(first);
    store.addBookmark(second);

    struct Case {
        const char *name;
        int line;
        const char *title;
        int expectedLine;
        const char *expectedTitle;
    };
    // The rows build on each other and cannot be reordered. The line goes from 9 to 9, 0, 5 and 5:
    // only -1 means no line, so 0 overwrites it. The title stays "second" until the last row
    // brings one that is not empty.
    const Case cases[] = {
        {"line -1 keeps the line", -1, "", 9, "second"},
        {"line 0 is taken", 0, "", 0, "second"},
        {"an empty title keeps the title", 5, "", 5, "second"},
        {"a title is taken", -1, "new", 5, "new"},
    };
    int visits = 0;
    for (const Case &c : cases) {
        Bookmark visit = record(QStringLiteral("/w/a.c"), QStringLiteral("x"), c.line);
        visit.setField(Bookmark::Title, QString::fromLatin1(c.title));
        store.visited(visit);
        ++visits;
        // Both records share the URL: both count the visit, no third one is added.
        ASSERT_EQ(store.count(), 2) << c.name;
        // Without a sort field the list comes back whole and in no set order, so the count of 0
        // does not cut it.
        for (const Bookmark &b : store.history(Bookmark::NoField, 0)) {
            EXPECT_EQ(b.visitCount(), visits) << c.name;
            // The identifier tells the two records apart; the expected line and title follow from
            // the starting values of the second one only.
            if (b.uuid() == second.uuid()) {
                EXPECT_EQ(b.line(), c.expectedLine) << c.name;
                EXPECT_EQ(b.title(), QString::fromLatin1(c.expectedTitle)) << c.name;
            }
        }
    }
    // With updates off, visits, new bookmarks and setters are ignored, but addBookmark() still
    // adds its record. The count therefore stays at 2 and then becomes 3.
    store.setUpdatesEnabled(false);
    store.visited(record(QStringLiteral("/w/new.c")));
    store.newBookmark(record(QStringLiteral("/w/new.c")));
    store.setRating(first, 3);
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.find(first.uuid()).rating(), 0);
    store.addBookmark(record(QStringLiteral("/w/dialog.c")));
    EXPECT_EQ(store.count(), 3);
}

// The changed signal stands for a save here. A setter must emit it once when the value differs and
// not at all when it is the same or the record is not held.
TEST_F(HistoryManagerTest, SettersSaveOnlyOnAChange)
{
    HistoryManager store(fileKey, HistoryManager::UrlModel);
    const Bookmark b = record(QStringLiteral("/w/a.c"));
    store.addBookmark(b);
    // Created after addBookmark(), so the signal for that first record is not counted.
    QSignalSpy saves(&store, &HistoryManager::changed);
    struct Case {
        const char *name;
        std::function<void()> set;
        int saves;
    };
    // The rows run in order on one record, and each "same" row depends on the row before it. The
    // rows for a record not held reuse the URL with a new identifier, which shows that setters and
    // remove() do not match by URL.
    const std::vector<Case> cases = {
        {"rating", [&] { store.setRating(b, 3); }, 1},
        {"same rating", [&] { store.setRating(b, 3); }, 0},
        {"pin", [&] { store.setPinned(b, true); }, 1},
        {"same pin", [&] { store.setPinned(b, true); }, 0},
        {"category", [&] { store.setCategory(b, QStringLiteral("Inbox")); }, 1},
        {"same category", [&] { store.setCategory(b, QStringLiteral("Inbox")); }, 0},
        {"highlight", [&] { store.setHighlight(b, GradientFill::FillRed); }, 1},
        {"relevance", [&] { store.setRelevance(b, 12); }, 1},
        {"internal tags", [&] { store.setInternalTags(b, QStringLiteral("p")); }, 1},
        {"content type only", [&] { store.setContent(b, QString(), QStringLiteral("html")); }, 1},
        {"user tags", [&] { store.setUserTags(b, {QStringLiteral("u")}); }, 1},
        {"record not held", [&] { store.setRating(record(QStringLiteral("/w/a.c")), 5); }, 0},
        {"remove not held", [&] { store.remove(record(QStringLiteral("/w/a.c"))); }, 0},
        {"cut from a record without URL", [&] { store.removeBookmarksFrom(Bookmark()); }, 0},
    };
    for (const Case &c : cases) {
        // Resets the count so that each row is judged on its own signals.
        saves.clear();
        c.set();
        EXPECT_EQ(saves.count(), c.saves) << c.name;
    }
    // The local copy is const and does not receive the changes, so the result has to be fetched
    // from the store.
    const Bookmark held = store.find(b.uuid());
    EXPECT_EQ(held.rating(), 3);
    EXPECT_TRUE(held.pinned());
    EXPECT_EQ(held.category(), QStringLiteral("Inbox"));
    // setRelevance() has no field of its own to read back: the 12 it was given appears as the
    // visit count.
    EXPECT_EQ(held.visitCount(), 12);
    EXPECT_EQ(held.contentType(), QStringLiteral("html"));
    EXPECT_EQ(held.userTags(), QStringList{QStringLiteral("u")});
}

TEST_F(HistoryManagerTest, SortedAndCutHistory)
{
    HistoryManager store(QString(), HistoryManager::UrlModel);
    struct Row {
        const char *title;
        int rating;
    };
    // Added out of order, with two equal ratings, so that neither insertion order nor rating alone
    // gives the expected titles.
    const Row rows[] = {{"c", 2}, {"a", 5}, {"b", 2}, {"d", 0}};
    for (const Row &r : rows) {
        Bookmark b = record(QStringLiteral("/w/") + QLatin1String(r.title), QString::fromLatin1(r.title));
        b.setField(Bookmark::Rating, r.rating);
        store.addBookmark(b);
    }
    auto titles = [](const QList<Bookmark> &list) {
        QStringList t;
        for (const Bookmark &b : list)
            t << b.title();
        return t.join(QString());
    };
    struct Case {
        BookmarkSorter sorter;
        int n;
        const char *expected; // null: any order, all records
    };
    // Ratings sort from high to low and titles from a to z: a has 5, b and c tie at 2 and are
    // settled by title, d has 0. An empty first field falls through to the second, but a sorter
    // with only its third field set neither sorts nor cuts, so asking for 1 still returns 4
    // records.
    const Case cases[] = {
        {BookmarkSorter(Bookmark::Rating, Bookmark::Title, Bookmark::NoField), 9, "abcd"},
        {BookmarkSorter(Bookmark::Rating, Bookmark::Title, Bookmark::NoField), 2, "ab"},
        {BookmarkSorter(Bookmark::Title, Bookmark::NoField, Bookmark::NoField), 3, "abc"},
        {BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField), 9, "abcd"},
        {BookmarkSorter(Bookmark::NoField, Bookmark::NoField, Bookmark::Title), 1, nullptr},
    };
    for (const Case &c : cases) {
        const QList<Bookmark> list = store.history(c.sorter, c.n);
        if (c.expected)
            EXPECT_EQ(titles(list), QString::fromLatin1(c.expected));
        else
            EXPECT_EQ(list.size(), 4);
    }
}

TEST_F(HistoryManagerTest, WaypointQueriesAndChain)
{
    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
    // In an empty store -1 is the last sequence, the same value that marks the place before the
    // first waypoint.
    EXPECT_EQ(store.lastSequence(), -1);
    EXPECT_TRUE(store.snapAfter(Bookmark()).isNull());
    Bookmark w[4];
    for (int i = 0; i < 4; ++i) {
        w[i] = record(QStringLiteral("/w/f%1.c").arg(i), QString(), i);
        // Only w[1] is pinned, which makes it the single snap point among the four.
        w[i].setPinned(i == 1);
        store.newBookmark(w[i]);
    }
    // The local record must carry the number the store knows, since the queries below use these
    // local records to name a place in the chain.
    EXPECT_EQ(store.lastSequence(), w[3].sequence());
    EXPECT_EQ(store.bookmarkAfter(w[0]).uuid(), w[1].uuid());
    EXPECT_EQ(store.bookmarkBefore(w[2]).uuid(), w[1].uuid());
    const Bookmark after = store.bookmarkAfter(w[3]);
    EXPECT_TRUE(after.isNull());
    // A query that runs off either end gives a null bookmark whose sequence still tells which end:
    // the largest qint32 after the last, -1 before the first.
    EXPECT_EQ(after.sequence(), std::numeric_limits<qint32>::max());
    const Bookmark before = store.bookmarkBefore(w[0]);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(before.sequence(), -1);
    EXPECT_EQ(store.snapAfter(w[0]).uuid(), w[1].uuid());
    // Skips the unpinned w[2] and stops at the pinned w[1].
    EXPECT_EQ(store.snapBefore(w[3]).uuid(), w[1].uuid());
    // The search leaves out its starting point: from the only snap point there is nothing in
    // either direction.
    EXPECT_EQ(store.snapAfter(w[1]).sequence(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(store.snapBefore(w[1]).sequence(), -1);
    // The given waypoint goes too: cutting at w[2] removes w[2] and w[3] and leaves two of the
    // four.
    store.removeBookmarksFrom(w[2]);
    EXPECT_EQ(store.count(), 2);
}

TEST_F(HistoryManagerTest, RecordingWaypoints)
{
    // Writes the chain in sequence order as file:line, with a star for pinned waypoints, so that
    // one string comparison covers order, position and pin.
    auto positions = [](HistoryManager &s) {
        QStringList out;
        for (const Bookmark &b : s.history(Bookmark::Sequence, 9999))
            out << QStringLiteral("%1:%2%3").arg(Path(b.url()).fileName()).arg(b.line()).arg(b.pinned() ? "*" : "");
        return out.join(QLatin1Char(' '));
    };
    auto at = [](const char *file, int line) { return record(QStringLiteral("/w/") + QLatin1String(file), QString(), line); };

    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel);
    Bookmark current;
    // The null bookmark means there is no current waypoint yet, so the first position adds one;
    // the second, in the same file, moves it.
    current = recordWaypoint(store, current, at("a.c", 1));
    current = recordWaypoint(store, current, at("a.c", 2));
    // The unpinned waypoint follows the position.
    EXPECT_EQ(positions(store), QStringLiteral("a.c:2"));

    // The newest waypoint pinned: a position in the same file adds one after it.
    store.setPinned(current, true);
    // The pin was set on the store's record, so it is fetched again; recordWaypoint() decides by
    // the pin of the waypoint it is given.
    current = store.find(current.uuid());
    // Still on the pinned line (the editor's keyboard back after Remember Location): nothing.
    current = recordWaypoint(store, current, at("a.c", 2));
    EXPECT_EQ(positions(store), QStringLiteral("a.c:2*"));
    EXPECT_TRUE(current.pinned());
    current = recordWaypoint(store, current, at("a.c", 8));
    EXPECT_EQ(positions(store), QStringLiteral("a.c:2* a.c:8"));
    // The current waypoint a.c:8 is not pinned, so going to another file replaces it, while the
    // pinned a.c:2 stays.
    current = recordWaypoint(store, current, at("b.c", 3));
    EXPECT_EQ(positions(store), QStringLiteral("a.c:2* b.c:3"));

    // Back at the older snap point: editing in its file moves it; in a third file the chain
    // after it goes.
    Bookmark snap = store.bookmarkBefore(current);
    // The snap point is not the newest waypoint this time, so a new line in its file moves it from
    // 2 to 20 with pin and identifier kept, and b.c:3 after it survives.
    current = recordWaypoint(store, snap, at("a.c", 20));
    EXPECT_EQ(positions(store), QStringLiteral("a.c:20* b.c:3"));
    EXPECT_EQ(current.uuid(), snap.uuid());
    // Leaving for a third file from the snap point drops b.c:3 and adds c.c:5 in its place.
    current = recordWaypoint(store, store.find(snap.uuid()), at("c.c", 5));
    EXPECT_EQ(positions(store), QStringLiteral("a.c:20* c.c:5"));

    store.setUpdatesEnabled(false);
    // With updates off the current waypoint is handed back and the chain stays as it was, so a
    // caller can go on using the result.
    const Bookmark unchanged = recordWaypoint(store, current, at("d.c", 1));
    EXPECT_EQ(unchanged.uuid(), current.uuid());
    EXPECT_EQ(positions(store), QStringLiteral("a.c:20* c.c:5"));
}

TEST_F(HistoryManagerTest, DuplicateRulesWhenLoading)
{
    struct Case {
        HistoryManager::Model model;
        int expected;
    };
    // Three records: two share URL and title, a third shares the URL only.
    const Case cases[] = {{HistoryManager::UrlModel, 1}, {HistoryManager::UrlAndTitleModel, 2},
                          {HistoryManager::Model(7), 0}};
    {
        // All three records are added and saved, because the model is applied on loading and not
        // by addBookmark().
        HistoryManager store(QStringLiteral("Environment/Task History"), HistoryManager::UrlModel,
                             HistoryManager::KeepOldRecords);
        store.addBookmark(record(QStringLiteral("/w/t"), QStringLiteral("one")));
        store.addBookmark(record(QStringLiteral("/w/t"), QStringLiteral("one")));
        store.addBookmark(record(QStringLiteral("/w/t"), QStringLiteral("two")));
    }
    for (const Case &c : cases) {
        // The cases load the same setting one after another. The second can reach 2 after the
        // first kept only 1 because loading leaves the saved text alone. A model value that is not
        // known loads no records.
        HistoryManager store(QStringLiteral("Environment/Task History"), c.model, HistoryManager::KeepOldRecords);
        EXPECT_EQ(store.count(), c.expected) << int(c.model);
    }
}

TEST_F(HistoryManagerTest, AStoreInMemoryFormsNoText)
{
    // The errors window adds thousands of diagnostics one by one: its store signals each
    // change but never writes the whole list out as text.
    for (const QString &key : {QString(), QStringLiteral("")}) {
        // Neither form of missing key gives the store a place to save, but it must still hold
        // records and signal changes.
        HistoryManager store(key, HistoryManager::UrlAndTitleModel);
        EXPECT_FALSE(store.isPersistent());
        QSignalSpy changes(&store, &HistoryManager::changed);
        store.newBookmark(record(QStringLiteral("/w/a.c"), QStringLiteral("error")));
        EXPECT_EQ(changes.count(), 1);
        EXPECT_TRUE(store.propertyValue()->propertyValue().isEmpty());
        EXPECT_EQ(store.count(), 1);
    }
    // Checks the whole settings store, so text saved under an unexpected name would show up too.
    EXPECT_TRUE(settings->getSettings(1)->entries().isEmpty());
}

TEST_F(HistoryManagerTest, AddUrlForBuiltInFavourites)
{
    HistoryManager store(QStringLiteral("Environment/Browser/Favorites"), HistoryManager::UrlAndTitleModel,
                         HistoryManager::KeepOldRecords);
    const QString url = QStringLiteral("http://example.org/manual.html");
    store.addURL(QStringLiteral("Manual"), url, QStringLiteral("Docs"), 4, true, QStringLiteral("builtin"));
    // Repeating the call does not add a second favourite; it counts as another visit, which makes
    // the count 2.
    store.addURL(QStringLiteral("Manual"), url, QStringLiteral("Docs"), 4, true, QStringLiteral("builtin"));
    ASSERT_EQ(store.count(), 1);
    Bookmark held = store.history(Bookmark::NoField, 0).first();
    EXPECT_EQ(held.visitCount(), 2);
    EXPECT_EQ(held.category(), QStringLiteral("Docs"));
    EXPECT_EQ(held.rating(), 4);
    EXPECT_TRUE(held.pinned());
    EXPECT_EQ(held.internalTags(), QStringLiteral("builtin"));
    // Same URL, another title: the visit reaches the held record, the setters find nothing.
    store.addURL(QStringLiteral("Handbook"), url, QStringLiteral("Other"), 1, false, QString());
    ASSERT_EQ(store.count(), 1);
    held = store.history(Bookmark::NoField, 0).first();
    // The record ends up mixed: title from the last call, category from the first, and a third
    // visit.
    EXPECT_EQ(held.title(), QStringLiteral("Handbook"));
    EXPECT_EQ(held.category(), QStringLiteral("Docs"));
    EXPECT_EQ(held.visitCount(), 3);
}

} // namespace
