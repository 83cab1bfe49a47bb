// The find window, its find fields and the bookmarks window on a virtual display with the
// display's own pointer and keys: the expression shortcut menu from its button, typing and
// Return in the find field, Down from the refine box into the results, double-clicking a
// recent search and a bookmark, and the bookmarks' context menu.
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindComboBox.h"
#include "ide/history/FindWindow.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = runTool(QStringLiteral("xdotool"), arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

void clickAt(const QPoint &global, int button = 1, int repeat = 1)
{
    // A synchronous move waits for the pointer to change place: none when it is there already
    // (xdotool would give up only after 15 s).
    if (QCursor::pos() != global)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                 QString::number(global.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)});
}

void keys(const QStringList &names)
{
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + names);
}

// Opens a popup with a press at the point and, from inside its own event loop, hands it to
// then (which closes it, by keys or otherwise); returns once the popup is gone.
bool withPopup(const QPoint &global, int button, const std::function<void(QMenu *)> &then)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        then(menu);
    });
    poll.start(20);
    clickAt(global, button);
    return QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 5000);
}

struct FindWindowDisplay : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        settings->createEntries();
        environment = settings.get();
        writeFile(dir.filePath(QStringLiteral("src/a.c")), "int foo = 1;\n  foo++;\n");
        writeFile(dir.filePath(QStringLiteral("src/b.c")), "void foo_bar(void);\n");

        auto *layout = new QHBoxLayout(&main);
        find = new FindWindow(QStringLiteral("Find And Replace"), QPixmap(), "FindWindow", &main, "$ide_find_window");
        bookmarks = new BookmarksWindow(QStringLiteral("Boo&kmarks"), QPixmap(), "BookmarksWindow", &main,
                                        "$ide_bookmarks_window");
        layout->addWidget(find, 1);
        layout->addWidget(bookmarks, 1);
        find->show();
        bookmarks->show();
        main.resize(900, 560);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    void TearDown() override
    {
        environment = nullptr;
    }
    QPoint centreOf(QWidget *w) const { return w->mapToGlobal(w->rect().center()); }

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    QWidget main;
    FindWindow *find = nullptr;
    BookmarksWindow *bookmarks = nullptr;
};

TEST_F(FindWindowDisplay, ShortcutMenuInsertsAtTheCursor)
{
    environment->findInFilesUseRegExp->setValue(true);
    QToolButton *button = find->findField()->shortcutButton();
    DRAVO_WAIT_TRUE(button->isVisible());
    clickAt(centreOf(find->findField()->lineEdit()));
    DRAVO_WAIT_TRUE(find->findField()->lineEdit()->hasFocus());
    keys({QStringLiteral("a"), QStringLiteral("b")});
    DRAVO_WAIT_EQ(find->findField()->currentText(), QStringLiteral("ab"));

    // The menu opens at the button; the ninth entry (after the first separator) is chosen by keys.
    int entries = 0;
    int left = 0;
    ASSERT_TRUE(withPopup(centreOf(button), 1, [&](QMenu *menu) {
        entries = int(menu->actions().size());
        left = menu->geometry().left();
        QStringList downs;
        for (int i = 0; i < 8; ++i)
            downs << QStringLiteral("Down");
        keys(downs + QStringList{QStringLiteral("Return")});
    }));
    EXPECT_EQ(entries, 25);
    EXPECT_GE(left, button->mapToGlobal(QPoint(button->width(), 0)).x() - 2);
    DRAVO_WAIT_EQ(find->findField()->currentText(), QStringLiteral("ab[]"));
    EXPECT_EQ(find->findField()->lineEdit()->cursorPosition(), 3);

    // Escape closes the menu and changes nothing.
    ASSERT_TRUE(withPopup(centreOf(button), 1, [&](QMenu *) { keys({QStringLiteral("Escape")}); }));
    EXPECT_EQ(find->findField()->currentText(), QStringLiteral("ab[]"));
}

