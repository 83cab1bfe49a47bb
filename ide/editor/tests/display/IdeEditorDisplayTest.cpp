// The IDE editor and the clipboard ring on a real display with a window manager: an item's menu
// opens as the button is pressed and its Paste reaches the editor; a click of the display's own
// pointer (xdotool) in the editor's margin sets a breakpoint in the store.
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Puts an OmbrelCodeEdit and a clipboard ring in one shown window and drives them through menus
// and margin clicks. Text copied in the editor reaches the ring by a signal, and the ring's paste
// signal brings it back. Breakpoint and bookmark changes leave the editor through interfaces that
// are implemented here as simple recorders, which the tests then read. Menus and popups hold up
// the press that opens them, so the code that operates them is queued on a timer before the press.
struct Store : BreakpointMarks {
    QMap<int, int> states;
    // A line never stored reads as 1, the same state a cleared breakpoint has; 2 is a set one.
    int breakpointState(const Path &, int line) override { return states.value(line, 1); }
    // Clearing stores 1 instead of removing the key, so an empty map means that this was never
    // called.
    void setBreakpointState(const Path &, int line, int state) override { states[line] = state; }
    void toggleBreakpointAt(const Path &, int) override {}
    bool breakpointInfo(const Path &, int, QString &) override { return false; }
    void linesChanged(const Path &, int, int) override {}
    int expressionBreakpointState(const Path &, int, const QString &) override { return 1; }
    void setExpressionBreakpointState(const Path &, int, const QString &, int) override {}
    void addExpressionBreakpoint(const Path &, int, const QString &) override {}
    void editBreakpoint(const Path &, int) override {}
};

struct Window : testing::Test {
    QWidget *window = nullptr;
    OmbrelCodeEdit *editor = nullptr;
    ClipboardRingWindow *ring = nullptr;
    Store store;
    void SetUp() override
    {
        // Registered before the editor exists and withdrawn after it is deleted, so the editor has
        // a live store for its whole life.
        setBreakpointMarks(&store);
        window = new QWidget;
        auto *layout = new QHBoxLayout(window);
        editor = new OmbrelCodeEdit(window, "editor", {}, OmbrelCodeEdit::Text);
        ring = new ClipboardRingWindow(QStringLiteral("Clipboard &Ring"), QPixmap(), QStringLiteral("ClipboardRingWindow"), window,
                                       QStringLiteral("$ide_clipboard_ring"));
        roster::setMade("ClipboardRingWindow", ring);
        layout->addWidget(editor, 3);
        layout->addWidget(ring, 1);
        // The editor is the connection's context object, so the connection ends with it and the
        // lambda cannot run on a deleted editor.
        QObject::connect(ring, &ClipboardRingWindow::pasteText, editor, [this](const QString &t) { editor->paste(t); });
        QObject::connect(editor, &CodeEdit::textCopied, ring, &ClipboardRingWindow::addClipboardItem);
        window->resize(800, 400);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    }
    void TearDown() override
    {
        delete window;
        // The ring was deleted with the window, so the roster must drop its pointer.
        roster::setMade("ClipboardRingWindow", nullptr);
        setBreakpointMarks(nullptr);
    }
};

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    ASSERT_TRUE(p.waitForStarted(5000)) << "xdotool is installed by scripts/install-deps";
    // Waiting in the event loop lets the editor receive the pointer events while xdotool runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(p.exitCode(), 0);
}

