// The GNU rules: their properties, the compile, link and archive commands they hand to the step
// runner, the properties that make a step out of date, and a build of real files with the
// Debian ARM tool chain whose dependency files are read back.
#include "buildsystem/tests/BuildEngineSupport.h"
#include "buildsystem/tests/FakeToolchainSupport.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/DependencyFile.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"
#include "toolchain/GCCBuildSystem.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// The GNU rules for the Debian tool chain: /usr/bin/arm-none-eabi-<tool>.
struct GCCWorld {
    // The file element is always src/main.c, whatever inputs a test passes later. That is why the
    // expected calls say "Compiling main.c" even where the command line compiles src/main.cpp or
    // s.s.
    GCCWorld()
    {
        ProjectElement *solution = projects->createSolution("S", dir.path());
        projects->createConfiguration(solution, "Debug");
        project = projects->createProject(solution, "p", dir.filePath("p"), "Executable");
        file = projects->addFile(project, "src/main.c");
    }
    // Stores the values under the "Common" configuration, while the tests ask for "Debug", so a
    // test that uses this also relies on Debug taking over what Common holds. A list value is one
    // string with its items separated by semicolons.
    void set(ProjectElement *element, std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const auto &[name, value] : values)
            projects->setProperty(element, QString::fromLatin1(name), QStringLiteral("Common"),
                                  QString::fromLatin1(value), false);
    }

    // Member order matters. The directory is declared first and so destroyed last, after the scope
    // and what was made through it. The scope must come before the two pointers because their
    // initializers call it, and both are set before the constructor body runs, which already uses
    // projects.
    QTemporaryDir dir;
    BuildServicesScope scope;
    GCCProjectSystem *projects = &scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf"));
    // The prefix and the directory given here join into the /usr/bin/arm-none-eabi- that starts
    // each expected tool command.
    GCCBuildSystem *rules = &scope.makeRules<GCCBuildSystem>(QStringList{QStringLiteral("elf")},
                                                            QStringLiteral("arm-none-eabi-"), QStringLiteral("/usr/bin"),
                                                            false);
    ProjectElement *project = nullptr;
    ProjectElement *file = nullptr;
};

