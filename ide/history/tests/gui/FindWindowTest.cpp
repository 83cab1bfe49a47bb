// The find fields and the find window offscreen: histories, shortcut menus and insertions, the
// controls' states, the options title, searches through the window (with the results log,
// the summary and the recent searches), the results filter and replace all.
#include "ide/history/FindComboBox.h"
#include "ide/history/FindWindow.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "ide/editor/CodeEdit.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

// The fields work on settings entries, so these are created before a test builds its first field.
class FindFieldTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        HistoryGuiFixture::SetUp();
        settings->createEntries();
    }
};

TEST_F(FindFieldTest, ShortcutButtonFollowsTheRegexpSettingEverywhere)
{
    // Only a has ":flat" in its name, and only a's button is expected to raise itself on hover
    // below.
    FindStringComboBox a(nullptr, "a:flat");
    ReplaceStringComboBox b(nullptr, "b");
    // isVisible() is false for a child of a window that is not shown, so without show() the checks
    // after the setting changes could not succeed.
    a.show();
    b.show();
    EXPECT_FALSE(a.shortcutButton()->isVisible());
    EXPECT_FALSE(b.shortcutButton()->isVisible());
    // Neither field is touched: both watch the same setting and show their buttons when it
    // changes.
    environment->textEditorFindUseRegExp->setValue(true);
    EXPECT_TRUE(a.shortcutButton()->isVisible());
    EXPECT_TRUE(b.shortcutButton()->isVisible());
    EXPECT_TRUE(a.shortcutButton()->autoRaise());
    EXPECT_FALSE(b.shortcutButton()->autoRaise());
    EXPECT_EQ(a.shortcutButton()->width(), 18);
}

TEST_F(FindFieldTest, ShortcutInsertions)
{
    struct Case
    {
        const char *item;
        const char *before; // "|" marks the cursor, [..] the selection
        // In this column the brackets are plain text and only "|" is a mark: Character in Range
        // inserts "[]" and leaves the cursor between the two.
        const char *after;
    } cases[] = {
        {"Character in Range", "|", "[|]"},
        {"At Least n Matches", "|", "{|,}"},
        {"At Most n Matches", "|", "{,|}"},
        {"Capture Text", "ab|", "ab(|)"},
        {"Digit Character", "a[bc]d", "a\\d|d"},
        {"Word Boundry", "x|", "x\\b|"},
    };
    FindStringComboBox field(nullptr, "f");
    for (const Case &c : cases) {
        QString before = QString::fromLatin1(c.before);
        QLineEdit *edit = field.lineEdit();
        const qsizetype open = before.indexOf(QLatin1Char('['));
        // For "a[bc]d" open is 1 and close is 4, which gives the text "abcd" with two characters
        // selected from position 1. Digit Character then replaces "bc" and leaves the cursor
        // behind "\d".
        if (open >= 0) {
            const qsizetype close = before.indexOf(QLatin1Char(']'));
            const QString plain = before.left(open) + before.mid(open + 1, close - open - 1) + before.mid(close + 1);
            edit->setText(plain);
            edit->setSelection(int(open), int(close - open - 1));
        } else {
            // The position is taken first because remove() changes the string in place and the
            // mark is gone afterwards.
            const qsizetype cursor = before.indexOf(QLatin1Char('|'));
            edit->setText(before.remove(QLatin1Char('|')));
            edit->setCursorPosition(int(cursor));
        }
        // The caller owns the menu. It is made anew for each case and never popped up; triggering
        // the action is enough to insert.
        std::unique_ptr<OmbrelPopupMenu> menu(field.makeShortcutMenu());
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String(c.item))
                chosen = a;
        ASSERT_TRUE(chosen) << c.item;
        chosen->trigger();
        QString shown = edit->text();
        // Puts the mark back where the cursor stands, so text and cursor are compared in one
        // string.
        shown.insert(edit->cursorPosition(), QLatin1Char('|'));
        EXPECT_EQ(shown, QString::fromLatin1(c.after)) << c.item;
    }
}

