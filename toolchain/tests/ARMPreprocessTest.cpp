// Preprocessing one file with the real compiler through the tool-chain root, and the ARM part
// of the up-to-date decision.
#include "ARMRulesSupport.h"

#include "buildsystem/tests/StepLoopSupport.h"
#include "foundation/MacroSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

using namespace dravo::test;

namespace {

TEST(ARMPreprocess, RunsTheCompilerBesideTheSource)
{
    ARMWorld w;
    // The installation root of the tool-chain root's default, "$(OmbrelDir)/gcc/$(GCCTarget)/bin".
    macroTable().setSystemMacro("OmbrelDir", DRAVO_BINARY_DIR, "");
    // Each setting leaves a trace in the result: the core defines __ARM_ARCH_7M__, which lets the
    // m3 line through, and GREETING becomes 42. With build_quietly at No a compile would get -v,
    // yet this command must carry -quiet.
    w.set({{"c_ignore_includes", "Yes"}, {"arm_core_type", "Cortex-M3"}, {"c_preprocessor_definitions", "GREETING=42"},
           {"build_quietly", "No"}});
    writeFile(w.dir.filePath("p/src/main.c"), "int x = GREETING;\n#ifdef __ARM_ARCH_7M__\nint m3;\n#endif\n");
    ProjectElement *dotted = w.projects->addFile(w.project, "src/a.b.c");
    writeFile(w.dir.filePath("p/src/a.b.c"), "int y;\n");

    ProcessBuilder builder;
    const QString out = w.rules->preprocess(w.file, "Debug", &builder);
    EXPECT_EQ(out, w.dir.filePath("p/src/main_PP.c"));
    // ASSERT rather than EXPECT, because first() must not be called on an empty list.
    ASSERT_FALSE(builder.callsStartingWith("cmd ").isEmpty());
    const QString command = builder.callsStartingWith("cmd ").first();
    EXPECT_TRUE(command.startsWith("cmd " DRAVO_BINARY_DIR "/gcc/arm-unknown-elf/bin/cc1 -E -mcpu=cortex-m3"))
        << command.toStdString();
    EXPECT_FALSE(command.contains(" -v") || command.contains("-MD"));
    // Without -quiet cc1 reports its time variables on standard error.
    EXPECT_TRUE(command.contains(" -quiet")) << command.toStdString();
    EXPECT_FALSE(builder.calls.join('\n').contains("Time variable")) << builder.calls.join('\n').toStdString();
    EXPECT_TRUE(builder.callsStartingWith("error ").isEmpty()) << builder.calls.join('\n').toStdString();
    EXPECT_EQ(builder.calls.first(), "begin Preprocessing main.c");
    const QByteArray text = readFile(out);
    EXPECT_TRUE(text.contains("int x = 42;"));
    EXPECT_TRUE(text.contains("int m3;"));

    // A name with two dots keeps its middle part.
    builder.exporting = true;
    // Only the returned path is checked here. For a.b.c it is the text before the last dot, a.b,
    // then _PP and a dot, then everything after the first dot, b.c.
    EXPECT_EQ(w.rules->preprocess(dotted, "Debug", &builder), w.dir.filePath("p/src/a.b_PP.b.c"));
    // The macro table is not part of w and does not end with it, so the root set above is taken
    // back here.
    macroTable().setSystemMacro("OmbrelDir", QString(), "");
}

TEST(ARMRules, WhichStepAChangeTouches)
{
    struct Case {
        const char *property;
        const char *value;
        bool compile, link, archive; // still up to date afterwards
    };
    // The byte order reaches only the compile, the linker's settings only the link, and
    // project_type both the link and the archive. The arm_fp_format row is the one where nothing
    // goes out of date.
    const Case cases[] = {
        {"arm_endian", "Big", false, true, true},
        {"arm_linker_heap_size", "2048", true, false, true},
        {"arm_linker_stack_size", "64", true, false, true},
        {"arm_library_optimization", "Small", true, false, true},
        {"gcc_entry_point", "start", true, false, true},
        {"arm_fp_format", "Software FPA", true, true, true},
        {"project_type", "Library", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        ARMWorld w;
        w.projects->loadedSolution();
        // Ten seconds back, so that the setting written just below is clearly later than this
        // time.
        const QDateTime built = QDateTime::currentDateTime().addSecs(-10);
        w.set({{c.property, c.value}});
        ARMBuildSystem &r = *w.rules;
        // Nothing is built: the time is simply handed in. The compile is asked of the file, which
        // sees the project's change by inheritance, while the link and the archive are asked of
        // the project itself.
        EXPECT_EQ(r.commandUpToDate(w.file, "Debug", built, StandardBuildSystem::CompileC, nullptr, true), c.compile);
        EXPECT_EQ(r.commandUpToDate(w.project, "Debug", built, StandardBuildSystem::LinkExecutable, nullptr, true),
                  c.link);
        EXPECT_EQ(r.commandUpToDate(w.project, "Debug", built, StandardBuildSystem::ArchiveLibrary, nullptr, true),
                  c.archive);
    }
}

} // namespace