TEST(GCCRules, PropertiesAndProjectSystem)
{
    GCCWorld w;
    GCCBuildSystem &r = *w.rules;
    // One expected property. An empty choices list means that the property's enumerates() is not
    // compared for that row.
    struct Row {
        PropertyClass *property;
        const char *page, *group, *shortDescription, *defaultValue;
        QStringList choices;
    };
    // The order of the rows is part of the expectation, since the loop below also checks positions
    // in the registry. Keep it in registration order when adding a row.
    const Row rows[] = {
        {r.gcc_optimization_level, "C/C++", "Code Generation Options", "Optimization Level", "None",
         {"None", "Level 1", "Level 2", "Level 3", "Optimize For Size"}},
        {r.gcc_omit_frame_pointer, "C/C++", "Code Generation Options", "Omit Frame Pointer", "No", {}},
        {r.gcc_entry_point, "Linker", "Linker Options", "Entry Point", "0x00000000", {}},
        {r.gcc_strip_symbols, "Linker", "Linker Options", "Strip Symbols", "No", {}},
        {r.gcc_emit_assembler_cfi, "C/C++", "Code Generation Options", "Emit Assembler CFI", "No", {}},
        {r.gcc_no_common, "C/C++", "Code Generation Options", "No COMMON", "Yes", {}},
        {r.gcc_debugging_level, "C/C++", "Code Generation Options", "Debugging Level", "Level 2",
         {"Level 1", "Level 2", "Level 3"}},
    };
    const PropertyClassList &registry = BuildSystem::propertyClasses();
    // Starting at -1 lets index 0 pass for the first row and still catches a missing property:
    // indexOf then gives -1, and -1 > -1 is false.
    qsizetype previous = -1;
    for (const Row &row : rows) {
        // An ASSERT, not an EXPECT, because the next lines dereference the pointer.
        ASSERT_TRUE(row.property);
        SCOPED_TRACE(row.property->saveName().toStdString());
        EXPECT_EQ(row.property->page(), row.page);
        EXPECT_EQ(row.property->group(), row.group);
        EXPECT_EQ(row.property->shortDescription(), row.shortDescription);
        // Nothing has been set in this world, so the value read here is the default. The linker
        // rows are read through the file element too.
        EXPECT_EQ(w.projects->settingFor(w.file, row.property, "Debug"), row.defaultValue);
        if (!row.choices.isEmpty()) {
            EXPECT_EQ(row.property->enumerates(), row.choices);
        }
        // Registered, in the order of the table.
        const qsizetype at = registry.indexOf(row.property);
        // Strictly greater, so two rows naming the same property would fail. Gaps are allowed:
        // other classes may be registered between two rows.
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_EQ(r.linker_output_format->enumerates(), (QStringList{"None", "bin", "srec", "hex"}));
    // With "None" a link makes no objcopy call; the other three choices each lead to one, as the
    // link cases of the Commands test show.
    EXPECT_EQ(w.projects->settingFor(w.project, r.linker_output_format, "Debug"), "None");
    EXPECT_EQ(r.toolPrefix(), "arm-none-eabi-");

    // Asking twice for the same list adds each GNU class once.
    PropertyClassList compiler;
    // The list is not cleared between the two calls, so the second one finds its own classes
    // already there and must leave them alone.
    w.projects->appendCCompilerProperties(w.file, "Debug", compiler);
    w.projects->appendCCompilerProperties(w.file, "Debug", compiler);
    // Exactly 1 rules out both faults at once: 0 would mean that the class was not offered, 2 that
    // the second call repeated it.
    for (PropertyClass *p : {r.gcc_optimization_level, r.gcc_omit_frame_pointer, r.gcc_emit_assembler_cfi,
                             r.gcc_no_common, r.gcc_debugging_level})
        EXPECT_EQ(compiler.count(p), 1) << p->saveName().toStdString();
    PropertyClassList linker;
    w.projects->appendLinkerProperties(w.project, "Debug", linker);
    w.projects->appendLinkerProperties(w.project, "Debug", linker);
    EXPECT_EQ(linker.count(r.gcc_entry_point), 1);
    EXPECT_EQ(linker.count(r.gcc_strip_symbols), 1);
    EXPECT_EQ(w.projects->executableFileExtension(), ".elf");
    EXPECT_EQ(w.projects->objectFileExtension(), ".o");
    EXPECT_EQ(w.projects->libraryFileExtension(), ".a");
    // isNull is stricter than isEmpty: an empty string that is not null would fail here.
    EXPECT_TRUE(r.preprocess(w.file, "Debug", nullptr).isNull());
}

// The calls each step makes, with the settings that shape them. T stands for /usr/bin/arm-none-eabi-.
TEST(GCCRules, Commands)
{
    using A = StandardBuildSystem::BuildAction;
    // One build step. onProject chooses whether the settings are stored on, and the step is made
    // for, the project or the file. output is relative to the project directory; the loop derives
    // the full path from it.
    struct Case {
        const char *name;
        bool onProject;
        std::initializer_list<std::pair<const char *, const char *>> settings;
        A action;
        const char *output;
        QStringList inputs;
        // The exact sequence of builder calls, without the leading "init" and "dir", which the
        // loop adds. A link is one begin/end group whose commands are each followed by their own
        // doit: link, then strip, then objcopy. Objcopy therefore reads the stripped file, and a
        // step added to the group must keep that order.
        QStringList calls;
    };
    const QString P = "p";
    // Traces for the option strings: "inc;;my inc" gives -Iinc and "-Imy inc", so the empty item
    // vanishes and an item with a space is quoted whole. In "A=1;B=x\;y" the escaped semicolon
    // does not split, which leaves -DA=1 and -DB=x;y. The ANSI setting becomes -std=c99 for C but
    // -ansi for C++ and assembly. The unknown level "Fastest" ends up as -Os. For the converted
    // file just the last suffix is replaced: app.rev2.elf becomes app.rev2.bin.
    const Case cases[] = {
        {"C, ANSI, quiet", false, {{"build_quietly", "Yes"}, {"c_enforce_ansi_checking", "Yes"}, {"c_ignore_includes", "Yes"}, {"build_debug_information", "No"}}, A::CompileC,
         "obj/main.o", {"src/main.c"},
         {"begin main.c|Compiling main.c|0x0", "out P/obj/main.o",
          "cmd T+gcc -c -fmessage-length=0 -MD -MQ obj/main.o -std=c99 src/main.c -o obj/main.o", "doit",
          "end main.c"}},
        {"C++ without exceptions and RTTI, verbose, every option source", false,
         {{"cpp_enable_exceptions", "No"}, {"cpp_enable_rtti", "No"}, {"build_quietly", "No"},
          {"c_enforce_ansi_checking", "Yes"}, {"c_ignore_includes", "No"},
          {"c_user_include_directories", "inc;;my inc"}, {"c_undefine_all_preprocessor_definitions", "Yes"},
          {"c_preprocessor_definitions", "A=1;B=x\\;y"}, {"c_preprocessor_undefinitions", "U1;U2"},
          {"build_treat_warnings_as_errors", "Yes"}, {"c_additional_options", "-Wall;-Wextra"},
          {"build_debug_information", "Yes"}, {"gcc_optimization_level", "Level 3"},
          {"gcc_omit_frame_pointer", "Yes"}},
         A::CompileCpp, "obj/main.o", {"src/main.cpp"},
         {"begin main.c|Compiling main.c|0x0", "out P/obj/main.o",
          "cmd T+g++ -c -fno-exceptions -fno-rtti -fmessage-length=0 -Iinc \"-Imy inc\" -undef -DA=1 -DB=x;y -UU1 "
          "-UU2 -MD -MQ obj/main.o -Werror -v -Wall -Wextra -g -ansi -O3 -fomit-frame-pointer src/main.cpp -o "
          "obj/main.o",
          "doit", "end main.c"}},
        {"assembly with ANSI, an unknown optimization level", false,
         {{"build_quietly", "Yes"}, {"c_enforce_ansi_checking", "Yes"}, {"gcc_optimization_level", "Fastest"},
          {"c_ignore_includes", "Yes"}, {"c_user_include_directories", "inc"}, {"build_debug_information", "No"}},
         A::Assemble, "obj/s.o", {"s.s"},
         {"begin main.c|Compiling main.c|0x0", "out P/obj/s.o",
          "cmd T+gcc -c -fmessage-length=0 -MD -MQ obj/s.o -ansi -Os s.s -o obj/s.o", "doit", "end main.c"}},
        {"link: strip and hex in one group", true,
         {{"gcc_strip_symbols", "Yes"}, {"linker_output_format", "hex"}, {"build_quietly", "Yes"}, {"build_debug_information", "No"},
          {"linker_additional_options", "-nostdlib;-Ttext=0"}},
         A::LinkExecutable, "out/app.elf", {"obj/a.o", "obj/b.o"},
         {"begin p|Linking app.elf|0x0", "cmd T+g++ -nostdlib -Ttext=0 obj/a.o obj/b.o -o out/app.elf",
          "out P/out/app.elf", "doit", "cmd T+strip out/app.elf", "doit",
          "cmd T+objcopy out/app.elf P/out/app.hex -Oihex", "out P/out/app.hex", "doit", "end p"}},
        {"link: verbose, debug, fatal warnings, bin of a name with two dots", true,
         {{"linker_output_format", "bin"}, {"build_debug_information", "Yes"},
          {"build_treat_warnings_as_errors", "Yes"}, {"build_quietly", "No"}},
         A::LinkExecutable, "app.rev2.elf", {"a.o"},
         {"begin p|Linking app.rev2.elf|0x0", "cmd T+g++ -v -g -Wl,--fatal-warnings a.o -o app.rev2.elf",
          "out P/app.rev2.elf", "doit", "cmd T+objcopy app.rev2.elf P/app.rev2.bin -Obinary", "out P/app.rev2.bin",
          "doit", "end p"}},
        {"link: srec", true, {{"linker_output_format", "srec"}, {"build_quietly", "Yes"}, {"build_debug_information", "No"}}, A::LinkExecutable,
         "a.elf", {"a.o"},
         {"begin p|Linking a.elf|0x0", "cmd T+g++ a.o -o a.elf", "out P/a.elf", "doit",
          "cmd T+objcopy a.elf P/a.srec -Osrec", "out P/a.srec", "doit", "end p"}},
        {"archive, then ranlib", true, {}, A::ArchiveLibrary, "lib/libp.a", {"a.o", "b.o"},
         {"begin p|Archiving libp.a|0x0", "cmd T+ar -rcs lib/libp.a a.o b.o", "out P/lib/libp.a", "doit",
          "cmd T+ranlib lib/libp.a", "doit", "end p"}},
        {"nothing for a prebuilt file", false, {}, A::Prebuilt, "x", {"x"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that settings from one row cannot shape the command of the
        // next.
        GCCWorld w;
        ProjectElement *element = c.onProject ? w.project : w.file;
        w.set(element, c.settings);
        const QString projectDirectory = w.dir.filePath("p");
        const QString outputPath = projectDirectory + "/" + c.output;
        // Plants a file at the output path so that its removal can be observed after the call.
        if (c.action == A::ArchiveLibrary) {
            QDir().mkpath(QFileInfo(outputPath).path());
            writeFile(outputPath, "old library");
        }
        RecordingBuilder builder;
        // The output goes in twice: the relative form appears on the command line, as in "-o
        // obj/main.o", and the full path in the "out" calls. The sources on the command line come
        // from the inputs, not from the element.
        w.rules->createCommandFor(element, "Debug", c.action, c.output, outputPath, c.inputs, &builder, false, false,
                                  false);
        QStringList expected{"init", "dir " + projectDirectory};
        // The line is taken by value because replace edits it in place and the table is const. "
        // P/" is matched with its leading space, so just a path at the start of a word is
        // expanded: "out P/a.elf" becomes "out " plus the project directory plus "/a.elf".
        for (QString line : c.calls)
            expected.append(line.replace("T+", "/usr/bin/arm-none-eabi-").replace(" P/", " " + projectDirectory + "/"));
        // Comparing the joined text checks order and count along with content, and a failure
        // prints both sequences in full.
        EXPECT_EQ(builder.calls.join('\n').toStdString(), expected.join('\n').toStdString());
        if (c.action == A::ArchiveLibrary) {
            // The expected calls contain no delete, so the file has to disappear inside
            // createCommandFor itself.
            EXPECT_FALSE(QFile::exists(outputPath)) << "the old library is removed before ar runs";
        }
    }
}

TEST(GCCRules, WhichStepAChangeTouches)
{
    // compile and link are the results expected from commandUpToDate after the change: false means
    // that the step has to run again.
    struct Case {
        const char *property;
        const char *value;
        bool compile, link; // still up to date afterwards
    };
    // Each value differs from the default in the table of the first test, for example "Level 3"
    // against "Level 2" for the debugging level. A row that repeated the default would not be a
    // change.
    const Case cases[] = {
        {"gcc_optimization_level", "Level 2", false, true}, {"gcc_omit_frame_pointer", "Yes", false, true},
        {"gcc_emit_assembler_cfi", "Yes", false, true},     {"gcc_no_common", "No", false, true},
        {"gcc_debugging_level", "Level 3", false, true},    {"gcc_entry_point", "start", true, false},
        {"gcc_strip_symbols", "Yes", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        GCCWorld w;
        w.projects->loadedSolution();
        // The output's time lies ten seconds back, so a property changed now is clearly newer and
        // cannot tie with it.
        const QDateTime built = QDateTime::currentDateTime().addSecs(-10);
        GCCBuildSystem &r = *w.rules;
        // The baseline: without it, a rule that reported each step as out of date would still
        // satisfy the rows expecting false.
        EXPECT_TRUE(r.commandUpToDate(w.file, "Debug", built, StandardBuildSystem::CompileC, nullptr, true));
        // Set on the project but asked of the file below, so the compile rows also show that a
        // file's step notices a value it takes from its project.
        w.set(w.project, {{c.property, c.value}});
        // The three source actions share one expectation; the streamed action number tells which
        // of them failed.
        for (auto action : {StandardBuildSystem::CompileC, StandardBuildSystem::CompileCpp,
                            StandardBuildSystem::Assemble})
            EXPECT_EQ(r.commandUpToDate(w.file, "Debug", built, action, nullptr, true), c.compile) << action;
        EXPECT_EQ(r.commandUpToDate(w.project, "Debug", built, StandardBuildSystem::LinkExecutable, nullptr, true),
                  c.link);
        // Checked for each row: neither the compiler nor the linker properties in the table make
        // the archive step itself out of date.
        EXPECT_TRUE(r.commandUpToDate(w.project, "Debug", built, StandardBuildSystem::ArchiveLibrary, nullptr, true));
    }
}

// Headers "gcc -H" reports, one per line after its dots; the driver's own lines are skipped.
QSet<QString> headersReported(const QByteArray &err, const QString &directory)
{
    // A set, because the comparison is about which headers were opened, not how often or in what
    // order they were reported.
    QSet<QString> out;
    for (const QByteArray &raw : err.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        qsizetype i = 0;
        // The dots show the nesting depth. For ".. inc dir/twice.h" the loop stops with i at 2,
        // and the name starts at position 3.
        while (i < line.size() && line[i] == '.')
            ++i;
        // Drops lines with no leading dots, lines of dots alone, and lines where something other
        // than a space follows the dots. The bounds test has to come before line[i] is read.
        if (i == 0 || i >= line.size() || line[i] != ' ')
            continue;
        // Takes the whole rest of the line instead of splitting at spaces, since a directory name
        // may hold one.
        const QString name = line.mid(i + 1);
        // Relative names are relative to where the compiler ran, so the caller must pass that
        // directory. Cleaning gives both sides of a later comparison the same spelling.
        out.insert(QFileInfo(name).isRelative() ? QDir::cleanPath(directory + "/" + name) : QDir::cleanPath(name));
    }
    return out;
}

// A C file with headers in a directory with a space, one found twice, through the engine's
// step runner with the real compiler: the object is made, the dependency file lands where the
// reader looks, and what it lists is the source and exactly the headers the compiler opened.
TEST(GCCRules, RealCompileAndArchiveWithDependencies)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-ar");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    GCCWorld w;
    const QString p = w.dir.filePath("p");
    // VALUE comes from "my header.h", so the compile fails unless the include directory with the
    // space reaches the compiler intact. twice.h is reached directly and through that header, and
    // string.h brings in headers of the tool chain.
    writeFile(p + "/src/main.c",
              "#include \"my header.h\"\n#include \"twice.h\"\n#include <string.h>\n"
              "int f(const char *s) { return (int)strlen(s) + VALUE; }\n");
    writeFile(p + "/inc dir/my header.h", "#include \"twice.h\"\n#define VALUE 3\n");
    writeFile(p + "/inc dir/twice.h", "#pragma once\nextern int g;\n");
    // The include directory is relative, which works because the compiler runs in the project
    // directory.
    w.set(w.project, {{"c_ignore_includes", "No"}, {"c_user_include_directories", "inc dir"},
                      {"build_quietly", "Yes"}, {"c_additional_options", "-mcpu=cortex-m3;-mthumb"},
                      {"c_enforce_ansi_checking", "No"}});
    // The compiler does not create the directory of its output file, so it has to exist
    // beforehand.
    QDir().mkpath(p + "/obj dir");
    ProcessBuilder builder;
    // The object name has a space in its directory and two dots in its file name, which puts both
    // the escaping in the dependency file and the derivation of that file's name to the test.
    w.rules->createCommandFor(w.file, "Debug", StandardBuildSystem::CompileC, "obj dir/main.rev2.o",
                              p + "/obj dir/main.rev2.o", {"src/main.c"}, &builder, false, false, false);
    // Stops here on an error, since all that follows reads what this step wrote.
    ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(p + "/obj dir/main.rev2.o"));

    const QString depFile = DependencyFile::pathFor(p + "/obj dir/main.rev2.o");
    ASSERT_TRUE(QFile::exists(depFile)) << depFile.toStdString();
    // Make syntax writes a space in a target as backslash and space. The target is the relative
    // output path, the form given to -MQ.
    EXPECT_TRUE(readFile(depFile).startsWith("obj\\ dir/main.rev2.o:")) << readFile(depFile).constData();
    const QStringList read = w.rules->getObjectFileDependencies(p, "src/main.c", p + "/obj dir/main.rev2.o");
    ASSERT_FALSE(read.isEmpty());
    // The source comes first in the list and the headers follow, which is why the loop below
    // starts at index 1: "gcc -H" does not report the source itself.
    EXPECT_EQ(QDir::cleanPath(read.first()), p + "/src/main.c");
    QSet<QString> listed;
    for (const QString &name : read.mid(1))
        listed.insert(QDir::cleanPath(name));

    // A second, independent run in the same directory with the same include directory and CPU
    // options, so that it opens the same headers as the build. -fsyntax-only writes no object, and
    // -H reports on standard error, hence h.err below.
    const ToolResult h = runTool("arm-none-eabi-gcc", {"-H", "-fsyntax-only", "-I", "inc dir", "-mcpu=cortex-m3",
                                                       "-mthumb", "src/main.c"},
                                 {}, 60000, p);
    ASSERT_EQ(h.exitCode, 0) << h.err.constData();
    const QSet<QString> opened = headersReported(h.err, p);
    // Makes sure that the parser found something: two empty sets would compare as equal below.
    EXPECT_TRUE(opened.contains(p + "/inc dir/my header.h"));
    // Sets have no stable order, so both are sorted before they are joined and compared as text.
    QStringList a(listed.begin(), listed.end()), b(opened.begin(), opened.end());
    a.sort();
    b.sort();
    EXPECT_EQ(a.join('\n').toStdString(), b.join('\n').toStdString());

    // The archive of that object, with the symbol the tools see.
    writeFile(p + "/lib/libp.a", "not an archive");
    // ar refuses an existing file that is not an archive, so this succeeds just when the planted
    // one is removed first. The builder is the one used for the compile, so the error check below
    // covers both steps.
    w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::ArchiveLibrary, "lib/libp.a",
                              p + "/lib/libp.a", {"obj dir/main.rev2.o"}, &builder, false, false, false);
    ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
    const ToolResult nm = runTool("arm-none-eabi-nm", {p + "/lib/libp.a"});
    // nm marks a global symbol defined in the code section with T, so this shows that f arrived in
    // the archive as a definition and not as a mere reference.
    EXPECT_TRUE(nm.out.contains(" T f\n")) << nm.out.constData();
}

// A link through the real driver with warnings as errors, stripped, with a hex file beside it
// that equals objcopy's.
TEST(GCCRules, RealLink)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-g++");
    DRAVO_REQUIRE_TOOL("cmp");
    GCCWorld w;
    const QString p = w.dir.filePath("p");
    QDir().mkpath(p);
    writeFile(p + "/f.c", "int f(int x) { return x + 1; }\n");
    // Compiled by hand, without the rules, so that the link is the one step of the rules under
    // test.
    ASSERT_EQ(runTool("arm-none-eabi-gcc", {"-c", "-mthumb", "f.c"}, {}, 60000, p).exitCode, 0);
    // -nostdlib leaves out the startup code, and -Wl,-ef names f as the entry. Without that entry
    // the linker would warn that it cannot find its default one, and with warnings as errors the
    // link would fail.
    w.set(w.project, {{"build_treat_warnings_as_errors", "Yes"}, {"build_quietly", "Yes"},
                      {"linker_additional_options", "-nostdlib;-Wl,-ef"}, {"gcc_strip_symbols", "Yes"},
                      {"linker_output_format", "hex"}});
    ProcessBuilder builder;
    w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::LinkExecutable, "app.elf", p + "/app.elf",
                              {"f.o"}, &builder, false, false, false);
    ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
    // Converts the finished app.elf once more, directly, as the reference. cmp then exits with 0
    // when the two hex files match byte for byte.
    ASSERT_EQ(runTool("arm-none-eabi-objcopy", {p + "/app.elf", p + "/direct.hex", "-Oihex"}).exitCode, 0);
    EXPECT_EQ(runTool("cmp", {p + "/app.hex", p + "/direct.hex"}).exitCode, 0);
    const ToolResult nm = runTool("arm-none-eabi-nm", {p + "/app.elf"});
    // nm reports a stripped file on standard error, so the text is looked for in err and not in
    // out.
    EXPECT_TRUE(nm.err.contains("no symbols")) << nm.out.constData() << nm.err.constData();

    // A warning of the linker fails the link: here the entry symbol is missing.
    w.set(w.project, {{"linker_additional_options", "-nostdlib;-Wl,-emissing"}});
    // The new option value replaces the whole list, so -nostdlib had to be repeated. A separate
    // builder keeps the calls of the successful link out of the check for errors.
    ProcessBuilder failing;
    w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::LinkExecutable, "app.elf", p + "/app.elf",
                              {"f.o"}, &failing, false, false, false);
    EXPECT_FALSE(failing.callsStartingWith("error ").isEmpty()) << failing.calls.join('\n').toStdString();
    // The failure above was intended, so the flag on the rules is cleared again.
    w.rules->m_failed = false;
}

