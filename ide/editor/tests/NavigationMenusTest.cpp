// The IDE editor's jumps and menus: include files, definitions, previous and next functions,
// the bookmark and breakpoint choosers, the context menus and the mini toolbar.
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The destructor body clears the global pointer before the members are destroyed, so environment
// never points at dead settings. The directory is declared before the settings and therefore
// outlives them.
struct Environment {
    Environment()
    {
        // The directory and the global pointer are set before the entries are created and the
        // editor class is initialised, so both steps already find the temporary root and these
        // settings. Saving is switched off before the first value is written.
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        settings.textEditorCodeCompletion->setValue(true);
        OmbrelCodeEdit::init();
    }
    ~Environment() { environment = nullptr; }
    QTemporaryDir root;
    EnvironmentSettings settings;
};

// Jumps and locate requests are stored instead of carried out, so a test can count them and read
// their positions. The function lines and the window state are answers a test sets beforehand; the
// tests use 0 without a debugger, and 2 or 3 with one.
struct Window : CodeEditWindowServices {
    QList<Bookmark> jumps, located;
    QList<int> functions;
    int state = 0;
    void goToBookmarkWithSnapback(const Bookmark &b, const QString &) override { jumps << b; }
    void locateBookmark(const Bookmark &b) override { located << b; }
    QList<int> functionLines(const Path &) override { return functions; }
    int windowState() const override { return state; }
};

struct Marks : BreakpointMarks {
    QMap<int, int> states; // 1-based line -> state
    // A line that is not in the map answers 1, the state of a line without a breakpoint, so a test
    // lists just the lines that differ.
    int breakpointState(const Path &, int line) override { return states.value(line, 1); }
    void setBreakpointState(const Path &, int, int) override {}
    void toggleBreakpointAt(const Path &, int) override {}
    bool breakpointInfo(const Path &, int, QString &) override { return false; }
    void linesChanged(const Path &, int, int) override {}
    int expressionBreakpointState(const Path &, int, const QString &) override { return 1; }
    void setExpressionBreakpointState(const Path &, int, const QString &, int) override {}
    void addExpressionBreakpoint(const Path &, int, const QString &) override {}
    void editBreakpoint(const Path &, int) override {}
};

// Commands registered under the names the menus look up, labelled by their names.
struct Commands {
    // The registry is given bare pointers. Each action lives on the heap, so its address stays
    // valid when the vector grows and moves the unique_ptrs.
    std::vector<std::unique_ptr<OmbrelAction>> owned;
    explicit Commands(const QStringList &names)
    {
        for (const QString &n : names) {
            // The label ends in %1, the place of the action's argument: EditFindInDocument%1 shows
            // as EditFindInDocument "count" while the argument is "count", and as the bare name
            // without one. The same name becomes the object name, by which get() and the
            // destructor identify the action.
            auto a = std::make_unique<OmbrelAction>(n, n + QStringLiteral("%1"), QKeySequence(), nullptr, n.toLatin1().constData());
            Actions::add(n, a.get());
            owned.push_back(std::move(a));
        }
    }
    // The actions leave the registry in the destructor body, before the vector destroys them, so
    // no lookup can return a dead action.
    ~Commands()
    {
        for (auto &a : owned)
            Actions::remove(a->objectName());
    }
    // Returns null for a name the constructor was not given. The callers use the result unchecked,
    // so they must ask for names they registered.
    OmbrelAction *get(const QString &n) const
    {
        for (auto &a : owned)
            if (a->objectName() == n)
                return a.get();
        return nullptr;
    }
};

// The texts of a menu's entries, separators as "-", submenus as "name>".
QStringList entries(QMenu *menu)
{
    // The separator test comes first, then the submenu test. The ampersand of a mnemonic stays in
    // the text, so the expected form is Option&s> and not Options>.
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QLatin1Char('>') : a->text());
    return out;
}