TEST_F(Window, AnItemsMenuPastesIntoTheEditor)
{
    editor->setText(QStringLiteral("first line\nsecond"));
    editor->setCaret({0, 2}, false);
    // Copies the caret's whole line with its line break, so the ring receives "first line\n".
    // Pasted between x and y, that gives "xfirst line\ny".
    editor->copyLines();
    editor->setText(QStringLiteral("xy"));
    editor->setCaret({0, 1}, false);
    ASSERT_EQ(ring->items().size(), 1);
    ClipboardToolButton *item = ring->items().first();
    // The menu runs its own event loop from the press: it is driven from a timer inside it.
    bool menuSeen = false;
    QTimer::singleShot(0, [&] {
        QMenu *menu = nullptr;
        // The assignment inside the condition keeps the menu once it appears. If none does,
        // menuSeen stays false and the test fails on it below.
        if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000))
            return;
        menuSeen = menu->actions().size() == 2;
        QTest::qWaitForWindowExposed(menu);
        const QRect paste = menu->actionGeometry(menu->actions().first());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, paste.center());
    });
    // This call returns only when the menu has closed, so the timer's code has run before the
    // release is sent.
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(30, item->height() / 2));
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(30, item->height() / 2));
    EXPECT_TRUE(menuSeen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->getAllText().join(QLatin1Char('\n')) != QLatin1String("xy"); }, 5000));
    EXPECT_EQ(editor->getAllText().join(QLatin1Char('\n')), QStringLiteral("xfirst line\ny"));
}

TEST_F(Window, ThePointersMarginClickSetsABreakpoint)
{
    editor->setText(QStringLiteral("a\nb\nc\nd"));
    editor->setFilename(Path(QStringLiteral("/p/d.c")), true);
    QApplication::processEvents();
    // Two and a half line heights down is the middle of the third line, and x = 8 lies in the
    // margin.
    const QPoint p = editor->mapToGlobal(QPoint(8, editor->lineHeight() * 2 + editor->lineHeight() / 2));
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
    // The store counts lines from 1 and the editor from 0, so the third line is 3 here and 2
    // below. A missing key would read as 0, so both waits need a value that was really stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.states.value(3) == 2; }, 5000));
    EXPECT_EQ(editor->breakpointState(2, nullptr), 2);
    // A second click clears it.
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.states.value(3) == 1; }, 5000));
}

struct Bookmarks : CodeEditWindowServices {
    QList<QPair<int, int>> set;
    void setBookmark(const QString &, int line, int, int fill) override { set << qMakePair(line, fill); }
};

// Alt and a click in the margin open the bookmark colours; a colour bookmarks the clicked line.
TEST_F(Window, AltClickInTheMarginChoosesABookmarkColour)
{
    Bookmarks bookmarks;
    OmbrelCodeEdit::setWindowServices(&bookmarks);
    editor->setText(QStringLiteral("a\nb\nc"));
    editor->setFilename(Path(QStringLiteral("/p/m.c")), true);
    QString chosen;
    QTimer::singleShot(0, [&] {
        QWidget *popup = nullptr;
        if (!QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()); }, 5000))
            return;
        QTest::qWaitForWindowExposed(popup);
        popup->grab().save(QStringLiteral("ide-editor-bookmark-colours.png"));
        for (QToolButton *b : popup->findChildren<QToolButton *>()) {
            // Takes the first button that names a colour, passing over Clear and buttons without
            // text.
            if (b->text() != QLatin1String("Clear") && !b->text().isEmpty()) {
                chosen = b->text();
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        // With no colour to click, closing the popup lets the pending press return, and the empty
        // chosen then fails the test.
        popup->close();
    });
    // One and a half line heights down is the middle of the second line, in the widget's own
    // coordinates because QTest sends the click straight to the editor.
    const QPoint p(8, editor->lineHeight() + editor->lineHeight() / 2);
    QTest::mousePress(editor, Qt::LeftButton, Qt::AltModifier, p);
    QTest::mouseRelease(editor, Qt::LeftButton, Qt::AltModifier, p);
    ASSERT_FALSE(chosen.isEmpty());
    ASSERT_EQ(bookmarks.set.size(), 1);
    // Bookmark lines count from 0 here, unlike the breakpoint store's, so the second line is 1.
    EXPECT_EQ(bookmarks.set.first().first, 1);
    EXPECT_NE(bookmarks.set.first().second, 0);
    // The recorder does not touch the buffer, so this mark was set by the editor itself.
    EXPECT_TRUE(editor->buffer().getLine(1)->mark & QCodeLine::Bookmark);
    EXPECT_FALSE(editor->buffer().getLine(0)->mark & QCodeLine::Bookmark);
    EXPECT_TRUE(store.states.isEmpty()) << "no breakpoint toggled";
    OmbrelCodeEdit::setWindowServices(nullptr);
}

} // namespace
