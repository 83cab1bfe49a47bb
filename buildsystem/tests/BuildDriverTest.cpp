// The build driver against a recording builder: the order of the calls is the expected value.
#include "BuildEngineSupport.h"

#include "foundation/TextUtils.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both names stand in the typographic quotes of TextUtils, as the driver writes them. A plain
// quote here would make each expected begin line differ from the recorded one.
QString heading(const QString &verb, const QString &project, const QString &configuration = "Debug")
{
    return verb + " " + ldquot() + project + rdquot() + " in configuration " + ldquot() + configuration + rdquot();
}

// "begin <element>|Building “<project>” in configuration “<configuration>”|0x14000"
QString begin(const QString &element, const QString &project, const QString &configuration = "Debug",
              const QString &verb = "Building")
{
    return "begin " + element + "|" + heading(verb, project, configuration) + "|0x14000";
}

// The begin, build and end calls of one project configuration.
QStringList pair(const QString &project, const QString &configuration = "Debug")
{
    // The group closes with a null element, which the recorder writes as "-". A build that is
    // asked for a single project without its dependencies ends with "end A" instead, so such cases
    // spell their calls out.
    return {begin(project, project, configuration), "build " + project + " " + configuration, "end -"};
}

// One solution with its rules and its projects by name. The fixture is declared first: it installs
// projectSystem before the rules are constructed, and as members are destroyed in reverse order it
// also outlives them.
struct World {
    SolutionFixture f;
    ScriptedRules rules;
    QMap<QString, ProjectElement *> named;

    ProjectElement *add(const QString &name, const QString &dependencies = QString())
    {
        ProjectElement *p = f.project(name);
        // Null and empty differ here: only a call without the argument leaves the property unset,
        // while an empty string would be stored as a value.
        if (!dependencies.isNull())
            f.set(p, f.system->projectDependenciesClass(), dependencies);
        named[name] = p;
        return p;
    }
};

// One row of the walk table: what to set up, what to ask of the driver, which steps do something,
// and the recorded lines and result code that must come out.
struct Case {
    const char *name;
    std::function<void(World &)> setup;
    QString element; // "S" is the solution
    int flags;
    bool dependencies;
    bool batch;
    // Maps "<project> <configuration>" to "work", "fail" or "cancel". A pair that is not in the
    // map is up to date and adds nothing to the result.
    QMap<QString, QString> script;
    QStringList calls;
    int result;
};

