// Project dependencies, the build order (against tsort) and the up-to-date checks (against
// file times set with touch).
#include "ProjectTreeSupport.h"

#include "project/ProjectBuildServices.h"
#include "properties/PropertyClass.h"
#include "tests/common/TestUtil.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// Build services that record the builder's messages and report fixed file dependencies.
class RecordingServices : public ProjectBuildServices
{
public:
    RecordingServices() { setProjectBuildServices(this); }
    ~RecordingServices() override { setProjectBuildServices(nullptr); }
    // Keeps only the text, so tests can compare whole messages in the order they were sent.
    void message(Builder *, const QString &text) override { messages.append(text); }
    // Appends to the caller's list and leaves what it holds. The key is the element's name, such
    // as "a.c"; an element without an entry adds nothing.
    void getDependencies(ProjectElement *element, const QString &, QStringList &list) override
    {
        list += dependencies.value(element->getName());
    }
    QStringList messages;
    QMap<QString, QStringList> dependencies;
};

class Dependencies : public ProjectFixture
{
protected:
    // One project per name; deps: "A:B,C" means A depends on B and then C.
    void projects(const QStringList &deps)
    {
        QString xml = "<solution Name=\"S\">";
        for (const QString &d : deps) {
            // "P:A,B" gives the name "P" and the dependencies "A;B", the separator the property
            // uses. They are set in "Common", so a build of "Debug" sees them by inheritance.
            const QString name = d.section(':', 0, 0);
            const QString on = d.section(':', 1).replace(',', ';');
            xml += QStringLiteral("<project Name=\"%1\"><configuration Name=\"Common\" project_dependencies=\"%2\"/></project>")
                       .arg(name, on);
        }
        load(xml + "</solution>");
    }
    QStringList names(const QList<ProjectElement *> &list)
    {
        // Uses the global names, which mark a project of an imported solution, as in "Lib(Imp)",
        // and so tell it from a "Lib" of the main one.
        QStringList n;
        for (ProjectElement *p : list)
            n.append(system->getGlobalProjectName(p));
        return n;
    }
    RecordingServices services;
};

TEST_F(Dependencies, OrdersOfSmallSolutions)
{
    // From the solution, projects are taken in name order, each after what it depends on. In the
    // third row M comes first, needs Z, and Z needs Y, which gives Y, Z, M. The dependsOn list
    // starts with the project itself.
    const struct {
        QStringList deps;
        const char *from; // null: the solution
        QStringList buildOrder;
        QStringList dependsOn;
    } rows[] = {
        {{"P:A,B", "A:B", "B:"}, "P", {"B", "A", "P"}, {"P", "A", "B"}},
        {{"b:", "A:"}, nullptr, {"A", "b"}, {}},                       // upper case first
        {{"Z:Y", "Y:", "M:nothing;Z"}, nullptr, {"Y", "Z", "M"}, {}},  // unknown names skipped
        {{"D:C", "C:B", "B:A", "A:"}, nullptr, {"A", "B", "C", "D"}, {}},
        {{"X:Y", "Y:X"}, "X", {"Y", "X"}, {"X", "Y"}},                  // dependsOn ends on cycles
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.deps.join(' ').toStdString());
        projects(r.deps);
        ProjectElement *from = r.from ? named(r.from) : root();
        EXPECT_EQ(names(system->buildOrder(from, "Debug")), r.buildOrder);
        if (r.from) {
            EXPECT_EQ(names(system->dependsOn(from, "Debug")), r.dependsOn);
        }
    }

    // A project of an imported solution is ordered by its qualified key, and found by it.
    load(R"x(<solution Name="S">
              <project Name="Lib"/>
              <project Name="App"><configuration Name="Debug" project_dependencies="Lib(Imp)"/></project>
              <solution Name="Imp"><project Name="Lib"/><project Name="Aux"/></solution>
            </solution>)x");
    // The cyclic row above has left a message, which would fail the last check of this test.
    services.messages.clear();
    // By name the order would be App, Aux(Imp), Lib, Lib(Imp). App needs Lib(Imp), which therefore
    // moves to the front, while the main solution's own Lib keeps its place.
    EXPECT_EQ(names(system->buildOrder(root(), "Debug")), QStringList({"Lib(Imp)", "App", "Aux(Imp)", "Lib"}));
    // The dependency is set in "Debug" only, so here plain name order remains.
    EXPECT_EQ(names(system->buildOrder(root(), "Release")), QStringList({"App", "Aux(Imp)", "Lib", "Lib(Imp)"}));
    EXPECT_TRUE(services.messages.isEmpty());
}