// The settings exist before SetUp builds the editor and are destroyed after TearDown has dropped
// it.
struct Fixture : ::testing::Test {
    Environment env;
    Window window;
    QTemporaryDir dir;
    std::unique_ptr<OmbrelCodeEdit> edit;
    void SetUp() override
    {
        OmbrelCodeEdit::setWindowServices(&window);
        edit = std::make_unique<OmbrelCodeEdit>(nullptr, "editor", Qt::WindowFlags(), OmbrelCodeEdit::Text);
        edit->resize(500, 30 * 16);
        edit->show();
    }
    void TearDown() override
    {
        // The editor goes first, while its window services are still installed. The hooks below
        // are static: left in place, they would carry references to this test's locals into the
        // next one.
        edit.reset();
        OmbrelCodeEdit::setWindowServices(nullptr);
        OmbrelCodeEdit::setMenuRunner({});
        OmbrelMessageBox::setHandler({});
        setBreakpointMarks(nullptr);
    }
    // The text is flushed when f is destroyed at the return, before the caller opens the path. The
    // check is an EXPECT because ASSERT works only in functions returning void.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The wait at the end lets a test start after the index thread has finished. A failing ASSERT
    // leaves this helper only; the calling test continues.
    void open(const QString &path)
    {
        edit->setFilename(Path(path), true);
        ASSERT_TRUE(edit->load(Path(path)));
        edit->waitForIndexThread();
    }
};

TEST_F(Fixture, IncludeFilesOpenFromBesideTheFileOrAreReportedMissing)
{
    const QString header = write(QStringLiteral("board.h"), "#define LED 1\n");
    open(write(QStringLiteral("main.c"), "#include \"board.h\"\n   #  include   <stdio.h>  \n#include HEADER\n"
                                         "   #include    <board.h>  \n#include \"nowhere.h\"\n"));
    QStringList boxes;
    // Answers each message box at once with 1, so nothing waits for a user. Caption, text and
    // informative text are joined, so the checks below can look for a phrase without knowing which
    // part holds it.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        boxes << r.caption + QLatin1Char('|') + r.text + QLatin1Char('|') + r.informativeText;
        return 1;
    });
    struct Case {
        int line;
        int jumps;      // jumps made so far
        int boxes;      // boxes shown so far
    } cases[] = {
        {0, 1, 0}, // a quoted name beside the file
        {2, 1, 0}, // a bare macro: nothing
        {3, 2, 0}, // extra blanks, angle brackets: found beside the file too
        {4, 2, 1}, // found nowhere
    };
    for (const Case &c : cases) {
        edit->setCaret(CodeBufferPosition(c.line, 2), false);
        edit->goToDefinition();
        EXPECT_EQ(window.jumps.size(), c.jumps) << "line " << c.line;
        EXPECT_EQ(boxes.size(), c.boxes) << "line " << c.line;
    }
    // Both sides are canonical paths, so a temporary directory reached through a symbolic link
    // still compares equal.
    EXPECT_EQ(window.jumps.at(0).url(), Path(header).canonicalPathQString());
    EXPECT_EQ(window.jumps.at(0).line(), 1);
    EXPECT_EQ(window.jumps.at(1).url(), Path(header).canonicalPathQString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QLatin1String("Can't find include file")));
    EXPECT_TRUE(boxes.first().contains(QLatin1String("Can't find the file 'nowhere.h' for reading in any directory.")));
    // Include lines never ask clang.
    EXPECT_FALSE(edit->hasIndex());
}

TEST_F(Fixture, DefinitionsWithoutAnIndexAreReportedAndWithOneFollowClang)
{
    open(write(QStringLiteral("count.c"), "#define LIMIT 4\nint count;\nint next(void)\n{\n    return count + LIMIT;\n}\n"));
    edit->setCaret(CodeBufferPosition(4, 12), false);
    edit->goToDefinition();
    ASSERT_EQ(window.located.size(), 1);
    EXPECT_EQ(window.located.first().title(), QStringLiteral("Definition of 'count' not found [no indexer loaded]"));
    EXPECT_EQ(window.located.first().level(), Bookmark::Warning);
    EXPECT_EQ(window.located.first().line(), 5);
    EXPECT_EQ(window.located.first().column(), 13);
    EXPECT_TRUE(window.jumps.isEmpty());
    // Completion makes the index; then the word goes to its declaration (a tentative
    // definition), and a macro expansion to the caret's own place.
    edit->findSuggestions();
    // No event loop runs inside a test body, so after the thread has finished, the events posted
    // to this thread are delivered by hand before the index is looked at.
    edit->waitForIndexThread();
    QApplication::sendPostedEvents();
    ASSERT_TRUE(edit->hasIndex());
    edit->goToDefinition();
    ASSERT_EQ(window.jumps.size(), 1);
    EXPECT_EQ(window.jumps.last().line(), 2);
    EXPECT_EQ(window.jumps.last().column(), 5);
    edit->setCaret(CodeBufferPosition(4, 20), false);
    edit->goToDefinition();
    ASSERT_EQ(window.jumps.size(), 2);
    EXPECT_EQ(window.jumps.last().line(), 5);
    EXPECT_EQ(window.jumps.last().column(), 21);
    CodeEdit::clearSuggestion(true);
}

