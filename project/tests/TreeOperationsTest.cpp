// Creating, finding, renaming, cloning and removing elements; the project and solution tables.
#include "ProjectTreeSupport.h"

#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// Checks the operations that build, search and change a tree of solutions, projects, folders,
// files and configurations, together with the name tables kept beside it. The fixture adds nothing
// to its base. Each test starts its own tree, from XML through load or with createSolution, works
// on it through system and fetches elements by name with named. Steps within a test build on
// earlier ones: folders deleted or configurations removed near the top decide the parents and
// element counts expected further down.
class TreeOperations : public ProjectFixture
{
};

TEST_F(TreeOperations, AddFileSortsIntoFoldersByExtension)
{
    // The filter comes in two forms here, as a setting in a folder's Common configuration and as
    // an attribute of the folder itself, and with both separators, semicolon and comma. Sources
    // and Sources2 both take "c", so w.c shows that the earlier folder wins.
    load(R"(<solution Name="S"><project Name="P">
              <folder Name="Sources"><configuration Name="Common" filter="c;cpp"/></folder>
              <folder Name="Headers" filter="h,hpp"/>
              <folder Name="Sources2"><configuration Name="Common" filter="c"/></folder>
            </project></solution>)");
    ProjectElement *p = named("P");
    // Extensions match without regard to case (x.CPP goes to the folder with "cpp") and come from
    // the last path component only: a.b/c has none, since its dot belongs to the directory, so it
    // stays directly in the project.
    const struct {
        const char *file;
        const char *into;
    } rows[] = {
        {"x.CPP", "Sources"}, {"dir.h/y.h", "Headers"}, {"z.txt", "P"}, {"noext", "P"},
        {"a.b/c", "P"}, {"w.c", "Sources"}, {"v.hpp", "Headers"},
    };
    for (const auto &r : rows) {
        // Without this reset the mark left by an earlier row, such as x.CPP in Sources, would let
        // the parent check pass for w.c even if that addition marked nothing.
        p->clearModifiedTree(false);
        ProjectElement *file = system->addFile(p, QString::fromLatin1(r.file));
        EXPECT_EQ(file->parent()->getName(), r.into) << r.file;
        EXPECT_EQ(file->getFileName(), r.file);
        EXPECT_TRUE(file->parent()->modified());
        EXPECT_FALSE(file->modified()) << "the new file is not itself marked";
        QDateTime when;
        EXPECT_FALSE(file->hasModifiedProperty("file_name", when));
    }
    // Into a folder a file goes straight in, whatever its extension.
    EXPECT_EQ(system->addFile(named("Headers"), "q.c")->parent(), named("Headers"));

    // Folders added after files, or taken away, are searched as the children stand.
    ProjectElement *assembly = system->createFolder(p, "Assembly", "s");
    EXPECT_EQ(system->addFile(p, "start.s")->parent(), assembly);
    // Both folders are looked up before the loop body runs. removeChild only detaches the element,
    // so the test frees it itself.
    for (ProjectElement *gone : {named("Sources"), assembly}) {
        p->removeChild(gone);
        delete gone;
    }
    // With Sources gone the search reaches Sources2, the next folder taking "c". No folder takes
    // "s" any longer, so t.s lands in the project.
    EXPECT_EQ(system->addFile(p, "u.c")->parent(), named("Sources2"));
    EXPECT_EQ(system->addFile(p, "t.s")->parent(), p);
}

TEST_F(TreeOperations, CreateProjectFolderAndConfiguration)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The temporary directory starts empty, so the sol directory checked below has to come from
    // this call, which also derives the file name S.wzp from the solution's name.
    ProjectElement *s = system->createSolution("S", root + "/sol");
    EXPECT_EQ(system->solutionFilePath().filePath(), root + "/sol/S.wzp");
    EXPECT_TRUE(QFileInfo(root + "/sol").isDir());
    EXPECT_EQ(s->attribute("version"), "2");

    // Project directories are stored relative to the solution's directory, root/sol: the same
    // directory becomes an empty text, one below it loses the prefix, and a sibling is reached
    // through "..".
    const struct {
        const char *name;
        QString directory;
        const char *stored;
    } rows[] = {
        {"Same", root + "/sol", ""},
        {"Below", root + "/sol/below/p", "below/p"},
        {"Beside", root + "/other", "../other"},
    };
    for (const auto &r : rows) {
        ProjectElement *p = system->createProject(s, r.name, r.directory, "Library");
        EXPECT_EQ(system->getProjectDirectory(p), r.stored) << r.name;
        EXPECT_EQ(system->getProjectType(p), "Library");
        EXPECT_EQ(system->findProject(s, r.name), p);
    }
    // The names come out sorted, not in creation order, since Same was created first.
    EXPECT_EQ(system->projectNames, QStringList({"Below", "Beside", "Same"}));

    ProjectElement *p = named("Below");
    ProjectElement *f = system->createFolder(p, "Src", "c;s");
    // The filter is stored as a setting of the Common configuration. The second createFolder call
    // passes "h", and the filter read after it must still be "c;s".
    EXPECT_EQ(system->settingFor(f, system->folderFilterClass(), "Common"), "c;s");
    EXPECT_EQ(system->createFolder(p, "Src", "h"), f) << "an existing folder is returned unchanged";
    EXPECT_EQ(system->settingFor(f, system->folderFilterClass(), "Common"), "c;s");
    // An empty filter creates no configuration element at all, rather than one holding an empty
    // text.
    EXPECT_EQ(system->createFolder(p, "Plain", "")->numConfigurationElements(), 0);

    ProjectElement *c = system->createConfiguration(p, "Debug");
    EXPECT_EQ(system->findConfiguration(p, "Debug"), c);
    // A folder has no directory of its own, so its project's directory is used: the solution's
    // directory joined with the stored below/p. A solution has no project above it and gives a
    // null text.
    EXPECT_EQ(system->defaultFileLocation(named("Src")), root + "/sol/below/p");
    EXPECT_TRUE(system->defaultFileLocation(s).isNull());
}

