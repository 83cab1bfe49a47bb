/*
 * Checks how a bookmark is turned into text and how two bookmarks are ordered. Site names are
 * compared twice, with a fixed table and with the host that Python's urllib finds in the same URL,
 * so the python3 tool must be there to run. Group headings, entries and tips are read from one
 * record whose rating and pin change from row to row. The ordering tests ask for each pair in both
 * directions, and the last one derives its expected answers from the field values themselves.
 */
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/BookmarkOrder.h"

#include "foundation/TextUtils.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The host part of each URL as Python's urllib reads it (None for a local file).
QStringList pythonHosts(const QStringList &urls)
{
    // All URLs go to one Python process on standard input, one per line, and one line comes back
    // for each. urllib drops user and port and lowers the case, so User@Build-Server:8080 comes
    // back as build-server.
    const auto r = dravo::test::runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, urllib.parse\n"
                        "for u in sys.stdin.read().split('\\n'):\n"
                        "    print(urllib.parse.urlsplit(u).hostname or '')\n")},
        urls.join(QLatin1Char('\n')).toUtf8());
    // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function that
    // returns void.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList hosts = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // Each printed host ends in a line feed, so the split leaves one empty piece after the last:
    // 12 hosts give 13 pieces. Without this the sizes compared by the caller would differ by one.
    hosts.removeLast();
    return hosts;
}

TEST(BookmarkPresenter, SiteGroupsAgainstPythonHostParts)
{
    struct Case {
        const char *url;
        const char *group;
    };
    const Case cases[] = {
        {"http://www.name.co.uk/page", "name (www.name.co.uk)"},
        {"https://name.com/x", "name (name.com)"},
        {"http://www.example.org/a?b#c", "example (www.example.org)"},
        {"http://docs.example.com.au/", "docs.example (docs.example.com.au)"},
        {"http://wiki.dravoworks.com/p", "wiki.dravoworks (wiki.dravoworks.com)"},
        {"http://wiki.dravoworks.example.org/p", "wiki.dravoworks.example (wiki.dravoworks.example.org)"},
        {"http://dravoworks.help.example.com/", "help.example (dravoworks.help.example.com)"},
        {"http://User@Build-Server:8080/job", " (build-server)"},
        {"http://a.b.ac.jp/", "a.b (a.b.ac.jp)"},
        {"ftp://files.site.info/f", "files.site (files.site.info)"},
        {"/home/dev/main.c", "<Computer>"},
        {"file:///home/dev/main.c", "<Computer>"},
    };
    QStringList urls;
    for (const Case &c : cases)
        urls << QString::fromLatin1(c.url);
    const QStringList hosts = pythonHosts(urls);
    // Fatal, since the loop below indexes hosts by the position of the URL.
    ASSERT_EQ(hosts.size(), urls.size());
    for (int i = 0; i < urls.size(); ++i) {
        const QString group = BookmarkPresenter::siteName(urls[i]);
        EXPECT_EQ(group, QString::fromLatin1(cases[i].group)) << cases[i].url;
        // An empty host marks a local file, which must fall in the computer's group; otherwise the
        // bracketed part must be exactly Python's host.
        if (!hosts[i].isEmpty())
            EXPECT_TRUE(group.endsWith(QLatin1Char('(') + hosts[i] + QLatin1Char(')'))) << cases[i].url;
        else
            EXPECT_EQ(group, QStringLiteral("<Computer>"));
    }
}

