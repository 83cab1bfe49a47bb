// Renders every window and menu of the history subsystem in its main states to
// <build>/pictures/history/*.png, to be looked at (also run at twice the scale). Each picture
// is also checked for its empty-list badge or for rows in it.
#include "ide/history/ErrorsWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryMenu.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include <QHeaderView>

using namespace dravo::test;

namespace {

// Both tests draw the same five files, so the window and menu pictures show the same data in
// different arrangements.
class HistoryPicturesTest : public HistoryGuiFixture
{
protected:
    // Adds five records whose fields all vary with the index, so that each grouping and icon
    // column has something different to show. The records are added to whatever the store already
    // holds.
    void fillFiles(HistoryManager &store)
    {
        const QDateTime now = QDateTime::currentDateTime();
        const char *const files[] = {"/home/dev/blinky/src/main.c", "/home/dev/blinky/src/startup_stm32.s",
                                     "/home/dev/blinky/include/board.h", "/home/dev/blinky/linker/flash.ld",
                                     "/home/dev/usb/cdc_acm.c"};
        // The bound repeats the length of the path array; a path added there is not used until the
        // bound is raised too.
        for (int i = 0; i < 5; ++i) {
            Bookmark b = makeRecord(QString::fromLatin1(files[i]), QString(), 10 * i);
            // Index i was visited 3 * i days ago and 7 - i times: the first file today with 7
            // visits, the last 12 days ago with 3. Ordering by visits therefore also runs from
            // newest to oldest.
            b.setField(Bookmark::LastVisited, now.addDays(-3 * i));
            b.setVisitCount(7 - i);
            // Ratings run from 0 to 4, so the pictures show an unrated row beside rated ones.
            b.setField(Bookmark::Rating, i);
            // Indices 0, 2 and 4 are pinned, which puts both pin icons in the picture.
            b.setPinned(i % 2 == 0);
            // Three records fall under Firmware and two under Build.
            b.setField(Bookmark::Category, i < 3 ? QStringLiteral("Firmware") : QStringLiteral("Build"));
            store.addBookmark(b);
        }
    }
};

TEST_F(HistoryPicturesTest, Windows)
{
    // Three windows below share this store through its address. It is declared before them and so
    // is destroyed after them.
    HistoryManager files(QString(), HistoryManager::UrlModel);
    fillFiles(files);

    HistoryWindow recent(&files, QStringLiteral("Recent Files"), QPixmap(), "FileHistoryWindow", nullptr,
                         "$ide_history_window");
    // The arguments are the columns, the groupings a header click steps through, and the order to
    // start with, whose first field is the one grouped by.
    recent.setGroupedViewParameters({Bookmark::Title, Bookmark::LastVisited}, {Bookmark::LastVisited, Bookmark::NoField},
                                    BookmarkSorter(Bookmark::LastVisited, Bookmark::Title, Bookmark::NoField));
    recent.setEmptyMessage(QStringLiteral("No recent files"));
    // Fills the list straight away, so the picture needs no wait for the refresh timer.
    recent.groupView();
    recent.resize(420, 300);
    recent.show();
    savePicture(&recent, QStringLiteral("recent-files-grouped"));
    // The visits are spread over 12 days, so the records have to fall into more than one age
    // group.
    EXPECT_GT(recent.listView()->topLevelItemCount(), 1);

    HistoryWindow favourites(&files, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", nullptr,
                             "$ide_favorites_window");
    favourites.setGroupedViewParameters({Bookmark::Title, Bookmark::Rating, Bookmark::Pin},
                                        {Bookmark::Category, Bookmark::Site, Bookmark::NoField},
                                        BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    favourites.groupView();
    favourites.resize(480, 300);
    favourites.show();
    // Selects a record inside a group so that the picture shows a selected row. Either category
    // has at least two records, so child 1 exists whichever group comes first.
    favourites.listView()->topLevelItem(0)->child(1)->setSelected(true);
    savePicture(&favourites, QStringLiteral("favorites-rating-pin"));

    HistoryWindow tasks(&files, QStringLiteral("Tasks"), QPixmap(), "TaskHistoryWindow", nullptr, "$ide_tasks_window");
    // No importance is set on the records. That column and grouping are derived from the rating,
    // which here runs from 0 to 4.
    tasks.setGroupedViewParameters({Bookmark::Title, Bookmark::Importance, Bookmark::Category}, {Bookmark::Importance},
                                   BookmarkSorter(Bookmark::Importance, Bookmark::Title, Bookmark::NoField));
    tasks.groupView();
    tasks.resize(420, 300);
    tasks.show();
    savePicture(&tasks, QStringLiteral("tasks-importance"));

    // Waypoints get a store of their own that tells records apart by address and title, since
    // several waypoints may lie in one source file.
    HistoryManager waypoints(QString(), HistoryManager::UrlAndTitleModel);
    HistoryWindow waypointWindow(&waypoints, QStringLiteral("Waypoints"), QPixmap(), "WaypointWindow", nullptr,
                                 "$ide_waypoint_window");
    waypointWindow.setGroupedViewParameters({Bookmark::Title, Bookmark::File, Bookmark::Line}, {Bookmark::NoField},
                                            BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField));
    waypointWindow.groupView();
    // With nothing selected yet, this adds the first waypoint and selects it.
    waypointWindow.replaceWaypoint(makeRecord(QStringLiteral("/home/dev/blinky/src/main.c"),
                                              QStringLiteral("    HAL_GPIO_TogglePin(LED_GPIO_Port, LED_Pin);"), 42));
    // An unpinned selected waypoint would be overwritten by the next replaceWaypoint(). Pinning it
    // is what leaves two rows in the picture.
    waypoints.setPinned(waypointWindow.selectedBookmark(), true);
    // The record is fetched again by its uuid and selected, so that the window works with the
    // stored record, which is now pinned.
    waypointWindow.selectBookmark(waypoints.find(waypointWindow.selectedBookmark().uuid()));
    waypointWindow.replaceWaypoint(makeRecord(QStringLiteral("/home/dev/blinky/src/clock.c"),
                                              QStringLiteral("static void SystemClock_Config(void)"), 7));
    // Shows both waypoints now instead of when the refresh timer runs out.
    waypointWindow.updateHistory();
    waypointWindow.resize(480, 200);
    waypointWindow.show();
    savePicture(&waypointWindow, QStringLiteral("waypoints"));

    HistoryManager news(QString(), HistoryManager::UrlAndTitleModel);
    for (int i = 0; i < 3; ++i) {
        // The first title is long enough to wrap in a window 360 pixels wide, while the others
        // stay on one line.
        Bookmark b = makeRecord(QStringLiteral("http://news.example.org/%1").arg(i),
                                i == 0 ? QStringLiteral("Release 2.2 of the ARM toolchain support package brings "
                                                        "Cortex-M33 startup files and a faster flash loader")
                                       : QStringLiteral("Article %1").arg(i),
                                -1, Bookmark::NoLevel, QStringLiteral("Dravo News"));
        // The middle article is left without content, so the picture also shows an article that is
        // a title row alone.
        b.setField(Bookmark::Content, i == 1 ? QString()
                                             : QStringLiteral("<p>The package adds <b>startup code</b> and a "
                                                              "<a href=\"http://example.org/x\">linker script</a>.</p>"));
        // The publishing times lie one day apart, which gives the sort by Published a definite
        // order.
        b.setField(Bookmark::Published, QDateTime(QDate(2026, 12, 20 + i), QTime(9, 30)));
        news.addBookmark(b);
    }
    HistoryWindow flat(&news, QStringLiteral("Latest News"), QPixmap(), "NewsWindow", nullptr, "$ide_news_window");
    flat.setFlatViewParameters(BookmarkSorter(Bookmark::NoField, Bookmark::Published, Bookmark::NoField));
    flat.resize(360, 420);
    // The window is shown before it is filled, so the rows are laid out for the width they are
    // drawn at; a news row's height depends on its width.
    flat.show();
    flat.flatView();
    savePicture(&flat, QStringLiteral("news-flat"));
    // Three title rows, plus a content row for each of the two articles that have content.
    EXPECT_EQ(flat.listView()->topLevelItemCount(), 5);

    ErrorsWindow errors(QStringLiteral("Error List"), QPixmap(), "ErrorsWindow", nullptr, "$ide_errors_window");
    errors.setEmptyMessage(QStringLiteral("No issues"));
    errors.resize(560, 200);
    errors.show();
    // Taken before any diagnostic arrives, to show the empty message.
    savePicture(&errors, QStringLiteral("errors-empty"));
    // The levels arrive out of order of severity, with Fatal last, so the pictures by arrival and
    // by severity differ.
    const Bookmark::Level levels[] = {Bookmark::Error, Bookmark::Warning, Bookmark::Note, Bookmark::Fatal};
    const char *const messages[] = {"'undeclared_value' undeclared (first use in this function)",
                                    "unused variable 'unused' [-Wunused-variable]", "each undeclared identifier is reported only once",
                                    "cannot open linker script file flash.ld"};
    for (int i = 0; i < 4; ++i)
        errors.addBookmark(makeRecord(QStringLiteral("/home/dev/blinky/src/main.c"), QString::fromLatin1(messages[i]),
                                      4 + i, levels[i], QStringLiteral("blinky")));
    // Brings the added diagnostics into the list at once; the picture by arrival must not be taken
    // before this.
    errors.flush();
    savePicture(&errors, QStringLiteral("errors-arrival"));
    errors.headerClicked(0);
    savePicture(&errors, QStringLiteral("errors-by-severity"));
    // Moves the selection while keeping the order set by the header click, so this picture differs
    // from the one before only in the selected row.
    errors.firstError();
    savePicture(&errors, QStringLiteral("errors-first-selected"));
}

TEST_F(HistoryPicturesTest, Menus)
{
    HistoryManager files(QString(), HistoryManager::UrlModel);
    fillFiles(files);
    // Most visits first: main.c with 7 down to cdc_acm.c with 3. The group titles come from the
    // last visit instead.
    BookmarkSorter sorter(Bookmark::VisitCount, Bookmark::NoField, Bookmark::NoField);
    BookmarkPresenter presenter(Bookmark::LastVisited, BookmarkPresenter::ShortPathAndTitle);
    QAction manage(QStringLiteral("Recent Files"));
    HistoryMenu menu(&files, &sorter, &presenter, nullptr, "MostVisitedFilesMenu", 20, &manage);
    menu.populateMenu();
    // The menu is never popped up here, so it has to be given the size of its entries before it is
    // drawn.
    menu.adjustSize();
    savePicture(&menu, QStringLiteral("menu-most-visited"));

    HistoryManager empty(QString(), HistoryManager::UrlModel);
    HistoryMenu none(&empty, &sorter, &presenter, nullptr, nullptr, 20, &manage);
    none.populateMenu();
    none.adjustSize();
    savePicture(&none, QStringLiteral("menu-empty"));
    // The one action is the placeholder for an empty history; the manage action that was passed
    // adds no rows.
    EXPECT_EQ(none.actions().size(), 1);
}

} // namespace
