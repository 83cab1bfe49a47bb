// The ARM rules' property catalogue against a table of every class in the order it is made.
#include "ARMRulesSupport.h"

#include "buildsystem/tests/StepLoopSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

TEST(ARMCatalogue, EveryClassInOrder)
{
    ARMWorld w;
    ARMBuildSystem &r = *w.rules;
    const PropertyClassList &registry = BuildSystem::propertyClasses();
    // The registry also holds the classes of the lower rules, so the ARM ones are taken from just
    // after the last GNU class. A missing class gives -1 + 1 = 0, which the assertion below
    // catches.
    const qsizetype first = registry.indexOf(r.gcc_debugging_level) + 1;
    ASSERT_GT(first, 0);
    QList<PropertyClass *> made = registry.mid(first);
    // These two classes exist as members but are not registered, so the loop has to take them from
    // the rules object.
    EXPECT_FALSE(made.contains(r.arm_advanced_SIMD_type));
    EXPECT_FALSE(made.contains(r.arm_module_call_vias));

    const QStringList lines = QString::fromUtf8(readFile(dataPath("arm-properties.tsv"))).split('\n', Qt::SkipEmptyParts);
    // next advances only on rows of registered classes, while rows counts every row that is not a
    // comment.
    qsizetype next = 0;
    int rows = 0;
    for (const QString &line : lines) {
        if (line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        ASSERT_EQ(f.size(), 9) << line.toStdString();
        SCOPED_TRACE(line.toStdString());
        ++rows;
        PropertyClass *c = nullptr;
        // The ninth column says whether the class is registered. If so, it must be the next one in
        // creation order, so a class that is missing or out of place shows up as a mismatch on its
        // row.
        if (f[8] == u"yes") {
            ASSERT_LT(next, made.size());
            c = made[next++];
        } else {
            c = f[1] == u"arm_advanced_SIMD_type" ? r.arm_advanced_SIMD_type : r.arm_module_call_vias;
        }
        EXPECT_EQ(c->saveName(), f[1]);
        EXPECT_EQ(c->page(), f[2]);
        EXPECT_EQ(c->group(), f[3]);
        EXPECT_EQ(PropertyClass::typeName(c->type()), f[4]);
        EXPECT_EQ(c->defaultValue(), f[5]);
        EXPECT_EQ(c->enumerates().join(';'), f[6]);
        EXPECT_EQ(c->shortDescription(), f[7]);
    }
    EXPECT_EQ(rows, 76);
    // Together with the bounds check in the loop, this proves that the table and the registry
    // cover each other.
    EXPECT_EQ(next, made.size()) << "no class beyond the table";

    // Two classes share one save name: a lookup finds the mode stacks; both are registered.
    EXPECT_EQ(BuildSystem::findPropertyClass("arm_linker_stack_size"), r.arm_linker_stack_size);
    EXPECT_EQ(r.arm_linker_stack_size->shortDescription(), "Stack Size (User/System Mode)");
    EXPECT_EQ(r.arm_linker_main_stack_size->shortDescription(), "Main Stack Size");
    EXPECT_EQ(r.arm_linker_stack_size->suffix(), "bytes");
    EXPECT_EQ(r.arm_linker_stack_size->maximum(), 2147483647);
    EXPECT_EQ(r.arm_target_flash_loader_file_path->specialValueText(), "Elf (*.elf)");
    EXPECT_EQ(r.arm_target_debug_handler_file_path->specialValueText(), "Binary (*.bin)");
    EXPECT_TRUE(r.arm_simulator_memory_simulation_filename->specialValueText().isEmpty());
    EXPECT_EQ(r.arm_linker_gap_fill->maximum(), 255);

    // The build macro descriptions the rules add, after those of the lower rules.
    const PropertyClassList &macros = r.macroClasses();
    ASSERT_GE(macros.size(), 3);
    // Counted from the end, so that macros added by the lower rules do not shift these positions.
    EXPECT_EQ(macros[macros.size() - 3]->saveName(), "$(GCCTarget)");
    EXPECT_EQ(macros[macros.size() - 2]->saveName(), "$(LibExt)");
    EXPECT_EQ(macros.last()->saveName(), "$(LoaderType)");
}

} // namespace
