// The source-control dialogs on a virtual display with a window manager: the login dialog's
// focus and keyboard, the multi-file dialog's comment typed and confirmed with Return, and the
// repository explorer's double clicks and context menu over a real svn repository.
#include "plugins/scc/tests/ScmSupport.h"

#include "ide/explorer/gui/SourceControlDialogs.h"
#include "ide/explorer/gui/SourceControlExplorer.h"
#include "ide/explorer/SourceControlFrontEnd.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "tests/common/Waiting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// The keys go to whichever widget holds the focus, not to a field picked by the test, so the
// initial focus and the tab order are checked along the way. Tab has to lead from the user to the
// password, and Return in the password has to accept the dialog.
TEST(SourceControlDisplay, LoginDialogTakesTheKeyboard)
{
    SourceCodeControlLoginDialog dialog(nullptr, QString(), QString(), "svn://example/repo", nullptr, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // Activation and focus arrive through the event loop. Without this wait focusWidget() could
    // still be null or another widget, and the first letters would be lost.
    DRAVO_WAIT_TRUE(dialog.userEdit()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "alice");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    DRAVO_WAIT_TRUE(dialog.passwordEdit()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "pw 1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    DRAVO_WAIT_TRUE(!dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.user(), "alice");
    EXPECT_EQ(dialog.password(), "pw 1");
    EXPECT_EQ(dialog.repository(), "svn://example/repo");
}

TEST(SourceControlDisplay, MultiDialogCommentAndEscape)
{
    // Each pass builds a fresh dialog, so neither the typed text nor the result of the Return run
    // can carry over into the Escape run.
    for (bool accept : {true, false}) {
        SourceCodeControlMultiDialog dialog(nullptr, SccCheckIn, true);
        // The item is created with the list as its parent, which owns it from then on; nothing
        // here deletes it.
        new SourceCodeControlMultiDialogCheckBoxItem(dialog.fileList(), nullptr, nullptr, "/w/a.c", "file:///r/a.c");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QTest::mouseClick(dialog.commentEdit(), Qt::LeftButton);
        DRAVO_WAIT_TRUE(dialog.commentEdit()->hasFocus());
        QTest::keyClicks(dialog.commentEdit(), "  two   words ");
        QTest::keyClick(dialog.commentEdit(), accept ? Qt::Key_Return : Qt::Key_Escape);
        DRAVO_WAIT_TRUE(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), accept ? QDialog::Accepted : QDialog::Rejected);
        // The blanks at both ends are dropped and each inner run becomes one: "  two   words "
        // gives "two words". The text is the same after Escape, so only result() tells whether the
        // comment was confirmed.
        EXPECT_EQ(dialog.getComment(), "two words");
    }
}

TEST(SourceControlDisplay, ExplorerOpensByDoubleClickAndOffersItsMenu)
{
    QTemporaryDir tmp;
    // This has to come before the first svn command, which finds its configuration directory
    // through HOME.
    qputenv("HOME", tmp.path().toLocal8Bit());
    // With a display the client would try the desktop's password stores first and wait on them.
    QDir().mkpath(tmp.path() + "/.subversion");
    writeText(tmp.path() + "/.subversion/config", "[auth]\npassword-stores =\n");
    const QString url = "file://" + tmp.path() + "/R";
    mustRun({"svnadmin", "create", tmp.path() + "/R"});
    mustRun({"svn", "mkdir", "--non-interactive", "-m", "dirs", url + "/trunk", url + "/trunk/src", url + "/trunk/doc"});
    // Locals are destroyed in reverse order: the explorer goes before the provider it uses, and
    // the provider before the host it was initialised with.
    RecordingHost host;
    LoadedProvider provider("dravosvn");
    provider->init(&host);
    provider->setOption("Environment/Source Code Control/SVNExecutable", "svn");
    provider->setOption("Environment/Source Code Control/SVNRepositoryURL", url.toLocal8Bit().constData());

    SourceCodeControlExplorer explorer(nullptr, "Source Control Explorer", provider.get());
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    explorer.activateWindow();
    OmbrelListView *tree = explorer.directoryList();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *trunk = root->child(0);
    EXPECT_EQ(trunk->childCount(), 0) << "read when first opened";
    // A double click is a click and then the second press, as the window system delivers it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(trunk).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(trunk).center());
    DRAVO_WAIT_EQ(trunk->childCount(), 2);
    EXPECT_TRUE(trunk->isExpanded());
    // The directories were created as src, then doc, but are listed by name. The steps below rely
    // on this order when they take child(1) as "/trunk/src".
    EXPECT_EQ(trunk->child(0)->text(0), "doc");

    // Empty space: no menu. A directory: "New" and "Refresh".
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(trunk->child(1)).center());
    DRAVO_WAIT_EQ(explorer.getSelectedDirectoryName(), QStringList{"/trunk/src"});
    // Five pixels in from the bottom left corner: the few rows of this tree have to leave that
    // spot bare.
    const QPoint empty(5, tree->viewport()->height() - 5);
    QContextMenuEvent none(QContextMenuEvent::Mouse, empty, tree->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(tree->viewport(), &none);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QStringList entries;
    // The timer has to be armed before the event is sent, because the menu holds sendEvent() until
    // it closes. The handler runs inside that wait, notes the texts and closes the menu. If no
    // menu is up by then, the list stays empty and the comparison below fails.
    QTimer::singleShot(50, [&entries] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                entries << a->text();
            menu->close();
        }
    });
    const QPoint onItem = tree->visualItemRect(trunk->child(1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, onItem, tree->viewport()->mapToGlobal(onItem));
    QApplication::sendEvent(tree->viewport(), &event);
    // The whole list is compared, so an added entry, a separator (an action with empty text) or
    // another order fails too.
    EXPECT_EQ(entries, QStringList({"New", "Refresh"}));
}

} // namespace
