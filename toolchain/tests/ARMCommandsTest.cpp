// The ARM build macros and the compile and assemble steps: the words of each command from the
// project's settings, and real files through the compiler proper and the assembler of the
// tool-chain root.
#include "ARMRulesSupport.h"

#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/tests/BuildEngineSupport.h"
#include "buildsystem/tests/FakeToolchainSupport.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <QTemporaryDir>

using namespace dravo::test;
using V = ARMBuildSystem::CommandLineGenerationVersion;

namespace {

using Settings = std::initializer_list<std::pair<const char *, const char *>>;

// Each row pairs project settings with the libExt string that macros() must give for them, and the
// loader and file-element checks below use the same call. The rows pin whole strings, so a part
// added, dropped or moved in the suffix shows up as a mismatch.
TEST(ARMMacros, LibExtAndLoaderType)
{
    struct Case {
        // Settings is a std::initializer_list, which refers to its elements and does not own them.
        // The rows are built in place in the array, so the lists they refer to live as long as the
        // array does. Copying a row out to keep it longer would leave its settings dangling.
        Settings settings;
        V version;
        const char *libExt;
    };
    // The suffix reads left to right: architecture, floating point, instruction set, interworking,
    // byte order, then extras. With Cortex-M4, an FPv4-SP-D16 unit, the Hard convention, Big
    // endian, the eabi target and Small libraries, the parts are _v7em, _fpv4_sp_d16, _hard, _t,
    // _be, _eabi and _small. The version matters too: the 1.5 rows carry _i or _ni, and _mt is
    // expected at 1.7 but not at 2.0. Interworking set to No turns v4t into v4. With core None the
    // architecture part is empty although arm_architecture is set, which leaves two underscores in
    // "__a_le".
    const Case cases[] = {
        {{{"arm_core_type", "ARM7TDMI"}, {"arm_fp_abi", "Soft"}}, V::Version2_1, "_v4t_a_le"},
        {{{"arm_core_type", "ARM7TDMI"}, {"arm_fp_abi", "Soft"}}, V::Version1_5, "_v4t_a_i_le"},
        {{{"arm_core_type", "ARM7TDMI"}, {"arm_interwork", "No"}}, V::Version1_5, "_v4_a_ni_le"},
        {{{"arm_core_type", "ARM7TDMI"}, {"link_use_multi_threaded_libraries", "Yes"}}, V::Version1_7,
         "_v4t_a_le_mt"},
        {{{"arm_core_type", "ARM7TDMI"}, {"link_use_multi_threaded_libraries", "Yes"}}, V::Version2_0, "_v4t_a_le"},
        {{{"arm_core_type", "ARM7TDMI"}, {"arm_interwork", "No"}}, V::Version2_1, "_v4_a_le"},
        {{{"arm_core_type", "Cortex-M3"}, {"arm_gcc_target", "arm-unknown-eabi"}}, V::Version2_1, "_v7m_t_le_eabi"},
        {{{"arm_core_type", "Cortex-M3"}}, V::Version1_5, "_v7m_t_i_le"},
        {{{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"},
          {"arm_endian", "Big"}, {"arm_gcc_target", "arm-unknown-eabi"}, {"arm_library_optimization", "Small"}},
         V::Version2_1, "_v7em_fpv4_sp_d16_hard_t_be_eabi_small"},
        {{{"arm_core_type", "Cortex-A8"}, {"arm_fp_abi", "Hard"}, {"arm_fpu_type", "None"}}, V::Version2_1,
         "_v7a_hard_a_le"},
        {{{"arm_core_type", "None"}, {"arm_architecture", "v6T2"}}, V::Version2_1, "__a_le"},
        {{{"arm_core_type", "ARM926EJ-S"}, {"arm_library_instruction_set", "Thumb"},
          {"arm_gcc_target", "arm-unknown-eabi"}, {"double_is_float", "Yes"}},
         V::Version2_1, "_v5te_t_le_eabi_f"},
        // A library takes the instruction set of its own code, not of the libraries it links.
        {{{"project_type", "Library"}, {"arm_core_type", "ARM7TDMI"}, {"arm_instruction_set", "Thumb"}},
         V::Version2_1, "_v4t_t_le"},
        {{{"project_type", "Library"}, {"arm_core_type", "ARM7TDMI"}, {"arm_library_instruction_set", "Thumb"}},
         V::Version2_1, "_v4t_a_le"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.libExt);
        ARMWorld w;
        // The version belongs to the rules object and not to the project's settings, so it has to
        // be set before macros() is asked. A new ARMWorld per row keeps the version and settings
        // of one row out of the next.
        w.rules->setCommandLineGenerationVersion(c.version);
        w.set(c.settings);
        EXPECT_EQ(w.rules->macros(w.project, "Debug").value("LibExt"), c.libExt);
    }

    // Two loader names share the type "dcc", and a name with no type of its own, such as "Other",
    // gives an empty string.
    const std::pair<const char *, const char *> loaders[] = {{"Comms Channel Loader", "dcc"},
                                                             {"Fast Comms Channel Loader", "dcc"},
                                                             {"RAM Loader", "ram"},
                                                             {"NVPROG RPC Loader", "rpc"},
                                                             {"Other", ""}};
    for (const auto &[loader, type] : loaders) {
        ARMWorld w;
        w.set({{"arm_target_flash_loader_type", loader}});
        const MacroSystem::MacroMap map = w.rules->macros(w.project, "Debug");
        // The key's presence is checked apart from its value, because a lookup of a missing key
        // may also read as an empty string. Without this line the "Other" row could pass with no
        // LoaderType macro at all.
        EXPECT_TRUE(map.contains("LoaderType")) << loader;
        EXPECT_EQ(map.value("LoaderType"), type) << loader;
    }
    ARMWorld w;
    w.set({{"arm_gcc_target", "arm-unknown-eabi"}});
    // The same call on a file element gives a smaller map: the compiler target is there, but the
    // two macros that describe the project as a whole are not.
    const MacroSystem::MacroMap file = w.rules->macros(w.file, "Debug");
    EXPECT_EQ(file.value("GCCTarget"), "arm-unknown-eabi");
    EXPECT_FALSE(file.contains("LibExt") || file.contains("LoaderType"));
}

// Records each command as its words.
class WordsBuilder : public RecordingBuilder
{
public:
    // The base class is called first so that its own log in calls goes on as usual. A test can
    // then read calls for groups and declared outputs, and commands for the exact words, after a
    // single createCommandFor.
    void setCommand(const QStringList &arguments) override
    {
        RecordingBuilder::setCommand(arguments);
        commands.append(arguments);
    }
    // One entry per command in the order they were given, so index 0 is the compiler,
    // preprocessor, linker or archiver step and last() the clean-up where there is one. Words stay
    // separate, which keeps a path with a space distinguishable from two words.
    QList<QStringList> commands;
};

// True when the words hold sub in this order, each right after the one before.
bool holdsRun(const QStringList &words, const QStringList &sub)
{
    // The bound keeps the window inside words: for words a b c and sub b c, i = 0 compares a b and
    // i = 1 compares b c and matches. qsizetype is signed, so a sub longer than words gives no
    // iteration and the result is false. An empty sub matches at i = 0, even in an empty list.
    for (qsizetype i = 0; i + sub.size() <= words.size(); ++i)
        if (words.mid(i, sub.size()) == sub)
            return true;
    return false;
}

// Words that earlier compilers took and GCC 12 refuses are still formed as the rules give them
// (the section names when the compiler is said to rename sections, doubles as floats); the real
// compiler proper names each one it refuses.
TEST(ARMCommands, WordsTheCurrentCompilerRefuses)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    ARMWorld w;
    // With this set, the section names go to the compiler itself as -mtext and -mdata words.
    // CompileAndAssembleWords covers the other choice, where a separate step after the compiler
    // renames the sections.
    w.rules->setGccCanRenameSections(true);
    w.set({{"default_code_section", ".fast"}, {"default_data_section", ".fastdata"}, {"double_is_float", "Yes"}});
    WordsBuilder builder;
    const QString projectDirectory = w.dir.filePath("p");
    // The source and the output directory have to exist on disk because the first recorded command
    // is run for real below. Otherwise the compiler could fail for a missing file and not for the
    // words under test.
    writeFile(projectDirectory + "/src/main.c", "int main(void) { return 0; }\n");
    QDir(projectDirectory).mkpath("Debug");
    // The builder only records here. The object is passed twice, once relative to the project
    // directory for use in the commands and once as an absolute path.
    w.rules->createCommandFor(w.file, "Debug", StandardBuildSystem::BuildAction::CompileC, "Debug/main.o",
                              projectDirectory + "/Debug/main.o", {"src/main.c"}, &builder, false, false, true);
    // A fatal assertion, since first() on an empty list is not allowed.
    ASSERT_FALSE(builder.commands.isEmpty());
    QStringList compile = builder.commands.first();
    // The step runner expands the installation directory; here it is the build tree's root.
    compile.replaceInStrings(QStringLiteral("$(OmbrelDir)"), QStringLiteral(DRAVO_BINARY_DIR));
    // These are the three words that the three settings above turn into. They are first looked for
    // in the recorded command and then, one by one, in the compiler's complaints.
    const QStringList refused{"-mtext=.fast", "-mdata=.fastdata", "-fshort-double"};
    for (const QString &word : refused)
        EXPECT_TRUE(compile.contains(word)) << word.toStdString();
    // The first word is the program and the rest are its arguments. It runs in the project
    // directory because the recorded command names its output relative to that directory.
    const ToolResult cc = runTool(compile.first(), compile.mid(1), QByteArray(), 120000, projectDirectory);
    EXPECT_NE(cc.exitCode, 0) << compile.join(' ').toStdString();
    for (const QString &word : refused) {
        // Quotes differ with the locale; the option's own text does not.
        const QRegularExpression line(QStringLiteral("error: unrecognized command-line option .")
                                      + QRegularExpression::escape(word));
        // The compiler must complain about each refused word by name, so a failure for some other
        // reason does not satisfy the test. escape() makes the dot in a word such as
        // "-mtext=.fast" literal, while the lone dot at the end of the first part stands for the
        // opening quote.
        EXPECT_TRUE(line.match(QString::fromUtf8(cc.err)).hasMatch())
            << compile.join(' ').toStdString() << '\n' << cc.err.toStdString();
    }
}

// Each row gives one compile or assemble action with its settings and says how many commands come
// out and which words they hold. The commands are recorded and not run, so the rows can name
// options that no installed tool accepts.
TEST(ARMCommands, CompileAndAssembleWords)
{
    using A = StandardBuildSystem::BuildAction;
    // The outer size of holds is the exact number of commands expected. An empty entry in it means
    // that the command must exist but its words are not looked at, as for the second command of
    // "release 1.7 forms". The lists in lacks pair up with the commands by index and may stop
    // early.
    struct Case {
        const char *name;
        Settings settings;
        A action;
        V version;
        // Passed to setGccCanRenameSections. The two ".fast" rows differ in this flag and show its
        // effect: true gives -mtext=.fast and three commands, false gives no such word but a
        // fourth command that carries the section names.
        bool canRename;
        // Per command: runs of words it holds, and words it must not hold.
        QList<QList<QStringList>> holds;
        QList<QStringList> lacks;
    };
    // A plain C file takes three commands: compile to an intermediate file, assemble it, remove
    // it. A renaming step comes between the first two when the compiler cannot name the sections,
    // and also for Thumb long calls through call_via, where the names are the standard ones. Kept
    // assembly drops the removal and leaves two commands. An assembly source is preprocessed with
    // -E and then assembled, and a renamed zeroed section adds a step on the finished object,
    // ".bss=.noinit". -P, which leaves out line markers, is used when no debug information is
    // wanted.
    const Case cases[] = {
        {"C with the defaults", {}, A::CompileC, V::Version2_1, true,
         {{{"-gdwarf-2", "-g2", "-std=c99", "-fno-dwarf2-cfi-asm", "-fno-builtin", "-ffunction-sections",
            "-fdata-sections", "-fno-common", "SRC", "-o"}},
          {{"--traditional-format"}, {"-o", "Debug/main.o"}},
          {{"rm"}}},
         {{"-O1", "-O2", "-O3", "-Os", "-mtext=.text", "-fshort-double"}, {}, {}}},
        {"C++ without exceptions and RTTI", {{"cpp_enable_exceptions", "No"}, {"cpp_enable_rtti", "No"},
                                             {"c_enforce_ansi_checking", "Yes"}, {"gcc_optimization_level", "Fast"}},
         A::CompileCpp, V::Version2_1, true,
         {{{"-fno-exceptions", "-fno-rtti", "-fmessage-length=0"}, {"-std=c++98"}, {"-Os"}}, {}, {}}, {}},
        {"clang has no GNU debugging levels", {{"arm_compiler_variant", "clang"}, {"gcc_debugging_level", "Level 3"}},
         A::CompileC, V::Version2_1, true, {{{"-ccc-host-triple", "arm-unknown-elf", "-S"}, {"-gdwarf-2"}}, {}, {{"rm"}}},
         {{"-g3", "-fno-dwarf2-cfi-asm"}}},
        {"a code section the compiler names", {{"default_code_section", ".fast"}}, A::CompileC, V::Version2_1,
         true, {{{"-mtext=.fast"}}, {{"--traditional-format"}}, {{"rm"}}}, {}},
        {"a code section the post-processor names", {{"default_code_section", ".fast"}}, A::CompileC,
         V::Version2_1, false, {{}, {{".fast", ".data", ".bss", ".rodata"}}, {{"--traditional-format"}}, {{"rm"}}},
         {{"-mtext=.fast"}}},
        {"Thumb long calls through call_via", {{"arm_instruction_set", "Thumb"}, {"arm_long_calls", "Yes"},
                                               {"arm_module_call_vias", "Yes"}},
         A::CompileC, V::Version2_1, true,
         {{{"-mlong-calls"}}, {{".text", ".data", ".bss", ".rodata"}}, {{"--traditional-format"}}, {{"rm"}}}, {}},
        {"kept assembly", {{"arm_keep_assembly", "Yes"}}, A::CompileC, V::Version2_1, true,
         {{{"-o", "Debug/main.asm"}}, {{"Debug/main.asm", "-o", "Debug/main.o"}}}, {}},
        {"release 1.7 forms", {}, A::CompileC, V::Version1_7, true, {{{"-fno-builtin"}}, {}, {{"rm"}}},
         {{"-fno-dwarf2-cfi-asm", "-fno-common"}}},
        {"assembly renaming its zeroed section, no debug information",
         {{"default_zeroed_section", ".noinit"}, {"build_debug_information", "No"}}, A::Assemble, V::Version2_1, true,
         {{{"-E", "-P"}, {"-lang-asm"}}, {{"--traditional-format"}},
          {{"Debug/main.o", "Debug/main.o", "--rename-section", ".bss=.noinit"}}, {{"rm"}}},
         {}},
        {"assembly with the standard sections", {{"build_treat_warnings_as_errors", "Yes"}}, A::Assemble,
         V::Version2_1, true, {{{"-E"}, {"-lang-asm"}}, {{"-gdwarf-2", "--fatal-warnings"}}, {{"rm"}}},
         {{"-P"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ARMWorld w;
        // Both calls set state of the rules object and not of the project, so they are repeated
        // for the fresh world of every row.
        w.rules->setCommandLineGenerationVersion(c.version);
        w.rules->setGccCanRenameSections(c.canRename);
        w.set(c.settings);
        WordsBuilder builder;
        const QString projectDirectory = w.dir.filePath("p");
        w.rules->createCommandFor(w.file, "Debug", c.action, "Debug/main.o", projectDirectory + "/Debug/main.o",
                                  {"src/main.c"}, &builder, false, false, true);
        // This has to be fatal: the loop below indexes commands with the positions of holds, and a
        // shorter list would be read past its end. The failure text lists the builder's calls,
        // which shows which step is missing or extra.
        ASSERT_EQ(builder.commands.size(), c.holds.size()) << builder.calls.join('\n').toStdString();
        for (qsizetype i = 0; i < c.holds.size(); ++i) {
            // The run is copied and not taken by reference, because the placeholder in it is
            // replaced in place and the table is const.
            for (QStringList run : c.holds[i]) {
                // SRC stands for the absolute path of the source, which is not known until the
                // world has its temporary directory. The anchors limit the replacement to a word
                // that is exactly SRC. The row with the defaults thus also fixes that the source
                // is named absolutely, although the object is named relative to the project.
                run.replaceInStrings(QRegularExpression("^SRC$"), projectDirectory + "/src/main.c");
                EXPECT_TRUE(holdsRun(builder.commands[i], run))
                    << run.join(' ').toStdString() << " in " << builder.commands[i].join(' ').toStdString();
            }
            // The test is on whole words: a command with "-Os" fails a row that lacks "-Os", but a
            // longer word that merely contains that text does not. Commands beyond the end of
            // lacks are not checked.
            if (i < c.lacks.size()) {
                for (const QString &word : c.lacks[i])
                    EXPECT_FALSE(builder.commands[i].contains(word)) << word.toStdString();
            }
        }
        // Every command reads or writes the same intermediate file.
        const QStringList &first = builder.commands.first();
        // The first command ends with its output file, so its last word is the intermediate file.
        // The checks that follow depend on that order of words.
        const QString intermediate = first.last();
        EXPECT_TRUE(intermediate.startsWith("Debug/")) << intermediate.toStdString();
        // The second command must name that same file. The exception is a second command whose
        // program ends in "dravosect", which is accepted by its name; what it has to hold is given
        // by the row's own words.
        EXPECT_TRUE(builder.commands[1].contains(intermediate) || builder.commands[1].first().endsWith("dravosect"));
        EXPECT_EQ(builder.calls.last(), "end main.c");
        // The intermediate file is declared as an output when it is kept and not otherwise.
        // Declaring a file that the last command removes would announce an output that is gone
        // when the step ends.
        const bool kept = builder.calls.contains("out " + projectDirectory + "/" + intermediate);
        EXPECT_EQ(kept, QByteArray(c.name) == "kept assembly");
        // Where a removal ends the group, it names the intermediate file and nothing else, so the
        // object just made cannot be caught by it.
        if (builder.commands.last().first() == "rm") {
            EXPECT_EQ(builder.commands.last(), (QStringList{"rm", intermediate}));
        }
    }

    // The kept assembly is named after the object up to its last dot.
    ARMWorld w;
    w.set({{"arm_keep_assembly", "Yes"}});
    WordsBuilder builder;
    const QString projectDirectory = w.dir.filePath("p");
    // Two dots in the object's name tell the rules apart: cutting "main.test.o" at its last dot
    // gives "main.test.asm", while cutting at the first would give "main.asm" and let two objects
    // share one file.
    w.rules->createCommandFor(w.file, "Debug", A::CompileC, "Debug/main.test.o", projectDirectory + "/Debug/main.test.o",
                              {"src/main.c"}, &builder, false, false, true);
    ASSERT_EQ(builder.commands.size(), 2) << builder.calls.join('\n').toStdString();
    EXPECT_TRUE(holdsRun(builder.commands[0], {"-o", "Debug/main.test.asm"})) << builder.commands[0].join(' ').toStdString();
    EXPECT_TRUE(holdsRun(builder.commands[1], {"Debug/main.test.asm", "-o", "Debug/main.test.o"}))
        << builder.commands[1].join(' ').toStdString();
}

// Real files through the tool-chain root in the build tree, in an intermediate directory with
// a space: a C file and an assembly file become objects the tools accept; an assembler that
// fails leaves no temporary file behind.
TEST(ARMCommands, RealCompileAndAssemble)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    ARMWorld w;
    // The rules form tool paths from this macro, and here it points at the build tree's tools. The
    // table is reached without the world w and so can outlast it, which is why the macro is
    // emptied again at the end.
    macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
    const QString p = w.dir.filePath("p");
    // The header is included twice and its name holds a space, so the dependency reader has to
    // cope with both an escaped space and a header that must be listed once. "sub/deeper.h" is
    // found beside the header that includes it, which adds a second level of nesting.
    writeFile(p + "/src/main.c", "#include \"my h.h\"\n#include \"my h.h\"\nint twice(int x) { return 2 * x; }\n");
    writeFile(p + "/inc dir/my h.h", "#pragma once\n#include \"sub/deeper.h\"\n");
    writeFile(p + "/inc dir/sub/deeper.h", "extern int deeper;\n");
    ProjectElement *startup = w.projects->addFile(w.project, "src/start.s");
    // ANSWER gets its value from the preprocessor, so this source becomes an object only if it is
    // preprocessed before it reaches the assembler.
    writeFile(p + "/src/start.s", "#define ANSWER 42\n  .text\n  .global go\ngo:\n  movs r0, #ANSWER\n  bx lr\n");
    // The include directory is given relative to the project and holds a space, as does the
    // intermediate directory. Both have to stay single words all the way to the tools.
    w.set({{"arm_core_type", "Cortex-M3"}, {"build_intermediate_directory", "THUMB Debug"},
           {"c_ignore_includes", "No"}, {"c_system_include_directories", ""},
           {"c_user_include_directories", "inc dir"}, {"build_quietly", "Yes"}});
    QDir().mkpath(p + "/THUMB Debug");
    // Files in the intermediate directory other than objects and dependency files.
    const auto leftovers = [&] {
        QStringList out;
        for (const QString &name : QDir(p + "/THUMB Debug").entryList(QDir::Files))
            if (!name.endsWith(".o") && !name.endsWith(".d"))
                out.append(name);
        return out;
    };
    // The source and object are relative to the project directory. symbol is the name that the
    // object must define, and it is left empty for steps that are meant to fail and whose objects
    // are never inspected.
    struct Step {
        ProjectElement *element;
        StandardBuildSystem::BuildAction action;
        const char *source, *object, *symbol;
    };
    const Step steps[] = {{w.file, StandardBuildSystem::CompileC, "src/main.c", "THUMB Debug/main.o", "twice"},
                          {startup, StandardBuildSystem::Assemble, "src/start.s", "THUMB Debug/start.o", "go"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.source);
        // This builder runs the commands, so objects and temporary files really appear on disk. A
        // fresh one per step keeps the calls of one step out of the next.
        ProcessBuilder builder;
        w.rules->createCommandFor(s.element, "Debug", s.action, s.object, p + "/" + s.object, {s.source}, &builder,
                                  false, false, true);
        ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
        const ToolResult elf = runTool("arm-none-eabi-readelf", {"-s", "-h", p + "/" + s.object});
        ASSERT_EQ(elf.exitCode, 0);
        // readelf prints a symbol's name at the end of its line. With the space before and the
        // newline after, "go" matches a symbol of exactly that name and not one that merely
        // contains those letters.
        EXPECT_TRUE(elf.out.contains(QByteArray(" ") + s.symbol + "\n")) << elf.out.constData();
        EXPECT_TRUE(elf.out.contains("ARM")) << elf.out.constData();
        // Nothing but objects and dependency files may stay behind after a successful step, so the
        // temporary assembly must be gone by now.
        EXPECT_EQ(leftovers(), QStringList());
    }
    // What the compiler proper wrote with -MD FILE -MQ OBJ: the source, then exactly the
    // headers that cc1 -H reports opening.
    const QStringList read = w.rules->getObjectFileDependencies(p, "src/main.c", p + "/THUMB Debug/main.o");
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(QDir::cleanPath(read.first()), p + "/src/main.c");
    QStringList listed;
    // Paths are cleaned and sorted before the comparison, because the compiler may spell the same
    // file in different ways and the order of the headers is not part of the check.
    for (const QString &name : read.mid(1))
        listed.append(QDir::cleanPath(name));
    listed.sort();
    // The compiler proper is run once more, directly, as an independent witness: -H makes it
    // report on its error stream each header it opens. The include path is the same as in the
    // settings, and -nostdinc keeps system headers out of both lists.
    const ToolResult h = runTool(QStringLiteral(DRAVO_BINARY_DIR "/gcc/arm-unknown-elf/bin/cc1"),
                                 {"-quiet", "-H", "-nostdinc", "-I", "inc dir", "src/main.c", "-o", "/dev/null"}, {},
                                 60000, p);
    ASSERT_EQ(h.exitCode, 0) << h.err.constData();
    QStringList opened;
    // A report line has one dot per level of nesting, a space and the path. For ".. inc
    // dir/sub/deeper.h" the cut after the first space leaves "inc dir/sub/deeper.h" whole, with
    // the space in its directory name kept. Lines that do not begin with a dot are other messages
    // and are passed over.
    for (const QByteArray &line : h.err.split('\n'))
        if (line.startsWith('.'))
            opened.append(QDir::cleanPath(p + "/" + QString::fromUtf8(line.mid(line.indexOf(' ') + 1))));
    // The witness reports openings, so a header could appear more than once, while the dependency
    // list must name it once.
    opened.removeDuplicates();
    opened.sort();
    EXPECT_EQ(listed.join('\n').toStdString(), opened.join('\n').toStdString());
    // Two lists can be equal and still both be wrong, for example both empty. The fixed count ties
    // them to the two headers written above.
    EXPECT_EQ(listed.size(), 2);

    // The assembler rejects an option: the build fails and the temporary assembly is gone.
    w.set({{"asm_additional_options", "--no-such-option"}});
    for (const Step &s : steps) {
        SCOPED_TRACE(s.source);
        // The objects of the successful run are removed first, so that nothing from it is mistaken
        // for the result of the failing one.
        QFile::remove(p + "/" + s.object);
        // The flag stays set after a failed step. Clearing it before each one makes the check
        // below speak for this step alone.
        w.rules->m_failed = false;
        ProcessBuilder builder;
        w.rules->createCommandFor(s.element, "Debug", s.action, s.object, p + "/" + s.object, {s.source}, &builder,
                                  false, false, true);
        EXPECT_FALSE(builder.callsStartingWith("error ").isEmpty());
        EXPECT_TRUE(w.rules->m_failed);
        // The failure happens after the temporary assembly was written, which is the case where it
        // would be left lying if the removal were just another command that is skipped after an
        // error.
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_FALSE(builder.calls.contains("end")) << "the group stays open";
    }
    w.rules->m_failed = false;

    // The compiler proper fails (the preprocessor for the assembly source): the temporary
    // file made for its output is gone too.
    w.set({{"asm_additional_options", ""}});
    writeFile(p + "/src/bad.c", "#error stop here\n");
    writeFile(p + "/src/bad.s", "#error stop here\n");
    // #error stops the compiler for the C file and the preprocessor for the assembly file, so here
    // the first command of each step fails. The two objects have different names, bad.o and
    // bads.o, so the steps cannot disturb each other's checks.
    const Step failing[] = {
        {w.projects->addFile(w.project, "src/bad.c"), StandardBuildSystem::CompileC, "src/bad.c", "THUMB Debug/bad.o", ""},
        {w.projects->addFile(w.project, "src/bad.s"), StandardBuildSystem::Assemble, "src/bad.s", "THUMB Debug/bads.o", ""}};
    for (const Step &s : failing) {
        SCOPED_TRACE(s.source);
        w.rules->m_failed = false;
        ProcessBuilder builder;
        w.rules->createCommandFor(s.element, "Debug", s.action, s.object, p + "/" + s.object, {s.source}, &builder,
                                  false, false, true);
        EXPECT_TRUE(w.rules->m_failed);
        EXPECT_FALSE(QFile::exists(p + "/" + s.object));
        EXPECT_EQ(leftovers(), QStringList());
    }
    w.rules->m_failed = false;
    // The macro is emptied again so that tests that run later in the same process do not resolve
    // tools through this test's setting.
    macroTable().setSystemMacro("OmbrelDir", QString(), "");
}

// The link step with the project's linker script: the words, the post-link steps and which
// of them declare outputs.
TEST(ARMLink, Commands)
{
    struct Case {
        const char *name;
        Settings settings;
        QStringList link;               // the linker's words after "--omagic" up to "-T"
        QStringList tail;               // the words after "-T<script>"
        QList<QStringList> postLink;    // the commands after the link, "T/" the tool directory
        QStringList outputs;            // the files declared, "P/" the project directory
    };
    // The rows show how values are taken apart. "_vectors;;reset_handler" gives -u_vectors and
    // -ureset_handler, with the empty element dropped. A gap fill of "10" is read as decimal and
    // becomes 0x0a, "0xff" is read as hexadecimal, and 256 does not fit in a byte, so no step is
    // made. The steps after the link keep the order fill, strip, convert, so the converted file is
    // made from the finished program. Filling and stripping rewrite the program in place and
    // declare no further output.
    const Case cases[] = {
        {"two objects, no standard libraries", {{"link_include_standard_libraries", "No"}, {"build_quietly", "Yes"}, {"build_treat_warnings_as_errors", "No"},
          {"arm_linker_treat_warnings_as_errors", "No"}, {"linker_map_file", "No"}},
         {"-EL", "--gc-sections"},
         {"-u_vectors", "-o", "Debug/app.elf", "--start-group", "Debug/a.o", "Debug/b.o", "--end-group"}, {},
         {"P/Debug/app.elf"}},
        {"every option", {{"link_include_standard_libraries", "No"}, {"build_quietly", "No"},
                          {"arm_linker_treat_warnings_as_errors", "Yes"}, {"arm_linker_no_warn_on_mismatch", "Yes"},
                          {"linker_additional_options", "--print-memory-usage;;-nostdlib"}, {"arm_endian", "Big"},
                          {"build_remove_unused_symbols", "No"}, {"linker_map_file", "Yes"},
                          {"link_symbol_definitions", "__heap_start=0x1000"},
                          {"linker_keep_symbols", "_vectors;;reset_handler"},
                          {"arm_linker_allow_multiple_definition", "Yes"}, {"arm_linker_emit_relocations", "Yes"}},
         {"-v", "--fatal-warnings", "--no-warn-mismatch", "--print-memory-usage", "-nostdlib", "-EB"},
         {"-Map", "Debug/app.map", "--defsym", "__heap_start=0x1000", "-u_vectors", "-ureset_handler", "-o",
          "Debug/app.elf", "--allow-multiple-definition", "--emit-relocs", "--start-group", "Debug/a.o", "Debug/b.o",
          "--end-group"},
         {},
         {"P/Debug/app.elf", "P/Debug/app.map"}},
        {"gap fill 10, strip, hex", {{"link_include_standard_libraries", "No"}, {"build_quietly", "Yes"}, {"build_treat_warnings_as_errors", "No"},
          {"arm_linker_treat_warnings_as_errors", "No"}, {"linker_map_file", "No"},
                                     {"arm_linker_gap_fill", "10"}, {"gcc_strip_symbols", "Yes"},
                                     {"linker_output_format", "hex"}},
         {"-EL", "--gc-sections"}, {},
         {{"T/objcopy", "Debug/app.elf", "Debug/app.elf", "--gap-fill", "0x0a"}, {"T/strip", "Debug/app.elf"},
          {"T/objcopy", "Debug/app.elf", "P/Debug/app.hex", "-Oihex"}},
         {"P/Debug/app.elf", "P/Debug/app.hex"}},
        {"gap fill 0xff and 256, srec", {{"link_include_standard_libraries", "No"}, {"build_quietly", "Yes"}, {"build_treat_warnings_as_errors", "No"},
          {"arm_linker_treat_warnings_as_errors", "No"}, {"linker_map_file", "No"},
                                        {"arm_linker_gap_fill", "0xff"}, {"linker_output_format", "srec"}},
         {"-EL", "--gc-sections"}, {},
         {{"T/objcopy", "Debug/app.elf", "Debug/app.elf", "--gap-fill", "0xff"},
          {"T/objcopy", "Debug/app.elf", "P/Debug/app.srec", "-Osrec"}},
         {"P/Debug/app.elf", "P/Debug/app.srec"}},
        {"gap fill 256 is none", {{"link_include_standard_libraries", "No"}, {"build_quietly", "Yes"}, {"build_treat_warnings_as_errors", "No"},
          {"arm_linker_treat_warnings_as_errors", "No"}, {"linker_map_file", "No"},
                                  {"arm_linker_gap_fill", "256"}},
         {"-EL", "--gc-sections"}, {}, {}, {"P/Debug/app.elf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ARMWorld w;
        // The directory does not need to exist, because the builder only records. A short fixed
        // path makes the expected tool words easy to state.
        macroTable().setSystemMacro("OmbrelDir", "/inst", "");
        // The linker script is found as a file of the project; no setting names it.
        w.projects->addFile(w.project, "app.ld");
        w.set(c.settings);
        const QString P = w.dir.filePath("p");
        const QString T = "/inst/gcc/arm-unknown-elf/bin";
        WordsBuilder builder;
        w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::LinkExecutable, "Debug/app.elf",
                                  P + "/Debug/app.elf", {"Debug/a.o", "Debug/b.o"}, &builder, false, false, false);
        // Emptied before the first fatal assertion, since such an assertion leaves the test at
        // once and the macro would otherwise stay set for the tests after it.
        macroTable().setSystemMacro("OmbrelDir", QString(), "");
        // One command for the link plus those of the row. It is fatal because the loop below reads
        // commands[i + 1].
        ASSERT_EQ(builder.commands.size(), c.postLink.size() + 1) << builder.calls.join('\n').toStdString();
        const QStringList &link = builder.commands.first();
        // The script's word splits the command into the options before it and the objects and
        // symbols after it. indexOf gives -1 when it is missing, which the next assertion catches
        // before the position is used.
        const qsizetype script = link.indexOf("-T" + P + "/app.ld");
        ASSERT_GT(script, 4) << link.join(' ').toStdString();
        EXPECT_EQ(link.mid(0, 4), (QStringList{T + "/ld", "-X", "-ereset_handler", "--omagic"}));
        // The first four words are the same in every row. With "-EL --gc-sections" at positions 4
        // and 5 the script stands at 6, so mid(4, 2) takes exactly those two.
        EXPECT_EQ(link.mid(4, script - 4).join(' ').toStdString(), c.link.join(' ').toStdString());
        // An empty tail means that the row does not state it, not that no words may follow the
        // script.
        if (!c.tail.isEmpty()) {
            EXPECT_EQ(link.mid(script + 1).join(' ').toStdString(), c.tail.join(' ').toStdString());
        }
        for (qsizetype i = 0; i < c.postLink.size(); ++i) {
            QStringList expected = c.postLink[i];
            // T/ and P/ are replaced only at the start of a word, so "Debug/app.elf" stays
            // relative. In the expected conversion the input is relative and the result is an
            // absolute path.
            expected.replaceInStrings(QRegularExpression("^T/"), T + "/");
            expected.replaceInStrings(QRegularExpression("^P/"), P + "/");
            EXPECT_EQ(builder.commands[i + 1], expected);
        }
        // The declared outputs are collected from the log in the order they were declared, and
        // that order is compared too: the program first, then the map or the converted file.
        QStringList outputs;
        for (const QString &call : builder.calls)
            if (call.startsWith("out "))
                outputs.append(call.mid(4));
        QStringList expectedOutputs = c.outputs;
        expectedOutputs.replaceInStrings(QRegularExpression("^P/"), P + "/");
        EXPECT_EQ(outputs.join('\n').toStdString(), expectedOutputs.join('\n').toStdString());
        EXPECT_EQ(builder.calls.last(), "end p");
    }
}

// Calls addTargetLibraries directly, without a whole link step. It fills two lists: the archives
// go behind the objects in the link group, the symbol words go into the command. The tables check
// both lists and their order.
TEST(ARMLink, TargetLibraries)
{
    struct Case {
        const char *name;
        Settings settings;
        V version;
        QStringList libraries; // after the objects, without directory, LibExt and ".a"
        QStringList words;     // symbol words in the command
        // Null means that the call must succeed. Otherwise it is the exact error text, and the
        // row's libraries and words are left empty because they are not compared.
        const char *error;
    };
    // Pins each setting that the rows depend on, so that the expected lists do not change with the
    // defaults. A row then states just what differs.
    const Settings base = {{"arm_core_type", "ARM7TDMI"}, {"linker_DebugIO_enabled", "No"},
                           {"linker_printf_enabled", "No"}, {"linker_scanf_enabled", "No"},
                           {"link_use_multi_threaded_libraries", "No"}, {"arm_use_gcc_libraries", "Yes"},
                           {"cpp_enable_exceptions", "No"}, {"cpp_enable_rtti", "No"}, {"link_IOLibraryName", "target"}};
    // The full list at version 2.1, in link order. Rows take parts of it: all.mid(1) drops
    // "targetarm", which the Cortex-M3 row does not link.
    const QStringList all = {"targetarm", "libm", "libc", "libcpp", "hostchan", "libc_targetio_impl", "libc_user_libc"};
    // At 2.1 a variant is chosen by symbols: -defsym binds the general name to the variant, and -u
    // makes the linker pull that variant out of its archive. At 2.0 the same choice is made by
    // library names. For printf at level "long" without width and precision, the suffix is
    // _long_nwp, seen once in a symbol and once in "lib_vfprintf_long_nwp". The default debug I/O
    // depends on the target: DCC for the plain ARM7TDMI, memory polling with ADIv5, a breakpoint
    // on the Cortex-M3.
    const Case cases[] = {
        {"ARM7TDMI at 2.1", {}, V::Version2_1, all, {}, nullptr},
        {"debug I/O through the DCC", {{"linker_DebugIO_enabled", "Yes"}, {"arm_link_debugio_type", "Default"}},
         V::Version2_1, all, {"-defsym=__do_debug_operation=__do_debug_operation_dcc", "-u__do_debug_operation_dcc"},
         nullptr},
        {"debug I/O through ADIv5 memory", {{"linker_DebugIO_enabled", "Yes"}, {"arm_link_debugio_type", "Default"},
                                            {"arm_target_debug_interface_type", "ADIv5"}},
         V::Version2_1, all,
         {"-defsym=__do_debug_operation=__do_debug_operation_mempoll", "-u__do_debug_operation_mempoll"}, nullptr},
        {"a Cortex-M3 breaks", {{"arm_core_type", "Cortex-M3"}, {"linker_DebugIO_enabled", "Yes"},
                                {"arm_link_debugio_type", "Default"}},
         V::Version2_1, all.mid(1), {"-defsym=__do_debug_operation=__do_debug_operation_bkpt",
                                     "-u__do_debug_operation_bkpt"},
         nullptr},
        {"no DCC on a Cortex-M3", {{"arm_core_type", "Cortex-M3"}, {"linker_DebugIO_enabled", "Yes"},
                                   {"arm_link_debugio_type", "DCC"}},
         V::Version2_1, {}, {}, "DebugIO error, core doesn't have a DCC"},
        {"no DCC with a debug handler", {{"linker_DebugIO_enabled", "Yes"}, {"arm_link_debugio_type", "DCC"},
                                         {"arm_target_use_debug_handler", "Yes"}},
         V::Version2_1, {}, {}, "DebugIO error, cannot use DCC with a debug handler"},
        {"2.0 with memory poll", {{"arm_link_debugio_type", "Memory Poll"}}, V::Version2_0,
         {"targetarm", "hostchan_mempoll", "libm", "libc", "libcpp", "hostchan", "libc_targetio_impl",
          "lib_vfprintf_int", "lib_vfscanf_int", "libc_user_libc"},
         {}, nullptr},
        {"1.5 with XScale and GCC libraries", {{"arm_target_debug_interface_type", "XScale7BitIR"}}, V::Version1_5,
         {"libxscale", "libm", "libc", "libcpp", "libgccfp", "lib_vfprintf_int", "lib_vfscanf_int"}, {}, nullptr},
        {"1.5 without GCC libraries", {{"arm_use_gcc_libraries", "No"}}, V::Version1_5,
         {"targetarmdi", "libm", "libc", "libcpp", "libkemfp", "lib_vfprintf_int", "lib_vfscanf_int"}, {}, nullptr},
        {"printf and scanf bound by symbols", {{"linker_printf_enabled", "Yes"}, {"linker_scanf_enabled", "Yes"},
                                               {"cpp_enable_rtti", "Yes"}},
         V::Version2_1,
         {"targetarm", "libm", "libc", "libcpp", "hostchan", "libc_targetio_impl", "libgccxceptrtti",
          "libc_user_libc"},
         {"-defsym=__vfprintf=__vfprintf_int", "-u__vfprintf_int", "-defsym=__vfscanf=__vfscanf_int",
          "-u__vfscanf_int"},
         nullptr},
        // Each function group keeps the symbol of its own variant.
        {"printf and scanf of different variants",
         {{"linker_printf_enabled", "Yes"}, {"linker_printf_fmt_level", "long"},
          {"linker_printf_width_precision_supported", "No"}, {"linker_scanf_enabled", "Yes"},
          {"linker_scanf_fmt_level", "long long"}, {"linker_scanf_character_group_matching_enabled", "Yes"}},
         V::Version2_1, all,
         {"-defsym=__vfprintf=__vfprintf_long_nwp", "-u__vfprintf_long_nwp",
          "-defsym=__vfscanf=__vfscanf_long_long_cc", "-u__vfscanf_long_long_cc"},
         nullptr},
        {"2.0 libraries of different variants",
         {{"linker_printf_enabled", "Yes"}, {"linker_printf_fmt_level", "long"},
          {"linker_printf_width_precision_supported", "No"}, {"linker_scanf_enabled", "Yes"},
          {"linker_scanf_fmt_level", "long long"}, {"linker_scanf_character_group_matching_enabled", "Yes"}},
         V::Version2_0,
         {"targetarm", "hostchan_dcc", "libm", "libc", "libcpp", "hostchan", "libc_targetio_impl", "lib_vfprintf_long_nwp",
          "lib_vfscanf_long_long_cc", "libc_user_libc"},
         {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ARMWorld w;
        w.rules->setCommandLineGenerationVersion(c.version);
        w.set(base);
        // The row is applied after the base, so its values replace those of the base where both
        // name the same setting.
        w.set(c.settings);
        // The directory holds a space, which checks that each library path goes into the group as
        // one entry and is neither split nor quoted.
        w.set({{"link_standard_libraries_directory", "/lib dir"}});
        // The suffix is asked from the rules for the same project, so the rows can leave it out.
        // Its own spelling is covered by LibExtAndLoaderType.
        const QString ext = w.rules->libExt(w.project, "Debug");
        RecordingBuilder builder;
        // The group already holds an object, which shows that libraries are appended and do not
        // replace it. The order matters because a linker searches an archive for symbols that are
        // still undefined at that point.
        QStringList group{"a.o"};
        QStringList command;
        const bool ok = w.rules->addTargetLibraries(w.project, "Debug", &builder, group, command);
        EXPECT_EQ(ok, !c.error);
        if (c.error) {
            // A refused combination must produce this one call and no other, so no partial output
            // or second message may come along with the error.
            EXPECT_EQ(builder.calls, (QStringList{QStringLiteral("error ") + c.error}));
            continue;
        }
        QStringList expected{"a.o"};
        for (const QString &library : c.libraries)
            expected.append("/lib dir/" + library + ext + ".a");
        EXPECT_EQ(group.join(" ").toStdString(), expected.join(" ").toStdString());
        EXPECT_EQ(command, c.words);
    }
}

} // namespace

namespace {

// A program with its own linker script and an assembly start-up, built by the engine with the
// ARM rules, the tool-chain root and the stand-in target libraries of the build tree in the
// configuration "THUMB Debug"; it runs under qemu with semihosting and exits 0 when its check
// holds, 1 when the check is made to fail. The additional output formats equal what objcopy
// makes of the same program.
TEST(ARMProgram, BuildsAndRunsUnderQemu)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("cmp");
    // The members name the core for the settings, the two files that go with it, and the qemu
    // arguments that select a matching machine.
    struct Case {
        const char *core, *startup, *script;
        QStringList machine;
        Settings settings;
        const char *mainInstructionSet; // of main.c alone, or null
    };
    // The second row mixes instruction sets on purpose: Thumb libraries, an ARM project and a
    // Thumb main.c. It works only if calls cross between the two sets correctly. -cpu replaces the
    // board's usual processor.
    const Case cases[] = {
        {"Cortex-M3", "startup_m3.s", "m3.ld", {"-M", "lm3s6965evb"}, {}, nullptr},
        {"ARM7TDMI", "startup_arm7.s", "arm7.ld", {"-M", "versatilepb", "-cpu", "ti925t"},
         {{"arm_library_instruction_set", "Thumb"}, {"arm_instruction_set", "ARM"}}, "Thumb"},
    };
    for (const Case &c : cases) {
        // The failing run is what gives the passing one its meaning: it shows that the program's
        // check really reaches qemu's exit status, and that 0 is not just what qemu returns for
        // any program.
        for (const bool fail : {false, true}) {
            SCOPED_TRACE(std::string(c.core) + (fail ? " failing" : ""));
            ARMWorld w;
            macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
            const QString p = w.dir.filePath("p");
            for (const char *name : {"main.c", c.startup, c.script})
                writeFile(p + "/" + name, readFile(dataPath(QStringLiteral("armprogram/") + name)));
            ProjectElement *solution = w.projects->solutionElement();
            w.projects->createConfiguration(solution, "THUMB Debug");
            // The world comes with a source file of its own. It is taken out so that the program
            // consists of the three files added below and does not contain a second main.c.
            w.projects->removeElement(w.file, true);
            ProjectElement *main = w.projects->addFile(w.project, "main.c");
            w.projects->addFile(w.project, c.startup);
            w.projects->addFile(w.project, c.script);
            // The configuration of the build is pinned here, and the row's settings follow so that
            // they can override it. The format "hex" is also what the first pass of the formats
            // loop relies on.
            w.set({{"arm_core_type", c.core}, {"arm_gcc_target", "arm-unknown-eabi"}, {"link_IOLibraryName", "none"},
                   {"linker_DebugIO_enabled", "No"}, {"linker_printf_enabled", "No"}, {"linker_scanf_enabled", "No"},
                   {"link_use_multi_threaded_libraries", "No"}, {"arm_use_gcc_libraries", "Yes"},
                   {"c_ignore_includes", "Yes"}, {"build_quietly", "Yes"}, {"gcc_optimization_level", "Level 1"},
                   {"linker_output_format", "hex"}});
            w.set(c.settings);
            // Set on the one file element and not on the project, so the start-up code keeps the
            // project's instruction set. The definition that makes the check fail is given to the
            // same file in the same way.
            if (c.mainInstructionSet)
                w.projects->setProperty(main, "arm_instruction_set", "Common", c.mainInstructionSet, false);
            if (fail)
                w.projects->setProperty(main, "c_preprocessor_definitions", "Common", "FAIL_CHECK", false);
            ProcessBuilder builder;
            // The whole solution is built by the engine here, so the order of compiling,
            // assembling and linking is the engine's and not the test's.
            const int result = w.rules->build(solution, "THUMB Debug", &builder, 0, true, false);
            macroTable().setSystemMacro("OmbrelDir", QString(), "");
            ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
            ASSERT_NE(result, BuildSystem::Failed) << builder.calls.join('\n').toStdString();
            // The program is looked up by its suffix, so the test does not depend on the name the
            // project gives it. Exactly one must exist, or first() could pick the wrong one.
            const QStringList elves = QDir(p + "/THUMB Debug").entryList({"*.elf"});
            ASSERT_EQ(elves.size(), 1) << builder.calls.join('\n').toStdString();
            const QString elf = p + "/THUMB Debug/" + elves.first();
            if (c.mainInstructionSet) {
                // The check is Thumb code (odd symbol value), the start-up ARM code.
                const ToolResult symbols = runTool("arm-none-eabi-readelf", {"-s", elf});
                // In ARM ELF files the lowest bit of a function's value marks Thumb code. The
                // class before the blanks holds the odd hexadecimal digits, so a value ending in 1
                // matches and one ending in 0 or 4 does not.
                const QRegularExpression thumbCheck("[0-9a-f]*[13579bdf] +[0-9]+ FUNC +GLOBAL +DEFAULT +[0-9]+ check\n");
                EXPECT_TRUE(thumbCheck.match(QString::fromLatin1(symbols.out)).hasMatch()) << symbols.out.constData();
            }
            // Monitor and serial port are turned off so that nothing waits for a console, and the
            // exit status comes from the program's semihosting exit.
            const ToolResult run = runTool("qemu-system-arm",
                                           c.machine + QStringList{"-semihosting", "-nographic", "-monitor", "none",
                                                                   "-serial", "none", "-kernel", elf},
                                           {}, 30000);
            EXPECT_EQ(run.exitCode, fail ? 1 : 0) << run.err.constData();
            // The output formats are compared for the passing program alone, as the failing
            // variant would repeat the same conversion.
            if (fail)
                continue;
            // Each additional output format against objcopy; the change of format makes the
            // link run again.
            const std::pair<const char *, const char *> formats[] = {
                {"hex", "-Oihex"}, {"bin", "-Obinary"}, {"srec", "-Osrec"}};
            for (const auto &[format, option] : formats) {
                SCOPED_TRACE(format);
                // The first build already made the hex file, so only the other two formats need
                // another build. The macro was emptied after that build and has to be set again
                // around this one.
                if (QByteArray(format) != "hex") {
                    w.set({{"linker_output_format", format}});
                    macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
                    ProcessBuilder again;
                    w.rules->build(solution, "THUMB Debug", &again, 0, true, false);
                    macroTable().setSystemMacro("OmbrelDir", QString(), "");
                    ASSERT_TRUE(again.callsStartingWith("error ").isEmpty()) << again.calls.join('\n').toStdString();
                }
                // The converted file lies beside the program and shares its base name.
                // completeBaseName removes just the last suffix.
                const QString made =
                    QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + "." + format;
                const QString direct = w.dir.filePath(QStringLiteral("direct.") + format);
                // objcopy is run on the very program that the build made, so any difference lies
                // in the build's own conversion step. cmp then exits with 0 only when the two
                // files are identical.
                ASSERT_EQ(runTool("arm-none-eabi-objcopy", {elf, direct, option}).exitCode, 0);
                EXPECT_EQ(runTool("cmp", {made, direct}).exitCode, 0);
            }
        }
    }
}

} // namespace

namespace {

// Objects of two floating-point conventions: the ARM link fails, and the linker's complaint
// reaches the build log's parser as an error.
TEST(ARMLink, ABIMismatchIsAnError)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    ARMWorld w;
    macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
    const QString p = w.dir.filePath("p");
    QDir().mkpath(p);
    writeFile(p + "/app.ld", readFile(dataPath("armprogram/m3.ld")));
    // The two functions belong together: s in soft.c calls h in hard.c, which takes its argument
    // in a floating-point register. Compiled with different conventions, each file is valid alone
    // and the conflict first shows at the link.
    writeFile(p + "/hard.c", "float h(float x) { return x * 2; }\n");
    writeFile(p + "/soft.c", "float h(float); float s(float x) { return h(x); }\n");
    const QStringList cpu{"-c", "-mcpu=cortex-m4", "-mthumb"};
    ASSERT_EQ(runTool("arm-none-eabi-gcc", cpu + QStringList{"-mfloat-abi=hard", "-mfpu=fpv4-sp-d16", "hard.c"}, {},
                      60000, p).exitCode, 0);
    ASSERT_EQ(runTool("arm-none-eabi-gcc", cpu + QStringList{"-mfloat-abi=soft", "soft.c"}, {}, 60000, p).exitCode, 0);
    w.projects->addFile(w.project, "app.ld");
    // The entry point is s and no symbols have to be kept. These two small objects define no reset
    // handler or vector table, and a complaint about those would hide the one wanted here.
    w.set({{"arm_core_type", "Cortex-M4"}, {"arm_gcc_target", "arm-unknown-eabi"},
           {"link_include_standard_libraries", "No"}, {"build_quietly", "Yes"}, {"linker_keep_symbols", ""},
           {"gcc_entry_point", "s"}});
    ProcessBuilder builder;
    // The step runs against real tools and is expected to fail, so no assertion on the calls
    // follows at once. The failure is read from the flag, and the linker's text from the builder.
    w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::LinkExecutable, "app.elf", p + "/app.elf",
                              {"hard.o", "soft.o"}, &builder, false, false, false);
    // Emptied before the checks, so that a fatal one cannot leave the macro set.
    macroTable().setSystemMacro("OmbrelDir", QString(), "");
    EXPECT_TRUE(w.rules->m_failed);
    w.rules->m_failed = false;
    GCCDiagnosticParser parser;
    QStringList errors;
    // Each logged line of tool output begins with "output ", seven characters, which mid(7) cuts
    // off to leave the text the linker printed. A new bookmark per line keeps the level of one
    // line from being read for the next.
    for (const QString &call : builder.callsStartingWith("output ")) {
        Bookmark bookmark;
        parser.parse(p, "ld", call.mid(7), bookmark, true);
        if (bookmark.level() >= Bookmark::Error)
            errors.append(call.mid(7));
    }
    // The log must give at least one error by level, and the next check looks for the linker's own
    // phrase, so some other error does not count as the expected one.
    ASSERT_FALSE(errors.isEmpty()) << builder.calls.join('\n').toStdString();
    EXPECT_TRUE(errors.join('\n').contains("uses VFP register arguments")) << errors.join('\n').toStdString();
}

} // namespace

namespace {

// The same program through the console builder, in a solution file.
TEST(ARMProgram, ConsoleBuilderBuildsIt)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    // No ARMWorld is used here: the project is read from a solution file by a separate process, in
    // a directory that is removed when the test ends.
    QTemporaryDir dir;
    for (const char *name : {"main.c", "startup_m3.s", "m3.ld", "m3-solution.wzp"})
        writeFile(dir.filePath(name), readFile(dataPath(QStringLiteral("armprogram/") + name)));
    // The tool runs in its own process, so no macro has to be set in this one. Its exit status and
    // its printed log are all the test sees of the build.
    const ToolResult build = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     {dir.filePath("m3-solution.wzp"), "-arm", "-config", "THUMB Debug"}, {}, 120000);
    ASSERT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
    EXPECT_TRUE(build.out.contains("Build complete")) << build.out.constData();
    const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
    ASSERT_EQ(elves.size(), 1) << build.out.constData();
    const QString elf = dir.filePath("THUMB Debug/" + elves.first());
    // The additional output must lie beside the program under the same base name.
    EXPECT_TRUE(QFile::exists(QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".bin"));
    const ToolResult run = runTool("qemu-system-arm", {"-M", "lm3s6965evb", "-semihosting", "-nographic", "-monitor",
                                                       "none", "-serial", "none", "-kernel", elf},
                                   {}, 30000);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
}

} // namespace