// Projects of imported solutions are known by qualified names; a project of the same
// solution by its plain name.
TEST_F(TreeOperations, QualifiedNamesAndProjectLookup)
{
    // Three projects are called Lib, at different depths, so a plain name is ambiguous and the
    // result depends on the element where the lookup starts.
    load(R"(<solution Name="Top">
              <project Name="App"/>
              <folder Name="Group"><project Name="Hidden"/></folder>
              <solution Name="Outer">
                <project Name="Lib"/>
                <solution Name="Inner"><project Name="Lib"/><project Name="Deep"/></solution>
              </solution>
              <solution Name="Other"><project Name="Lib"/></solution>
            </solution>)");
    // The qualifier lists the enclosing solutions from the outside in, leaving out the top one, so
    // the innermost Lib is Lib(Outer,Inner). Hidden is missing because it sits in a folder.
    EXPECT_EQ(system->projectNames,
              QStringList({"App", "Deep(Outer,Inner)", "Lib(Other)", "Lib(Outer)", "Lib(Outer,Inner)"}));
    // The nested solution is listed twice, by its plain name and by its path Outer,Inner.
    EXPECT_EQ(system->solutionNames, QStringList({"Inner", "Other", "Outer", "Outer,Inner", "Top"}));

    ProjectElement *outer = system->solutions.value("Outer");
    ProjectElement *inner = system->solutions.value("Outer,Inner");
    // The lookup starts from a child, so it first has to find the solution around that child.
    ProjectElement *innerLib = system->findProject(inner->firstChild(), "Lib");
    ASSERT_NE(innerLib, nullptr);
    EXPECT_EQ(innerLib->parent(), inner) << "its own solution's Lib first";
    EXPECT_EQ(system->findProject(outer->firstChild(), "Lib")->parent(), outer);
    EXPECT_EQ(system->findProject(inner, "App")->getName(), "App") << "outward to the enclosing solutions";
    EXPECT_EQ(system->findProject(named("App"), "Lib(Other)")->parent()->getName(), "Other");
    // The search goes outward and not down into imported solutions, so from App only the qualified
    // form finds one of the Lib projects.
    EXPECT_EQ(system->findProject(named("App"), "Lib"), nullptr);
    EXPECT_EQ(system->findProject(named("App"), "Hidden"), nullptr) << "a project in a folder is not listed";
    EXPECT_EQ(system->getGlobalProjectName(innerLib), "Lib(Outer,Inner)");
    EXPECT_TRUE(system->getGlobalProjectName(named("Hidden")).isNull());
    // A solution's own table qualifies names relative to that solution. The same project is Lib in
    // Inner, Lib(Inner) in Outer and Lib(Outer,Inner) for the whole tree.
    EXPECT_EQ(inner->projectTable().keys(), QStringList({"Deep", "Lib"}));
    EXPECT_EQ(outer->projectTable().keys(), QStringList({"Deep(Inner)", "Lib", "Lib(Inner)"}));

    // App was first in the sorted list; once it is renamed Deep(Outer,Inner) leads, which shows
    // that the table is updated with the element.
    system->renameElement(named("App"), "Main");
    EXPECT_EQ(system->projectNames.first(), "Deep(Outer,Inner)");
    EXPECT_TRUE(system->projectNames.contains("Main"));
    system->removeElement(system->solutions.value("Other"), true);
    EXPECT_FALSE(system->projectNames.contains("Lib(Other)"));
    EXPECT_FALSE(system->solutionNames.contains("Other"));
}

