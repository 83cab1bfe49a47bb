// The commands on the files behind the nodes and on whole solutions: opening and the opened
// list, exclusion and flags per configuration, copying a file into the project (a failure
// changes nothing), dynamic folders, packaged solutions, Save As and the load and save errors.
#include "ExplorerFixture.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "project/ProjectElement.h"
#include "project/ProjectTemplates.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using dravo::test::readFile;
using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// Stands in for the main window and writes each request down as one line of text, in call order,
// so that a test can compare the whole list at once. The brackets in an "open" line hold the
// chosen editor and stay empty when none is set.
struct RecordingHost : ProjectExplorerHost
{
    QStringList calls;
    void openFile(const QString &path, const QString &openWith) override
    {
        calls << QStringLiteral("open %1 [%2]").arg(path, openWith);
    }
    void editFile(const QString &path) override { calls << QStringLiteral("edit ") + path; }
    void runFile(const QString &path) override { calls << QStringLiteral("run ") + path; }
    bool openTextFile(const QString &path, int line, int column) override
    {
        calls << QStringLiteral("text %1 %2:%3").arg(path).arg(line).arg(column);
        // True tells the caller that the text file was opened.
        return true;
    }
    void solutionVisited(const QString &path) override { calls << QStringLiteral("visited ") + path; }
};

// Answers the choosers from fields the test fills in beforehand and keeps what each was asked. An
// empty path or template name plays the part of Cancel.
struct ScriptedPrompts : ExplorerPrompts
{
    QString directory;           // the answer of the directory chooser
    QString openName, saveName;  // the answers of the file choosers
    QStringList captions;
    // The dynamic-folder dialog: the values it was shown and the values it answers.
    QString shownDirectory, shownFilter;
    // Starts as true, the opposite of what the test expects to be shown, so that the check fails
    // if the dialog never ran.
    bool shownRecurse = true;
    QString folderDirectory, folderFilter;
    bool folderRecurse = false;
    bool folderAccepted = true;

    QString existingDirectory(QWidget *, const QString &caption, const QString &) override
    {
        captions << caption;
        return directory;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return openName;
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return saveName;
    }
    // The template chooser: the projects it was shown for and its answer.
    QStringList templateAsked;
    QString templateAnswer;
    bool templateForAll = true;
    // The name passed in is logged before the answer overwrites it. That is how a test sees which
    // template the chooser started from: "Two/Staging" means project Two was offered Staging, and
    // "One/" means no name was offered.
    bool chooseTemplate(QWidget *, ProjectTemplates *, const QString &project, QString &name, bool &forAll) override
    {
        templateAsked << project + QLatin1Char('/') + name;
        name = templateAnswer;
        forAll = templateForAll;
        return !templateAnswer.isEmpty();
    }
    // The three references carry the current values in and the answers out, so the shown values
    // must be copied first. The answers are written even when folderAccepted is false, which
    // leaves it to the caller to disregard them after a refusal.
    bool dynamicFolder(QWidget *, QString &dir, QString &filter, bool &recurse) override
    {
        shownDirectory = dir, shownFilter = filter, shownRecurse = recurse;
        dir = folderDirectory, filter = folderFilter, recurse = folderRecurse;
        return folderAccepted;
    }
};

