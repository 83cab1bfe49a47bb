// The bookmarks window with real code editors: setting and replacing rows, the editor's marks,
// following inserted and deleted lines, stepping with wrap (all rows and per document),
// numbered bookmarks, clearing, colours, the context menu and the session file. And the news
// window: grouping from the setting, and refilling when its store changes.
#include "ide/history/BookmarksWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include "foundation/GradientFill.h"
#include "ide/editor/CodeEdit.h"
#include "ide/editor/core/CodeBuffer.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace dravo::test;

namespace {

// Tells the window which editors are open. The pointers are borrowed: the fixture owns the editor,
// and the list is filled in its SetUp.
class Editors : public BookmarksWindowServices
{
public:
    CodeEdit *findEdit(const Path &file) override
    {
        for (CodeEdit *e : open)
            if (e->filePath() == file)
                return e;
        // Null means that the file is not open; such a file gets a row, but no text and no mark.
        return nullptr;
    }
    CodeEdit *currentCodeEditor() override { return current; }
    QList<CodeEdit *> open;
    CodeEdit *current = nullptr;
};

class BookmarksWindowTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the settings and the folder used below are its
        // own.
        HistoryGuiFixture::SetUp();
        settings->createEntries();
        bookmarksWindowServices = &editors;
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("   line   %1 of main  ").arg(i);
        mainPath = dir.filePath(QStringLiteral("src/main.c"));
        writeFile(mainPath, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        otherPath = dir.filePath(QStringLiteral("src/other.c"));
        writeFile(otherPath, "a\nb\nc\nd\ne\nf\n");
        editor = std::make_unique<CodeEdit>(nullptr);
        ASSERT_TRUE(editor->load(Path(mainPath)));
        editors.open << editor.get();
        editors.current = editor.get();
        window = std::make_unique<BookmarksWindow>(QStringLiteral("Boo&kmarks"), QPixmap(), "BookmarksWindow", nullptr,
                                                   "$ide_bookmarks_window");
        // Registers the window under its name; a test then expects bookmarksWindow() to return it.
        roster::setMade("BookmarksWindow", window.get());
        window->resize(420, 220);
    }
    void TearDown() override
    {
        // A test's handler may refer to its local variables, so it is dropped before anything
        // else.
        OmbrelMessageBox::setHandler({});
        // The window goes before the editor it marks and before the services pointer is cleared;
        // the base fixture is torn down last.
        window.reset();
        editor.reset();
        bookmarksWindowServices = nullptr;
        HistoryGuiFixture::TearDown();
    }
    // "file:line" of each row in list order (lines from 1).
    QStringList rowList() const
    {
        // The second column reads like "main.c : 5"; without its blanks it becomes "main.c:5".
        QStringList out;
        for (BookmarkItem *row : window->rows())
            out << row->text(1).remove(QLatin1Char(' '));
        return out;
    }
    // The fill of the bookmark on a line counted from 0, or 0 when the line does not exist or
    // carries no bookmark.
    int editorMark(int line) const
    {
        const QCodeLine *l = editor->buffer().getLine(line);
        return l && (l->mark & QCodeLine::Bookmark) ? CodeEditCore::bookmarkFill(l->mark) : 0;
    }

    Editors editors;
    QString mainPath, otherPath;
    std::unique_ptr<CodeEdit> editor;
    std::unique_ptr<BookmarksWindow> window;
};

