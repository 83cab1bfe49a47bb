// The hex editor: typing in both modes with undo, navigation at the edges, the search and go-to
// rules, saving (the saved file equals xxd -r of the dump edited the same way), painting at the
// geometry of the columns, and pictures of the editor and its dialogs.
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/BinaryEditDialogs.h"
#include "ide/toolwindows/Validators.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace toolwindows_test;
using dravo::test::readFile;
using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// A store that refuses to write some addresses, to show that refused edits leave no undo.
class PickyStore : public FileBinaryEdit
{
public:
    using FileBinaryEdit::FileBinaryEdit;
    // Odd addresses are refused before the base class touches the content, and the caller sees the
    // same false as for any failed write.
    bool writeByte(unsigned position, unsigned char byte) override
    {
        return position % 2 == 0 && FileBinaryEdit::writeByte(position, byte);
    }
};

// An editor over a store in memory. The store is declared first because the editor holds a pointer
// to it: it is built before the editor and destroyed after it.
struct Editor
{
    FileBinaryEdit store;
    BinaryEdit edit;
    explicit Editor(const QByteArray &bytes, bool fixed = false)
        : edit(nullptr, nullptr, {}, &store)
    {
        // setData takes a pointer to a non-const array, so the constant argument is copied first.
        QByteArray copy = bytes;
        store.setData(&copy);
        store.setFixedLength(fixed);
        edit.resize(700, 300);
        // The caret is set after the length mode because setting it in an empty growable store
        // adds a zero byte.
        edit.setSelection(0);
    }
    void type(const QString &keys) { QTest::keyClicks(&edit, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&edit, k, m); }
};

// Answers message boxes while it lives: it records the text and returns 1 at once, so no box waits
// for a click. The handler refers to this object, so the destructor has to remove it.
struct MessageLog
{
    QStringList texts;
    MessageLog()
    {
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            texts << r.informativeText;
            return 1;
        });
    }
    ~MessageLog() { OmbrelMessageBox::setHandler({}); }
};

} // namespace

TEST(BinaryEditTyping, DigitsInBothModesWithUndo)
{
    // The flag is static and shared by all editors, so each test that depends on it sets it first.
    // With false a typed digit replaces part of the existing byte; with true a first digit inserts
    // a new byte.
    BinaryEdit::m_overwrite = false;
    {
        Editor e(QByteArray(4, '\0'));
        // The first digit goes into the high half, giving 0x40. The second fills the low half,
        // giving 0x41, and moves the caret to the high half of the next byte.
        e.type(QStringLiteral("4"));
        EXPECT_EQ(e.store.bytes().at(0), 0x40);
        e.type(QStringLiteral("1"));
        EXPECT_EQ(e.store.bytes().at(0), 0x41);
        EXPECT_EQ(e.edit.caret(), 1u);
        EXPECT_TRUE(e.edit.highNibble());
        // The second digit on the last byte leaves the caret on its low nibble.
        e.edit.setSelection(3);
        e.type(QStringLiteral("ff"));
        EXPECT_EQ(uchar(e.store.bytes().at(3)), 0xff);
        EXPECT_EQ(e.edit.caret(), 3u);
        EXPECT_FALSE(e.edit.highNibble());
        // Non-digits are not typed.
        e.type(QStringLiteral("g"));
        EXPECT_EQ(e.store.bytes(), QByteArray("\x41\0\0\xff", 4));
    }
    BinaryEdit::m_overwrite = true;
    {
        Editor e(QByteArray("\x01\x02", 2));
        // "A" inserts a0 in front of 01, and "B" then completes that same byte to ab instead of
        // inserting another.
        e.type(QStringLiteral("AB"));
        EXPECT_EQ(e.store.bytes(), QByteArray("\xab\x01\x02", 3));
        // The insert and the completing write are separate records, so it takes two undos to
        // remove the byte: ab goes back to a0, then a0 is taken out.
        ASSERT_EQ(e.edit.undoList().size(), 2);
        EXPECT_EQ(e.edit.undoList()[0].kind, unsigned(BinaryEditAction::Insert));
        EXPECT_EQ(e.edit.undoList()[0].newValue, 0xa0u);
        EXPECT_EQ(e.edit.undoList()[1].kind, unsigned(BinaryEditAction::Write));
        EXPECT_EQ(e.edit.undoList()[1].oldValue, 0xa0u);
        e.edit.undo();
        e.edit.undo();
        EXPECT_EQ(e.store.bytes(), QByteArray("\x01\x02", 2));
        e.edit.redo();
        e.edit.redo();
        EXPECT_EQ(e.store.bytes(), QByteArray("\xab\x01\x02", 3));
    }
    BinaryEdit::m_overwrite = false;
    {
        // Text mode, overwrite: typing on the last byte of a growable store grows it.
        Editor e(QByteArray("xy"));
        e.edit.setSelection(1);
        e.edit.toggleTextHex();
        // "A" replaces y, and the caret then needs an address 2 to move to, so a zero byte is
        // appended.
        e.type(QStringLiteral("A"));
        EXPECT_EQ(e.store.bytes(), QByteArray("xA\0", 3));
        EXPECT_EQ(e.edit.caret(), 2u);
        // Undo of the resize shrinks the file back and puts the caret on the last byte.
        e.edit.undo();
        EXPECT_EQ(e.store.bytes(), QByteArray("xA"));
        EXPECT_EQ(e.edit.caret(), 1u);
    }
}

