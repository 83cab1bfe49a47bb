// The New File dialog: the name it completes with the template's extension, OK only for a valid
// name and a current template, the file made in a project with its template text (build macros
// expanded) or on its own and empty, and never an existing file emptied without asking.
#include "ide/dialogs/NewFileDialog.h"
#include "ide/dialogs/TreeDialogListView.h"
#include "ide/dialogs/core/ProjectSetupOracle.h"
#include "ide/dialogs/tests/WizardFixture.h"

#include "ide/explorer/gui/ProjectItem.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the New File dialog as a user would, by choosing a group and template, setting a location
// and typing a name, then accepting, and checks the file on disk, the project's contents and the
// services the dialog called. The base fixture supplies the folder, the projects and the services
// that record opened files, errors and replace questions. Each dialog needs its standard templates
// added before a group is chosen and a name typed, since the extension comes from the current
// template. Giving the dialog a project row or none decides whether the new file gets template
// text or stays empty.
class NewFileDialogTest : public WizardFixture
{
protected:
    // The template path is a static setting that outlives the fixture, so the destructor sets it
    // back to an empty one.
    NewFileDialogTest() { ProjectSetupOracle::setTemplatesFile(QStringLiteral(DRAVO_BINARY_DIR "/bin/templates.xml")); }
    ~NewFileDialogTest() override { ProjectSetupOracle::setTemplatesFile(QString()); }

    // Sends key events, so the field can refuse single characters, which is what the "ab/" case
    // relies on. The first key replaces the selected text; an empty name sends no key and
    // therefore leaves the old text in place.
    static void typeName(NewFileDialog &d, const QString &name)
    {
        d.nameEdit()->selectAll();
        QTest::keyClicks(d.nameEdit(), name);
    }
    // Rows read "C File (.c)" or, without an extension, just "Notes", hence the two comparisons.
    // The blank after the description keeps a longer word from matching. If no row fits, the
    // current one stays.
    static void pickTemplate(NewFileDialog &d, const QString &shortDescription)
    {
        for (int i = 0; i < d.iconView()->count(); ++i)
            if (d.iconView()->item(i)->text().startsWith(shortDescription + QLatin1Char(' '))
                || d.iconView()->item(i)->text() == shortDescription)
                d.iconView()->setCurrentRow(i);
    }
    ProjectElement *makeProject()
    {
        ProjectElement *solution = solutionWith({QStringLiteral("app")});
        return projects->findProject(solution, QStringLiteral("app"));
    }
    // Parent of the project rows; as a fixture member it outlives the dialogs that are given such
    // a row.
    OmbrelListView view;
};

TEST_F(NewFileDialogTest, CompletesTheNameWithTheTemplatesExtension)
{
    struct Case
    {
        const char *templateName;
        const char *typed;
        const char *file;
    };
    // Only the template's own extension counts as already typed: with C File, "main.c" stays but
    // "main.cpp" becomes "main.cpp.c". Blanks around the name are dropped, and a template without
    // an extension leaves the name alone.
    const Case cases[] = {
        {"C File", "main", "main.c"},
        {"C File", "main.c", "main.c"},
        {"C File", "main.cpp", "main.cpp.c"},
        {"C++ File", "  util ", "util.cpp"},
        {"Notes", "readme", "readme"},
    };
    NewFileDialog d(nullptr, nullptr);
    d.addStandardTemplates();
    d.add(new NewFileTemplate(&d, QStringLiteral("C C++"), QStringLiteral("Notes"), QStringLiteral("Plain notes."),
                              QString(), QPixmap()));
    d.setCurrentGroup(QStringLiteral("C C++"));
    QStringList shown;
    for (int i = 0; i < d.iconView()->count(); ++i)
        shown.append(d.iconView()->item(i)->text());
    // The added template follows the standard ones of its group, and only rows with an extension
    // show one in brackets.
    EXPECT_EQ(shown.join('|').toStdString(), "C File (.c)|C++ File (.cpp)|Header File (.h)|Notes");
    d.locationEdit()->setCurrentText(dir.path());
    for (const Case &c : cases) {
        pickTemplate(d, QString::fromLatin1(c.templateName));
        typeName(d, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.targetPath().toStdString(), dir.filePath(QString::fromLatin1(c.file)).toStdString()) << c.typed;
    }
    pickTemplate(d, QStringLiteral("Header File"));
    EXPECT_EQ(d.descriptionLabel()->text().toStdString(), "Creates a C or C++ header file.");
}

