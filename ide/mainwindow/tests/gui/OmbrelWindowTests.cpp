/*
 * Checks main window behaviour on windows that each test builds for itself, with no shared
 * fixture. Modal questions are answered by code set up before the call that raises them: a queued
 * timer for input dialogs and a handler for message boxes. Some state is process-wide, namely the
 * checked file function pointers and the message box handler, so the test that changes it puts the
 * pointers back or clears the handler before it ends.
 */
#include "ide/mainwindow/OmbrelWindow.h"

#include "expr/FileMappings.h"
#include "foundation/CheckedFile.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Answers the next input dialog with the text, or cancels it when text is null.
void answerInputDialog(const QString &text, QString *title, QString *label)
{
    // Must be queued before the dialog is opened: the call that shows it blocks, and the timer
    // fires inside the dialog's own event loop. The text is copied into the lambda, but title and
    // label are pointers and must stay valid until then.
    QTimer::singleShot(0, qApp, [=] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *title = dialog->windowTitle();
        *label = dialog->labelText();
        // Null and empty differ: an empty string is typed in and accepted, only a null one
        // cancels.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

TEST(OmbrelWindow, LoadAddressIsReadAsACIntegerLiteral)
{
    DravoOmbrelWindow window;
    struct Case {
        const char *answer; // null: the user cancels
        bool ok;
        uint32_t address;
    };
    // The prefix picks the base, so "010" is octal 8, and "08" fails because 8 is no octal digit.
    // Surrounding blanks are allowed. "0xFFFFFFFF" is the largest value that fits in 32 bits, and
    // "0x100000000" is one past it.
    const Case cases[] = {
        {"0x20000000", true, 0x20000000u}, {"0X1f", true, 0x1f}, {"010", true, 8}, {"4096", true, 4096},
        {" 0x10 ", true, 16},              {"0", true, 0},       {"0xFFFFFFFF", true, 0xffffffffu},
        {"0x100000000", false, 0},         {"08", false, 0},     {"start", false, 0},
        {"", false, 0},                    {nullptr, false, 0},
    };
    for (const Case &c : cases) {
        QString title, label;
        answerInputDialog(c.answer ? QString::fromLatin1(c.answer) : QString(), &title, &label);
        // A marker value: on a refused or cancelled answer the caller's variable must keep it.
        uint32_t address = 0xdeadbeef;
        EXPECT_EQ(window.getLoadAddress(address), c.ok) << (c.answer ? c.answer : "(cancel)");
        EXPECT_EQ(address, c.ok ? c.address : 0xdeadbeefu) << (c.answer ? c.answer : "(cancel)");
        EXPECT_EQ(title, QStringLiteral("Specify Load Address"));
        EXPECT_EQ(label, QStringLiteral("Enter program load address:"));
    }
}

// The listing of a section comes from the ARM disassembler (texts as objdump gives them), one
// line per word with its address recorded; a tail short of a word is shown as bytes.
TEST(OmbrelWindow, DisassemblesSectionsAsArmCode)
{
    ARMDravoOmbrelWindow window;
    // Words are stored low byte first, so 02 00 81 E0 reads as E0810002. Eighteen bytes make four
    // words and a tail of two.
    const uint8_t bytes[] = {0x02, 0x00, 0x81, 0xE0, 0x1E, 0xFF, 0x2F, 0xE1, 0x04, 0x00, 0x9F, 0xE5,
                             0x00, 0x00, 0x00, 0x0A, 0xAA, 0xBB};
    // The list starts with an entry to show that the listing is appended, and that recorded line
    // numbers count what was there before.
    QStringList lines{QStringLiteral("earlier line")};
    FileMappings mappings;
    window.disassemble(0x8000, sizeof bytes, bytes, false, lines, &mappings);
    mappings.create();
    // In ARM code the program counter reads 8 ahead of the instruction. The ldr at 0x8008 with
    // offset 4 gives 0x8008 + 8 + 4 = 0x8014, and the beq at 0x800C with offset 0 gives the same
    // address.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("earlier line"), QStringLiteral("00008000  E0810002  add r0, r1, r2"),
                                  QStringLiteral("00008004  E12FFF1E  bx lr"),
                                  QStringLiteral("00008008  E59F0004  ldr r0, 0x00008014"),
                                  QStringLiteral("0000800C  0A000000  beq 0x00008014"),
                                  QStringLiteral("00008010  AA BB")}));
    unsigned line = 0;
    EXPECT_TRUE(mappings.PCToLineNumber(0x800C, line));
    EXPECT_EQ(line, 5u);
    unsigned address = 0, length = 0;
    EXPECT_TRUE(mappings.lineNumberToPC(6, address, length));
    EXPECT_EQ(address, 0x8010u);
    EXPECT_EQ(length, 2u);
}