TEST_F(TreeOperations, FindersAndCounts)
{
    QTemporaryDir dir;
    load(R"(<solution Name="S">
              <project Name="P">
                <configuration Name="Common" project_directory="p"/>
                <file file_name="main.c"/>
                <folder Name="F"><file file_name="Sub/Util.c"/><file Name="named" file_name="x.s"/></folder>
                <file file_name="/abs/lib.c"/>
              </project>
              <project Name="R"><file file_name="main.c"/></project>
            </solution>)");
    // The solution's path is the base for relative files. P adds its project_directory "p", while
    // R has none and resolves directly against the solution's directory.
    root()->setPath(Path(dir.path() + "/S.wzp"));
    ProjectElement *p = named("P");
    // Only the two files directly under P count here, main.c and lib.c. sourceFiles below also
    // goes into folder F and returns all four in tree order.
    EXPECT_EQ(system->numFiles(p), 2);
    EXPECT_EQ(system->numProjects(root()), 2);
    QStringList names;
    for (ProjectElement *f : system->sourceFiles(p))
        names.append(f->getName());
    EXPECT_EQ(names, QStringList({"main.c", "Util.c", "named", "lib.c"}));

    EXPECT_EQ(system->findFolder(p, "F"), named("F"));
    EXPECT_EQ(system->findFolder(p, "f"), nullptr);
    EXPECT_EQ(system->findFile(named("F"), "Sub/Util.c")->getName(), "Util.c");
    EXPECT_EQ(system->findFile(p, "Sub/Util.c"), nullptr) << "direct children only";
    EXPECT_EQ(system->findByName(root(), "named")->getFileName(), "x.s");
    EXPECT_EQ(system->findByName(named("R"), "Util.c"), nullptr) << "following siblings only, not earlier ones";
    // The relative lookup compares the file_name text without regard to case, unlike findFolder
    // above, where "f" does not find "F".
    EXPECT_EQ(system->findRelativeFile(root(), "sub/util.C")->getName(), "Util.c");
    EXPECT_EQ(system->findRelativeFile(root(), "/ABS/lib.c")->getName(), "lib.c");
    // Both projects have a main.c, and only the resolved path tells them apart: the one under p
    // belongs to P, the one beside S.wzp to R. The solution's own file finds the root.
    EXPECT_EQ(system->findAbsoluteFile(root(), Path(dir.path() + "/p/main.c"))->parent(), p);
    EXPECT_EQ(system->findAbsoluteFile(root(), Path(dir.path() + "/S.wzp")), root());
    EXPECT_EQ(system->findAbsoluteFile(root(), Path(dir.path() + "/main.c"))->parent(), named("R"));
    EXPECT_TRUE(system->containsFile(p, Path(dir.path() + "/p/Sub/Util.c")));
    EXPECT_FALSE(system->containsFile(named("R"), Path(dir.path() + "/p/Sub/Util.c")));
    EXPECT_EQ(system->projectContaining(named("Util.c")), p);
    EXPECT_EQ(system->projectContaining(root()), nullptr);
    EXPECT_EQ(system->solutionContaining(named("Util.c")), root());
    EXPECT_EQ(system->projectDirectoryPath(named("Util.c")), dir.path() + "/p");
    EXPECT_TRUE(system->projectDirectoryPath(nullptr).isNull());
}

TEST_F(TreeOperations, CloneRemoveConfigurationAndTransactions)
{
    load(R"(<solution Name="S"><project Name="P">
              <configuration Name="Debug" a="1"/><configuration Name="Common" b="2"/>
              <folder Name="F"><file file_name="x.c"><configuration Name="Debug" c="3"/></file></folder>
            </project></solution>)");
    ProjectElement *p = named("P");
    // The copy has no parent that would delete it, so the caller owns it. It lives until the end
    // of the test and therefore cancels out in the instance counts below.
    std::unique_ptr<ProjectElement> copy(system->clone(p));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(childNames(copy.get()), childNames(p));
    EXPECT_EQ(copy->getConfigurationElement("Debug")->attribute("a"), "1");
    EXPECT_NE(copy->firstChild(), p->firstChild());
    EXPECT_EQ(elementNamed(copy.get(), "x.c")->getConfigurationElement("Debug")->attribute("c"), "3");

    // Two Debug elements go, the one of P and the one of x.c, so the count drops by exactly two.
    const qsizetype alive = ProjectElement::instances();
    system->removeConfiguration(p, "Debug");
    EXPECT_EQ(ProjectElement::instances(), alive - 2) << "at every depth, files included";
    EXPECT_EQ(named("x.c")->numConfigurationElements(), 0);
    EXPECT_EQ(childNames(p), QStringList({"[Common]", "F"}));

    // A cancelled dialog: removing and adding are undone, and the project tables follow.
    system->startTransaction();
    // The tables change at once, inside the transaction: P is gone and New is listed before
    // anything is committed. Rolling back must restore the whole subtree, down to x.c in its
    // folder.
    system->removeElement(p, true);
    system->createProject(root(), "New", QString(), "Executable");
    EXPECT_EQ(system->projectNames, QStringList({"New"}));
    system->rollBackTransaction();
    EXPECT_EQ(system->projectNames, QStringList({"P"}));
    EXPECT_EQ(named("x.c")->parent(), named("F"));

    // An accepted one frees what was removed.
    system->startTransaction();
    // Only F and x.c are freed by the commit, since the configuration of x.c was already removed
    // above; hence two.
    const qsizetype before = ProjectElement::instances();
    system->removeElement(named("F"), true);
    system->commitTransaction();
    EXPECT_EQ(ProjectElement::instances(), before - 2);
}

} // namespace
