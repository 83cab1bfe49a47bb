/*
 * Drives a HistoryWindow through its public methods, without real mouse input, and checks the
 * store, the list and the services that record what was opened or edited. A change in the store
 * starts a timer that refills the list later, while calls such as groupView() and updateHistory()
 * fill it at once, so most tests here need no event loop. Refilling replaces the rows, so records
 * are followed by their uuid and rows are looked up again. Confirmation questions go to a handler
 * that notes them and returns a chosen answer.
 */
#include "ide/history/HistoryWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "foundation/images/ImageGetters.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

using namespace dravo::test;

namespace {

// Holds the store, the favourites layout and the recorded questions that the tests share.
class HistoryWindowTest : public HistoryGuiFixture
{
protected:
    // The handler is static and captures this fixture. It has to go before the fixture does, or a
    // later question would call into a destroyed object.
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        HistoryGuiFixture::TearDown();
    }

    // The favourites window's layout.
    void favourites(HistoryWindow &w)
    {
        w.setGroupedViewParameters({Bookmark::Title, Bookmark::Rating, Bookmark::Pin},
                                   {Bookmark::Category, Bookmark::Site, Bookmark::NoField},
                                   BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
        w.groupView();
    }

    // Adds fav 0 to fav 2. Records 0 and 2 share both category and site, so grouping by either
    // field gives one group of two and one of one.
    void addFavourites()
    {
        const char *const urls[] = {"http://www.example.org/a", "http://docs.example.com/b", "http://www.example.org/c"};
        const char *const categories[] = {"Docs", "Web", "Docs"};
        for (int i = 0; i < 3; ++i) {
            Bookmark b = makeRecord(QString::fromLatin1(urls[i]), QStringLiteral("fav %1").arg(i));
            b.setField(Bookmark::Category, QString::fromLatin1(categories[i]));
            store.addBookmark(b);
        }
    }

    QList<OmbrelMessageBox::Request> asked;
    // The button the handler reports as pressed: 1 confirms the removal, 2 refuses it. It is read
    // when a question is asked, so a test can change it at any time.
    int answer = 1;
    // Replaces the message box by a function that returns at once; a real one would wait for a
    // user.
    void recordQuestions()
    {
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r;
            return answer;
        });
    }

    HistoryManager store{QString(), HistoryManager::UrlAndTitleModel};
};

// Two additions in quick succession must lead to one refill, after the interval and not before.
TEST_F(HistoryWindowTest, RefillIsCoalescedByTheTimer)
{
    HistoryWindow w(&store, QStringLiteral("Recent &Files"), QPixmap(), "FileHistoryWindow", nullptr,
                    "$ide_history_window");
    // The mnemonic mark of the title is taken out of the caption.
    EXPECT_EQ(w.caption(), QStringLiteral("Recent Files"));
    EXPECT_EQ(w.dockSite(QStringLiteral("Debug")), QStringLiteral("DockLeftMiddle"));
    EXPECT_EQ(w.objectName(), QStringLiteral("$ide_history_window"));
    store.addBookmark(makeRecord(QStringLiteral("/w/a.c"), QStringLiteral("a")));
    EXPECT_TRUE(w.refreshTimer().isActive());
    EXPECT_TRUE(w.refreshTimer().isSingleShot());
    EXPECT_EQ(w.refreshTimer().interval(), 400);
    // The event loop has not run yet, so the record is in the store but not in the list.
    EXPECT_EQ(w.listView()->topLevelItemCount(), 0);
    store.addBookmark(makeRecord(QStringLiteral("/w/b.c"), QStringLiteral("b")));
    EXPECT_EQ(w.listView()->topLevelItemCount(), 0);
    // The spy is in place before the event loop first runs, so it cannot miss the timeout.
    QSignalSpy fills(&const_cast<QTimer &>(w.refreshTimer()), &QTimer::timeout);
    // wait() runs the event loop until the 400 ms timer fires; 2000 ms leaves room for a slow
    // machine.
    ASSERT_TRUE(fills.wait(2000));
    // Both additions were served by one timeout, and the timer does not start again by itself.
    EXPECT_EQ(fills.count(), 1);
    EXPECT_EQ(w.listView()->topLevelItemCount(), 2);
    EXPECT_FALSE(w.refreshTimer().isActive());
}

