// The project manager (dependencies, build order, configurations, per-view choices, the
// properties filter), the project-open dialog (narrowing against find, back and forward), the
// batch-build dialog and the project outline view, each inside the project-model transaction
// it opens.
#include "ide/dialogs/BatchBuildConfigurationsDialog.h"
#include "ide/dialogs/ProjectManagerDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/dialogs/tests/WizardFixture.h"

#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

using dravo::test::runTool;

// Adds to the wizard fixture short lookups in `projects` and searches over tree rows. The row
// searches return null when nothing matches, and the two listing helpers take a null parent as
// having no children, so a missing row shows up as a failed comparison instead of a crash.
class ProjectDialogsTest : public WizardFixture
{
protected:
    // The element source is static in ProjectOutlineListView and so outlives a test, while
    // select() stores a lambda holding a raw element pointer. This body runs before the base class
    // is torn down, so no later test starts with a pointer to this one's element.
    ~ProjectDialogsTest() override
    {
        ProjectOutlineListView::setSelectedElementSource(nullptr);
    }
    ProjectElement *project(const QString &name) { return projects->findProject(projects->solutionElement(), name); }
    // The result is one string of names joined by semicolons in stored order, such as "C;D;Gone",
    // so comparing it checks the build order as well as the membership.
    QString dependencies(const QString &name)
    {
        return projects->specificSettingFor(project(name), projects->projectDependenciesClass(), QStringLiteral("Common"));
    }
    // Goes through the whole tree from top to bottom, nested rows included, and compares column 0
    // exactly. When a text occurs twice, the upper row wins.
    static QTreeWidgetItem *row(QTreeWidget *view, const QString &text)
    {
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    // Finds the row by the identity of its element, whatever text the row shows. Rows that are no
    // ProjectItem are passed over.
    static QTreeWidgetItem *rowOf(QTreeWidget *view, ProjectElement *e)
    {
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            if (ProjectItem *p = ProjectItem::fromItem(*it); p && p->element() == e)
                return *it;
        return nullptr;
    }
    // Looks at direct children only and keeps the order of the rows. A child that is no
    // ProjectItem is left out, so the list can be shorter than childCount().
    static QStringList elementNames(QTreeWidgetItem *parent)
    {
        QStringList names;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (ProjectItem *p = ProjectItem::fromItem(parent->child(i)))
                names.append(p->element()->getName());
        return names;
    }
    // Unlike elementNames() this gives the text as displayed, which is what carries notes such as
    // "(would cause cycle)".
    static QStringList children(QTreeWidgetItem *parent)
    {
        QStringList texts;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            texts.append(parent->child(i)->text(0));
        return texts;
    }
    // The manager opened on the view with the element selected in the left list.
    void select(ProjectElement *e) { ProjectOutlineListView::setSelectedElementSource([e] { return e; }); }
};

// A dependency that would close a cycle is listed disabled and never stored; the order of the
// checked rows is the build order and Build Earlier/Later swap neighbours; Cancel undoes all.
TEST_F(ProjectDialogsTest, DependenciesKeepBuildOrderAndRefuseCycles)
{
    solutionWith({"A", "B", "C", "D"});
    // B already needs A, so letting A depend on B would close the cycle A, B, A.
    projects->setProperty(project("B"), QStringLiteral("project_dependencies"), QStringLiteral("Common"),
                          QStringLiteral("A"), false);
    // C and D stand in build order. Gone names no project of this solution and is there to show
    // what happens to an unknown name on display and on saving.
    projects->setProperty(project("A"), QStringLiteral("project_dependencies"), QStringLiteral("Common"),
                          QStringLiteral("C;D;Gone"), false);
    select(project("A"));
    {
        // The dialog has a block of its own, so the check at the end of the test reads the setting
        // after the dialog and its transaction are finished.
        ProjectManagerDialog d(nullptr, project("A"), true, ProjectManagerDialog::Dependencies);
        ASSERT_EQ(d.element(), project("A"));
        QTreeWidgetItem *top = row(d.settingsList(), QStringLiteral("Project Dependencies"));
        ASSERT_TRUE(top);
        // The checked rows come first in stored order, then the remaining projects. A itself has
        // no row, nor has Gone.
        EXPECT_EQ(children(top).join('|').toStdString(), "C|D|B (would cause cycle)");
        QTreeWidgetItem *cycle = row(d.settingsList(), QStringLiteral("B (would cause cycle)"));
        EXPECT_TRUE(cycle->isDisabled());
        // Calling the handler directly gets past the disabled row, which would take no mouse
        // click. The handler itself therefore has to refuse the toggle.
        d.doubleClicked(cycle);
        EXPECT_FALSE(OmbrelListViewItem::fromItem(cycle)->isOn());
        EXPECT_EQ(dependencies("A").toStdString(), "C;D;Gone") << "nothing stored while nothing changed";

        // The two buttons depend on the place of the current row among the dependencies: C is
        // first of two and can only go later.
        d.settingsList()->setCurrentItem(row(d.settingsList(), QStringLiteral("C")));
        EXPECT_FALSE(d.buildEarlierButton()->isEnabled()) << "the first dependency";
        EXPECT_TRUE(d.buildLaterButton()->isEnabled());
        d.settingsList()->setCurrentItem(row(d.settingsList(), QStringLiteral("D")));
        EXPECT_TRUE(d.buildEarlierButton()->isEnabled());
        // D changes places with C above it, so the rows go from C, D to D, C. The setting is then
        // written from the rows, and since Gone has no row it disappears from the string.
        d.buildEarlier();
        EXPECT_EQ(dependencies("A").toStdString(), "D;C") << "the unknown name is dropped when saving";
        EXPECT_EQ(children(top).join('|').toStdString(), "D|C|B (would cause cycle)");
        // The double click unchecks C, and the new value is stored at once, inside the dialog's
        // transaction.
        d.doubleClicked(row(d.settingsList(), QStringLiteral("C")));
        EXPECT_EQ(dependencies("A").toStdString(), "D");
        // What the build engine makes of it: D before A, C no longer needed.
        QStringList order;
        // The list starts with what must be built first and ends with the project asked for. B
        // does not appear, because it needs A and not the other way round.
        for (ProjectElement *p : projects->buildOrder(project("A"), QStringLiteral("Common")))
            order.append(p->getName());
        EXPECT_EQ(order.join(' ').toStdString(), "D A");
        d.reject();
    }
    // The original string comes back whole, Gone included, although the dialog had stored two
    // different values in between.
    EXPECT_EQ(dependencies("A").toStdString(), "C;D;Gone") << "Cancel rolls the edits back";
}

// New configurations live in the dialog's transaction and vanish on Cancel, but a deletion commits
// that transaction with whatever it holds so far. The first dialog cancels without a deletion, the
// second creates, deletes and then cancels.
TEST_F(ProjectDialogsTest, DeletingAConfigurationSurvivesCancelAndOtherEditsDoNot)
{
    ProjectElement *solution = solutionWith({"app"});
    projects->createConfiguration(solution, QStringLiteral("Debug"));
    projects->createConfiguration(solution, QStringLiteral("Release"));
    QStringList answers;
    // Takes the place of the name prompt: each question uses up one queued answer, and a question
    // with none queued returns false and leaves `answer` alone.
    ProjectManagerDialog::setNameQuestion([&](QWidget *, const QString &, QString &answer) {
        if (answers.isEmpty())
            return false;
        answer = answers.takeFirst();
        return true;
    });
    // Each confirmation is answered with yes, so the deletion below does not wait for a user.
    ProjectManagerDialog::setConfirmation([](QWidget *, const QString &, const QString &) { return true; });
    select(solution);
    {
        ProjectManagerDialog d(nullptr, solution, true, ProjectManagerDialog::Configurations);
        // The name is tidied before use: blanks at both ends go and inner runs shrink to one,
        // which turns "  Temp   Build " into "Temp Build".
        answers = {QStringLiteral("  Temp   Build ")};
        d.newPublicConfiguration();
        EXPECT_TRUE(projects->findConfiguration(solution, QStringLiteral("Temp Build")));
        d.reject();
    }
    EXPECT_FALSE(projects->findConfiguration(solution, QStringLiteral("Temp Build"))) << "Cancel without a deletion";
    {
        ProjectManagerDialog d(nullptr, solution, true, ProjectManagerDialog::Configurations);
        answers = {QStringLiteral("Extra")};
        // A private configuration is an ordinary one with the attribute hidden set to "Yes", as
        // the end of the test checks. That attribute keeps it out of the left list.
        d.newPrivateConfiguration();
        ASSERT_TRUE(projects->findConfiguration(solution, QStringLiteral("Extra")));
        EXPECT_TRUE(row(d.settingsList(), QStringLiteral("Extra"))) << "listed under Private Configurations";
        EXPECT_FALSE(rowOf(d.leftList(), projects->findConfiguration(solution, QStringLiteral("Extra"))))
            << "private configurations are not on the left";
        // Deleting acts on the current row of the settings list, so Release has to be made current
        // first.
        d.settingsList()->setCurrentItem(row(d.settingsList(), QStringLiteral("Release")));
        EXPECT_TRUE(d.deleteButton()->isEnabled());
        // This commits the creation of Extra together with the removal of Release. The reject()
        // that follows finds neither of them left to undo.
        d.deleteConfiguration();
        EXPECT_FALSE(projects->findConfiguration(solution, QStringLiteral("Release")));
        d.reject();
    }
    EXPECT_FALSE(projects->findConfiguration(solution, QStringLiteral("Release"))) << "the deletion commits at once";
    // Extra is looked up afresh once the dialog is gone, so the check sees what the project model
    // really kept.
    ProjectElement *extra = projects->findConfiguration(solution, QStringLiteral("Extra"));
    ASSERT_TRUE(extra) << "with every edit made before it";
    EXPECT_EQ(extra->attribute(QStringLiteral("hidden")).toStdString(), "Yes");
    // The callback refers to the local `answers`, so it has to be taken out before this test
    // returns.
    ProjectManagerDialog::setNameQuestion(nullptr);
}

// Changes both choosers in one view, visits another and comes back, expecting the choices as they
// were left. The header clicks at the end drive the same grouping chooser.
TEST_F(ProjectDialogsTest, EachViewKeepsItsGroupingAndFilter)
{
    ProjectElement *solution = solutionWith({"app"});
    select(solution);
    ProjectManagerDialog d(nullptr, solution, true, ProjectManagerDialog::Properties);
    EXPECT_EQ(d.groupingChooser()->currentText().toStdString(), "Categorize");
    EXPECT_EQ(d.filterChooser()->currentText().toStdString(), "All");
    // Index 0 is "Flat" in one chooser and "Local" in the other. Both differ from the starting
    // values, so a view that fell back to its defaults on return would be noticed.
    d.groupingChooser()->setCurrentIndex(0);
    d.filterChooser()->setCurrentIndex(0);
    // The chooser has to show the new view before viewChanged() runs, hence this order here and on
    // the way back.
    d.viewChooser()->setCurrentIndex(ProjectManagerDialog::Macros);
    d.viewChanged();
    EXPECT_TRUE(row(d.settingsList(), QStringLiteral("System Macros")));
    d.viewChooser()->setCurrentIndex(ProjectManagerDialog::Properties);
    d.viewChanged();
    EXPECT_EQ(d.groupingChooser()->currentText().toStdString(), "Flat");
    EXPECT_EQ(d.filterChooser()->currentText().toStdString(), "Local");
    // A click on the first column switches between Flat and Categorize, and a click on the
    // configuration column groups by configuration. Coming from Configuration, the first column
    // leads to Flat, not to Categorize.
    d.headerClicked(0);
    EXPECT_EQ(d.groupingChooser()->currentText().toStdString(), "Categorize");
    d.headerClicked(ProjectManagerDialog::configurationColumn);
    EXPECT_EQ(d.groupingChooser()->currentText().toStdString(), "Configuration");
    d.headerClicked(0);
    EXPECT_EQ(d.groupingChooser()->currentText().toStdString(), "Flat");
}

// "Local" lists only what is set on the element itself (bold when set in the displayed
// configuration); only "All" lists defaults, grouped under "Default Options".
TEST_F(ProjectDialogsTest, PropertiesFilterByOrigin)
{
    // One value is set on the project and one on the solution above it. Seen from app, that gives
    // an own value, an inherited one and many defaults, one kind for each filter to tell apart.
    ProjectElement *solution = solutionWith({"app"});
    projects->setProperty(project("app"), QStringLiteral("gcc_optimization_level"), QStringLiteral("Common"),
                          QStringLiteral("Level 2"), false);
    projects->setProperty(solution, QStringLiteral("c_preprocessor_definitions"), QStringLiteral("Common"),
                          QStringLiteral("FROM_SOLUTION"), false);
    // The displayed configuration is the one both values are set in, which is what the check for
    // bold rows rests on.
    services.configuration = QStringLiteral("Common");
    select(project("app"));
    ProjectManagerDialog d(nullptr, project("app"), true, ProjectManagerDialog::Properties);
    // The current row on the left decides which element the properties belong to, so the test
    // makes sure it is app before reading any origins.
    d.leftList()->setCurrentItem(rowOf(d.leftList(), project("app")));
    ASSERT_EQ(d.element(), project("app"));
    // Collects the distinct origins of the property rows and the titles of the bold ones. Group
    // rows are skipped since they are no PropertyListViewItem, and an empty origin stands for a
    // default.
    auto origins = [&] {
        QSet<QString> seen;
        QStringList bold;
        for (QTreeWidgetItemIterator it(d.settingsList()); *it; ++it)
            if (auto *p = PropertyListViewItem::fromItem(*it)) {
                seen.insert(p->text(ProjectManagerDialog::inheritedFromColumn));
                if (p->bold())
                    bold.append(p->text(0));
            }
        return std::make_pair(seen, bold);
    };
    // Each round sets the choosers first and then calls refreshView(), so that origins() reads
    // rows built from the new choice.
    d.groupingChooser()->setCurrentIndex(0);
    d.filterChooser()->setCurrentIndex(0);
    d.refreshView();
    auto [local, bold] = origins();
    EXPECT_EQ(local, (QSet<QString>{"Project 'app'"}));
    EXPECT_FALSE(bold.isEmpty()) << "set right here";
    // The middle filter adds inherited values to the local ones. The absence of an empty origin
    // shows that defaults are still kept out.
    d.filterChooser()->setCurrentIndex(1);
    d.refreshView();
    EXPECT_TRUE(origins().first.contains(QStringLiteral("Solution 's'")));
    EXPECT_FALSE(origins().first.contains(QString()));
    // Index 2 of the filter is "All". With grouping index 2 the rows are gathered under their
    // origin, which gives the defaults a top-level row of their own.
    d.filterChooser()->setCurrentIndex(2);
    d.groupingChooser()->setCurrentIndex(2);
    d.refreshView();
    EXPECT_TRUE(origins().first.contains(QString())) << "defaults under All";
    QTreeWidgetItem *defaults = row(d.settingsList(), QStringLiteral("Default Options"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(d.settingsList()->indexOfTopLevelItem(defaults), d.settingsList()->topLevelItemCount() - 1)
        << "after the origin groups";
}

// A click is stored at once inside the dialog's transaction, and the closing button decides
// whether it stays.
TEST_F(ProjectDialogsTest, BatchBuildStoresOnlyClickedChangesAndOnlyOnOk)
{
    ProjectElement *solution = solutionWith({"app"});
    projects->createConfiguration(solution, QStringLiteral("Debug"));
    projects->createConfiguration(solution, QStringLiteral("Release"));
    // Cancel has to come first: both rounds share one solution, and each begins by checking that
    // app has no batch-build attribute. After an OK round that attribute would be there.
    for (const bool ok : {false, true}) {
        BatchBuildConfigurationsDialog d;
        ASSERT_EQ(d.projectsList()->topLevelItemCount(), 1);
        EXPECT_TRUE(d.projectsList()->topLevelItem(0)->isExpanded());
        // The solution's row starts current: its configurations show before any click.
        EXPECT_EQ(d.projectsList()->currentItem(), d.projectsList()->topLevelItem(0));
        EXPECT_EQ(d.configurationsList()->topLevelItemCount(), 2);
        // Making another project current refills the configurations list. Common is not among the
        // rows, though the setting itself is kept under Common.
        d.projectsList()->setCurrentItem(rowOf(d.projectsList(), project("app")));
        QStringList listed;
        for (int i = 0; i < d.configurationsList()->topLevelItemCount(); ++i)
            listed.append(d.configurationsList()->topLevelItem(i)->text(0));
        EXPECT_EQ(listed.join('|').toStdString(), "Debug|Release");
        // Giving rows their check marks changes the items just as a click does, so the dialog has
        // to tell its own filling from the user's change.
        EXPECT_FALSE(project("app")->getConfigurationElement(QStringLiteral("Common"))
                         ->hasAttribute(QStringLiteral("batch_build_configurations")))
            << "filling stores nothing";
        // Row 1 is Release, as the listing above has just shown. The model already reports it
        // before the dialog is closed.
        d.configurationsList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(projects->getBatchBuildConfigurations(project("app"), QStringLiteral("Common")),
                  QStringList{QStringLiteral("Release")});
        ok ? d.accept() : d.reject();
        EXPECT_EQ(projects->getBatchBuildConfigurations(project("app"), QStringLiteral("Common")).join('|').toStdString(),
                  ok ? "Release" : "");
    }
}

// Fills the fixture's folder with a small set of files before each test and offers two sorted
// listings, one from the dialog and one from the find tool, that can be compared as they are.
class ProjectOpenTest : public ProjectDialogsTest
{
protected:
    ProjectOpenTest()
    {
        // The names are picked for their edges: domain.h has "main" in the middle, Makefile and
        // readme have no extension, and x.c.bak has two dots, of which only the last starts its
        // extension.
        for (const char *name : {"main.c", "main.cpp", "domain.h", "readme", "Makefile", "mainly.s", "x.c.bak"})
            dravo::test::writeFile(dir.filePath(QString::fromLatin1(name)), "x\n");
        // mkpath() creates sub on the way to deeper, so the file in sub can only be written after
        // it.
        QDir().mkpath(dir.filePath("sub/deeper"));
        dravo::test::writeFile(dir.filePath("sub/inner.c"), "x\n");
    }
    // Sorted because find promises no order of its own. The order of the rows in the dialog is
    // therefore not checked here.
    static QStringList listed(ProjectOpenDialog &d)
    {
        QStringList names;
        for (int i = 0; i < d.listView()->topLevelItemCount(); ++i)
            names.append(d.listView()->topLevelItem(i)->text(0));
        names.sort();
        return names;
    }
    // What find lists for the same narrowing: files and directories directly in the folder whose
    // name matches the pattern, case ignored.
    QStringList found(const QString &pattern)
    {
        // The lower depth limit leaves out the folder itself and the upper one keeps out what lies
        // in sub. The doubled backslash passes a backslash and an n to find, whose -printf turns
        // them into a line break.
        const auto r = runTool(QStringLiteral("find"), {dir.path(), QStringLiteral("-mindepth"), QStringLiteral("1"),
                                                       QStringLiteral("-maxdepth"), QStringLiteral("1"),
                                                       QStringLiteral("-iname"), pattern, QStringLiteral("-printf"),
                                                       QStringLiteral("%f\\n")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Skipping empty parts drops the piece after the last line break, and makes a search
        // without matches an empty list, not a list with one empty name.
        QStringList names = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
};

// A typed extension part narrows by the entry's extension as a prefix, so "main.c" lists
// main.c and main.cpp; the name part is a substring of the name. find -iname is the oracle.
TEST_F(ProjectOpenTest, NarrowsByNameAndExtensionPrefix)
{
    ProjectOpenDialog d(nullptr, QDir(dir.path()));
    struct Case
    {
        // What goes into the search box, next to the pattern that asks find for the same entries.
        const char *typed;
        const char *findPattern;
    };
    // "main.c" becomes "*main*.c*" and finds main.c and main.cpp, while "MAIN.CP" leaves only
    // main.cpp. A directory typed in front is not used for narrowing, so "sub/main.s" finds
    // mainly.s in the folder shown, and blanks around the text are ignored.
    const Case cases[] = {
        {"", "*"},
        {"ma", "*ma*"},
        {"main.c", "*main*.c*"},
        {"MAIN.CP", "*main*.cp*"},
        {".h", "*.h*"},
        {"sub/main.s", "*main*.s*"},
        {"  read  ", "*read*"},
        {"nothing.z", "*nothing*.z*"},
    };
    for (const Case &c : cases) {
        d.searchBox()->lineEdit()->setText(QString::fromLatin1(c.typed));
        // find's pattern reaches past the last dot; the list compares the last extension only.
        QStringList expected = found(QString::fromLatin1(c.findPattern));
        // Once an extension is typed, sub has none to compare and x.c.bak counts as bak. For ".c",
        // say, find would still report x.c.bak through its inner dot.
        if (QByteArray(c.typed).contains('.')) {
            expected.removeAll(QStringLiteral("x.c.bak"));
            expected.removeAll(QStringLiteral("sub"));
        }
        EXPECT_EQ(listed(d).join(' ').toStdString(), expected.join(' ').toStdString()) << c.typed;
        // OK needs something to open: "nothing.z" matches no entry and has to leave the button
        // disabled.
        EXPECT_EQ(d.okButton()->isEnabled(), !expected.isEmpty()) << c.typed;
    }
    // domain.h contains "mai" too, so this shows that the row made current is one that begins with
    // the typed text and not just one that matches.
    d.searchBox()->lineEdit()->setText(QStringLiteral("mai"));
    ASSERT_TRUE(d.listView()->currentItem());
    EXPECT_TRUE(d.listView()->currentItem()->text(0).startsWith(u"mai"));
}

// Walks from the folder into sub, back and forward again, and finally opens a file there. Back and
// forward are enabled only while the history has a step in that direction.
TEST_F(ProjectOpenTest, BackAndForwardFollowTheStoresHistory)
{
    ProjectOpenDialog d(nullptr, QDir(dir.path()));
    EXPECT_FALSE(d.backButton()->isEnabled());
    EXPECT_FALSE(d.forwardButton()->isEnabled());
    // Narrowing to "sub" leaves the directory as the only row, so openFile() acts on it.
    d.searchBox()->lineEdit()->setText(QStringLiteral("sub"));
    d.openFile();
    EXPECT_EQ(d.result(), 0) << "a directory is entered, the dialog stays";
    // Neither entry of sub has "sub" in its name, so the text must be cleared to see the whole
    // folder.
    d.searchBox()->lineEdit()->clear();
    EXPECT_EQ(listed(d).join(' ').toStdString(), "deeper inner.c");
    EXPECT_TRUE(d.backButton()->isEnabled());
    d.backButton()->click();
    EXPECT_TRUE(listed(d).contains(QStringLiteral("main.c")));
    EXPECT_TRUE(d.forwardButton()->isEnabled());
    // One step back reaches the start of the history, so only forward is left.
    EXPECT_FALSE(d.backButton()->isEnabled());
    d.forwardButton()->click();
    EXPECT_EQ(listed(d).join(' ').toStdString(), "deeper inner.c");
    d.searchBox()->lineEdit()->setText(QStringLiteral("inner"));
    // This time the chosen row is a file: the dialog accepts and hands the absolute path to the
    // services.
    d.openFile();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(services.opened, QStringList{QFileInfo(dir.filePath("sub/inner.c")).absoluteFilePath()});
}

TEST_F(ProjectOpenTest, AHugePlaceEndsTheListWithANoteOfTheRest)
{
    QTemporaryDir big;
    // Three files more than the list may show. The padding to five digits makes the order by name
    // the order by number, and each QFile is a temporary that closes at the end of its statement,
    // so the files are not all open together.
    for (int i = 0; i < ProjectOpenDialog::maxRows + 3; ++i)
        QFile(big.filePath(QStringLiteral("f%1.c").arg(i, 5, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
    ProjectOpenDialog d(nullptr, QDir(big.path()));
    d.searchBox()->lineEdit()->setText(QStringLiteral("f"));
    ASSERT_EQ(d.listView()->topLevelItemCount(), ProjectOpenDialog::maxRows + 1);
    // The note takes the one row after the last file shown. It is disabled so that it cannot be
    // chosen like a file.
    QTreeWidgetItem *note = d.listView()->topLevelItem(ProjectOpenDialog::maxRows);
    EXPECT_EQ(note->text(0).toStdString(), "(3 more: type to narrow the list)");
    EXPECT_TRUE(note->isDisabled());
    EXPECT_EQ(d.listView()->topLevelItem(0)->text(0).toStdString(), "f00000.c") << "the first in order";
    // The files run up to number maxRows + 2, so f05002.c exists only while maxRows is at least
    // 5000. At exactly 5000 it is the last file, outside the rows shown before, and narrowing must
    // still reach it.
    d.searchBox()->lineEdit()->setText(QStringLiteral("f05002"));
    ASSERT_EQ(d.listView()->topLevelItemCount(), 1);
    EXPECT_EQ(d.listView()->topLevelItem(0)->text(0).toStdString(), "f05002.c");
}

// The places on offer are settled when a dialog is built, so one is built before the solution
// exists and another after. placeButton() gives null for a place that is not offered.
TEST_F(ProjectOpenTest, PlacesOfTheSolutionOnlyWithASolution)
{
    {
        ProjectOpenDialog d(nullptr, QDir(dir.path()));
        EXPECT_FALSE(d.placeButton(QStringLiteral("Files in Solution")));
        EXPECT_FALSE(d.placeButton(QStringLiteral("Files in Project")));
        EXPECT_TRUE(d.placeButton(QStringLiteral("Computer")));
    }
    solutionWith({"app"});
    ProjectOpenDialog d(nullptr, QDir(dir.path()));
    EXPECT_TRUE(d.placeButton(QStringLiteral("Files in Solution")));
    EXPECT_TRUE(d.placeButton(QStringLiteral("Files in Project")));
}

// Populating twice must leave one solution row, whereas addConfigurations() adds rows without
// looking for existing ones. The filter passed in decides which kinds of element get a row.
TEST_F(ProjectDialogsTest, OutlineViewReusesRowsAndListsConfigurationsButCommon)
{
    ProjectElement *solution = solutionWith({"one", "two"});
    projects->createConfiguration(solution, QStringLiteral("Debug"));
    // The hidden attribute alone makes Secret private: showPublicConfigurations leaves it out and
    // showConfigurations includes it.
    projects->createConfiguration(solution, QStringLiteral("Secret"))->setAttribute(QStringLiteral("hidden"),
                                                                                   QStringLiteral("Yes"));
    ProjectOutlineListView view;
    view.populate(&ProjectOutlineListView::showAll);
    view.populate(&ProjectOutlineListView::showAll);
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(elementNames(view.topLevelItem(0)).join('|').toStdString(), "one|two");
    // The rows are cleared before each change of filter, so those of the previous filter cannot
    // count in the next check.
    view.clear();
    view.populate(&ProjectOutlineListView::showPublicConfigurations);
    EXPECT_EQ(elementNames(view.topLevelItem(0)).join('|').toStdString(), "Debug");
    view.addConfigurations(view.topLevelItem(0), solution, &ProjectOutlineListView::showConfigurations);
    EXPECT_EQ(elementNames(view.topLevelItem(0)).join('|').toStdString(), "Debug|Debug|Secret")
        << "each call adds its rows anew; Common never";
    view.clear();
    view.populate(&ProjectOutlineListView::showProjects);
    EXPECT_EQ(view.topLevelItemCount(), 2) << "without the solution's row its projects are top-level rows";
    EXPECT_EQ(ProjectOutlineListView::propertiesFolderName(project("one")).toStdString(), "Project Properties");
}

} // namespace