// Adds to the explorer fixture the build rules, a recording main window and scripted replies for
// choosers and message boxes, so that no test waits for a user.
class FileCommands : public ExplorerFixture
{
protected:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        // The build rules are made after the base setup, when the settings and the project system
        // are in place.
        rules = std::make_unique<BuildSystem>();
        buildSystem = rules.get();
        setProjectExplorerHost(&host);
        // Message boxes end up here instead of on the screen. Each is logged as "text: informative
        // text" and takes the next queued answer. With the queue empty it gets its first button,
        // where the mask keeps the low byte of the button value and drops the bits above it.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text + QStringLiteral(": ") + r.informativeText;
            return answers.isEmpty() ? r.buttons[0] & 0xff : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and the host is one of its members, so both
        // are unhooked before anything is destroyed.
        OmbrelMessageBox::setHandler({});
        setProjectExplorerHost(nullptr);
        ExplorerFixture::TearDown();
        // The rules outlive the base teardown, because that still closes the solution and destroys
        // the window.
        buildSystem = nullptr;
        rules.reset();
    }
    // Creates <dir>/proj/Demo.wzp in the scratch directory, with project App, folder Src and the
    // files a.c and b.c, and returns its path. An extra file is named directly under the project,
    // after the folder; it is not created here, so a test that needs it on disk writes it itself.
    QString writeSolution(const QString &dir, const QString &extraFile = QString())
    {
        const QString file = scratch.filePath(dir + QStringLiteral("/proj/Demo.wzp"));
        writeFile(file, QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Demo\" version=\"2\">\n"
                                       "  <project Name=\"App\">\n    <folder Name=\"Src\">\n"
                                       "      <file file_name=\"a.c\"/>\n      <file file_name=\"b.c\"/>\n"
                                       "    </folder>\n%1  </project>\n</solution>\n")
                            .arg(extraFile.isEmpty() ? QString()
                                                     : QStringLiteral("    <file file_name=\"%1\"/>\n").arg(extraFile))
                            .toUtf8());
        writeFile(scratch.filePath(dir + QStringLiteral("/proj/a.c")), "int a;\n");
        writeFile(scratch.filePath(dir + QStringLiteral("/proj/b.c")), "int b;\n");
        return file;
    }
    // Besides returning the window's commands this hands them the scripted choosers. A new window
    // comes with new commands, so call it after each open() or window replacement and before
    // anything that may ask for a file or directory. The cast is needed because this method is
    // const while the prompts record their calls.
    ExplorerCommands *commands() const
    {
        auto *c = dynamic_cast<ExplorerCommands *>(window->commands());
        c->setPrompts(const_cast<ScriptedPrompts *>(&prompts));
        return c;
    }

    std::unique_ptr<BuildSystem> rules;
    RecordingHost host;
    ScriptedPrompts prompts;
    // Button values for the coming message boxes, taken from the front.
    QList<int> answers;
    // The message boxes shown so far, oldest first. Tests clear it between steps to look at one
    // step alone.
    QStringList asked;
};

TEST_F(FileCommands, OpeningKeepsTheOpenedListMostRecentFirst)
{
    const QString file = writeSolution(QStringLiteral("open"));
    open(file);
    ProjectItem *a = node(QStringLiteral("a.c"));
    ProjectItem *b = node(QStringLiteral("b.c"));
    // Gives b.c an editor of its own, so that the calls below show both an empty and a filled
    // bracket.
    system->setProperty(b->element(), system->fileOpenWithClass(), QStringLiteral("Common"), QStringLiteral("Binary Editor"), false);
    commands()->open(window.get(), a);
    commands()->open(window.get(), b);
    commands()->open(window.get(), a);
    // Opening a, b and a again leaves two entries: the second opening moves a.c to the front
    // instead of adding it twice.
    EXPECT_EQ(commands()->opened(), (QList<ProjectItem *>{a, b}));
    const QString dir = QFileInfo(file).absolutePath();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("open %1/a.c []").arg(dir), QStringLiteral("open %1/b.c [Binary Editor]").arg(dir),
                                       QStringLiteral("open %1/a.c []").arg(dir)}));
    // An output node opens its own path and stays out of the list; folders open nothing.
    auto *output = new ProjectItem(a, scratch.filePath(QStringLiteral("out/a.o")), ProjectNode::FilePathTag);
    host.calls.clear();
    commands()->open(window.get(), output);
    commands()->open(window.get(), node(QStringLiteral("Src")));
    // The single call belongs to the output node. The folder Src added none.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open %1 []").arg(scratch.filePath(QStringLiteral("out/a.o")))});
    EXPECT_EQ(commands()->opened().size(), 2);
    // Open all below the project: both files, in tree order.
    host.calls.clear();
    commands()->openAll(window.get(), node(QStringLiteral("App")));
    // Three nodes below the project have a path to open: a.c, b.c and the output node added under
    // a.c above.
    EXPECT_EQ(host.calls.size(), 3) << host.calls.join(QLatin1Char('\n')).toStdString();
    // Removing a file takes it out of the opened list.
    window->listView()->setCurrentItem(a);
    // Removal works on the current row, which is why the line before selects a.c.
    window->del();
    EXPECT_EQ(commands()->opened(), QList<ProjectItem *>{b});
}