TEST(BinaryEditTyping, RefusedWritesAreNotRecorded)
{
    BinaryEdit::m_overwrite = false;
    PickyStore store{Path(QString())};
    QByteArray bytes(4, '\0');
    store.setData(&bytes);
    BinaryEdit edit(nullptr, nullptr, {}, &store);
    // Address 1 is odd, so both digits are refused. The index of -1 means that nothing can be
    // undone, and undo then changes nothing.
    edit.setSelection(1);
    QTest::keyClicks(&edit, QStringLiteral("12"));
    EXPECT_EQ(store.bytes(), QByteArray(4, '\0'));
    EXPECT_EQ(edit.undoIndex(), -1);
    edit.undo();
    EXPECT_EQ(store.bytes(), QByteArray(4, '\0'));
    edit.setSelection(2);
    // Address 2 accepts both digits, which first give 0x30 and then 0x34. The index of 1 points at
    // the second of two records.
    QTest::keyClicks(&edit, QStringLiteral("34"));
    EXPECT_EQ(store.bytes(), QByteArray("\0\0\x34\0", 4));
    EXPECT_EQ(edit.undoIndex(), 1);
}

TEST(BinaryEditTyping, DeletingAndPasting)
{
    BinaryEdit::m_overwrite = false;
    Editor e(QByteArray("abcd"));
    e.edit.documentEnd();
    // Delete removes d under the caret at 3. That address no longer exists, so the caret steps
    // back to 2.
    e.key(Qt::Key_Delete);
    EXPECT_EQ(e.store.bytes(), QByteArray("abc"));
    EXPECT_EQ(e.edit.caret(), 2u);
    // Backspace removes the byte before the caret, here b at 1, and the caret follows to 1.
    e.key(Qt::Key_Backspace);
    EXPECT_EQ(e.store.bytes(), QByteArray("ac"));
    EXPECT_EQ(e.edit.caret(), 1u);
    e.edit.undo();
    EXPECT_EQ(e.store.bytes(), QByteArray("abc"));
    // Backspace at address 0 changes nothing and records nothing.
    e.edit.documentStart();
    // The index is compared before and after, since an empty record would leave the bytes alone
    // and still cost the user one undo.
    const int index = e.edit.undoIndex();
    e.key(Qt::Key_Backspace);
    EXPECT_EQ(e.store.bytes(), QByteArray("abc"));
    EXPECT_EQ(e.edit.undoIndex(), index);

    // Pasting into a fixed-length store near its end overwrites only what exists.
    Editor fixed(QByteArray("0123"), true);
    // Both hooks are static. They stand in for the system clipboard and the format dialog, so the
    // paste runs without a user.
    BinaryEdit::clipboardData = [] { return QMap<QString, QByteArray>{{QStringLiteral("text/plain"), "XYZ"}}; };
    BinaryEdit::pasteFormatDialog = [](QWidget *, const QStringList &formats, QString &chosen) {
        chosen = formats.value(0);
        return !formats.isEmpty();
    };
    fixed.edit.setSelection(2);
    // X and Y land on addresses 2 and 3, Z has no address and is dropped, and the caret stops on
    // the last byte.
    fixed.edit.paste();
    EXPECT_EQ(fixed.store.bytes(), QByteArray("01XY"));
    EXPECT_EQ(fixed.edit.caret(), 3u);
    // The growable store inserts.
    e.edit.setSelection(1);
    e.edit.paste();
    EXPECT_EQ(e.store.bytes(), QByteArray("aXYZbc"));
    // With no formats on offer the dialog hook would return false, and the store stays as it is.
    BinaryEdit::clipboardData = [] { return QMap<QString, QByteArray>{}; };
    e.edit.paste();
    EXPECT_EQ(e.store.bytes(), QByteArray("aXYZbc"));
    // Without this, later tests in the same process would still paste from the hooks.
    BinaryEdit::clipboardData = {};
    BinaryEdit::pasteFormatDialog = {};
}