TEST(OmbrelWindow, FindsOpenDocumentsByPathAndKind)
{
    OmbrelWindow window;
    EXPECT_EQ(ombrelWindow, &window);
    auto *text = new CodeEdit(nullptr, Path(QStringLiteral("/p/a.c")));
    text->setWindowTitle(QStringLiteral("a.c"));
    window.addWindow(text);
    EXPECT_EQ(window.findOpenFile(Path(QStringLiteral("/p/a.c")), CodeEdit::TextKind), text);
    // The path alone is not enough: the same file under another kind is no match.
    EXPECT_EQ(window.findOpenFile(Path(QStringLiteral("/p/a.c")), CodeEdit::DisassemblyKind), nullptr);
    EXPECT_EQ(window.findOpenFile(Path(QStringLiteral("/p/b.c")), CodeEdit::TextKind), nullptr);
    window.focusWindow(text);
    EXPECT_EQ(window.documentWindows(), QList<QWidget *>{text});
    delete text; // a closed window is forgotten
    EXPECT_EQ(window.findOpenFile(Path(QStringLiteral("/p/a.c")), CodeEdit::TextKind), nullptr);
    EXPECT_TRUE(window.documentWindows().isEmpty());
}

// Making a main window installs nothing: the checked files' questions stay whatever the parts
// table's row made them (here none).
TEST(OmbrelWindow, MakingOneLeavesTheCheckedFilesQuestionsAsTheyAre)
{
    const auto warning = QTx::QCheckedFile::warning;
    const auto critical = QTx::QCheckedFile::critical;
    // Nulled first so that a hook installed by the constructor would show up. The inner block
    // destroys the window before the saved pointers return.
    QTx::QCheckedFile::warning = nullptr;
    QTx::QCheckedFile::critical = nullptr;
    {
        DravoOmbrelWindow window;
        EXPECT_EQ(QTx::QCheckedFile::warning, nullptr);
        EXPECT_EQ(QTx::QCheckedFile::critical, nullptr);
    }
    QTx::QCheckedFile::warning = warning;
    QTx::QCheckedFile::critical = critical;
}

// A script run in the IDE gets the main window's host objects and its boxes have the window as
// parent.
TEST(OmbrelWindow, ParentsScriptRunsAndInstallsTheirObjects)
{
    DravoOmbrelWindow window;
    OmbrelScriptSystem system;
    window.setScriptSystem(&system);
    QWidget *parent = nullptr;
    QString caption;
    // Answers the box without showing it. The lambda writes to locals by reference, so it has to
    // be removed before this test returns.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        parent = r.parent;
        caption = r.caption;
        return 1;
    });
    // Each typeof yields "function" only if the host object exists and has that member; the four
    // results are joined into one line of output.
    EXPECT_EQ(system.executeWithResult("typeof Ombrel.Delay + ' ' + typeof Script.Echo + ' ' + typeof "
                                       "Debug.evaluate + ' ' + typeof DWSys.crc32",
                                       false),
              QStringList{"function function function function"});
    // Here quit() makes the run return false and raises the error box, which is how the handler
    // gets its parent and caption.
    EXPECT_FALSE(system.execute("Debug.quit()", false));
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(caption, "Script Runtime Error");
    OmbrelMessageBox::setHandler(nullptr);
}

} // namespace