// OK needs a valid name and a current template: a category that lists no template keeps it
// off whatever the name.
TEST_F(NewFileDialogTest, OkNeedsAValidNameAndATemplate)
{
    NewFileDialog d(nullptr, nullptr);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    EXPECT_FALSE(d.okButton()->isEnabled()) << "no name yet";
    typeName(d, QStringLiteral("main"));
    // No template was picked here, so choosing the group must already have made one current.
    EXPECT_TRUE(d.okButton()->isEnabled());
    typeName(d, QStringLiteral(".."));
    EXPECT_FALSE(d.okButton()->isEnabled());
    typeName(d, QStringLiteral("main"));
    d.setCurrentGroup(QStringLiteral("Empty Group/Nothing Here"));
    EXPECT_EQ(d.iconView()->count(), 0);
    EXPECT_FALSE(d.currentTemplate());
    EXPECT_FALSE(d.okButton()->isEnabled()) << "no template is current";
    // A direct call bypasses the disabled button, so accept() has to check the name and template
    // itself.
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted) << "accepting without a template does nothing";
    EXPECT_TRUE(services.opened.isEmpty());
}

TEST_F(NewFileDialogTest, AFileInTheProjectGetsTheTemplateTextWithItsMacros)
{
    ProjectElement *project = makeProject();
    auto *row = new ProjectItem(&view, nullptr, project);
    NewFileDialog d(nullptr, row);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    EXPECT_TRUE(d.addToProjectButton()->isChecked());
    EXPECT_TRUE(d.addToProjectButton()->isEnabled());
    EXPECT_EQ(d.locationEdit()->currentText().toStdString(), projects->defaultFileLocation(project).toStdString());
    // Replaces the project's default location, checked just above, so that the file lands in the
    // fixture's folder.
    d.locationEdit()->setCurrentText(dir.path());
    pickTemplate(d, QStringLiteral("Header File"));
    typeName(d, QStringLiteral("board"));
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.createdElement());
    EXPECT_TRUE(projects->containsFile(project, Path(dir.filePath("board.h"))));
    // The text uses the name in two forms, "board.h" in the heading and "board" in the guard,
    // where its letter case is kept.
    EXPECT_EQ(dravo::test::readFile(dir.filePath("board.h")).toStdString(),
              "/* board.h */\n#ifndef board_H\n#define board_H\n\n#endif\n");
    EXPECT_EQ(services.opened, QStringList{dir.filePath("board.h")});
}

TEST_F(NewFileDialogTest, AFileOnItsOwnIsEmpty)
{
    NewFileDialog d(nullptr, nullptr);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    EXPECT_FALSE(d.addToProjectButton()->isEnabled()) << "no project: both choices are off";
    EXPECT_FALSE(d.standaloneButton()->isEnabled());
    EXPECT_TRUE(d.standaloneButton()->isChecked());
    // Nothing has created "sub", so accepting has to make the folder before the file.
    d.locationEdit()->setCurrentText(dir.filePath("sub"));
    typeName(d, QStringLiteral("scratch"));
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(dir.filePath("sub/scratch.c")).isFile());
    // The C File template is current, as the .c extension shows, yet its text is not written
    // without a project.
    EXPECT_EQ(QFileInfo(dir.filePath("sub/scratch.c")).size(), 0);
    EXPECT_EQ(services.opened, QStringList{dir.filePath("sub/scratch.c")});
}

// A file of the chosen name that exists already is emptied only when the user agrees; No
// keeps the dialog open and the file as it was.
TEST_F(NewFileDialogTest, AnExistingFileIsReplacedOnlyAfterAsking)
{
    const QString path = dir.filePath("kept.c");
    dravo::test::writeFile(path, "int precious;\n");
    // Refusal has to come first: the second round empties the file, after which its old text could
    // no longer be checked.
    for (const bool agree : {false, true}) {
        services.replaceAnswer = agree;
        // Cleared for each round, so the comparison below proves that exactly one question was
        // asked, and about this path.
        services.replaceQuestions.clear();
        NewFileDialog d(nullptr, nullptr);
        d.addStandardTemplates();
        d.setCurrentGroup(QStringLiteral("C C++"));
        d.locationEdit()->setCurrentText(dir.path());
        typeName(d, QStringLiteral("kept"));
        d.accept();
        EXPECT_EQ(services.replaceQuestions, QStringList{path});
        if (!agree) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(dravo::test::readFile(path).toStdString(), "int precious;\n");
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(QFileInfo(path).size(), 0);
        }
    }
}

// OK itself creates the file: its click goes through accept(), not around it.
TEST_F(NewFileDialogTest, TheOkButtonCreatesTheFileInTheProject)
{
    ProjectElement *project = makeProject();
    auto *row = new ProjectItem(&view, nullptr, project);
    NewFileDialog d(nullptr, row);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    d.locationEdit()->setCurrentText(dir.path());
    typeName(d, QStringLiteral("clicked"));
    // A click on a disabled button does nothing, so this separates a name that was refused from a
    // click that failed to create the file.
    ASSERT_TRUE(d.okButton()->isEnabled());
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(projects->containsFile(project, Path(dir.filePath("clicked.c"))));
    EXPECT_EQ(dravo::test::readFile(dir.filePath("clicked.c")).toStdString(), "/* clicked.c */\n\n");
    EXPECT_EQ(services.opened, QStringList{dir.filePath("clicked.c")});
}