TEST(BinaryEditNavigation, Edges)
{
    BinaryEdit::m_overwrite = false;
    Editor e(QByteArray(40, 'x'));
    e.key(Qt::Key_Left);
    EXPECT_EQ(e.edit.caret(), 0u);
    EXPECT_TRUE(e.edit.highNibble());
    // Right moves by half a byte: from the high half of 0 to its low half, then to the high half
    // of 1.
    e.key(Qt::Key_Right);
    e.key(Qt::Key_Right);
    EXPECT_EQ(e.edit.caret(), 1u);
    EXPECT_TRUE(e.edit.highNibble());
    // From address 1 in the first row, a move up by a row or a page, or left with Ctrl, would end
    // before 0. The caret then stays where it is and is not pulled to 0.
    e.key(Qt::Key_Up);
    EXPECT_EQ(e.edit.caret(), 1u);
    e.key(Qt::Key_PageUp);
    EXPECT_EQ(e.edit.caret(), 1u);
    e.key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.edit.caret(), 1u);

    // End on the last, partly filled row of a growable store fills the row.
    e.edit.setSelection(35);
    // Rows hold 16 bytes, so 35 lies in the row from 32 to 47. The 40 bytes end at 39, and the
    // store grows to 48 so that the caret can stand on 47.
    e.key(Qt::Key_End);
    EXPECT_EQ(e.store.length(), 48u);
    EXPECT_EQ(e.edit.caret(), 47u);
    Editor fixed(QByteArray(40, 'x'), true);
    fixed.edit.setSelection(35);
    // The same key in a fixed-length store stops on the last byte, 39, and adds nothing.
    fixed.key(Qt::Key_End);
    EXPECT_EQ(fixed.store.length(), 40u);
    EXPECT_EQ(fixed.edit.caret(), 39u);
    // One row down from 39 would be 55, past the end, so the caret does not move. PageDown below
    // instead goes as far as the last byte.
    fixed.key(Qt::Key_Down);
    EXPECT_EQ(fixed.edit.caret(), 39u);
    fixed.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(fixed.edit.caret(), 0u);
    fixed.key(Qt::Key_PageDown);
    EXPECT_EQ(fixed.edit.caret(), 39u);

    // Shift extends, the anchor stays.
    fixed.edit.setSelection(4);
    // With Shift each press moves a whole byte, so two presses extend the selection from 4 to 6.
    fixed.key(Qt::Key_Right, Qt::ShiftModifier);
    fixed.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(fixed.edit.selLowAddress(), 4u);
    EXPECT_EQ(fixed.edit.selHighAddress(), 6u);

    // Ctrl+Down scrolls the view without moving the caret, also past the end.
    const unsigned caret = fixed.edit.caret();
    for (int i = 0; i < 5; ++i)
        fixed.key(Qt::Key_Down, Qt::ControlModifier);
    // Five rows of 16 bytes make 80, although the store ends at 39.
    EXPECT_EQ(fixed.edit.top(), 80u);
    EXPECT_EQ(fixed.edit.caret(), caret);

    // An empty growable document gets one zero byte once the caret is set.
    Editor empty{QByteArray()};
    // The Editor constructor sets the caret, and that alone created the byte.
    EXPECT_EQ(empty.store.bytes(), QByteArray(1, '\0'));
    EXPECT_EQ(empty.edit.statusNote(), QStringLiteral("At 00000000"));
}

