// Editing the tree of a real solution: every editing command followed by undo gives back the
// very bytes of the solution file, redo does the edit again, a saved solution still builds the
// same commands in dravobuild, and the refusals ask or report as they should.
#include "ExplorerFixture.h"

#include "buildsystem/gui/BuildRun.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/ProjectItemDrag.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using dravo::test::readFile;
using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// The order of the entries matters to the byte comparisons: zeta, alpha, mid is not alphabetical,
// so an undo that sorted the files, or put alpha.c back at the end, would give different bytes.
// The files carry no Name attribute, one folder is empty, and a second project is there to paste
// into and to take over as the active one.
const char solutionText[] =
    "<!DOCTYPE DravoOmbrel_Project_File>\n"
    "<solution Name=\"Demo\" version=\"2\">\n"
    "  <project Name=\"App\">\n"
    "    <configuration Name=\"Common\" project_type=\"Executable\"/>\n"
    "    <folder Name=\"Source Files\">\n"
    "      <file file_name=\"zeta.c\"/>\n"
    "      <file file_name=\"alpha.c\"/>\n"
    "      <file file_name=\"mid.c\"/>\n"
    "    </folder>\n"
    "    <folder Name=\"Empty\"/>\n"
    "    <file file_name=\"readme.txt\"/>\n"
    "  </project>\n"
    "  <project Name=\"Lib\">\n"
    "    <file file_name=\"lib/util.c\"/>\n"
    "  </project>\n"
    "</solution>\n";

// Opens small solutions in a scratch directory and stands in for the user at message boxes. A test
// queues button values in answers before an edit; each box takes one from the front and leaves its
// heading in asked and its detail text in informative, which the test then checks.
class TreeEditing : public ExplorerFixture
{
protected:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        answers.clear();
        asked.clear();
        // The handler replaces the real boxes, so no test waits for a click. It captures this,
        // which is why TearDown must take it out again before the fixture is destroyed.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text;
            informative << r.informativeText;
            // With no answer queued the box gets its first button, cut to the low eight bits so
            // that any flags above them are dropped.
            return answers.isEmpty() ? r.buttons[0] & 0xff : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        ExplorerFixture::TearDown();
    }

    // Writes the solution and a small file for each of its entries, and returns the solution's
    // path. Calling it again with the same directory puts the original text back, so each case of
    // a loop starts from the same state.
    QString writeSolution(const QString &dir)
    {
        const QString file = scratch.filePath(dir + QStringLiteral("/Demo.wzp"));
        writeFile(file, solutionText);
        for (const char *name : {"zeta.c", "alpha.c", "mid.c", "readme.txt", "lib/util.c"})
            writeFile(scratch.filePath(dir + QLatin1Char('/') + QLatin1String(name)), "int x;\n");
        return file;
    }
public:
    // The edits of the case table reach these through the fixture.
    using ExplorerFixture::node;
    using ExplorerFixture::scratch;
    using ExplorerFixture::window;
    // Null if the window's commands object is not an ExplorerCommands.
    ExplorerCommands *commands() const { return dynamic_cast<ExplorerCommands *>(window->commands()); }

protected:
    // Saves the open solution under another name and returns the bytes. The names passed in all
    // lie directly in the scratch directory, so two results never differ because of where they
    // were saved, and the opened Demo.wzp is left alone.
    QByteArray saved(const QString &name)
    {
        const QString file = scratch.filePath(name);
        EXPECT_TRUE(system->saveProjectFile(system->solutionElement(), file));
        return readFile(file);
    }

    QList<int> answers;   // the message boxes' answers in turn; the first button otherwise
    QStringList asked;    // their headings
    // Never cleared, unlike asked, so tests look at last(), which needs at least one box to have
    // been shown.
    QStringList informative;
};

