// The quick-open popup on a virtual display with a window manager: the display's keyboard
// types into the focused search line (xdotool), the mouse resting on a row makes it current and
// a click opens the file.
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/navigation/gui/QuickOpenDialog.h"

#include "tests/common/TestUtil.h"

#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types, hovers and clicks in a popup that lists a temporary directory, and records the paths it
// asks to open. The fixture creates the files, registers the Opener as the navigation main window
// and only then shows the dialog. Tests wait on the dialog's state or on the opener's list,
// because input from xdotool arrives asynchronously. The opener keeps just the path and ignores
// the second argument.
class Opener : public NavigationMainWindow
{
public:
    void openFile(const QString &path, int) override { opened << path; }
    QStringList opened;
};

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

struct QuickOpenDisplay : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The files stay empty, as only their names matter. Two of them contain "boa" when case is
        // ignored, in different spellings.
        for (const char *name : {"main.c", "Makefile", "board.c", "Board.h", "uart.c"}) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        setNavigationMainWindow(&opener);
        dialog = std::make_unique<QuickOpenDialog>(Where(QDir(root.path())));
        dialog->resize(320, dialog->height());
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Focus given to the dialog has to reach the search line; keys typed before that would not
        // land in it.
        dialog->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->searchLine()->hasFocus(); }));
    }
    void TearDown() override
    {
        // The dialog goes first, while the opener it reports to is still registered; the global is
        // then cleared before the opener member is destroyed.
        dialog.reset();
        setNavigationMainWindow(nullptr);
    }

    QTemporaryDir root;
    Opener opener;
    std::unique_ptr<QuickOpenDialog> dialog;
};

TEST_F(QuickOpenDisplay, TypingNarrowsAndReturnOpensTheCurrentRow)
{
    xdotool({"type", "--delay", "30", "BOA"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->searchLine()->text() == QLatin1String("BOA"); }));
    // "BOA" matches board.c and Board.h in spite of the case, while main.c, Makefile and uart.c
    // drop out.
    ASSERT_EQ(dialog->matchList()->count(), 2);
    EXPECT_EQ(dialog->matchList()->currentItem()->text(), QStringLiteral("board.c"));
    xdotool({"key", "Tab"});
    // Tab steps to the next match, from row 0 to row 1, which is Board.h.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->matchList()->currentRow() == 1; }));
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QStringList{root.filePath("Board.h")});
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(QuickOpenDisplay, TheMouseRestingOnARowMakesItCurrentAndAClickOpensIt)
{
    OmbrelListBox *list = dialog->matchList();
    ASSERT_EQ(list->count(), 5);
    // Ignoring case, the order is board.c, Board.h, main.c, Makefile, uart.c, so main.c is row 2;
    // a case-sensitive order would put it at row 3.
    ASSERT_EQ(list->item(2)->text(), QStringLiteral("main.c"));
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseMove(list->viewport(), row.center());
    const QPoint global = list->viewport()->mapToGlobal(row.center());
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    // Waiting for the hover to take effect proves that the row became current before any button
    // was pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->currentRow() == 2; }));
    xdotool({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QStringList{root.filePath(QStringLiteral("main.c"))});
}

TEST_F(QuickOpenDisplay, EscapeClosesThePopup)
{
    xdotool({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