TEST(BinaryEditSearch, BytesTextAndGoTo)
{
    BinaryEdit::m_overwrite = false;
    MessageLog messages;
    // The pair 41 42 stands at 10 and 50, and a lone 41 at 30 has to be passed over. The store has
    // a fixed length, so the searches run on unchanged data.
    QByteArray data(64, '\0');
    data[10] = 0x41;
    data[11] = 0x42;
    data[30] = 0x41;
    data[50] = 0x41;
    data[51] = 0x42;
    Editor e(data, true);
    BinaryEditFindDialog find(&e.edit, "popup");
    e.edit.setSelection(20);
    find.lineEdit()->setText(QStringLiteral("41 42"));
    // The search starts behind the caret: from 20 it tries 30, where 41 is followed by 00, and
    // goes on to 50.
    find.search();
    EXPECT_EQ(e.edit.caret(), 50u);
    find.search();
    EXPECT_EQ(e.edit.caret(), 10u) << "wraps around the end";
    // A match at the caret itself is found again only after a full turn.
    find.search();
    EXPECT_EQ(e.edit.caret(), 50u);
    find.search();
    EXPECT_EQ(e.edit.caret(), 10u);

    // setText goes around the field's validator, so bad input reaches the search itself. An odd
    // number of digits and a non-hex letter each get their own message, and the field is emptied.
    find.lineEdit()->setText(QStringLiteral("414"));
    find.search();
    find.lineEdit()->setText(QStringLiteral("GG"));
    find.search();
    EXPECT_EQ(messages.texts, (QStringList{QStringLiteral("Please enter an even length argument."),
                                           QStringLiteral("Invalid argument.")}));
    EXPECT_TRUE(find.lineEdit()->text().isEmpty());
    // The validator keeps "4G" out of the field.
    QLineEdit field;
    field.setValidator(find.lineEdit()->validator());
    // Typed keys do pass through the validator, which refuses G and keeps the 4.
    QTest::keyClicks(&field, QStringLiteral("4G"));
    EXPECT_EQ(field.text(), QStringLiteral("4"));

    // A one-byte search for a value whose only other occurrence lies before the caret wraps.
    e.edit.setSelection(40);
    find.lineEdit()->setText(QStringLiteral("42"));
    // From 40 the next 42 is at 51. From 55 there is none before the end, so the search below
    // wraps round to 11.
    find.search();
    EXPECT_EQ(e.edit.caret(), 51u);
    e.edit.setSelection(55);
    find.search();
    EXPECT_EQ(e.edit.caret(), 11u);
    // Text search; a first character that does not occur does nothing.
    find.textButton()->click();
    EXPECT_EQ(find.label()->text(), QStringLiteral("&Value :   "));
    // As text, AB is the same pair 41 42. The caret stands on 11, just behind the match at 10, so
    // the next hit is 50.
    find.lineEdit()->setText(QStringLiteral("AB"));
    find.search();
    EXPECT_EQ(e.edit.caret(), 50u);
    find.lineEdit()->setText(QStringLiteral("zz"));
    find.search();
    EXPECT_EQ(e.edit.caret(), 50u);

    // Find again before any search looks for a zero byte.
    Editor fresh(QByteArray("ab\0c", 4), true);
    fresh.edit.findNextValue(QString());
    EXPECT_EQ(fresh.edit.caret(), 2u);

    // Go to: line 1 scrolls to the top without moving the caret; an address beyond the end of
    // a growable file stops on the last byte.
    Editor growable(QByteArray(100, 'g'));
    growable.edit.setSelection(90);
    // The view is scrolled first, so that arriving at row 0 below proves the jump did something.
    growable.edit.scrollWindow(3);
    BinaryEditGotoDialog go(&growable.edit, "popup", 99, 7);
    go.lineButton()->click();
    go.spinBox()->setValue(1);
    go.gotoValue();
    EXPECT_EQ(growable.edit.top(), 0u);
    EXPECT_EQ(growable.edit.caret(), 90u);
    go.addressButton()->click();
    EXPECT_EQ(go.spinBox()->prefix(), QStringLiteral("0x"));
    // The last address is 99, so 500 is cut back to it. Unlike the End key, going to an address
    // does not grow the file.
    growable.edit.findAddress(500);
    EXPECT_EQ(growable.edit.caret(), 99u);
    EXPECT_EQ(growable.store.length(), 100u);
}