// Tool children see LC_ALL=C added to the inherited environment and the step's own items last.
TEST(GCCRules, ToolChildrenRunInTheCLocale)
{
    // Set in this process so that the test can tell inheritance from the step's own items. It is
    // removed further down to keep it from other tests in the same run.
    qputenv("DRAVO_INHERITED", "kept");
    // "broken" has no equals sign and must not disturb the items around it. DRAVO_INHERITED is
    // "kept" in the parent and "step" in the list, so reading "step" back shows that the step's
    // item wins.
    const QProcessEnvironment e = Builder::toolEnvironment({"LANG_EXTRA=1", "broken", "DRAVO_INHERITED=step"});
    EXPECT_EQ(e.value("LC_ALL"), "C");
    EXPECT_EQ(e.value("LANG_EXTRA"), "1");
    EXPECT_EQ(e.value("DRAVO_INHERITED"), "step");
    // An empty list still yields the inherited variables, PATH among them.
    EXPECT_TRUE(Builder::toolEnvironment({}).contains("PATH"));
    qunsetenv("DRAVO_INHERITED");

    // A real child under a UTF-8 locale: the quotes of the host's compiler (built with native
    // language support, unlike the cross compiler) stay plain.
    DRAVO_REQUIRE_TOOL("gcc");
    // The parent's locale now contradicts the one children should get, so LC_ALL=C has to replace
    // an inherited value and not just fill a gap.
    qputenv("LC_ALL", "C.UTF-8");
    QTemporaryDir dir;
    // An undeclared name makes the compiler print an error that quotes identifiers, and the style
    // of those quotes depends on the locale.
    writeFile(dir.filePath("q.c"), "void f(void) { undeclared_name = 1; }\n");
    ProcessBuilder builder;
    builder.setDirectory(dir.path());
    builder.setCommand({"gcc", "-fsyntax-only", "q.c"});
    builder.doit();
    qunsetenv("LC_ALL");
    const QString out = builder.callsStartingWith("output ").join('\n');
    // The plain apostrophes are the point of the check: under a UTF-8 locale GCC prints curly
    // quotes, and neither text would be found.
    EXPECT_TRUE(out.contains("'undeclared_name' undeclared")) << out.toStdString();
    EXPECT_TRUE(out.contains("In function 'f'")) << out.toStdString();
}

} // namespace
