// Typing and keys on a real editor window on a virtual display with a window manager: the key
// map, the typing rules, undo, overwrite, the repeat count, Tab kept in the editor, focus and
// command availability.
#include "ide/editor/CodeEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

class Typing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new QWidget;
        auto *layout = new QVBoxLayout(window);
        edit = new CodeEdit(window);
        other = new QLineEdit(window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(500, 400);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
    }
    void TearDown() override { delete window; }

    QWidget *window = nullptr;
    CodeEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(Typing, KeysTypeMoveSelectAndUndo)
{
    QTest::keyClicks(edit, QStringLiteral("int x"));
    EXPECT_EQ(edit->text(), QStringLiteral("int x"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("y"));
    EXPECT_EQ(edit->text(), QStringLiteral("int x\ny"));
    EXPECT_EQ(edit->caret(), CodeBufferPosition(1, 1));

    // Tab indents to the next indent stop (here one tab: tabs of 8, indents of 8) and never
    // moves the focus out of the editor.
    edit->settings().useTabs = true;
    edit->settings().tabSize = 8;
    edit->settings().indentSize = 8;
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("int x\ny\t"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("int x\ny"));

    // Shift+Up selects, "(" wraps the selection, Ctrl+Z takes it back.
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(edit->caret(), CodeBufferPosition(0, 0));
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit->getSelectedText(), QStringLiteral("int"));
    QTest::keyClicks(edit, QStringLiteral("("));
    EXPECT_EQ(edit->text(), QStringLiteral("(int) x\ny"));
    EXPECT_EQ(edit->getSelectedText(), QStringLiteral("int"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("int x\ny"));
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("(int) x\ny"));

    // A typed letter replaces the selection; End and Delete.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(edit, QStringLiteral("z"));
    EXPECT_EQ(edit->text(), QStringLiteral("z\ny"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("\ny"));
}

TEST_F(Typing, OverwriteRepeatCountAndSpecialKeys)
{
    edit->setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_TRUE(CodeEditCore::overwrite());
    EXPECT_EQ(edit->caretStyle(), 5);
    QTest::keyClicks(edit, QStringLiteral("XY"));
    EXPECT_EQ(edit->text().left(4), QStringLiteral("XYcd"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("!"));
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("9!")));
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_FALSE(CodeEditCore::overwrite());

    // Digits after a repeat count extend it; the next bound command uses it.
    QTest::keyClick(edit, Qt::Key_Home);
    edit->setArgument(2);
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->pendingArgument(), 25);
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(edit->caret().column, 25);
    EXPECT_EQ(edit->pendingArgument(), 0);
    // Without a repeat count digits are typed.
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text().mid(25, 1), QStringLiteral("7"));

    // Shift+Ctrl+Space types a middle dot; Ctrl with an unbound letter is left to the window.
    QTest::keyClick(edit, Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(edit->text().mid(26, 1), QString(QChar(0x00B7)));
    const QString before = edit->text();
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    QApplication::sendEvent(edit, &ctrlQ);
    EXPECT_FALSE(ctrlQ.isAccepted());
    EXPECT_EQ(edit->text(), before);
    // Ctrl+Alt with a character types it (keyboards that make characters with AltGr).
    QKeyEvent altGr(QEvent::KeyPress, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    QApplication::sendEvent(edit, &altGr);
    EXPECT_TRUE(altGr.isAccepted());
    EXPECT_EQ(edit->text().mid(27, 1), QStringLiteral("@"));
}

// The window's shortcut for a key the editor binds or types does not take the key away.
TEST_F(Typing, EditorKeysComeBeforeWindowShortcuts)
{
    int undoShortcut = 0, quitShortcut = 0;
    auto *undo = new QAction(window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, window, [&] { ++undoShortcut; });
    window->addAction(undo);
    auto *quit = new QAction(window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, window, [&] { ++quitShortcut; });
    window->addAction(quit);
    // The display's own keyboard (xdotool), so that Control makes the control characters the
    // X server really sends.
    auto press = [](const char *keys) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << "xdotool is missing or failed";
    };
    press("a");
    press("b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("ab"); }, 5000));
    press("ctrl+z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text().isEmpty(); }, 5000));
    EXPECT_EQ(undoShortcut, 0);
    press("ctrl+q");
    EXPECT_TRUE(QTest::qWaitFor([&] { return quitShortcut == 1; }, 5000));
    EXPECT_EQ(edit->text(), QString());
}

// Keys that are the window's or carry no text never land in the file, as the X server sends
// them: Alt with a letter opens the menu bar's menu (and types nothing), Ctrl+Space and the
// other Control keys that make control characters type nothing, Ctrl with a digit reaches the
// window's shortcut.
TEST_F(Typing, AltLettersOpenMenusAndControlCharactersAreNeverTyped)
{
    auto *bar = new QMenuBar(window);
    window->layout()->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save"));
    int digitShortcut = 0, spaceShortcut = 0;
    auto *digit = new QAction(window);
    digit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    QObject::connect(digit, &QAction::triggered, window, [&] { ++digitShortcut; });
    window->addAction(digit);
    auto *space = new QAction(window);
    space->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    QObject::connect(space, &QAction::triggered, window, [&] { ++spaceShortcut; });
    window->addAction(space);
    QApplication::processEvents();
    edit->setFocus();
    auto press = [](const char *keys) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << "xdotool is missing or failed";
    };
    press("a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("a"); }, 5000));

    press("alt+f");
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000)) << "Alt+F opened no File menu";
    press("Escape");
    QTest::qWaitFor([&] { return !file->isVisible(); }, 2000);
    press("Escape");
    QApplication::processEvents();
    edit->setFocus();
    press("ctrl+space");
    EXPECT_TRUE(QTest::qWaitFor([&] { return spaceShortcut == 1; }, 5000));
    press("ctrl+1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return digitShortcut == 1; }, 5000));
    // Keys with control characters and no binding or shortcut: Ctrl+@ (NUL), Ctrl+\, Ctrl+],
    // Alt with a letter of no menu.
    for (const char *keys : {"ctrl+at", "ctrl+backslash", "ctrl+bracketright", "ctrl+shift+6", "alt+q", "alt+x"})
        press(keys);
    press("b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text().endsWith(QLatin1Char('b')); }, 5000));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    // The same keys as events with the texts some platforms give them.
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Case cases[] = {
        {"Ctrl+Space as NUL", Qt::Key_Space, Qt::ControlModifier, QString(QChar(0))},
        {"Ctrl+Space as a blank", Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" ")},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, QStringLiteral("f")},
        {"Alt+Shift+E", Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("E")},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, QStringLiteral("1")},
        {"Ctrl+Alt with a control character", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\x03")},
        {"an escape character", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\x1b")},
        {"DEL", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\x7f")},
        {"a C1 control", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x85))},
    };
    for (const Case &c : cases) {
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
        QApplication::sendEvent(edit, &override);
        EXPECT_FALSE(override.isAccepted()) << c.name << ": the editor kept the key from the window";
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(edit, &event);
        EXPECT_EQ(edit->text(), QStringLiteral("ab")) << c.name;
    }
    // An input method's text is typed without its control characters... or not at all.
    QInputMethodEvent method;
    method.setCommitString(QStringLiteral("\x01"));
    QApplication::sendEvent(edit, &method);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
}