TEST_F(BookmarksWindowTest, SettingAndReplacingRows)
{
    EXPECT_EQ(bookmarksWindow(), window.get());
    EXPECT_EQ(window->dockSite(QStringLiteral("Standard")), QStringLiteral("DockRightMiddle"));
    // Lines and columns go in counted from 0, and the row shows the line counted from 1. A number
    // and a colour of 0 ask for defaults: the row gets a positive number and the default fill.
    BookmarkItem *row = window->setBookmark(Path(mainPath), 4, 2, 0, 0);
    EXPECT_EQ(row->extra(), QStringLiteral("line 5 of main"));
    EXPECT_EQ(row->text(1), QStringLiteral("main.c : 5"));
    EXPECT_EQ(row->color(), BookmarksWindow::defaultFill());
    EXPECT_EQ(editorMark(4), BookmarksWindow::defaultFill());
    EXPECT_GT(row->number(), 0);

    // The same line again: one row, the new colour and column.
    BookmarkItem *again = window->setBookmark(Path(mainPath), 4, 7, 0, GradientFill::FillGreen + 1);
    EXPECT_EQ(window->rows().size(), 1);
    EXPECT_EQ(again->column(), 7);
    EXPECT_EQ(editorMark(4), GradientFill::FillGreen + 1);
    // The window may keep the row or put a new one in its place, and a new one has to have a
    // number above 1. The old pointer is only compared, not read, since its row may be gone.
    EXPECT_GT(again->number(), row == again ? 0 : 1);

    // A file that is not open: no text, no mark.
    BookmarkItem *closed = window->setBookmark(Path(otherPath), 2, 0, 0, 0);
    EXPECT_TRUE(closed->extra().isEmpty());

    // Clearing by file and line takes away both the row and the editor's mark.
    window->clearBookmark(Path(mainPath), 4);
    EXPECT_EQ(editorMark(4), 0);
    EXPECT_EQ(rowList(), QStringList{QStringLiteral("other.c:3")});

    // The record a row stands for: lines and columns from 1.
    const Bookmark b = closed->bookmark();
    EXPECT_EQ(b.line(), 3);
    EXPECT_EQ(b.column(), 1);
    EXPECT_EQ(b.url(), Path(otherPath).osPathQString());
}

