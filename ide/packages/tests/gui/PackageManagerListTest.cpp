// The package list: the click cycle, the dependency cascades with their questions, the
// filters and the context menu, over package lists loaded from descriptions on disk.
#include "ide/packages/gui/PackageManagerListView.h"
#include "ide/packages/tests/gui/PackageManagerSupport.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Item = PackageManagerListViewItem;

// A test fills world through load() and then calls show(), which refreshes the view from the
// package system that world has set up. Rows are found by package name and driven by mouse clicks
// or by direct calls on the view.
class PackageList : public ::testing::Test
{
protected:
    void show()
    {
        view = std::make_unique<PackageManagerListView>();
        view->resize(640, 300);
        view->refresh(true);
        view->show();
        // Pending events are handled so that the view is laid out before click() asks for row
        // rectangles.
        QApplication::processEvents();
    }
    Item *item(const char *name) const { return view->packageNamed(QString::fromLatin1(name)); }
    // Covers filtered-out rows too; column 4 holds the planned action.
    QString actions() const
    {
        QStringList out;
        for (const Item *i : view->allItems())
            out << i->package->name + QLatin1Char('=') + i->text(4);
        return out.join(QLatin1Char(' '));
    }
    QStringList visible() const
    {
        QStringList out;
        for (const Item *i : view->allVisibleItems())
            out << i->package->name;
        return out;
    }
    // The click lands 4 pixels inside the column's left edge, at the row's mid height.
    // sectionPosition() ignores horizontal scrolling, so the point is right as long as the list is
    // not scrolled sideways.
    void click(Item *row, int column, bool twice = false)
    {
        const QRect rect = view->visualItemRect(row);
        const QPoint point(view->header()->sectionPosition(column) + 4, rect.center().y());
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }

    // Declared before view and therefore destroyed after it: the global package and macro system
    // pointers, cleared by world's destructor, stay set while the view is torn down.
    PackageWorld world;
    std::unique_ptr<PackageManagerListView> view;
};

TEST_F(PackageList, ClickCycles)
{
    // upd is installed at 1.0 with 2.0 on offer, same is current and new is not installed. These
    // three states decide which actions a click can reach.
    world.load({PackageWorld::package("upd", "2.0", "title='Updatable'"), PackageWorld::package("new", "1.0", "title='New'"),
                PackageWorld::package("same", "1.0", "title='Same'")},
               {PackageWorld::package("upd", "1.0", "title='Updatable'"), PackageWorld::package("same", "1.0", "title='Same'")});
    show();
    const struct
    {
        const char *package;
        int column;
        bool twice;
        // The action expected after each click in turn. An updatable package goes through Update,
        // Remove, Reinstall and back to No Action; a current one skips Update; one not installed
        // alternates between Install and No Action. In column 0 a single click changes nothing,
        // while a double click advances one step.
        QStringList sequence;
    } cases[] = {
        {"upd", 3, false, {"Update", "Remove", "Reinstall", "No Action"}},
        {"upd", 0, true, {"Update", "Remove", "Reinstall", "No Action"}},
        {"upd", 2, false, {"Update", "Remove"}},
        {"same", 3, false, {"Remove", "Reinstall", "No Action"}},
        {"new", 2, false, {"Install", "No Action"}},
        {"upd", 0, false, {"No Action", "No Action"}},
        {"new", 4, false, {"No Action"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.package) + " column " + std::to_string(c.column));
        // Refreshing drops the action left by the previous case, such as Remove after two clicks
        // on upd in column 2, so the sequence starts from No Action.
        view->refresh(true);
        for (const QString &expected : c.sequence) {
            click(item(c.package), c.column, c.twice);
            EXPECT_EQ(item(c.package)->text(4), expected);
            EXPECT_EQ(item(c.package)->actionString(), expected);
        }
    }

    view->refresh(true);
    // The cycle shrinks to this action and No Action, so Reinstall is no longer reached for same.
    view->setSingleAction(Item::Remove);
    click(item("same"), 3);
    EXPECT_EQ(item("same")->text(4), QStringLiteral("Remove"));
    click(item("same"), 3);
    EXPECT_EQ(item("same")->text(4), QStringLiteral("No Action"));
    click(item("new"), 3);
    EXPECT_EQ(item("new")->text(4), QStringLiteral("No Action")) << "nothing to remove";
    EXPECT_TRUE(world.questions.isEmpty());
}