TEST(BinaryEditDocument, SavedFileEqualsTheEditedDumpAndBackups)
{
    DRAVO_REQUIRE_TOOL("xxd");
    BinaryEdit::m_overwrite = false;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.bin"));
    QByteArray original;
    // The factor 37 is odd, so the 70 bytes all differ and a byte in the wrong place is noticed.
    for (int i = 0; i < 70; ++i)
        original.append(char(i * 37));
    writeFile(file, original);
    FileBinaryEdit::setBackupFileDepth(2);
    BinaryEdit edit(nullptr, nullptr, {}, Path(file));
    edit.resize(700, 300);
    QSignalSpy finished(&edit, &BinaryEdit::finished);
    edit.setSelection(0);
    // Edits: byte 0 = de, byte 17 = 0a, byte 69 (the last) = 7f, and text "Hi" at 32.
    QTest::keyClicks(&edit, QStringLiteral("de"));
    edit.setSelection(17);
    QTest::keyClicks(&edit, QStringLiteral("0a"));
    edit.setSelection(69);
    // Both digits go into the last byte of a growable file, and the caret stays there, so the file
    // keeps its 70 bytes.
    QTest::keyClicks(&edit, QStringLiteral("7f"));
    edit.setSelection(32);
    // Text mode stays on for the rest of the test, which is why the letter z can be typed further
    // down; in hex mode it would be ignored.
    edit.toggleTextHex();
    QTest::keyClicks(&edit, QStringLiteral("Hi"));
    EXPECT_TRUE(edit.modified());
    // A successful save empties the undo list, so edits made before it can no longer be undone.
    ASSERT_TRUE(edit.save());
    EXPECT_FALSE(edit.modified());
    EXPECT_TRUE(edit.undoList().isEmpty());
    EXPECT_GT(finished.size(), 0);

    // The same edits made to xxd's plain dump, turned back into bytes by xxd -r.
    const auto dump = runTool(QStringLiteral("xxd"), {QStringLiteral("-p"), QStringLiteral("-c"), QStringLiteral("1"),
                                                       dir.filePath(QStringLiteral("image.bin.bak"))});
    ASSERT_EQ(dump.exitCode, 0);
    // One byte per line makes the list index equal to the address. The trailing line break is
    // trimmed first, or the split would give an empty 71st entry.
    QList<QByteArray> bytes = dump.out.trimmed().split('\n');
    ASSERT_EQ(bytes.size(), 70);
    // The dump came from the backup, which holds the bytes before the edits, so the typed changes
    // are repeated here as hex text; 48 and 69 are H and i.
    bytes[0] = "de";
    bytes[17] = "0a";
    bytes[69] = "7f";
    bytes[32] = "48";
    bytes[33] = "69";
    const QString edited = dir.filePath(QStringLiteral("expected.bin"));
    const auto reverse = runTool(QStringLiteral("xxd"), {QStringLiteral("-r"), QStringLiteral("-p")}, bytes.join('\n') + '\n');
    ASSERT_EQ(reverse.exitCode, 0);
    writeFile(edited, reverse.out);
    // cmp exits with 0 when the files are identical and otherwise prints the first difference,
    // which goes into the failure message.
    const auto cmp = runTool(QStringLiteral("cmp"), {edited, file});
    EXPECT_EQ(cmp.exitCode, 0) << cmp.out.constData();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("image.bin.bak"))), original);

    // Save as: the undo list is emptied and saved comes before renamed.
    QTest::keyClicks(&edit, QStringLiteral("z"));
    QStringList order;
    // The signals are connected after the first save, so the list holds just those sent by saveAs.
    QObject::connect(&edit, &BinaryEdit::saved, &edit, [&] { order << QStringLiteral("saved"); });
    QObject::connect(&edit, &BinaryEdit::renamed, &edit, [&] { order << QStringLiteral("renamed"); });
    ASSERT_TRUE(edit.saveAs(Path(dir.filePath(QStringLiteral("copy.bin")))));
    EXPECT_EQ(order, (QStringList{QStringLiteral("saved"), QStringLiteral("renamed")}));
    EXPECT_TRUE(edit.undoList().isEmpty());
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("copy.bin"));
    // The depth is static, and this test has no fixture to reset it for the tests that follow.
    FileBinaryEdit::setBackupFileDepth(0);
}

