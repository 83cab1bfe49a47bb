// The ARM option builders: word lists from (core, architecture, instruction set, byte order,
// FP ABI, FPU, generation version, compiler) and the other settings they read.
#include "ARMRulesSupport.h"

#include "buildsystem/tests/StepLoopSupport.h"
#include "foundation/QTxHost.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;
using V = ARMBuildSystem::CommandLineGenerationVersion;

namespace {

// Each row builds its own world, writes its settings on the project and compares the whole word
// list, so the order, a missing word and an extra word all count.
TEST(ARMOptions, ProcessorOptions)
{
    struct Case {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> settings;
        V version;
        // True asks for the assembler's spelling of the byte order, -EL or -EB, in place of
        // -mlittle-endian or -mbig-endian.
        bool assembler;
        QStringList words;
    };
    // Some words depend on more than one setting. ARM7TDMI gives -mcpu=arm7tdmi at 2.1 but
    // -march=armv4t at 1.5, and v7M is spelt armv7m at 1.7 and armv7-m at 2.0. The Cortex-M cores
    // and v7M give -mthumb with no instruction set written, and no -mthumb-interwork although
    // their rows do not turn it off. VFPv3-D32 gives neon with arm_advanced_SIMD_type at NEON and
    // vfpv3 without it.
    const Case cases[] = {
        {"the defaults", {}, V::Version2_1, false,
         {"-march=armv4t", "-mthumb-interwork", "-mlittle-endian", "-mfpu=vfp", "-mfloat-abi=soft"}},
        {"Cortex-M3: the core, Thumb, no interworking",
         {{"arm_core_type", "Cortex-M3"}}, V::Version2_1, false,
         {"-mcpu=cortex-m3", "-mthumb", "-mlittle-endian", "-mfpu=vfp", "-mfloat-abi=soft"}},
        {"ARM7TDMI in Thumb, big-endian, assembler form, no FP ABI",
         {{"arm_core_type", "ARM7TDMI"}, {"arm_instruction_set", "Thumb"}, {"arm_endian", "Big"}, {"arm_fp_abi", "None"}},
         V::Version2_1, true, {"-mcpu=arm7tdmi", "-mthumb", "-mthumb-interwork", "-EB"}},
        {"the same at 1.5 takes the architecture and no floating point",
         {{"arm_core_type", "ARM7TDMI"}, {"arm_instruction_set", "Thumb"}, {"arm_endian", "Big"}, {"arm_fp_abi", "None"}},
         V::Version1_5, true, {"-march=armv4t", "-mthumb", "-mthumb-interwork", "-EB"}},
        {"v7M at 1.7", {{"arm_architecture", "v7M"}, {"arm_fp_abi", "None"}}, V::Version1_7, false,
         {"-march=armv7m", "-mthumb", "-mlittle-endian"}},
        {"v7M at 2.0", {{"arm_architecture", "v7M"}, {"arm_fp_abi", "None"}}, V::Version2_0, false,
         {"-march=armv7-m", "-mthumb", "-mlittle-endian"}},
        {"v6T2 has no architecture word", {{"arm_architecture", "v6T2"}, {"arm_interwork", "No"}, {"arm_fp_abi", "None"}},
         V::Version2_1, true, {"-EL"}},
        {"THUMB in capitals is Thumb too", {{"arm_architecture", "v7A"}, {"arm_instruction_set", "THUMB"},
                                            {"arm_interwork", "No"}, {"arm_fp_abi", "None"}},
         V::Version2_1, false, {"-march=armv7-a", "-mthumb", "-mlittle-endian"}},
        {"clang writes no little-endian word", {{"arm_compiler_variant", "clang"}, {"arm_fp_abi", "None"}},
         V::Version2_1, false, {"-march=armv4t", "-mthumb-interwork"}},
        {"clang big-endian", {{"arm_compiler_variant", "clang"}, {"arm_endian", "Big"}, {"arm_fp_abi", "None"}},
         V::Version2_1, false, {"-march=armv4t", "-mthumb-interwork", "-mbig-endian"}},
        {"hard float with NEON", {{"arm_core_type", "Cortex-A9"}, {"arm_fp_abi", "Hard"}, {"arm_fpu_type", "VFPv3-D32"},
                                  {"arm_advanced_SIMD_type", "NEON"}},
         V::Version2_1, false, {"-mcpu=cortex-a9", "-mthumb-interwork", "-mlittle-endian", "-mfpu=neon", "-mfloat-abi=hard"}},
        {"VFPv3-D32 without NEON", {{"arm_core_type", "Cortex-R4F"}, {"arm_fp_abi", "SoftFP"}, {"arm_fpu_type", "VFPv3-D32"}},
         V::Version2_1, false, {"-mcpu=cortex-r4f", "-mthumb-interwork", "-mlittle-endian", "-mfpu=vfpv3", "-mfloat-abi=softfp"}},
        {"Cortex-M4 with its FPU", {{"arm_core_type", "Cortex-M4"}, {"arm_fp_abi", "Hard"}, {"arm_fpu_type", "FPv4-SP-D16"}},
         V::Version2_1, false, {"-mcpu=cortex-m4", "-mthumb", "-mlittle-endian", "-mfpu=fpv4-sp-d16", "-mfloat-abi=hard"}},
        {"VFPv3-D16", {{"arm_core_type", "Cortex-R4F"}, {"arm_fp_abi", "Hard"}, {"arm_fpu_type", "VFPv3-D16"}},
         V::Version2_1, false, {"-mcpu=cortex-r4f", "-mthumb-interwork", "-mlittle-endian", "-mfpu=vfpv3-d16", "-mfloat-abi=hard"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each row: in a shared one a row would still see the settings that
        // earlier rows wrote and it does not write itself.
        ARMWorld w;
        w.set(c.settings);
        w.rules->setCommandLineGenerationVersion(c.version);
        QStringList words;
        // The words are asked for the file while the settings stand on its project, so this also
        // goes through inheritance from project to file.
        w.rules->addARMOptions(w.file, "Debug", words, c.assembler);
        EXPECT_EQ(words, c.words);
    }
}

// cc1Command is static, so no world is needed. With gnu the program lies in the directory passed
// in; without it clang is taken from the root directory, "/t" goes unused, and eabi picks the end
// of the host triple: false gives arm-unknown-elf, true gives arm-unknown-eabi.
TEST(ARMOptions, CompilerProgram)
{
    const QString root = QTx::rootDirectory();
    struct Case {
        bool c, gnu, eabi;
        QStringList words;
    };
    const Case cases[] = {
        {true, true, false, {"/t/cc1"}},
        {false, true, true, {"/t/cc1plus"}},
        {true, false, false, {root + "/llvm/bin/clang", "-ccc-host-triple", "arm-unknown-elf", "-S"}},
        {false, false, true, {root + "/llvm/bin/clang", "-ccc-host-triple", "arm-unknown-eabi", "-S"}},
    };
    for (const Case &c : cases) {
        // The word already in the list must come out first and unchanged: the command is appended
        // and does not replace what the caller had.
        QStringList words{"x"};
        ARMBuildSystem::cc1Command(c.c, c.gnu, c.eabi, "/t", words);
        EXPECT_EQ(words, QStringList{"x"} + c.words);
    }
}

TEST(ARMOptions, PreprocessorOptions)
{
    // These follow the target macros and come before the user's own definitions. The row with
    // c_undefine_all_preprocessor_definitions shows that they go away together with the target
    // macros, leaving -undef and the user's -DX.
    const QStringList release = {"-D__DRAVOWORKS_MAJOR_VERSION=2", "-D__DRAVOWORKS_MINOR_VERSION=2",
                                 "-D__DRAVOWORKS_REVISION=0"};
    struct Case {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> settings;
        QString output;
        bool dependencies;
        QStringList words; // "@" for the project directory
    };
    // A backslash keeps a semicolon inside one item: the text A=1;B=a\;b gives two definitions,
    // A=1 and B=a;b. The dependency file takes the output's name up to its last dot, so
    // out/a.test.o gives out/a.test.d, and for clang m.o gives ./m.d. Under c_ignore_includes only
    // -nostdinc remains of the include words, so those rows carry no GCC entry.
    const Case cases[] = {
        {"the defaults, quiet GNU",
         {{"c_system_include_directories", ""}, {"c_user_include_directories", ""}, {"build_quietly", "Yes"}},
         "out/m.o", false,
         QStringList{"-nostdinc", "GCC", "-D__ARM_ARCH_4T__", "-D__DRAVOWORKS_ARM"} + release + QStringList{"-quiet"}},
        {"include directories, definitions and undefinitions",
         {{"c_system_include_directories", "/sys;$(ProjectDir)/inc"}, {"c_user_include_directories", ".;u"},
          {"c_preprocessor_definitions", "A=1;B=a\\;b"}, {"c_preprocessor_undefinitions", "C;D"}},
         QString(), true,
         QStringList{"-nostdinc", "-isystem/sys", "-isystem@/inc", "-I.", "-Iu", "GCC", "-D__ARM_ARCH_4T__",
                     "-D__DRAVOWORKS_ARM"}
             + release + QStringList{"-DA=1", "-DB=a;b", "-UC", "-UD"}},
        {"a directory through a macro with no value is left out",
         {{"c_system_include_directories", "/sys;$(PackagesDir)/include"},
          {"c_user_include_directories", "$(NoSuchMacro);u"}},
         QString(), false,
         QStringList{"-nostdinc", "-isystem/sys", "-Iu", "GCC", "-D__ARM_ARCH_4T__", "-D__DRAVOWORKS_ARM"} + release},
        {"ignored includes, undefined target macros, user definitions kept",
         {{"c_ignore_includes", "Yes"}, {"c_undefine_all_preprocessor_definitions", "Yes"},
          {"c_preprocessor_definitions", "X"}, {"build_quietly", "No"}},
         "m.o", false, {"-nostdinc", "-undef", "-DX", "-v"}},
        {"the core wins over the architecture; hard float names its FPU",
         {{"c_ignore_includes", "Yes"}, {"arm_core_type", "Cortex-M4"}, {"arm_architecture", "v4T"},
          {"arm_fp_abi", "Hard"}, {"arm_fpu_type", "VFP9"}, {"build_quietly", "Yes"}},
         "m.o", false,
         QStringList{"-nostdinc", "-D__ARM_ARCH_7EM__", "-D__DRAVOWORKS_ARM", "-D__ARM_ARCH_VFP__"} + release
             + QStringList{"-quiet"}},
        {"soft float names no FPU; dependency file by the last dot; warnings as errors",
         {{"c_ignore_includes", "Yes"}, {"arm_fpu_type", "VFP"}, {"build_treat_warnings_as_errors", "Yes"},
          {"build_quietly", "Yes"}},
         "out/a.test.o", true,
         QStringList{"-nostdinc", "-D__ARM_ARCH_4T__", "-D__DRAVOWORKS_ARM"} + release
             + QStringList{"-MD", "out/a.test.d", "-MQ", "out/a.test.o", "-Werror", "-quiet"}},
        {"clang's dependency words and no quiet word",
         {{"c_ignore_includes", "Yes"}, {"arm_compiler_variant", "clang"}, {"build_quietly", "Yes"}},
         "m.o", true,
         QStringList{"-nostdinc", "-D__ARM_ARCH_4T__", "-D__DRAVOWORKS_ARM"} + release
             + QStringList{"-MD", "-MF", "./m.d", "-MQ", "m.o"}},
        {"a null output ends after the definitions, whatever asked",
         {{"c_ignore_includes", "Yes"}, {"build_treat_warnings_as_errors", "Yes"}}, QString(), true,
         QStringList{"-nostdinc", "-D__ARM_ARCH_4T__", "-D__DRAVOWORKS_ARM"} + release},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ARMWorld w;
        w.set(c.settings);
        QStringList words;
        w.rules->addPreprocessorOptions(w.file, "Debug", c.output, words, c.dependencies);
        // "GCC": the compiler's own include and include-fixed folders beside its bin folder,
        // after the project's, as gcc's driver orders them.
        QString compiler = w.rules->toolDirectory(w.file, "Debug");
        // Takes "/bin" off the end, which leaves the folder that holds include/gcc. This relies on
        // toolDirectory ending in exactly those four characters, with no closing slash.
        compiler.chop(4);
        QStringList expected;
        for (const QString &word : c.words) {
            if (word == "GCC")
                expected << "-isystem" + compiler + "/include/gcc" << "-isystem" + compiler + "/include/gcc-fixed";
            else
                expected.append(QString(word).replace("@", w.dir.filePath("p")));
        }
        EXPECT_EQ(words, expected);
    }
}

// The three parts share one world, so what the first writes, such as arm_fp_abi at None, still
// holds in the later ones. The word list is cleared before each new call because the builder
// appends to it.
TEST(ARMOptions, AssemblerOptions)
{
    ARMWorld w;
    // Items are split at the semicolon only: "-a b" keeps its blank and arrives as one word.
    w.set({{"arm_fp_abi", "None"}, {"asm_additional_options", "--gdwarf-2;-a b"}});
    QStringList words;
    EXPECT_TRUE(w.rules->addAssemblerOptions(w.file, "Debug", nullptr, "m.s", "m.o", words));
    EXPECT_EQ(words, (QStringList{"--traditional-format", "-march=armv4t", "-mthumb-interwork", "-EL", "--gdwarf-2",
                                  "-a b", "m.s", "-o", "m.o"}));

    writeFile(w.dir.filePath("opts"), "--defsym X=1\n-g");
    // Emptying the inline options leaves the file as the source of the extra words. Each line of
    // the file becomes one word, so "--defsym X=1" is not split at its blank.
    w.set({{"asm_additional_options", ""}, {"asm_additional_options_from_file", qPrintable(w.dir.filePath("opts"))}});
    words.clear();
    EXPECT_TRUE(w.rules->addAssemblerOptions(w.file, "Debug", nullptr, "m.s", "m.o", words));
    EXPECT_EQ(words.mid(4), (QStringList{"--defsym X=1", "-g", "m.s", "-o", "m.o"}));

    w.set({{"asm_additional_options_from_file", "/nonexistent/opts"}});
    ProcessBuilder builder;
    words.clear();
    // The failure comes when the first four words are already in the list, so a caller must go by
    // the result and not by whether words were added.
    EXPECT_FALSE(w.rules->addAssemblerOptions(w.file, "Debug", &builder, "m.s", "m.o", words));
    EXPECT_EQ(builder.calls, QStringList{"error Cannot load options file: /nonexistent/opts"});
    EXPECT_EQ(words.size(), 4) << "nothing after the processor options";
}

// Choosing a version also changes the defaults of the entry point and the kept symbols, so the
// order of the steps matters: from 2.1 down to 1.5, then a refused text, then up to 2.0.
TEST(ARMRules, VersionArchitectureAndDefaults)
{
    ARMWorld w;
    ARMBuildSystem &r = *w.rules;
    EXPECT_EQ(r.commandLineGenerationVersion(), V::Version2_1);
    EXPECT_EQ(r.gcc_entry_point->defaultValue(), "reset_handler");
    EXPECT_EQ(r.linker_keep_symbols->defaultValue(), "_vectors");
    EXPECT_EQ(r.double_is_float->defaultValue(), "No");
    EXPECT_EQ(r.property_groups_file_path->defaultValue(), "None");
    r.setCommandLineGenerationVersion(QString("1.5"));
    EXPECT_EQ(r.commandLineGenerationVersion(), V::Version1_5);
    EXPECT_EQ(r.gcc_entry_point->defaultValue(), "0");
    EXPECT_TRUE(r.linker_keep_symbols->defaultValue().isEmpty());
    // Tried while 1.5 is in force, because a refused text must leave the earlier version standing;
    // a fallback to the starting version would show here as 2.1.
    r.setCommandLineGenerationVersion(QString("2.0 "));
    EXPECT_EQ(r.commandLineGenerationVersion(), V::Version1_5) << "a trailing blank names no version";
    r.setCommandLineGenerationVersion(QString("2.0"));
    EXPECT_EQ(r.gcc_entry_point->defaultValue(), "reset_handler");
    EXPECT_EQ(r.linker_keep_symbols->defaultValue(), "_vectors");

    struct Case {
        const char *core, *architecture;
        int arch;
    };
    // A named core decides and the architecture text is then passed over: XScale with v7A gives
    // v5TE. With the core at None the text decides, and one that names no known architecture, such
    // as v9, gives unknownArchitecture.
    const Case cases[] = {{"Cortex-M3", "v4T", ARM::v7M}, {"None", "v7A", ARM::v7A},
                          {"XScale", "v7A", ARM::v5TE}, {"None", "v9", ARM::unknownArchitecture}};
    for (const Case &c : cases) {
        w.set({{"arm_core_type", c.core}, {"arm_architecture", c.architecture}});
        EXPECT_EQ(r.getArch(w.file, "Debug"), c.arch) << c.core << " " << c.architecture;
    }
    EXPECT_EQ(absoluteProjectFilePath("src/a.c", "/p"), "/p/src/a.c");
    EXPECT_EQ(absoluteProjectFilePath("/abs/../a.c", "/p"), "/abs/../a.c");

    // No property class answers to these two names, yet a value can still be set under such a
    // name: ProcessorOptions writes arm_advanced_SIMD_type as text and gets -mfpu=neon.
    EXPECT_EQ(BuildSystem::findPropertyClass("arm_advanced_SIMD_type"), nullptr);
    EXPECT_EQ(BuildSystem::findPropertyClass("arm_module_call_vias"), nullptr);
    EXPECT_EQ(BuildSystem::findPropertyClass("arm_core_type"), r.arm_core_type);
    EXPECT_EQ(r.linker_output_format->enumerates(), (QStringList{"None", "bin", "srec", "hex"}));
}

TEST(ARMRules, CoreAndWrittenArchitectureThatNoProcessorHas)
{
    // The architecture's default text is "v4T": written, it is as much the user's word as any.
    struct Case {
        const char *core, *architecture; // null: not written
        const char *conflict;
    };
    // A conflict is reported only when a core is named, an architecture is written and not empty,
    // and the two differ. The first two rows differ only in whether the default text was written;
    // the last shows an empty text counting as unwritten.
    const Case cases[] = {
        {"Cortex-M3", nullptr, ""},
        {"Cortex-M3", "v4T", "the core Cortex-M3 has architecture v7M, not v4T"},
        {"Cortex-M3", "v5TE", "the core Cortex-M3 has architecture v7M, not v5TE"},
        {"Cortex-M3", "v7M", ""},
        {"ARM7TDMI", "v4T", ""},
        {"ARM926EJ-S", "v7M", "the core ARM926EJ-S has architecture v5TE, not v7M"},
        {"None", "v4T", ""},
        {"Cortex-M4", "", ""},
    };
    for (const Case &c : cases) {
        ARMWorld w;
        w.set({{"arm_core_type", c.core}});
        // A separate call, so that a null row leaves the property unwritten; writing the default
        // text instead would turn the first row into the second.
        if (c.architecture)
            w.set({{"arm_architecture", c.architecture}});
        EXPECT_EQ(w.rules->coreArchitectureConflict(w.file, "Debug"), QString::fromLatin1(c.conflict))
            << c.core << " " << (c.architecture ? c.architecture : "(not written)");
    }
}

} // namespace