TEST_F(FileCommands, DoubleClickOnAProjectMakesItActiveAndKeepsItsState)
{
    open(writeSolution(QStringLiteral("double")));
    ProjectItem *app = node(QStringLiteral("App"));
    // Both starting states are tried, since a handler that toggled or forced the expansion would
    // pass with one of them. In the second round App is already the active project.
    for (bool expanded : {false, true}) {
        app->setExpanded(expanded);
        window->listView()->setCurrentItem(app);
        // Emitting the signal directly runs the connected handlers without a mouse event, so the
        // tree view's own expanding on a double click plays no part in the result.
        emit window->listView()->itemDoubleClicked(app, 0);
        EXPECT_EQ(app->isExpanded(), expanded);
        EXPECT_EQ(window->getActiveProjectItem(), app);
    }
}

TEST_F(FileCommands, ExclusionPerConfigurationAndFlags)
{
    open(writeSolution(QStringLiteral("exclude")));
    ProjectItem *a = node(QStringLiteral("a.c"));
    ProjectElement *e = a->element();
    // The active configuration decides where the exclusion is stored, so it is set before the
    // command runs.
    window->setActiveConfiguration(QStringLiteral("Debug"));
    window->listView()->setCurrentItem(a);
    commands()->excludeFromBuild(window.get(), a, true);
    const PropertyClass *exclude = rules->build_exclude_from_build;
    ASSERT_TRUE(exclude);
    EXPECT_EQ(system->specificSettingFor(e, exclude, QStringLiteral("Debug")), QStringLiteral("Yes"));
    // A null string means that nothing is stored for that configuration. The exclusion must not
    // leak from Debug into Common.
    EXPECT_TRUE(system->specificSettingFor(e, exclude, QStringLiteral("Common")).isNull());
    commands()->excludeFromBuild(window.get(), a, false);
    // Including the file again stores an explicit "No" for Debug; the setting is not removed.
    EXPECT_EQ(system->specificSettingFor(e, exclude, QStringLiteral("Debug")), QStringLiteral("No"));

    // Flags, unlike the exclusion, go to Common although Debug is active.
    commands()->setFlag(window.get(), a, QStringLiteral("Red"));
    EXPECT_EQ(system->specificSettingFor(e, system->fileFlagClass(), QStringLiteral("Common")), QStringLiteral("Red"));
    commands()->setFlag(window.get(), a, QStringLiteral("Clear"));
    // "Clear" is not stored as a value: it takes the setting away, so the lookup gives null again.
    EXPECT_TRUE(system->specificSettingFor(e, system->fileFlagClass(), QStringLiteral("Common")).isNull());
}

