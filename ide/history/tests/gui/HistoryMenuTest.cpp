/*
 * Fills a HistoryMenu from an in-memory store and compares its rows, flattened to strings by one
 * helper, with the expected lists. The store supplies records, the sorter orders them, the
 * presenter gives the group titles and entry texts, and the menu rebuilds its rows on
 * populateMenu() or when it is about to show. Between two fills the menu keeps the records it
 * listed, and choosing an entry goes by that list, not by the store's present state. Opened
 * records are collected in services.linked, where the tests read them.
 */
#include "ide/history/HistoryMenu.h"
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "foundation/QAzDate.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"

#include <QAction>
#include <QWidgetAction>

using namespace dravo::test;

namespace {

// The menu's rows: "# title" for title rows, "- text" for disabled entries, the text otherwise.
QStringList menuRows(const QMenu &menu)
{
    // The cast of the default widget is unchecked, so it holds only while title rows are the sole
    // widget actions in the menu.
    QStringList out;
    for (QAction *a : menu.actions()) {
        if (auto *w = qobject_cast<QWidgetAction *>(a)) {
            out << QStringLiteral("# ") + static_cast<MenuTitle *>(w->defaultWidget())->text();
            continue;
        }
        out << (a->isEnabled() ? QString() : QStringLiteral("- ")) + a->text();
    }
    return out;
}

class HistoryMenuTest : public HistoryGuiFixture
{
};

TEST_F(HistoryMenuTest, EmptyAndLongStores)
{
    // Store, sorter, presenter and manage action are handed over by address, so they are declared
    // before the menu and outlive it.
    HistoryManager store(QString(), HistoryManager::UrlModel);
    BookmarkSorter sorter(Bookmark::Title, Bookmark::NoField, Bookmark::NoField);
    BookmarkPresenter presenter(Bookmark::Category, BookmarkPresenter::TitleOnly);
    QAction manage(QStringLiteral("Recent Files"));
    HistoryMenu menu(&store, &sorter, &presenter, nullptr, "RecentFilesMenu", 20, &manage);
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("RecentFilesMenu")), &menu);

    menu.populateMenu();
    // An empty store gives this single disabled row. The manage rows are left out too, although a
    // manage action was passed.
    EXPECT_EQ(menuRows(menu), QStringList{QStringLiteral("- (No History)")});

    // Titles are padded to two digits so that sorting them as text gives number order: f00 to f24.
    // With a limit of 20, f20 to f24 are left out.
    for (int i = 0; i < 25; ++i)
        store.addBookmark(makeRecord(QStringLiteral("/w/f%1.c").arg(i, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))));
    // Sends the signal instead of calling populateMenu(), which shows that the menu refills itself
    // before it opens.
    emit menu.aboutToShow();
    const QStringList rows = menuRows(menu);
    // One group title, 20 entries, then a title and the action for managing: 23 rows, at indices 0
    // to 22.
    ASSERT_EQ(rows.size(), 1 + 20 + 2);
    EXPECT_EQ(rows[0], QStringLiteral("# Uncategorized"));
    EXPECT_EQ(rows[1], QStringLiteral("&1 f00"));
    // Only the first nine entries get a digit mnemonic. The title takes row 0, so entry n sits in
    // row n: row 9 is "&9 f08" and row 10 is plain "f09".
    EXPECT_EQ(rows[9], QStringLiteral("&9 f08"));
    EXPECT_EQ(rows[10], QStringLiteral("f09"));
    EXPECT_EQ(rows[20], QStringLiteral("f19"));
    EXPECT_EQ(rows[21], QStringLiteral("# Manage Recent Files  "));
    EXPECT_EQ(rows[22], QStringLiteral("Recent Files"));

    // The switch is read at fill time, so the menu has to be populated again before the digits
    // disappear.
    numbered.on = false;
    menu.populateMenu();
    EXPECT_EQ(menuRows(menu)[1], QStringLiteral("f00"));
}

