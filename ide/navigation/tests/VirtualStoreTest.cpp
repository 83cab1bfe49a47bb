// The places of the open dialogs: recognising directories, listing places, and the back and
// forward history of the store.
#include "ide/navigation/VirtualStore.h"

#include "NavigationSupport.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Counts emissions of refreshVisuals through a connected lambda. Sender and receiver are the same
// object in one thread, so the count is up to date as soon as the store's call returns.
struct Counter
{
    int n = 0;
    int count() const { return n; }
};

// Answers from plain fields, so a test can change the active project or the histories between two
// moves of one store.
class FakeServices : public PlaceServices
{
public:
    ProjectElement *activeProjectElement() const override { return active; }
    QStringList fileHistory() const override { return files; }
    QStringList projectHistory() const override { return projects; }
    QList<OpenDocument> openDocuments() const override { return documents; }
    QString buildConfiguration() const override { return QStringLiteral("Debug"); }
    QMap<QString, QString> buildMacros(ProjectElement *, const QString &configuration) const override
    {
        // Macros exist only for the configuration named by buildConfiguration(); a caller passing
        // another name gets an empty map.
        return configuration == QLatin1String("Debug") ? macros : QMap<QString, QString>();
    }

    ProjectElement *active = nullptr;
    QStringList files, projects;
    QList<OpenDocument> documents;
    QMap<QString, QString> macros;
};

// The code under test reaches settings, macros, projects and services through globals. This
// fixture points them at its own members for each test. root is declared first and so destroyed
// last, which keeps the directory in place while the other members go away.
class VirtualStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, though TearDown still runs.
        ASSERT_TRUE(root.isValid());
        // Comes before the settings are built, so that the user data directory already lies in the
        // temporary one by then.
        setRootUserDataDir(root.path());
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        macroSystem = &macros;
        projectSystem = &system;
        setPlaceServices(&services);
    }
    // The services go first, then the solution is closed while the project system and macros are
    // still reachable. The settings are freed only after environment has been cleared, so that
    // global never points to a dead object.
    void TearDown() override
    {
        setPlaceServices(nullptr);
        system.closeSolution();
        projectSystem = nullptr;
        macroSystem = nullptr;
        environment = nullptr;
        settings.reset();
    }
    // Creates an empty file together with its missing parent directories, so "list/zeta/inner.c"
    // is also the way to get a directory zeta. Returns the absolute path.
    QString makeFile(const QString &relative)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    static QStringList texts(const VirtualStore &store)
    {
        QStringList out;
        for (const PlaceEntry &entry : store.matches())
            out << entry.text;
        return out;
    }

    QTemporaryDir root;
    std::unique_ptr<EnvironmentSettings> settings;
    MacroSystem macros;
    ProjectSystem system;
    FakeServices services;
};

// A place is either a collection, which gathers entries and has no directory of its own, or a
// single folder.
TEST_F(VirtualStoreTest, PlacesDescribeThemselvesAndSetTheirDirectories)
{
    struct Case { Where::Place place; const char *description; bool collection; };
    const Case cases[] = {
        {Where::Macros, "Macros", true},           {Where::Computer, "Computer", true},
        {Where::OpenFiles, "Open Files", true},    {Where::RecentFiles, "Recent Files", true},
        {Where::RecentPlaces, "Recent Places", true}, {Where::RecentProjects, "Recent Projects", true},
        {Where::ProjectFiles, "Project Files", true}, {Where::SolutionFiles, "Solution Files", true},
        {Where::ProjectFolder, "Project Folder", false}, {Where::SolutionFolder, "Solution Folder", false},
        {Where::Ombrel, "Ombrel", false},          {Where::Home, "Home", false},
        {Where::Desktop, "Desktop", false},        {Where::Documents, "Documents", false},
        {Where::Packages, "Packages", false},      {Where::Samples, "Samples", false},
        {Where::Projects, "Projects", false},
    };
    for (const Case &c : cases) {
        const Where where(c.place);
        EXPECT_EQ(where.description(), QString::fromLatin1(c.description)) << int(c.place);
        EXPECT_EQ(where.isCollection(), c.collection) << int(c.place);
        // Collections keep the directory of a default QDir, whose path is ".".
        if (c.collection) {
            EXPECT_EQ(where.dir().path(), QStringLiteral(".")) << int(c.place);
        }
    }
    EXPECT_TRUE(Where().description().isNull());
    EXPECT_EQ(Where().place(), Where::Nowhere);
    EXPECT_EQ(Where(Where::Place(19)).description(), QStringLiteral("???"));
    EXPECT_EQ(Where(QDir(root.filePath("some/where"))).description(), QStringLiteral("where"));

    EXPECT_EQ(Where(Where::Home).dir().path(), QDir(QTx::userHomeDirectory()).path());
    // No active project: the project folders stay at ".".
    EXPECT_EQ(Where(Where::ProjectFolder).dir().path(), QStringLiteral("."));
    EXPECT_EQ(Where(Where::SolutionFolder).dir().path(), QStringLiteral("."));
    // Packages expand the system macros of the stored setting; Projects is used as stored.
    settings->packageDestinationDirectory->setPropertyValue(QStringLiteral("$(HostName)/pk"));
    // With HostName set to the temporary root, "$(HostName)/pk" becomes the pk directory below it,
    // and Samples adds "/samples" to that result.
    macros.setSystemMacro(QStringLiteral("HostName"), root.path(), QString());
    EXPECT_EQ(Where(Where::Packages).dir().path(), QDir(root.path() + "/pk").path());
    EXPECT_EQ(Where(Where::Samples).dir().path(), QDir(root.path() + "/pk/samples").path());
    settings->solutionDirectory->setPropertyValue(QStringLiteral("$(HostName)/projects"));
    // The macro stays in the text unexpanded, unlike in the two places before.
    EXPECT_EQ(Where(Where::Projects).dir().path(), QStringLiteral("$(HostName)/projects"));
}

