// Options files, formatted I/O variants, release definitions, the link files of a project, the
// link patch step, options from option properties, and the step kind and output of elements.
#include "StepLoopSupport.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// Checks how a file of options is read: each line that is neither empty nor a comment becomes one
// word, appended behind what the command already holds. The leading gcc shows that earlier words
// are kept.
TEST(OptionSources, OptionsFile)
{
    // 3002 characters, so a reader that cuts lines at a buffer of 1024 or 2048 would give more
    // than one word.
    const QByteArray longOption = "-D" + QByteArray(3000, 'L');
    struct Case {
        const char *name;
        QByteArray text;
        QStringList words;
    };
    // A line holding the opening or closing mark of a block comment is dropped whole, so -Da in
    // front of one and -Dz behind one are both lost. Blanks are not trimmed, which is why an
    // indented # no longer starts a comment.
    const Case cases[] = {
        {"comments of every form, and a last line without a newline",
         "/* open\n-Dinside\nclose */\n# hash\n// slashes\n-Dsecond\n-Dthird", {"-Dsecond", "-Dthird"}},
        {"blanks stay part of the one word", "  -O2 -g  \n", {"  -O2 -g  "}},
        {"a comment that closes on its own line drops only that line", "-Da /* c */\n-Db\n", {"-Db"}},
        {"text after a closing comment mark is dropped with it", "/*\n*/ -Dz\n-Dy\n", {"-Dy"}},
        {"an indented # is an option", " #x\n", {" #x"}},
        {"empty lines and a one-character word", "\n\nx\n\n", {"x"}},
        {"a line of any length is one word", longOption + "\n-Dnext", {QString::fromLatin1(longOption), "-Dnext"}},
        {"carriage returns of a DOS file are line ends", "-Da\r\n-Db\r\n", {"-Da", "-Db"}},
        {"an empty file", "", {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("opts"), c.text);
        QStringList command{"gcc"};
        EXPECT_TRUE(StandardBuildSystem::addOptionsFromFileToCommand(dir.filePath("opts"), command));
        EXPECT_EQ(command, QStringList{"gcc"} + c.words);
    }
    // A missing file gives false and leaves the command as it was. An empty file also adds nothing
    // but gives true, so only the result tells the two apart.
    QStringList command{"gcc"};
    EXPECT_FALSE(StandardBuildSystem::addOptionsFromFileToCommand(dir.filePath("none"), command));
    EXPECT_EQ(command, QStringList{"gcc"});
}

// Checks the names chosen for the printf and scanf variants. The values are set in Common and read
// for Debug, so the test also relies on Debug inheriting them.
TEST(OptionSources, FormattedIoVariants)
{
    StepLoopWorld w;
    w.load(R"x(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app"/></solution>)x");
    ProjectElement *app = w.find("app");
    StandardBuildSystem &r = w.rules;
    const auto set = [&](PropertyClass *p, const char *v) { w.workspace.projects->setProperty(app, p, "Common", v, false); };
    // With floating point on, the name starts with float or double, and a low level is raised: int
    // gives float_long but double_long_long. With it off, the level stands alone and doubleIsFloat
    // has no effect. An unknown level such as short gives an empty stem, leaving just the suffix,
    // if any.
    struct Case {
        // extra works in opposite senses: printf gains _nwp when it is No and floating point is
        // off, scanf gains _cc when it is Yes. With int, No gives int_nwp and int, while Yes gives
        // int and int_cc.
        const char *fp, *doubleIsFloat, *level, *extra;
        const char *printf, *scanf;
    };
    // extra: width and precision for printf, character classes for scanf.
    const Case cases[] = {
        {"Yes", "Yes", "long long", "No", "float_long_long", "float_long_long"},
        {"Yes", "Yes", "long long", "Yes", "float_long_long", "float_long_long_cc"},
        {"Yes", "Yes", "int", "No", "float_long", "float_long"},
        {"Yes", "No", "int", "No", "double_long_long", "double_long_long"},
        {"Yes", "", "long", "Yes", "double_long_long", "double_long_long_cc"},
        {"No", "Yes", "int", "Yes", "int", "int_cc"},
        {"No", "No", "int", "No", "int_nwp", "int"},
        {"No", "No", "long", "No", "long_nwp", "long"},
        {"", "No", "long long", "", "long_long", "long_long"},
        {"No", "No", "short", "No", "_nwp", ""},
        {"No", "No", "short", "Yes", "", "_cc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.fp, c.doubleIsFloat, c.level, c.extra).toStdString());
        set(r.linker_printf_fp_enabled, c.fp);
        set(r.linker_scanf_fp_enabled, c.fp);
        set(r.double_is_float, c.doubleIsFloat);
        set(r.linker_printf_fmt_level, c.level);
        set(r.linker_scanf_fmt_level, c.level);
        set(r.linker_printf_width_precision_supported, c.extra);
        set(r.linker_scanf_character_group_matching_enabled, c.extra);
        EXPECT_EQ(r.getPrintfVariant(app, "Debug"), c.printf);
        EXPECT_EQ(r.getScanfVariant(app, "Debug"), c.scanf);
    }
    QStringList defines;
    StandardBuildSystem::addCommonPreprocessorDefinitions(defines);
    EXPECT_EQ(defines, (QStringList{"-D__DRAVOWORKS_MAJOR_VERSION=2", "-D__DRAVOWORKS_MINOR_VERSION=2",
                                    "-D__DRAVOWORKS_REVISION=0"}));
}

// Checks which file a link takes: first one in the project that is not excluded, then the one
// named by the property. The result says whether there is a usable file; path changes only when
// one was found or named.
TEST(OptionSources, LinkFilesOfAProject)
{
    StepLoopWorld w;
    w.write("app/first.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"a\"/>\n");
    w.write("app/second.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"b\"/>\n");
    w.write("app/placement.xml", "x");
    w.write("elsewhere.xml", "x");
    // Puts the bare directory on disk. A property below goes through bare/../app, and on POSIX
    // systems such a path resolves only if bare exists.
    w.write("bare/readme", "x");
    w.load(R"x(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app"
                 linker_memory_map_file="$(ProjectDir)/../elsewhere.xml">
          <file file_name="first.xml"><configuration Name="Debug" build_exclude_from_build="Yes"/></file>
          <file file_name="second.xml"/>
        </project>
        <project Name="bare" project_type="Executable" project_directory="bare"
                 linker_section_placement_file="nowhere.xml" linker_memory_map_file="$(ProjectDir)/../app/placement.xml"/>
        </solution>)x");
    StandardBuildSystem &r = w.rules;
    QString path;
    // If first.xml were not taken for a memory map, it would be passed over for its type and the
    // exclusion would go untested.
    ASSERT_EQ(w.workspace.projects->getFileType(w.find("first.xml")), "Memory Map");
    EXPECT_TRUE(r.useMemoryMapFileForLink(w.find("app"), "Debug", path));
    EXPECT_EQ(path, w.path("app/second.xml")) << "the excluded first one is passed over; a file beats the property";
    EXPECT_FALSE(r.useLinkerScriptFileForLink(w.find("app"), "Debug", path));
    EXPECT_EQ(path, w.path("app/second.xml")) << "left alone";

    // With no file element the property decides. placement.xml holds just an x, so a file named
    // this way is accepted without regard to its content.
    EXPECT_TRUE(r.useMemoryMapFileForLink(w.find("bare"), "Debug", path));
    EXPECT_EQ(path, w.path("bare/../app/placement.xml"));
    // The relative name gets the project directory in front. The file is missing, so the result is
    // false, yet path names it: a caller must not take a filled path for success.
    EXPECT_FALSE(r.useSectionPlacementFileForLink(w.find("bare"), "Debug", path));
    EXPECT_EQ(path, w.path("bare/nowhere.xml"));
}

TEST(OptionSources, LinkPatchStepAndGenericOptions)
{
    StepLoopWorld w;
    w.load(R"x(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app"
                 linker_patch_build_command="patcher &quot;$(TargetPath)&quot; -v"
                 linker_patch_build_command_wd="$(ProjectDir)/w$(TargetPath)"/></solution>)x");
    ProjectElement *app = w.find("app");
    // Exporting keeps doit from starting patcher, which need not exist, and yields the script text
    // to compare.
    w.builder.exporting = true;
    w.rules.createLinkPatchCommand(app, "Debug", "/o/my app.elf", &w.builder);
    // The quotes in the property keep the path with its blank one word. No begin or end line is
    // expected, as this step opens no group.
    EXPECT_EQ(w.builder.calls, QStringList{"cmd patcher \"/o/my app.elf\" -v"});
    // The directory is expanded after the step macros are gone.
    EXPECT_EQ(w.builder.script, QStringList{"cd " + StandardBuildSystem::shellQuote(w.path("app/w$(TargetPath)"))
                                            + " && patcher \"/o/my app.elf\" -v"});
    w.builder.calls.clear();
    w.rules.m_cancelled = true;
    w.rules.createLinkPatchCommand(app, "Debug", "/o/app.elf", &w.builder);
    EXPECT_TRUE(w.builder.calls.isEmpty()) << "no patch step in a cancelled build";
    w.rules.m_cancelled = false;

    // An enumeration gives the text in parentheses as its option: Fast (O3) becomes -O3, while
    // Default and Plain have none and add nothing.
    PropertyClass choice("opt_choice", PropertyClass::Enumeration, QStringList{"Default", "Fast (O3)", "Plain"},
                         "Compiler", "Tool", "Choice", "", "Default");
    PropertyClass dirs("opt_dirs", PropertyClass::String, "Compiler", "Tool", "Dirs", "");
    // The special value text is the option's prefix, so each list item becomes -I and the item.
    // opt_none has no such text and adds nothing even when set to x.
    dirs.setSpecialValueText("I");
    PropertyClass none("opt_none", PropertyClass::String, "Compiler", "Tool", "None", "");
    PropertyClassList options;
    options << &choice << &dirs << &none;
    struct Case {
        const char *choice, *dirs, *none;
        QStringList words;
    };
    // The list is split at semicolons; a backslash keeps one as text, and empty items are dropped,
    // so the last row yields a;b and c. Macros are expanded too: $(ProjectName) turns into app.
    const Case cases[] = {
        {"Default", "", "x", {}},
        {"Fast (O3)", "a;$(ProjectName)", "", {"-O3", "-Ia", "-Iapp"}},
        {"Plain", "a\\;b;;c", "", {"-Ia;b", "-Ic"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        w.workspace.projects->setProperty(app, &choice, "Common", c.choice, false);
        w.workspace.projects->setProperty(app, &dirs, "Common", c.dirs, false);
        w.workspace.projects->setProperty(app, &none, "Common", c.none, false);
        QStringList command;
        w.rules.addGenericOptionsToCommand(options, app, "Debug", command);
        EXPECT_EQ(command, c.words);
    }
}

// Checks which step each kind of element gets, where its output goes and whether it compiles, then
// the walks that count jobs and gather outputs and inputs.
TEST(StepKinds, ActionsOutputsAndCounts)
{
    StepLoopWorld w;
    w.load(R"x(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app">
          <file file_name="a.c"/><file file_name="b.cpp"/>
          <file file_name="c.c" build_exclude_from_build="Yes"/>
          <file file_name="d.c" build_exclude_from_build=""/>
          <file file_name="e.s"/><file file_name="notes.txt"/>
          <folder Name="libs"><file file_name="/abs/x.a" file_type="Library"/></folder>
        </project>
        <project Name="st" project_type="Staging" project_directory="st">
          <file file_name="s.c" stage_output_filepath="out/$(InputFileName)"/>
          <file file_name="t.c" build_exclude_from_build="Yes"/></project>
        <project Name="co" project_type="Combining" project_directory="co" combine_output_filepath="all.bin">
          <file file_name="a.txt"/><folder Name="sub"><file file_name="sub/b.txt"/></folder></project>
        <project Name="ext" project_type="Externally Built Executable" project_directory="ext"/>
        <project Name="odd" project_type="Something" project_directory="odd"/>
        <project Name="lib" project_type="Library" project_directory="lib"/>
        </solution>)x");
    StandardBuildSystem &r = w.rules;
    using A = StandardBuildSystem;
    struct Case {
        const char *element;
        A::BuildAction action;
        QString output; // absolute form; "@" for the directory
        // An excluded source such as c.c can compile but must not, which is where the two columns
        // differ.
        bool canCompile, mustCompile;
    };
    // The project type goes before the file type, so s.c in the staging project is staged, not
    // compiled. An empty build_exclude_from_build does not exclude d.c, and an unknown project
    // type such as Something links like an executable.
    const Case cases[] = {
        {"a.c", A::CompileC, "@/app/Debug/a.o", true, true},
        {"b.cpp", A::CompileCpp, "@/app/Debug/b.o", true, true},
        {"c.c", A::ExcludedFromBuild, "", true, false},
        {"d.c", A::CompileC, "@/app/Debug/d.o", true, true},
        {"e.s", A::Assemble, "@/app/Debug/e.o", true, true},
        {"notes.txt", A::NoAction, "", false, false},
        {"x.a", A::Prebuilt, "/abs/x.a", false, false},
        {"app", A::LinkExecutable, "@/app/Debug/app.elf", false, false},
        {"s.c", A::Stage, "@/st/out/s.c", true, true},
        {"t.c", A::ExcludedFromBuild, "", true, false},
        {"st", A::Stage, "", true, true},
        {"a.txt", A::NoAction, "", false, false},
        {"co", A::Combine, "@/co/all.bin", false, false},
        {"ext", A::Prebuilt, "", false, false},
        {"odd", A::LinkExecutable, "@/odd/Debug/odd.elf", false, false},
        {"lib", A::ArchiveLibrary, "@/lib/Debug/lib.a", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        ProjectElement *e = w.find(c.element);
        ASSERT_TRUE(e);
        EXPECT_EQ(r.buildAction(e, "Debug"), c.action);
        EXPECT_EQ(r.output(e, "Debug", true), QString(c.output).replace("@", w.dir.path()));
        EXPECT_EQ(r.canCompile(e, "Debug"), c.canCompile);
        EXPECT_EQ(r.mustCompile(e, "Debug"), c.mustCompile);
    }
    EXPECT_EQ(r.output(w.find("a.c"), "Debug", false), "Debug/a.o");
    EXPECT_TRUE(r.canLoad(w.find("app"), "Debug"));
    EXPECT_FALSE(r.canLoad(w.find("ext"), "Debug")) << "no external_build_file_name";
    EXPECT_FALSE(r.canLoad(nullptr, "Debug"));
    // c.c is excluded, and notes.txt and the prebuilt x.a need no step, so four compiles and one
    // link remain. ThisElementOnly leaves out the link as well.
    EXPECT_EQ(r.countJobs(w.find("app"), "Debug", 0), 5) << "a, b, d, e and the link";
    EXPECT_EQ(r.countJobs(w.find("app"), "Debug", BuildSystem::ThisElementOnly), 0);

    QStringList outputs;
    // From the first child the walk covers the siblings and goes down into folders, which is how
    // x.a in libs is found. Its absolute path stays absolute in the relative list.
    r.findOutputs(w.find("app")->firstChild(), "Debug", outputs, false);
    EXPECT_EQ(outputs, (QStringList{"Debug/a.o", "Debug/b.o", "Debug/d.o", "Debug/e.o", "/abs/x.a"}));
    QStringList inputs;
    r.findRelativeInputs(w.find("co")->firstChild(), "Debug", inputs);
    EXPECT_EQ(inputs, (QStringList{"a.txt", "sub/b.txt"}));
    inputs.clear();
    r.findRelativeInputs(w.find("app")->firstChild(), "Debug", inputs);
    // The same empty value lets d.c compile above but keeps it out of the inputs here. Making the
    // two readings agree would change one of these results.
    EXPECT_FALSE(inputs.contains("d.c")) << "an empty exclusion is not exactly No";
}

} // namespace
