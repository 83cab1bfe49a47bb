// The commands the step loop forms itself: user pre and post steps, staging, combining,
// external builds, and the switches of the build flags, recorded without running anything
// unless the case needs the products.
#include "StepLoopSupport.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValueGroups.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace dravo::test;

namespace {

// Wraps the given projects in a solution whose one configuration is Debug, the name
// StepLoopWorld::build() asks for.
QByteArray solution(const QByteArray &projects)
{
    return R"x(<solution Name="S"><configuration Name="Debug"/>)x" + projects + "</solution>";
}

// The recorded calls with "@" for the directory and "#" for the fake tool and its log.
QStringList calls(StepLoopWorld &w)
{
    QStringList out;
    // Each line is a copy, so the builder's own record keeps its full paths.
    for (QString line : w.builder.calls) {
        // The tool and log go first because the log lies inside the directory: replacing the
        // directory first would change the log's path to "@/tool.log", and this pattern would no
        // longer match.
        line.replace(w.rules.tool + " " + w.rules.log, "#");
        line.replace(w.dir.path(), "@");
        // Only the headings of projects and the bare "end" are dropped. Headings of steps, such as
        // "begin Compiling m.c", stay, so the expected lists also fix the order of headings and
        // commands.
        if (!line.startsWith("begin Building") && !line.startsWith("begin Cleaning") && line != u"end")
            out.append(line);
    }
    return out;
}

// Each case compares the whole list of calls, so a command that is missing, extra or out of order
// fails it.
TEST(StepCommands, FormedCommands)
{
    struct Case {
        const char *name;
        QByteArray projects;
        int flags;
        QStringList calls;  // besides the project headings and the bare group ends; quiet
        // Handed to the builder before the build. Only the failing pre-compile case turns it off,
        // as it needs the real exit status of its command.
        bool exporting = true;
    };
    // The raw strings need the delimiter x because texts such as $(ProjectDir)" contain the
    // characters that would end a plain one. Macros follow the step: $(TargetPath) is
    // @/app/Debug/m.o after a compile but @/app/Debug/app.elf after a link. With an output file
    // named, the compiler gets m.gen.c while the object is still m.o. When staging, a.txt goes to
    // its own out/a.txt, and b.txt, which names no path, goes to Debug/b.txt.
    const Case cases[] = {
        {"a pre-compile command with an output file: the generated file is compiled",
         R"x(<project Name="app" project_type="Executable" project_directory="app">
               <file file_name="m.c" compile_pre_build_command="gen &quot;$(InputPath)&quot;"
                     compile_pre_build_command_wd="$(ProjectDir)" compile_pre_build_command_output_file_name="m.gen.c"
                     compile_post_build_command="post $(TargetPath)"/></project>)x",
         0,
         {"begin Pre-compile command ", "cmd gen @/app/m.c", "begin Compiling m.c", "cmd # cc @/app/Debug/m.o m.gen.c",
          "begin Post-compile command ", "cmd post @/app/Debug/m.o", "begin Linking app",
          "cmd # ld @/app/Debug/app.elf Debug/m.o"}},
        {"pre and post link commands, with the executable as target path",
         R"x(<project Name="app" project_type="Executable" project_directory="app"
                      linker_pre_build_command="pre" linker_post_build_command="post &quot;$(TargetPath)&quot; x">
               <file file_name="m.c"/></project>)x",
         0,
         {"begin Compiling m.c", "cmd # cc @/app/Debug/m.o m.c", "begin Pre-link command ", "cmd pre",
          "begin Linking app", "cmd # ld @/app/Debug/app.elf Debug/m.o", "begin Post-link command ",
          "cmd post @/app/Debug/app.elf x"}},
        {"this element only: the link of the project alone",
         R"x(<project Name="app" project_type="Executable" project_directory="app"><file file_name="m.c"/></project>)x",
         BuildSystem::ThisElementOnly, {"begin Linking app", "cmd # ld @/app/Debug/app.elf Debug/m.o"}},
        {"staging copies each file, then sets its permission; the post-stage command follows",
         R"x(<project Name="st" project_type="Staging" project_directory="st" stage_command="copy $(StageOutputFilePath)"
                      stage_post_build_command="after" stage_set_readonly="Yes">
               <file file_name="a.txt" stage_output_filepath="out/a.txt"/>
               <file file_name="b.txt"/></project>)x",
         0,
         {"begin Copying a.txt", "cmd copy @/st/out/a.txt", "cmd chmod -w @/st/out/a.txt", "begin Copying b.txt",
          "cmd copy @/st/Debug/b.txt", "cmd chmod -w @/st/Debug/b.txt", "begin Post-stage command ", "cmd after"}},
        {"combining quotes its inputs for the command",
         R"x(<project Name="co" project_type="Combining" project_directory="co" combine_output_filepath="all.bin"
                      combine_command="cat $(CombiningRelInputPaths) -o $(CombiningOutputFilePath)">
               <file file_name="a.txt"/><folder Name="sub"><file file_name="sub/b.txt"/></folder>
               <file file_name="c.txt" build_exclude_from_build="Yes"/></project>)x",
         0,
         {"begin Combining co", "cmd cat a.txt sub/b.txt -o @/co/all.bin", "cmd chmod +w @/co/all.bin"}},
        {"an external build runs its build command at every build",
         R"x(<project Name="ext" project_type="Externally Built Executable" project_directory="ext"
                      external_build_command="make -C ." external_clean_command="make clean"
                      external_build_file_name="out.elf"><file file_name="x.c"/></project>)x",
         0, {"begin Running Build command ext", "cmd make -C ."}},
        {"a clean of an external build runs its clean command only",
         R"x(<project Name="ext" project_type="Externally Built Executable" project_directory="ext"
                      external_build_command="make" external_clean_command="make clean"/>)x",
         BuildSystem::Clean | BuildSystem::Force | BuildSystem::NoExecution,
         {"begin Running Clean command ext", "cmd make clean"}},
        {"a failing pre-compile command keeps the compiler from running",
         R"x(<project Name="app" project_type="Executable" project_directory="app">
               <file file_name="m.c" compile_pre_build_command="false"/></project>)x",
         0, {"begin Pre-compile command ", "cmd false", "error false failed with status 1"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case: products left by an earlier case could make a step up to
        // date and take its command out of the list.
        StepLoopWorld w;
        w.write("app/m.c", "int m;\n");
        // The gen command is only recorded, so the file it would produce is written here.
        w.write("app/m.gen.c", "int g;\n");
        w.builder.exporting = c.exporting;
        w.load(solution(c.projects));
        // The solution's first child is its configuration, so the walk goes on to the first
        // project. If there were none, first would end as null and build() would take the
        // solution.
        ProjectElement *first = w.workspace.projects->solutionElement()->firstChild();
        while (first && !first->isProject())
            first = first->nextSibling();
        // Quiet keeps the reasons and up-to-date messages out of the compared list. Only a
        // ThisElementOnly case passes the project itself; null stands for the whole solution.
        w.build(c.flags | BuildSystem::Quiet, (c.flags & BuildSystem::ThisElementOnly) ? first : nullptr);
        EXPECT_EQ(calls(w), c.calls);
    }
}

