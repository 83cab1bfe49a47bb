// Single steps of the EmbeddedICE debug interface on the emulated ARM7TDMI: the next instruction
// comes from the jump calculator and one watchpoint unit breaks on its fetch. Every step of a
// gcc-built program from its first instruction lands where Unicorn's own single step does, with
// the same registers.
#include "EmbeddedIceSupport.h"
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

using namespace dravo::test;

namespace {

constexpr int kUnicornRegisters[17] = {
    UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,  UC_ARM_REG_R4, UC_ARM_REG_R5,
    UC_ARM_REG_R6, UC_ARM_REG_R7, UC_ARM_REG_R8,  UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};

QString state(const unsigned *r)
{
    QString text;
    for (int i = 0; i < 17; ++i)
        text += QStringLiteral("%1 ").arg(r[i], 8, 16, QLatin1Char('0'));
    return text;
}

} // namespace

TEST(EmbeddedIceStep, EveryStepLandsWhereUnicornsDoes)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, simCore("ARM7TDMI"), {"hwstops.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    EmbeddedIceSession session;
    session.connect();
    session.download(program.image);
    ARMDebugInterface &ice = *session.target->getDebugInterface();

    uc_engine *uc = nullptr;
    ASSERT_EQ(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc), UC_ERR_OK);
    uc_ctl_set_cpu_model(uc, UC_CPU_ARM_TI925T);
    uc_mem_map(uc, 0, 0x100000, UC_PROT_ALL);
    uc_mem_write(uc, 0, program.image.constData(), size_t(program.image.size()));
    unsigned start[17] = {};
    for (int i = 0; i < 17; ++i)
        start[i] = session.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i));
    for (int i = 0; i < 17; ++i)
        uc_reg_write(uc, kUnicornRegisters[i], &start[i]);

    // Through the start-up code (mode changes, the bss loop) into main and its calls.
    const unsigned finished = program.symbol("finished");
    int steps = 0;
    for (; steps < 600; ++steps) {
        unsigned pc = 0;
        uc_reg_read(uc, UC_ARM_REG_PC, &pc);
        if (pc == finished)
            break;
        ASSERT_EQ(uc_emu_start(uc, pc, 0xFFFFFFFF, 0, 1), UC_ERR_OK);
        ice.step();
        unsigned theirs[17], ours[17];
        for (int i = 0; i < 17; ++i) {
            uc_reg_read(uc, kUnicornRegisters[i], &theirs[i]);
            ours[i] = session.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i));
        }
        // Unicorn keeps the A bit set from reset on this core; the v4T core has none.
        theirs[16] &= ~0x100u;
        ASSERT_EQ(state(ours).toStdString(), state(theirs).toStdString()) << "after step " << steps + 1;
    }
    uc_close(uc);
    EXPECT_GE(steps, 200);
    EXPECT_TRUE(session.rig.core.m_faults.empty());
    // The unit the step used is no longer requested; the hardware learns it when the core
    // next leaves debug state.
    auto &di = static_cast<ARMDIDebugInterface &>(ice);
    EXPECT_EQ(di.requestedWatchpoint(0).controlValue, 0u);
    EXPECT_NE(session.rig.core.iceRegister(12) & 0x100, 0u);
    ice.go();
    EXPECT_EQ(session.rig.core.iceRegister(12) & 0x100, 0u);
}
