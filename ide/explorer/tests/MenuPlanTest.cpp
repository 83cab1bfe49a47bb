// The context menu of each node kind and the command queries, as tables.
#include "ide/explorer/ProjectMenu.h"

#include "project/ProjectElement.h"

#include <gtest/gtest.h>

namespace {

using Tag = ProjectNode::ItemTag;

// Puts the plan into one string, an entry to a line. A search for several lines at once then
// checks that the entries are neighbours and in order, separators ("-") included.
QString joined(const MenuFacts &f)
{
    return describeMenuPlan(contextMenuPlan(f)).join(QLatin1Char('\n'));
}

// The solution and the folder are compared as whole menus; the project's is checked in pieces,
// first with its optional blocks absent and then with them present.
TEST(MenuPlan, SolutionProjectAndFolderMenus)
{
    // Facts that a test doesn't set keep their defaults, so this text is the menu of a solution
    // with nothing but its tag given.
    MenuFacts solution;
    solution.tag = Tag::SolutionTag;
    EXPECT_EQ(joined(solution),
              QStringLiteral("BuildBuildSelection\nBuildRebuildSelection\nBuildCleanSelection\nExportBuildSelection\n"
                             "Batch >\n  BatchBuildBuildSelection\n  BatchBuildRebuildSelection\n"
                             "  BatchBuildCleanSelection\n  BatchExportBuildSelection\n-\n[product entries]\n"
                             "ProjectAddNewProject\nProjectAddLinkToSolution\n-\nOpen &With >\n-\nEditPaste\n"
                             "EditRename\n-\n[source control]\nEditSolutionAsText\nSaveSolutionAs\nPackageSolution\n"
                             "-\nViewProperties"));
    // The same facts with one change: a linked solution gains EditRemove, between EditPaste and
    // EditRename.
    solution.linked = true;
    EXPECT_TRUE(joined(solution).contains(QStringLiteral("EditPaste\nEditRemove\nEditRename")));

    MenuFacts project;
    project.tag = Tag::ProjectTag;
    const QString plain = joined(project);
    // A project has BuildLink between ExportBuildSelection and the Batch submenu, where the
    // solution above goes straight to Batch.
    EXPECT_TRUE(plain.startsWith(QStringLiteral("BuildBuildSelection\nBuildRebuildSelection\nBuildCleanSelection\n"
                                                "ExportBuildSelection\nBuildLink\nBatch >")));
    EXPECT_TRUE(plain.contains(QStringLiteral("-\nProjectSetActiveProject\n-\nOpen &With >\n-\n[product entries]\n"
                                              "ProjectAddNewFileToSelection\nProjectAddExistingFileToSelection\n"
                                              "ProjectNewFolder\n-\nEditCut\nEditCopy\nEditPaste\nEditRemove\n"
                                              "EditRename\n-\nViewProperties")));
    // Each of these belongs to a block that the full menu below shows. "Debug >" is searched with
    // its arrow, so that it means the submenu and not a command whose name begins with Debug.
    for (const char *absent : {"BuildBuildSelectionOnly", "ToolDisassemble", "Debug >", "[source control]"})
        EXPECT_FALSE(plain.contains(QLatin1String(absent))) << absent;
    // The four facts are switched on together, so the checks below show the blocks they bring as a
    // group, not which fact brings which.
    project.hasProjectDependencies = project.disassembleEnabled = project.canLoad = project.sourceControlOpen = true;
    const QString full = joined(project);
    // Indented lines are the entries of the submenu above them. The long run also pins the
    // separators: one on either side of each added block, and none doubled.
    EXPECT_TRUE(full.contains(QStringLiteral("Batch >\n  BatchBuildBuildSelection\n  BatchBuildRebuildSelection\n"
                                             "  BatchBuildCleanSelection\n  BatchExportBuildSelection\n-\n"
                                             "BuildBuildSelectionOnly\nBuildRebuildSelectionOnly\n"
                                             "BuildCleanSelectionOnly\nExportBuildSelectionOnly\n-\nToolDisassemble\n"
                                             "-\nProjectSetActiveProject\nDebug >\n  DebugStart\n"
                                             "  DebugStepIntoSelected\n  DebugReset\n  DebugExecute\n  DebugAttach\n"
                                             "  DebugVerify\n-\nOpen &With >")));
    // The source control block comes between EditRename and ViewProperties with its own separator;
    // the plain menu has a single separator there.
    EXPECT_TRUE(full.endsWith(QStringLiteral("EditRename\n-\n[source control]\n-\nViewProperties")));

    MenuFacts folder;
    folder.tag = Tag::FolderTag;
    // Source control is listed here although sourceControlOpen was not set, unlike the project's
    // menu, which leaves it out in that state.
    EXPECT_EQ(joined(folder),
              QStringLiteral("ProjectAddNewFileToSelection\nProjectAddExistingFileToSelection\nProjectNewFolder\n-\n"
                             "Dynamic Folder... -> setDynamicFolder()\n-\nOpen &With >\n-\nEditCut\nEditCopy\n"
                             "EditPaste\nEditRemove\nEditRename\n-\n[source control]\nBuildCompile\n-\nViewProperties"));
    // Removing and reloading are offered once the folder is dynamic. The closing separator in the
    // text makes sure that nothing else follows them in that block.
    folder.dynamicFolder = true;
    EXPECT_TRUE(joined(folder).contains(QStringLiteral("Dynamic Folder... -> setDynamicFolder()\n"
                                                       "Remove Dynamic Folder -> removeDynamicFolder()\n"
                                                       "Reload Dynamic Folder -> reloadDynamicFolder()\n-")));
}

// Checks the start of a file's menu against its type, then the end against its build facts, and
// last the node kinds with a short menu or none.
TEST(MenuPlan, FileMenusFollowTheFileTypeAndTheBuildRules)
{
    // The head is compared with the start of the menu only. Later rows stop at "Select", since the
    // first row already spells out that entry.
    struct Case { const char *name; bool known, defaultEdit, edit, run; const char *head; };
    // The first row supports editing too, but shows Open and Quick View in place of Edit, because
    // editing is the default there. The last row has all three abilities on and still gets neither
    // Open, Edit nor Run: an unknown type overrides them.
    const Case cases[] = {
        {"editable by default", true, true, true, false,
         "&Open -> open()\n&Quick View -> quickView()\nOpen Wit&h >\nSelect in File &Explorer -> openInExplorer()"},
        {"editable", true, false, true, false, "&Edit -> edit()\nOpen Wit&h >\nSelect"},
        {"runnable", true, false, false, true, "Open Wit&h >\nRun -> run()\nSelect"},
        {"unknown", false, true, true, true, "Open Wit&h >\nSelect"},
    };
    for (const Case &c : cases) {
        MenuFacts f;
        f.tag = Tag::FileTag;
        f.fileTypeKnown = c.known, f.defaultEdit = c.defaultEdit, f.supportsEdit = c.edit, f.supportsRun = c.run;
        EXPECT_TRUE(joined(f).startsWith(QLatin1String(c.head))) << c.name << "\n" << joined(f).toStdString();
    }
    // The file type is left at its default here, as the table above covers the part of the menu
    // that depends on it.
    MenuFacts compiled;
    compiled.tag = Tag::FileTag;
    compiled.canCompile = compiled.mustCompile = compiled.disassembleEnabled = compiled.preprocessEnabled = true;
    // For a file outside the project directory the menu offers CopyFileToProject, which the
    // expected text below includes.
    compiled.inProjectDirectory = false;
    // Only the tail is compared, from the Flag submenu on, so the file type entries at the top
    // play no part.
    EXPECT_TRUE(joined(compiled).endsWith(
        QStringLiteral("Fla&g >\n-\nBuildCompile\nToolDisassemble\nPreprocess\n-\nExportBuildSelection\n"
                       "Exclude From Build [off]\n-\n[product entries]\nEditCut\nEditCopy\nEditPaste\nEditRemove\n-\n"
                       "CopyFileToProject\n-\n[source control]\nViewProperties")));
    // The check mark is the reverse of mustCompile: a file that must be compiled shows [off], one
    // that need not shows [on].
    compiled.mustCompile = false;
    EXPECT_TRUE(joined(compiled).contains(QStringLiteral("Exclude From Build [on]")));

    // An output file gets a short menu, compared whole: cut, paste, remove and source control
    // entries would make it fail.
    MenuFacts output;
    output.tag = Tag::FilePathTag;
    output.fileTypeKnown = output.supportsEdit = true;
    output.disassembleEnabled = true;
    EXPECT_EQ(joined(output), QStringLiteral("&Edit -> edit()\nOpen &With >\nSelect in File &Explorer -> openInExplorer()\n"
                                             "-\nToolDisassemble"));

    // These kinds have no menu at all. The plan itself must be empty, so a lone separator would
    // fail too.
    for (Tag t : {Tag::ConfigurationTag, Tag::PropertyTag, Tag::PropertiesFolderTag, Tag::DependenciesFolderTag,
                  Tag::ConfigurationFolderTag, Tag::OutputFilesFolderTag}) {
        MenuFacts none;
        none.tag = t;
        EXPECT_TRUE(contextMenuPlan(none).isEmpty()) << int(t);
    }
}

// The commands ask about the selection and not about a menu, so each query is checked for node
// kinds directly.
TEST(MenuPlan, CommandQueriesByNodeKind)
{
    // Columns: copy/cut, rename, delete, new folder, new class, new package.
    struct Case { Tag tag; bool linked; bool copy, rename, del, folder, cls, package; };
    // The two solution rows differ only in the link, which turns on copying and deleting. A new
    // class is offered on a project alone, a new package on a solution alone; configurations and
    // properties can only be deleted.
    const Case cases[] = {
        {Tag::SolutionTag, false, false, true, false, false, false, true},
        {Tag::SolutionTag, true, true, true, true, false, false, true},
        {Tag::ProjectTag, false, true, true, true, true, true, false},
        {Tag::FolderTag, false, true, true, true, true, false, false},
        {Tag::FileTag, false, true, false, true, false, false, false},
        {Tag::ConfigurationTag, false, false, false, true, false, false, false},
        {Tag::PropertyTag, false, false, false, true, false, false, false},
        {Tag::FilePathTag, false, false, false, false, false, false, false},
        {Tag::OutputFilesFolderTag, false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SelectionFacts s;
        s.hasCurrent = true;
        s.tag = c.tag;
        s.linked = c.linked;
        // One column serves both copy and cut: the two queries must agree in every row.
        EXPECT_EQ(ProjectCommands::canCopy(s), c.copy) << int(c.tag);
        EXPECT_EQ(ProjectCommands::canCut(s), c.copy) << int(c.tag);
        EXPECT_EQ(ProjectCommands::canRename(s), c.rename) << int(c.tag);
        EXPECT_EQ(ProjectCommands::canDelete(s), c.del) << int(c.tag);
        EXPECT_EQ(ProjectCommands::newFolderAvailable(s), c.folder) << int(c.tag);
        EXPECT_EQ(ProjectCommands::newClassAvailable(s), c.cls) << int(c.tag);
        EXPECT_EQ(ProjectCommands::newPackageAvailable(s), c.package) << int(c.tag);
    }
    // Paste: the clipboard's kind must fit the node.
    struct PasteCase { Tag tag; int clipboard; bool paste; };
    // The rows pair a node with what the clipboard holds: a solution takes a project but not a
    // file, a project takes a file but not another project. In the last row a folder, which
    // accepts a file, refuses -1.
    const PasteCase pastes[] = {
        {Tag::SolutionTag, ProjectElement::Project, true}, {Tag::SolutionTag, ProjectElement::File, false},
        {Tag::ProjectTag, ProjectElement::Folder, true},   {Tag::ProjectTag, ProjectElement::File, true},
        {Tag::ProjectTag, ProjectElement::Project, false}, {Tag::FolderTag, ProjectElement::File, true},
        {Tag::FileTag, ProjectElement::File, false},       {Tag::ConfigurationTag, ProjectElement::File, false},
        {Tag::PropertyTag, ProjectElement::Folder, false}, {Tag::FolderTag, -1, false},
    };
    for (const PasteCase &c : pastes) {
        SelectionFacts s;
        s.hasCurrent = true;
        s.tag = c.tag;
        s.clipboardKind = c.clipboard;
        EXPECT_EQ(ProjectCommands::canPaste(s), c.paste) << int(c.tag) << " " << c.clipboard;
    }
    // No current node is set, so the commands that act on a node are refused.
    SelectionFacts nothing;
    EXPECT_FALSE(ProjectCommands::canDelete(nothing));
    EXPECT_FALSE(ProjectCommands::canRename(nothing));
    // Undo follows its own flag and needs no current node. Redo stays off, which shows that the
    // two don't share the flag.
    nothing.undoAvailable = true;
    EXPECT_TRUE(ProjectCommands::canUndo(nothing));
    EXPECT_FALSE(ProjectCommands::canRedo(nothing));
}

} // namespace
