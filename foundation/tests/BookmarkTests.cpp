/*
 * Pins down what a Bookmark promises to the code that lists, sorts and groups it. The tests cover
 * the identity given at construction, reading and writing values by field number, the texts used
 * as group headings, and the order of bookmarks and sort keys. Several of them feed in values out
 * of range, for which a fixed fallback is expected.
 */
#include "foundation/Bookmark.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using B = Bookmark;

TEST(Bookmark, ConstructionFillsIdentityAndDefaults)
{
    // Each new bookmark takes the next number from this global counter, so it is read before the
    // first one is made. No other bookmark may be constructed between here and c, or the expected
    // next + 1 and next + 2 would be off.
    const int next = g_sequence;
    const Bookmark a;
    const Bookmark b;
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.line(), -1);
    EXPECT_EQ(a.column(), -1);
    EXPECT_EQ(a.rating(), 0);
    EXPECT_EQ(a.level(), B::NoLevel);
    EXPECT_TRUE(a.channel().isNull());
    // Even a null bookmark gets a uuid of its own.
    EXPECT_FALSE(a.uuid().isNull());
    EXPECT_NE(a.uuid(), b.uuid());
    EXPECT_EQ(a.sequence(), next);
    EXPECT_EQ(b.sequence(), next + 1);
    EXPECT_TRUE(a.createDate().isValid());

    // The location is given as a Path and the title is left empty: the url becomes the canonical
    // path and the title the file name, "main.c".
    const Bookmark c(Path(QStringLiteral("/work/src/../src/main.c")), 12, 3, QString(), B::Error,
                     GradientFill::FillGreen, 5, QStringLiteral("proj"), 4);
    EXPECT_EQ(c.url(), Path(QStringLiteral("/work/src/../src/main.c")).canonicalPathQString());
    EXPECT_EQ(c.title(), QStringLiteral("main.c"));
    EXPECT_EQ(c.line(), 12);
    EXPECT_EQ(c.column(), 3);
    EXPECT_EQ(c.level(), B::Error);
    EXPECT_EQ(c.highlight(), GradientFill::FillGreen);
    EXPECT_EQ(c.rating(), 5);
    EXPECT_EQ(c.channel(), QStringLiteral("proj"));
    EXPECT_EQ(c.length(), 4);
    EXPECT_EQ(c.visitCount(), 0);
    EXPECT_FALSE(c.pinned());
    EXPECT_EQ(c.sequence(), next + 2);

    // A text location is kept as given; a title given wins over the file name.
    const Bookmark d(QStringLiteral("http://www.example.org/a/../news.rss"), -1, -1, QStringLiteral("News"));
    EXPECT_EQ(d.url(), QStringLiteral("http://www.example.org/a/../news.rss"));
    EXPECT_EQ(d.title(), QStringLiteral("News"));

    // Copies keep the identity.
    Bookmark e = c;
    EXPECT_EQ(e.uuid(), c.uuid());
    EXPECT_EQ(e.sequence(), c.sequence());
    // Assignment replaces the identity too: e gives up the uuid it had from c and takes that of d.
    e = d;
    EXPECT_EQ(e.uuid(), d.uuid());
    EXPECT_EQ(e.url(), d.url());
}