TEST_F(PackageList, InstallCascadesToMissingDependencies)
{
    world.load({PackageWorld::package("alpha", "1.0", "title='Alpha' dependencies='beta'"),
                PackageWorld::package("beta", "1.0", "title='Beta' dependencies='gamma'"),
                PackageWorld::package("gamma", "1.0", "title='Gamma'")},
               {PackageWorld::package("beta", "1.0", "title='Beta'")});
    show();
    // beta is installed and left alone, but the search goes on through it: gamma, needed by beta
    // and missing, is planned along with alpha.
    view->install(item("alpha"));
    EXPECT_EQ(actions(), QStringLiteral("alpha=Install beta=No Action gamma=Install"));
    EXPECT_TRUE(world.questions.isEmpty());

    // Cancelling an install that another planned install needs asks; No keeps it.
    world.answers = {OmbrelDialog::No};
    // The question names Alpha, which needs gamma by way of beta; beta has no planned install and
    // is not listed.
    view->cancel(item("gamma"));
    ASSERT_EQ(world.questions.size(), 1);
    EXPECT_EQ(world.questions[0],
              QStringLiteral("Removing required package|You are cancelling the installation of the package \"Gamma\".\n"
                             "This package is required by the following packages you have selected to install:\n\n"
                             "  \"Alpha\"\n\nDo you want to cancel the installation of these packages as well?\n\n"
                             "Click Yes to cancel the installation of the dependent packages or click No continue "
                             "installation of package."));
    EXPECT_EQ(actions(), QStringLiteral("alpha=Install beta=No Action gamma=Install"));
    // The queued No is used up, so the question now gets the default Yes and alpha is cancelled
    // too.
    view->cancel(item("gamma"));
    EXPECT_EQ(actions(), QStringLiteral("alpha=No Action beta=No Action gamma=No Action"));
}

TEST_F(PackageList, RemoveAsksForInstalledDependees)
{
    world.load({}, {PackageWorld::package("alpha", "1.0", "title='Alpha' dependencies='beta'"),
                    PackageWorld::package("beta", "1.0", "title='Beta'")});
    show();
    world.answers = {OmbrelDialog::No};
    // No calls off the whole removal, beta's included. The second attempt gets the default Yes,
    // and both packages are planned.
    view->remove(item("beta"));
    ASSERT_EQ(world.questions.size(), 1);
    EXPECT_EQ(world.questions[0],
              QStringLiteral("Removing required package|You are removing the package \"Beta\".\nThis package is "
                             "required by the following installed packages:\n\n  \"Alpha\"\n\nDo you want to remove "
                             "these packages as well?\n\nClick Yes to remove the dependent packages or click No to "
                             "cancel removal of package."));
    EXPECT_EQ(actions(), QStringLiteral("alpha=No Action beta=No Action"));
    view->remove(item("beta"));
    EXPECT_EQ(actions(), QStringLiteral("alpha=Remove beta=Remove"));

    // Keeping Alpha while Beta goes is refused by the next question; No keeps Alpha's removal.
    world.questions.clear();
    world.answers = {OmbrelDialog::No};
    view->cancel(item("alpha"));
    ASSERT_EQ(world.questions.size(), 1);
    EXPECT_TRUE(world.questions[0].contains(QStringLiteral("You are cancelling the removal of the package \"Alpha\"")));
    EXPECT_EQ(actions(), QStringLiteral("alpha=Remove beta=Remove"));
}

