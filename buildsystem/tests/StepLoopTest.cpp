// The project step loop run through the fake tool chain with real child processes: which steps
// run, in which order, and why the others are up to date.
#include "StepLoopSupport.h"

#include "buildsystem/CommandLog.h"
#include "buildsystem/DependencyFile.h"
#include "buildsystem/DirectoryHandles.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/SolutionFile.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dravo::test;

namespace {

const QByteArray twoFiles = R"(<solution Name="S">
  <configuration Name="Debug"/>
  <project Name="app" project_type="Executable" project_directory="app">
    <file file_name="main.c"/>
    <file file_name="util.c"/>
  </project>
</solution>
)";

class StepLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        w.write("app/main.c", "#include \"main.h\"\nint main;\n");
        w.write("app/main.h", "int m;\n");
        w.write("app/util.c", "#include \"util.h\"\nint util;\n");
        w.write("app/util.h", "int u;\n");
    }
    // Moves every product of the first build into the past, so that later changes of
    // properties and files are newer than them.
    void ageProducts()
    {
        for (const QString &f : w.files())
            if (f.startsWith("app/Debug/"))
                w.age(f, 50);
    }
    StepLoopWorld w;
};

TEST_F(StepLoop, CompilesLinksThenStaysUpToDateUntilANamedHeaderChanges)
{
    w.load(twoFiles);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "cc app/Debug/util.o util.c",
                                     "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
    EXPECT_EQ(w.builder.totalSteps(), 3);
    ageProducts();

    EXPECT_EQ(w.build(), BuildSystem::UpToDate);
    EXPECT_TRUE(w.runs().isEmpty());
    EXPECT_EQ(w.builder.callsStartingWith("success "),
              (QStringList{"success 'Debug/main.o' is up to date", "success 'Debug/util.o' is up to date",
                           "success 'Debug/app.elf' is up to date"}));

    w.age("app/util.h", -5);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/util.o util.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
    EXPECT_TRUE(w.builder.calls.contains("message " + w.path("app/util.h") + " is newer than Debug/util.o."))
        << w.builder.calls.join('\n').toStdString();
}

// A command record that cannot be written (here the log's name is taken by a folder) only has
// its output built again next time, but the build tells it, once per log, with the file and
// the reason: it is never dropped in silence.
TEST_F(StepLoop, ARecordThatCannotBeWrittenIsTold)
{
    w.load(twoFiles);
    ASSERT_TRUE(QDir().mkpath(w.path("app/Debug/.dravo_commands")));
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.builder.callsStartingWith("error "),
              QStringList{"error Could not record the build commands in \"" + w.path("app/Debug/.dravo_commands")
                          + "\": Is a directory (the outputs it records are built again next time)"})
        << w.builder.calls.join('\n').toStdString();
    EXPECT_TRUE(CommandLog::takeFailures().isEmpty());
}

TEST_F(StepLoop, RebuildCleanAndFailure)
{
    w.load(twoFiles);
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    const QStringList built = w.files();

    // Rebuild: every product removed with a note, then made again; no up-to-date message.
    EXPECT_EQ(w.build(BuildSystem::Clean | BuildSystem::Force), BuildSystem::Complete);
    EXPECT_EQ(w.builder.callsStartingWith("note "),
              (QStringList{"note Remove " + w.path("app/Debug/main.o"), "note Remove " + w.path("app/Debug/util.o"),
                           "note Remove " + w.path("app/Debug/app.elf")}));
    EXPECT_EQ(w.runs().size(), 3);
    EXPECT_TRUE(w.builder.callsStartingWith("success ").isEmpty());

    // Clean: the outputs go, nothing runs.
    EXPECT_EQ(w.build(BuildSystem::Clean | BuildSystem::Force | BuildSystem::NoExecution), BuildSystem::Complete);
    EXPECT_TRUE(w.runs().isEmpty());
    QStringList expected = built;
    expected.removeAll("app/Debug/main.o");
    expected.removeAll("app/Debug/util.o");
    expected.removeAll("app/Debug/app.elf");
    EXPECT_EQ(w.files(), expected);

    // A failing compile: the other file is still compiled before it, the link does not run.
    w.write("app/util.c", "#error\n");
    EXPECT_EQ(w.build(), BuildSystem::Failed);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "cc app/Debug/util.o util.c"}));
    EXPECT_EQ(w.builder.callsStartingWith("error ").size(), 1);
}