// A dependency cycle does not recurse without end: it is reported once, the edge that closes
// it is cut, and every project is still ordered.
TEST_F(Dependencies, CycleIsReportedOnceAndCut)
{
    projects({"A:B", "B:A", "C:A"});
    // The walk starts at A and goes on to B, whose dependency on A closes the cycle and is cut. B
    // is thus placed first, then A, and C follows because it needs A.
    EXPECT_EQ(names(system->buildOrder(root(), "Debug")), QStringList({"B", "A", "C"}));
    EXPECT_EQ(services.messages, QStringList({"Project dependency cycle: A -> B -> A"}));
    services.messages.clear();
    projects({"S1:S1"});
    // A project that depends on itself is the shortest cycle; it still appears once in the order.
    EXPECT_EQ(names(system->buildOrder(named("S1"), "Debug")), QStringList({"S1"}));
    EXPECT_EQ(services.messages, QStringList({"Project dependency cycle: S1 -> S1"}));
}

// Generated graphs of up to 200 projects: every dependency comes first, as with tsort; where
// tsort finds a loop we report cycles, and only the edges that close them are out of order.
TEST_F(Dependencies, BuildOrderAgreesWithTsort)
{
    DRAVO_REQUIRE_TOOL("tsort");
    // A fixed seed gives the same graphs on every run, so a failure can be repeated.
    QRandomGenerator random(2026);
    const struct {
        int projects;
        // The number of tries, not of edges: pairs of a project with itself and repeated pairs are
        // dropped.
        int edges;
        bool acyclic;
    } graphs[] = {{10, 15, true}, {50, 120, true}, {200, 600, true}, {12, 30, false}, {200, 500, false}};
    for (const auto &g : graphs) {
        SCOPED_TRACE(std::to_string(g.projects) + (g.acyclic ? " acyclic" : " with cycles"));
        services.messages.clear();
        // Maps a project's number to the numbers it depends on, in the order they were drawn.
        QMap<int, QList<int>> on;
        QByteArray pairs;
        for (int e = 0; e < g.edges; ++e) {
            int u = int(random.bounded(g.projects)), v = int(random.bounded(g.projects));
            if (u == v)
                continue;
            // After the swap u is the larger number, so each dependency points to a lower one: a
            // draw of 3 and 7 always means that 7 depends on 3.
            if (g.acyclic && u < v)
                std::swap(u, v); // only on lower numbers: no cycle
            if (on[u].contains(v))
                continue;
            on[u].append(v);
            // tsort wants the earlier name first, so the dependency v leads: "P003 P007" when 7
            // depends on 3.
            pairs += QStringLiteral("P%1 P%2\n").arg(v, 3, 10, QChar('0')).arg(u, 3, 10, QChar('0')).toLatin1();
        }
        QStringList deps;
        // Every project gets an entry, even one without edges. tsort never hears of those, which
        // is why the size of the order is checked against the graph and not against tsort's
        // output.
        for (int p = 0; p < g.projects; ++p) {
            QStringList targets;
            for (int v : on.value(p))
                targets.append(QStringLiteral("P%1").arg(v, 3, 10, QChar('0')));
            deps.append(QStringLiteral("P%1:").arg(p, 3, 10, QChar('0')) + targets.join(','));
        }
        projects(deps);
        const QStringList order = names(system->buildOrder(root(), "Debug"));
        const ToolResult tsort = runTool("tsort", {}, pairs);
        // tsort names a loop on its error output, which gives a verdict independent of the code
        // under test. That verdict must agree with how the graph was made and with whether any
        // cycle was reported.
        const bool loop = tsort.err.contains("input contains a loop");
        EXPECT_EQ(loop, !g.acyclic) << tsort.err.toStdString();
        EXPECT_EQ(loop, !services.messages.isEmpty());

        ASSERT_EQ(order.size(), g.projects);
        EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), g.projects) << "each project once";
        // The dependencies that were cut, as pairs of a project and what it depended on; only
        // these may be out of order.
        QSet<QPair<QString, QString>> cut;
        for (const QString &m : std::as_const(services.messages)) {
            // In "A -> B -> A" the last two names are the edge that closes the cycle, so the pair
            // stored is B and A, meaning that B's dependency on A was cut.
            const QStringList cycle = m.mid(QStringLiteral("Project dependency cycle: ").size()).split(" -> ");
            // Stops the test before the last but one name is read.
            ASSERT_GE(cycle.size(), 2);
            EXPECT_EQ(cycle.first(), cycle.last());
            cut.insert({cycle[cycle.size() - 2], cycle.last()});
        }
        // A set drops repeats, so equal sizes mean that no message was sent twice.
        EXPECT_EQ(QSet<QString>(services.messages.begin(), services.messages.end()).size(), services.messages.size())
            << "each cycle reported once";
        for (auto it = on.cbegin(); it != on.cend(); ++it)
            for (int v : it.value()) {
                const QString a = QStringLiteral("P%1").arg(it.key(), 3, 10, QChar('0'));
                const QString b = QStringLiteral("P%1").arg(v, 3, 10, QChar('0'));
                // Each remaining edge must be kept: what a project depends on stands before it in
                // the order.
                if (!cut.contains({a, b})) {
                    EXPECT_LT(order.indexOf(b), order.indexOf(a)) << a.toStdString() << " depends on " << b.toStdString();
                }
            }
    }
}

