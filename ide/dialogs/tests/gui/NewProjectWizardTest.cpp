// The New Project wizard: its category tree and template list, the names it proposes, the one
// project-model transaction it works in (rolled back by Cancel and by going back), and the
// project it makes from each executable template, which dravobuild builds and the simulator
// runs through dravoload -serve.
#include "ide/dialogs/NewDomProjectTemplate.h"
#include "ide/dialogs/NewProjectDialog.h"
#include "ide/dialogs/NewProjectTemplate.h"
#include "ide/dialogs/tests/WizardFixture.h"

#include "buildsystem/BuildSystem.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace {

using dravo::test::runTool;

// Drives NewProjectDialog from code and checks the result in the dialog's widgets, in the project
// model behind projects and in the calls that services recorded. A test fills the dialog with
// addCannedProjects or addTemplate, selects a category and a template through pick, and goes on
// with startProjectCreation, the buttons or accept. Selecting a template proposes a name and a
// location, so typed text that is meant to replace them comes after pick. projects, services, dir
// and solutionWith come from WizardFixture, and the solution in projects outlives the dialog
// unless the dialog rolls it back or the test closes it.
const QString installedTemplates = QStringLiteral(DRAVO_BINARY_DIR "/targets/project_templates.xml");

class NewProjectWizardTest : public WizardFixture
{
protected:
    // Compares column 0 exactly over the whole tree, child rows as well as top-level ones. If two
    // rows have the same text, the first in tree order wins; nullptr means that no row has it.
    static QTreeWidgetItem *category(NewProjectDialog &w, const QString &text)
    {
        for (QTreeWidgetItemIterator it(w.categoryTree()); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    // Picks the category, then the first template of the project type in it.
    static bool pick(NewProjectDialog &w, const QString &categoryText, const QString &type)
    {
        QTreeWidgetItem *c = category(w, categoryText);
        if (!c)
            return false;
        // The category has to become current before the list is read, because the list shows the
        // templates of the current category.
        w.categoryTree()->setCurrentItem(c);
        for (QTreeWidgetItemIterator it(w.templateListView()); *it; ++it) {
            // The cast gives null for a row of another class, so only rows that carry a template
            // are asked for their project type.
            auto *row = dynamic_cast<NewProjectItem *>(*it);
            if (row && row->projectTemplate()->projectType() == type) {
                w.templateListView()->setCurrentItem(row);
                return true;
            }
        }
        return false;
    }
    // As the user types them (the location without its completion list).
    static void useLocation(NewProjectDialog &w, const QString &path)
    {
        // Setting the text from code does not make a QLineEdit emit textEdited, which is kept for
        // changes by the user. The next line therefore emits it by hand, or a listener for user
        // edits would hear nothing.
        w.locationEdit()->setCurrentText(path);
        emit w.locationEdit()->lineEdit()->textEdited(path);
    }
    static void typeName(NewProjectDialog &w, const QString &name)
    {
        // With everything selected the first key replaces the proposed name: typing app over
        // Executable_1 gives app, not Executable_1app. The key events also make the line edit emit
        // textEdited by itself.
        w.nameEdit()->selectAll();
        QTest::keyClicks(w.nameEdit(), name);
    }
};

TEST_F(NewProjectWizardTest, CategoryTreeReadsStandardBoardsManufacturersGeneric)
{
    // The second argument is the solution to add to, so it is null in CreateSolution mode.
    NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
    w.addCannedProjects(installedTemplates);
    w.addTemplate(new NewEmptyProjectTemplate(&w, QStringLiteral("Staging Project"), QStringLiteral("Staging"),
                                              QStringLiteral("copies files")));
    w.addTemplate(new NewProjectTemplate(&w, QStringLiteral("Plain"), QStringLiteral("Brevane"),
                                         QStringLiteral("(Standard Projects)"), QStringLiteral("Brevane"),
                                         QStringLiteral("Executable"), QStringLiteral("plain"), QPixmap()));
    // This template's third and fourth texts are the ones looked up below: EK has to appear under
    // Boards and Luminary under Manufacturers.
    w.addTemplate(new NewProjectTemplate(&w, QStringLiteral("Cortex-M3"), QStringLiteral("ARM"), QStringLiteral("EK"),
                                         QStringLiteral("Luminary"), QStringLiteral("Executable"),
                                         QStringLiteral("board"), QPixmap()));
    QStringList tops;
    // Sorting must not fall back to the alphabet, which would give Boards, Generic, Manufacturers,
    // Standard. The expected order holds only if the rows compare by a rank of their own.
    w.categoryTree()->sortItems(0, Qt::AscendingOrder);
    for (int i = 0; i < w.categoryTree()->topLevelItemCount(); ++i)
        tops.append(w.categoryTree()->topLevelItem(i)->text(0));
    EXPECT_EQ(tops, (QStringList{"Standard", "Boards", "Manufacturers", "Generic"}));
    int arm = 0;
    // The iterator visits every level, so a second ARM row would be counted wherever it stood.
    // Each comparison adds 0 or 1.
    for (QTreeWidgetItemIterator it(w.categoryTree()); *it; ++it)
        arm += (*it)->text(0) == u"ARM";
    EXPECT_EQ(arm, 1) << "a board template and processor-only templates of one maker list it once";
    ASSERT_TRUE(category(w, QStringLiteral("Plain")));
    EXPECT_EQ(category(w, QStringLiteral("Plain"))->parent()->text(0), "Standard");
    EXPECT_EQ(category(w, QStringLiteral("EK"))->parent()->text(0), "Boards");
    EXPECT_EQ(category(w, QStringLiteral("Luminary"))->parent()->text(0), "Manufacturers");
    EXPECT_EQ(category(w, QStringLiteral("Generic Cortex-M3"))->parent()->text(0), "Generic");

    // A category whose templates share board and maker shows one group row above them all;
    // with sort column 2 the list is flat.
    w.categoryTree()->setCurrentItem(category(w, QStringLiteral("Generic Cortex-M3")));
    // Fatal on purpose, since the next lines use topLevelItem(0) without testing it.
    ASSERT_EQ(w.templateListView()->topLevelItemCount(), 1);
    EXPECT_EQ(w.templateListView()->topLevelItem(0)->text(0), "Generic Cortex-M3\tGeneric");
    // Read before the header click, which removes the group row: one row with n children turns
    // into n top-level rows.
    const int templates = w.templateListView()->topLevelItem(0)->childCount();
    EXPECT_GE(templates, 3);
    w.projectHeaderClicked(2);
    EXPECT_EQ(w.templateListView()->topLevelItemCount(), templates);
}

TEST_F(NewProjectWizardTest, ProposesTheFirstFreeNameOfTheProjectType)
{
    struct Case
    {
        QString type;
        QStringList existing;
        QString expected;
    };
    // The proposal takes the lowest free number from 1 up, not one more than the highest: with 1,
    // 2 and 4 taken it is 3. Characters are replaced one by one, a space by an underscore and a
    // plus by p, so "C++ Kit + More" becomes Cpp_Kit_p_More before _1 is added.
    const Case cases[] = {
        {"Executable", {}, "Executable_1"},
        {"Executable", {"Executable_1"}, "Executable_2"},
        {"Executable", {"Executable_1", "Executable_2", "Executable_4"}, "Executable_3"},
        {"Externally Built Executable", {}, "Externally_Built_Executable_1"},
        {"C++ Kit + More", {}, "Cpp_Kit_p_More_1"},
    };
    for (const Case &c : cases) {
        ProjectElement *solution = solutionWith(c.existing);
        NewProjectDialog w(nullptr, solution, NewProjectDialog::AddToSolution);
        w.addTemplate(new NewProjectTemplate(&w, QStringLiteral("Kit"), QStringLiteral("Brevane"),
                                             QStringLiteral("(Standard Projects)"), QStringLiteral("Brevane"), c.type,
                                             QStringLiteral("d"), QPixmap()));
        // A standard template is listed under its first text, so Kit is the category here while
        // the project type changes with the case.
        ASSERT_TRUE(pick(w, QStringLiteral("Kit"), c.type));
        EXPECT_EQ(w.nameEdit()->text(), c.expected) << c.type.toStdString();
        // A folder of the project's own name beside the solution file.
        EXPECT_EQ(w.location(), QFileInfo(dir.filePath("s.wzp")).absolutePath() + "/" + c.expected);
        // Each case needs a solution of its own, or names from an earlier case would count as
        // taken.
        projects->closeSolution();
    }
}

TEST_F(NewProjectWizardTest, TypedNameAndLocationSurviveAnotherTemplate)
{
    NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
    w.addCannedProjects(installedTemplates);
    ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Executable")));
    // Shows that a proposal was in the box first, so the name found later really is the typed one.
    EXPECT_EQ(w.nameEdit()->text(), "Executable_1");
    typeName(w, QStringLiteral("blinky"));
    useLocation(w, dir.filePath("here"));
    // Had nothing been typed, this selection would propose a name made from the new type, Library,
    // in place of the old one.
    ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Library")));
    EXPECT_EQ(w.nameEdit()->text().toStdString(), "blinky");
    EXPECT_EQ(w.location().toStdString(), dir.filePath("here").toStdString());
}

// Cancel after the template page has made the solution and project leaves the model as it was:
// the transaction is rolled back, and a solution the wizard made is closed.
TEST_F(NewProjectWizardTest, CancelRollsTheCreationBack)
{
    {
        NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
        w.addCannedProjects(installedTemplates);
        ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Executable")));
        useLocation(w, dir.path());
        // This makes the solution and project at once, long before the wizard finishes. The
        // haveSolution check confirms it, as a rollback of nothing would pass too.
        ASSERT_TRUE(w.startProjectCreation());
        ASSERT_TRUE(projects->haveSolution());
        w.reject();
        EXPECT_FALSE(projects->haveSolution()) << "the solution the wizard made is closed again";
    }
    ProjectElement *solution = solutionWith({QStringLiteral("kept")});
    // The state is copied before the dialog exists, and the same call with the same arguments is
    // repeated after the reject so that the two lists can be compared.
    const QStringList before = projects->configurations(solution, 7);
    const int children = solution->numProjectElements();
    {
        NewProjectDialog w(nullptr, solution, NewProjectDialog::AddToSolution);
        w.addCannedProjects(installedTemplates);
        ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Executable")));
        ASSERT_TRUE(w.startProjectCreation());
        // The project has to be in the model at this point, otherwise its absence after reject
        // would prove nothing.
        EXPECT_TRUE(projects->findProject(solution, QStringLiteral("Executable_1")));
        w.reject();
    }
    ASSERT_TRUE(projects->haveSolution());
    // This solution was open before the wizard, so unlike the one above it must stay open. The
    // pointers are compared: it has to be the same element, not a rebuilt copy.
    EXPECT_EQ(projects->solutionElement(), solution);
    EXPECT_FALSE(projects->findProject(solution, QStringLiteral("Executable_1")));
    EXPECT_EQ(solution->numProjectElements(), children);
    EXPECT_EQ(projects->configurations(solution, 7), before) << "Debug and Release made for the project are gone";
}

TEST_F(NewProjectWizardTest, GoingBackAndForwardLeavesOneProject)
{
    ProjectElement *solution = solutionWith({});
    NewProjectDialog w(nullptr, solution, NewProjectDialog::AddToSolution);
    w.addCannedProjects(installedTemplates);
    ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Executable")));
    // First attempt, under the proposed name Executable_1. Its pages and its project are what the
    // second attempt has to clear away.
    ASSERT_TRUE(w.startProjectCreation());
    const int pages = w.pageCount();
    EXPECT_GT(pages, 3) << "the template adds its settings, files and configurations pages";
    typeName(w, QStringLiteral("second"));
    // A second call without a finish or a cancel in between stands for going back and forward
    // again. Without undoing the first attempt, the dialog would hold two sets of template pages
    // and the solution two projects.
    ASSERT_TRUE(w.startProjectCreation());
    EXPECT_EQ(w.pageCount(), pages) << "the earlier attempt's pages are gone";
    EXPECT_FALSE(projects->findProject(solution, QStringLiteral("Executable_1")));
    EXPECT_TRUE(projects->findProject(solution, QStringLiteral("second")));
    EXPECT_EQ(solution->numProjectElements(), 1);
}

TEST_F(NewProjectWizardTest, RefusesAnEmptyOrTakenNameAndWorksOnlyWithATemplate)
{
    QStringList messages;
    // The sink collects the texts the dialog would show to the user, so the test can compare them
    // and nothing waits for an answer.
    NewProjectDialog::setMessageSink([&](QWidget *, const QString &text) { messages.append(text); });
    ProjectElement *solution = solutionWith({QStringLiteral("taken")});
    {
        NewProjectDialog w(nullptr, solution, NewProjectDialog::AddToSolution);
        // The name is valid, which leaves the missing template as the only reason to refuse.
        typeName(w, QStringLiteral("fine"));
        EXPECT_FALSE(w.startProjectCreation()) << "no template: refused";
        EXPECT_TRUE(messages.isEmpty()) << "and silently";
        w.addTemplate(new NewProjectTemplate(&w, QStringLiteral("Kit"), QStringLiteral("Brevane"),
                                             QStringLiteral("(Standard Projects)"), QStringLiteral("Brevane"),
                                             QStringLiteral("Staging"), QStringLiteral("d"), QPixmap()));
        ASSERT_TRUE(pick(w, QStringLiteral("Kit"), QStringLiteral("Staging")));
        // With no further pages to show, the wizard can finish straight from the template page.
        EXPECT_TRUE(w.finishButton()->isEnabled());
        EXPECT_FALSE(w.nextButton()->isEnabled()) << "a template without pages of its own";
        // Two spaces are not an empty string, yet the dialog has to treat them as no name and give
        // the first of the messages expected below.
        typeName(w, QStringLiteral("  "));
        EXPECT_FALSE(w.startProjectCreation());
        typeName(w, QStringLiteral("taken"));
        EXPECT_FALSE(w.startProjectCreation());
        w.reject();
    }
    // The sink is static and holds a reference to the local messages, so it is taken out before
    // that list goes away.
    NewProjectDialog::setMessageSink(nullptr);
    // Two messages for three refusals, in the order of the attempts; the one without a template
    // adds none.
    EXPECT_EQ(messages, (QStringList{"Please enter a name for the project",
                                     "PLease select another project name as 'taken' already exists in the solution"}));
    // Only the project that was there at the start remains, so neither the refusals nor the reject
    // left anything behind.
    EXPECT_EQ(solution->numProjectElements(), 1);
}

// What the template's pages choose is what finishing makes: an edited setting keeps the edit,
// unchecked files and configurations are left out.
TEST_F(NewProjectWizardTest, TheTemplatePagesDecideWhatIsMade)
{
    NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
    w.addCannedProjects(installedTemplates);
    ASSERT_TRUE(pick(w, QStringLiteral("Generic Cortex-M3"), QStringLiteral("Executable")));
    typeName(w, QStringLiteral("chosen"));
    useLocation(w, dir.path());
    w.nextButton()->click();
    ASSERT_NE(w.currentPage(), w.templatePage());
    // The cast is null for a template of another class, and the condition below tests t before
    // using it. The pages are asked for only after Next, which is what builds them.
    auto *t = qobject_cast<NewDomProjectTemplate *>(w.currentTemplate());
    ASSERT_TRUE(t && t->settingsPage() && t->filesList() && t->configurationsList());
    // The project exists from the Next click on. Later edits go into this element, and the same
    // pointer is used again after accept.
    ProjectElement *project = w.project();
    const QString memoryMap = QStringLiteral("linker_memory_map_file");
    // Only the end of the value is compared, so any directory part in front of the file name does
    // not matter.
    EXPECT_TRUE(projects->specificSettingFor(project, BuildSystem::findPropertyClass(memoryMap), QStringLiteral("Common"))
                    .endsWith(u"lm3s6965evb_memory_map.xml"))
        << "the settings page shows the template's value";
    // The settings page writes its values into the new project.
    projects->setProperty(project, memoryMap, QStringLiteral("Common"), QStringLiteral("custom_map.xml"), false);
    for (QTreeWidgetItemIterator it(t->filesList()); *it; ++it)
        if ((*it)->text(0) == u"main.c")
            (*it)->setCheckState(0, Qt::Unchecked);
    // Only the Release configuration is unchecked. Debug stays checked, so the checks after accept
    // see one configuration made and one left out.
    for (QTreeWidgetItemIterator it(t->configurationsList()); *it; ++it)
        if ((*it)->text(0) == u"THUMB Release")
            (*it)->setCheckState(0, Qt::Unchecked);
    w.accept();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    // Accepting must not write the template's own value over the edit made above.
    EXPECT_EQ(projects->specificSettingFor(project, BuildSystem::findPropertyClass(memoryMap), QStringLiteral("Common"))
                  .toStdString(),
              "custom_map.xml");
    // The file has to be missing twice: as an element of the project tree and on disk in the
    // location chosen above.
    EXPECT_FALSE(projects->findByName(project->firstChild(), QStringLiteral("main.c")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("main.c")));
    EXPECT_TRUE(projects->findConfiguration(w.solution(), QStringLiteral("THUMB Debug")));
    EXPECT_FALSE(projects->findConfiguration(w.solution(), QStringLiteral("THUMB Release")));
    EXPECT_TRUE(services.opened.isEmpty()) << "the file to open was left out";
}

// Every executable template, taken through the wizard with its pages as they come, gives a
// solution that dravobuild builds and the simulator runs, printing the template program's
// output; the saved solution file is well-formed XML.
TEST_F(NewProjectWizardTest, FinishedExecutableBuildsAndRunsOnTheSimulator)
{
    dravo::test::EnvironmentGuard env;
    // Programs started below inherit this HOME and look in the test's own folder instead of the
    // user's.
    env.set("HOME", qPrintable(dir.filePath("home")));
    int runs = 0;
    for (const QString cpu : {QStringLiteral("Cortex-M3"), QStringLiteral("ARM7TDMI")}) {
        // Both rounds make a project called app, so each gets an empty folder of its own.
        QTemporaryDir work;
        // Emptied in each round, because the checks below expect exactly one opened file and one
        // recorded entry.
        services.opened.clear();
        services.recorded.clear();
        {
            NewProjectDialog w(nullptr, nullptr, NewProjectDialog::CreateSolution);
            w.addCannedProjects(installedTemplates);
            ASSERT_TRUE(pick(w, QStringLiteral("Generic ") + cpu, QStringLiteral("Executable"))) << cpu.toStdString();
            typeName(w, QStringLiteral("app"));
            useLocation(w, work.path());
            w.nextButton()->click();
            ASSERT_NE(w.currentPage(), w.templatePage()) << cpu.toStdString();
            // Finishing from the first template page leaves the pages after it untouched, at their
            // preset values.
            w.finishButton()->click();
            EXPECT_EQ(w.result(), QDialog::Accepted);
        }
        // The dialog is gone by now, and the solution it made must still be open in the model.
        ASSERT_TRUE(projects->haveSolution());
        ProjectElement *solution = projects->solutionElement();
        // The tools below are separate processes that read the solution file, so what is in memory
        // has to be written out first.
        ASSERT_TRUE(projects->saveProjectFile(solution));
        const QString wzp = projects->solutionFilePath().osPathQString();
        ASSERT_TRUE(QFileInfo::exists(wzp)) << wzp.toStdString();
        // The two calls differ because the paths do: wzp is a file, so its folder is wanted, while
        // work.path() already is the folder.
        EXPECT_EQ(QFileInfo(wzp).absolutePath(), QFileInfo(work.path()).absoluteFilePath());
        // With --noout xmllint prints no document, and its exit code tells whether the file
        // parsed.
        const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), wzp});
        EXPECT_EQ(lint.exitCode, 0) << "xmllint is needed: " << lint.err.toStdString();
        ASSERT_EQ(services.opened.size(), 1) << "main.c asks to be opened";
        EXPECT_TRUE(services.opened.first().endsWith(u"/main.c"));
        // Joining the list also checks its length: a second entry would add a space and more text.
        EXPECT_EQ(services.recorded.join(' ').toStdString(), (wzp + QStringLiteral("|app")).toStdString());