TEST_F(FindWindowDisplay, TypingReturnDownAndRecentSearches)
{
    find->scopeBox()->setCurrentIndex(findinfiles::FolderTree);
    emit find->scopeBox()->activated(findinfiles::FolderTree);
    find->folderField()->setCurrentText(dir.filePath(QStringLiteral("src")));
    find->fileMatchBox()->setEditText(QStringLiteral("*.c"));

    clickAt(centreOf(find->findField()->lineEdit()));
    DRAVO_WAIT_TRUE(find->findField()->lineEdit()->hasFocus());
    EXPECT_FALSE(find->findButton()->isEnabled());
    keys({QStringLiteral("f"), QStringLiteral("o"), QStringLiteral("o")});
    DRAVO_WAIT_TRUE(find->findButton()->isEnabled());
    keys({QStringLiteral("Return")});
    DRAVO_WAIT_EQ(find->resultsTitle(), QStringLiteral("Search complete -- 3 matches in 2 files"));
    EXPECT_EQ(find->recentList()->topLevelItemCount(), 1);

    // Down in the refine box goes to the results.
    clickAt(centreOf(find->resultsSection()));
    DRAVO_WAIT_TRUE(!find->resultsSection()->isConcealed());
    DRAVO_WAIT_TRUE(find->refineBox()->lineEdit()->hasFocus());
    keys({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("r")});
    DRAVO_WAIT_EQ(find->refineBox()->lineEdit()->status(), QStringLiteral("1 submatches"));
    keys({QStringLiteral("Down")});
    DRAVO_WAIT_TRUE(find->buildLog()->taskListView()->hasFocus());
    EXPECT_EQ(find->refineBox()->lineEdit()->text(), QStringLiteral("bar"));

    // A second search, then a double click on the first one runs it again.
    find->findField()->setCurrentText(QStringLiteral("void"));
    find->findButton()->click();
    DRAVO_WAIT_EQ(find->recentList()->topLevelItemCount(), 2);
    find->recentSection()->reveal();
    QTreeWidgetItem *first = find->recentList()->topLevelItem(1);
    ASSERT_TRUE(first);
    DRAVO_WAIT_TRUE(find->recentList()->isVisible());
    const QRect r = find->recentList()->visualItemRect(first);
    clickAt(find->recentList()->viewport()->mapToGlobal(r.center()), 1, 2);
    DRAVO_WAIT_EQ(find->findField()->currentText(), QStringLiteral("foo"));
    DRAVO_WAIT_EQ(find->resultsTitle(), QStringLiteral("Search complete -- 3 matches in 2 files"));
    EXPECT_EQ(find->recentList()->topLevelItemCount(), 2);
}

TEST_F(FindWindowDisplay, BookmarkRowsOpenAndOfferTheirMenu)
{
    QSignalSpy located(bookmarks, &BookmarksWindow::locateBookmark);
    bookmarks->setBookmark(Path(dir.filePath(QStringLiteral("src/a.c"))), 1, 2, 0, 0);
    bookmarks->setBookmark(Path(dir.filePath(QStringLiteral("src/b.c"))), 0, 0, 0, 0);
    BookmarkItem *row = bookmarks->rows().first();
    const QRect r = bookmarks->listView()->visualItemRect(row);
    const QPoint textCell = bookmarks->listView()->viewport()->mapToGlobal(
        QPoint(bookmarks->listView()->header()->sectionViewportPosition(1) + 10, r.center().y()));
    clickAt(textCell, 1, 2);
    DRAVO_WAIT_EQ(located.size(), 1);
    EXPECT_EQ(located.first().at(0).value<Bookmark>().line(), 2);
    EXPECT_EQ(bookmarks->currentBookmark(), row);

    // The menu of a text cell names the flag submenu; the flag column shows the colours alone.
    QStringList texts;
    ASSERT_TRUE(withPopup(textCell, 3, [&](QMenu *menu) {
        for (QAction *a : menu->actions())
            texts << QString(a->menu() ? a->menu()->title() : a->text()).remove(QLatin1Char('&'));
        keys({QStringLiteral("Escape")});
    }));
    EXPECT_TRUE(texts.contains(QStringLiteral("Flag"))) << texts.join(QLatin1Char('|')).toStdString();
    const QPoint flagCell = bookmarks->listView()->viewport()->mapToGlobal(QPoint(8, r.center().y()));
    qsizetype flagEntries = 0;
    ASSERT_TRUE(withPopup(flagCell, 3, [&](QMenu *menu) {
        flagEntries = menu->actions().size();
        keys({QStringLiteral("Escape")});
    }));
    EXPECT_EQ(flagEntries, 1);
}

} // namespace
