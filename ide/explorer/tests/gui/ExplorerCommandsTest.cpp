// The window in the IDE's setting: the shipped GUI definition and the command table exist, so
// the build button's menu, the context menus and the command states use the real commands.
#include "ExplorerFixture.h"

#include "buildsystem/BuildSystem.h"
#include "project/ProjectElement.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>

namespace {

// Lets files be compiled and projects be loaded, and leaves everything else to the base class. The
// loadable project is what brings the debug commands into its context menu.
class Rules : public BuildSystem
{
public:
    bool mustCompile(ProjectElement *element, const QString &) override { return element->isFile(); }
    bool canCompile(ProjectElement *element, const QString &) override { return element->isFile(); }
    bool canLoad(ProjectElement *element, const QString &) override { return element->isProject(); }
};

// Runs the window with the real command table. The flag is set in the constructor because gtest
// constructs the fixture before it calls SetUp, where the base class does its work.
class CommandTable : public ExplorerFixture
{
protected:
    CommandTable() { withCommandTable = true; }
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        buildSystem = &rules;
    }
    void TearDown() override
    {
        // The base class finishes while buildSystem still points at the rules, which live as long
        // as the fixture.
        ExplorerFixture::TearDown();
        buildSystem = nullptr;
    }
    Rules rules;
};

// Turns a menu into a list that can be compared: "-" for a separator, the visible text and " >"
// for a submenu, the object name for a plain entry. Submenus are not entered.
QStringList names(const QMenu *menu)
{
    QStringList list;
    for (QAction *a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QStringLiteral(" >") : a->objectName());
    return list;
}

TEST_F(CommandTable, BuildButtonMenuAndContextMenusUseTheCommands)
{
    open(writeLargeSolution(2, 2));
    // Compares the whole list, so a command added to this menu, moved or removed, or a changed
    // separator, has to be changed here too.
    EXPECT_EQ(names(window->buildMenu()),
              (QStringList{"BuildCompile", "-", "BuildBuildProject", "BuildRebuildProject", "BuildCleanProject", "-",
                           "BuildBuildSolution", "BuildRebuildSolution", "BuildCleanSolution", "-",
                           "BuildBatchBuildProject", "BuildBatchRebuildProject", "BuildBatchCleanProject", "-",
                           "BuildBatchBuildSolution", "BuildBatchRebuildSolution", "BuildBatchCleanSolution"}));
    EXPECT_EQ(window->buildAction()->text(), table->command(QStringLiteral("BuildBuildProject"))->text());
    // Two empty texts would also have passed the comparison above.
    EXPECT_FALSE(window->buildAction()->text().isEmpty());
    // The lookup by name must give the window's own action object, not another one with the same
    // text.
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("ProjectExplorerBuildAction")), window->buildAction());

    ProjectItem *project = node(QStringLiteral("Board"));
    auto menu = window->buildContextMenu(project, 0);
    ASSERT_TRUE(menu);
    const QStringList entries = names(menu.get());
    // Fixes only the first five entries, so what follows them in the menu may change freely.
    EXPECT_EQ(entries.mid(0, 5), (QStringList{"BuildBuildSelection", "BuildRebuildSelection", "BuildCleanSelection",
                                              "ExportBuildSelection", "BuildLink"}));
    // Matches an entry that starts with "Debug" and ends in the " >" that names() adds, which
    // means a submenu. A missing entry gives -1, so the check below covers absence too.
    const qsizetype debug = entries.indexOf(QRegularExpression(QStringLiteral("^Debug.* >$")));
    EXPECT_GT(debug, 0) << "a loadable project offers the debug commands";
    for (QAction *a : menu->actions()) {
        // Separators have no text and submenus are listed by theirs, so only plain entries are
        // checked; the object name tells which one failed.
        if (!a->isSeparator() && !a->menu()) {
            EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
        }
    }

    // A file's menu: the exclusion toggle is on exactly when the file is not compiled.
    ProjectItem *main = node(QStringLiteral("main.c"));
    menu = window->buildContextMenu(main, 0);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(names(menu.get()).contains(QStringLiteral("ProjectExcludeFromBuild")));
    // The rules compile every file and nothing has excluded main.c, so the toggle starts off.
    EXPECT_FALSE(window->excludeFromBuildAction()->isChecked());
    EXPECT_EQ(window->excludeFromBuildAction()->text(), QStringLiteral("Exclude From Build"));
}

TEST_F(CommandTable, SelectionSetsTheCommandStates)
{
    open(writeLargeSolution(2, 2));
    window->show();
    window->listView()->setFocus();
    QApplication::processEvents();
    ProjectItem *main = node(QStringLiteral("main.c"));
    // No events are processed between a selection and its checks, so the command states have to be
    // up to date as soon as setCurrentItem() returns.
    window->listView()->setCurrentItem(main);
    OmbrelAction *compile = table->command(QStringLiteral("BuildCompile"));
    EXPECT_TRUE(compile->isEnabled());
    // The argument carries the selected file's name. It must be emptied again when a project is
    // selected, or the command would go on naming the old file.
    EXPECT_EQ(compile->argument(), QStringLiteral("main.c"));
    EXPECT_FALSE(table->command(QStringLiteral("ProjectNewFolder"))->isEnabled());
    // Compared with the window's own answer rather than a fixed value, so the command and
    // canDelete() cannot drift apart.
    EXPECT_EQ(table->command(QStringLiteral("ProjectExplorerDelete"))->isEnabled(), window->canDelete());

    window->listView()->setCurrentItem(node(QStringLiteral("Board")));
    EXPECT_FALSE(compile->isEnabled());
    EXPECT_TRUE(compile->argument().isEmpty());
    EXPECT_TRUE(table->command(QStringLiteral("ProjectNewFolder"))->isEnabled());
    window->listView()->setCurrentItem(node(QStringLiteral("Folder 000")));
    EXPECT_TRUE(compile->isEnabled()) << "a folder compiles its files";

    // An empty name does not leave the solution without an active project: the download command
    // still names Board, although a folder is selected.
    window->setActiveProject(QString());
    EXPECT_EQ(table->command(QStringLiteral("DebugDownloadActive"))->argument(), QStringLiteral("Board"));
    EXPECT_TRUE(table->command(QStringLiteral("ProjectAddNewFile"))->isEnabled());
}

} // namespace