TEST(BinaryEditDocument, CommandsAndStatus)
{
    Editor e(QByteArray(300, 'a'));
    const int available[] = {2, 3, 7, 8, 17, 30, 39, 40, 46, 48, 50, 52, 60, 62, 71, 73, 75, 78};
    // Every number from 0 to 129 is checked both ways, so a command that becomes available without
    // being listed fails as well.
    for (int c = 0; c < 130; ++c)
        EXPECT_EQ(e.edit.isAvailable(c), std::find(std::begin(available), std::end(available), c) != std::end(available))
            << c;
    // 0x12b is 299, the last of the 300 bytes; the status shows it with eight upper-case digits.
    e.edit.setSelection(0x12b);
    EXPECT_EQ(e.edit.statusNote(), QStringLiteral("At 0000012B"));
    // Bookmarks never grow the file and wrap.
    e.edit.setSelection(5);
    e.edit.bookmarkToggle();
    e.edit.setSelection(200);
    e.edit.bookmarkToggle();
    // From 200 there is no later bookmark, so the search for the next one wraps to 5. Backwards
    // from 5 it wraps to 200 in the same way.
    e.edit.bookmarkNext();
    EXPECT_EQ(e.edit.caret(), 5u);
    e.edit.bookmarkNext();
    EXPECT_EQ(e.edit.caret(), 200u);
    e.edit.bookmarkPrev();
    EXPECT_EQ(e.edit.caret(), 5u);
    e.edit.bookmarkPrev();
    EXPECT_EQ(e.edit.caret(), 200u);
    e.edit.setSelection(5);
    // Toggling on an address that already has a bookmark removes it, leaving 200 alone.
    e.edit.bookmarkToggle();
    EXPECT_EQ(e.edit.bookmarks(), QVector<unsigned>{200});
    // Select all covers every byte without growing the file.
    e.edit.selectAll();
    EXPECT_EQ(e.edit.selLowAddress(), 0u);
    EXPECT_EQ(e.store.length(), 300u);
}