TEST_F(FileCommands, CopyingAFileIntoTheProject)
{
    // The project names a file outside its directory.
    const QString outside = scratch.filePath(QStringLiteral("copy/common/common.c"));
    writeFile(outside, "shared code\n");
    open(writeSolution(QStringLiteral("copy"), QStringLiteral("../common/common.c")));
    ProjectItem *n = node(QStringLiteral("common.c"));
    ProjectElement *e = n->element();
    // Clears whatever mark loading may have left, so that the two modified() checks below tell of
    // the copy alone.
    system->clearModified(system->solutionElement(), true, true);
    const QString local = scratch.filePath(QStringLiteral("copy/proj/common.c"));

    // The source cannot be read: a warning, and the element keeps naming it, unmodified.
    QFile::rename(outside, outside + QStringLiteral(".gone"));
    commands()->copyFileLocally(window.get(), n);
    // Must stop the test on a mismatch, because the next line reads the first entry of the list.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Import file: Cannot read "))) << asked.first().toStdString();
    EXPECT_EQ(e->getFileName(), QStringLiteral("../common/common.c"));
    EXPECT_FALSE(system->modified());
    EXPECT_FALSE(QFileInfo::exists(local));

    // Readable again: copied, the element names the local file and the solution is modified.
    QFile::rename(outside + QStringLiteral(".gone"), outside);
    // Drops the warning of the failed attempt, so that an empty list proves the second one asked
    // nothing.
    asked.clear();
    commands()->copyFileLocally(window.get(), n);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e->getFileName(), QStringLiteral("common.c"));
    EXPECT_TRUE(system->modified());
    // cmp exits with 0 when the two files are the same byte for byte.
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {outside, local}).exitCode, 0);
}

TEST_F(FileCommands, DynamicFolders)
{
    const QString file = writeSolution(QStringLiteral("dyn"));
    const QString projectDir = QFileInfo(file).absolutePath();
    writeFile(projectDir + QStringLiteral("/gen/one.c"), "");
    writeFile(projectDir + QStringLiteral("/gen/two.c"), "");
    // Does not match the filter *.c and so must stay out of the folder.
    writeFile(projectDir + QStringLiteral("/gen/notes.txt"), "");
    open(file);
    ProjectItem *src = node(QStringLiteral("Src"));
    auto *c = commands();
    // Collects the names directly below a folder and sorts them, so that the comparisons do not
    // depend on the order of the rows.
    auto childNames = [](ProjectItem *folder) {
        QStringList names;
        for (int i = 0; i < folder->childCount(); ++i)
            if (ProjectItem *n = ProjectItem::fromItem(folder->child(i)))
                names << n->name();
        names.sort();
        return names;
    };

    // An absolute directory inside the project is stored relative to it.
    prompts.folderDirectory = projectDir + QStringLiteral("/gen");
    prompts.folderFilter = QStringLiteral("*.c");
    c->setDynamicFolder(window.get(), src);
    // Src was a plain folder until now, so the dialog was offered the defaults: the project
    // directory itself, the source patterns and no recursion.
    EXPECT_EQ(prompts.shownDirectory, QStringLiteral("."));
    EXPECT_EQ(prompts.shownFilter, QStringLiteral("*.c;*.h;*.cpp"));
    EXPECT_FALSE(prompts.shownRecurse);
    EXPECT_EQ(src->element()->attribute(QStringLiteral("path")), QStringLiteral("gen"));
    // The folder now shows what the directory holds. The entries a.c and b.c from the solution
    // file are gone from it, and notes.txt was filtered out.
    EXPECT_EQ(childNames(src), (QStringList{QStringLiteral("one.c"), QStringLiteral("two.c")}));

    // The dialog starts with the folder's values the next time.
    prompts.folderAccepted = false;
    // The dialog is refused this time; the call serves to see which values it was shown.
    c->setDynamicFolder(window.get(), src);
    EXPECT_EQ(prompts.shownDirectory, QStringLiteral("gen"));
    EXPECT_EQ(prompts.shownFilter, QStringLiteral("*.c"));

    // Reloading after a file went from the disk drops its node from the tree and the opened list.
    c->open(window.get(), node(QStringLiteral("two.c")));
    // The opened list must hold two.c before the reload, or finding it empty afterwards would
    // prove nothing.
    ASSERT_EQ(c->opened().size(), 1);
    QFile::remove(projectDir + QStringLiteral("/gen/two.c"));
    c->reloadDynamicFolder(window.get(), src);
    EXPECT_EQ(childNames(src), QStringList{QStringLiteral("one.c")});
    EXPECT_TRUE(c->opened().isEmpty());

    // A directory that neither the project nor a macro can name is refused; nothing changes.
    prompts.folderAccepted = true;
    prompts.folderDirectory = QStringLiteral("/proc/self");
    c->setDynamicFolder(window.get(), src);
    // Comparing the whole list also shows that none of the earlier steps in this test raised a
    // box.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Absolute Dynamic Folder Directory: Dynamic folder directory is neither project "
                                                "directory relative or global macro relative")});
    // The path from the first call is still there, so the refusal came before the element was
    // changed.
    EXPECT_EQ(src->element()->attribute(QStringLiteral("path")), QStringLiteral("gen"));

    // Without the mark the files stay and no reload refills the folder.
    c->removeDynamicFolder(window.get(), src);
    EXPECT_FALSE(system->isDynamicFolder(src->element()));
    EXPECT_EQ(childNames(src), QStringList{QStringLiteral("one.c")});
}