        const auto built = runTool(QStringLiteral(DRAVO_DRAVOBUILD),
                                   {QStringLiteral("-config"), QStringLiteral("THUMB Debug"), wzp}, QByteArray(),
                                   300000, work.path());
        // Fatal, as there would be no program for the simulator step to load.
        ASSERT_EQ(built.exitCode, 0) << cpu.toStdString() << "\n" << built.out.toStdString() << built.err.toStdString();
        // The project and configuration named here must be the ones just built, or the loader
        // would look for another output.
        const auto ran = runTool(QStringLiteral(DRAVO_DRAVOLOAD),
                                 {QStringLiteral("-target"), QStringLiteral("sim"), QStringLiteral("-solution"), wzp,
                                  QStringLiteral("-project"), QStringLiteral("app"), QStringLiteral("-config"),
                                  QStringLiteral("THUMB Debug"), QStringLiteral("-quiet"), QStringLiteral("-serve")},
                                 QByteArray(), 120000, work.path());
        EXPECT_EQ(ran.exitCode, 0) << cpu.toStdString() << "\n" << ran.err.toStdString();
        // The output is compared whole, so one extra line on standard output would fail the check.
        EXPECT_EQ(ran.out, "Hello from the new project\n") << cpu.toStdString();
        // The next round makes a new solution, so this one has to be closed first.
        projects->closeSolution();
        ++runs;
    }
    // A failed ASSERT leaves the test at once, so a count of 2 means that both processors went
    // through the whole round.
    EXPECT_EQ(runs, 2);
}

} // namespace
