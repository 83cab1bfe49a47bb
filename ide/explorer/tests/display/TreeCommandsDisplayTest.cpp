// The window's own commands on a virtual display: Space on a file shows it in the quick view,
// which Space closes without typing; an in-place rename reaches the model and undo takes it
// back; a double click on a project makes it active and leaves it as it was.
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/QuickViewDialog.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Loads a small real solution from a temporary directory into its own ProjectSystem and shows it
// in a real, exposed window, so that the tests can drive the tree with mouse and key events. Each
// test gets a fresh fixture, so files and edits never carry over from one test to the next.
class TreeCommandsDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure during SetUp makes gtest skip the test body, so the tests need not check
        // the directory again.
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("Demo.wzp"),
              "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Demo\" version=\"2\"><project Name=\"App\">"
              "<folder Name=\"Source Files\"><file file_name=\"main.c\"/></folder>"
              "<file file_name=\"readme.txt\"/></project><project Name=\"Lib\"/></solution>\n");
        write(QStringLiteral("main.c"), "int main(void)\n{\n    return 0;\n}\n");
        write(QStringLiteral("readme.txt"), "Read me first.\n");
        // The shared pointer refers to a member of this fixture, so it is set before the solution
        // is loaded and must be cleared before the fixture goes away.
        projectSystem = &system;
        system.loadSolution(dir.filePath(QStringLiteral("Demo.wzp")));
        window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                                 QStringLiteral("ProjectExplorerWindow"), nullptr, QStringLiteral("help"));
        window->resize(320, 300);
        window->showSolution(system.solutionElement());
        window->show();
        // Clicks are aimed by item rectangles, which mean something only once the window is really
        // on the screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        tree = window->listView();
        // The first child of the solution is App. Opening it gives its folder and files visible
        // rows that can be clicked.
        tree->setOpen(system.solutionElement()->firstChild()->item(), true);
    }
    void TearDown() override
    {
        // The window goes first, because its items refer to elements of the solution closed on the
        // next line. After this, tree points at nothing usable.
        window.reset();
        system.closeSolution();
        projectSystem = nullptr;
    }
    // A failed assertion returns from this helper only. SetUp would carry on, but the recorded
    // failure still keeps the test body from running.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Walks the tree from the top and returns the first item of that name, or null. Rows that are
    // not project items give a null from fromItem() and are passed over.
    ProjectItem *named(const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (ProjectItem *n = ProjectItem::fromItem(*it); n && n->name() == name)
                return n;
        return nullptr;
    }
    // The rectangle is in viewport coordinates, so the point must be sent to tree->viewport() and
    // not to the tree itself.
    QPoint centre(QTreeWidgetItem *item) { return tree->visualItemRect(item).center(); }

    QTemporaryDir dir;
    ProjectSystem system;
    std::unique_ptr<ProjectWindow> window;
    ProjectListView *tree = nullptr;
};

TEST_F(TreeCommandsDisplay, SpaceShowsTheQuickViewAndSpaceClosesIt)
{
    ProjectItem *readme = named(QStringLiteral("readme.txt"));
    ASSERT_TRUE(readme);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(readme));
    ASSERT_EQ(tree->currentItem(), readme);
    QString title;
    QString firstLine;
    bool closedBySpace = false;
    // Queued before the key press because the quick view is modal: the Space key below does not
    // return until the dialog closes, and this callback runs inside the dialog's own event loop.
    QTimer::singleShot(0, window.get(), [&] {
        auto *dialog = qobject_cast<QuickViewDialog *>(QApplication::activeModalWidget());
        // Without a dialog the three results keep their initial values, and the expectations after
        // the key press fail.
        if (!dialog)
            return;
        title = dialog->windowTitle();
        QTest::keyClicks(dialog->editor(), QStringLiteral("abc"));
        // Typing must have changed nothing: columns 0 to 14 are exactly the 14 characters of "Read
        // me first."
        firstLine = dialog->editor()->getText(CodeBufferPosition(0, 0), CodeBufferPosition(0, 14));
        QTest::keyClick(dialog->editor(), Qt::Key_Space);
        closedBySpace = !dialog->isVisible();
        // If Space did not close the dialog, its modal loop would never end and the test would
        // hang, so it is closed by hand.
        if (!closedBySpace)
            dialog->reject();
    });
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(title, QStringLiteral("readme.txt"));
    EXPECT_EQ(firstLine, QStringLiteral("Read me first."));
    EXPECT_TRUE(closedBySpace);
    QFile f(dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Read me first.\n"));
}

TEST_F(TreeCommandsDisplay, InPlaceRenameReachesTheModelAndUndoTakesItBack)
{
    ProjectItem *folder = named(QStringLiteral("Source Files"));
    ASSERT_TRUE(folder);
    tree->setCurrentItem(folder);
    tree->setFocus();
    // Only opens the editor in the row. The name changes when Return is pressed, and events must
    // run first so that the editor gets the focus by which it is found.
    window->rename();
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "an in-place editor has the focus";
    // The old name is selected so that the typed text replaces it rather than being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Sources"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(folder->element()->getName(), QStringLiteral("Sources"));
    EXPECT_EQ(folder->text(0), QStringLiteral("Sources"));
    ASSERT_TRUE(window->canUndo());
    window->undo();
    EXPECT_EQ(folder->element()->getName(), QStringLiteral("Source Files"));
    EXPECT_EQ(folder->text(0), QStringLiteral("Source Files"));
}

TEST_F(TreeCommandsDisplay, DoubleClickOnAProjectMakesItActiveAsItWas)
{
    ProjectItem *app = named(QStringLiteral("App"));
    ASSERT_TRUE(app);
    // A tree view by default expands or collapses an item on a double click. Trying both starting
    // states shows that this does not happen here, whichever way the project stood.
    for (bool expanded : {true, false}) {
        tree->setOpen(app, expanded);
        QApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(app));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(app));
        QApplication::processEvents();
        EXPECT_EQ(app->isExpanded(), expanded);
        EXPECT_EQ(window->getActiveProjectItem(), app);
        EXPECT_TRUE(app->bold());
    }
}

} // namespace