TEST_F(FileCommands, OpeningAPackagedSolution)
{
    open(writeSolution(QStringLiteral("pack")));
    const QString package = scratch.filePath(QStringLiteral("Demo.wzr"));
    // The package is made from the loaded solution, so this has to come before the solution is
    // closed.
    ASSERT_TRUE(system->packageSolution(system->solutionElement(), package).ok);
    window->closeSolution();

    // Called for its side effect: openSolution asks for a directory below and needs the scripted
    // chooser in place.
    commands();
    prompts.directory = scratch.filePath(QStringLiteral("unpacked"));
    QString path = package;
    ASSERT_TRUE(window->openSolution(path)) << asked.join(QLatin1Char('\n')).toStdString();
    // openSolution replaces the path it was given, here the package, with that of the solution
    // file it unpacked.
    EXPECT_EQ(path, prompts.directory + QStringLiteral("/Demo.wzp"));
    EXPECT_EQ(prompts.captions, QStringList{QStringLiteral("Directory for solution")});
    EXPECT_TRUE(node(QStringLiteral("b.c")));
    // The unpacked a.c has the content that writeSolution gave it, so the sources travel in the
    // package and not just the solution file.
    EXPECT_EQ(readFile(prompts.directory + QStringLiteral("/a.c")), QByteArray("int a;\n"));

    // Cancel in the directory chooser opens nothing.
    prompts.directory.clear();
    // The first call overwrote the path, so it is pointed at the package again. The empty
    // directory set above is the Cancel.
    path = package;
    EXPECT_FALSE(window->openSolution(path));
}

TEST_F(FileCommands, SaveAsAppendsTheExtensionAndReopens)
{
    open(writeSolution(QStringLiteral("saveas")));
    // Set before saving so that the check below can tell whether the active project survives the
    // reopening.
    window->setActiveProject(QStringLiteral("App"));
    const QString target = scratch.filePath(QStringLiteral("saveas/proj/Copy"));
    // A read-only file of that name is replaced.
    writeFile(target + QStringLiteral(".wzp"), "old");
    // Without write permission a plain overwrite would normally be refused, so the save has to
    // deal with the old file first.
    QTx::setWriteable(target + QStringLiteral(".wzp"), false);
    // The name has no extension. Choosing "Copy" must end in Copy.wzp, both on disk and as the
    // path of the open solution.
    prompts.saveName = target;
    window->listView()->setCurrentItem(node(QStringLiteral("Demo")));
    commands()->saveProjectFileAs(window.get(), node(QStringLiteral("Demo")));
    EXPECT_EQ(system->solutionFilePath().osPathQString(), target + QStringLiteral(".wzp"));
    EXPECT_EQ(window->activeProject(), QStringLiteral("App"));
    // The main window is told of the new file once the solution lives there.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("visited ") + target + QStringLiteral(".wzp")));
    EXPECT_TRUE(readFile(target + QStringLiteral(".wzp")).contains("Name=\"Demo\""));

    // A name that cannot be written leaves the open solution as it was, with a status message.
    const QString blocker = scratch.filePath(QStringLiteral("saveas/blocker"));
    writeFile(blocker, "a file, not a directory");
    // A path below a regular file cannot be created whatever the user's rights, so this fails for
    // root as well, where a read-only directory would not.
    prompts.saveName = blocker + QStringLiteral("/Demo.wzp");
    // Attached after the successful save, so that the one message counted below comes from the
    // failing one.
    QSignalSpy messages(window.get(), &ProjectWindow::message);
    ProjectElement *before = system->solutionElement();
    commands()->saveProjectFileAs(window.get(), node(QStringLiteral("Demo")));
    // The same element pointer shows that the failed save did not close and reload the solution.
    EXPECT_EQ(system->solutionElement(), before);
    EXPECT_EQ(system->solutionFilePath().osPathQString(), target + QStringLiteral(".wzp"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), QStringLiteral("Can't open %1 for writing").arg(prompts.saveName));
    EXPECT_TRUE(node(QStringLiteral("a.c")));
}