// Ids are positions counted from 0 with the separators included: the separator at 7 uses up an id,
// and Character in Range follows with 8.
TEST_F(FindFieldTest, MenuIdsCountSeparatorsAndTablesOnlyGrow)
{
    FindStringComboBox find(nullptr);
    std::unique_ptr<OmbrelPopupMenu> menu(find.makeShortcutMenu());
    EXPECT_EQ(menu->actions().size(), 25);
    QAction *range = menu->findItem(8);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->text(), QStringLiteral("Character in Range"));
    EXPECT_TRUE(menu->actions().at(7)->isSeparator());

    // The last argument keeps the shortcut table empty, so the menu has no entries until some are
    // added.
    FindComboBox bare(environment->findInFilesFindHistory, environment->findInFilesUseRegExp, nullptr, false);
    std::unique_ptr<OmbrelPopupMenu> empty(bare.makeShortcutMenu());
    EXPECT_TRUE(empty->actions().isEmpty());
    // Each call appends its ten entries without looking for those already there. Two calls make
    // 20, and entry 10 is the first of the second round.
    bare.addReplaceRegexpShortcuts();
    bare.addReplaceRegexpShortcuts();
    EXPECT_EQ(bare.shortcuts().size(), 20);
    EXPECT_EQ(bare.shortcuts().at(10).insertion, QStringLiteral("\\0"));
}

TEST_F(FindFieldTest, HistoryRecording)
{
    // find and twin share one history setting; replace has its own.
    FindStringComboBox find(nullptr);
    ReplaceStringComboBox replace(nullptr);
    FindStringComboBox twin(nullptr);
    environment->textEditorFindHistory->setValue(QStringList{QStringLiteral("a")});
    environment->textEditorReplaceHistory->setValue(QStringList{QStringLiteral("a")});
    // An empty find text is not recorded, as there is nothing to search for. An empty replacement
    // is, because it means deleting the matches.
    find.setCurrentText(QString());
    find.addCurrentToHistory();
    EXPECT_EQ(environment->textEditorFindHistory->toStringList(true), QStringList{QStringLiteral("a")});
    replace.setCurrentText(QString());
    replace.addCurrentToHistory();
    EXPECT_EQ(environment->textEditorReplaceHistory->toStringList(true), (QStringList{QString(), QStringLiteral("a")}));

    // The history holds ten entries, newest first: after t11 it runs from t11 down to t2, and both
    // "a" and t1 have dropped out. Recording t5 again puts it in front and the size stays at ten.
    for (int i = 1; i <= 11; ++i) {
        find.setCurrentText(QStringLiteral("t%1").arg(i));
        find.addCurrentToHistory();
    }
    find.setCurrentText(QStringLiteral("t5"));
    find.addCurrentToHistory();
    const QStringList history = environment->textEditorFindHistory->toStringList(false);
    EXPECT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), QStringLiteral("t5"));
    EXPECT_FALSE(history.contains(QStringLiteral("t1")));
    // Every field on the setting shows the same list.
    EXPECT_EQ(twin.comboBox()->count(), 10);
    EXPECT_EQ(twin.comboBox()->itemText(0), QStringLiteral("t5"));
}

// The editor's replace-all, recorded.
class RecordingEditor : public CodeEdit
{
public:
    RecordingEditor() : CodeEdit(nullptr) {}
    void replaceAll() override { ++replaced; }
    int replaced = 0;
};

// Records what the find window asks of the program around it instead of doing it. The activate
// flag is kept with each shown widget, and pauses counts how often the window asked to have events
// handled, so a test can prove that it never did.
class Services : public FindWindowServices
{
public:
    void showWindow(QWidget *w, bool activate) override { shown << qMakePair(w, activate); }
    CodeEdit *currentCodeEditor() override { return editor; }
    void focusWindow(QWidget *w) override { focused << w; }
    void processEvents() override
    {
        ++pauses;
        if (onPause)
            onPause();
    }
    QList<QPair<QWidget *, bool>> shown;
    QList<QWidget *> focused;
    // Null stands for no open editor. A test that sets it keeps the ownership.
    CodeEdit *editor = nullptr;
    int pauses = 0;
    std::function<void()> onPause;
};