// A missing map or additional output file relinks whether or not the build is quiet.
TEST_F(StepLoop, MissingCompanionFilesRelinkAlsoWhenQuiet)
{
    struct Case {
        const char *format;
        const char *companion;
        int flags;
    };
    const Case cases[] = {
        {"None", "app/Debug/app.map", 0},
        {"None", "app/Debug/app.map", BuildSystem::Quiet},
        {"hex", "app/Debug/app.hex", 0},
        {"hex", "app/Debug/app.hex", BuildSystem::Quiet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.companion).arg(c.flags).toStdString());
        StepLoopWorld world;
        world.write("app/main.c", "int main;\n");
        world.load(QByteArray(R"(<solution Name="S"><configuration Name="Debug"/>
            <project Name="app" project_type="Executable" project_directory="app" linker_output_format=")")
                   + c.format + R"("><file file_name="main.c"/></project></solution>)");
        ASSERT_EQ(world.build(), BuildSystem::Complete);
        if (QByteArray(c.format) == "hex")
            world.write(c.companion, "hex");
        EXPECT_EQ(world.build(c.flags), BuildSystem::UpToDate);
        ASSERT_TRUE(QFile::remove(world.path(c.companion)));
        EXPECT_EQ(world.build(c.flags), BuildSystem::Complete);
        EXPECT_EQ(world.runs(), QStringList{"ld app/Debug/app.elf Debug/main.o"});
        const QString message = "message " + world.path(c.companion) + " does not exist.";
        EXPECT_EQ(world.builder.calls.contains(message), !(c.flags & BuildSystem::Quiet));
    }
}