TEST_F(FileCommands, LoadAndSaveErrors)
{
    // A file with an XML error: the box names the file, and the file opens at the error's line.
    const QString broken = scratch.filePath(QStringLiteral("broken/Broken.wzp"));
    writeFile(broken, "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"B\">\n  <project Name=\"P\">\n</solution>\n");
    window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(), QStringLiteral("ProjectExplorerWindow"),
                                             nullptr, QStringLiteral("$ide_project_explorer"));
    // This window was made without open(), so the scripted choosers are installed by hand before
    // it is used.
    commands();
    QString path = broken;
    EXPECT_FALSE(window->openSolution(path));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Can't load project file: The project file '%1' is invalid.\n\n"
                                                        "The reported error is '").arg(broken)))
        << asked.first().toStdString();
    ASSERT_EQ(host.calls.size(), 1);
    // Checks the file and that a position follows, but not which one. The cases below pin the
    // line.
    EXPECT_TRUE(host.calls.first().startsWith(QStringLiteral("text ") + broken + QLatin1Char(' ')));

    // A missing imported solution, or one with an XML error: the box names the file and the
    // line; the error's own file opens at the error's line, not the solution that imports it.
    const QString importing = scratch.filePath(QStringLiteral("broken/Importing.wzp"));
    const QString missing = scratch.filePath(QStringLiteral("broken/lib/Missing.wzp"));
    // What each broken import should lead to: a part of the message, and the start of the call to
    // the main window, empty when no file is to be opened.
    const struct
    {
        const char *imported;
        QString reported;
        QString opened;
    } imports[] = {
        {"lib/Missing.wzp", missing + QStringLiteral(" does not exist; ") + importing + QStringLiteral(" imports it on line 4"),
         QString()},
        {"Broken.wzp", broken + QStringLiteral(":4:"), QStringLiteral("text ") + broken + QStringLiteral(" 3:")},
    };
    for (const auto &c : imports) {
        SCOPED_TRACE(c.imported);
        writeFile(importing, QByteArray("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"I\" version=\"2\">\n"
                                        "  <project Name=\"Own\"/>\n  <import file_name=\"")
                                 + c.imported + "\"/>\n</solution>\n");
        asked.clear();
        host.calls.clear();
        path = importing;
        EXPECT_FALSE(window->openSolution(path));
        // A failed import fails the whole load: neither a solution in the project system nor a row
        // in the tree remains.
        EXPECT_FALSE(system->haveSolution());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().contains(c.reported)) << asked.first().toStdString();
        if (c.opened.isEmpty())
            EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(host.calls.size() == 1 && host.calls.first().startsWith(c.opened))
                << host.calls.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    }

    // A solution file that cannot be written: Ignore makes the save report success, Cancel not.
    const QString file = writeSolution(QStringLiteral("save"));
    open(file);
    // Gives the solution a change to save.
    commands()->itemRenamed(window.get(), node(QStringLiteral("Src")), QStringLiteral("Sources"));
    // The window is new: its commands take the scripted choosers again.
    // A directory where the file was cannot be written over, whoever runs the test.
    QFile::remove(file);
    // mkpath turns the solution's own path into a directory, so opening it for writing must fail.
    ASSERT_TRUE(QDir().mkpath(file));
    QSignalSpy messages(window.get(), &ProjectWindow::message);
    asked.clear();
    // Two answers are queued so that a second question in the same save would get the same reply.
    // One left over does not reach the next step, because the list is assigned anew.
    answers = {OmbrelDialog::Cancel, OmbrelDialog::Cancel};
    EXPECT_FALSE(window->saveSolution());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Cannot save solution: Cannot open "))) << asked.first().toStdString();
    answers = {OmbrelDialog::Ignore, OmbrelDialog::Ignore};
    // Ignore changes what is reported, not what happened: the last message still says that the
    // file could not be written.
    EXPECT_TRUE(window->saveSolution());
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Can't open %1 for writing").arg(file));
    // rmdir removes empty directories alone, so its success also shows that the failed saves left
    // nothing inside. With the obstacle gone the next save goes through.
    ASSERT_TRUE(QDir().rmdir(file));
    EXPECT_TRUE(window->saveSolution());
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Demo.wzp saved"));
}

