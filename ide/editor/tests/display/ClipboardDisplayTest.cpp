// The clipboard commands on the display's real clipboard, read and written by another program
// (xclip), text dragged with the display's own pointer (xdotool) between two editors, and the
// diagnostic popup on a real window manager.
#include "ide/editor/CodeEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QProcess>
#include <QTest>

namespace {

// Runs two CodeEdit widgets side by side in one shown window against the display's clipboard,
// pointer and focus. The fixture waits until the left editor holds the keyboard focus, so a test
// body starts with a live, focused editor. Helper programs run as child processes while the Qt
// event loop keeps turning, because this process has to answer their clipboard requests and
// receive their pointer events. Most results arrive as events from the display, so they are polled
// with a timeout.
struct TwoEditors : testing::Test {
    QWidget *window = nullptr;
    CodeEdit *left = nullptr, *right = nullptr;
    void SetUp() override
    {
        window = new QWidget;
        auto *layout = new QHBoxLayout(window);
        left = new CodeEdit(window);
        right = new CodeEdit(window);
        layout->addWidget(left);
        layout->addWidget(right);
        window->resize(900, 400);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        left->setFocus();
        // The window manager grants focus asynchronously. If this fails, the test body is skipped,
        // but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return left->hasFocus(); }, 5000));
    }
    void TearDown() override
    {
        // The cut and copy actions are static, so they outlive the editors and would carry over
        // into the next test.
        CodeEdit::setCutAction(CodeEdit::CutCopyLine);
        CodeEdit::setCopyAction(CodeEdit::CutCopyLine);
        left->setAllowDragDropEditing(false);
        // Both editors are children of the window and go with it, so left must not be used after
        // this.
        delete window;
    }
};

// Runs a program while this one keeps serving the display (it may own the clipboard).
QByteArray runServing(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // EXPECT is used because ASSERT needs a void function. A program that did not start is already
    // NotRunning, so the wait below ends at once.
    EXPECT_TRUE(p.waitForStarted(5000)) << program.toStdString() << " is missing (scripts/install-deps)";
    // Blocking in waitForFinished would stop the event loop: xclip would wait for the clipboard
    // text from this process while this process waited for xclip.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(p.exitCode(), 0);
    return p.readAllStandardOutput();
}

TEST_F(TwoEditors, CopyAndCutReachAnotherProgram)
{
    left->setText(QStringLiteral("int alpha;\nint beta;"));
    // With no selection, copy takes the caret's whole line and ends it with a line break, although
    // "int beta;" is the last line and has none in the text.
    left->setCaret({1, 2}, false);
    left->copy();
    EXPECT_EQ(runServing(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}),
              QByteArray("int beta;\n"));
    // The end column is exclusive: 4 to 9 covers "alpha" and leaves the semicolon at column 9.
    left->setSelection({{0, 4}, {0, 9}});
    left->cut();
    EXPECT_EQ(runServing(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}),
              QByteArray("alpha"));
    EXPECT_EQ(left->text(), QStringLiteral("int ;\nint beta;"));
}

TEST_F(TwoEditors, PasteTakesAnotherProgramsText)
{
    QProcess owner;
    // With -quiet xclip stays in the foreground, so this QProcess remains the clipboard's owner
    // and can be killed at the end.
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted(5000)) << "xclip is missing (scripts/install-deps)";
    owner.write("from\r\nxclip");
    // xclip reads its input to the end before it offers the text, so the channel has to be closed.
    owner.closeWriteChannel();
    // xclip owns the clipboard once Qt reports the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("from\r\nxclip"); }, 10000));
    right->setFocus();
    right->paste();
    // The CR LF pair arrives as a single line break.
    EXPECT_EQ(right->text(), QStringLiteral("from\nxclip"));
    EXPECT_EQ(right->undoActions().first()->description(), QStringLiteral("Paste"));
    // The owner lives until the paste is done, because X clipboard contents are served by the
    // owning process.
    owner.kill();
    owner.waitForFinished(5000);
}

TEST_F(TwoEditors, TextDraggedWithThePointerMovesToTheOtherEditor)
{
    left->setAllowDragDropEditing(true);
    left->setText(QStringLiteral("drag me here\nsecond"));
    right->setText(QStringLiteral("target"));
    left->setSelection({{0, 0}, {0, 7}});
    const int y = left->lineHeight() / 2;
    // Three characters past the margin lies inside the selected "drag me" (columns 0 to 7), so the
    // press picks up the selection.
    const QPoint from = left->mapToGlobal(QPoint(left->marginWidth() + 3 * left->charWidth(), y));
    // "target" has six letters, so this point is just past its end and the drop appends, giving
    // "targetdrag me".
    const QPoint to = right->mapToGlobal(QPoint(right->marginWidth() + 6 * right->charWidth() + 1, y));
    QProcess xdotool;
    auto n = [](int v) { return QString::number(v); };
    // The pauses let the editors handle each step. The 30 pixel move with the button down starts
    // the drag inside the left editor, and the target is approached in two moves before the
    // release.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), n(from.x()), n(from.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                   QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2"),
                   QStringLiteral("mousemove"), n(from.x() + 30), n(from.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                   QStringLiteral("mousemove"), n(to.x() - 10), n(to.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                   QStringLiteral("mousemove"), n(to.x()), n(to.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                   QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForStarted(5000)) << "xdotool is missing (scripts/install-deps)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->text() == QStringLiteral("targetdrag me"); }, 5000)) << right->text().toStdString();
    // A move: the text left its source.
    EXPECT_TRUE(QTest::qWaitFor([&] { return left->text() == QStringLiteral(" here\nsecond"); }, 5000)) << left->text().toStdString();
    EXPECT_EQ(right->undoActions().first()->description(), QStringLiteral("Paste"));
}

// The diagnostic popup beside the caret leaves the keyboard focus in the editor (its focus
// loss would close the popup) and goes with the next key.
TEST_F(TwoEditors, TheDiagnosticPopupKeepsTheFocusInTheEditor)
{
    left->setText(QStringLiteral("int x = y;"));
    left->setCaret({0, 4}, false);
    Bookmark warning(Path(), 1, -1, QStringLiteral("unused variable 'x' [-Wunused-variable]"));
    warning.setLevel(Bookmark::Warning);
    left->showDiagnostic(warning);
    EXPECT_TRUE(QTest::qWaitFor([] { return CodeEdit::popupDiagnosticVisible(); }, 30000));
    EXPECT_TRUE(left->hasFocus());
    // The key is sent directly to the editor within this call, so the popup can be checked without
    // waiting.
    QTest::keyClick(left, Qt::Key_Right);
    EXPECT_FALSE(CodeEdit::popupDiagnosticVisible());
}

} // namespace