namespace {

// A library starts empty: the old file goes first, whatever it held, and ar makes it afresh.
TEST(ARMLink, ArchiveStartsEmpty)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-ar");
    ARMWorld w;
    macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
    const QString p = w.dir.filePath("p");
    QDir().mkpath(p + "/lib");
    writeFile(p + "/a.c", "int a;\n");
    ASSERT_EQ(runTool("arm-none-eabi-gcc", {"-c", "a.c"}, {}, 60000, p).exitCode, 0);
    // The same source is compiled again under another name, so that the old archive holds a member
    // that can be told apart from the new one in the listing.
    ASSERT_EQ(runTool("arm-none-eabi-gcc", {"-c", "a.c", "-o", "stale.o"}, {}, 60000, p).exitCode, 0);
    // An archiver asked to insert into an existing archive keeps the members already there.
    // Without a fresh start, stale.o would survive beside a.o.
    ASSERT_EQ(runTool("arm-none-eabi-ar", {"-rcs", "lib/libp.a", "stale.o"}, {}, 60000, p).exitCode, 0);
    WordsBuilder recorded;
    ProcessBuilder builder;
    // The step is made twice, once to record its words and once to run it. The casts give both
    // pointers one type, which the braced list in the loop needs.
    for (Builder *b : {static_cast<Builder *>(&recorded), static_cast<Builder *>(&builder)})
        w.rules->createCommandFor(w.project, "Debug", StandardBuildSystem::ArchiveLibrary, "lib/libp.a",
                                  p + "/lib/libp.a", {"a.o"}, b, false, false, false);
    macroTable().setSystemMacro("OmbrelDir", QString(), "");
    // One command is recorded and it is the archiver's, so the removal of the old file does not
    // appear as a command of its own.
    ASSERT_EQ(recorded.commands.size(), 1);
    EXPECT_EQ(recorded.commands.first(),
              (QStringList{DRAVO_BINARY_DIR "/gcc/arm-unknown-elf/bin/ar", "-rcs", "lib/libp.a", "a.o"}));
    EXPECT_EQ(recorded.calls.first(), "init");
    EXPECT_TRUE(recorded.calls.contains("begin p|Archiving libp.a|0x0"));
    ASSERT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
    const ToolResult members = runTool("arm-none-eabi-ar", {"t", p + "/lib/libp.a"});
    // The listing has one member per line, so this exact text means that a.o is the single member
    // and the old one is gone.
    EXPECT_EQ(members.out, "a.o\n");
}

} // namespace