// Which steps a change after the build makes run again, and the reason written.
TEST_F(StepLoop, PropertyAndOptionsFileChanges)
{
    struct Case {
        const char *name;
        const char *element;
        const char *property;
        const char *value;
        QStringList runs;
        QString reason; // a "message" line, "@" for the directory
    };
    const QStringList compileBoth = {"cc app/Debug/main.o main.c", "cc app/Debug/util.o util.c",
                                     "ld app/Debug/app.elf Debug/main.o Debug/util.o"};
    const QStringList linkOnly = {"ld app/Debug/app.elf Debug/main.o Debug/util.o"};
    const Case cases[] = {
        {"definitions of the project reach every file", "app", "c_preprocessor_definitions", "X=1", compileBoth,
         "Preprocessor Definitions property has changed."},
        {"a file's own option compiles that file", "util.c", "c_additional_options", "-O2",
         {"cc app/Debug/util.o util.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"},
         "Additional C/C++ Compiler Options property has changed."},
        {"the map file only relinks", "app", "linker_map_file", "No", linkOnly,
         "Generate Map File property has changed."},
        {"the same value again is still a change", "app", "linker_additional_options", "", linkOnly,
         "Additional Linker Options property has changed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StepLoopWorld world;
        world.write("app/main.c", "int main;\n");
        world.write("app/util.c", "int util;\n");
        world.load(twoFiles);
        ASSERT_EQ(world.build(), BuildSystem::Complete);
        for (const QString &f : world.files())
            if (f.startsWith("app/Debug/"))
                world.age(f, 50);
        ASSERT_EQ(world.build(), BuildSystem::UpToDate);
        world.workspace.projects->setProperty(world.find(c.element), c.property, "Common", c.value, false);
        EXPECT_EQ(world.build(), BuildSystem::Complete);
        EXPECT_EQ(world.runs(), c.runs);
        EXPECT_TRUE(world.builder.calls.contains("message " + c.reason)) << world.builder.calls.join('\n').toStdString();
    }
}

TEST_F(StepLoop, EditedOptionsFileRecompilesTheFilesThatUseIt)
{
    w.write("app/opts.txt", "-DA\n");
    w.load(R"(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app">
          <file file_name="main.c" c_additional_options_from_file="$(ProjectDir)/opts.txt"/><file file_name="util.c"/>
        </project></solution>)");
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    ageProducts();
    w.age("app/opts.txt", -5);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
    EXPECT_TRUE(w.builder.callsStartingWith("message ").value(0).endsWith("opts.txt has been modified."))
        << w.builder.calls.join('\n').toStdString();
}

// "a.c" and "a.test.c" keep dependency files of their own: a header of one rebuilds only it.
TEST_F(StepLoop, DependencyFilesOfNamesWithSeveralDots)
{
    w.write("app/a.c", "#include \"a.h\"\n");
    w.write("app/a.h", "\n");
    w.write("app/a.test.c", "#include \"t.h\"\n");
    w.write("app/t.h", "\n");
    w.load(R"(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app">
          <file file_name="a.c"/><file file_name="a.test.c"/></project></solution>)");
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_TRUE(QFile::exists(w.path("app/Debug/a.d")));
    EXPECT_TRUE(QFile::exists(w.path("app/Debug/a.test.d")));
    ageProducts();
    w.age("app/t.h", -5);
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/a.test.o a.test.c", "ld app/Debug/app.elf Debug/a.o Debug/a.test.o"}));
}

// Dependency files are read once: the lists of up-to-date steps are kept for the next build.
// A project of hundreds of files, each naming its own header and three of forty shared ones:
// more names and files than the tables first have room for. The no-op build runs nothing and
// says every object is up to date; a shared header that changes rebuilds exactly the files
// that name it.
TEST_F(StepLoop, ManyFilesStayUpToDateUntilASharedHeaderChanges)
{
    const int count = 200;
    QByteArray xml = R"(<solution Name="S">
  <configuration Name="Debug"/>
  <project Name="app" project_type="Executable" project_directory="app">
)";
    QStringList compiles, objects, users;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray text = "#include \"own" + n + ".h\"\n";
        bool usesSeven = false;
        for (int k = 0; k < 3; ++k) {
            const int h = (i * 7 + k * 13) % 40;
            usesSeven |= h == 7;
            text += "#include \"shared" + QByteArray::number(h) + ".h\"\n";
        }
        w.write("app/f" + n + ".c", text + "int f" + n + ";\n");
        w.write("app/own" + n + ".h", "int o;\n");
        xml += "    <file file_name=\"f" + n + ".c\"/>\n";
        compiles.append("cc app/Debug/f" + n + ".o f" + n + ".c");
        objects.append("Debug/f" + n + ".o");
        if (usesSeven)
            users.append(compiles.last());
    }
    for (int h = 0; h < 40; ++h)
        w.write("app/shared" + QByteArray::number(h) + ".h", "int s;\n");
    w.load(xml + "  </project>\n</solution>\n");
    const QString link = "ld app/Debug/app.elf " + objects.join(' ');

    ASSERT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), compiles + QStringList{link});
    ageProducts();

    EXPECT_EQ(w.build(), BuildSystem::UpToDate);
    EXPECT_TRUE(w.runs().isEmpty());
    QStringList upToDate;
    for (const QString &object : std::as_const(objects))
        upToDate.append("success '" + object + "' is up to date");
    upToDate.append("success 'Debug/app.elf' is up to date");
    EXPECT_EQ(w.builder.callsStartingWith("success "), upToDate);

    ASSERT_FALSE(users.isEmpty());
    w.age("app/shared7.h", -5);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), users + QStringList{link});
}

