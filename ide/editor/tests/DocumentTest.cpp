// The document side of the editor: read-only toggling against the file's mode as stat(1)
// reports it, the bookmark of the caret's place and the availability of Check Syntax.
#include "ide/editor/CodeEdit.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>

namespace {

// Asks stat for the permission bits in octal, so the answer has the form "644". The trim removes
// the newline that stat prints, without which no comparison would match. A failing stat is
// recorded but does not end the calling test, which then compares whatever was printed.
QString modeOf(const QString &path)
{
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    EXPECT_EQ(r.exitCode, 0);
    return QString::fromLatin1(r.out).trimmed();
}

TEST(Document, ToggleReadOnlyFlipsTheWriteBitsAndTheModificationState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.c"));
    dravo::test::writeFile(path, "int a;\n");
    // The mode is set outright so that the starting point does not depend on the umask of whoever
    // runs the test. 664 has two write bits to clear, the owner's and the group's.
    ASSERT_EQ(dravo::test::runTool(QStringLiteral("chmod"), {QStringLiteral("664"), path}).exitCode, 0);
    CodeEdit e(nullptr, Path(path));
    EXPECT_TRUE(e.isSaved());
    e.toggleReadOnly();
    EXPECT_EQ(modeOf(path), QStringLiteral("444"));
    EXPECT_EQ(e.modState(), Edit::ReadOnlyFile);
    EXPECT_TRUE(e.isReadOnly());
    e.toggleReadOnly();
    // Toggling twice is not a round trip. The modes run 664, 444, 644: the owner's write bit comes
    // back, the group's does not.
    EXPECT_EQ(modeOf(path), QStringLiteral("644"));
    EXPECT_EQ(e.modState(), Edit::Writable);
    EXPECT_TRUE(e.isAvailable(118));

    // A locked view stays locked.
    e.setModState(Edit::Locked, true);
    e.toggleReadOnly();
    EXPECT_EQ(e.modState(), Edit::Locked);
    e.toggleReadOnly();

    // With no file behind the editor there is no mode to change, so the call must simply do
    // nothing harmful. The two checks are the reverse of those made above for the named file.
    CodeEdit unnamed;
    unnamed.toggleReadOnly();
    EXPECT_FALSE(unnamed.isSaved());
    EXPECT_FALSE(unnamed.isAvailable(118));
}

TEST(Document, BookmarkOfTheCaretLine)
{
    CodeEdit e(nullptr, Path(QStringLiteral("/p/main.c")));
    e.setText(QStringLiteral("first\n   second line  \nthird"));
    e.setCaret({1, 4}, false);
    const Bookmark b = e.bookmark();
    EXPECT_EQ(b.line(), 2);
    EXPECT_EQ(b.column(), -1);
    EXPECT_EQ(b.title(), QStringLiteral("second line"));
    EXPECT_TRUE(b.url().endsWith(QStringLiteral("main.c")));
    // Returns true for text without errors and writes the out parameters just when it returns
    // false. The position is fixed at 3, 3 wherever the '!' stands, so the caret expected below
    // follows from these numbers and not from the text.
    struct Checker : CodeSyntaxChecker {
        bool check(const QString &text, QString *message, int *line, int *column, int) override
        {
            if (!text.contains(QLatin1Char('!')))
                return true;
            *message = QStringLiteral("unexpected '!'");
            *line = 3; // the checker counts from 1 as the XML reader does
            *column = 3;
            return false;
        }
    } checker;
    EXPECT_FALSE(e.isAvailable(119));
    e.setSyntaxChecker(&checker);
    EXPECT_TRUE(e.isAvailable(119));
    EXPECT_TRUE(e.property("canCheckSyntax").toBool());
    QSignalSpy messages(&e, &CodeEdit::message), errors(&e, &CodeEdit::error);
    e.checkSyntax();
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("No syntax errors detected"));
    e.setText(QStringLiteral("a\nb\nc!d\n"));
    e.checkSyntax();
    EXPECT_EQ(errors.last().at(0).toString(), QStringLiteral("Syntax error: unexpected '!'"));
    // Line - 1 to gotoLine (1-based) and column - 1: the line before the reported one.
    EXPECT_EQ(e.caret(), CodeBufferPosition(1, 1));
    // The checker is declared after the editor and is therefore destroyed before it. Detaching it
    // here keeps the editor from holding the address of a dead object while it is torn down
    // itself.
    e.setSyntaxChecker(nullptr);
}

} // namespace

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "properties/gui/PropertyValueGui.h"