namespace {

// The bundled examples carry no linker script: the console builder generates one from the
// board's memory map and the shipped section placement, and the programs run under qemu.
struct Example {
    // name serves as both the example's directory and the base name of its solution file.
    // sramPrefix is the upper half of the example's SRAM addresses in hexadecimal, and it goes
    // into a regular expression that looks for the segment holding .data.
    const char *name, *sramPrefix;
    QStringList machine;
};
// The order matters: several tests below take examples[0] as the Cortex-M3 one, and
// ExamplesStartWithOddSizedDataAndBss pairs these entries by index with a table of its own.
const Example examples[] = {
    {"hello-cm3", "2000", {"-M", "lm3s6965evb"}},
    {"hello-arm7", "0010", {"-M", "versatilepb", "-cpu", "ti925t"}},
};

// Copies the example into dir, with extra attributes on its project element.
QString copyExample(const QTemporaryDir &dir, const Example &e, const QString &attributes = {})
{
    // The example is read from the source tree and worked on in a copy, so builds and edits never
    // touch the originals.
    const QString from = QStringLiteral(DRAVO_SOURCE_DIR "/examples/") + QLatin1String(e.name);
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        QByteArray text = readFile(from + "/" + name);
        // The attributes are put in behind the project_type attribute of the solution file. With
        // none given, the replacement adds a single blank and changes nothing else. The other
        // files are copied byte for byte.
        if (name.endsWith(".wzp"))
            text.replace("project_type=\"Executable\"", ("project_type=\"Executable\" " + attributes).toUtf8());
        writeFile(dir.filePath(name), text);
    }
    return dir.filePath(QLatin1String(e.name) + QStringLiteral(".wzp"));
}