// The statuses that helpers read ahead decide as the build's own reads do. A tree of many
// files whose products are then changed, removed and added to: sources and headers made newer,
// an object, a dependency file and a header removed, a dependency file rewritten to name one
// more header, new sources in the project. The checks (nothing run) with the statuses read
// ahead say exactly what the checks without helpers say, before and after the rewritten
// dependency file's list is kept again; the build then runs exactly the steps they named. Each
// starts as a new process does, with no list kept in memory.
TEST_F(StepLoop, StatusesReadAheadDecideAsTheBuildsOwn)
{
    const int count = 120;
    const auto projectXml = [](int files) {
        QByteArray xml = R"(<solution Name="S">
  <configuration Name="Debug"/>
  <project Name="app" project_type="Executable" project_directory="app">
)";
        for (int i = 0; i < files; ++i)
            xml += "    <file file_name=\"f" + QByteArray::number(i) + ".c\"/>\n";
        return xml + "  </project>\n</solution>\n";
    };
    for (int i = 0; i < count + 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        w.write("app/f" + n + ".c", "#include \"own" + n + ".h\"\n#include \"shared" + QByteArray::number(i % 9) +
                                        ".h\"\nint f" + n + ";\n");
        w.write("app/own" + n + ".h", "int o;\n");
    }
    for (int h = 0; h < 9; ++h)
        w.write("app/shared" + QByteArray::number(h) + ".h", "int s;\n");
    w.load(projectXml(count));
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    ageProducts();
    ASSERT_EQ(w.build(), BuildSystem::UpToDate);

    w.age("app/f3.c", -5);                  // changed
    w.age("app/own40.h", -5);
    w.age("app/shared4.h", -5);             // named by every ninth file
    ASSERT_TRUE(QFile::remove(w.path("app/Debug/f7.o")));   // missing
    ASSERT_TRUE(QFile::remove(w.path("app/Debug/f9.d")));
    ASSERT_TRUE(QFile::remove(w.path("app/own11.h")));
    // Rewritten with its time kept: the kept list no longer holds for it and it is read again.
    {
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(w.path("app/Debug/f20.d")).constData(), &before), 0);
        QFile d(w.path("app/Debug/f20.d"));
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        QByteArray text = d.readAll();
        d.close();
        ASSERT_TRUE(text.endsWith('\n'));
        text.chop(1);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(text + " \\\n " + QFile::encodeName(w.path("app/shared4.h")) + "\n");
        d.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(w.path("app/Debug/f20.d")).constData(), times, 0), 0);
    }
    w.load(projectXml(count + 3));          // new sources, never built

    DirectoryHandles::ReadAheadSettings &settings = DirectoryHandles::readAheadSettings();
    const DirectoryHandles::ReadAheadSettings saved = settings;
    const auto check = [&](bool ahead) {
        settings = saved;
        if (ahead) {
            settings.helpers = 3;
            settings.namesPerHelper = 1;
            settings.fewestNames = 1;
            settings.waitForHelpers = true;
        } else {
            settings.helpers = 0;
        }
        // As a new process starts (dravobuild's): no list kept in memory.
        w.rules.forgetKeptDependencies();
        const size_t before = DirectoryHandles::statusesReadAhead();
        EXPECT_EQ(w.build(BuildSystem::NoExecution), BuildSystem::Complete);
        EXPECT_TRUE(w.runs().isEmpty());
        const size_t taken = DirectoryHandles::statusesReadAhead() - before;
        settings = saved;
        if (ahead)
            EXPECT_GE(taken, size_t(2 * count)) << "objects and dependency files answered ahead";
        else
            EXPECT_EQ(taken, size_t(0));
        return w.builder.calls;
    };
    const QStringList aheadFirst = check(true);
    const QStringList ownFirst = check(false);
    const QStringList own = check(false);
    const QStringList ahead = check(true);
    EXPECT_EQ(aheadFirst, ownFirst);
    EXPECT_EQ(own, ownFirst);
    EXPECT_EQ(ahead, own);
    for (const QString &reason : {w.path("app/f3.c") + " is newer than Debug/f3.o.",
                                  w.path("app/own40.h") + " is newer than Debug/f40.o.",
                                  w.path("app/shared4.h") + " is newer than Debug/f4.o.",
                                  w.path("app/shared4.h") + " is newer than Debug/f20.o.",
                                  w.path("app/own11.h") + " does not exist.", QStringLiteral("Debug/f7.o does not exist."),
                                  QStringLiteral("Debug/f121.o does not exist.")})
        EXPECT_TRUE(own.contains("message " + reason)) << reason.toStdString() << "\n" << own.join('\n').toStdString();

    QStringList expected;
    for (int i = 0; i < count + 3; ++i)
        // (f9 without its dependency file is judged by its source alone, which is older.)
        if (i == 3 || i == 40 || i % 9 == 4 || i == 7 || i == 11 || i == 20 || i >= count)
            expected.append("cc app/Debug/f" + QString::number(i) + ".o f" + QString::number(i) + ".c");
    w.write("app/own11.h", "int o;\n", -5);
    w.rules.forgetKeptDependencies();
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    QStringList compiled = w.runs();
    ASSERT_FALSE(compiled.isEmpty());
    compiled.removeLast(); // the link
    EXPECT_EQ(compiled, expected);
}