TEST(StepCommands, AlwaysRebuildNullBuilderAndConfigurations)
{
    StepLoopWorld w;
    w.write("app/m.c", "int m;\n");
    w.write("app/n.c", "int n;\n");
    w.load(solution(R"x(<project Name="app" project_type="Executable" project_directory="app">
        <file file_name="m.c" build_always_rebuild="Yes"/><file file_name="n.c"/></project>)x"));
    ASSERT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    // Nothing changed since the first build, so m.c compiles again only through
    // build_always_rebuild. n.o is kept, and the new m.o makes the link run.
    EXPECT_EQ(w.build(BuildSystem::Quiet), BuildSystem::Complete);
    EXPECT_EQ(w.runs(), (QStringList{"cc app/Debug/m.o m.c", "ld app/Debug/app.elf Debug/m.o Debug/n.o"}));

    // With no step runner nothing runs, but the steps that would run still count.
    QFile::remove(w.path("app/Debug/n.o"));
    // platformBuild() is called directly below, without StepLoopWorld::build() to delete the log,
    // so the runs of the last build would still be in it.
    QFile::remove(w.rules.log);
    EXPECT_TRUE(w.rules.platformBuild(w.find("app"), "Debug", nullptr, 0));
    EXPECT_TRUE(w.runs().isEmpty());
    EXPECT_FALSE(QFile::exists(w.path("app/Debug/n.o")));

    // The XML gives the project no configuration of its own, yet its first child must be one for
    // the next check to mean anything.
    ProjectElement *configuration = w.find("app")->firstChild();
    ASSERT_TRUE(configuration->isConfiguration());
    // For a configuration element there is nothing to build, and even Force does not change the
    // result.
    EXPECT_FALSE(w.rules.platformBuild1(configuration, "Debug", &w.builder, BuildSystem::Force));
}

// A changed group selection recompiles only when the new entry defines symbols; the link does
// not look at groups.
TEST(StepCommands, PropertyGroupSelections)
{
    StepLoopWorld w;
    w.write("app/m.c", "int m;\n");
    w.write("groups.xml", R"x(<propertyGroups>
  <group name="board" short="Board" long="" default="A">
    <groupEntry name="A"><cdefine name="BOARD_A"/></groupEntry>
    <groupEntry name="B"><cdefine name="BOARD_B"/></groupEntry>
    <groupEntry name="Plain"/>
  </group>
</propertyGroups>
)x");
    w.load(solution(R"x(<project Name="app" project_type="Executable" project_directory="app"
        property_groups_file_path="$(ProjectDir)/../groups.xml"><file file_name="m.c"/></project>)x"));
    ASSERT_EQ(w.build(), BuildSystem::Complete);
    // The class comes from groups.xml, so it is looked up only after the solution that names this
    // file has been loaded and built.
    PropertyClass *board = propertyValueGroups->getGroupClass("board");
    ASSERT_TRUE(board);
    struct Case {
        const char *selection;
        QStringList runs;
    };
    // The order matters, as both cases share one world: the first goes from the default A to
    // Plain, the second from Plain to B.
    const Case cases[] = {
        {"Plain", {}},
        {"B", {"cc app/Debug/m.o m.c", "ld app/Debug/app.elf Debug/m.o"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection);
        // Products become 50 seconds old, between the sources at 100 seconds and the property set
        // next, so only the property can be newer than a product.
        for (const QString &f : w.files())
            if (f.startsWith("app/Debug/"))
                w.age(f, 50);
        w.workspace.projects->setProperty(w.find("app"), board, "Common", c.selection, false);
        w.build();
        EXPECT_EQ(w.runs(), c.runs);
        // Expected for Plain too, although nothing runs there: the change is reported even when it
        // leads to no compile. The build above is not quiet, or the message would be absent.
        EXPECT_TRUE(w.builder.calls.contains("message Board property has changed."));
    }
}

} // namespace
