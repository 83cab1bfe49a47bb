// The option builders' words given to the real GNU ARM tools through the tool-chain root of the
// build tree: the compiler proper compiles with them, the assembler assembles its output, and
// readelf and the compiler's own predefined macros show the processor they name.
#include "ARMRulesSupport.h"

#include "buildsystem/tests/StepLoopSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace dravo::test;

namespace {

const QString toolDirectory = QStringLiteral(DRAVO_BINARY_DIR "/gcc/arm-unknown-elf/bin");

struct Core {
    const char *name;
    const char *gccMacro;    // the architecture macro GCC itself defines for the words
    const char *cpuArch;     // Tag_CPU_arch that readelf shows, or null when not checked
};

// GCC names the J variants of v5TE and v6 by macros of their own; the rules name the
// architecture family.
const Core cores[] = {
    {"ARM7TDMI", "__ARM_ARCH_4T__", "v4T"},     {"ARM7TDMI-S", "__ARM_ARCH_4T__", "v4T"},
    {"ARM720T", "__ARM_ARCH_4T__", "v4T"},      {"ARM920T", "__ARM_ARCH_4T__", "v4T"},
    {"ARM946E-S", "__ARM_ARCH_5TE__", "v5TE"},  {"ARM966E-S", "__ARM_ARCH_5TE__", "v5TE"},
    {"ARM968E-S", "__ARM_ARCH_5TE__", "v5TE"},  {"ARM926EJ-S", "__ARM_ARCH_5TEJ__", "v5TEJ"},
    {"ARM1136J-S", "__ARM_ARCH_6J__", "v6"},    {"ARM1136JF-S", "__ARM_ARCH_6J__", "v6"},
    {"Cortex-M0", "__ARM_ARCH_6M__", "v6S-M"},  {"Cortex-M1", "__ARM_ARCH_6M__", "v6S-M"},
    {"Cortex-M3", "__ARM_ARCH_7M__", "v7"},     {"Cortex-M4", "__ARM_ARCH_7EM__", "v7E-M"},
    {"Cortex-R4", "__ARM_ARCH_7R__", "v7"},     {"Cortex-R4F", "__ARM_ARCH_7R__", "v7"},
    {"Cortex-A8", "__ARM_ARCH_7A__", "v7"},     {"Cortex-A9", "__ARM_ARCH_7A__", "v7"},
    {"XScale", "__ARM_ARCH_5TE__", "v5TE"},
};

QString gccArchitectureMacro(const QByteArray &macros)
{
    static const QRegularExpression re(QStringLiteral("#define (__ARM_ARCH_[0-9][A-Z0-9]*__) 1"));
    const auto match = re.match(QString::fromUtf8(macros));
    return match.hasMatch() ? match.captured(1) : QString();
}

TEST(ARMToolchain, EveryCoreCompilesAssemblesAndNamesItsArchitecture)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    ASSERT_TRUE(QFileInfo::exists(toolDirectory + "/cc1")) << "the build lays out the tool-chain root";
    for (const Core &core : cores) {
        SCOPED_TRACE(core.name);
        ARMWorld w;
        w.set({{"arm_core_type", core.name}, {"c_ignore_includes", "Yes"}, {"build_quietly", "Yes"}});
        writeFile(w.dir.filePath("m.c"), "int twice(int x) { return 2 * x; }\n");
        const QString s = w.dir.filePath("m.s"), o = w.dir.filePath("m.o");

        QStringList compile;
        ARMBuildSystem::cc1Command(true, true, false, toolDirectory, compile);
        w.rules->addARMOptions(w.file, "Debug", compile, false);
        QStringList defines;
        w.rules->addPreprocessorOptions(w.file, "Debug", o, defines, false);
        compile += defines;
        compile << w.dir.filePath("m.c") << "-o" << s;
        const ToolResult cc = runTool(compile.first(), compile.mid(1));
        ASSERT_EQ(cc.exitCode, 0) << compile.join(' ').toStdString() << "\n" << cc.err.toStdString();

        QStringList assemble{toolDirectory + "/as"};
        ASSERT_TRUE(w.rules->addAssemblerOptions(w.file, "Debug", nullptr, s, o, assemble));
        const ToolResult as = runTool(assemble.first(), assemble.mid(1));
        ASSERT_EQ(as.exitCode, 0) << assemble.join(' ').toStdString() << "\n" << as.err.toStdString();

        const ToolResult attributes = runTool("arm-none-eabi-readelf", {"-A", o});
        ASSERT_EQ(attributes.exitCode, 0);
        EXPECT_TRUE(attributes.out.contains(QByteArray("Tag_CPU_arch: ") + core.cpuArch + "\n"))
            << attributes.out.toStdString();
        if (QByteArray(core.name) == "Cortex-M3") {
            // The compiler writes the architecture after the core, so the name is the profile's.
            EXPECT_TRUE(attributes.out.contains("Tag_CPU_name: \"7-M\""));
            EXPECT_TRUE(attributes.out.contains("Tag_CPU_arch_profile: Microcontroller"));
            EXPECT_TRUE(attributes.out.contains("Tag_THUMB_ISA_use: Thumb-2"));
        }
        if (QByteArray(core.name) == "ARM7TDMI") {
            EXPECT_TRUE(attributes.out.contains("Tag_CPU_name: \"4T\""));
        }

        // The architecture macro the rules define beside the one GCC defines for the same words.
        QStringList dump;
        ARMBuildSystem::cc1Command(true, true, false, toolDirectory, dump);
        w.rules->addARMOptions(w.file, "Debug", dump, false);
        dump << "-E" << "-dM" << w.dir.filePath("m.c");
        const ToolResult macros = runTool(dump.first(), dump.mid(1));
        ASSERT_EQ(macros.exitCode, 0) << macros.err.toStdString();
        const QString gcc = gccArchitectureMacro(macros.out);
        EXPECT_EQ(gcc, core.gccMacro);
        const QString ours = defines.value(1).mid(2);
        if (gcc == u"__ARM_ARCH_5TEJ__" || gcc == u"__ARM_ARCH_6J__")
            EXPECT_TRUE(gcc.startsWith(ours.chopped(2))) << ours.toStdString();
        else
            EXPECT_EQ(ours, gcc);
    }
}