// Each case runs edit, undo, redo, undo and saves after every step. The undone files must equal
// the one from before, and the redone file must equal the edited one.
TEST_F(TreeEditing, EveryEditUndoneGivesBackTheSameFile)
{
    struct Case {
        const char *name;
        QList<int> answers;
        std::function<void(TreeEditing &)> edit;
    } cases[] = {
        {"new folder", {}, [](TreeEditing &t) { t.commands()->newFolder(t.window.get(), t.node(QStringLiteral("App"))); }},
        {"add file by absolute path", {}, [](TreeEditing &t) {
             // The path lies below the solution's directory, but writeSolution does not create
             // this file.
             t.commands()->addFile(t.window.get(), t.node(QStringLiteral("Source Files")),
                                   t.scratch.filePath(QStringLiteral("edit/extra/new.c")));
         }},
        {"rename folder", {}, [](TreeEditing &t) {
             t.commands()->itemRenamed(t.window.get(), t.node(QStringLiteral("Source Files")), QStringLiteral("Sources"));
         }},
        {"rename a file, which had no name of its own", {}, [](TreeEditing &t) {
             t.commands()->itemRenamed(t.window.get(), t.node(QStringLiteral("readme.txt")), QStringLiteral("Read Me"));
         }},
        {"rename project", {}, [](TreeEditing &t) {
             t.commands()->itemRenamed(t.window.get(), t.node(QStringLiteral("Lib")), QStringLiteral("Library"));
         }},
        {"remove a middle file", {}, [](TreeEditing &t) {
             // del, cut, copy and paste take no item: they act on the list view's current one, so
             // it must be set first.
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("alpha.c")));
             t.window->del();
         }},
        {"remove an empty folder", {}, [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("Empty")));
             t.window->del();
         }},
        {"remove a folder with files", {OmbrelDialog::Yes}, [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("Source Files")));
             t.window->del();
         }},
        {"remove the first project", {OmbrelDialog::Yes}, [](TreeEditing &t) {
             // App comes before Lib in the file, so undo has to put it back in first place with
             // all its contents, not append it.
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("App")));
             t.window->del();
         }},
        {"cut a file", {}, [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("zeta.c")));
             t.window->cut();
         }},
        {"paste a folder beside itself", {}, [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("Source Files")));
             t.window->copy();
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("App")));
             t.window->paste();
         }},
        {"paste a project into the solution", {}, [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("Lib")));
             t.window->copy();
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("Demo")));
             t.window->paste();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The files are written and opened afresh, so no case sees the edits of another.
        open(writeSolution(QStringLiteral("edit")));
        const QByteArray before = saved(QStringLiteral("before.wzp"));
        answers = c.answers;
        c.edit(*this);
        // An answer still in the queue means that the edit went through without the question
        // expected of it, such as the confirmation for a folder with files.
        EXPECT_TRUE(answers.isEmpty()) << "a question was not asked";
        // ASSERT leaves the whole test, so the remaining cases do not run either; without an undo
        // step the comparisons below would mean nothing.
        ASSERT_TRUE(window->canUndo());
        const QByteArray edited = saved(QStringLiteral("edited.wzp"));
        // Without this, an edit that did nothing would pass the undo check trivially.
        EXPECT_NE(edited, before);
        window->undo();
        EXPECT_EQ(saved(QStringLiteral("undone.wzp")), before);
        // One undo must empty the history: even removing a folder with its files, or pasting one,
        // counts as a single step.
        EXPECT_FALSE(window->canUndo());
        ASSERT_TRUE(window->canRedo());
        window->redo();
        EXPECT_EQ(saved(QStringLiteral("redone.wzp")), edited);
        // Undoing a second time shows that redo put back a step that can itself be undone.
        window->undo();
        EXPECT_EQ(saved(QStringLiteral("undone-again.wzp")), before);
        window->closeSolution();
    }
}