// A name or a location that cannot give a new file keeps OK disabled and says what is wrong; a
// key the name refuses is told, and the name as it stands still counts.
TEST_F(NewFileDialogTest, WhatIsWrongWithTheNameOrLocationIsShown)
{
    dravo::test::writeFile(dir.filePath("plain"), "x");
    // A folder named "taken.c" collides with the name "taken" only once the extension has been
    // added.
    QDir(dir.path()).mkpath(QStringLiteral("taken.c"));
    const struct
    {
        const char *name;     // typed
        QString location;
        const char *problem;  // the label's text; empty: OK enabled
        bool ok;
    } cases[] = {
        {"good", dir.path(), "", true},
        {"ab/", dir.path(), "A file name holds letters, digits, blanks, \"_\", \"-\" and \".\" only.", true},
        {"..", dir.path(), "\"..\" names a folder, not a file.", false},
        {"x", QString(), "Enter the folder the file goes into as its location.", false},
        {"x", QStringLiteral("rel/dir"), "The location \"rel/dir\" is not a full path.", false},
        {"x", dir.filePath("plain"), "", false},
        {"taken", dir.path(), "", false},
        {"", dir.path(), "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NewFileDialog d(nullptr, nullptr);
        d.addStandardTemplates();
        d.setCurrentGroup(QStringLiteral("C C++"));
        d.locationEdit()->setCurrentText(c.location);
        typeName(d, QString::fromLatin1(c.name));
        QString expected = QString::fromLatin1(c.problem);
        // These two messages contain a path or name known only at run time, or quote the completed
        // name, so they are filled in here instead of in the table.
        if (c.location == dir.filePath("plain"))
            expected = QStringLiteral("The location \"%1\" is a file, not a folder.").arg(dir.filePath("plain"));
        if (QLatin1String(c.name) == QLatin1String("taken"))
            expected = QStringLiteral("\"%1\" is a folder.").arg(dir.filePath("taken.c"));
        // Delivers pending events first, so a label update that arrives through the event loop is
        // included.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.problemLabel()->text(), expected);
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok);
        // Called for the bad cases too: with OK disabled, accept() must still refuse.
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.ok);
    }
    // A name longer than a file name may be: the field stops at 255 characters, and with the
    // extension the name is too long.
    NewFileDialog d(nullptr, nullptr);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    d.locationEdit()->setCurrentText(dir.path());
    // The field cuts the 300 characters to 255, a length that would pass by itself; ".c" brings it
    // to 257 bytes, over the limit of 255.
    d.nameEdit()->setText(QString(300, QLatin1Char('n')));
    EXPECT_EQ(d.nameEdit()->text().size(), 255);
    EXPECT_EQ(d.problemLabel()->text(),
              QStringLiteral("The file name \"%1.c\" is longer than 255 bytes.").arg(QString(255, QLatin1Char('n'))));
    EXPECT_FALSE(d.okButton()->isEnabled());
}

// A file that cannot be written is reported, naming the file or folder.
TEST_F(NewFileDialogTest, AFileThatCannotBeWrittenIsReported)
{
    dravo::test::writeFile(dir.filePath("plain"), "x");
    NewFileDialog d(nullptr, nullptr);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    // The parent of this location is a regular file, so the folder cannot be created. The failure
    // surfaces while accepting and goes to the services as an error, unlike the location problems
    // above, which the label shows.
    d.locationEdit()->setCurrentText(dir.filePath("plain/sub"));
    typeName(d, QStringLiteral("lost"));
    d.accept();
    EXPECT_EQ(services.errors,
              QStringList{QStringLiteral("'%1': cannot create the directory").arg(dir.filePath("plain/sub"))});
}

TEST_F(NewFileDialogTest, PageTreeMakesPathsOnce)
{
    TreeDialogListView tree;
    tree.addPage(QStringLiteral("A/B"));
    tree.addPage(QStringLiteral("A//C/"));
    // The repeated path must find the existing page, and the empty parts of "A//C/" are skipped,
    // so A ends up with just B and C.
    tree.addPage(QStringLiteral("A/B"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_FALSE(tree.addPage(QString()));
    // This page was never added, so making it current also has to create it. currentPage() returns
    // the path as it was given, while path() builds it from the items, whose names have lost their
    // blanks.
    tree.setCurrentPage(QStringLiteral("A/ D /E"));
    EXPECT_EQ(tree.currentPage().toStdString(), "A/ D /E");
    EXPECT_EQ(tree.path(tree.currentItem()).toStdString(), "A/D/E");
    EXPECT_TRUE(tree.currentItem()->isSelected());
}

} // namespace