TEST_F(BookmarksWindowTest, FollowingEdits)
{
    const Path main(mainPath);
    for (int line : {9, 10, 11, 12, 20}) // lines 10, 11, 12, 13 and 21 counted from 1
        window->setBookmark(main, line, 0, 0, 0);
    // This row must stay at 11 in each case below, as the changes concern the other file.
    window->setBookmark(Path(otherPath), 11, 0, 0, 0);
    struct Case
    {
        const char *name;
        int line, delta;
        QStringList mainLines; // from 1, sorted
    } cases[] = {
        {"nothing for a delta of 0", 10, 0, {"10", "11", "12", "13", "21"}},
        {"three inserted after line 10", 10, 3, {"10", "14", "15", "16", "24"}},
        {"two deleted after line 10", 10, -2, {"10", "11", "19"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the five bookmarks.
        for (BookmarkItem *row : window->bookmarksInFile(main))
            window->deleteBookmarkItem(row);
        for (int line : {9, 10, 11, 12, 20})
            window->setBookmark(main, line, 0, 0, 0);
        window->editorLinesChanged(main, c.line, c.delta);
        QStringList lines;
        for (BookmarkItem *row : window->bookmarksInFile(main))
            lines << QString::number(row->line() + 1);
        EXPECT_EQ(lines, c.mainLines);
        EXPECT_EQ(window->bookmarksInFile(Path(otherPath)).value(0)->line(), 11);
    }
    // Rows removed by a deletion leave the editor's marks alone.
    for (BookmarkItem *row : window->bookmarksInFile(main))
        window->deleteBookmarkItem(row);
    window->setBookmark(main, 10, 0, 0, 0);
    ASSERT_EQ(editorMark(10), BookmarksWindow::defaultFill());
    window->editorLinesChanged(main, 10, -1);
    EXPECT_TRUE(window->bookmarksInFile(main).isEmpty());
    EXPECT_EQ(editorMark(10), BookmarksWindow::defaultFill());
}

TEST_F(BookmarksWindowTest, SteppingWithWrap)
{
    // Stepping reports through two signals: locateBookmark carries the record to go to, message a
    // note for the user. takeFirst empties the spy again, so each check sees its own step.
    QSignalSpy located(window.get(), &BookmarksWindow::locateBookmark);
    QSignalSpy notes(window.get(), &BookmarksWindow::message);
    window->nextBookmark();
    EXPECT_EQ(notes.takeFirst().at(0).toString(), QStringLiteral("No bookmarks"));

    const Path main(mainPath);
    window->setBookmark(main, 1, 0, 0, 0);
    window->setBookmark(main, 5, 0, 0, 0);
    window->setBookmark(main, 9, 0, 0, 0);
    window->nextBookmark(); // no current row: the first, silently
    EXPECT_EQ(located.takeFirst().at(0).value<Bookmark>().line(), 2);
    EXPECT_TRUE(notes.isEmpty());
    // Makes the last row current, so that the next step forward has to wrap.
    window->lastBookmark();
    located.clear();
    window->nextBookmark();
    const Bookmark wrapped = located.takeFirst().at(0).value<Bookmark>();
    EXPECT_EQ(wrapped.line(), 2);
    // The notice about wrapping travels as the title of the located record, not through the
    // message signal.
    EXPECT_EQ(wrapped.title(), QStringLiteral("Search wrapped, now at first bookmark"));
    window->prevBookmark();
    EXPECT_EQ(located.takeFirst().at(0).value<Bookmark>().title(), QStringLiteral("Search wrapped, now at last bookmark"));
    window->prevBookmark();
    const Bookmark plain = located.takeFirst().at(0).value<Bookmark>();
    EXPECT_EQ(plain.line(), 6);
    EXPECT_EQ(plain.title(), QStringLiteral("At 'main.c : 6'"));

    // Per document, from the caret: the next bookmarked line below, not the caret's own.
    editor->setCaret({5, 0}, false);
    window->nextBookmarkInDocument();
    EXPECT_EQ(located.takeFirst().at(0).value<Bookmark>().line(), 10);
    window->prevBookmarkInDocument();
    EXPECT_EQ(located.takeFirst().at(0).value<Bookmark>().line(), 2);
    // The caret now stands on the last bookmarked line; with none below it, the step wraps to the
    // first.
    editor->setCaret({9, 0}, false);
    window->nextBookmarkInDocument();
    EXPECT_EQ(located.takeFirst().at(0).value<Bookmark>().title(), QStringLiteral("Search wrapped, now at first bookmark"));
}

TEST_F(BookmarksWindowTest, ColourOrderDecidesTheSteps)
{
    // Sorted by colour first: main.c's two rows are split by other.c's colour between theirs.
    window->setBookmark(Path(mainPath), 1, 0, 0, 3);
    window->setBookmark(Path(mainPath), 2, 0, 0, 9);
    window->setBookmark(Path(otherPath), 0, 0, 0, 5);
    // The fills 3, 5 and 9 set the order, ahead of file name and line number.
    EXPECT_EQ(rowList(), (QStringList{QStringLiteral("main.c:2"), QStringLiteral("other.c:1"), QStringLiteral("main.c:3")}));
    QSignalSpy located(window.get(), &BookmarksWindow::locateBookmark);
    window->nextBookmark();
    // The second step goes to the other file's row, although the first file has a bookmark on its
    // very next line.
    window->nextBookmark();
    EXPECT_TRUE(located.at(1).at(0).value<Bookmark>().url().endsWith(QStringLiteral("other.c")));

    // A new colour for the selected row sorts it and repaints the editor's mark.
    window->listView()->setCurrentItem(window->rows().first());
    // The flag is passed as an entry of the palette list, while the editor's mark holds the
    // decoded fill; hence decodeGradient in the comparison below. The last palette entry sends the
    // row to the end of the list.
    window->setBookmarkFlag(GradientFill::bookmarkGradientList().last());
    EXPECT_EQ(rowList().last(), QStringLiteral("main.c:2"));
    EXPECT_EQ(editorMark(1), GradientFill::decodeGradient(GradientFill::bookmarkGradientList().last()));
}

TEST_F(BookmarksWindowTest, NumberedBookmarks)
{
    editor->setCaret({3, 1}, false);
    window->dropBookmark3();
    editor->setCaret({7, 2}, false);
    window->dropBookmark3();
    ASSERT_EQ(window->rows().size(), 1);
    // Bookmark 3 is stored under the number -3; ordinary rows have positive numbers, so the two
    // kinds cannot collide.
    EXPECT_EQ(window->findNumberedBookmark(-3)->line(), 7);
    EXPECT_EQ(editorMark(3), 0);
    EXPECT_EQ(editorMark(7), BookmarksWindow::defaultFill());
    QSignalSpy located(window.get(), &BookmarksWindow::locateBookmark);
    // Number 4 was never dropped, so going there sends no signal.
    window->goToBookmark4();
    EXPECT_TRUE(located.isEmpty());
    window->goToBookmark3();
    ASSERT_EQ(located.size(), 1);
    EXPECT_EQ(located.first().at(0).value<Bookmark>().line(), 8);
    EXPECT_EQ(located.first().at(0).value<Bookmark>().column(), 3);
    window->clearNumberedBookmark(-3);
    EXPECT_TRUE(window->rows().isEmpty());
}

TEST_F(BookmarksWindowTest, ClearingAllAsksUnlessSilenced)
{
    int asked = 0;
    // Answers the question in the user's place and counts how often it is asked.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        ++asked;
        EXPECT_EQ(r.text, QStringLiteral("Delete all bookmarks"));
        EXPECT_EQ(r.informativeText, QStringLiteral("Are you sure you wish to delete all bookmarks from the Bookmarks list?"));
        return 2; // No
    });
    window->setBookmark(Path(mainPath), 1, 0, 0, 0);
    window->setBookmark(Path(mainPath), 2, 0, 0, 0);
    window->clearAllBookmarks();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window->rows().size(), 2);
    // With the confirmation switched off the same call clears at once; the count stays at 1, and
    // the editor's marks go together with the rows.
    window->deleteConfirmation()->setValue(false);
    window->clearAllBookmarks();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->rows().isEmpty());
    EXPECT_EQ(editorMark(1), 0);

    window->setBookmark(Path(mainPath), 1, 0, 0, 0);
    window->deleteConfirmation()->setValue(true);
    // The argument true skips the question even though the setting asks for it again.
    window->clearAllBookmarks(true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->rows().isEmpty());
}