// Runs each row in a world of its own and compares the complete list of calls, so a missing, extra
// or misplaced call fails as surely as a wrong result. The results are 0 for up to date, 1 for
// complete, 2 for failed and 3 for terminated; when several apply, the rows expect cancel before
// failure and failure before work.
TEST(BuildDriver, WalkOrderGroupsAndResults)
{
    // A needs B and C, and C needs B too. The walk starts at A, builds B, goes to C, finds B
    // already done, builds C and then A, which gives the order B, C, A.
    const auto diamond = [](World &w) {
        w.add("A", "B;C");
        w.add("B");
        w.add("C", "B");
    };
    // A needs B, the smallest setup in which a failure or a cancel in a dependency can be told
    // apart from one in the dependant.
    const auto chain = [](World &w) {
        w.add("A", "B");
        w.add("B");
    };
    const Case cases[] = {
        {"a dependency reached twice is built once, before its dependants", diamond, "S", 0, true, false, {},
         pair("B") + pair("C") + pair("A"), 0},
        {"work anywhere makes the build complete", diamond, "S", 0, true, false, {{"B Debug", "work"}},
         pair("B") + pair("C") + pair("A"), 1},
        {"a project built with its dependencies", diamond, "C", 0, true, false, {}, pair("B") + pair("C"), 0},
        {"excluded unless exactly No",
         [](World &w) {
             // B is excluded by "Yes" in Debug alone and C by an empty value in "Common". Both are
             // dependencies of A, yet A is still built and is the only project to appear.
             w.add("A", "B;C");
             w.f.set(w.add("B"), w.rules.build_exclude_from_build, "Yes", "Debug");
             w.f.set(w.add("C"), w.rules.build_exclude_from_build, "");
         },
         "S", 0, true, false, {}, pair("A"), 0},
        {"a lone project: no dependencies, its own group closed by element", chain, "A", 0, false, false,
         {{"A Debug", "work"}}, {begin("A", "A"), "build A Debug", "end A"}, 1},
        {"no heading: no group, still the end", chain, "A", 0x100, false, false, {}, {"build A Debug", "end A"}, 0},
        {"a solution without projects", [](World &) {}, "S", 0, true, false, {}, {}, 0},
        {"nested solutions are walked in order",
         [](World &w) {
             // D belongs to the nested solution N, which stands between A and E, so D is built in
             // N's place and N itself opens no group.
             w.add("A");
             ProjectElement *n = w.f.nestedSolution("N");
             w.named["D"] = w.f.project("D", n);
             w.add("E");
         },
         "S", 0, true, false, {}, pair("A") + pair("D") + pair("E"), 0},
        {"a failed step ends the build", chain, "S", 0, true, false, {{"B Debug", "fail"}}, pair("B") + QStringList{"end S"},
         2},
        {"a failed lone project keeps its failure under keep going", chain, "A", 0x80, false, false,
         {{"A Debug", "fail"}}, {begin("A", "A"), "build A Debug", "end A", "end A"}, 2},
        {"keep going builds the rest and still reports the failure", chain, "S", 0x80, true, false,
         {{"B Debug", "fail"}}, pair("B") + QStringList{"end -"} + pair("A"), 2},
        {"cancel in a dependency stops its dependant", chain, "S", 0x80, true, false,
         {{"B Debug", "cancel"}}, pair("B") + QStringList{"end S"}, 3},
        {"cancel beats a failure kept going over", diamond, "S", 0x80, true, false,
         {{"B Debug", "fail"}, {"C Debug", "cancel"}}, pair("B") + QStringList{"end -"} + pair("C") + QStringList{"end S"},
         3},
        {"a dependency cycle is reported once and fails", chain, "S", 0, true, false, {},
         {}, 2},
        {"batch configurations, dependencies in each",
         [](World &w) {
             // A depends on B in Debug only, and both projects list Debug and Release as batch
             // configurations. All configurations of B come before the first one of A: B Debug, B
             // Release, A Debug, A Release.
             w.add("A");
             w.f.set(w.named["A"], w.f.system->projectDependenciesClass(), "B", "Debug");
             w.add("B");
             for (ProjectElement *p : {w.named["A"], w.named["B"]})
                 w.f.set(p, w.f.system->batchBuildConfigurationsClass(), "Debug;Release");
         },
         "A", 0, true, true, {}, pair("B") + pair("B", "Release") + pair("A") + pair("A", "Release"), 0},
    };
    // A new world for each row keeps projects, properties and the driver's record of built pairs
    // from reaching the next row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        c.setup(w);
        // The name of the case takes part in the test: a row with "cycle" in it gets the
        // dependency of B on A that closes the chain A to B into a ring. It is added after the
        // setup, when both projects exist.
        if (QString(c.name).contains("cycle"))
            w.f.set(w.named["B"], w.f.system->projectDependenciesClass(), "A");
        w.rules.script = c.script;
        RecordingBuilder builder;
        // "S" stands for the solution and is not in the map. A name that no setup added gives a
        // null pointer, which the assertion stops before the build is called.
        ProjectElement *element = c.element == "S" ? w.f.solution : w.named.value(c.element);
        ASSERT_NE(element, nullptr);
        const int result = w.rules.build(element, "Debug", &builder, c.flags, c.dependencies, c.batch);
        QStringList expected = c.calls;
        // The cycle row leaves its calls empty in the table, and its expected lines are put in
        // here: the error, then the closing of the solution, with no project built.
        if (QString(c.name).contains("cycle"))
            expected = {"error cyclic project dependency: A, B", "end S"};
        // Joined into one text so that a failure shows both sequences whole, not just the first
        // index that differs.
        EXPECT_EQ(builder.calls.join('\n').toStdString(), expected.join('\n').toStdString());
        EXPECT_EQ(result, c.result);
    }
}