TEST_F(StepLoop, DependencyCache)
{
    w.load(twoFiles);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.rules.dependencyFileReads, 2) << "each compile keeps its new dependency file's list at once";
    ageProducts();
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    EXPECT_EQ(w.rules.dependencyFileReads, 4) << "the aged dependency files are read again";
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    EXPECT_EQ(w.rules.dependencyFileReads, 4) << "the second no-op build reads no dependency file";

    QStringList dependencies;
    w.rules.getDependencies(w.find("main.c"), "Debug", dependencies);
    EXPECT_EQ(dependencies, (QStringList{w.path("app/main.c"), w.path("app/main.h")}));
    QStringList link;
    w.rules.getDependencies(w.find("app"), "Debug", link);
    EXPECT_EQ(link, (QStringList{w.path("app/Debug/main.o"), w.path("app/Debug/util.o")}));
}

// File times are read once per build until a step runs: a header that an earlier step of the
// build rewrote is seen with its new time by a later check, though the check of the earlier
// step had read the old one.
TEST_F(StepLoop, AHeaderRewrittenByAnEarlierStepIsSeenWithItsNewTime)
{
    w.write("app/gen.h", "int g;\n");
    w.write("app/main.c", "#include \"gen.h\"\n#include \"main.h\"\nint main;\n");
    w.write("app/util.c", "#include \"gen.h\"\nint util;\n");
    w.load(R"x(<solution Name="S">
  <configuration Name="Debug"/>
  <project Name="app" project_type="Executable" project_directory="app">
    <file file_name="main.c" compile_pre_build_command="touch gen.h" compile_pre_build_command_wd="$(ProjectDir)"/>
    <file file_name="util.c"/>
  </project>
</solution>
)x");
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    ageProducts();
    w.age("app/gen.h", 100);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);

    w.age("app/main.h", -5);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "cc app/Debug/util.o util.c",
                                     "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
    EXPECT_TRUE(w.builder.calls.contains("message " + w.path("app/gen.h") + " is newer than Debug/util.o."))
        << w.builder.calls.join('\n').toStdString();
}

// A compile that runs drops the list it was checked with: the header a source gains with the
// compile counts from then on, in the same session, also when the project window asks for
// the element's dependencies while the compiler runs (it then reads the old dependency file).
TEST_F(StepLoop, ACompiledSourceDependsOnTheHeadersItNowIncludes)
{
    w.builder.onGroup = [&](ProjectElement *element) {
        QStringList shown;
        w.rules.getDependencies(element, "Debug", shown);
    };
    w.load(twoFiles);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    ageProducts();
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);

    w.write("app/new.h", "int n;\n", 100);
    w.write("app/main.c", "#include \"main.h\"\n#include \"new.h\"\nint main;\n", -5);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
    QStringList dependencies;
    w.rules.getDependencies(w.find("main.c"), "Debug", dependencies);
    EXPECT_EQ(dependencies, (QStringList{w.path("app/main.c"), w.path("app/main.h"), w.path("app/new.h")}));

    ageProducts();
    w.age("app/main.c", 100);
    w.age("app/new.h", 100);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    w.age("app/new.h", -5);
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
}