TEST_F(PackageList, Filters)
{
    // old is replaced by newer and stays hidden until legacy packages are shown. The M3 of "plain
    // m3" below comes from the installed title of plain, as the available one lacks it.
    world.load({PackageWorld::package("armlib", "2.0", "title='ARM Cortex-M3 Library'"),
                PackageWorld::package("m3board", "1.0", "title='Board' dependencies='armlib'"),
                PackageWorld::package("plain", "1.0", "title='Plain'"),
                PackageWorld::package("old", "1.0", "title='Old'"),
                PackageWorld::package("newer", "1.0", "title='Newer' replaces='old'")},
               {PackageWorld::package("armlib", "1.0", "title='ARM Cortex-M3 Library'"),
                PackageWorld::package("plain", "1.0", "title='Plain M3'")});
    show();
    const struct
    {
        // Keys and values match regardless of case, but the blank in "Status: Installed" leaves no
        // match. "Title:arm" looks at the package itself and omits m3board. Plain words follow
        // direct links: m3board shows for "cortex m3" because its dependency armlib has both
        // words, while plain has M3 alone.
        const char *filter;
        QStringList shown;
    } cases[] = {
        {"", {"armlib", "m3board", "newer", "plain"}},
        {"status:update", {"armlib"}},
        {"Status: Installed", {}},
        {"Status:Installed", {"plain"}},
        {"Title:arm", {"armlib"}},
        {"type:", {"armlib", "m3board", "newer", "plain"}},
        {"action:no", {"armlib", "m3board", "newer", "plain"}},
        // Both words in one package: itself, a direct dependency or a direct dependee.
        {"cortex m3", {"armlib", "m3board"}},
        {"plain m3", {"plain"}},
        {"   ", {"armlib", "m3board", "newer", "plain"}},
        {"nothing-like-this", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        view->filterStringChanged(QString::fromLatin1(c.filter));
        EXPECT_EQ(visible(), c.shown);
    }
    // The last case hid all rows, so its filter is cleared before the status filter is tried.
    view->filterStringChanged(QString());
    // This filter takes in armlib, which has an update waiting; the typed "Status:Installed" above
    // left it out.
    view->setStatusFilter(PackageSystemPackageInfo::Installed);
    EXPECT_EQ(visible(), (QStringList{"armlib", "plain"})) << "an update is installed too";
    view->clearStatusFilter();
    view->setShowLegacyPackages(true);
    EXPECT_TRUE(visible().contains(QStringLiteral("old")));
    EXPECT_EQ(item("old")->text(0), QStringLiteral("Old (legacy)"));
    EXPECT_EQ(view->selectedItems().size(), 1u) << "the first visible row is selected";
}

TEST_F(PackageList, RefreshDropsPlansAndMenuFollowsSelection)
{
    world.load({PackageWorld::package("a", "2.0", "title='A'"), PackageWorld::package("b", "1.0", "title='B'")},
               {PackageWorld::package("a", "1.0", "title='A'")});
    show();
    const auto entries = [&] {
        std::unique_ptr<QMenu> menu(view->makeContextMenu());
        QStringList out;
        for (QAction *action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };
    // The menu follows the selection, so a row still selected from show() could add entries.
    view->clearSelection();
    item("b")->setSelected(true);
    EXPECT_EQ(entries(), (QStringList{"&Install Selected Packages", "-", "Select &All Packages", "Re&fresh Package List",
                                      "-", "&Manual Install"}));
    item("a")->setSelected(true);
    view->update(view->selectedItems());
    // The menu offers what at least one selected row allows: Install comes from b; Update, Remove
    // and Reinstall from a. Cancel appears now that an update is planned.
    EXPECT_EQ(entries(), (QStringList{"&Install Selected Packages", "&Update Selected Packages",
                                      "&Remove Selected Packages", "Re&install Selected Packages",
                                      "&Cancel Action for Selected Packages", "-", "Select &All Packages",
                                      "Re&fresh Package List", "-", "&Manual Install"}));
    EXPECT_FALSE(view->actionListIsEmpty());
    view->refresh(true);
    EXPECT_TRUE(view->actionListIsEmpty());
}

} // namespace