// Later edits build on earlier ones: "Headers" exists only after the rename, and its copy goes
// into Lib. Undo must therefore run from the newest edit to the oldest to reach the original
// bytes.
TEST_F(TreeEditing, SeveralEditsUndoneInTurn)
{
    open(writeSolution(QStringLiteral("many")));
    const QByteArray before = saved(QStringLiteral("before.wzp"));
    window->listView()->setCurrentItem(node(QStringLiteral("mid.c")));
    window->del();
    commands()->itemRenamed(window.get(), node(QStringLiteral("Empty")), QStringLiteral("Headers"));
    window->listView()->setCurrentItem(node(QStringLiteral("Headers")));
    window->copy();
    window->listView()->setCurrentItem(node(QStringLiteral("Lib")));
    window->paste();
    window->listView()->setCurrentItem(node(QStringLiteral("zeta.c")));
    window->cut();
    window->listView()->setCurrentItem(node(QStringLiteral("Lib")));
    window->paste();
    // The five are the removal of mid.c, the rename, the paste of Headers, the cut of zeta.c and
    // its paste. Copying adds no step, and a move by cut and paste adds two.
    EXPECT_EQ(commands()->undoList().size(), 5);
    while (window->canUndo())
        window->undo();
    EXPECT_EQ(saved(QStringLiteral("undone.wzp")), before);
}

TEST_F(TreeEditing, ASavedSolutionBuildsTheSameCommandsInDravobuild)
{
    const QString dravobuild = QStringLiteral(DRAVO_BINARY_DIR "/bin/dravobuild");
    // A missing tool fails the test, it does not skip it.
    ASSERT_TRUE(QFileInfo(dravobuild).isExecutable()) << "dravobuild is needed as the judge";
    // The example solution, in two copies: one as loaded and saved, one edited and undone,
    // and a third with a folder renamed (the build does not depend on folder names).
    const QString example = dravo::test::sourcePath(QStringLiteral("examples/hello-cm3"));
    // Copies only the files directly in the example's directory, not its subdirectories, and
    // returns the path of the copied solution.
    auto copyExample = [&](const QString &to) {
        for (const QString &f : QDir(example).entryList(QDir::Files))
            writeFile(scratch.filePath(to + QLatin1Char('/') + f), readFile(example + QLatin1Char('/') + f));
        return scratch.filePath(to + QStringLiteral("/hello-cm3.wzp"));
    };
    // Runs the tool in the solution's own directory and returns both output streams as one text.
    // The directory is replaced by a fixed placeholder, as the copies lie in a, b and c and their
    // commands would otherwise differ by path alone.
    auto show = [&](const QString &file) {
        const auto r = runTool(dravobuild, {QStringLiteral("-show"), QStringLiteral("-config"), QStringLiteral("THUMB Debug"),
                                            file}, {}, 120000, QFileInfo(file).absolutePath());
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        return QString::fromUtf8(r.out + r.err).replace(QFileInfo(file).absolutePath(), QStringLiteral("<dir>"));
    };
    const QString a = copyExample(QStringLiteral("a"));
    const QString b = copyExample(QStringLiteral("b"));
    const QString c = copyExample(QStringLiteral("c"));
    open(a);
    // Saved over itself, so that b is compared with what this program writes and not with the
    // formatting of the example as it was copied.
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), a));
    open(b);
    // Answers the confirmation that removing a project asks for.
    answers = {OmbrelDialog::Yes};
    window->listView()->setCurrentItem(node(QStringLiteral("hello")));
    window->del();
    window->undo();
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), b));
    open(c);
    ProjectItem *project = node(QStringLiteral("hello"));
    // The new folder stays empty, so it changes the solution file but must not change the
    // commands.
    ProjectItem *folder = commands()->createFolder(window.get(), project, QStringLiteral("Sources"), QString());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), c));
    // Both the window and the solution are let go here; what follows reads only the files on disk.
    window.reset();
    system->closeSolution();

    EXPECT_EQ(readFile(b), readFile(a));
    const QString commandsA = show(a);
    // Guards the two comparisons below: three outputs without any compile command would also be
    // equal.
    EXPECT_TRUE(commandsA.contains(QStringLiteral("main.c"))) << commandsA.toStdString();
    EXPECT_EQ(show(b), commandsA);
    EXPECT_EQ(show(c), commandsA);
}