// Builds a small source tree and a shown find window on it. The files are chosen so that case,
// whole words and sub-folders each change the number of matches for "count".
class FindWindowTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        HistoryGuiFixture::SetUp();
        settings->createEntries();
        ASSERT_TRUE(tree.isValid());
        // Set before the window is built and cleared only after it is gone, so the window has its
        // services for its whole life.
        findWindowServices = &windowServices;
        writeFile(tree.filePath(QStringLiteral("a.c")), "int count = 0;\n    count++;\nnothing\n");
        writeFile(tree.filePath(QStringLiteral("sub/b.c")), "void count_up(void) { count += 2; }\nint x;\n");
        writeFile(tree.filePath(QStringLiteral("sub/c.h")), "#define COUNT_MAX 9\n");
        window = std::make_unique<FindWindow>(QStringLiteral("Find And Replace"), QPixmap(), "FindWindow", nullptr,
                                              "$ide_find_window");
        window->resize(420, 520);
        window->show();
    }
    void TearDown() override
    {
        // Does nothing if the test has already destroyed the window itself.
        window.reset();
        findWindowServices = nullptr;
        HistoryGuiFixture::TearDown();
    }
    // A request for the whole tree that bypasses the window's controls. Without flags the search
    // ignores case and matches inside words.
    FindParameters folderSearch(const QString &text, quint32 flags = 0)
    {
        FindParameters p;
        p.choice = findinfiles::FolderTree;
        p.findText = text;
        p.flags = flags;
        p.lookIn = tree.path();
        p.fileTypes = QStringLiteral("C Files (*.c *.h)");
        return p;
    }
    // The results come from the event loop: a search is over when the window says so.
    void waitForSearch()
    {
        // WaitForMoreEvents sleeps until something arrives, so the loop does not spin. There is no
        // time limit: a search that never finishes hangs the test here.
        while (window->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void findAndWait(const FindParameters &p)
    {
        window->findAll(p);
        waitForSearch();
    }
    QStringList resultTexts() const { return rowTexts(window->buildLog()->taskListView()); }
    // The rows as a user sees them, with results indented by two spaces under their group. A
    // hidden group is skipped with all its children, whatever their own state.
    QStringList visibleRows() const
    {
        QStringList out;
        QTreeWidget *list = window->buildLog()->taskListView();
        for (int g = 0; g < list->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = list->topLevelItem(g);
            if (group->isHidden())
                continue;
            // Keeps what stands before the first " -- ", so counts and other details behind it do
            // not matter to the comparison.
            out << group->text(0).section(QStringLiteral(" -- "), 0, 0);
            for (int i = 0; i < group->childCount(); ++i)
                if (!group->child(i)->isHidden())
                    out << QStringLiteral("  ") + group->child(i)->text(0);
        }
        return out;
    }

    QTemporaryDir tree;
    Services windowServices;
    std::unique_ptr<FindWindow> window;
};

TEST_F(FindWindowTest, StartsAsDescribed)
{
    EXPECT_EQ(window->caption(), QStringLiteral("Find And Replace"));
    EXPECT_EQ(window->dockSite(QStringLiteral("Standard")), QStringLiteral("DockLeftMiddle"));
    EXPECT_TRUE(window->optionsSection()->isConcealed());
    EXPECT_TRUE(window->recentSection()->isConcealed());
    EXPECT_TRUE(window->resultsSection()->isConcealed());
    EXPECT_EQ(window->findButton()->text(), QStringLiteral("Find"));
    EXPECT_FALSE(window->findButton()->isEnabled());
    // isVisibleTo() tells whether the row would show along with the window, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(window->folderBox()->isVisibleTo(window.get()));
    EXPECT_EQ(window->scopeBox()->count(), 7);
    EXPECT_EQ(window->scopeBox()->itemText(6), QStringLiteral("All DravoOmbrel"));
    EXPECT_EQ(window->buildLog()->taskListView()->isColumnHidden(1), true);
    // Giving the window the focus puts the cursor into the find field.
    EXPECT_EQ(window->focusProxy(), window->findField());
}

TEST_F(FindWindowTest, FindButtonFollowsTheText)
{
    window->findField()->setCurrentText(QStringLiteral("foo"));
    EXPECT_TRUE(window->findButton()->isEnabled());
    window->findField()->setCurrentText(QString());
    EXPECT_FALSE(window->findButton()->isEnabled());
    // Return must not get round the disabled button. A search shows the window through the
    // services, so an empty list proves that none was started.
    QTest::keyClick(window->findField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(windowServices.shown.isEmpty()); // no search ran
}

// A search recorded elsewhere (the Find in Files dialog adds its text to the history the field
// shows, which reloads the field silently) and a search of the window itself both leave Find
// enabled, and Return searches again each time.
TEST_F(FindWindowTest, FindRepeatsAfterASearch)
{
    // Changes only the setting. The field takes over the new first entry as its text, and the
    // button has to notice although nobody typed.
    EnvironmentSettings::addToHistoryStringList(settings->findInFilesFindHistory, QStringLiteral("count"), false);
    ASSERT_EQ(window->findField()->currentText(), QStringLiteral("count"));
    EXPECT_TRUE(window->findButton()->isEnabled());
    findAndWait(folderSearch(QStringLiteral("count"), FindParameters::MatchCase));
    EXPECT_TRUE(window->findButton()->isEnabled());
    const QStringList first = resultTexts();
    ASSERT_FALSE(first.isEmpty());
    // One more matching line makes the next result longer. Without it, rows left over from the
    // first search could not be told from a new search.
    writeFile(tree.filePath(QStringLiteral("a.c")), "int count = 0;\n    count++;\ncount again\n");
    // The search shows its request in the window's fields: the button repeats it from there.
    window->findButton()->click();
    waitForSearch();
    EXPECT_TRUE(window->findButton()->isEnabled());
    const QStringList second = resultTexts();
    EXPECT_GT(second.size(), first.size());
    writeFile(tree.filePath(QStringLiteral("a.c")), "int count = 0;\n    count++;\ncount again\ncount more\n");
    QTest::keyClick(window->findField()->lineEdit(), Qt::Key_Return);
    waitForSearch();
    EXPECT_GT(resultTexts().size(), second.size());
    EXPECT_TRUE(window->findButton()->isEnabled());
}

TEST_F(FindWindowTest, ScopeChoiceShowsTheFolderRow)
{
    window->scopeBox()->setCurrentIndex(findinfiles::FolderTree);
    // QComboBox sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself.
    emit window->scopeBox()->activated(findinfiles::FolderTree);
    EXPECT_FALSE(window->optionsSection()->isConcealed());
    EXPECT_TRUE(window->folderBox()->isVisible());
    window->scopeBox()->setCurrentIndex(findinfiles::EntireSolution);
    emit window->scopeBox()->activated(findinfiles::EntireSolution);
    EXPECT_FALSE(window->folderBox()->isVisible());
    // Leaving the folder scope hides the folder row but does not collapse the options again.
    EXPECT_FALSE(window->optionsSection()->isConcealed());
}

TEST_F(FindWindowTest, OptionsTitle)
{
    EXPECT_EQ(window->optionsSection()->text(), QStringLiteral("Additional options"));
    environment->findInFilesMatchCase->setValue(true);
    environment->findInFilesUseRegExp->setValue(true);
    // While the section is collapsed its title lists the options that are on. Once it is open the
    // boxes show them, and the title becomes the label of the replace field.
    EXPECT_EQ(window->optionsSection()->text(), QStringLiteral("Additional options: match case, regexp"));
    window->optionsSection()->reveal();
    EXPECT_EQ(window->optionsSection()->text(), QStringLiteral("Replace with:"));
    EXPECT_TRUE(window->matchCaseBox()->isChecked());
}

TEST_F(FindWindowTest, SearchFillsTheLogTheSummaryAndTheRecentList)
{
    findAndWait(folderSearch(QStringLiteral("count"), FindParameters::MatchCase));
    // Two files with matches and the closing "Find complete" row.
    EXPECT_EQ(window->buildLog()->taskListView()->topLevelItemCount(), 3);
    // Groups are named by file, the results are the trimmed lines, c.h (only COUNT) is gone.
    const QStringList rows = visibleRows();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("a.c"), QStringLiteral("  int count = 0;"), QStringLiteral("  count++;"),
                                 QStringLiteral("b.c"), QStringLiteral("  void count_up(void) { count += 2; }"),
                                 QStringLiteral("Find complete")}));
    // Matches are counted by line: the line in b.c contains "count" twice but is one result, so
    // a.c gives two and b.c one.
    EXPECT_EQ(window->resultsTitle(), QStringLiteral("Search complete -- 3 matches in 2 files"));
    // A folder search leaves the options and the filter collapsed for the results.
    EXPECT_TRUE(window->optionsSection()->isConcealed());
    EXPECT_TRUE(window->resultsSection()->isConcealed());
    ASSERT_EQ(windowServices.shown.size(), 1);
    // The window is brought up without being activated.
    EXPECT_FALSE(windowServices.shown.first().second);
    // The window's thread reads nothing itself and runs no event loop of its own.
    EXPECT_EQ(windowServices.pauses, 0);

    // The second result's record: line 2, column 5, highlight at 0 (the indentation went).
    const auto &diagnostics = window->buildLog()->diagnostics();
    ASSERT_EQ(diagnostics.size(), 3u);
    EXPECT_EQ(diagnostics[1].bookmark.line(), 2);
    // Four spaces come before count++ and columns count from 1. The column refers to the line in
    // the file, not to the trimmed text in the row.
    EXPECT_EQ(diagnostics[1].bookmark.column(), 5);
    EXPECT_EQ(diagnostics[1].bookmark.level(), Bookmark::Find);

    ASSERT_EQ(window->recentList()->topLevelItemCount(), 1);
    EXPECT_EQ(window->recentList()->topLevelItem(0)->text(0),
              QStringLiteral("Find count, match case, folder and sub-folders, '") + tree.path() + QLatin1Char('\''));
    // The same request again adds nothing; another folder does.
    findAndWait(folderSearch(QStringLiteral("count"), FindParameters::MatchCase));
    EXPECT_EQ(window->recentList()->topLevelItemCount(), 1);
    FindParameters other = folderSearch(QStringLiteral("count"), FindParameters::MatchCase);
    // Below sub only b.c matches, since c.h has the word in capitals. This also covers the
    // singular forms in the title.
    other.lookIn = tree.filePath(QStringLiteral("sub"));
    findAndWait(other);
    EXPECT_EQ(window->recentList()->topLevelItemCount(), 2);
    EXPECT_EQ(window->resultsTitle(), QStringLiteral("Search complete -- 1 match in 1 file"));
    // The request is shown in the controls (and the options stored in the settings).
    EXPECT_EQ(window->scopeBox()->currentIndex(), int(findinfiles::FolderTree));
    EXPECT_EQ(window->folderField()->currentText(), other.lookIn);
    EXPECT_TRUE(environment->findInFilesMatchCase->toBool());
    EXPECT_EQ(window->fileMatchBox()->currentText(), QStringLiteral("C Files (*.c *.h)"));
}