// None of the directories named in the settings is created here, so recognition cannot depend on
// their being on disk.
TEST_F(VirtualStoreTest, DirectoriesAreRecognisedByTheirPathTextWithoutFollowingLinks)
{
    // The Ombrel place is known from this macro, not from a setting.
    macros.setSystemMacro(QStringLiteral("OmbrelDir"), root.filePath("install"), QString());
    settings->packageDestinationDirectory->setPropertyValue(root.filePath("pk"));
    settings->solutionDirectory->setPropertyValue(root.filePath("works"));
    const QString home = QTx::userHomeDirectory();
    const QString link = root.filePath("home-link");
    // The link leads to the home directory but has another path text, so it has to count as a
    // plain directory.
    ASSERT_TRUE(QFile::link(home, link));

    struct Case { QString dir; Where::Place place; };
    const Case cases[] = {
        {root.filePath("pk/samples"), Where::Samples},
        {root.filePath("pk/samples/"), Where::Samples}, // cleaned by QDir
        {root.filePath("install"), Where::Ombrel},
        {home, Where::Home},
        {root.filePath("works"), Where::Projects},
        {root.filePath("pk"), Where::Directory},        // the packages directory itself is never recognised
        {link, Where::Directory},
        {root.filePath("elsewhere"), Where::Directory},
    };
    for (const Case &c : cases) {
        const Where where{QDir(c.dir)};
        EXPECT_EQ(where.place(), c.place) << c.dir.toStdString();
        // Recognising a place does not replace the directory that was given.
        EXPECT_EQ(where.dir().path(), QDir(c.dir).path());
    }
}

TEST_F(VirtualStoreTest, HistoryMovesKeepTheirTopsAndSkipThePlaceShown)
{
    VirtualStore store;
    Counter refreshed;
    QObject::connect(&store, &VirtualStore::refreshVisuals, &store, [&] { ++refreshed.n; });
    const Where a{QDir(root.filePath("a"))}, b{QDir(root.filePath("b"))}, c{QDir(root.filePath("c"))};
    // The directories must exist: "a/../a" can be matched with "a" only through a canonical path,
    // and Qt gives an empty one for a missing directory.
    QDir().mkpath(root.filePath("a"));
    QDir().mkpath(root.filePath("b"));
    QDir().mkpath(root.filePath("c"));

    store.forward(a);
    EXPECT_FALSE(store.backAvailable()); // Nowhere is not recorded
    EXPECT_EQ(refreshed.count(), 1);
    store.forward(Where{QDir(root.filePath("a/../a"))}); // same place, same canonical directory
    // Moving to the place already shown neither refreshes nor adds to the history.
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(store.backAvailable());

    store.forward(b);
    store.forward(c);
    store.back();
    store.back();
    store.forward();
    // From a the moves go to b, c, back to b, back to a and forward to b. That leaves a behind and
    // c ahead.
    EXPECT_EQ(store.front().dir().path(), b.dir().path());
    ASSERT_EQ(store.forwardList().size(), 1);
    EXPECT_EQ(store.forwardList().last().dir().path(), c.dir().path());
    ASSERT_EQ(store.backList().size(), 1);
    EXPECT_EQ(store.backList().first().dir().path(), a.dir().path());
    // One refresh for the first move to a, two for b and c, two steps back and one forward make
    // six.
    EXPECT_EQ(refreshed.count(), 6);

    store.forward(Where(Where::RecentFiles));
    // A move to a new place drops what lay ahead, here c.
    EXPECT_FALSE(store.forwardAvailable());
    store.forward(Where(Where::RecentProjects)); // collection to collection always moves
    // The front of the back list is the place left last.
    EXPECT_EQ(store.backList().first().place(), Where::RecentFiles);
    store.forwardToHome();
    EXPECT_EQ(store.front().place(), Where::Home);

    // Two directories that do not exist are two places, not one.
    store.forward(QDir(root.filePath("gone-1")));
    // Both missing directories have an empty canonical path, so comparing those alone would take
    // this move for none.
    store.forward(QDir(root.filePath("gone-2")));
    EXPECT_EQ(store.front().dir().path(), root.filePath("gone-2"));
    EXPECT_EQ(store.backList().first().dir().path(), root.filePath("gone-1"));

    // The stepping slots do nothing on empty stacks.
    VirtualStore fresh;
    Counter freshSpy;
    QObject::connect(&fresh, &VirtualStore::refreshVisuals, &fresh, [&] { ++freshSpy.n; });
    fresh.back();
    fresh.forward();
    // A step that changes nothing must not cause a refresh either.
    EXPECT_EQ(freshSpy.count(), 0);
}