TEST_F(TreeEditing, RefusalsAndQuestions)
{
    open(writeSolution(QStringLiteral("refuse")));
    const QByteArray before = saved(QStringLiteral("before.wzp"));

    // Renaming to a name in use, its own included, is refused with the product's caption.
    commands()->itemRenamed(window.get(), node(QStringLiteral("Empty")), QStringLiteral("Source Files"));
    commands()->itemRenamed(window.get(), node(QStringLiteral("Empty")), QStringLiteral("Empty"));
    // Nothing was queued, so both boxes were closed with their first button.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Rename error"), QStringLiteral("Rename error")}));
    EXPECT_EQ(informative.last(), QStringLiteral("Empty is already in use"));
    // A refused rename must leave no step in the history.
    EXPECT_FALSE(window->canUndo());

    // An unlinked solution cannot be removed; a project asks first, and No keeps it.
    asked.clear();
    window->listView()->setCurrentItem(node(QStringLiteral("Demo")));
    window->del();
    // del on the solution's node does nothing, without any box; the byte comparison at the end of
    // the test covers it too.
    EXPECT_TRUE(asked.isEmpty());
    answers = {OmbrelDialog::No};
    window->listView()->setCurrentItem(node(QStringLiteral("Lib")));
    window->del();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Confirm removal")});
    // The item is quoted by its displayed text, which has quotes of its own around the name, hence
    // the nested ones.
    EXPECT_EQ(informative.last(), QStringLiteral("Are you sure you want to remove the project 'Project 'Lib'' and all its contents?"));

    // Adding a file the project holds asks whether to duplicate it; No adds nothing.
    asked.clear();
    answers = {OmbrelDialog::No};
    // alpha.c lies in the Source Files folder while the target is the project node, so the search
    // covers the whole project and not just the target's children. A declined add returns null.
    EXPECT_EQ(commands()->addFile(window.get(), node(QStringLiteral("App")), QStringLiteral("alpha.c")), nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("File already in project")});
    // Pasting a copy of one of its own files asks too; No discards the copy.
    asked.clear();
    answers = {OmbrelDialog::No};
    window->listView()->setCurrentItem(node(QStringLiteral("readme.txt")));
    window->copy();
    // The target is an empty folder, yet the paste still asks, because readme.txt is already
    // elsewhere in the same project. The heading differs from the one for adding a file.
    window->listView()->setCurrentItem(node(QStringLiteral("Empty")));
    window->paste();
    EXPECT_EQ(asked, QStringList{QStringLiteral("File exists in project")});
    // Neither the refusals nor the declined questions may have left a step behind, so one check
    // here covers the whole test.
    EXPECT_FALSE(window->canUndo());
    EXPECT_EQ(saved(QStringLiteral("after.wzp")), before);
}