TEST_F(BookmarksWindowTest, ContextMenu)
{
    BookmarkItem *row = window->setBookmark(Path(mainPath), 1, 0, 0, 0);
    // Without a row there is no menu, so a caller has to be ready for null.
    EXPECT_EQ(window->makeContextMenu(nullptr, 1), nullptr);
    // The menu belongs to the caller, hence the unique_ptr. Its content depends on the column: the
    // flag column has the palette alone, other columns the full menu with the palette in a
    // submenu.
    std::unique_ptr<OmbrelPopupMenu> flagColumn(window->makeContextMenu(row, 0));
    ASSERT_TRUE(flagColumn);
    EXPECT_EQ(flagColumn->actions().size(), 1); // the palette strip alone
    EXPECT_TRUE(flagColumn->onlyWidgets());
    std::unique_ptr<OmbrelPopupMenu> other(window->makeContextMenu(row, 2));
    QStringList texts;
    // An action with a submenu is listed by the submenu's title; the flag submenu comes last.
    for (QAction *a : other->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->title() : a->text());
    EXPECT_EQ(texts.last(), QStringLiteral("Fla&g"));
}

// Edit Bookmark runs the history edit dialog over the selected row's record; the title the
// dialog stores back (as the real dialog does: the old record out, the edited one in under the
// same identity) becomes the row's text. Cancelled, or with no row selected, nothing changes.
class RetitlingServices : public RecordingHistoryServices
{
public:
    void editBookmark(HistoryManager *store, const Bookmark &record, QWidget *parent) override
    {
        // The request is recorded first, so that a cancelled edit is counted as well.
        RecordingHistoryServices::editBookmark(store, record, parent);
        parents << parent;
        // An empty new title plays the cancelled dialog: the store is left as it was.
        if (newTitle.isEmpty() || !store)
            return;
        Bookmark edited = record;
        edited.setField(Bookmark::Title, newTitle);
        // The edited record is a copy with the same identity, so the old one is taken out before
        // the copy goes in.
        store->remove(record);
        store->addBookmark(edited);
    }
    QString newTitle;
    QList<QWidget *> parents;
};