TEST(BinaryEditPainting, ColumnsMarginAndMarks)
{
    QByteArray data;
    // The first two rows hold control codes and the next two capital letters, so the text column
    // has to draw both kinds.
    for (int i = 0; i < 64; ++i)
        data.append(char(i < 32 ? i : 'A' + i % 26));
    Editor e(data, true);
    e.edit.setSelection(20);
    e.edit.bookmarkToggle();
    e.edit.setSelection(3, 9);
    e.edit.show();
    // Showing the widget queues layout and paint events, which have to run before the picture and
    // the scroll bar's place are checked.
    QCoreApplication::processEvents();
    const QImage image = savePicture(&e.edit, QStringLiteral("hex-editor"));
    // The scroll bar stands at the right edge of the contents.
    EXPECT_TRUE(e.edit.scrollBar()->isVisible());
    EXPECT_EQ(e.edit.scrollBar()->geometry().right(), e.edit.contentsRect().right());
    const qreal dpr = image.devicePixelRatio();
    const QRect c = e.edit.contentsRect();
    const QFontMetrics fm(e.edit.font());
    const int cw = fm.horizontalAdvance(QLatin1Char('0'));
    // Takes logical coordinates inside the contents area and scales them by the device pixel
    // ratio, because the image is stored in device pixels.
    auto px = [&](int x, int y) { return image.pixelColor(int((c.left() + x) * dpr), int((c.top() + y) * dpr)); };
    // The address column is eight characters and 15 pixels wide, calculated here on its own to
    // check the editor's figure.
    const int margin = 8 * cw + 15;
    EXPECT_EQ(margin, e.edit.marginWidth());
    // Each colour channel may differ by 2, which allows for rounding when the palette colour is
    // painted and read back.
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    };
    const QColor midlight = e.edit.palette().color(QPalette::Midlight);
    EXPECT_TRUE(near(px(2, 2 * fm.height() + 2), midlight));
    // The separator is one pixel further right: at the margin's width the ground is still white,
    // and the next pixel is dark grey.
    EXPECT_EQ(px(margin, 5), QColor(Qt::white));
    EXPECT_EQ(px(margin + 1, 5), QColor(Qt::darkGray));
    // Bookmark 20: row 1, column 4, 3 characters wide from (3*4 - 0.5) characters.
    const int bx = int((3 * 4 - 0.5) * cw + e.edit.hexPosition());
    EXPECT_EQ(px(bx + 1, fm.height() + 1), QColor(Qt::cyan));
    // The selection [3, 9) in the hex column of row 0.
    const int sx = e.edit.hexPosition() + 3 * 3 * cw - cw / 2;
    EXPECT_TRUE(near(px(sx + 1, 1), midlight));
    EXPECT_EQ(px(sx - 2, 1), QColor(Qt::white));
}

TEST(BinaryEditPictures, Dialogs)
{
    Editor e(QByteArray(256, 'q'));
    // The offscreen platform cannot raise windows and says so.
    dravo::test::WarningCapture warnings;
    // The dialogs are shown without waiting for an answer, and the test states no expectation
    // about the pictures.
    BinaryEditFindDialog find(&e.edit, "popup");
    find.show();
    savePicture(&find, QStringLiteral("hex-find-dialog"));
    BinaryEditGotoDialog go(&e.edit, "popup", 255, 16);
    go.show();
    savePicture(&go, QStringLiteral("hex-goto-dialog"));
    // The dialog is given the address of this string, so the string is declared first and outlives
    // it.
    QString chosen;
    BinaryEditPasteDialog paste(&e.edit, "popup", {QStringLiteral("text/plain"), QStringLiteral("text/html")}, &chosen);
    paste.show();
    savePicture(&paste, QStringLiteral("hex-paste-dialog"));
}