// Runs the console builder on the solution in the configuration "THUMB Debug". The extra arguments
// come last and let callers ask for a rebuild or an export.
ToolResult buildExample(const QString &solution, const QStringList &more = {})
{
    return runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                   QStringList{solution, "-arm", "-config", "THUMB Debug"} + more, {}, 120000);
}

TEST(ARMProgram, ExamplesLinkWithAGeneratedScript)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    for (const Example &e : examples) {
        for (const bool fail : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (fail ? " failing" : ""));
            QTemporaryDir dir;
            // The definition is put on the project element, so no source has to be changed to get
            // a program whose check fails.
            const QString solution =
                copyExample(dir, e, fail ? QStringLiteral("c_preprocessor_definitions=\"FAIL\"") : QString());
            const ToolResult build = buildExample(solution);
            ASSERT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
            // The message shows that the script came from the generator, since the examples bring
            // none of their own.
            EXPECT_TRUE(build.out.contains("Generating linker script")) << build.out.constData();
            EXPECT_TRUE(build.out.contains("Build complete")) << build.out.constData();
            const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
            ASSERT_EQ(elves.size(), 1) << build.out.constData();
            const QString elf = dir.filePath("THUMB Debug/" + elves.first());
            const ToolResult run = runTool("qemu-system-arm",
                                           e.machine + QStringList{"-semihosting", "-nographic", "-no-reboot",
                                                                   "-monitor", "none", "-serial", "none", "-kernel",
                                                                   elf},
                                           {}, 30000);
            EXPECT_EQ(run.exitCode, fail ? 1 : 0) << run.err.constData();
            if (fail)
                continue;

            // -W keeps each section and segment on one line, which both the lambda and the segment
            // pattern below need.
            const QString readelf = QString::fromLatin1(runTool("arm-none-eabi-readelf", {"-lSW", elf}).out);
            // Returns what follows the section's name on its line, beginning with the type and the
            // address, or an empty string when there is no such section. The checks use startsWith
            // on it, so a missing section fails them.
            const auto section = [&](const char *name) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("\\]\\s+") + QRegularExpression::escape(QLatin1String(name))
                                       + QStringLiteral("\\s+(.*)"))
                        .match(readelf);
                return m.hasMatch() ? m.captured(1) : QString();
            };
            EXPECT_TRUE(section(".vectors").startsWith("PROGBITS        00000000")) << qPrintable(readelf);
            // NOBITS sections take memory but no room in the file. If one of them were stored, the
            // program image would grow by the whole heap or stack.
            for (const char *name : {".bss", ".heap", ".stack"})
                EXPECT_TRUE(section(name).startsWith("NOBITS")) << name << qPrintable(readelf);
            // A load segment runs in SRAM and is stored in FLASH: that of .data.
            const QRegularExpressionMatch load =
                QRegularExpression(QStringLiteral("LOAD\\s+0x[0-9a-f]+ 0x(") + QLatin1String(e.sramPrefix)
                                   + QStringLiteral("[0-9a-f]{4}) 0x(000[0-9a-f]{5}) 0x0*[1-9a-f]"))
                    .match(readelf);
            ASSERT_TRUE(load.hasMatch()) << qPrintable(readelf);
            // The address captured from the segment must be the one printed for .data, which ties
            // the segment that is stored in FLASH to the initialised variables.
            EXPECT_TRUE(section(".data").contains(load.captured(1))) << qPrintable(readelf);
            const QByteArray nm = runTool("arm-none-eabi-nm", {elf}).out;
            // The pattern wants a single type letter before the name and a line end after it, so
            // "end" matches the symbol of that name and not the tail of
            // "__SRAM_segment_used_end__".
            for (const char *symbol :
                 {"__data_load_start__", "__FLASH_segment_used_end__", "__SRAM_segment_used_end__", "end"})
                EXPECT_TRUE(QString::fromLatin1(nm).contains(
                    QRegularExpression(QStringLiteral(" [A-Za-z] ") + QLatin1String(symbol) + "\n")))
                    << symbol;

            // Up to date: built again, no script is generated and nothing links; a rebuild
            // generates it afresh.
            const ToolResult again = buildExample(solution);
            EXPECT_FALSE(again.out.contains("Generating linker script")) << again.out.constData();
            EXPECT_TRUE(again.out.contains("Build up to date")) << again.out.constData();
            const ToolResult rebuild = buildExample(solution, {"-rebuild"});
            EXPECT_TRUE(rebuild.out.contains("Generating linker script")) << rebuild.out.constData();
        }
    }
}