TEST_F(BookmarksWindowTest, EditingTheSelectedRowRetitlesIt)
{
    RetitlingServices editing;
    HistoryServices *before = historyServices;
    // The service object lives only in this test, so the previous pointer is put back at the end.
    historyServices = &editing;
    QSignalSpy notes(window.get(), &BookmarksWindow::message);

    // With no current row the command sends a message and opens no dialog.
    window->listView()->setCurrentItem(nullptr);
    window->editBookmark();
    EXPECT_TRUE(editing.edited.isEmpty());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), QStringLiteral("No bookmark selected to edit"));

    BookmarkItem *row = window->setBookmark(Path(mainPath), 6, 0, 0, 0);
    // A second row, to show that the edit touches the selected one alone.
    window->setBookmark(Path(otherPath), 1, 0, 0, 0);
    window->listView()->setCurrentItem(row);
    // Cancelled: the row keeps its text.
    window->editBookmark();
    ASSERT_EQ(editing.edited.size(), 1);
    EXPECT_EQ(editing.edited.at(0).title(), QStringLiteral("line 7 of main"));
    EXPECT_EQ(editing.edited.at(0).line(), 7);
    EXPECT_EQ(editing.parents.at(0), window.get());
    EXPECT_EQ(row->extra(), QStringLiteral("line 7 of main"));

    editing.newTitle = QStringLiteral("the seventh line");
    window->editBookmark();
    // The row object is the same as before the edit; its text has changed in place, and so has the
    // third column that shows it.
    EXPECT_EQ(row->extra(), QStringLiteral("the seventh line"));
    EXPECT_EQ(row->text(2), QStringLiteral("the seventh line"));
    // Only the selected row changed, and it is still the row of that line.
    EXPECT_EQ(rowList().size(), 2);
    EXPECT_EQ(row->line(), 6);
    historyServices = before;
}

TEST_F(BookmarksWindowTest, SessionRoundTrip)
{
    // One row with defaults and the editor's text, and one for a closed file with its own column,
    // the number -5 and a colour, so that every saved field has a telling value.
    window->setBookmark(Path(mainPath), 4, 0, 0, 0);
    window->setBookmark(Path(otherPath), 2, 3, -5, GradientFill::FillGreen + 2);
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("session"));
    doc.appendChild(root);
    QDomElement element = doc.createElement(QStringLiteral("Bookmarks"));
    root.appendChild(element);
    window->saveSession(doc, element);

    const QDomElement first = element.firstChildElement();
    EXPECT_EQ(first.tagName(), QStringLiteral("BookmarkItem"));
    EXPECT_EQ(first.attribute(QStringLiteral("name")), QStringLiteral("unnamed"));
    // Path, line, column, text, number and colour of each row in list order, joined into one
    // string for the comparison after loading.
    QStringList before;
    for (BookmarkItem *r : window->rows())
        before << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(r->path(), QString::number(r->line()),
                                                          QString::number(r->column()), r->extra(),
                                                          QString::number(r->number()), QString::number(r->color()));
    // Something else inside the element is skipped, not turned into an empty row.
    element.appendChild(doc.createElement(QStringLiteral("Unknown")));
    element.appendChild(doc.createComment(QStringLiteral("note")));

    // Loaded into the same window while its rows are still there: the result equals the saved
    // list, so loading replaces the rows and does not add to them.
    window->loadSession(doc, element);
    QStringList after;
    for (BookmarkItem *r : window->rows())
        after << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(r->path(), QString::number(r->line()),
                                                         QString::number(r->column()), r->extra(),
                                                         QString::number(r->number()), QString::number(r->color()));
    EXPECT_EQ(after, before);
    for (BookmarkItem *r : window->rows())
        EXPECT_FALSE(r->path().isNull());

    // No element: the list ends up empty.
    QDomElement none;
    // A null element stands for a session without bookmarks.
    window->loadSession(doc, none);
    EXPECT_TRUE(window->rows().isEmpty());
}

class NewsWindowTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        HistoryGuiFixture::SetUp();
        settings->createEntries();
        store = std::make_unique<HistoryManager>(QString(), HistoryManager::UrlAndTitleModel,
                                                 HistoryManager::KeepOldRecords);
        const QDateTime now = QDateTime::currentDateTime();
        // The three articles fall apart differently under each grouping. Their dates are today,
        // yesterday and the day before. By feed, 0 and 2 share "Boards" and 1 has "Tools"; by
        // category, 0 and 1 share "Notes" and 2 has "Releases".
        for (int i = 0; i < 3; ++i) {
            Bookmark b(QStringLiteral("https://news.example/%1").arg(i), -1, -1, QStringLiteral("Article %1").arg(i),
                       Bookmark::NoLevel, GradientFill::NoFill, 0, i == 1 ? QStringLiteral("Tools") : QStringLiteral("Boards"));
            b.setField(Bookmark::Published, now.addDays(-i));
            b.setField(Bookmark::Category, i == 2 ? QStringLiteral("Releases") : QStringLiteral("Notes"));
            store->addBookmark(b);
        }
    }
    std::unique_ptr<HistoryManager> store;
};

TEST_F(NewsWindowTest, GroupingFollowsTheSetting)
{
    RSSWindow news(QStringLiteral("Latest &News"), QPixmap(), "LatestNewsWindow", nullptr, "$ide_latest_news_window",
                   {}, store.get());
    EXPECT_EQ(news.dockSite(QStringLiteral("Standard")), QStringLiteral("DockRightMiddle"));
    // The grouping by date is the starting choice; it sorts by the published field and shows a
    // flat list.
    EXPECT_EQ(news.groupingBox()->currentText(), QStringLiteral("Grouped by date"));
    EXPECT_EQ(news.currentSorter(), BookmarkSorter(Bookmark::Published, Bookmark::Title, Bookmark::NoField));
    EXPECT_EQ(news.listView()->presentation(), HistoryListView::Flat);

    // Emitted by hand, because Qt sends textActivated for a user's choice and not for a change
    // made in code. The choice reaches both the list and the setting.
    emit news.groupingBox()->textActivated(QStringLiteral("Grouped by feed"));
    EXPECT_EQ(news.listView()->sorter(), BookmarkSorter(Bookmark::Channel, Bookmark::Title, Bookmark::NoField));
    EXPECT_EQ(news.groupingSetting()->toString(), QStringLiteral("Grouped by feed"));
    // The other direction: a change of the setting regroups the list without the box being
    // touched.
    news.groupingSetting()->setValue(QStringLiteral("Grouped by category"));
    EXPECT_EQ(news.listView()->sorter(), BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    // Another key changes nothing; a text that is no choice counts as the first.
    news.settingChanged(QStringLiteral("Environment/Number Menus"));
    EXPECT_EQ(news.listView()->sorter(), BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    news.groupingSetting()->setValue(QStringLiteral("Sideways"));
    EXPECT_EQ(news.listView()->sorter(), BookmarkSorter(Bookmark::Published, Bookmark::Title, Bookmark::NoField));
}

TEST_F(NewsWindowTest, RefillsWhenTheFeedsUpdate)
{
    RSSWindow news(QStringLiteral("Latest &News"), QPixmap(), "LatestNewsWindow", nullptr, "$ide_latest_news_window",
                   {}, store.get());
    const int before = news.listView()->topLevelItemCount();
    store->addBookmark(Bookmark(QStringLiteral("https://news.example/new"), -1, -1, QStringLiteral("Fresh"),
                                Bookmark::NoLevel, GradientFill::NoFill, 0, QStringLiteral("Boards")));
    // A new record does not refill the list at once; it starts a timer of 400 ms, and the rows
    // follow when that has run out.
    EXPECT_TRUE(news.refillTimer().isActive());
    EXPECT_EQ(news.refillTimer().interval(), 400);
    // The timer stops by itself after firing, so its end shows that the refill is due; the limit
    // of 3 s leaves ample room for the 400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!news.refillTimer().isActive(), 3000);
    QStringList titles = rowTexts(news.listView());
    EXPECT_TRUE(titles.join(QLatin1Char('\n')).contains(QStringLiteral("Fresh"))) << titles.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(rowTexts(news.listView()).size(), before);

    int updates = 0;
    // The hook is static and shared by all news windows, and this function refers to a local
    // counter, so it is emptied again right after the click.
    RSSWindow::updateFeeds = [&] { ++updates; };
    news.refreshButton()->click();
    RSSWindow::updateFeeds = {};
    EXPECT_EQ(updates, 1);
}

} // namespace