TEST(Validators, DocumentedAnswers)
{
    // A validator may rewrite the text it checks, so each case lists the state and also the text
    // afterwards, even for refused input.
    struct Case
    {
        const char *name;
        QValidator *validator;
        QString input;
        QValidator::State state;
        QString after;
    };
    // The validators are children of this object and are deleted with it at the end of the test.
    QObject owner;
    auto *hex = new HexValidator(&owner);
    auto *aid = new AIDValidator(&owner);
    auto *prefixed = new PrefixedHexValidator(&owner);
    auto *qualified = new JavaClassNameValidator(&owner, nullptr, JavaClassNameValidator::SimpleOrQualifiedName);
    auto *simple = new JavaClassNameValidator(&owner, nullptr, JavaClassNameValidator::SimpleName);
    auto *files = new FileNameValidator(&owner);
    auto *base1 = new BaseValidator(&owner, nullptr, 1);
    const QString sixteen = QStringLiteral("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    // Invalid refuses the keystroke, while Intermediate lets the user go on typing, as with an
    // empty part between two dots. The aid validator takes 16 bytes and tolerates one lone digit
    // after them, but not a full 17th byte. The prefixed one writes digits in upper case and keeps
    // a small x when the prefix stands alone at the front.
    const std::vector<Case> cases = {
        {"hex upper-cases", hex, QStringLiteral("1f 2e"), QValidator::Acceptable, QStringLiteral("1F 2E")},
        {"hex G", hex, QStringLiteral("1G"), QValidator::Invalid, QStringLiteral("1G")},
        {"hex empty", hex, QString(), QValidator::Intermediate, QString()},
        {"aid 16", aid, sixteen, QValidator::Acceptable, sixteen},
        {"aid 17", aid, sixteen + QStringLiteral(" 12"), QValidator::Invalid, sixteen + QStringLiteral(" 12")},
        {"aid lone digit", aid, sixteen + QStringLiteral(" 1"), QValidator::Acceptable, sixteen + QStringLiteral(" 1")},
        {"prefixed", prefixed, QStringLiteral("0x1f"), QValidator::Acceptable, QStringLiteral("0x1F")},
        {"prefixed misplaced", prefixed, QStringLiteral("1x2"), QValidator::Intermediate, QStringLiteral("1X2")},
        {"prefixed twice", prefixed, QStringLiteral("0x0x1"), QValidator::Invalid, QStringLiteral("0X0X1")},
        {"prefixed alone", prefixed, QStringLiteral("0X"), QValidator::Acceptable, QStringLiteral("0x")},
        {"java qualified", qualified, QStringLiteral("alpha.beta.Gamma"), QValidator::Acceptable, QStringLiteral("alpha.beta.Gamma")},
        {"java empty part", qualified, QStringLiteral("alpha..Gamma"), QValidator::Intermediate, QStringLiteral("alpha..Gamma")},
        {"java keyword", qualified, QStringLiteral("alpha.class.Gamma"), QValidator::Intermediate, QStringLiteral("alpha.class.Gamma")},
        {"java dash", qualified, QStringLiteral("alpha.be-ta"), QValidator::Invalid, QStringLiteral("alpha.be-ta")},
        {"java simple", simple, QStringLiteral("a.b"), QValidator::Intermediate, QStringLiteral("a.b")},
        {"file blank", files, QStringLiteral("my file-1.c"), QValidator::Acceptable, QStringLiteral("my file-1.c")},
        {"file slash", files, QStringLiteral("a/b"), QValidator::Invalid, QStringLiteral("a/b")},
        {"file blanks", files, QStringLiteral("   "), QValidator::Intermediate, QStringLiteral("   ")},
        {"base 1 reads hex", base1, QStringLiteral("ff"), QValidator::Acceptable, QStringLiteral("ff")},
    };
    for (const Case &c : cases) {
        // validate takes text and cursor by reference, so it works on a copy with the cursor at
        // the end, as after typing.
        QString text = c.input;
        int cursor = int(text.size());
        EXPECT_EQ(c.validator->validate(text, cursor), c.state) << c.name;
        EXPECT_EQ(text, c.after) << c.name;
    }
    // fixup regroups the digits in pairs and pads a lone last one: ABC becomes AB 0C, while A and
    // B set apart by blanks join to AB. A missing or incomplete prefix is completed to 0x.
    const struct
    {
        QValidator *validator;
        QString input, after;
    } fixups[] = {
        {hex, QStringLiteral("ABC"), QStringLiteral("AB 0C")},
        {hex, QStringLiteral("A  B"), QStringLiteral("AB")},
        {prefixed, QStringLiteral("12"), QStringLiteral("0x12")},
        {prefixed, QStringLiteral("X12"), QStringLiteral("0x12")},
    };
    for (const auto &f : fixups) {
        QString text = f.input;
        f.validator->fixup(text);
        EXPECT_EQ(text, f.after) << f.input.toStdString();
    }
    // The last argument is the base. In base 16 the box writes the prefix and small letters,
    // unlike the hex validators, which turn digits to upper case.
    SpinBox hexSpin(0, 255, 1, nullptr, "spin", 16);
    hexSpin.setValue(255);
    EXPECT_EQ(hexSpin.text(), QStringLiteral("0xff"));
    SpinBox decimal(0, 255, 1, nullptr, "spin", 10);
    decimal.setValue(12);
    EXPECT_EQ(decimal.text(), QStringLiteral("12"));
    // A base of 37 is beyond the 36 that digits and letters can express, and the box falls back to
    // 16.
    SpinBox odd(0, 255, 1, nullptr, "spin", 37);
    EXPECT_EQ(odd.base(), 16);
}