TEST_F(HistoryWindowTest, HeaderClicksStepThroughTheGroupings)
{
    addFavourites();
    HistoryWindow w(&store, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", nullptr, "$ide_favorites_window");
    favourites(w);
    HistoryListView *view = w.listView();
    EXPECT_EQ(rowTexts(view), (QStringList{QStringLiteral("Docs"), QStringLiteral("  fav 0"), QStringLiteral("  fav 2"),
                                           QStringLiteral("Web"), QStringLiteral("  fav 1")}));
    // The window starts grouped by Category, so the first click moves on to Site. After NoField
    // the list wraps round to Category.
    const Bookmark::Field expected[] = {Bookmark::Site, Bookmark::NoField, Bookmark::Category, Bookmark::Site};
    for (const Bookmark::Field f : expected) {
        w.headerClicked(0);
        EXPECT_EQ(view->sorter().primary(), f);
        // Only the grouping changes; inside the groups the records stay sorted by title.
        EXPECT_EQ(view->sorter().secondary(), Bookmark::Title);
    }
    EXPECT_EQ(view->topLevelItem(0)->text(0), QStringLiteral("docs.example.com"));
    // Clicking another column groups by that column's field instead of stepping through the list,
    // and the first header takes its name.
    w.headerClicked(1);
    EXPECT_EQ(view->sorter().primary(), Bookmark::Rating);
    EXPECT_EQ(view->headerItem()->text(0), QStringLiteral("Rating"));
    // The window's own grouped order is kept for the next grouped view.
    w.groupView();
    EXPECT_EQ(view->sorter().primary(), Bookmark::Category);
}

// Presses at chosen distances from the left edge of the rating column, then in the pin column, and
// reads the result from the store.
TEST_F(HistoryWindowTest, PressesRateAndPin)
{
    addFavourites();
    HistoryWindow w(&store, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", nullptr, "$ide_favorites_window");
    w.resize(500, 300);
    w.show();
    favourites(w);
    HistoryListView *view = w.listView();
    QTreeWidgetItem *row = view->topLevelItem(0)->child(0);
    // A copy, because the row this pointer comes from does not survive the refill after the first
    // press.
    const Bookmark record = *HistoryListView::recordOf(row);
    const QHeaderView *header = view->header();
    // Looks the row up by uuid on every call, since each rating or pin change rebuilds the list.
    // Group rows have no record, hence the null check. A failed assertion here leaves only the
    // lambda, not the test.
    auto pressAt = [&](int dx, int column) {
        QTreeWidgetItem *current = nullptr;
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            if (const Bookmark *b = HistoryListView::recordOf(*it); b && b->uuid() == record.uuid())
                current = *it;
        }
        ASSERT_TRUE(current);
        // itemPressed() is called directly, so no mouse event has selected the row beforehand.
        current->setSelected(true);
        // The position is measured from column 1 for every press, even for those in another
        // column.
        const QPoint global = header->mapToGlobal(QPoint(header->sectionViewportPosition(1) + dx, 2));
        w.itemPressed(current, global, column);
    };
    struct Case {
        int dx;
        int rating;
    };
    // Each star is 16 pixels wide: 40 / 16 gives 2 and 79 / 16 gives 4. 100 / 16 would be 6 and is
    // held at 5, and a press left of the column gives 0. The last case leaves the rating at 4,
    // which the end of the test relies on.
    const Case cases[] = {{40, 2}, {100, 5}, {-5, 0}, {16, 1}, {15, 0}, {79, 4}};
    for (const Case &c : cases) {
        pressAt(c.dx, 1);
        EXPECT_EQ(store.find(record.uuid()).rating(), c.rating) << c.dx;
        // The selection follows the record through the refill.
        EXPECT_EQ(w.selectedBookmark().uuid(), record.uuid());
    }
    pressAt(5, 2);
    EXPECT_TRUE(store.isPinned(record));
    // The refill came at once: the row shows the pushed-down pin.
    QTreeWidgetItem *after = nullptr;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if (const Bookmark *b = HistoryListView::recordOf(*it); b && b->uuid() == record.uuid())
            after = *it;
    }
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isSelected());
    EXPECT_EQ(static_cast<HyperlinkListViewItem *>(after)->linkPixmap(2), getPushPinDownPixmap());
    // A second press in the same place takes the pin off again.
    pressAt(5, 2);
    EXPECT_FALSE(store.isPinned(record));
    // Other columns neither rate nor pin.
    pressAt(5, 0);
    EXPECT_EQ(store.find(record.uuid()).rating(), 4);
    EXPECT_FALSE(store.isPinned(record));
}