// Change times: the solution level set after the build, the project level before it.
TEST_F(Dependencies, PropertyUpToDateChecks)
{
    // Two classes that differ in kind, because the rule differs: for a single value the nearest
    // change decides, while for a list a change at any level counts, since the levels are
    // combined.
    PropertyClass single("opt", PropertyClass::String, "", "", "Optimisation", "", "");
    PropertyClass list("defs", PropertyClass::StringList, "", "", "Preprocessor Definitions", "", "");
    const QDateTime build(QDate(2026, 1, 2), QTime(10, 0, 0, 0));
    // Sets the clock that dates the property changes, in milliseconds from the build: at(500) is
    // half a second after it, at(-1000) a second before.
    auto at = [&](int ms) { clockTime = build.addMSecs(ms); };

    load(R"(<solution Name="S"><configuration Name="Common" opt="s" defs="s"/>
              <configuration Name="Flash Debug" inherited_configurations="Debug"/>
              <project Name="P"><configuration Name="Common" opt="loaded" defs="loaded"/>
                <file file_name="a.c"/></project></solution>)");
    ProjectElement *file = named("a.c");
    EXPECT_TRUE(system->upToDate1(file, &single, "Debug", build)) << "loaded values have no change record";

    at(500); // later in the same second as the build
    system->setProperty(root(), &single, "Common", "s2", false);
    system->setProperty(root(), &list, "Common", "s2", false);
    EXPECT_FALSE(system->upToDate1(file, &single, "Debug", build)) << "only loaded at the project";
    EXPECT_FALSE(system->upToDate1(file, &list, "Debug", build));

    // The project's change is now older than the build, and the solution's at 500 is newer. The
    // single value follows the project and is up to date; the list still counts the solution's
    // change and is not.
    at(-1000);
    system->setProperty(named("P"), &single, "Common", "p", false);
    system->setProperty(named("P"), &list, "Common", "p", false);
    EXPECT_TRUE(system->upToDate1(file, &single, "Debug", build)) << "the nearer change decides";
    EXPECT_FALSE(system->upToDate1(file, &list, "Debug", build)) << "a list counts every change";

    at(-2000);
    system->setProperty(named("P"), &single, "Debug", "d", false);
    system->setProperty(named("P"), "keep", "Flash Debug", "1", false); // keeps the child on removal
    at(600);
    system->setProperty(named("P"), &single, "Flash Debug", "fd", false);
    // "Flash Debug" inherits from "Debug" and not the other way round, so the change at 600 does
    // not touch this configuration, whose own value dates from -2000.
    EXPECT_TRUE(system->upToDate1(file, &single, "Debug", build));
    EXPECT_FALSE(system->upToDate1(file, &single, "Flash Debug", build));
    // The clock still stands at 600, so the removal is dated after the build and counts as a
    // change although no value is left.
    system->removeProperty(named("P"), &single, "Flash Debug");
    EXPECT_FALSE(system->upToDate1(file, &single, "Flash Debug", build)) << "removed after the build";
    // Against a build at 1000 the removal at 600 is old, and the value now inherited from "Debug"
    // dates from -2000.
    EXPECT_TRUE(system->upToDate1(file, &single, "Flash Debug", build.addSecs(1)))
        << "removed before: the inherited Debug value decides";

    services.messages.clear();
    EXPECT_FALSE(system->upToDate(file, &list, "Debug", build, nullptr, false, false));
    // Gives the same answer as the call before, but with this flag set no message is sent, so just
    // one is recorded below.
    EXPECT_FALSE(system->upToDate(file, &list, "Debug", build, nullptr, true, false));
    EXPECT_EQ(services.messages, QStringList({"Preprocessor Definitions property has changed."}));

    system->loadedSolution(); // as after a reload: nothing counts as changed
    EXPECT_TRUE(system->upToDate1(file, &list, "Debug", build));
}