TEST(BookmarkPresenter, GroupsEntriesAndTips)
{
    Bookmark b(QStringLiteral("/home/dev/project/src/main.c"), -1, -1, QStringLiteral("main"));
    b.setVisitCount(12);
    // The Today heading is relative to the clock, so the visit must be stamped with the present
    // moment and not with a fixed date.
    b.setField(Bookmark::LastVisited, QDateTime::currentDateTime());
    struct Group {
        Bookmark::Field field;
        int rating;
        bool pinned;
        const char *title;
    };
    const Group groups[] = {
        {Bookmark::Rating, 1, false, "1 Star"}, {Bookmark::Rating, 5, false, "5 Star"},
        {Bookmark::Rating, 0, false, "Unrated"}, {Bookmark::VisitCount, 0, false, "12"},
        {Bookmark::LastVisited, 0, false, "Today"}, {Bookmark::Category, 0, false, "Uncategorized"},
        {Bookmark::Pin, 0, true, "Pinned"},      {Bookmark::Pin, 0, false, "Unpinned"},
        {Bookmark::Site, 0, false, "<Computer>"}, {Bookmark::Url, 0, false, "main"},
    };
    // One record serves all rows. Rating and pin are both written on every turn, so nothing set
    // for an earlier row reaches a later one.
    for (const Group &g : groups) {
        b.setField(Bookmark::Rating, g.rating);
        b.setPinned(g.pinned);
        EXPECT_EQ(BookmarkPresenter(g.field, BookmarkPresenter::TitleOnly).group(b), QString::fromLatin1(g.title))
            << g.title;
    }
    struct Entry {
        BookmarkPresenter::Presentation presentation;
        QString entry;
        QString tip;
    };
    const QString shortPath = abbreviateFileName(b.url(), AbbrevNameFirst, 40);
    // The last row casts a plain number to a presentation and expects what TitleOnly gives: the
    // title as entry and no tip.
    const Entry entries[] = {
        {BookmarkPresenter::TitleWithUrlTip, QStringLiteral("main"), b.url()},
        {BookmarkPresenter::TitleOnly, QStringLiteral("main"), QString()},
        {BookmarkPresenter::FullUrl, b.url(), QString()},
        {BookmarkPresenter::ShortPathAndTitle, shortPath + QStringLiteral("\tmain"), QString()},
        {BookmarkPresenter::ShortPath, shortPath, QString()},
        {BookmarkPresenter::SiteHost, QStringLiteral("<Computer>"), QString()},
        {BookmarkPresenter::Presentation(9), QStringLiteral("main"), QString()},
    };
    for (const Entry &e : entries) {
        const BookmarkPresenter p(Bookmark::Title, e.presentation);
        EXPECT_EQ(p.entry(b), e.entry) << int(e.presentation);
        EXPECT_EQ(p.tip(b), e.tip) << int(e.presentation);
        // QString compares null and empty as equal, so the check above can't tell a missing tip
        // from an empty one.
        EXPECT_EQ(p.tip(b).isNull(), e.tip.isNull()) << int(e.presentation);
    }
    // The expected short path comes from the same helper the presenter is compared with; this pins
    // its form, file name first.
    EXPECT_TRUE(shortPath.startsWith(QStringLiteral("main.c -- ")));
}

TEST(BookmarkOrder, FieldDirectionsAndKinds)
{
    // Made before the other record, on which the Sequence row below depends.
    Bookmark older(QStringLiteral("/w/b.c"), 3, -1, QStringLiteral("b"));
    Bookmark newer(QStringLiteral("/w/a.c"), 10, -1, QStringLiteral("a"));
    older.setField(Bookmark::LastVisited, QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    newer.setField(Bookmark::LastVisited, QDateTime(QDate(2020, 1, 1), QTime(11, 0)));
    older.setPinned(true);
    struct Case {
        Bookmark::Field primary, secondary;
        bool olderFirst;
    };
    const Case cases[] = {
        {Bookmark::LastVisited, Bookmark::NoField, false}, // newest first
        {Bookmark::Title, Bookmark::NoField, false},       // a before b
        {Bookmark::Line, Bookmark::NoField, true},         // 3 before 10, as numbers
        {Bookmark::Pin, Bookmark::NoField, true},          // pinned first
        {Bookmark::Rating, Bookmark::Title, false},        // equal ratings, then title
        {Bookmark::Sequence, Bookmark::NoField, true},
    };
    for (const Case &c : cases) {
        const BookmarkSorter s(c.primary, c.secondary, Bookmark::NoField);
        EXPECT_EQ(bookmarkLess(older, newer, s), c.olderFirst) << int(c.primary);
        // The reverse question must give the opposite answer, which holds because no row leaves
        // the two records tied.
        EXPECT_EQ(bookmarkLess(newer, older, s), !c.olderFirst) << int(c.primary);
    }
    // With no field to sort by, neither value nor age puts one record before the other.
    EXPECT_FALSE(bookmarkLess(older, newer, BookmarkSorter()));
    EXPECT_TRUE(normalizeSorting(Bookmark::Rating, true));
    EXPECT_FALSE(normalizeSorting(Bookmark::Title, true));
}

// Moments kept as made, stored from a file and not set order as their field values do.
TEST(BookmarkOrder, MomentsOrderAsTheirFieldValues)
{
    // Row 0 stays as constructed; the others hold a UTC moment, an invalid one, one set through
    // setPublishedAtCreation and a later local one.
    std::vector<Bookmark> rows(5);
    rows[1].setField(Bookmark::Created, QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC));
    rows[2].setField(Bookmark::Created, QDateTime());
    rows[3].setPublishedAtCreation();
    rows[4].setField(Bookmark::Published, QDateTime(QDate(2031, 5, 6), QTime(7, 8)));
    // Each field runs through all 25 ordered pairs, a record against itself included, where a
    // comparison of 0 must give false.
    for (const Bookmark::Field f : {Bookmark::Created, Bookmark::Published})
        for (const Bookmark &a : rows)
            for (const Bookmark &b : rows) {
                const int c = compareFieldValues(a.field(f), b.field(f));
                // In a field sorted in reverse the greater value comes first, so the sign is
                // turned round.
                const bool less = Bookmark::reverseSort(f) ? c > 0 : c < 0;
                EXPECT_EQ(bookmarkLess(a, b, BookmarkSorter(f, Bookmark::NoField, Bookmark::NoField)), less)
                    << int(f) << " " << a.sequence() << " " << b.sequence();
            }
}

} // namespace