// Checks the menu for each kind of row, then follows the removals and counts the questions asked
// along the way.
TEST_F(HistoryWindowTest, ContextMenusAndRemoval)
{
    addFavourites();
    store.addBookmark(makeRecord(QString(), QStringLiteral("a group")));
    HistoryWindow w(&store, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", nullptr, "$ide_favorites_window");
    favourites(w);
    HistoryListView *view = w.listView();
    // makeContextMenu() hands the menu to its caller, so the helper deletes it once the texts are
    // read.
    auto entries = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("--") : a->text());
        delete menu;
        return out;
    };
    // A group row has no record, so its menu is the same as for empty space: only the entries for
    // the whole list.
    EXPECT_EQ(entries(w.makeContextMenu(view->topLevelItem(0))),
              (QStringList{QStringLiteral("Remove &All"), QStringLiteral("Remove &Unpinned")}));
    EXPECT_EQ(entries(w.makeContextMenu(nullptr)), (QStringList{QStringLiteral("Remove &All"), QStringLiteral("Remove &Unpinned")}));
    EXPECT_EQ(entries(w.makeContextMenu(view->topLevelItem(0)->child(0))),
              (QStringList{QStringLiteral("&Open"), QStringLiteral("&Edit..."), QStringLiteral("Open Wit&h"),
                           QStringLiteral("&Remove"), QStringLiteral("--"), QStringLiteral("Remove &All"),
                           QStringLiteral("Remove &Unpinned")}));
    QTreeWidgetItem *group = nullptr;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if ((*it)->text(0) == QLatin1String("a group"))
            group = *it;
    }
    ASSERT_TRUE(group);
    // A record that is itself a group can be opened and removed but offers neither Edit nor Open
    // With.
    EXPECT_EQ(entries(w.makeContextMenu(group)),
              (QStringList{QStringLiteral("&Open Group"), QStringLiteral("&Remove Group"), QStringLiteral("--"),
                           QStringLiteral("Remove &All"), QStringLiteral("Remove &Unpinned")}));

    // Edit and open act on the current row, so one has to be set first.
    view->setCurrentItem(view->topLevelItem(0)->child(0));
    w.editBookmark();
    ASSERT_EQ(services.edited.size(), 1);
    w.openBookmark();
    ASSERT_EQ(services.located.size(), 1);
    EXPECT_TRUE(store.updatesEnabled());

    // Only pinned records: asked, nothing removed. Refused: nothing removed.
    recordQuestions();
    // The limit of 0 must return every record. One missed here would stay unpinned, be removed by
    // the confirmed call below and bring the count under 4.
    for (const Bookmark &b : store.history(Bookmark::NoField, 0))
        store.setPinned(b, true);
    w.removeUnpinnedBookmarks();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Delete unpinned bookmarks"));
    EXPECT_EQ(asked[0].informativeText,
              QStringLiteral("Are you sure you wish to delete all unpinned bookmarks from the Favorites list?"));
    EXPECT_EQ(store.count(), 4);
    answer = 2;
    w.removeAllBookmarks();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("Delete all bookmarks"));
    EXPECT_EQ(store.count(), 4);
    answer = 1;
    // "a group" sorts before the three favourites, so it is the record that loses its pin and is
    // then removed, taking the count from 4 to 3.
    store.setPinned(store.history(Bookmark::Title, 1).first(), false);
    w.removeUnpinnedBookmarks();
    EXPECT_EQ(store.count(), 3);
    w.removeAllBookmarks();
    EXPECT_TRUE(store.isEmpty());
    // With the store empty, neither call asks. The four questions are the two above and the two
    // confirmed removals.
    w.removeAllBookmarks();
    w.removeUnpinnedBookmarks();
    EXPECT_EQ(asked.size(), 4);

    // With the confirmation switched off the removal happens without a question.
    addFavourites();
    // The setting is read at the time of removal, so the window need not be made again.
    w.deleteConfirmation()->setValue(false);
    w.removeAllBookmarks();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(asked.size(), 4);
}

// Checks that replaceWaypoint() overwrites the selected waypoint while it is unpinned and adds a
// new one after it once it is pinned.
TEST_F(HistoryWindowTest, WaypointWindow)
{
    HistoryWindow w(&store, QStringLiteral("Waypoints"), QPixmap(), "WaypointWindow", nullptr, "$ide_waypoint_window");
    w.setGroupedViewParameters({Bookmark::Title, Bookmark::File, Bookmark::Line}, {Bookmark::NoField},
                               BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField));
    w.groupView();
    w.replaceWaypoint(makeRecord(QStringLiteral("/w/a.c"), QStringLiteral("int a;"), 3));
    w.replaceWaypoint(makeRecord(QStringLiteral("/w/a.c"), QStringLiteral("int b;"), 4));
    EXPECT_EQ(store.count(), 1);
    EXPECT_TRUE(w.bookmarkBelow().isNull());
    EXPECT_TRUE(w.bookmarkAbove().isNull());
    store.setPinned(w.selectedBookmark(), true);
    // Selects the stored record again, so that the window sees it as pinned.
    w.selectBookmark(store.find(w.selectedBookmark().uuid()));
    w.replaceWaypoint(makeRecord(QStringLiteral("/w/b.c"), QStringLiteral("int c;"), 9));
    EXPECT_EQ(store.count(), 2);
    // The new waypoint is selected and the pinned one stands above it. Being pinned, that one is
    // also the nearest snap point.
    EXPECT_EQ(w.bookmarkAbove().line(), 4);
    EXPECT_EQ(w.snappointAbove().line(), 4);
    // Fills the list at once, so the rows can be compared without waiting for the timer.
    w.updateHistory();
    EXPECT_EQ(rowTexts(w.listView()), (QStringList{QStringLiteral("int b;"), QStringLiteral("int c;")}));
    EXPECT_EQ(rowTexts(w.listView(), 2), (QStringList{QStringLiteral("4"), QStringLiteral("9")}));
    ASSERT_EQ(w.listView()->selectedItems().size(), 1);
    // The waypoint added last is the selected row after the refill.
    EXPECT_EQ(w.listView()->selectedItems().first()->text(0), QStringLiteral("int c;"));
    // While the store's updates are switched off, replaceWaypoint() neither adds nor overwrites
    // anything.
    store.setUpdatesEnabled(false);
    w.replaceWaypoint(makeRecord(QStringLiteral("/w/c.c"), QStringLiteral("x"), 1));
    EXPECT_EQ(store.count(), 2);
}

} // namespace