// In an imported solution the check reads the configurations settingFor reads: those that
// the importing solution's configuration inherits when the imported one names none, and at
// each level those of the nearest solution.
TEST_F(Dependencies, ImportedSolutionsCheckTheInheritedValueTheBuildUses)
{
    PropertyClass endian("endian", PropertyClass::String, "", "", "Endian", "", "");
    const QDateTime build(QDate(2026, 1, 2), QTime(10, 0, 0, 0));
    load(R"(<solution Name="S"><configuration Name="Base" endian="Little"/>
              <configuration Name="Debug" inherited_configurations="Base"/>
              <configuration Name="Release" inherited_configurations="Fast"/>
              <configuration Name="Fast"/>
              <solution Name="Lib"><configuration Name="Release" inherited_configurations="LibFast"/>
                <configuration Name="LibFast"/>
                <project Name="L"><file file_name="l.c"/></project></solution></solution>)");
    ProjectElement *file = named("l.c");
    // Makes sure of the starting point: the imported solution has no "Debug", so the main
    // solution's "Debug" is used, which inherits "Little" from "Base".
    ASSERT_EQ(system->settingFor(file, &endian, "Debug"), "Little");
    EXPECT_TRUE(system->upToDate1(file, &endian, "Debug", build));

    struct Case {
        const char *name;
        const char *at;            // the solution the value is set in
        const char *configuration; // where it is set
        const char *built;         // the configuration built
        bool upToDate;
    };
    // Each row changes one value after the build. "Release" reads LibFast at the imported solution
    // and Fast at the main one, so a change in either counts; it never reaches "Base", so the last
    // row stays up to date.
    const Case cases[] = {
        {"the importing solution's inherited configuration", "S", "Base", "Debug", false},
        {"the imported solution's own inherited configuration", "Lib", "LibFast", "Release", false},
        {"the importing solution's, at its own level", "S", "Fast", "Release", false},
        {"a configuration the build does not read", "S", "Base", "Release", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the change times of the row before, so that each row is judged by its own change
        // alone. The values themselves stay.
        system->loadedSolution();
        clockTime = build.addSecs(1);
        system->setProperty(named(c.at), &endian, c.configuration, "Big", false);
        EXPECT_EQ(system->upToDate1(file, &endian, c.built, build), c.upToDate);
    }
    // The value set in "Base" is really what a "Debug" build reads, so the check and the setting
    // look in the same place.
    EXPECT_EQ(system->settingFor(file, &endian, "Debug"), "Big");
}

TEST_F(Dependencies, FileUpToDateChecksWithTouch)
{
    DRAVO_REQUIRE_TOOL("touch");
    QTemporaryDir dir;
    const QString map = dir.path() + "/map.xml";
    writeFile(map, "<x/>");
    PropertyClass mapFile("map_file", PropertyClass::FileName, "", "", "Memory Map File", "", "");
    load(QStringLiteral(R"(<solution Name="S"><project Name="P"><configuration Name="Common" map_file="%1"/>
                           </project></solution>)").arg(map));
    ProjectElement *p = named("P");
    // Made in local time, which is also how touch reads its date, so the two can be compared.
    const QDateTime build(QDate(2026, 1, 2), QTime(10, 0, 0, 0));
    // A file counts as modified only when it is strictly later than the build: equal times are up
    // to date, and a quarter of a second is enough to differ.
    const struct {
        const char *touch;
        bool upToDate;
    } rows[] = {
        {"2026-01-02 09:59:59", true},
        {"2026-01-02 10:00:00.000", true},
        {"2026-01-02 10:00:00.250", false}, // the same second, later
        {"2026-01-03 00:00:00", false},
    };
    for (const auto &r : rows) {
        services.messages.clear();
        const ToolResult t = runTool("touch", {"-d", QString::fromLatin1(r.touch), map});
        ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
        // The last argument asks for the time of the file that the property names, in addition to
        // the property's own changes.
        EXPECT_EQ(system->upToDate(p, &mapFile, "Debug", build, nullptr, false, true), r.upToDate) << r.touch;
        EXPECT_EQ(services.messages, r.upToDate ? QStringList() : QStringList{map + " has been modified."}) << r.touch;
        // Without that argument the file's time is ignored, so this holds for every row, even
        // those where the file is newer.
        EXPECT_TRUE(system->upToDate(p, &mapFile, "Debug", build, nullptr, false, false));
    }
    QFile::remove(map);
    EXPECT_TRUE(system->upToDate(p, &mapFile, "Debug", build, nullptr, false, true)) << "a missing file is not modified";
}

TEST_F(Dependencies, SourceFilesWithTheirDependencies)
{
    QTemporaryDir dir;
    load(R"(<solution Name="S"><project Name="P"><folder Name="F"><file file_name="b.c"/></folder>
              <file file_name="a.c"/><file file_name="sub/../b.c"/></project></solution>)");
    // Relative file names are resolved against the directory of the solution file, so the results
    // become full paths below dir.
    root()->setPath(Path(dir.path() + "/S.wzp"));
    // The first two entries are the same file written in two ways, to show that paths are cleaned
    // before repeats are dropped.
    services.dependencies["a.c"] = {dir.path() + "/inc/a.h", dir.path() + "/inc/../inc/a.h", dir.path() + "/z.h"};
    // "b.c" in the folder and "sub/../b.c" are one file and are listed once. The result is in path
    // order: "a.c" comes first although the tree has "b.c" before it.
    EXPECT_EQ(system->sourceFilesAndDependencies(root(), "Debug", false),
              QStringList({dir.path() + "/a.c", dir.path() + "/b.c"}));
    EXPECT_EQ(system->sourceFilesAndDependencies(root(), "Debug", true),
              QStringList({dir.path() + "/a.c", dir.path() + "/b.c", dir.path() + "/inc/a.h", dir.path() + "/z.h"}));
}

} // namespace