TEST_F(Typing, ReadOnlyFilesAndCommandAvailability)
{
    edit->setText(QStringLiteral("const"));
    QSignalSpy readOnly(edit, &CodeEdit::readOnlyFileEdit);
    edit->setModState(Edit::ReadOnlyFile);
    edit->settings().editReadOnly = false;
    QTest::keyClicks(edit, QStringLiteral("q"));
    EXPECT_EQ(edit->text(), QStringLiteral("const"));
    EXPECT_GE(readOnly.count(), 1);
    EXPECT_FALSE(edit->isAvailable(30)); // paste
    EXPECT_TRUE(edit->isAvailable(17));  // copy
    EXPECT_FALSE(edit->isAvailable(39));
    EXPECT_FALSE(edit->property("canUndo").toBool());
    edit->settings().editReadOnly = true;
    QTest::keyClicks(edit, QStringLiteral("q"));
    EXPECT_EQ(edit->text(), QStringLiteral("qconst"));
    EXPECT_TRUE(edit->isAvailable(39));
    EXPECT_TRUE(edit->property("canUndo").toBool());
    EXPECT_TRUE(edit->property("modified").toBool());
}

TEST_F(Typing, FocusShowsAndHidesTheCaret)
{
    QSignalSpy focused(edit, &CodeEdit::editorFocused);
    EXPECT_TRUE(edit->caretVisible());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->caretVisible());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->caretVisible());
    EXPECT_EQ(focused.count(), 1);
    // The blink timer flips the drawn caret without touching the text.
    const bool drawn = edit->caretDrawn();
    edit->blinkSlot();
    EXPECT_NE(edit->caretDrawn(), drawn);
}

} // namespace