// Restoring the text size applies the user's editor font, or the ten-point fixed font when
// the program has no settings.
TEST(Document, RestoreTextSizeAppliesTheEditorFontSetting)
{
    CodeEdit plain(nullptr);
    // The size is changed first so that restoring has something to undo; otherwise an editor that
    // began at ten points would pass without any work done.
    plain.increaseTextSize();
    plain.restoreTextSize();
    EXPECT_EQ(plain.font().pointSize(), 10);

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root is redirected before the settings object is made and creates its entries, so user
    // data is looked for under the temporary directory.
    setRootUserDataDir(root.path());
    EnvironmentSettings settings;
    environment = &settings;
    settings.createEntries();
    ASSERT_TRUE(settings.textEditorFont);
    // Starts from the ten-point font and changes the size alone. As 17 differs from the fallback
    // of 10, the final check can tell the user's setting from the default.
    QFont chosen = plain.font();
    chosen.setPointSize(17);
    setPropertyFont(*settings.textEditorFont, chosen);
    CodeEdit editor(nullptr);
    editor.restoreTextSize();
    // The global points at a local object, so it is reset before that object goes out of scope.
    // The font has been applied by then, and the check that follows does not need the settings.
    environment = nullptr;
    EXPECT_EQ(editor.font().pointSize(), 17);
}

namespace {

// Stands in for the dialogs by writing down each request as a string, so a test can check which
// one was opened and with what argument. The hook whileRunning is called from inside
// runFindDialog, which lets a test act on the editor at the moment a user would have the dialog
// open.
struct FakeFindDialogs : CodeEditFindDialogs {
    QStringList calls;
    bool inSelection = true;
    std::function<void(CodeEdit *)> whileRunning;
    void runFindDialog(CodeEdit *e, bool replace) override
    {
        calls.append(replace ? QStringLiteral("replace") : QStringLiteral("find"));
        // Calling an empty std::function throws, and the hook is empty until a test sets it.
        if (whileRunning)
            whileRunning(e);
    }
    bool useSelection(const CodeEdit *) const override { return inSelection; }
    void showIncrementalFind(CodeEdit *, const QString &text) override { calls.append(QStringLiteral("bar:") + text); }
    void showMethodChooser(CodeEdit *, bool methods) override { calls.append(methods ? QStringLiteral("methods") : QStringLiteral("includes")); }
};

TEST(FindDialogs, TheEditorOpensThemAndAnswersReplaceInSelection)
{
    FakeFindDialogs dialogs;
    CodeEdit::setFindDialogs(&dialogs);
    CodeEdit e;
    e.setText(QStringLiteral("a a a\na a"));
    // Column 2 is the second "a" of the first line. The incremental search takes the word at the
    // caret as its starting text and selects it, hence "bar:a" and the selection "a".
    e.setCaret({0, 2}, false);
    e.findIncremental();
    EXPECT_EQ(dialogs.calls.last(), QStringLiteral("bar:a"));
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("a"));
    // While a macro is being recorded, requests for the search bar and the method chooser are not
    // passed on: the list still holds the single entry from before. Recording must be cancelled
    // before findInclude, whose request is expected to arrive.
    CodeEditCore::startRecording();
    e.findIncremental();
    e.findMethod();
    CodeEditCore::cancelRecording();
    EXPECT_EQ(dialogs.calls.size(), 1);
    e.findInclude();
    EXPECT_EQ(dialogs.calls.last(), QStringLiteral("includes"));

    // Replace all while the dialog runs with "Replace in Selection" checked.
    const FindParameters saved = CodeEditCore::findSettings();
    // findSettings() hands out a reference to settings that belong to the class, so these
    // assignments outlast the editor. The copy taken above is written back at the end to keep them
    // from reaching other tests.
    CodeEditCore::findSettings().flags = 0;
    CodeEditCore::findSettings().findText = QStringLiteral("a");
    CodeEditCore::findSettings().replaceText = QStringLiteral("b");
    // The selection covers "a a", the first two of five matches. Since useSelection answers true,
    // replaceAll stops at its end and the result is "b b a" with the second line untouched.
    e.setSelection({{0, 0}, {0, 3}});
    dialogs.whileRunning = [](CodeEdit *ed) { ed->replaceAll(); };
    e.replace();
    EXPECT_EQ(dialogs.calls.last(), QStringLiteral("replace"));
    EXPECT_EQ(e.text(), QStringLiteral("b b a\na a"));
    CodeEditCore::findSettings() = saved;
    // The registration is static while the dialogs object is local to the test, so it has to be
    // withdrawn before the function returns.
    CodeEdit::setFindDialogs(nullptr);
}

} // namespace

namespace {

TEST(KeyboardMacros, KeysRecordedInOneEditorPlayInAnother)
{
    CodeEdit a, b;
    // Two line feeds make three empty lines, which gives the Down key a line to move to.
    a.setText(QStringLiteral("\n\n"));
    b.setText(QStringLiteral("one\ntwo"));
    a.show();
    a.activateWindow();
    a.setFocus();
    QApplication::processEvents();
    // Recording is a static matter and not tied to one editor, which is why b can play back what
    // was typed into a.
    CodeEditCore::startRecording();
    QTest::keyClicks(&a, QStringLiteral("hello"));
    QTest::keyClick(&a, Qt::Key_Down);
    a.lineStartToggleExtend(); // a command slot records itself as a key binding would
    CodeEditCore::stopRecording();
    EXPECT_EQ(a.text(), QStringLiteral("hello\n\n"));
    // Playback starts at b's caret, before "one". Typing gives "helloone" with the caret at column
    // 5, Down moves to the shorter line "two", and the recorded command extends the selection back
    // to column 0, so the whole word is selected.
    b.playRecording();
    EXPECT_EQ(b.getAllText(), (QStringList{QStringLiteral("helloone"), QStringLiteral("two")}));
    EXPECT_EQ(b.caret(), CodeBufferPosition(1, 0));
    EXPECT_EQ(b.getSelectedText(), QStringLiteral("two"));
    CodeEditCore::cancelRecording();
}

} // namespace