// Users copy the examples' start-up code: it must start programs whose .data and .bss end
// off a word boundary (a char array last), under qemu and on the built-in simulator.
TEST(ARMProgram, ExamplesStartWithOddSizedDataAndBss)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    const QString simrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/simrun/simrun");
    // Checked up front, so that a missing simulator is reported as such and not as a wrong
    // register value further down.
    ASSERT_TRUE(QFileInfo(simrun).isExecutable()) << "simrun is not built";
    const struct
    {
        const char *core, *entry; // entry null: from the vector table
    } simulated[] = {{"Cortex-M3", nullptr}, {"ARM7TDMI", "0"}};
    // The index runs over two tables at once: examples[i] gives the program and simulated[i] its
    // core and entry point. Changing the order of one means changing the other.
    for (int i = 0; i < 2; ++i) {
        const Example &e = examples[i];
        SCOPED_TRACE(e.name);
        QTemporaryDir dir;
        // Nothing refers to the two arrays in odd.c. With the removal of unused symbols left on,
        // the linker would discard them and both sections would end where they did before.
        const QString solution = copyExample(dir, e, QStringLiteral("build_remove_unused_symbols=\"No\""));
        // Last among the inputs, so that its objects end both sections.
        writeFile(dir.filePath("odd.c"), "char odd_data[3] = {1, 2, 3};\nchar odd_bss[3];\n");
        QByteArray text = readFile(solution);
        text.replace("<file file_name=\"startup.s\"/>", "<file file_name=\"startup.s\"/><file file_name=\"odd.c\"/>");
        writeFile(solution, text);
        const ToolResult build = buildExample(solution);
        ASSERT_EQ(build.exitCode, 0) << build.out.constData() << build.err.constData();
        const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
        ASSERT_EQ(elves.size(), 1) << build.out.constData();
        const QString elf = dir.filePath("THUMB Debug/" + elves.first());

        // The fixture shows the case: both ends lie off a word boundary.
        QMap<QString, uint32_t> symbols;
        // A defined symbol gives three words: address, type letter and name. Undefined ones have
        // blanks in place of the address, and splitting those yields more than three pieces, so
        // they are left out.
        for (const QString &line : QString::fromLatin1(runTool("arm-none-eabi-nm", {elf}).out).split('\n')) {
            const QStringList words = line.split(' ');
            if (words.size() == 3)
                symbols.insert(words[2], words[0].toUInt(nullptr, 16));
        }
        for (const char *end : {"__data_end__", "__bss_end__"}) {
            ASSERT_TRUE(symbols.contains(end)) << end;
            // For an end at 0x20000007 the remainder is 3 and the case is real. If the link order
            // or alignment ever moved the ends to a word boundary, this would fail and show that
            // the test no longer covers what it is for.
            EXPECT_NE(symbols.value(end) % 4, 0u) << end;
        }

        const ToolResult run = runTool("qemu-system-arm",
                                       e.machine + QStringList{"-semihosting", "-nographic", "-no-reboot", "-monitor",
                                                               "none", "-serial", "none", "-kernel", elf},
                                       {}, 30000);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();

        // The simulator is given the raw binary image, which carries no addresses, hence the
        // explicit base of 0 in its arguments.
        const QStringList bins = QDir(dir.filePath("THUMB Debug")).entryList({"*.bin"});
        ASSERT_EQ(bins.size(), 1) << build.out.constData();
        QStringList arguments{"-core", simulated[i].core, "-base", "0", "-max", "10000000"};
        // The entry is passed only where the table gives one. The Cortex-M3 row leaves it out and
        // so depends on the simulator reading the start address from the image.
        if (simulated[i].entry)
            arguments += {"-entry", simulated[i].entry};
        const ToolResult sim = runTool(simrun, arguments + QStringList{dir.filePath("THUMB Debug/" + bins.first())});
        const QString registers = QString::fromLatin1(sim.out);
        // Main returned 0: the Cortex-M3 start-up stops at its BKPT with the result in r2; the
        // ARM7 one at its semihosting SVC with "application exit" in r1.
        if (i == 0) {
            EXPECT_EQ(sim.exitCode, 0) << qPrintable(registers);
            EXPECT_TRUE(registers.contains("r2: 0x00000000\n")) << qPrintable(registers);
        } else {
            EXPECT_TRUE(registers.contains("r0: 0x00000018\n")) << qPrintable(registers);
            EXPECT_TRUE(registers.contains("r1: 0x00020026\n")) << qPrintable(registers);
        }
    }
}