// The files are created in another order than the expected one, so the result shows sorting and
// not the order of creation.
TEST_F(VirtualStoreTest, AListingShowsDirectoriesFirstWithoutHiddenEntries)
{
    makeFile("list/beta.c");
    makeFile("list/Alpha.h");
    makeFile("list/.hidden");
    makeFile("list/zeta/inner.c");
    makeFile("list/Gamma/inner.c");
    VirtualStore store;
    store.forward(QDir(root.filePath("list")));
    EXPECT_EQ(texts(store), (QStringList{"Gamma", "zeta", "Alpha.h", "beta.c"}));
    // Directories carry group -1 and files group 0, which puts Gamma and zeta before Alpha.h
    // although A comes first in the alphabet.
    EXPECT_EQ(store.matches().first().group, -1);
    EXPECT_EQ(store.matches().first().icon, PlaceEntry::FolderIcon);
    EXPECT_EQ(store.matches().last().group, 0);
    EXPECT_EQ(store.matches().last().path, root.filePath("list/beta.c"));

    // A directory that cannot be read gives no entries at all.
    store.forward(QDir(root.filePath("missing")));
    EXPECT_TRUE(store.matches().isEmpty());

    // The roots are always kept, whatever their names.
    store.forward(Where(Where::Computer));
    // The root's name is empty or begins with no letter to sort by, yet it has to survive the
    // filtering applied to other directories.
    ASSERT_FALSE(store.matches().isEmpty());
    EXPECT_EQ(store.matches().first().path, QStringLiteral("/"));
    EXPECT_EQ(store.matches().first().icon, PlaceEntry::RootIcon);
}

TEST_F(VirtualStoreTest, HistoriesListAlphabeticallyAndPlacesOnce)
{
    services.files = {"/w/src/zeta.c", "/w/src/alpha.c", "/w/inc/alpha.c", "/w/src/zeta.c"};
    VirtualStore store;
    store.forward(Where(Where::RecentFiles));
    // Recent files keep every history entry: the two alpha.c differ in directory, and zeta.c
    // appears twice with the very same path.
    EXPECT_EQ(texts(store), (QStringList{"alpha.c", "alpha.c", "zeta.c", "zeta.c"}));
    EXPECT_EQ(store.matches().first().icon, PlaceEntry::NoIcon);

    makeFile("r1/x.c");
    makeFile("r2/y.c");
    makeFile(".r3/z.c");
    // r2 occurs through two files but is listed once, and .r3 is left out for its leading dot. The
    // file w.c is never created; its directory is what counts. r1 comes before r2 although the
    // history has them the other way round.
    services.files = {root.filePath("r2/y.c"), root.filePath("r1/x.c"), root.filePath("r2/w.c"),
                      root.filePath(".r3/z.c")};
    store.forward(Where(Where::RecentPlaces));
    EXPECT_EQ(texts(store), (QStringList{"r1", "r2"}));

    services.projects = {"/p/b.wzp", "/p/A.wzp"};
    store.forward(Where(Where::RecentProjects));
    EXPECT_EQ(texts(store), (QStringList{"A.wzp", "b.wzp"}));
}