// With keep going a cycle still fails the build, but the projects on it are built once the
// closing pair has failed, and the cycle is reported once.
TEST(BuildDriver, CycleUnderKeepGoing)
{
    // Two kinds of cycle: A and B need each other, and C needs itself.
    World w;
    w.add("A", "B");
    w.add("B", "A");
    w.add("C", "C");
    RecordingBuilder builder;
    EXPECT_EQ(w.rules.build(w.f.solution, "Debug", &builder, 0x80, true, false), 2);
    // From A the walk goes to B, whose way back to A is the closing pair: the error is written,
    // then B is built and after it A. C meets itself at once, so its error comes just before its
    // own build. The job count below takes A with B, B with A, and C alone, so 2 + 2 + 1 = 5.
    EXPECT_EQ(builder.calls.join('\n').toStdString(),
              (QStringList{"error cyclic project dependency: A, B"} + pair("B") + pair("A")
               + QStringList{"error cyclic project dependency: C"} + pair("C"))
                  .join('\n')
                  .toStdString());
    // Counting does not run away either; a cycle adds nothing more.
    EXPECT_EQ(w.rules.buildJobCount(w.f.solution, "Debug", 0, true, false), 2 + 2 + 1);
}

// The rows fix which flag decides the verb. 0x1 alone gives "Rebuilding", 0x4 beats it (0x7 is
// "Cleaning"), and 0x40 beats both (0x44 and 0x41 are "Checking"). 0x2 and 0x8 change nothing, so
// 0xa is still "Building".
TEST(BuildDriver, HeadingsByFlags)
{
    const std::pair<int, const char *> cases[] = {
        {0, "Building"}, {0x2, "Building"}, {0x1, "Rebuilding"}, {0x3, "Rebuilding"}, {0x7, "Cleaning"},
        {0x44, "Checking"}, {0x41, "Checking"}, {0xa, "Building"},
    };
    World w;
    ProjectElement *a = w.add("A");
    // The element is named by the last part of its path, so the calls say "main.c" and not
    // "src/main.c".
    ProjectElement *file = w.f.system->addFile(a, "src/main.c");
    for (const auto &[flags, verb] : cases) {
        SCOPED_TRACE(flags);
        RecordingBuilder builder;
        w.rules.build(file, "Release", &builder, flags, true, false);
        // A file is built on its own under the heading of its project.
        EXPECT_EQ(builder.calls, QStringList({begin("main.c", "A", "Release", verb), "build main.c Release", "end main.c"}));
    }
}

// The count is an upper bound of the steps: the solution below counts 7, while a build of it makes
// only B, C and A, since a build skips what it has already done.
TEST(BuildDriver, JobCounts)
{
    World w;
    w.add("A", "B;C");
    w.add("B");
    w.add("C", "B");
    // An excluded project adds 0 both inside the solution's total and when it is asked for
    // directly.
    w.f.set(w.add("X"), w.rules.build_exclude_from_build, "Yes");
    // A: B + (B + C) + A; then B and C again: counts do not consult what was built.
    EXPECT_EQ(w.rules.buildJobCount(w.f.solution, "Debug", 0, true, false), 4 + 1 + 2);
    EXPECT_EQ(w.rules.buildJobCount(w.named["A"], "Debug", 0, true, false), 4);
    EXPECT_EQ(w.rules.buildJobCount(w.named["A"], "Debug", 0, false, false), 1);
    EXPECT_EQ(w.rules.buildJobCount(w.named["X"], "Debug", 0, true, false), 0);
}

// Checks the record that a build leaves for each pair of project and configuration, read through
// an output argument that is written only when the pair is found.
TEST(BuildDriver, JustBuiltRecordsTheResultOfEachPair)
{
    World w;
    w.add("A", "B");
    w.add("B");
    // Only B does work. A's own step is up to date, so a true result for A can come only from its
    // dependency.
    w.rules.script = {{"B Debug", "work"}};
    RecordingBuilder builder;
    EXPECT_EQ(w.rules.build(w.f.solution, "Debug", &builder, 0, true, false), 1);
    bool result = false;
    ASSERT_TRUE(w.rules.justBuilt(w.named["A"], "Debug", result));
    EXPECT_TRUE(result) << "a dependant records the work of its dependencies";
    ASSERT_TRUE(w.rules.justBuilt(w.named["B"], "Debug", result));
    EXPECT_TRUE(result);
    // Set to true first, so that a lookup that wrote false in spite of finding nothing would be
    // noticed.
    result = true;
    EXPECT_FALSE(w.rules.justBuilt(w.named["B"], "debug", result)) << "configurations compare exactly";
    EXPECT_TRUE(result) << "left alone when not found";
    // The next build forgets the last one.
    w.rules.build(w.named["B"], "Release", nullptr, 0x100, false, false);
    // The build above ran B in Release alone and without a builder, so the Debug pair of the
    // earlier build must be gone.
    EXPECT_FALSE(w.rules.justBuilt(w.named["B"], "Debug", result));
}

