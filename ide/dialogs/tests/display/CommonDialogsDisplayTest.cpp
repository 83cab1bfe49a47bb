// The common dialogs on a virtual display with a window manager: typing into the find box and
// its default button, the options mnemonic, keys and clicks between the font chooser's edits and
// lists, the Delete key of the path map, the print preview's page keys and the keyboard map's
// Ctrl+Return.
#include "ide/dialogs/DebugSearchPathDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/FontDialog.h"
#include "ide/dialogs/KeyboardMapDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"

#include "foundation/UserData.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Environment = DialogEnvironment;

// Waits until the window system has shown the window and made it active. Qt reports keyboard focus
// and matches shortcuts only in an active window, so keys sent earlier could have no effect.
void showActive(QWidget &w)
{
    w.move(80, 80);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Stands in for a searchable view and notes each request. Both lists grow by one in each call, so
// the same index in both describes the same search. It always reports a match.
struct CountingView : FindInterface
{
    bool find(QRegularExpression &e, bool backwards, bool) override
    {
        patterns.append(e.pattern());
        backward.append(backwards);
        return true;
    }
    QStringList patterns;
    QList<bool> backward;
};

TEST(FindDialogDisplay, TypingEnablesTheButtonsAndReturnFindsNext)
{
    Environment env;
    CountingView view;
    FindDialog dialog(&view);
    showActive(dialog);
    QLineEdit *edit = dialog.findBox()->lineEdit();
    // Focus arrives through the event loop, so it is waited for and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.prevButton()->isEnabled());
    // Deleting the only character empties the box, which has to disable the button again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("led"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Fatal and exact: one search has been made, so index 0 exists in the list of directions read
    // next.
    ASSERT_EQ(view.patterns, QStringList{QStringLiteral("led")});
    EXPECT_FALSE(view.backward[0]);
    EXPECT_TRUE(dialog.isVisible());
    // Alt+P presses Prev (the button shows the press before it clicks).
    QTest::keyClick(edit, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.patterns.size() == 2; }));
    EXPECT_TRUE(view.backward[1]);
    // The options title's mnemonic reveals the options.
    ASSERT_TRUE(dialog.extension()->titleWidget()->isConcealed());
    // The letter comes from the ampersand in the title "Fin&d options:", so a change to that text
    // changes the key.
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.extension()->titleWidget()->isConcealed(); }));
    EXPECT_EQ(dialog.extension()->titleWidget()->text(), QStringLiteral("Fin&d options:"));
}

TEST(FontDialogDisplay, KeysAndClicksLinkTheEditsAndTheLists)
{
    Environment env;
    FontDialog dialog(false, nullptr, nullptr, true);
    dialog.setSelectedFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    dialog.resize(560, 420);
    showActive(dialog);
    // The edits are found by object name, and findChild returns null if no child has that name.
    auto *familyEdit = dialog.findChild<QLineEdit *>(QStringLiteral("font-dialog-family-line-edit:flat"));
    auto *sizeEdit = dialog.findChild<QLineEdit *>(QStringLiteral("font-dialog-size-line-edit:flat"));
    familyEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return familyEdit->hasFocus(); }));
    // The row depends on the fonts installed on the machine, so it is remembered and the later
    // rows are checked relative to it.
    const int row = dialog.familyListBox()->currentRow();
    QTest::keyClick(familyEdit, Qt::Key_Down);
    EXPECT_EQ(dialog.familyListBox()->currentRow(), row + 1);
    EXPECT_EQ(familyEdit->text(), dialog.familyListBox()->currentItem()->text());
    QTest::keyClick(familyEdit, Qt::Key_Up);
    EXPECT_EQ(dialog.familyListBox()->currentRow(), row);
    EXPECT_EQ(familyEdit->text(), QStringLiteral("DejaVu Sans"));

    // A press in the size list gives its edit the focus; the clicked size is taken.
    QListWidget *sizes = dialog.sizeListBox();
    // Guarantees that the item with index 2, used below, exists.
    ASSERT_GT(sizes->count(), 3);
    // visualItemRect gives coordinates of the viewport, which is why the click is sent to the
    // viewport and not to the list itself.
    const QRect cell = sizes->visualItemRect(sizes->item(2));
    QTest::mouseClick(sizes->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sizeEdit->hasFocus(); }));
    EXPECT_EQ(sizeEdit->text(), sizes->item(2)->text());
    EXPECT_EQ(dialog.selectedFont().pointSize(), sizes->item(2)->text().toInt());
}