// The moment a bookmark is made reads as a local time, through the date and the field alike;
// a date set later wins, and the published date can take the moment of making.
TEST(Bookmark, MomentOfMakingIsALocalTime)
{
    // The two readings enclose the moment of making. The comparisons allow equality because all
    // three can fall in the same millisecond, and a creation time cut down to whole seconds could
    // fail the first one.
    const QDateTime before = QDateTime::currentDateTime();
    Bookmark a;
    const QDateTime after = QDateTime::currentDateTime();
    // Comparing two QDateTime values compares moments, whatever their time zone, so the kind of
    // time needs a check of its own here and again for the stored UTC date.
    EXPECT_EQ(a.createDate().timeSpec(), Qt::LocalTime);
    EXPECT_LE(before, a.createDate());
    EXPECT_LE(a.createDate(), after);
    EXPECT_EQ(a.field(B::Created).toDateTime(), a.createDate());
    EXPECT_TRUE(a.pubDate().isNull());

    // The published date stays null until this call or a setField gives it one.
    a.setPublishedAtCreation();
    EXPECT_EQ(a.pubDate(), a.createDate());
    EXPECT_EQ(a.field(B::Published).toDateTime(), a.createDate());

    const QDateTime stored(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    a.setField(B::Created, stored);
    // One day after 29 February 2024 is 1 March, still at 23:59:58 UTC.
    a.setField(B::Published, stored.addDays(1));
    EXPECT_EQ(a.createDate(), stored);
    EXPECT_EQ(a.createDate().timeSpec(), Qt::UTC);
    EXPECT_EQ(a.pubDate(), stored.addDays(1));
    // A copy takes over the date that was set, not the time at which the copy is made.
    const Bookmark copy = a;
    EXPECT_EQ(copy.createDate(), stored);
}

TEST(Bookmark, FieldTableTitlesDirectionsAndSetters)
{
    struct Row {
        int field;
        const char *title;
        bool descending;
        QMetaType::Type type; // UnknownType: invalid variant
        QVariant set;         // a value for setField, invalid when not settable
    };
    const QDateTime when(QDate(2026, 5, 4), QTime(3, 2, 1));
    // The rows stand in order of field number, so 14 and 18, which are given as bare numbers, sit
    // at those positions counted from zero. Both expect an empty title, descending order and no
    // value. NoField reads like Title but sorts the other way and cannot be set.
    const Row rows[] = {
        {B::NoField, "Title", true, QMetaType::QString, {}},
        {B::Title, "Title", false, QMetaType::QString, QStringLiteral("new title")},
        {B::Importance, "Importance", true, QMetaType::Int, 4},
        {B::Rating, "Rating", true, QMetaType::Int, 2},
        {B::Url, "", false, QMetaType::QString, QStringLiteral("/x/y.h")},
        {B::File, "File", false, QMetaType::QString, {}},
        {B::VisitCount, "", true, QMetaType::Int, {}},
        {B::LastVisited, "Last Visited", true, QMetaType::QDateTime, when},
        {B::LastClosed, "Last Closed", true, QMetaType::QDateTime, when.addDays(1)},
        {B::Category, "Category", false, QMetaType::QString, QStringLiteral("Work")},
        {B::Pin, "Pin", true, QMetaType::Int, {}},
        {B::Site, "Site", false, QMetaType::QString, {}},
        {B::Published, "Published", true, QMetaType::QDateTime, when.addDays(2)},
        {B::Content, "", true, QMetaType::UnknownType, {}},
        {14, "", true, QMetaType::UnknownType, {}},
        {B::Project, "Project", false, QMetaType::QString, {}},
        {B::Channel, "Channel", false, QMetaType::QString, QStringLiteral("feed")},
        {B::InternalTags, "", false, QMetaType::QString, {}},
        {18, "", true, QMetaType::UnknownType, {}},
        {B::Severity, "Severity", true, QMetaType::Int, {}},
        {B::Line, "Line", false, QMetaType::Int, {}},
        {B::SnapPoint, "", false, QMetaType::Int, {}},
        {B::Uuid, "", false, QMetaType::QString, {}},
        {B::Created, "", true, QMetaType::QDateTime, when.addDays(3)},
        {B::Sequence, "", false, QMetaType::Int, {}},
        {B::FileTypeGroup, "File Type", false, QMetaType::QString, {}},
        {B::Relevance, "Relevance", true, QMetaType::Int, {}},
        {B::Column, "Column", false, QMetaType::Int, {}},
    };
    // 28 rows cover the numbers 0 to 27, and the loop over larger numbers further down starts at
    // 28. A new field has to change both places.
    ASSERT_EQ(std::size(rows), size_t(28));
    for (const Row &r : rows) {
        EXPECT_EQ(Bookmark::fieldTitle(r.field), QLatin1String(r.title)) << r.field;
        EXPECT_EQ(Bookmark::reverseSort(r.field), r.descending) << r.field;
        // Url, title, level, rating and channel all start with values other than the defaults, so
        // that an unwanted change can be noticed.
        Bookmark b(QStringLiteral("/src/a.c"), 7, 1, QStringLiteral("t"), B::Warning,
                   GradientFill::NoFill, 1, QStringLiteral("chan"));
        const QVariant before = b.field(r.field);
        // The type is checked on the value as constructed, before setField has a chance to change
        // it. An invalid variant reports UnknownType.
        EXPECT_EQ(before.typeId(), int(r.type)) << r.field;
        const QString beforeUrl = b.url(), beforeTitle = b.title();
        const int beforeRating = b.rating();
        // Rows without a value still attempt a write, with a string that must have no visible
        // effect.
        b.setField(r.field, r.set.isValid() ? r.set : QVariant(QStringLiteral("ignored")));
        // Content passes here as well: its field gives an invalid variant before and after, even
        // though the text is stored, which the end of the test shows through content().
        if (!r.set.isValid()) {
            // Not settable: nothing changes.
            EXPECT_EQ(b.field(r.field), before) << r.field;
            // Reading back the same field would miss a write that landed in another one, so these
            // three are compared as well.
            EXPECT_EQ(b.url(), beforeUrl);
            EXPECT_EQ(b.title(), beforeTitle);
            EXPECT_EQ(b.rating(), beforeRating);
        } else if (r.field != B::Content) {
            EXPECT_EQ(b.field(r.field), r.set) << r.field;
        }
    }
    // Numbers past the table get the same answers as the unused 14 and 18: empty title,
    // descending, no value.
    for (int above : {28, 29, 1000}) {
        EXPECT_EQ(Bookmark::fieldTitle(above), QString());
        EXPECT_TRUE(Bookmark::reverseSort(above));
        EXPECT_FALSE(Bookmark().field(above).isValid());
    }
    // Content is stored though not shown as a value.
    Bookmark note;
    note.setField(B::Content, QStringLiteral("body"));
    EXPECT_EQ(note.content(), QStringLiteral("body"));
}

TEST(Bookmark, IdentityAndCategoryFields)
{
    const Bookmark b(QStringLiteral("/a/b.c"));
    EXPECT_EQ(b.field(B::Uuid).toString(), b.uuid().toString());
    // QUuid writes its text form with braces by default, so the field holds "{...}" and not the
    // bare digits.
    EXPECT_TRUE(b.field(B::Uuid).toString().startsWith(QLatin1Char('{')));
    // A bookmark without a category gives the same word as value and as group heading, so sorting
    // and grouping agree.
    EXPECT_EQ(b.field(B::Category).toString(), QStringLiteral("Uncategorized"));
    EXPECT_EQ(b.groupTitle(B::Category), QStringLiteral("Uncategorized"));
}

TEST(Bookmark, GroupTitles)
{
    struct Case {
        int rating;
        const char *importance;
        const char *ratingGroup;
    };
    // Ratings outside 0..5 come from damaged history files: treated as unrated, never an
    // index past the six texts.
    const Case cases[] = {
        {0, "Normal", "Unrated"}, {1, "Lowest", "1 Star"},  {2, "Low", "2 Stars"},
        {3, "Normal", "3 Stars"}, {4, "High", "4 Stars"},   {5, "Highest", "5 Stars"},
        {6, "Normal", "Unrated"}, {-1, "Normal", "Unrated"}, {1 << 30, "Normal", "Unrated"},
        {int(0x80000000), "Normal", "Unrated"},
    };
    for (const Case &c : cases) {
        Bookmark b;
        b.setField(B::Rating, c.rating);
        EXPECT_EQ(b.groupTitle(B::Importance), QLatin1String(c.importance)) << c.rating;
        EXPECT_EQ(b.groupTitle(B::Rating), QLatin1String(c.ratingGroup)) << c.rating;
        // Sorting by rating reads the same value the group shows.
        EXPECT_EQ(b.field(B::Rating).toInt(), c.rating >= 0 && c.rating <= 5 ? c.rating : 0) << c.rating;
    }
    Bookmark unrated;
    // Agrees with the table: no rating gives importance 3, whose text is "Normal".
    EXPECT_EQ(unrated.importance(), 3);

    Bookmark b(QStringLiteral("/p/q.c"), 1, 1, QString(), B::Fatal);
    b.setVisitCount(12);
    // The relevance heading is built from the visit count.
    EXPECT_EQ(b.groupTitle(B::Relevance), QStringLiteral("12 hits"));
    EXPECT_EQ(b.groupTitle(B::Severity), QStringLiteral("Fatal"));
    EXPECT_EQ(b.groupTitle(B::Pin), QStringLiteral("Unpinned"));
    b.setPinned(true);
    EXPECT_EQ(b.groupTitle(B::Pin), QStringLiteral("Pinned"));
    EXPECT_EQ(b.groupTitle(B::Line), QStringLiteral("1"));
    EXPECT_EQ(b.groupTitle(B::Title), QStringLiteral("q.c"));
    // The dates are set relative to the present, because the headings name a day as seen from
    // today; a fixed date would change its group as time passes.
    b.setField(B::LastVisited, QDateTime::currentDateTime());
    EXPECT_EQ(b.groupTitle(B::LastVisited), QStringLiteral("Today"));
    b.setField(B::Published, QDateTime::currentDateTime().addDays(-1));
    EXPECT_EQ(b.groupTitle(B::Published), QStringLiteral("Yesterday"));
    b.setField(B::LastClosed, QDateTime::currentDateTime().addDays(-400));
    EXPECT_EQ(b.groupTitle(B::LastClosed), QStringLiteral("Ancient"));

    Bookmark none;
    // The cast forces in a level by number, and the heading falls back to "(None)".
    none.setLevel(Bookmark::Level(17));
    EXPECT_EQ(none.groupTitle(B::Severity), QStringLiteral("(None)"));
}

TEST(Bookmark, SpecialUsersOrderingAndSorters)
{
    // The user is recognised from the title alone, which may end in "comment added by" and the
    // name or in a dash and the name. Case matters: "alice" does not match "Alice".
    const Bookmark news(QStringLiteral("http://x/1"), -1, -1, QStringLiteral("Faster flash - comment added by Alice"));
    EXPECT_TRUE(news.isSpecialUser(QStringLiteral("Alice")));
    EXPECT_FALSE(news.isSpecialUser(QStringLiteral("alice")));
    EXPECT_FALSE(news.isSpecialUser(QStringLiteral("Bob")));
    const Bookmark reply(QStringLiteral("http://x/2"), -1, -1, QStringLiteral("Re: build - Bob"));
    EXPECT_TRUE(reply.isSpecialUser(QStringLiteral("Bob")));

    Bookmark a(QStringLiteral("/a"), -1, -1, QStringLiteral("z"));
    Bookmark b(QStringLiteral("/b"), -1, -1, QStringLiteral("a"));
    Bookmark a2(QStringLiteral("/a"), -1, -1, QStringLiteral("y"));
    // The url is compared first, so "/a" comes before "/b" although the titles "z" and "a" are the
    // other way round. The title decides only between equal urls, as for a2 and a.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a2 < a);
    const Bookmark a3 = a;
    Bookmark a4(QStringLiteral("/a"), -1, -1, QStringLiteral("z"));
    // A copy has the same uuid as its source, so it does not sort after it.
    EXPECT_FALSE(a < a3);
    // The uuids differ from run to run, so which of the two comes first is unknown. The test asks
    // only that exactly one comparison holds, as sorting needs.
    EXPECT_NE(a < a4, a4 < a); // equal url and title: the uuid decides

    // A sorter made without keys answers NoField for its positions.
    const BookmarkSorter none;
    EXPECT_EQ(none.primary(), B::NoField);
    EXPECT_EQ(none.key(BookmarkSorter::Tertiary), B::NoField);
    const BookmarkSorter s(B::Rating, B::Title, B::LastVisited);
    EXPECT_EQ(s.key(BookmarkSorter::Primary), B::Rating);
    EXPECT_EQ(s.secondary(), B::Title);
    EXPECT_EQ(s.key(BookmarkSorter::Tertiary), B::LastVisited);
    // Positions outside the three keys, above or below, give NoField instead of reading past them.
    EXPECT_EQ(s.key(3), B::NoField);
    EXPECT_EQ(s.key(-1), B::NoField);
    EXPECT_TRUE(s == BookmarkSorter(B::Rating, B::Title, B::LastVisited));
    // The sorters differ in the third key alone, so equality has to look at that one too.
    EXPECT_FALSE(s == BookmarkSorter(B::Rating, B::Title, B::NoField));
}

} // namespace