TEST_F(HistoryMenuTest, GroupTitlesShowOnceBeforeTheirFirstEntry)
{
    HistoryManager store(QString(), HistoryManager::UrlModel);
    const QDateTime now = QDateTime::currentDateTime();
    struct Row {
        const char *title;
        int visits;
        int daysAgo;
    };
    // Sorted by visits, grouped by the age of the last visit: the groups interleave.
    const Row records[] = {{"a", 9, 0}, {"b", 8, 40}, {"c", 7, 0}, {"d", 6, 1}, {"e", 5, 40}};
    // Visits fall from 9 to 5, so the order is a to e, while the ages run today, 40 days, today,
    // yesterday, 40 days.
    for (const Row &r : records) {
        Bookmark b = makeRecord(QStringLiteral("/w/") + QLatin1String(r.title), QString::fromLatin1(r.title));
        b.setVisitCount(r.visits);
        b.setField(Bookmark::LastVisited, now.addDays(-r.daysAgo));
        store.addBookmark(b);
    }
    BookmarkSorter sorter(Bookmark::VisitCount, Bookmark::NoField, Bookmark::NoField);
    BookmarkPresenter presenter(Bookmark::LastVisited, BookmarkPresenter::TitleOnly);
    HistoryMenu menu(&store, &sorter, &presenter, nullptr, nullptr, 20, nullptr);
    numbered.on = false;
    menu.populateMenu();
    // The label for 40 days ago depends on the current date, so it is worked out with the same
    // function instead of being written down.
    const QString old = QStringLiteral("# ") + QTx::coarseDate(now.addDays(-40).date());
    // Three titles and five entries. c and e get no title because theirs already stood before a
    // and b; they stay in visit order and are not moved up to their group.
    EXPECT_EQ(menuRows(menu), (QStringList{QStringLiteral("# Today"), QStringLiteral("a"), old, QStringLiteral("b"),
                                           QStringLiteral("c"), QStringLiteral("# Yesterday"), QStringLiteral("d"),
                                           QStringLiteral("e")}));
}

TEST_F(HistoryMenuTest, ChoosingAnEntryAfterTheStoreChangedOpensTheRecordShown)
{
    HistoryManager store(QString(), HistoryManager::UrlModel);
    const QStringList titles = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    for (const QString &t : titles)
        store.addBookmark(makeRecord(QStringLiteral("/w/") + t, t));
    BookmarkSorter sorter(Bookmark::Title, Bookmark::NoField, Bookmark::NoField);
    BookmarkPresenter presenter(Bookmark::Category, BookmarkPresenter::TitleWithUrlTip);
    HistoryMenu menu(&store, &sorter, &presenter, nullptr, nullptr, 20, nullptr);
    menu.populateMenu();
    numbered.on = false;
    // The second fill must replace the first one's rows. If it appended, index 2 would still be
    // the numbered entry for beta.
    menu.populateMenu();
    // Row 0 is the group title, so alpha, beta and gamma are rows 1 to 3.
    QAction *beta = menu.actions().at(2);
    EXPECT_EQ(beta->text(), QStringLiteral("beta"));
    EXPECT_EQ(beta->toolTip(), QStringLiteral("/w/beta"));

    // Between showing and choosing, a record sorting first arrives and "alpha" goes.
    store.addBookmark(makeRecord(QStringLiteral("/w/aaa"), QStringLiteral("aaa")));
    // listed() still holds the records of the last fill, so index 0 is alpha and not the newly
    // added aaa.
    store.remove(menu.listed().at(0));
    beta->trigger();
    ASSERT_EQ(services.linked.size(), 1);
    EXPECT_EQ(services.linked[0].title(), QStringLiteral("beta"));
    // Index 0 tells the menu's list from the store: the store now starts with aaa, but alpha is
    // opened, even though it has been removed.
    menu.selectMenuItem(0);
    ASSERT_EQ(services.linked.size(), 2);
    EXPECT_EQ(services.linked[1].title(), QStringLiteral("alpha"));
    // Three records are listed, so 0 to 2 are valid. 3 and -1 are ignored and nothing more is
    // opened.
    menu.selectMenuItem(3);
    menu.selectMenuItem(-1);
    EXPECT_EQ(services.linked.size(), 2);
}

} // namespace
