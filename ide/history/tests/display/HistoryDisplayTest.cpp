// The history windows on a virtual display with the display's own pointer and keys: opening
// by double-click and Return, rating with the digit keys, the cell tool tips, the context menu,
// header clicks, and dragging a record from one window into another.
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/HistoryManager.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The ASSERT inside leaves only this helper, so after a failed xdotool run the failure is recorded
// and the calling test carries on.
void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool(QStringLiteral("xdotool"), arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

void moveTo(const QPoint &global)
{
    // With --sync xdotool waits for the pointer to move, so a move to where the pointer already
    // stands would have nothing to wait for.
    if (QCursor::pos() == global)
        return;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y())});
}

// Takes the place of the program's services and records what the windows ask for. Besides the
// opened record it notes whether the store was accepting updates at that very moment, which a test
// could not find out once the call has returned.
class Services : public HistoryServices
{
public:
    void locateBookmark(const Bookmark &record) override
    {
        located << record;
        // Without a store the entry counts as true, that is, as updates being on.
        updates << (store ? store->updatesEnabled() : true);
    }
    void linkClicked(const Bookmark &) override {}
    void editBookmark(HistoryManager *, const Bookmark &record, QWidget *) override { edited << record; }
    QList<Bookmark> located;
    QList<Bookmark> edited;
    QList<bool> updates;
    HistoryManager *store = nullptr;
};

// Two history windows side by side in one active top-level window: three favourites on the left,
// an empty task list on the right. The rows are found by title and turned into screen points,
// which the pointer then visits.
struct HistoryDisplay : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user data root moves into the temporary folder before the settings are constructed.
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        // Both globals point into this fixture, so TearDown has to clear them before the members
        // go.
        environment = settings.get();
        historyServices = &services;
        services.store = &favourites;
        const char *const urls[] = {"http://www.example.org/manual.html", "http://docs.example.com/feed.rss",
                                    "/home/dev/blinky/main.c"};
        for (int i = 0; i < 3; ++i) {
            // The titles "favourite 0" to "favourite 2" are the keys by which row() finds the rows
            // again. The -1 values stand where a line and a column would.
            Bookmark b(QString::fromLatin1(urls[i]), -1, -1, QStringLiteral("favourite %1").arg(i));
            b.setField(Bookmark::Category, i == 2 ? QStringLiteral("Files") : QStringLiteral("Web"));
            favourites.addBookmark(b);
        }
        auto *layout = new QHBoxLayout(&main);
        left = new HistoryWindow(&favourites, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", &main,
                                 "$ide_favorites_window");
        // The field order fixes the column numbers used by the tests: 0 is the title, 1 the
        // rating, 2 the pin. The second list holds the groupings that clicks on the first header
        // step through, starting from the category.
        left->setGroupedViewParameters({Bookmark::Title, Bookmark::Rating, Bookmark::Pin},
                                       {Bookmark::Category, Bookmark::Site, Bookmark::NoField},
                                       BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
        left->groupView();
        right = new HistoryWindow(&tasks, QStringLiteral("Tasks"), QPixmap(), "TaskHistoryWindow", &main,
                                  "$ide_tasks_window");
        right->setGroupedViewParameters({Bookmark::Title, Bookmark::Category}, {Bookmark::NoField},
                                        BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
        right->setEmptyMessage(QStringLiteral("No tasks"));
        right->groupView();
        layout->addWidget(left, 2);
        layout->addWidget(right, 1);
        left->show();
        right->show();
        main.resize(900, 360);
        main.show();
        main.activateWindow();
        // Keys sent through the display go to the active window, so no test may start before this
        // one is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // A first section of 260 pixels keeps the fixed points used in it inside: x = 80 for title
        // cells, x = 40 and 70 for header clicks.
        left->listView()->header()->resizeSection(0, 260);
    }
    void TearDown() override
    {
        historyServices = nullptr;
        environment = nullptr;
    }

    // Walks the whole tree, group rows and their children alike, and returns the first item whose
    // first column equals the title, or null. Tests call it again after the store has changed
    // instead of relying on an earlier item pointer.
    QTreeWidgetItem *row(HistoryWindow *w, const QString &title) const
    {
        for (QTreeWidgetItemIterator it(w->listView()); *it; ++it) {
            if ((*it)->text(0) == title)
                return *it;
        }
        return nullptr;
    }
    // Gives a screen point on the row's vertical middle, but not in the middle of the cell: 80
    // pixels from the left edge for column 0, otherwise 8 pixels into the section. The item must
    // not be null.
    QPoint cellCentre(HistoryWindow *w, QTreeWidgetItem *item, int column) const
    {
        const HistoryListView *view = w->listView();
        const QRect r = view->visualItemRect(item);
        const int x = column == 0 ? 80 : view->header()->sectionViewportPosition(column) + 8;
        return view->viewport()->mapToGlobal(QPoint(x, r.center().y()));
    }
    // Right-clicks at the point, collects the menu's texts and lets the callback close the menu by
    // keys. A timer looks for the popup every 20 ms while events are processed, so the callback
    // runs with the menu open. Mnemonic ampersands stay in the texts.
    QStringList contextMenuAt(const QPoint &global, const std::function<void()> &then)
    {
        QStringList texts;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || seen)
                return;
            // Set before the callback runs: the timer keeps ticking while the menu is up, and a
            // later tick must not send the keys a second time.
            seen = true;
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            then();
        });
        poll.start(20);
        moveTo(global);
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        // The wait sits in a lambda without a result, so the function still reaches its return. If
        // no menu ever opened, the list comes back empty.
        [&] { DRAVO_WAIT_TRUE(seen && !QApplication::activePopupWidget()); }();
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    Services services;
    HistoryManager favourites{QString(), HistoryManager::UrlAndTitleModel};
    HistoryManager tasks{QString(), HistoryManager::UrlAndTitleModel};
    // Declared after the stores and so destroyed before them: main deletes the two windows
    // parented to it while favourites and tasks still exist.
    QWidget main;
    HistoryWindow *left = nullptr;
    HistoryWindow *right = nullptr;
};