TEST(PathMapDisplay, DeleteRemovesTheCurrentMapping)
{
    Environment env;
    PathMap map;
    map.add(Path("/a/x.c"), Path("/b/x.c"), false);
    map.add(Path("/a/y.c"), Path("/b/y.c"), false);
    PathMapEdit edit(map);
    edit.resize(400, 200);
    showActive(edit);
    edit.setFocus();
    // Without a current item the Delete key must leave both mappings in place.
    edit.setCurrentItem(nullptr);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.topLevelItemCount(), 2);
    edit.setCurrentItem(edit.topLevelItem(1));
    QTest::keyClick(&edit, Qt::Key_Delete);
    ASSERT_EQ(edit.topLevelItemCount(), 1);
    EXPECT_EQ(edit.topLevelItem(0)->text(0), QStringLiteral("/a/x.c"));
    Path out;
    // The row is gone from the tree, and the map that the editor returns must have lost the
    // mapping too.
    EXPECT_FALSE(edit.map().find(Path("/a/y.c"), out));
}

// A document of five pages for the preview. The parameters, with the painter in them, are stored
// in beginPrinting, so render relies on that call having come first. It draws the same diagonal
// whatever the page.
struct Pages : PrintInterface
{
    void initParameters(PrintParameters &) override {}
    void beginPrinting(const PrintParameters &p) override { parameters = p; }
    int totalPages() override { return 5; }
    void render(int) override { parameters.painter->drawLine(0, 0, parameters.right, parameters.bottom); }
    void endPrinting() override { ++ends; }
    PrintParameters parameters;
    int ends = 0;
};

TEST(PrintPreviewDisplay, PageKeysStepThroughThePages)
{
    Environment env;
    Pages view;
    PrintPreviewDialog dialog(&view);
    showActive(dialog);
    // Pages count from 0, so End leads to 4 in a document of five. Each row starts from the page
    // the row before it reached: Page Down on 4 stays there, and Page Up on 0 does too.
    const struct {
        Qt::Key key;
        int page;
    } keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_End, 4}, {Qt::Key_PageDown, 4},
                {Qt::Key_PageUp, 3},   {Qt::Key_Home, 0},     {Qt::Key_PageUp, 0}};
    for (const auto &k : keys) {
        QTest::keyClick(&dialog, k.key);
        EXPECT_EQ(dialog.pageNumber(), k.page) << k.key;
    }
    // Holding Next repeats it.
    QTest::mousePress(dialog.button(2), Qt::LeftButton);
    // The keys above left the preview on page 0, so reaching page 2 takes two steps from a single
    // press. How far it gets depends on timing, hence the open upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.pageNumber() >= 2; }, 3000));
    QTest::mouseRelease(dialog.button(2), Qt::LeftButton);
    dialog.button(4)->click();
    EXPECT_EQ(view.ends, 1);
}

TEST(KeyboardMapDisplay, TheReportOnTheXClipboardIsWellFormed)
{
    Environment env;
    QObject registry;
    // The name and the status tip contain characters that XML reserves, so the report is
    // well-formed only if it escapes them.
    auto *a = new OmbrelAction(QStringLiteral("Build <All>"), QStringLiteral("&Build"), QKeySequence(Qt::Key_F7),
                               &registry, "BuildAll");
    a->setStatusTip(QStringLiteral("Build & link"));
    KeyboardMapDialog dialog(nullptr, &registry);
    showActive(dialog);
    dialog.generateReport();
    // Another program reads the clipboard while this one serves it.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted()) << "xclip is missing";
    // qWaitFor keeps this program's event loop running. The clipboard's owner has to answer the
    // request of xclip, and a blocking wait would keep it from doing so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    const QByteArray text = xclip.readAllStandardOutput();
    EXPECT_EQ(QString::fromUtf8(text), KeyboardMapDialog::report(&registry));
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    ASSERT_TRUE(xmllint.waitForStarted()) << "xmllint is missing";
    // A well-formed document has exactly one root element, so the report is wrapped in one.
    xmllint.write("<r>\n" + text + "</r>\n");
    // xmllint reads its standard input to the end, so it cannot finish before the channel is
    // closed. It needs nothing from this program's event loop after that, and a blocking wait is
    // enough.
    xmllint.closeWriteChannel();
    ASSERT_TRUE(xmllint.waitForFinished(10000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

TEST(KeyboardMapDisplay, CtrlReturnCloses)
{
    Environment env;
    QObject registry;
    KeyboardMapDialog dialog(nullptr, &registry);
    showActive(dialog);
    // The dialog has to close as accepted, not merely disappear, so the result is checked after it
    // is hidden.
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