// A build walks the project while the window answers: an edit that would free, rename or
// change what it walks waits for the build, with the user told; the solution keeps its bytes.
TEST_F(TreeEditing, EditsOfWhatABuildWalksWaitForTheBuild)
{
    // heading is the caption expected while the build runs. Cutting reports itself as "Remove",
    // like deleting.
    struct Case {
        const char *name;
        const char *heading;
        std::function<void(TreeEditing &)> edit;
    } cases[] = {
        {"rename", "Rename", [](TreeEditing &t) {
             t.commands()->itemRenamed(t.window.get(), t.node(QStringLiteral("Lib")), QStringLiteral("Library"));
         }},
        {"remove", "Remove", [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("alpha.c")));
             t.window->del();
         }},
        {"cut", "Remove", [](TreeEditing &t) {
             t.window->listView()->setCurrentItem(t.node(QStringLiteral("zeta.c")));
             t.window->cut();
         }},
        {"undo of an edit made before the build", "Undo", [](TreeEditing &t) { t.window->undo(); }},
        {"flag", "Flag", [](TreeEditing &t) {
             t.commands()->setFlag(t.window.get(), t.node(QStringLiteral("mid.c")), QStringLiteral("Red"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(writeSolution(QStringLiteral("building")));
        // Gives the undo case something to undo. The bytes are taken after it, so undoing it later
        // counts as a change.
        commands()->newFolder(window.get(), node(QStringLiteral("App")));
        const QByteArray before = saved(QStringLiteral("before.wzp"));
        asked.clear();
        {
            // The body blocks in wait(), which keeps the build active while the edit is tried. The
            // braces around it end the run's lifetime before the edit is made again.
            BuildRun run([] {
                BuildRun::wait();
                return 0;
            });
            run.start();
            // Makes sure that the build is really under way; otherwise the edit would simply be
            // made and the check would fail for the wrong reason.
            ASSERT_EQ(BuildRun::active(), &run);
            c.edit(*this);
            // Exactly one box, so the edit is turned away before any question of its own.
            EXPECT_EQ(asked, QStringList{QLatin1String(c.heading)});
            EXPECT_TRUE(informative.last().startsWith(QStringLiteral("A build is running.")));
            EXPECT_EQ(saved(QStringLiteral("during.wzp")), before);
        }
        // Once the build has gone the same edit is made.
        asked.clear();
        // The same function can run again because it looks its nodes up by name, and the refused
        // attempt renamed and removed nothing.
        c.edit(*this);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
        // Holds for the flag case too, so a flag is part of what the solution file stores.
        EXPECT_NE(saved(QStringLiteral("after.wzp")), before);
        window->closeSolution();
    }
}

// A copied folder keeps its name where that is free and is renamed where it is taken. Three pastes
// of Empty into App give "Copy of Empty", "Copy (2) Empty" and "Copy (3) Empty", while the one
// into Lib stays "Empty". One copy serves all four pastes.
TEST_F(TreeEditing, PastedFoldersAreNamedUntilFree)
{
    open(writeSolution(QStringLiteral("names")));
    window->listView()->setCurrentItem(node(QStringLiteral("Empty")));
    window->copy();
    for (int i = 0; i < 3; ++i) {
        window->listView()->setCurrentItem(node(QStringLiteral("App")));
        window->paste();
    }
    window->listView()->setCurrentItem(node(QStringLiteral("Lib")));
    window->paste();
    ProjectElement *app = system->findProject(system->solutionElement(), QStringLiteral("App"));
    ASSERT_TRUE(app);
    QStringList folders;
    // Walks the children in their order in the tree, so the expected list also says that each
    // paste goes behind the folders already there. readme.txt is passed over as it is no folder.
    for (ProjectElement *e = app->firstChild(); e; e = e->nextSibling())
        if (e->isFolder())
            folders << e->getName();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Source Files"), QStringLiteral("Empty"), QStringLiteral("Copy of Empty"),
                                    QStringLiteral("Copy (2) Empty"), QStringLiteral("Copy (3) Empty")}));
    EXPECT_TRUE(node(QStringLiteral("Copy (3) Empty")));
    // The saved file as xmllint reads it.
    const QString file = scratch.filePath(QStringLiteral("names/saved.wzp"));
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), file));
    QStringList read = xmllintChildren(file, QStringLiteral("/solution/project[@Name='App']"));
    // Sorted, so only the set of children is compared here. An opening bracket sorts before a
    // letter, which puts "Copy (2) Empty" ahead of "Copy of Empty".
    read.sort();
    EXPECT_EQ(read, (QStringList{QStringLiteral("file:readme.txt"), QStringLiteral("folder:Copy (2) Empty"),
                                 QStringLiteral("folder:Copy (3) Empty"), QStringLiteral("folder:Copy of Empty"),
                                 QStringLiteral("folder:Empty"), QStringLiteral("folder:Source Files")}));
    // Lib has no folder of that name: the copy keeps it.
    ProjectElement *lib = system->findProject(system->solutionElement(), QStringLiteral("Lib"));
    // The pasted folder is appended, so it is the last child, behind lib/util.c.
    ASSERT_TRUE(lib && lib->lastChild());
    EXPECT_EQ(lib->lastChild()->getName(), QStringLiteral("Empty"));
}