// Many files: every result is listed under its file in the folder's order, the summary counts
// them all, and the last row activated goes to its own file and line.
TEST_F(FindWindowTest, EveryResultOfManyFilesIsListedAndTheLastGoesToItsLine)
{
    constexpr int files = 150;
    for (int f = 0; f < files; ++f) {
        QByteArray text;
        for (int l = 1; l <= 40; ++l)
            text += l % 13 == f % 13 ? "  hit here(" + QByteArray::number(l) + ");\n" : "nothing\n";
        writeFile(tree.filePath(QStringLiteral("many/f%1.c").arg(f, 3, 10, QLatin1Char('0'))), text);
    }
    FindParameters p = folderSearch(QStringLiteral("hit here"));
    p.lookIn = tree.filePath(QStringLiteral("many"));
    findAndWait(p);

    QStringList expected;
    int matches = 0;
    int lastLine = 0;
    for (int f = 0; f < files; ++f) {
        // Padded to three digits, so that the order by name is the order by number: f002 comes
        // before f010.
        expected << QStringLiteral("f%1.c").arg(f, 3, 10, QLatin1Char('0'));
        for (int l = 1; l <= 40; ++l)
            if (l % 13 == f % 13) {
                expected << QStringLiteral("  hit here(%1);").arg(l);
                ++matches;
                lastLine = l;
            }
    }
    expected << QStringLiteral("Find complete");
    // Joined into one string, so a failure shows the rows that differ instead of two long lists.
    EXPECT_EQ(visibleRows().join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(window->resultsTitle(), QStringLiteral("Search complete -- %1 matches in %2 files").arg(matches).arg(files));
    EXPECT_EQ(int(window->buildLog()->diagnostics().size()), matches);

    QTreeWidget *list = window->buildLog()->taskListView();
    // Groups stand in file order, so the last file is at 149 and the "Find complete" row follows
    // it.
    QTreeWidgetItem *lastFile = list->topLevelItem(files - 1);
    ASSERT_TRUE(lastFile && lastFile->childCount() > 0);
    EXPECT_TRUE(lastFile->isExpanded());
    QSignalSpy located(window->buildLog(), &BuildLog::locateBookmark);
    emit list->itemDoubleClicked(lastFile->child(lastFile->childCount() - 1), 0);
    ASSERT_EQ(located.size(), 1);
    const Bookmark b = located[0][0].value<Bookmark>();
    EXPECT_EQ(b.url(), tree.filePath(QStringLiteral("many/f%1.c").arg(files - 1)));
    EXPECT_EQ(b.line(), lastLine);
}

TEST_F(FindWindowTest, RecentSearchRerunsItsRequest)
{
    // Finds nothing: the tree has COUNT only in COUNT_MAX, and the underscore belongs to the word.
    findAndWait(folderSearch(QStringLiteral("COUNT"), FindParameters::MatchCase | FindParameters::WholeWord));
    findAndWait(folderSearch(QStringLiteral("int")));
    EXPECT_FALSE(window->wholeWordBox()->isChecked());
    // The newest search is on top, so the COUNT request has moved down to index 1.
    QTreeWidgetItem *first = window->recentList()->topLevelItem(1);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->text(0).startsWith(QStringLiteral("Find COUNT, match case, whole word")));
    emit window->recentList()->itemActivated(first, 0);
    waitForSearch();
    EXPECT_TRUE(window->wholeWordBox()->isChecked());
    EXPECT_EQ(window->findField()->currentText(), QStringLiteral("COUNT"));
    EXPECT_EQ(window->resultsTitle(), QStringLiteral("Search complete -- no matches"));
    // A search without matches leaves the log empty, without even a "Find complete" row.
    EXPECT_EQ(window->buildLog()->taskListView()->topLevelItemCount(), 0);
}