TEST_F(FileCommands, MissingTemplatesAreChosenOnceForAllOrPerProject)
{
    const QString templates = scratch.filePath(QStringLiteral("templates.xml"));
    writeFile(templates, "<projects>\n  <project template_name=\"Staging\" description=\"Copies files\" type=\"Staging\">\n"
                         "    <folder name=\"Staged\"/>\n  </project>\n</projects>\n");
    // The hook is global and would outlast this test, so the last line takes it out. It holds its
    // own copy of the path.
    ProjectTemplates::setProjectTemplatesFileHook([templates] { return templates; });
    const QString file = scratch.filePath(QStringLiteral("tpl/T.wzp"));
    // Both projects carry an empty template name, which is what brings up the chooser.
    writeFile(file, "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"T\" version=\"2\">\n"
                    "  <project Name=\"One\" template_name=\"\"/>\n  <project Name=\"Two\" template_name=\"\"/>\n</solution>\n");
    struct Case {
        // The tick in the chooser's box, handed to the scripted prompts.
        bool forAll;
        QStringList asked;
    } cases[] = {
        // With the box ticked the second project takes the first choice unasked; without, the
        // chooser comes again, starting from that choice.
        {true, {"One/"}},
        {false, {"One/", "Two/Staging"}},
    };
    for (const Case &c : cases) {
        // Each case starts with a new window and new commands, so that no choice from the case
        // before can answer for this one.
        window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                                 QStringLiteral("ProjectExplorerWindow"), nullptr, QStringLiteral("help"));
        commands();
        prompts.templateAsked.clear();
        prompts.templateAnswer = QStringLiteral("Staging");
        prompts.templateForAll = c.forAll;
        QString path = file;
        EXPECT_TRUE(window->openSolution(path)) << asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.templateAsked, c.asked);
        EXPECT_TRUE(node(QStringLiteral("One")));
        // Closes the solution so that the next case has to load it, and ask, again.
        window->closeSolution();
    }
    // Cancel in the chooser fails the load with the model's message.
    window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                             QStringLiteral("ProjectExplorerWindow"), nullptr, QStringLiteral("help"));
    commands();
    // An empty answer makes the scripted chooser return false, which is its Cancel.
    prompts.templateAnswer.clear();
    asked.clear();
    QString path = file;
    EXPECT_FALSE(window->openSolution(path));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("no template for project One"))) << asked.first().toStdString();
    ProjectTemplates::setProjectTemplatesFileHook({});
}