TEST_F(Fixture, PreviousAndNextFunctionUseTheParsedLines)
{
    QStringList text;
    for (int i = 0; i < 30; ++i)
        text << QStringLiteral("  line %1").arg(i);
    edit->setText(text.join(QLatin1Char('\n')));
    window.functions = {20, 2, 10};
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    struct Case {
        int caret;
        bool next;
        int line;           // the caret's line after the jump
        const char *message; // or the message
    } cases[] = {
        {12, false, 10, nullptr}, {12, true, 20, nullptr}, {2, false, 2, "No previous procedure"},
        {20, true, 20, "No next procedure"}, {0, true, 2, nullptr},
    };
    for (const Case &c : cases) {
        edit->setCaret(CodeBufferPosition(c.caret, 0), false);
        messages.clear();
        c.next ? edit->findNextFunction() : edit->findPrevFunction();
        EXPECT_EQ(edit->caret().line, c.line) << c.caret;
        // Where a message is expected the caret must also have stayed where it was. The spy is
        // emptied for each case, so the message belongs to this jump.
        if (c.message) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages.first().first().toString(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(Fixture, BookmarkAndBreakpointChoosersListTheMarkedLines)
{
    Commands commands({QStringLiteral("BookmarkClearAll"), QStringLiteral("BreakpointDeleteAll")});
    QStringList text;
    for (int i = 0; i < 60; ++i)
        text << QStringLiteral("x = %1;").arg(i);
    edit->setText(text.join(QLatin1Char('\n')));
    OmbrelPopupMenu *bookmarks = edit->gotoBookmarkMenu();
    // The menu fills itself when it is about to show. Emitting the signal by hand does that
    // without opening a window, and each emission replaces the earlier entries.
    emit bookmarks->aboutToShow();
    EXPECT_EQ(entries(bookmarks), (QStringList{"(No Bookmarks)", "-", "BookmarkClearAll"}));
    EXPECT_FALSE(bookmarks->actions().first()->isEnabled());
    edit->setBookmarkIcon(2, 1);
    edit->setBookmarkIcon(9, 1);
    EXPECT_EQ(edit->bookmarkLines(), (QList<int>{2, 9}));
    emit bookmarks->aboutToShow();
    EXPECT_EQ(entries(bookmarks), (QStringList{"Line 3", "Line 10", "-", "BookmarkClearAll"}));
    // Highlighting scrolls the line to the middle (never above the top); choosing goes there.
    edit->setTopLine(20);
    emit bookmarks->hovered(bookmarks->actions().at(1));
    // With 12 lines in the window the top would be 9 - 6 = 3; with 30 it would be 9 - 15 = -6,
    // which is held at 0.
    EXPECT_EQ(edit->topLine(), std::max(0, 9 - edit->linesInWindow() / 2));
    bookmarks->actions().at(1)->trigger();
    EXPECT_EQ(edit->caret().line, 9);

    Marks marks;
    setBreakpointMarks(&marks);
    const QString file = write(QStringLiteral("b.c"), text.join(QLatin1Char('\n')).toLatin1());
    open(file);
    marks.states = {{3, 2}, {5, 3}, {7, 4}, {9, 0}};
    // The states were put straight into the map, which tells the editor nothing, so its per-line
    // cache has to be dropped before the lines are read.
    edit->invalidateDebugBreakpointCache();
    EXPECT_EQ(edit->breakpointLines(), (QList<int>{2, 4, 6}));
    OmbrelPopupMenu *breakpoints = edit->gotoBreakpointMenu();
    emit breakpoints->aboutToShow();
    EXPECT_EQ(entries(breakpoints), (QStringList{"Line 3", "Line 5", "Line 7", "-", "BreakpointDeleteAll"}));
}

TEST_F(Fixture, TheMainMenuFitsTheCaretsWordAndTheDebuggersState)
{
    const QStringList names{"EditGoToDefinition", "BreakpointToggle", "BreakpointToggleEnable", "EditFindInDocument",
                            "EditFindInProject", "EditFindInSolution", "EditFindWithGoogle", "Debug.RunToCursor",
                            "Debug.SetNextStatement", "Debug.ShowNextStatement", "DebugQuickWatch", "DebugAddToWatch",
                            "DebugRemoveFromWatch", "ToolFindInFiles", "SetExpressionBreakpoint", "DebugLocateMemory",
                            "ToolCheckSyntax", "EditCut", "EditCopy", "EditPaste", "EditToggleVisibleWhitespace",
                            "EditProperties"};
    Commands commands(names);
    edit->setText(QStringLiteral("int count;\n   \n"));
    QStringList shown, labels;
    // Runs in place of opening the menu. The texts and arguments are copied here because they hold
    // only while the menu is up: afterwards the arguments are expected to be empty.
    OmbrelCodeEdit::setMenuRunner([&](QMenu *menu, const QPoint &) {
        shown = entries(menu);
        labels.clear();
        for (const char *n : {"DebugQuickWatch", "EditFindInDocument"})
            labels << commands.get(QString::fromLatin1(n))->argument();
    });
    auto rightClick = [&](int line, int column) {
        edit->setCaret(CodeBufferPosition(line, column), false);
        // The point only has to lie beyond the margin. The caret decides the word: both calls
        // below click at the same spot, yet the one with the caret on the blank line gets a
        // different menu.
        const QPoint at(edit->marginWidth() + 40, 5);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit.get(), &e);
    };
    window.state = 3;
    rightClick(0, 5);
    const QStringList stopped{"EditGoToDefinition", "Go to &Included File>", "Go to &Function>", "-", "BreakpointToggle",
                              "Edit Breakpoint", "BreakpointToggleEnable", "-", "EditFindInDocument \"count\"",
                              "EditFindInProject \"count\"", "EditFindInSolution \"count\"", "-", "Debug.RunToCursor",
                              "Debug.SetNextStatement", "Debug.ShowNextStatement", "-", "DebugQuickWatch \"count\"",
                              "DebugAddToWatch \"count\"", "SetExpressionBreakpoint \"count\"", "DebugLocateMemory", "-", "ToolCheckSyntax", "Compare To Dis&k Copy", "-"};
    // Only the start of the menu is compared entry by entry, so the length is checked first; of
    // the rest, just the last entry is fixed. Joining the lists makes a mismatch print as two
    // readable strings.
    ASSERT_GE(shown.size(), stopped.size());
    EXPECT_EQ(shown.mid(0, stopped.size()).join(QLatin1Char('|')).toStdString(), stopped.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(shown.last(), QStringLiteral("Option&s>"));
    EXPECT_EQ(labels, (QStringList{"\"count\"", "\"count\""}));
    // Closed: no action keeps its argument.
    for (const QString &n : names)
        EXPECT_TRUE(commands.get(n)->argument().isEmpty()) << n.toStdString();
    // On blanks without a debugger: neither the find nor the debug group.
    window.state = 0;
    rightClick(1, 1);
    EXPECT_FALSE(shown.contains(QStringLiteral("EditFindInDocument")));
    EXPECT_FALSE(shown.contains(QStringLiteral("DebugAddToWatch")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Source Control>")));
    // A click in the margin shows the margin menu instead.
    QString menuName;
    // Replacing the runner also ends the recording into shown and labels; now only the menu's
    // object name matters. An x of 2 is inside the margin.
    OmbrelCodeEdit::setMenuRunner([&](QMenu *menu, const QPoint &) { menuName = menu->objectName(); });
    const QPoint margin(2, 5);
    QContextMenuEvent e(QContextMenuEvent::Mouse, margin, edit->mapToGlobal(margin));
    QApplication::sendEvent(edit.get(), &e);
    EXPECT_EQ(menuName, QStringLiteral("CodeEditMarginMenu"));
}

TEST_F(Fixture, TheOptionsMenuChangesTheFontButNotTheSettingAndChoosesParsers)
{
    Commands commands({});
    edit->setText(QStringLiteral("int a;\n"));
    const QString storedFont = env.settings.textEditorFont->effectiveText();
    QMenu *options = nullptr;
    // Everything is checked and changed while the menu is up, since the submenus and the slider
    // belong to it. A failing ASSERT leaves this lambda only, not the test.
    OmbrelCodeEdit::setMenuRunner([&](QMenu *menu, const QPoint &) {
        for (QAction *a : menu->actions())
            if (a->menu() && a->text() == QLatin1String("Option&s"))
                options = a->menu();
        ASSERT_TRUE(options);
        for (QAction *a : options->actions()) {
            if (a->menu() && a->text() == QLatin1String("&Text Size")) {
                QSlider *slider = a->menu()->findChild<QSlider *>();
                ASSERT_TRUE(slider);
                EXPECT_EQ(slider->minimum(), 6);
                EXPECT_EQ(slider->maximum(), 36);
                // Moving the slider is the change under test: the editor's font must become 20
                // points, while the stored font setting keeps its text.
                slider->setValue(20);
            }
            if (a->menu() && a->text() == QLatin1String("Syntax &Highlighting")) {
                const QList<QAction *> entries = a->menu()->actions();
                ASSERT_FALSE(entries.isEmpty());
                EXPECT_EQ(entries.first()->text(), QStringLiteral("&None"));
                EXPECT_TRUE(entries.first()->isChecked());
            }
        }
    });
    const QPoint at(edit->marginWidth() + 40, 5);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit.get(), &e);
    EXPECT_EQ(edit->font().pointSize(), 20);
    EXPECT_EQ(env.settings.textEditorFont->effectiveText(), storedFont);
    // The slider is reachable through a static pointer, which must be null again once the menu has
    // gone.
    EXPECT_EQ(CodeEdit::textSizeSlider(), nullptr);
}

TEST_F(Fixture, TheMiniToolbarShowsTheEditingActionsAboveAMultiLineSelection)
{
    Commands commands({"EditIndent", "EditOutdent", "EditComment", "HTMLBold", "HTMLItalic", "HTMLUnderline",
                       "EditGoToDefinition", "EditFindNextSelected", "DebugQuickWatch", "DebugAddToWatch"});
    // Collects warnings from here to the end of the test, so that showing and closing the toolbar
    // is covered too.
    dravo::test::WarningCapture warnings;
    edit->setText(QStringLiteral("one\ntwo\nthree\n"));
    env.settings.textEditorMiniToolbar->setValue(false);
    edit->showMiniPalette(QPoint(100, 200));
    EXPECT_EQ(OmbrelCodeEdit::miniPalette(), nullptr);
    env.settings.textEditorMiniToolbar->setValue(true);
    edit->setSelection(CodeEditSelection({0, 0}, {1, 2}));
    edit->showMiniPalette(QPoint(100, 200));
    QWidget *strip = OmbrelCodeEdit::miniPalette();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->objectName(), QStringLiteral("EditorHUD"));
    // The strip keeps the x of the given point and sits 46 pixels above it: 200 - 46 = 154.
    EXPECT_EQ(strip->pos(), QPoint(100, 154));
    QStringList buttons;
    for (QToolButton *b : strip->findChildren<QToolButton *>())
        buttons << b->text();
    EXPECT_EQ(buttons.join(QLatin1Char(',')).toStdString(), "EditIndent,EditOutdent,EditComment,HTMLBold,HTMLItalic,HTMLUnderline");
    strip->close();
    // One line while debugging: the debug set.
    window.state = 2;
    edit->setSelection(CodeEditSelection({0, 0}, {0, 2}));
    edit->showMiniPalette(QPoint(10, 100));
    buttons.clear();
    for (QToolButton *b : OmbrelCodeEdit::miniPalette()->findChildren<QToolButton *>())
        buttons << b->text();
    EXPECT_EQ(buttons.first(), QStringLiteral("DebugQuickWatch"));
    // Seven of the ten registered commands appear for a selection within one line.
    EXPECT_EQ(buttons.size(), 7);
    OmbrelCodeEdit::miniPalette()->close();
    // Handles what closing the strip has queued while warnings are still being captured. The one
    // text accepted below is Qt's own notice from a platform plugin that lacks a window feature.
    QApplication::processEvents();
    for (const QString &w : warnings.take())
        EXPECT_TRUE(w.startsWith(QLatin1String("This plugin does not support"))) << w.toStdString();
}

} // namespace