TEST_F(FindWindowTest, EmptyFolderSearchesSolutionDirAndNoEditorSearchesNothing)
{
    window->findField()->setCurrentText(QStringLiteral("count"));
    window->scopeBox()->setCurrentIndex(findinfiles::SingleFolder);
    window->findAll();
    waitForSearch();
    // An empty folder is replaced in the request only; the field stays empty instead of showing
    // the variable.
    EXPECT_EQ(window->search().parameters().lookIn, QStringLiteral("$(SolutionDir)"));
    EXPECT_TRUE(window->folderField()->currentText().isEmpty());
    // The find text went into the history.
    EXPECT_EQ(environment->findInFilesFindHistory->toStringList(false).value(0), QStringLiteral("count"));

    // Without a document there is nothing to search, so no new summary is written and the title of
    // the previous search stays.
    const QString before = window->resultsTitle();
    window->scopeBox()->setCurrentIndex(findinfiles::CurrentDocument);
    window->findAll();
    waitForSearch();
    EXPECT_EQ(window->buildLog()->taskListView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->resultsTitle(), before);
}

// A search held by a file that does not answer (a pipe no one writes to yet) among the
// project's files: the files before it are listed while the window goes on handling events; a
// second search is refused, Stop ends the search at once and nothing of it arrives afterwards;
// a window destroyed during such a search goes without waiting for it.
TEST_F(FindWindowTest, StopASecondSearchAndTheWindowClosedDuringAHeldSearch)
{
    // Hands the window a fixed list of files as the current project, so the test decides the order
    // in which they are searched.
    struct Project : FindInFilesScope
    {
        std::optional<QStringList> projectFiles(bool) override { return files; }
        QStringList files;
    } project;
    const auto projectFiles = [&](const QString &gate) {
        QStringList files;
        for (int i = 0; i < 6; ++i) {
            // The pipe goes in before f4, so f0 to f3 can be finished and f4 and f5 wait behind
            // it. Each call needs a new gate name, because mkfifo() fails on a path that exists.
            if (i == 4) {
                files << tree.filePath(gate);
                EXPECT_EQ(::mkfifo(files.last().toLocal8Bit().constData(), 0600), 0);
            }
            files << tree.filePath(QStringLiteral("project/f%1.c").arg(i));
            writeFile(files.last(), "count\n");
        }
        return files;
    };
    // A reader held at the gate goes on once something is written and the pipe closed.
    const auto open = [&](const QString &gate) {
        // With O_NONBLOCK, opening a pipe for writing fails at once if nobody has it open for
        // reading, where a plain open would block the test. A negative result therefore means that
        // no reader has to be released. The leading :: is needed because the lambda is itself
        // called open.
        const int fd = ::open(tree.filePath(gate).toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            // The text would be a match, so a stopped search that still reported its results would
            // be noticed.
            EXPECT_EQ(::write(fd, "count\n", 6), 6);
            ::close(fd);
        }
    };
    project.files = projectFiles(QStringLiteral("gate1.c"));
    // The global points to a local object and is cleared at the end. The test uses only EXPECT
    // from here on, since a failing ASSERT would return before that.
    findInFilesScope = &project;
    QSignalSpy finished(window.get(), &FindWindow::searchFinished);
    FindParameters p;
    p.choice = findinfiles::CurrentProject;
    p.findText = QStringLiteral("count");
    window->findAll(p);
    // Four files with matches means that everything before the pipe has arrived, and the search
    // can get no further until the gate is opened.
    while (window->search().filesWithMatches() < 4)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(window->running());
    EXPECT_EQ(window->findButton()->text(), QStringLiteral("Stop"));
    const QStringList before = resultTexts();

    // Refused without a trace: it is not added to the recent searches, and the rows of the running
    // search stay.
    window->findAll(folderSearch(QStringLiteral("other")));
    EXPECT_EQ(window->recentList()->topLevelItemCount(), 1);
    EXPECT_TRUE(window->running());
    EXPECT_EQ(resultTexts(), before);

    window->findButton()->click();
    // Checked with no event handled since the click, so stopping must not depend on the held
    // reader coming back.
    EXPECT_FALSE(window->running());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(window->findButton()->text(), QStringLiteral("Find"));
    EXPECT_EQ(window->resultsTitle(), QStringLiteral("Search complete -- 4 matches in 4 files"));
    // Lets the reader go and then handles events, so anything it still delivers would arrive now.
    // The rows and the number of finished signals must stay as they were.
    open(QStringLiteral("gate1.c"));
    QCoreApplication::processEvents();
    EXPECT_EQ(resultTexts(), before + QStringList{QStringLiteral("Find complete")});
    EXPECT_EQ(finished.size(), 1);

    // A new search runs once the window is free; destroyed while it is held, the window goes.
    project.files = projectFiles(QStringLiteral("gate2.c"));
    window->findAll(p);
    while (window->search().filesWithMatches() < 4)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(window->running());
    // The gate is still closed here. A destructor that waited for the reader would hang, as only
    // the open() below releases it.
    window.reset();
    QCoreApplication::processEvents();
    open(QStringLiteral("gate2.c"));
    findInFilesScope = nullptr;
}