TEST_F(HistoryDisplay, DoubleClickAndReturnOpenWithoutRecording)
{
    moveTo(cellCentre(left, row(left, QStringLiteral("favourite 0")), 0));
    // Two clicks 80 ms apart, close enough to count as one double click.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    DRAVO_WAIT_TRUE(!services.located.isEmpty());
    EXPECT_EQ(services.located.first().title(), QStringLiteral("favourite 0"));
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    DRAVO_WAIT_TRUE(services.located.size() >= 3);
    EXPECT_EQ(services.located.last().title(), QStringLiteral("favourite 1"));
    // During every call the store had its updates switched off, so opening a favourite does not
    // record it anew; afterwards they are on again.
    for (bool on : services.updates)
        EXPECT_FALSE(on);
    EXPECT_TRUE(favourites.updatesEnabled());
}

TEST_F(HistoryDisplay, DigitKeysAndRatingCellClicks)
{
    QTreeWidgetItem *item = row(left, QStringLiteral("favourite 1"));
    moveTo(cellCentre(left, item, 0));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    DRAVO_WAIT_TRUE(left->listView()->hasFocus());
    // The identity is kept rather than the item, since the record can be looked up by it after
    // each change.
    const QUuid id = HistoryListView::recordOf(item)->uuid();
    xdotool({QStringLiteral("key"), QStringLiteral("4")});
    DRAVO_WAIT_EQ(favourites.find(id).rating(), 4);
    xdotool({QStringLiteral("key"), QStringLiteral("7")});
    // Nothing is expected to happen for 7, so there is no condition to wait for; the pause gives
    // the key time to arrive before the rating is compared.
    QTest::qWait(100);
    EXPECT_EQ(favourites.find(id).rating(), 4);

    // The third star of the rating cell: 2 stars of 16 pixels and a bit.
    const HistoryListView *view = left->listView();
    item = row(left, QStringLiteral("favourite 1"));
    const QRect r = view->visualItemRect(item);
    // 2 * 16 + 5 = 37 pixels into the rating section, between 32 and 48, the span of the third
    // star.
    const QPoint star = view->viewport()->mapToGlobal(QPoint(view->header()->sectionViewportPosition(1) + 2 * 16 + 5, r.center().y()));
    moveTo(star);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // The third star gives 2, not 3, and replaces the 4 set by key.
    DRAVO_WAIT_EQ(favourites.find(id).rating(), 2);
    // The pin cell toggles the pin.
    item = row(left, QStringLiteral("favourite 1"));
    moveTo(cellCentre(left, item, 2));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    DRAVO_WAIT_TRUE(favourites.isPinned(favourites.find(id)));
}