// The project model gathering the project's sources with their dependencies leaves each
// file's list as the dependency file gives it: a header change is still seen.
TEST_F(StepLoop, GatheringSourcesKeepsEachFilesDependencies)
{
    w.load(twoFiles);
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    ageProducts();
    StepLoopWorld &world = w;
    const auto gathered = [&] {
        return world.workspace.projects->sourceFilesAndDependencies(world.find("app"), "Debug", true);
    };
    const QStringList all = {w.path("app/main.c"), w.path("app/main.h"), w.path("app/util.c"), w.path("app/util.h")};
    EXPECT_EQ(gathered(), all) << "from the dependency files";
    EXPECT_EQ(gathered(), all) << "from the cache";
    w.age("app/util.h", -5);
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/util.o util.c", "ld app/Debug/app.elf Debug/main.o Debug/util.o"}));
}

TEST_F(StepLoop, LibraryDependencyRelinksAndExcludedOneAddsNothing)
{
    w.write("lib/l.c", "int l;\n");
    w.write("other/o.c", "int o;\n");
    w.load(R"(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app" project_dependencies="lib;other">
          <file file_name="main.c"/></project>
        <project Name="lib" project_type="Library" project_directory="lib"><file file_name="l.c"/></project>
        <project Name="other" project_type="Library" project_directory="other" build_exclude_from_build="Yes">
          <file file_name="o.c"/></project>
        </solution>)");
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc lib/Debug/l.o l.c", "ar lib/Debug/lib.a Debug/l.o",
                                     "cc app/Debug/main.o main.c",
                                     "ld app/Debug/app.elf Debug/main.o lib/Debug/lib.a"}));
    for (const QString &f : w.files())
        if (f.contains("/Debug/"))
            w.age(f, 50);
    w.age("lib/l.c", -5);
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc lib/Debug/l.o l.c", "ar lib/Debug/lib.a Debug/l.o",
                                     "ld app/Debug/app.elf Debug/main.o lib/Debug/lib.a"}));
}

} // namespace

