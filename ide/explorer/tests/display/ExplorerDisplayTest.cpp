// The project window on a virtual display: double clicks open and close folders and reach the
// window's commands on files, a right click opens the node's menu, and the keyboard opens files.
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/ProjectWindowCommands.h"

#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A real ProjectWindow shows a small solution loaded from a temporary file; the tests send it
// mouse, key and context menu events and read the effect from the tree and from the log that Spy
// keeps. The fixture loads the solution, then builds and shows the window, and takes them down in
// the reverse order. Spy records the commands without carrying them out, so a rename, for
// instance, leaves the model as it was. Mouse positions are those of the tree's viewport, which is
// why the events go there and not to the tree itself.
struct Spy : ProjectWindowCommands
{
    QStringList calls;
    void doubleClick(ProjectWindow *, ProjectItem *node) override { calls << "double:" + (node ? node->name() : QString()); }
    void open(ProjectWindow *, ProjectItem *node) override { calls << "open:" + (node ? node->name() : QString()); }
    void quickView(ProjectWindow *, ProjectItem *node) override { calls << "quick:" + (node ? node->name() : QString()); }
    void itemRenamed(ProjectWindow *, ProjectItem *node, const QString &text) override
    {
        // The node still has its old name here, so the entry reads "renamed:App->Board".
        calls << "renamed:" + node->name() + "->" + text;
    }
};

class ExplorerDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("Demo.wzp"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Demo\" version=\"2\"><project Name=\"App\">"
                  "<folder Name=\"Source Files\"><file file_name=\"main.c\"/><file file_name=\"board.c\"/></folder>"
                  "<file file_name=\"readme.txt\"/></project></solution>\n");
        // Closing flushes the buffered text, which loadSolution then reads through the path.
        out.close();
        // The global pointer is set before anything is loaded or shown, and TearDown clears it
        // because the system it points to goes away with the fixture.
        projectSystem = &system;
        system.loadSolution(file);
        window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                                 QStringLiteral("ProjectExplorerWindow"), nullptr, QStringLiteral("help"));
        window->setCommands(&spy);
        window->resize(320, 300);
        window->showSolution(system.solutionElement());
        window->show();
        // Clicks depend on the rows having a place on screen, so the tests wait until the window
        // is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        tree = window->listView();
        // Opens the project, so that its folder and readme.txt are visible and can be clicked; the
        // folder itself stays closed.
        tree->setOpen(system.solutionElement()->firstChild()->item(), true);
    }
    void TearDown() override
    {
        // The window goes first, while the solution elements behind its tree still exist. The tree
        // pointer is stale from here on.
        window.reset();
        system.closeSolution();
        projectSystem = nullptr;
    }
    // Compares the node's name, not its label: the project is found as "App" although its row
    // shows "Project 'App'". Without a match the result is null, which callers check.
    ProjectItem *named(const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (ProjectItem *n = ProjectItem::fromItem(*it); n && n->name() == name)
                return n;
        return nullptr;
    }
    QPoint centre(QTreeWidgetItem *item) { return tree->visualItemRect(item).center(); }

    // Members are destroyed in reverse order, so the window would go before the spy, the system
    // and the directory it depends on.
    QTemporaryDir dir;
    ProjectSystem system;
    Spy spy;
    std::unique_ptr<ProjectWindow> window;
    ProjectListView *tree = nullptr;
};

TEST_F(ExplorerDisplay, DoubleClicksOpenAndCloseFoldersAndReachFiles)
{
    ProjectItem *folder = named(QStringLiteral("Source Files"));
    ASSERT_TRUE(folder);
    ASSERT_FALSE(folder->isExpanded());
    int doubleClicks = 0;
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [&] { ++doubleClicks; });
    // The item view reports a double click only for the item that was pressed last, so a plain
    // click comes first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(folder));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(folder));
    // Exactly one signal matters: a folder toggled twice would end up as it began.
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(folder->isExpanded());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(folder));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(folder));
    EXPECT_FALSE(folder->isExpanded());
    ProjectItem *readme = named(QStringLiteral("readme.txt"));
    ASSERT_TRUE(readme);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(readme));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre(readme));
    EXPECT_TRUE(spy.calls.contains(QStringLiteral("double:readme.txt"))) << spy.calls.join(',').toStdString();
    tree->setFocus();
    // The keys act on the current row, which the clicks above have made readme.txt.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(spy.calls.contains(QStringLiteral("open:readme.txt")));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_TRUE(spy.calls.contains(QStringLiteral("quick:readme.txt")));
}

TEST_F(ExplorerDisplay, RenamingAProjectEditsItsBareName)
{
    ProjectItem *project = named(QStringLiteral("App"));
    ASSERT_TRUE(project);
    tree->setCurrentItem(project);
    tree->setFocus();
    window->rename();
    QApplication::processEvents();
    // The editor is not handed out by the window, so it is found as the widget with the focus once
    // the events are processed.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "an in-place editor has the focus";
    EXPECT_EQ(editor->text(), QStringLiteral("App")) << "the bare name, not the label";
    // Selecting everything makes the typed "Board" replace "App" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Board"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(spy.calls.contains(QStringLiteral("renamed:App->Board"))) << spy.calls.join(',').toStdString();
    EXPECT_EQ(project->text(0), QStringLiteral("Project 'App'")) << "the model did not rename it: the label stays";

    // Escape cancels: nothing is renamed and the label comes back.
    spy.calls.clear();
    window->rename();
    QApplication::processEvents();
    // Fetched again, because the first editor was finished with Return and its pointer must not be
    // used any more.
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(spy.calls.isEmpty()) << spy.calls.join(',').toStdString();
    EXPECT_EQ(project->text(0), QStringLiteral("Project 'App'"));
}

TEST_F(ExplorerDisplay, RightClickOpensTheNodesMenu)
{
    ProjectItem *readme = named(QStringLiteral("readme.txt"));
    ASSERT_TRUE(readme);
    QStringList seen;
    // Set up before the event is sent: the menu holds up sendEvent until it closes, so the timer
    // has to read the entries and close it from within.
    QTimer::singleShot(0, window.get(), [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                seen << a->text();
            menu->close();
        }
    });
    const QPoint at = centre(readme);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_EQ(tree->currentItem(), readme) << "the clicked node is selected";
    EXPECT_TRUE(seen.contains(QStringLiteral("Select in File &Explorer"))) << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Fla&g")));

    // On empty space nothing opens.
    bool opened = false;
    QTimer::singleShot(0, window.get(), [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    // Five pixels above the lower edge of the viewport, well below the few rows of this solution.
    const QPoint empty(10, tree->viewport()->height() - 5);
    QContextMenuEvent none(QContextMenuEvent::Mouse, empty, tree->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(tree->viewport(), &none);
    // With no menu open nothing else has run the timer yet. It has to fire here, before the check
    // and while the variable it refers to still exists.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
}

} // namespace
