// The project dialogs on a virtual display: arrow keys typed in the project-open search box
// move the list's selection and Return opens the chosen file; a double click on a dependency
// row of the project manager checks it and stores the dependency; typing a name into the New
// Project wizard keeps it over another template.
#include "ide/dialogs/NewProjectDialog.h"
#include "ide/dialogs/NewProjectTemplate.h"
#include "ide/dialogs/ProjectManagerDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/dialogs/tests/WizardFixture.h"

#include "ide/explorer/gui/PropertyListView.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace {

// Shows the dialog and waits until it is active, since focus and typed keys depend on that. A
// failed wait ends this helper, not the test that called it.
void showActive(QWidget &w)
{
    w.move(60, 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

using WizardsDisplay = WizardFixture;

TEST_F(WizardsDisplay, ArrowKeysInTheSearchBoxMoveTheSelectionAndReturnOpens)
{
    // The files must exist before the dialog is built on their folder. All three names contain
    // ".c", so the search text below keeps every row and the first becomes current.
    for (const char *name : {"alpha.c", "beta.c", "gamma.c"})
        dravo::test::writeFile(dir.filePath(QString::fromLatin1(name)), "x\n");
    ProjectOpenDialog d(nullptr, QDir(dir.path()));
    d.resize(600, 360);
    showActive(d);
    QLineEdit *search = d.searchBox()->lineEdit();
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClicks(search, QStringLiteral(".c"));
    ASSERT_EQ(d.listView()->topLevelItemCount(), 3);
    EXPECT_EQ(d.listView()->currentItem()->text(0).toStdString(), "alpha.c");
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(d.listView()->currentItem()->text(0).toStdString(), "beta.c");
    // Down goes on to gamma.c and Up comes back to beta.c, so both directions are tried and Return
    // has a row other than the first to open.
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(d.listView()->currentItem()->text(0).toStdString(), "beta.c");
    EXPECT_TRUE(search->hasFocus()) << "the keys went to the list, the focus stayed";
    EXPECT_EQ(search->text().toStdString(), ".c");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Comparing the whole list also shows that just one file was opened.
    EXPECT_EQ(services.opened, QStringList{QFileInfo(dir.filePath("beta.c")).absoluteFilePath()});
}

TEST_F(WizardsDisplay, DoubleClickingADependencyStoresIt)
{
    ProjectElement *solution = solutionWith({"app", "lib"});
    ProjectElement *app = projects->findProject(solution, QStringLiteral("app"));
    // The source is static and outlives the dialog, while the lambda holds a pointer from this
    // test. It is set back to null before the end.
    ProjectOutlineListView::setSelectedElementSource([app] { return app; });
    ProjectManagerDialog d(nullptr, app, true, ProjectManagerDialog::Dependencies);
    d.resize(700, 400);
    showActive(d);
    QTreeWidgetItem *lib = nullptr;
    // The iterator visits nested rows as well as top-level ones, so the depth of the row does not
    // matter. If it is missing, lib stays null and the assertion stops the test before the pointer
    // is used.
    for (QTreeWidgetItemIterator it(d.settingsList()); *it; ++it)
        if ((*it)->text(0) == u"lib")
            lib = *it;
    ASSERT_TRUE(lib);
    const QRect r = d.settingsList()->visualItemRect(lib);
    QTest::mouseDClick(d.settingsList()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTRY_VERIFY(OmbrelListViewItem::fromItem(lib)->isOn());
    // The dependency is in the project as soon as the row is checked, while the dialog is still
    // open.
    EXPECT_EQ(projects->specificSettingFor(app, projects->projectDependenciesClass(), QStringLiteral("Common"))
                  .toStdString(),
              "lib");
    // Rejecting the dialog has to take the stored dependency back, so the setting reads as empty
    // afterwards.
    d.reject();
    ProjectOutlineListView::setSelectedElementSource(nullptr);
    EXPECT_TRUE(projects->specificSettingFor(app, projects->projectDependenciesClass(), QStringLiteral("Common"))
                    .isEmpty());
}

TEST_F(WizardsDisplay, ATypedNameSurvivesAnotherTemplate)
{
    NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
    // Both templates share every text except the type, so they land in one group, as its two
    // children.
    for (const char *type : {"Executable", "Library"})
        w.addTemplate(new NewProjectTemplate(&w, QStringLiteral("Kit"), QStringLiteral("Brevane"),
                                             QStringLiteral("(Standard Projects)"), QStringLiteral("Brevane"),
                                             QString::fromLatin1(type), QString::fromLatin1(type), QPixmap()));
    showActive(w);
    // Choosing the category fills the template list, so this must come before the group is read
    // from it.
    for (QTreeWidgetItemIterator it(w.categoryTree()); *it; ++it)
        if ((*it)->text(0) == u"Kit")
            w.categoryTree()->setCurrentItem(*it);
    QTreeWidgetItem *group = w.templateListView()->topLevelItem(0);
    ASSERT_TRUE(group && group->childCount() == 2);
    w.templateListView()->setCurrentItem(group->child(0));
    // Choosing a template proposes a name made from its type and a number, and the focus moves to
    // the name field.
    EXPECT_EQ(w.nameEdit()->text().toStdString(), "Executable_1");
    QTRY_VERIFY(w.nameEdit()->hasFocus());
    // With the whole proposal selected, the typed name replaces it instead of being added to it.
    w.nameEdit()->selectAll();
    QTest::keyClicks(w.nameEdit(), QStringLiteral("blinky"));
    const QRect r = w.templateListView()->visualItemRect(group->child(1));
    QTest::mouseClick(w.templateListView()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    // Waits until the second template is really the current one. Without this, the name check
    // could pass simply because nothing had changed yet.
    QTRY_COMPARE(w.currentTemplate()->projectType(), QStringLiteral("Library"));
    EXPECT_EQ(w.nameEdit()->text().toStdString(), "blinky");
}

} // namespace