// An exported build writes nothing but the script: no temporary file, no directory, no linker
// script. The script makes what it needs, and the program it builds runs.
TEST(ARMProgram, AnExportedBuildWritesOnlyTheScript)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("bash");
    for (const Example &e : examples) {
        SCOPED_TRACE(e.name);
        QTemporaryDir dir;
        const QString solution = copyExample(dir, e);
        // Hidden files are listed as well, so a temporary file with a leading dot would be
        // noticed. Both listings use the default sorting and can be compared directly.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // With -export the tool prints the script on its standard output, so its output is taken
        // as the script's text below.
        const ToolResult exported = buildExample(solution, {"-export"});
        ASSERT_EQ(exported.exitCode, 0) << exported.out.constData() << exported.err.constData();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

        // The script is kept in a directory of its own. Whatever turns up in the example's
        // directory afterwards was made by running it.
        QTemporaryDir scriptDir;
        const QString script = scriptDir.filePath("build.sh");
        writeFile(script, exported.out);
        const ToolResult ran = runTool("bash", {script}, {}, 120000);
        ASSERT_EQ(ran.exitCode, 0) << ran.out.constData() << ran.err.constData();
        // The earlier comparison showed no build directory after the export, so a program found
        // here is the script's own work.
        const QStringList elves = QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"});
        ASSERT_EQ(elves.size(), 1);
        const ToolResult run = runTool("qemu-system-arm",
                                       e.machine + QStringList{"-semihosting", "-nographic", "-no-reboot", "-monitor",
                                                               "none", "-serial", "none", "-kernel",
                                                               dir.filePath("THUMB Debug/" + elves.first())},
                                       {}, 30000);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        // The script removes its temporary files again.
        EXPECT_TRUE(QDir(dir.filePath("THUMB Debug")).entryList({"*.tmp"}).isEmpty());
    }
}