TEST_F(TreeEditing, RemovingTheActiveProjectChoosesAnotherAndUndoKeepsIt)
{
    open(writeSolution(QStringLiteral("active")));
    window->setActiveProject(QStringLiteral("App"));
    ASSERT_EQ(window->getActiveProjectItem(), node(QStringLiteral("App")));
    answers = {OmbrelDialog::Yes};
    window->listView()->setCurrentItem(node(QStringLiteral("App")));
    window->del();
    // Must be checked before name() is called on it. Lib is the only project left to be chosen.
    ASSERT_TRUE(window->getActiveProjectItem());
    EXPECT_EQ(window->getActiveProjectItem()->name(), QStringLiteral("Lib"));
    window->undo();
    // Undo brings App back into the tree but does not make it active again.
    EXPECT_EQ(window->getActiveProjectItem()->name(), QStringLiteral("Lib"));
    EXPECT_TRUE(node(QStringLiteral("App")));
}

// Fills the undo list, the redo list, the clipboard and the tree before closing, so that each
// check afterwards has something that could have been left over.
TEST_F(TreeEditing, ClosingTheSolutionForgetsTheHistory)
{
    open(writeSolution(QStringLiteral("close")));
    window->listView()->setCurrentItem(node(QStringLiteral("alpha.c")));
    window->cut();
    window->undo();
    window->listView()->setCurrentItem(node(QStringLiteral("mid.c")));
    window->del();
    // The undone cut is expected to stay available for redo although mid.c was deleted after it: a
    // new edit does not empty the redo list here.
    ASSERT_TRUE(window->canUndo() && window->canRedo());
    window->closeSolution();
    EXPECT_FALSE(window->canUndo());
    EXPECT_FALSE(window->canRedo());
    // The cut of alpha.c had filled the clipboard.
    EXPECT_EQ(commands()->clipboard(), nullptr);
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    EXPECT_FALSE(system->haveSolution());
}

TEST_F(TreeEditing, ADraggedNodeOffersTheNodeFormatsAndTheTreeTakesNoDrops)
{
    open(writeSolution(QStringLiteral("drag")));
    window->listView()->setCurrentItem(node(QStringLiteral("alpha.c")));
    // The caller owns the returned drag object, hence the unique_ptr.
    std::unique_ptr<ProjectItemDrag> drag(window->listView()->dragObject());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->element(), node(QStringLiteral("alpha.c"))->element());
    EXPECT_EQ(drag->source(), window->listView());
    // provides tells whether the static query accepts a format. It is separate from the data
    // itself: encodedData gives nothing for any of the four, even the two that are accepted.
    struct Case {
        const char *format;
        bool provides;
    } cases[] = {{"brevane.project.xml", true}, {"text/plain", true}, {"x-brevane/brevane-project-item", false},
                 {"text/html", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(ProjectItemDrag::provides(QString::fromLatin1(c.format)), c.provides) << c.format;
        EXPECT_EQ(drag->encodedData(QString::fromLatin1(c.format)), QByteArray()) << c.format;
    }
    // The item format is listed at index 0 although provides says no to it above; the null string
    // at index 1 marks the end of the list.
    EXPECT_EQ(ProjectItemDrag::format(0), QStringLiteral("x-brevane/brevane-project-item"));
    EXPECT_TRUE(ProjectItemDrag::format(1).isNull());
    // The tree hands out the same kind of object when Qt starts a drag, and accepts none.
    std::unique_ptr<QMimeData> data(window->listView()->model()->mimeData({window->listView()->currentIndex()}));
    // The cast also gives null when the model returns no data at all, so this covers both cases
    // before data is used.
    ASSERT_TRUE(qobject_cast<ProjectItemDrag *>(data.get()));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("x-brevane/brevane-project-item")));
    // Not accepting drops and the drag-only mode are separate settings of the view, so both are
    // checked.
    EXPECT_FALSE(window->listView()->acceptDrops());
    EXPECT_EQ(window->listView()->dragDropMode(), QAbstractItemView::DragOnly);
}

} // namespace