// The floating-point rows: the unit and calling convention reach the object's attributes.
TEST(ARMToolchain, FloatingPointUnitsAndConventions)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    struct Case {
        const char *core, *abi, *fpu, *simd;
        QByteArrayList attributes;
    };
    const Case cases[] = {
        {"Cortex-M4", "Hard", "FPv4-SP-D16", "None", {"Tag_FP_arch: VFPv4-D16", "Tag_ABI_VFP_args: VFP registers"}},
        {"Cortex-A9", "Hard", "VFPv3-D32", "NEON", {"Tag_FP_arch: VFPv3", "Tag_Advanced_SIMD_arch: NEONv1"}},
        {"Cortex-R4F", "SoftFP", "VFPv3-D16", "None", {"Tag_FP_arch: VFPv3-D16"}},
        {"ARM926EJ-S", "SoftFP", "VFP", "None", {"Tag_FP_arch: VFPv2"}},
        {"ARM1136JF-S", "Hard", "VFP9", "None", {"Tag_FP_arch: VFPv2", "Tag_ABI_VFP_args: VFP registers"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.core);
        ARMWorld w;
        w.set({{"arm_core_type", c.core}, {"arm_fp_abi", c.abi}, {"arm_fpu_type", c.fpu},
               {"arm_advanced_SIMD_type", c.simd}, {"c_ignore_includes", "Yes"}, {"build_quietly", "Yes"}});
        writeFile(w.dir.filePath("m.c"), "double scale(double x, float y) { return x * y; }\n");
        const QString s = w.dir.filePath("m.s"), o = w.dir.filePath("m.o");
        QStringList compile;
        ARMBuildSystem::cc1Command(true, true, false, toolDirectory, compile);
        w.rules->addARMOptions(w.file, "Debug", compile, false);
        w.rules->addPreprocessorOptions(w.file, "Debug", o, compile, false);
        compile << w.dir.filePath("m.c") << "-o" << s;
        const ToolResult cc = runTool(compile.first(), compile.mid(1));
        ASSERT_EQ(cc.exitCode, 0) << compile.join(' ').toStdString() << "\n" << cc.err.toStdString();
        QStringList assemble{toolDirectory + "/as"};
        ASSERT_TRUE(w.rules->addAssemblerOptions(w.file, "Debug", nullptr, s, o, assemble));
        const ToolResult as = runTool(assemble.first(), assemble.mid(1));
        ASSERT_EQ(as.exitCode, 0) << as.err.toStdString();
        const ToolResult attributes = runTool("arm-none-eabi-readelf", {"-A", o});
        for (const QByteArray &a : c.attributes)
            EXPECT_TRUE(attributes.out.contains(a)) << a.toStdString() << "\n" << attributes.out.toStdString();
    }
}

// The option forms of earlier releases that the current compiler no longer takes are still
// formed as those releases formed them; the compiler says why it refuses them.
TEST(ARMToolchain, OldFormsTheCompilerRejects)
{
    ARMWorld w;
    w.set({{"arm_architecture", "v7M"}, {"arm_fp_abi", "None"}, {"c_ignore_includes", "Yes"}});
    w.rules->setCommandLineGenerationVersion(ARMBuildSystem::Version1_7);
    writeFile(w.dir.filePath("m.c"), "int m;\n");
    QStringList compile;
    ARMBuildSystem::cc1Command(true, true, false, toolDirectory, compile);
    w.rules->addARMOptions(w.file, "Debug", compile, false);
    ASSERT_TRUE(compile.contains("-march=armv7m"));
    compile << "-quiet" << w.dir.filePath("m.c") << "-o" << w.dir.filePath("m.s");
    const ToolResult cc = runTool(compile.first(), compile.mid(1));
    EXPECT_NE(cc.exitCode, 0);
    EXPECT_TRUE(cc.err.contains("unrecognized -march target: armv7m") || cc.err.contains("armv7m"))
        << cc.err.toStdString();
}

} // namespace