namespace {

// The deepest tree a solution file may hold (deeper ones are refused at load) builds: the
// file at the bottom is compiled and linked like any other.
TEST_F(StepLoop, TheDeepestLoadableTreeBuilds)
{
    QByteArray xml = "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"S\" version=\"2\">"
                     "<configuration Name=\"Debug\"/>"
                     "<project Name=\"app\" project_type=\"Executable\" project_directory=\"app\">";
    // The solution, the project and the file take three of the levels.
    const int folders = maxSolutionNesting - 3;
    for (int i = 0; i < folders; ++i)
        xml += "<folder Name=\"f" + QByteArray::number(i) + "\">";
    xml += "<file file_name=\"main.c\"/>";
    for (int i = 0; i < folders; ++i)
        xml += "</folder>";
    xml += "</project></solution>\n";
    w.load(xml);
    EXPECT_EQ(w.build(), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/main.o main.c", "ld app/Debug/app.elf Debug/main.o"}));
}

} // namespace

namespace {

// The dependency lists a build read are kept beside the command log, by each dependency file's
// size and time, for the next process: it then sees what the dependency files say now. Each
// case starts from a built, aged tree whose lists were kept by a no-op build, changes it, and
// builds as a new process would (without the lists kept in memory).
TEST_F(StepLoop, KeptDependencyListsFollowTheDependencyFiles)
{
    const QString kept = "app/Debug/.dravo_depends";
    struct Case {
        const char *name;
        std::function<void(StepLoopWorld &)> change;
        QStringList runs;
    };
    const QString link = "ld app/Debug/app.elf Debug/main.o Debug/util.o";
    const Case cases[] = {
        {"nothing changed", [](StepLoopWorld &) {}, {}},
        {"a header edited", [](StepLoopWorld &w) { w.age("app/util.h", -5); }, {"cc app/Debug/util.o util.c", link}},
        {"a dependency file that now lists a new header",
         [](StepLoopWorld &w) {
             w.write("app/extra.h", "int e;\n", -5);
             w.write("app/Debug/main.d",
                     ("Debug/main.o: main.c \\\n main.h \\\n " + w.path("app/extra.h") + "\n").toUtf8(), 60);
         },
         {"cc app/Debug/main.o main.c", link}},
        {"a listed header removed", [](StepLoopWorld &w) { QFile::remove(w.path("app/main.h")); },
         {"cc app/Debug/main.o main.c", link}},
        {"the kept lists damaged",
         [&](StepLoopWorld &w) {
             w.write(kept, "x\n3.4,/a main.o\n" + QByteArray(200, '\xff') + " util.o\n1.2,%zz util.o\n12.1");
         },
         {}},
        {"the kept lists of another time, then one edit",
         [&](StepLoopWorld &w) {
             w.write(kept, "1.1,/nothing main.o\n1.1,/nothing util.o\n");
             w.age("app/main.h", -5);
         },
         {"cc app/Debug/main.o main.c", link}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StepLoopWorld world;
        world.write("app/main.c", "#include \"main.h\"\nint main;\n");
        world.write("app/main.h", "int m;\n");
        world.write("app/util.c", "#include \"util.h\"\nint util;\n");
        world.write("app/util.h", "int u;\n");
        world.load(twoFiles);
        ASSERT_EQ(world.build(BuildSystem::Quiet), BuildSystem::Complete);
        for (const QString &f : world.files())
            if (f.startsWith("app/Debug/"))
                world.age(f, 50);
        ASSERT_EQ(world.build(BuildSystem::Quiet), BuildSystem::UpToDate);
        ASSERT_TRUE(QFile::exists(world.path(kept))) << "the no-op build kept its lists";
        c.change(world);
        world.rules.forgetKeptDependencies();
        world.build(BuildSystem::Quiet);
        EXPECT_EQ(world.runs(), c.runs);
        // Whatever the file held, it now holds each object's list as its dependency file gives
        // it (once the tree is built and every product newer than every source again).
        if (!QFile::exists(world.path("app/main.h")))
            world.write("app/main.h", "int m;\n");
        for (const QString &f : world.files())
            world.age(f, f.startsWith("app/Debug/") ? 50 : 100);
        world.rules.forgetKeptDependencies();
        EXPECT_EQ(world.build(BuildSystem::Quiet), BuildSystem::UpToDate);
        for (const char *object : {"main", "util"}) {
            const QString o = world.path(QStringLiteral("app/Debug/%1.o").arg(object));
            const QString d = DependencyFile::pathFor(o);
            struct stat info;
            ASSERT_EQ(::stat(QFile::encodeName(d).constData(), &info), 0);
            DependencyFile::Names names(world.path("app"));
            QStringList list;
            EXPECT_TRUE(DependencyFile::listFromKept(CommandLog::recordedDependencies(o), info.st_size,
                                                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                                     names, list))
                << object;
            EXPECT_EQ(list, DependencyFile::read(d, world.path("app"))) << object;
        }
    }
}

// A header edit rebuilds the objects whose compiles included it, as make decides from the
// same dependency files, also in a process that starts from the kept lists.
TEST_F(StepLoop, AHeaderEditRebuildsWhatMakeRebuildsFromTheKeptLists)
{
    DRAVO_REQUIRE_TOOL("make");
    const int count = 60;
    QByteArray xml = R"(<solution Name="S">
  <configuration Name="Debug"/>
  <project Name="app" project_type="Library" project_directory="app">
)";
    QByteArray makefile = ".PHONY: all\nall:";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray text;
        for (int k = 0; k < 3; ++k)
            text += "#include \"h" + QByteArray::number((i * 7 + k * 13) % 20) + ".h\"\n";
        w.write("app/f" + n + ".c", text + "int f" + n + ";\n");
        xml += "    <file file_name=\"f" + n + ".c\"/>\n";
        makefile += " " + w.path("app/Debug/f" + n + ".o").toUtf8(); // as the dependency files name them
    }
    for (int h = 0; h < 20; ++h)
        w.write("app/h" + QByteArray::number(h) + ".h", "int h;\n");
    w.load(xml + "  </project>\n</solution>\n");
    writeFile(w.path("app/Makefile"), makefile + "\n%.o:\n\t@echo cc $@\n-include Debug/*.d\n");
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    ageProducts();
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    for (const char *header : {"h3.h", "h17.h"}) {
        SCOPED_TRACE(header);
        w.age(QStringLiteral("app/") + header, -5);
        const ToolResult make = runTool("make", {"-s", "-r", "all"}, {}, 60000, w.path("app"));
        ASSERT_EQ(make.exitCode, 0) << make.err.toStdString();
        QStringList byMake;
        for (const QString &line : QString::fromUtf8(make.out).split('\n', Qt::SkipEmptyParts))
            byMake.append(QString(line).replace(w.dir.path() + "/", QString()));
        ASSERT_FALSE(byMake.isEmpty());
        w.rules.forgetKeptDependencies();
        w.build(BuildSystem::Quiet);
        QStringList byEngine;
        for (const QString &run : w.runs())
            if (run.startsWith("cc "))
                byEngine.append(run.section(' ', 0, 1));
        byMake.sort();
        byEngine.sort();
        EXPECT_EQ(byEngine, byMake);
        w.age(QStringLiteral("app/") + header, 100);
        ageProducts();
    }
}

} // namespace