TEST_F(FileCommands, LinkingASolutionAndRemovingTheLink)
{
    open(writeSolution(QStringLiteral("link")));
    const QString other = scratch.filePath(QStringLiteral("link/other/Other.wzp"));
    writeFile(other, "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Other\" version=\"2\">\n"
                     "  <project Name=\"Tools\"/>\n</solution>\n");
    // The file chooser's answer, needed before the command runs.
    prompts.openName = other;
    window->listView()->setCurrentItem(node(QStringLiteral("App")));
    commands()->importSolution(window.get(), node(QStringLiteral("App")));
    EXPECT_EQ(prompts.captions, QStringList{QStringLiteral("Insert Link To Existing Solution")});
    ProjectItem *linked = node(QStringLiteral("Other"));
    ASSERT_TRUE(linked);
    EXPECT_TRUE(linked->isSolution());
    // The projects of the linked solution appear in the tree along with its own node.
    EXPECT_TRUE(node(QStringLiteral("Tools")));
    // canDelete and del both act on the current row, so the link is selected first.
    window->listView()->setCurrentItem(linked);
    EXPECT_TRUE(window->canDelete());
    // Queued for the confirmation that del raises.
    answers = {OmbrelDialog::Yes};
    window->del();
    ASSERT_FALSE(asked.isEmpty());
    // The quotes are doubled because the message puts quotes around the node's label, and the
    // label of a solution is already "Solution 'Other'".
    EXPECT_EQ(asked.last(), QStringLiteral("Confirm removal: Are you sure you want to remove the link to solution 'Solution 'Other''?"));
    // Saved under another name, which leaves Demo.wzp as it was written.
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), scratch.filePath(QStringLiteral("link/after.wzp"))));
    // xmllint reads the saved file back without the link.
    EXPECT_EQ(xmllintChildren(scratch.filePath(QStringLiteral("link/after.wzp")), QStringLiteral("/solution")),
              (QStringList{QStringLiteral("project:App")}));
}

TEST_F(FileCommands, FilesReachTheMainWindow)
{
    const QString file = writeSolution(QStringLiteral("host"));
    const QString dir = QFileInfo(file).absolutePath();
    open(file);
    ProjectItem *a = node(QStringLiteral("a.c"));
    auto *c = commands();
    c->edit(window.get(), a);
    c->run(window.get(), a);
    c->run(window.get(), node(QStringLiteral("Src")));
    c->edit(window.get(), node(QStringLiteral("App")));
    // Neither running a folder nor editing a project reaches the main window, so the four calls
    // above leave two entries.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("edit %1/a.c").arg(dir), QStringLiteral("run %1/a.c").arg(dir)}));

    // Editing the solution as text saves it first, then opens its file.
    host.calls.clear();
    QSignalSpy messages(window.get(), &ProjectWindow::message);
    c->editProjectFileAsText(window.get(), node(QStringLiteral("Demo")));
    // Line and column -1 stand for no particular position.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("text %1 -1:-1").arg(file)});
    // The save happens although nothing in this test has changed the solution.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), QStringLiteral("Demo.wzp saved"));

    // After a clean no node keeps an output folder or output nodes.
    auto *outputs = new ProjectItem(a, QStringLiteral("Output Files"), ProjectNode::OutputFilesFolderTag);
    // Lies one level deeper than the others, inside the output folder, and has to go with it.
    // These nodes are made by hand, since no build runs here.
    new ProjectItem(outputs, scratch.filePath(QStringLiteral("a.o")), ProjectNode::FilePathTag);
    new ProjectItem(a, scratch.filePath(QStringLiteral("a.h")), ProjectNode::FilePathTag);
    new ProjectItem(a, QStringLiteral("Dependencies"), ProjectNode::DependenciesFolderTag);
    // Cleaning starts from the solution element and has to reach a.c, two levels further down,
    // below App and Src.
    window->cleanInformation(system->solutionElement());
    EXPECT_EQ(a->childCount(), 0);
}

} // namespace