// Project Files holds the active project alone: loading it does not go on to its sibling
// projects, as walking the element with its siblings would.
TEST_F(VirtualStoreTest, SolutionFilesListEachFileOnceAndSkipConfigurations)
{
    const QString dir = root.filePath("sol");
    ProjectElement *solution = system.createSolution("app", dir);
    ProjectElement *one = system.createProject(solution, "one", dir + "/one", "Executable");
    ProjectElement *two = system.createProject(solution, "two", dir + "/two", "Executable");
    // The same absolute path goes into both projects, so the solution's listing has to merge the
    // two entries into one.
    system.addFile(one, dir + "/shared/board.h");
    system.addFile(two, dir + "/shared/board.h");
    // A relative name belongs to the directory of its project, so the two main.c are different
    // files and both stay.
    system.addFile(one, "main.c");
    system.addFile(two, "main.c");
    services.active = one;

    VirtualStore store;
    store.forward(Where(Where::SolutionFiles));
    // Only files appear: neither the solution, the projects nor their configurations add an entry.
    EXPECT_EQ(texts(store), (QStringList{"board.h", "main.c", "main.c"}));
    QStringList paths;
    for (const PlaceEntry &entry : store.matches())
        paths << entry.path;
    EXPECT_TRUE(paths.contains(dir + "/one/main.c"));
    EXPECT_TRUE(paths.contains(dir + "/two/main.c"));

    store.forward(Where(Where::ProjectFiles));
    // One main.c is left, since the other belongs to the project that is not active.
    EXPECT_EQ(texts(store), (QStringList{"board.h", "main.c"}));

    // Without a solution the collections are empty.
    system.closeSolution();
    // Cleared along with the solution, so the services no longer hand out an element of it.
    services.active = nullptr;
    store.forward(Where(Where::SolutionFiles));
    EXPECT_TRUE(store.matches().isEmpty());
}

TEST_F(VirtualStoreTest, MacrosPlaceListsTheDirectoryMacrosUnsorted)
{
    ProjectElement *solution = system.createSolution("app", root.filePath("sol"));
    services.active = system.createProject(solution, "one", root.filePath("sol/one"), "Executable");
    // Names ending in "Dir" in any letter case count. ProjectDIR is therefore kept, while DirName,
    // which only begins with it, and Target are dropped.
    services.macros = {{"SolutionDir", "/s"}, {"ProjectDIR", "/p"}, {"DirName", "x"}, {"OutDir", "/o"},
                       {"Target", "t"}};
    VirtualStore store;
    store.forward(Where(Where::Macros));
    // The order is that of the QMap's keys. The text is the macro reference, while the path holds
    // the macro's value.
    EXPECT_EQ(texts(store), (QStringList{"$(OutDir)", "$(ProjectDIR)", "$(SolutionDir)"}));
    EXPECT_EQ(store.matches().at(1).path, QStringLiteral("/p"));
    EXPECT_EQ(store.matches().at(1).icon, PlaceEntry::OpenFolderIcon);

    services.active = nullptr;
    // Goes to another place first, so that the next move to Macros really lists again. The macro
    // map is still filled, so the empty result comes from the missing active project.
    store.forward(Where(Where::Computer));
    store.forward(Where(Where::Macros));
    EXPECT_TRUE(store.matches().isEmpty());
}

TEST_F(VirtualStoreTest, OpenFilesAreSortedAndKeepDuplicates)
{
    services.documents = {{"main.c", "/a/main.c", true}, {"Board.h", "/a/Board.h", false},
                          {"main.c", "/b/main.c", true}};
    VirtualStore store;
    store.forward(Where(Where::OpenFiles));
    // Sorted by name and not by order of opening; two documents with the same name in different
    // directories both remain.
    EXPECT_EQ(texts(store), (QStringList{"Board.h", "main.c", "main.c"}));
}

TEST_F(VirtualStoreTest, UniqRemovesOnlyNeighbours)
{
    VirtualStore store;
    // Appends straight to the store's own list without moving to a place, so uniq() sees exactly
    // these entries in this order.
    auto add = [&](const char *text, const char *path) {
        PlaceEntry entry;
        entry.text = text;
        entry.path = path;
        store.matches().append(entry);
    };
    add("a", "/1");
    add("a", "/1");
    add("b", "/1");
    add("a", "/1");
    add("a", "/2");
    store.uniq();
    // Only the second entry goes, as its text and path both equal those of its neighbour. The a
    // after b equals the first entry but does not stand next to it, and the last one differs in
    // path. A list must be sorted beforehand if every repeat is to disappear.
    EXPECT_EQ(texts(store), (QStringList{"a", "b", "a", "a"}));
}

} // namespace