TEST_F(HistoryDisplay, CellToolTips)
{
    struct Case {
        const char *title;
        int column;
        const char *tip;
    };
    // The same pin column has two tips: "favourite 1" has a feed address ending in .rss and offers
    // to subscribe, while "favourite 0" is an ordinary page and offers to pin. The title cell
    // shows the address.
    const Case cases[] = {
        {"favourite 1", 1, "Set rating for this item"},
        {"favourite 1", 2, "Subscribe to feed"},
        {"favourite 0", 2, "Pin item to the dashboard"},
        {"favourite 0", 0, "http://www.example.org/manual.html"},
    };
    for (const Case &c : cases) {
        // Takes away the tip of the previous case, so that the wait below has to see a new one.
        QToolTip::hideText();
        moveTo(cellCentre(left, row(left, QString::fromLatin1(c.title)), c.column) + QPoint(1, 0));
        DRAVO_WAIT_TRUE(QToolTip::isVisible() && QToolTip::text() == QLatin1String(c.tip));
    }
}

TEST_F(HistoryDisplay, ContextMenuAndHeaderClicks)
{
    QTreeWidgetItem *item = row(left, QStringLiteral("favourite 2"));
    QStringList texts = contextMenuAt(cellCentre(left, item, 0), [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Open"), QStringLiteral("&Edit..."), QStringLiteral("Open Wit&h"),
                                  QStringLiteral("&Remove"), QStringLiteral("-"), QStringLiteral("Remove &All"),
                                  QStringLiteral("Remove &Unpinned")}));
    // The key e is the mnemonic of "&Edit...", so the open menu runs that entry.
    contextMenuAt(cellCentre(left, row(left, QStringLiteral("favourite 2")), 0),
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("e")}); });
    DRAVO_WAIT_EQ(services.edited.size(), 1);
    EXPECT_EQ(services.edited.first().title(), QStringLiteral("favourite 2"));
    // The key r picks "&Remove" alone, because the two other remove entries have A and U as their
    // mnemonics.
    contextMenuAt(cellCentre(left, row(left, QStringLiteral("favourite 2")), 0),
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("r")}); });
    DRAVO_WAIT_EQ(favourites.count(), 2);
    EXPECT_EQ(row(left, QStringLiteral("favourite 2")), nullptr);

    // The first header steps the grouping: category, site, none.
    const QHeaderView *header = left->listView()->header();
    const QPoint first = header->mapToGlobal(QPoint(40, header->height() / 2));
    moveTo(first);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    DRAVO_WAIT_EQ(left->listView()->sorter().primary(), Bookmark::Site);
    // Elsewhere in the section, so that the two clicks are not one double click.
    moveTo(first + QPoint(30, 0));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    DRAVO_WAIT_EQ(left->listView()->sorter().primary(), Bookmark::NoField);
}

TEST_F(HistoryDisplay, DraggingARecordIntoAnotherWindow)
{
    const QPoint from = cellCentre(left, row(left, QStringLiteral("favourite 0")), 0);
    // The middle of the right window's list, which is still empty, so the drop lands on no row.
    const QPoint to = right->listView()->viewport()->mapToGlobal(right->listView()->viewport()->rect().center());
    moveTo(from);
    // The whole gesture is one xdotool command line: press, ten moves 0.05 s apart, a rest of 0.2
    // s over the target, release. It takes about 0.7 s.
    QStringList path{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 10; ++i) {
        // Ten equal steps along the line; over a distance of 500 pixels they are 50 pixels each,
        // and the tenth lands exactly on the target.
        const QPoint p = from + (to - from) * i / 10;
        path << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove") << QString::number(p.x())
             << QString::number(p.y());
    }
    path << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    // Started without waiting for its end, unlike the helper above: this process has to handle the
    // press, the moves and the drop while xdotool is still sending them.
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), path);
    ASSERT_TRUE(pointer.waitForStarted()) << "xdotool is needed (scripts/install-deps)";
    DRAVO_WAIT_EQ(tasks.count(), 1);
    const Bookmark dropped = tasks.history(Bookmark::NoField, 0).first();
    EXPECT_EQ(dropped.url(), QStringLiteral("http://www.example.org/manual.html"));
    EXPECT_EQ(dropped.title(), QStringLiteral("favourite 0"));
    // The record was in the category "Web" on the left; the dropped one is filed under "Inbox",
    // while address and title come over unchanged.
    EXPECT_EQ(dropped.category(), QStringLiteral("Inbox"));
    DRAVO_WAIT_TRUE(row(right, QStringLiteral("favourite 0")) != nullptr);
    // The process must have ended before the QProcess object goes out of scope, as its destructor
    // would kill a running one.
    DRAVO_WAIT_TRUE(pointer.state() == QProcess::NotRunning);
    // The drag copies the record: the source still has its three.
    EXPECT_EQ(favourites.count(), 3);
}

} // namespace
