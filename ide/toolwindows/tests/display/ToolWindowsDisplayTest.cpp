// The tool windows on a virtual display with a window manager: Return moving between the two
// file fields of the comparison document, clicks choosing the hex editor's pane and taking the
// focus, and typing into the terminal with the keyboard focus where a user would have it.
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiffDisplayWidget.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ide/toolwindows/TerminalWidget.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"

#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Key events follow the active window, and the window manager grants activation asynchronously,
// hence the two waits. A failed ASSERT leaves this helper but not the calling test, which goes on
// with the failure recorded.
void showActive(QWidget *w)
{
    w->move(80, 80);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// The file is closed when f goes out of scope, so its bytes are on disk before the caller hands
// the name to a document.
void write(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Stands in for a serial line: open and close succeed, getch gives -1 on each call, and the bytes
// passed to putch are kept in order for the test to compare.
struct KeyDevice : TerminalWidgetIOInterface
{
    QByteArray sent;
    bool open(int) override { return true; }
    bool close() override { return true; }
    int getch() override { return -1; }
    int putch(int byte) override
    {
        sent.append(char(byte));
        return byte;
    }
};

} // namespace

TEST(ToolWindowsDisplay, ReturnMovesBetweenTheFileFields)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    write(a, "one\ntwo\n");
    write(b, "one\n2\n");
    DiffDocument document;
    document.resize(700, 400);
    showActive(&document);
    QLineEdit *first = document.firstSelector()->lineEdit();
    QLineEdit *second = document.secondSelector()->lineEdit();
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    QTest::keyClicks(first, a);
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_VERIFY(second->hasFocus() || document.secondSelector()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(document.display()->entries().size(), 0) << "nothing compared with one name";
    // The keys go to whichever widget has the focus, not to a named field, so the second name
    // arrives only if Return really moved the focus.
    QTest::keyClicks(QApplication::focusWidget(), b);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(document.firstSelector()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == document.firstSelector());
    // The files share "one" and differ in "two" against "2", which makes one different line.
    EXPECT_EQ(document.display()->numberOfDifferentLines(), 1);
}

TEST(ToolWindowsDisplay, ClicksChooseTheHexEditorsPane)
{
    // Declared before the editor that receives its address, so it is destroyed after it.
    FileBinaryEdit store{Path(QString())};
    QByteArray bytes(64, 'a');
    store.setData(&bytes);
    store.setFixedLength(true);
    BinaryEdit edit(nullptr, nullptr, {}, &store);
    edit.resize(700, 300);
    QSignalSpy focused(&edit, &BinaryEdit::editorFocused);
    showActive(&edit);
    const QFontMetrics fm(edit.font());
    // Click points are built from the width of one digit; the extra cw / 2 aims at the middle of a
    // cell, away from its edges.
    const int cw = fm.horizontalAdvance(QLatin1Char('0'));
    const QPoint origin = edit.contentsRect().topLeft();
    // Row 1, byte 5 in the character column.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, origin + QPoint(edit.asciiPosition() + 5 * cw + cw / 2, fm.height() + 2));
    EXPECT_TRUE(edit.textMode());
    // A row holds 16 bytes, so row 1, byte 5 is address 16 + 5 = 21.
    EXPECT_EQ(edit.caret(), 21u);
    QTRY_VERIFY(edit.hasFocus());
    EXPECT_EQ(focused.size(), 1);
    // Byte 2 of row 0 in the hex column, with Shift: the selection runs from 21 back to 2.
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::ShiftModifier,
                      origin + QPoint(edit.hexPosition() + 2 * 3 * cw + cw / 2, 2));
    // A byte takes three cells in the hex column, so byte 2 starts 6 cells in. The click there
    // also leaves the character pane.
    EXPECT_FALSE(edit.textMode());
    EXPECT_EQ(edit.selLowAddress(), 2u);
    EXPECT_EQ(edit.selHighAddress(), 21u);
    // Typing a digit sequence through the keyboard focus.
    edit.setSelection(0);
    // Two hex digits make one byte, the high half first: "7" then "e" turn the 'a' (0x61) at
    // address 0 into 0x7e.
    QTest::keyClicks(&edit, QStringLiteral("7e"));
    EXPECT_EQ(store.bytes().at(0), 0x7e);
}

TEST(ToolWindowsDisplay, TypingIntoTheTerminal)
{
    QWidget top;
    auto *layout = new QVBoxLayout(&top);
    auto *terminal = new TerminalWidget(&top);
    layout->addWidget(terminal);
    KeyDevice device;
    terminal->setDevice(&device);
    ASSERT_TRUE(terminal->deviceOpen(3));
    top.resize(500, 300);
    showActive(&top);
    terminal->setFocus();
    QTRY_VERIFY(terminal->hasFocus());
    // hasFocus() follows a focus proxy, so the widget that really takes the keys may be a child of
    // the terminal; focusWidget() finds it either way.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("at+x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // Return is sent as a carriage return, and Ctrl+C adds no byte to what the device received.
    EXPECT_EQ(device.sent, QByteArray("at+x\r"));
}