// A memory map file that cannot be found is named, and the link ends with the build failed.
TEST(ARMProgram, AMissingMemoryMapFileIsNamed)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // The three kinds of value are a relative name, which is joined to the example's directory, an
    // absolute path, which is reported as it stands, and an empty one, which gets a different
    // message because there is no file to name.
    const struct
    {
        const char *setting;
        QString message; // %1: the example's directory
    } cases[] = {
        {"nosuch_map.xml", "memory map file does not exist: %1/nosuch_map.xml"},
        {"/no/such/map.xml", "memory map file does not exist: /no/such/map.xml"},
        {"", "no linker script or memory map file specified"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        QTemporaryDir dir;
        const QString solution = copyExample(dir, examples[0]);
        QByteArray text = readFile(solution);
        // The replacement depends on the exact text of the attribute in the example. If the
        // example changed, the text would stay as it was, the build would succeed and the check of
        // the exit status would fail.
        text.replace("linker_memory_map_file=\"$(OmbrelDir)/targets/lm3s6965evb_memory_map.xml\"",
                     "linker_memory_map_file=\"" + QByteArray(c.setting) + "\"");
        writeFile(solution, text);
        const ToolResult build = buildExample(solution);
        EXPECT_NE(build.exitCode, 0) << build.out.constData();
        EXPECT_TRUE(build.out.contains("Build failed")) << build.out.constData();
        QString message = c.message;
        // The message is expected to give the directory with symbolic links resolved, while the
        // temporary directory may have been created through one. Messages without %1 are not
        // affected.
        message.replace("%1", QDir(dir.path()).canonicalPath());
        EXPECT_TRUE(QString::fromUtf8(build.out).contains(message))
            << build.out.constData();
    }
}

// What the linker says when the generated script's checks fire reaches the build log's parser,
// through the step runner's output, as errors; and the build fails.
TEST(ARMProgram, GeneratedScriptChecksAreLinkErrors)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // extraSource names a file to add to the project and is null for a row that needs attributes
    // alone.
    struct Case {
        const char *what, *attributes, *extraSource, *message;
    } cases[] = {
        {"an input section placed nowhere",
         "arm_library_check_memory_segment_overflow=\"Yes\" build_remove_unused_symbols=\"No\"", "unplaced.s",
         "will not fit in region `UNPLACED_SECTIONS'"},
        {"a stack larger than SRAM", "arm_library_check_memory_segment_overflow=\"Yes\" arm_linker_stack_size=\"0x20000\"",
         nullptr, ".stack is too large to fit in SRAM memory segment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QString solution = copyExample(dir, examples[0], QLatin1String(c.attributes));
        if (c.extraSource) {
            // The flags "aw" make the section allocated and writable, so it needs a place in
            // memory, and its name is one that the section placement does not mention.
            writeFile(dir.filePath(c.extraSource), ".section .unplaced, \"aw\"\n.word 1\n");
            QByteArray text = readFile(solution);
            text.replace("<file file_name=\"main.c\"/>",
                         "<file file_name=\"main.c\"/><file file_name=\"" + QByteArray(c.extraSource) + "\"/>");
            writeFile(solution, text);
        }
        const ToolResult build = buildExample(solution);
        EXPECT_NE(build.exitCode, 0) << build.out.constData();
        EXPECT_TRUE(build.out.contains("Build failed")) << build.out.constData();
        GCCDiagnosticParser parser;
        int errors = 0;
        for (const QString &line : QString::fromUtf8(build.out).split('\n')) {
            // Only lines that carry tool output and the expected text are parsed. An unrelated
            // error in the log therefore cannot make the count positive.
            if (!line.startsWith("output ") || !line.contains(QLatin1String(c.message)))
                continue;
            Bookmark mark;
            // The parser has to recognise the line and also give it the level of an error. A line
            // taken as a warning or a note is not counted.
            if (parser.parse(dir.path(), "ld", line.mid(7), mark, true) && mark.level() >= Bookmark::Error)
                ++errors;
        }
        EXPECT_GT(errors, 0) << build.out.constData();
    }
}