namespace {

TEST(SignalsAndSlots, CommandsAndPropertiesByName)
{
    CodeEdit e;
    e.resize(300, 5 * e.lineHeight() + e.horizontalScrollBar()->sizeHint().height());
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    e.setText(lines);
    bool outside = false;
    // The call goes through the meta-object by name, so a renamed slot or a changed argument type
    // shows up here at run time and not when compiling. A return value can be collected because
    // the connection is direct; a queued call could not deliver one.
    ASSERT_TRUE(QMetaObject::invokeMethod(&e, "testCaretVisible", Qt::DirectConnection, Q_RETURN_ARG(bool, outside),
                                          Q_ARG(CodeBufferPosition, CodeBufferPosition(40, 0))));
    EXPECT_TRUE(outside);
    EXPECT_EQ(e.topLine(), 0); // only a test
    // gotoLine counts from 1 and the caret from 0, so 30, 3 ends at (29, 2).
    ASSERT_TRUE(QMetaObject::invokeMethod(&e, "gotoLine", Qt::DirectConnection, Q_ARG(int, 30), Q_ARG(int, 3)));
    EXPECT_EQ(e.caret(), CodeBufferPosition(29, 2));
    // indexOfSlot returns -1 for an unknown signature. The strings are normalized first because
    // the lookup compares exact text.
    for (const char *slot : {"uppercase()", "sortAscending()", "tabify()", "bookmarkToggle()", "matchDelimiter()",
                             "transposeLines()", "copyLines()", "paste()", "save()", "close(bool)", "find()",
                             "replaceAll()", "checkSyntax()", "tieBraces(QList<CodeEditSelection>)",
                             "surround(QString,QString)", "gotoLine(int,int,QString)", "setArgument7()", "joinLinesWithoutSpace()"})
        EXPECT_GE(e.metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)), 0) << slot;
    for (const char *signal : {"finished()", "editorFocused()", "error(QString)", "message(QString)", "note(QString)",
                               "dataTipRequested(CodeEdit*,int,QString)", "marginTipRequested(CodeEdit*,int)",
                               "renamed(Edit*)", "saved(Edit*)", "numberOfLinesChanged(int,int)", "readOnlyFileEdit()",
                               "help(QString)", "textCut(QString)", "textCopied(QString)"})
        EXPECT_GE(e.metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal)), 0) << signal;
    const char *properties[] = {"readOnly", "modified", "canUndo", "canRedo", "canEdit", "canCheckSyntax", "isSaved",
                                "canToggleBreakpointEnable", "topLine", "leftColumn", "selecting"};
    // propertyOffset() is the index of the first property declared by CodeEdit itself, after the
    // inherited ones. The loop therefore fixes the order of declaration as well as the names:
    // "readOnly" must be at the offset and "selecting" ten places later. Inserting a property
    // between them breaks this test.
    const int first = CodeEdit::staticMetaObject.propertyOffset();
    for (int i = 0; i < int(std::size(properties)); ++i)
        EXPECT_STREQ(e.metaObject()->property(first + i).name(), properties[i]);
    EXPECT_TRUE(e.setProperty("topLine", 10));
    EXPECT_EQ(e.topLine(), 10);
    // The name help stands for both a signal with a string and a call without arguments, so the
    // overload has to be picked explicitly.
    QSignalSpy help(&e, qOverload<const QString &>(&CodeEdit::help));
    e.setCaret({29, 1}, false);
    QMetaObject::invokeMethod(&e, "help", Qt::DirectConnection);
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), QStringLiteral("line"));
}

} // namespace

namespace {

TEST(ExecutionLine, SetFromALineNumberAndClearedByZero)
{
    CodeEdit e;
    e.setText(QStringLiteral("a\n  b\nc\nd\ne\nf"));
    e.setSelection({{0, 0}, {0, 1}});
    // The argument counts from 1 and the stored line from 0. The caret goes to column 0 of that
    // line, not to the "b" after the indentation, and the selection made above is dropped.
    e.setExecutionLine(2);
    EXPECT_EQ(e.executionLine(), 1);
    EXPECT_EQ(e.caret(), CodeBufferPosition(1, 0));
    EXPECT_FALSE(e.selecting());
    QSignalSpy finished(&e, &CodeEdit::finished);
    e.setExecutionLine(2); // the same line: nothing at all
    EXPECT_EQ(finished.size(), 0);
    e.setCaret({4, 1}, false);
    // Zero means no execution line, stored as -1. The caret keeps its line but still returns to
    // the first column, from (4, 1) to (4, 0).
    e.setExecutionLine(0);
    EXPECT_EQ(e.executionLine(), -1);
    EXPECT_EQ(e.caret(), CodeBufferPosition(4, 0));
}

} // namespace