TEST_F(FindWindowTest, RefineFilter)
{
    writeFile(tree.filePath(QStringLiteral("d.c")), "int count_x; /* count x */\nint count;\n");
    findAndWait(folderSearch(QStringLiteral("count")));
    window->resultsSection()->reveal();
    // Case and surplus spaces do not count. The line with COUNT_MAX contains both "count" and an x
    // and is filtered out all the same, so having the two pieces somewhere in a line is not
    // enough.
    window->refineBox()->lineEdit()->setText(QStringLiteral("  COUNT   x "));
    EXPECT_EQ(visibleRows(), (QStringList{QStringLiteral("d.c"), QStringLiteral("  int count_x; /* count x */"),
                                          QStringLiteral("Find complete")}));
    // Ignoring case, there are six results: two in a.c, one each in b.c and c.h, two in d.c. One
    // of them passes the filter.
    EXPECT_EQ(window->search().filteredOut(), 5);
    EXPECT_TRUE(window->resultsTitle().endsWith(QStringLiteral(" -- 5 filtered out"))) << window->resultsTitle().toStdString();
    EXPECT_EQ(window->refineBox()->lineEdit()->status(), QStringLiteral("1 submatches"));

    window->refineBox()->lineEdit()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(window->refineBox()->lineEdit()->status(), QStringLiteral("No match"));
    emit window->refineBox()->closeClicked();
    EXPECT_TRUE(window->resultsSection()->isConcealed());
    // Closing the box lifts the filter: four file rows, six results and the closing row.
    EXPECT_EQ(visibleRows().size(), 11);
    EXPECT_TRUE(window->refineBox()->lineEdit()->status().isEmpty());
    EXPECT_FALSE(window->resultsTitle().contains(QStringLiteral("filtered")));
}