// The generated script is made again when what it is made from changes: a setting it holds
// (the heap size, a stack size) or the memory map or section placement file; otherwise the
// script of the last link is used.
TEST(ARMLink, TheGeneratedScriptFollowsWhatItIsMadeFrom)
{
    ARMWorld w;
    const QString p = w.dir.filePath("p");
    const QString targets = sourcePath(QStringLiteral("toolchain/data/targets"));
    // Copies are used because the test changes the files' times, which must not happen to those in
    // the source tree.
    writeFile(p + "/map.xml", readFile(targets + "/lm3s6965evb_memory_map.xml"));
    writeFile(p + "/placement.xml", readFile(targets + "/section_placement.xml"));
    QDir().mkpath(p + "/Debug");
    w.set({{"arm_core_type", "Cortex-M3"}, {"linker_memory_map_file", "map.xml"},
           {"linker_section_placement_file", "placement.xml"}});
    // What the script is made from is old, the script younger (but not new, so that a change
    // made now is newer than it).
    const auto age = [&](const QString &file, const char *when) {
        ASSERT_EQ(runTool("touch", {"-d", when, file}).exitCode, 0);
    };
    // Brings everything to a known state of "nothing changed": no setting has a change time, and
    // both input files are older than the script.
    const auto settle = [&] {
        w.project->getConfigurationElement("Common")->clearChangeTimes();
        age(p + "/map.xml", "2026-01-01 00:00:00");
        age(p + "/placement.xml", "2026-01-01 00:00:00");
        // touch creates a file that does not exist. Without this condition the first call would
        // leave an empty script that looks up to date.
        if (QFile::exists(p + "/Debug/app.ld"))
            age(p + "/Debug/app.ld", "2026-02-01 00:00:00");
    };
    // Tells from the log whether a script was made. The call must succeed and give the same path
    // in either case, so callers get a usable script also when the old one is kept. EXPECT is used
    // because the lambda returns a value, where a fatal assertion would not compile.
    const auto generated = [&] {
        RecordingBuilder builder;
        QString script;
        EXPECT_TRUE(w.rules->generateLinkerScript(w.project, "Debug", "Debug/app.elf", &builder, false, script))
            << builder.calls.join('\n').toStdString();
        EXPECT_EQ(script, p + "/Debug/app.ld");
        return builder.calls.contains("message Generating linker script");
    };
    settle();
    ASSERT_TRUE(generated()) << "no script yet";
    // Needed again because the script was written a moment ago. A change made now could otherwise
    // carry nearly the same time and not count as newer.
    settle();
    EXPECT_FALSE(generated()) << "nothing changed";
    // std::function lets lambdas of different types stand in one array.
    struct Change {
        const char *what;
        std::function<void()> make;
    };
    // Three ways to notice a change are covered: a setting with a change time, a setting whose
    // value differs but has no change time, and an input file newer than the script. The rows
    // build on each other, so each value must differ from the one before: the stack goes from 512
    // to 4096 and the heap from 2048 to 1024. With equal values the rows without change times
    // would have nothing to detect.
    const Change changes[] = {
        {"the heap size", [&] { w.set({{"arm_linker_heap_size", "2048"}}); }},
        {"the main stack size", [&] { w.set({{"arm_linker_stack_size", "512"}}); }},
        // An edit of the project file: a new value without a change time.
        {"the main stack size in the project file",
         [&] {
             w.set({{"arm_linker_stack_size", "4096"}});
             w.project->getConfigurationElement("Common")->clearChangeTimes();
         }},
        {"the heap size in the project file",
         [&] {
             w.set({{"arm_linker_heap_size", "1024"}});
             w.project->getConfigurationElement("Common")->clearChangeTimes();
         }},
        {"the placement file", [&] { age(p + "/placement.xml", "2026-03-01 00:00:00"); }},
        {"the memory map file", [&] { age(p + "/map.xml", "2026-03-01 00:00:00"); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        // Each row is checked twice, once right after the change and once after settling. The
        // second check shows that the change was taken into the new script and does not cause it
        // to be made on every link.
        EXPECT_TRUE(generated());
        settle();
        EXPECT_FALSE(generated());
    }
}

// A memory map or section placement file named by the project that does not exist ends the
// link with its name, also where an earlier build left a generated script.
TEST(ARMLink, AMissingMapOrPlacementFileFailsTheBuild)
{
    struct Case {
        const char *what;
        QByteArray attribute; // set on the project element in place of the example's own
        QByteArray message;
    };
    const Case cases[] = {
        // The map is named by the path looked for: relative names are joined to the project's directory.
        {"memory map", "linker_memory_map_file=\"gone_map.xml\"", "memory map file does not exist: "},
        {"section placement", "linker_section_placement_file=\"$(ProjectDir)/gone_placement.xml\"",
         "section placement file does not exist: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString solution = copyExample(dir, examples[0]);
        // A complete build comes first, so that a generated script already exists. It must not be
        // used in place of the missing input in the second build.
        ASSERT_EQ(buildExample(solution).exitCode, 0);
        QByteArray text = readFile(solution);
        const QRegularExpression map(QStringLiteral("linker_memory_map_file=\"[^\"]*\""));
        QString edited = QString::fromUtf8(text);
        // The example already has a memory map attribute, so that one is replaced whatever its
        // value is. The placement attribute is added to the project element instead.
        if (c.attribute.startsWith("linker_memory_map_file"))
            edited.replace(map, QString::fromUtf8(c.attribute));
        else
            edited.replace("project_type=\"Executable\"", "project_type=\"Executable\" " + QString::fromUtf8(c.attribute));
        writeFile(solution, edited.toUtf8());
        QFile::remove(dir.filePath("hello-cm3.elf"));
        // The programs of the first build are removed, so the link has to run again and the last
        // check can tell that it produced nothing.
        for (const QString &elf : QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"}))
            QFile::remove(dir.filePath("THUMB Debug/" + elf));
        const ToolResult build = buildExample(solution);
        EXPECT_NE(build.exitCode, 0) << build.out.constData();
        EXPECT_TRUE(build.out.contains(c.message)) << build.out.constData();
        const QString missing = dir.filePath(c.attribute.startsWith("linker_memory_map_file") ? "gone_map.xml"
                                                                                              : "gone_placement.xml");
        // The name is compared as encoded bytes, since the log is kept as raw bytes. In the
        // placement row it also shows that $(ProjectDir) was replaced by the real directory.
        EXPECT_TRUE(build.out.contains(QFile::encodeName(missing))) << build.out.constData();
        EXPECT_TRUE(build.out.contains("Build failed")) << build.out.constData();
        EXPECT_TRUE(QDir(dir.filePath("THUMB Debug")).entryList({"*.elf"}).isEmpty());
    }
}

// The console builder reads the solution afresh each time, so no setting has a change time:
// a setting edited between two builds changes the step's recorded commands, and the step runs
// again; edited back, it runs once more, and then the build is up to date.
TEST(ARMProgram, AnEditedSettingRunsTheStepsItShapes)
{
    QTemporaryDir dir;
    const QString solution = copyExample(dir, examples[0]);
    ASSERT_EQ(buildExample(solution).exitCode, 0);
    // Every edit starts from this text, so the rows do not add up, and going back means writing
    // the same bytes again.
    const QByteArray original = readFile(solution);
    struct Case {
        const char *name, *value;
        // Which of the three steps must run after the edit. They are compared for equality, so a
        // step that runs without need fails the test just as one that is skipped.
        bool compiles, assembles, links;
    };
    // A new optimization level changes the compile command, and the new object makes the link run
    // too, while the assembly step is left alone. Symbols to keep appear in the link command
    // alone, so nothing is compiled for them.
    const Case cases[] = {
        {"gcc_optimization_level", "Level 2", true, false, true},
        {"c_ignore_includes", "No", true, true, true}, // the assembly source is preprocessed too
        {"linker_keep_symbols", "_vectors;main", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass edits the setting and the second restores it. Both differ from the
        // commands recorded by the build before, so the same steps must run both times.
        for (const bool edited : {true, false}) {
            QString text = QString::fromUtf8(original);
            if (edited) {
                const QRegularExpression set(QLatin1String(c.name) + QStringLiteral("=\"[^\"]*\""));
                const QString attribute = QLatin1String(c.name) + QStringLiteral("=\"") + QLatin1String(c.value)
                    + QLatin1Char('"');
                // A setting already present is replaced in place. Adding it a second time would
                // put the same attribute twice on one element.
                if (text.contains(set))
                    text.replace(set, attribute);
                else
                    text.replace("project_type=\"Executable\"", "project_type=\"Executable\" " + attribute);
            }
            writeFile(solution, text.toUtf8());
            const ToolResult build = buildExample(solution);
            EXPECT_EQ(build.exitCode, 0) << build.out.constData();
            EXPECT_EQ(build.out.contains("begin Compiling main.c"), c.compiles) << build.out.constData();
            EXPECT_EQ(build.out.contains("begin Linking hello.elf"), c.links) << build.out.constData();
            EXPECT_EQ(build.out.contains("begin Assembling startup.s"), c.assembles) << build.out.constData();
        }
        // A third build with nothing edited shows that the restored commands were recorded and
        // that the steps do not run for ever.
        const ToolResult again = buildExample(solution);
        EXPECT_TRUE(again.out.contains("Build up to date")) << again.out.constData();
    }
}

// A script that cannot be written ends the link and fails the build.
TEST(ARMLink, AnUnwritableScriptFailsTheBuild)
{
    QTemporaryDir dir;
    const QString solution = copyExample(dir, examples[0]);
    // A directory where the script should be: it cannot be replaced by the new script.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("THUMB Debug/hello.ld/in the way")));
    const ToolResult build = buildExample(solution);
    EXPECT_NE(build.exitCode, 0) << build.out.constData();
    // The message must name the cause, and the two checks after it make sure that the build is
    // reported as failed and not also as complete.
    EXPECT_TRUE(build.out.contains("cannot create linker script ")) << build.out.constData();
    EXPECT_TRUE(build.out.contains("Build failed")) << build.out.constData();
    EXPECT_FALSE(build.out.contains("Build complete")) << build.out.constData();
}

} // namespace