namespace {

// The names of the outputs whose lines the record file gained since `before` (its text then).
QStringList namesAppended(const QByteArray &before, const QByteArray &now)
{
    EXPECT_TRUE(now.startsWith(before)) << "records are appended";
    QStringList names;
    for (const QByteArray &line : now.mid(before.size()).split('\n'))
        if (const qsizetype blank = line.indexOf(' '); blank > 0)
            names.append(QString::fromUtf8(line.mid(blank + 1)));
    names.sort();
    return names;
}

// A no-op build takes the commands as recorded where the key of what formed them is the one
// recorded, bound to the recorded commands. The levels above a file are keyed once per parent:
// a setting on one folder forms again only the commands of that folder's files (the fake rules
// form the same words, so nothing runs and only those bindings are recorded again), and the
// files of the other folder and of the project keep theirs. A record of other commands for an
// output (another program's) is not taken for the recorded formation: the step runs.
TEST_F(StepLoop, RecordedFormationsAreKeptPerFolderAndBoundToTheRecordedCommands)
{
    const auto solution = [](const QByteArray &folderA) {
        return "<solution Name=\"S\">\n  <configuration Name=\"Debug\"/>\n"
               "  <project Name=\"app\" project_type=\"Executable\" project_directory=\"app\">\n"
               "    <file file_name=\"main.c\"/>\n"
               "    <folder Name=\"A\"" + folderA + "><file file_name=\"a.c\"/><file file_name=\"a2.c\"/></folder>\n"
               "    <folder Name=\"B\"><file file_name=\"b.c\"/></folder>\n"
               "  </project>\n</solution>\n";
    };
    for (const char *name : {"a", "a2", "b"})
        w.write(QStringLiteral("app/%1.c").arg(name), "int x;\n");
    w.load(solution(""));
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    ageProducts();
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    const QString formed = w.path("app/Debug/.dravo_formed");
    const QByteArray asBuilt = readFile(formed);
    for (const char *object : {"main.o", "a.o", "a2.o", "b.o"})
        ASSERT_TRUE(asBuilt.contains(QByteArray(" ") + object + "\n")) << object;

    w.load(solution(" c_preprocessor_definitions=\"IN_A\""));
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    EXPECT_EQ(w.runs(), QStringList());
    const QByteArray afterA = readFile(formed);
    EXPECT_EQ(namesAppended(asBuilt, afterA), (QStringList{"a.o", "a2.o"}));
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::UpToDate);
    EXPECT_EQ(readFile(formed), afterA) << "the new bindings hold";

    const QString b = w.path("app/Debug/b.o");
    ASSERT_TRUE(CommandLog::record(b, CommandLog::hash({{"other", "commands"}})));
    w.build(BuildSystem::Quiet);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/b.o b.c", "ld app/Debug/app.elf Debug/main.o Debug/a.o Debug/a2.o Debug/b.o"}));
}

} // namespace