// Slips in names build nothing: a configuration that does not exist fails the build with a
// message naming it; a dependency that names no project is said once and the rest builds.
TEST(BuildDriver, SlipsInNamesAreSaid)
{
    // RecordingBuilder leaves note to the base class, which drops it, so notes do not show in the
    // other tests. Only here do they become part of the expected calls.
    struct NotingBuilder : RecordingBuilder
    {
        void note(const QString &text) override { calls.append("note " + text); }
    };
    const auto quoted = [](const QString &text) { return ldquot() + text + rdquot(); };
    // The rows separate a fatal slip from a harmless one. "debug" fails although "Debug" exists,
    // and the error names the solution S even when project B was asked for; the unknown dependency
    // "Bee" only gives a note and leaves the result at 0.
    const struct
    {
        const char *name;
        const char *element;
        const char *configuration;
        QStringList calls;
        int result;
    } cases[] = {
        {"no such configuration, solution", "S", "Debgu",
         {"error there is no configuration " + quoted("Debgu") + " in " + quoted("S")}, 2},
        {"no such configuration, project", "B", "debug",
         {"error there is no configuration " + quoted("debug") + " in " + quoted("S")}, 2},
        {"a configuration of the project alone", "B", "Mine", pair("B", "Mine"), 0},
        {"a dependency naming no project", "A", "Debug",
         QStringList{"note project " + quoted("A") + " depends on " + quoted("Bee") + ", which is no project"}
             + pair("B") + pair("A"),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // A has one bad and one good dependency in every row. The rows with a wrong configuration
        // expect no note about "Bee", so the configuration must be checked before the dependencies
        // are walked.
        w.add("A", "Bee;B");
        // "Mine" exists on B and not on the solution, which is enough to build B in it.
        w.f.system->createConfiguration(w.add("B"), "Mine");
        NotingBuilder builder;
        ProjectElement *element = QString(c.element) == "S" ? w.f.solution : w.named.value(c.element);
        EXPECT_EQ(w.rules.build(element, c.configuration, &builder, 0, true, false), c.result);
        EXPECT_EQ(builder.calls.join('\n').toStdString(), c.calls.join('\n').toStdString());
    }
}

// The four texts follow the result codes that build returns. An empty directory turns into "." so
// that it can stand in a path, and other text passes unchanged.
TEST(BuildDriver, ResultTextsAndSmallHelpers)
{
    EXPECT_EQ(BuildSystem::resultText(0), "Build up to date");
    EXPECT_EQ(BuildSystem::resultText(1), "Build complete");
    EXPECT_EQ(BuildSystem::resultText(2), "Build failed");
    EXPECT_EQ(BuildSystem::resultText(3), "Build terminated");
    BuildSystem rules;
    EXPECT_EQ(rules.dotify(""), ".");
    EXPECT_EQ(rules.dotify("obj"), "obj");
}

// An argument with a space is put in quotes, and quotes or backslashes inside an argument pass
// through as they are. An empty argument leaves only its separating space, hence "ld " with a
// space at the end.
TEST(StepRunner, CommandLineAndDefaults)
{
    struct Case {
        QStringList arguments;
        QString line;
    };
    const Case cases[] = {
        {{"/opt/arm tools/bin/gcc", "-c", "my file.c"}, "\"/opt/arm tools/bin/gcc\" -c \"my file.c\""},
        {{"gcc", "-DX=\"a\"", "C:\\dir\\f.c"}, "gcc -DX=\"a\" C:\\dir\\f.c"},
        {{"ld"}, "ld"},
        {{"ld", ""}, "ld "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Builder::commandLine(c.arguments), c.line);

    // The default operations ignore their calls; the step count is still recorded.
    RecordingBuilder builder;
    // RecordingBuilder does not override the calls made through this reference, so they reach the
    // base class's own versions and nothing is recorded.
    Builder &base = builder;
    base.nextStep();
    base.note("n");
    base.success("s");
    base.idle();
    // The element may be null here; the number is kept by the base class and read back through
    // totalSteps.
    base.setTotalSteps(nullptr, 7);
    EXPECT_TRUE(builder.calls.isEmpty());
    EXPECT_EQ(builder.totalSteps(), 7);
}

} // namespace