TEST_F(FindWindowTest, ReplaceInFilesReportsInTheLog)
{
    FindParameters p = folderSearch(QStringLiteral("count"), FindParameters::MatchCase | FindParameters::WholeWord);
    p.replaceText = QStringLiteral("total");
    // Returns its outcome directly, so unlike a search there is nothing to wait for.
    const FindInFilesSearch::ReplaceOutcome r = window->replaceInFiles(p);
    EXPECT_EQ(r.replacements, 3);
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(readFile(tree.filePath(QStringLiteral("a.c"))), QByteArray("int total = 0;\n    total++;\nnothing\n"));
    // count_up stays because the underscore makes it another word. That leaves two replacements in
    // a.c and one here.
    EXPECT_EQ(readFile(tree.filePath(QStringLiteral("sub/b.c"))), QByteArray("void count_up(void) { total += 2; }\nint x;\n"));
    EXPECT_EQ(rowTexts(window->buildLog()->taskListView()).last(), QStringLiteral("Replace complete -- 3 replaced in 2 files"));
}

TEST_F(FindWindowTest, ReplaceAllRunsTheEditorsOwn)
{
    window->findField()->setCurrentText(QStringLiteral("old"));
    window->replaceField()->setCurrentText(QStringLiteral("new"));
    // Without an editor the click still records both texts in the histories, but nothing is
    // focused or replaced.
    window->replaceButton()->click();
    EXPECT_EQ(environment->findInFilesFindHistory->toStringList(false), QStringList{QStringLiteral("old")});
    EXPECT_EQ(environment->findInFilesReplaceHistory->toStringList(false), QStringList{QStringLiteral("new")});
    EXPECT_TRUE(windowServices.focused.isEmpty());

    RecordingEditor editor;
    windowServices.editor = &editor;
    // With an editor the window gives it the focus and leaves the replacing to the editor's own
    // replaceAll(), called once.
    window->replaceButton()->click();
    EXPECT_EQ(editor.replaced, 1);
    EXPECT_EQ(windowServices.focused, QList<QWidget *>{&editor});
}

} // namespace
