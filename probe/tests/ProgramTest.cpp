// A program built with arm-none-eabi-gcc runs on the emulated cores to a hardware breakpoint
// (a watchpoint unit on the ARM7TDMI, an FPB comparator on the Cortex-M3) at the symbol the
// linker placed; the agent then reads the PC and the result array, which must hold what the
// C code computes.
#include "probe/armd/armd.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "probe/tests/ArmProgramSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both tests follow one path: build the program, load its image at address 0, attach a debug
// driver table through a bit-banged probe, set a breakpoint on done, let the core run, poll until
// it halts, then read registers and memory back through the driver. The ARM7 test works over JTAG
// with EmbeddedICE registers, the Cortex-M3 test over SWD with memory-mapped debug registers. In
// both, the breakpoint has to be in place before the core is released, and the results are read
// after the halt is confirmed.
TEST(Program, ARM7TDMIStopsAtTheWatchpointWithTheResults)
{
    const BuiltArmProgram b = buildArmProgram({"-mcpu=arm7tdmi", "-marm"});
    ASSERT_FALSE(b.image.isEmpty());
    ASSERT_TRUE(b.symbols.count("done") && b.symbols.count("result"));
    ARMSimulatorRAM ram;
    ram.load(0, b.image.constData(), std::size_t(b.image.size()));
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    target.m_instructionsPerClock = 20;
    target.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    target.registers().setRegister(ARMRegisters::r15, b.symbols.at("_start"));
    JtagChain chain({&target});
    BitBangProbe probe(&chain);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    probe.install(&a);
    _armd_params_t p{};
    a.setParams(&a, &p);
    target.halt();
    a.trst(&a);
    a.runTestIdle(&a);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(regs[ARMD_REG_PC], b.symbols.at("_start"));
    a.setICEBreakerRegister(&a, 8, b.symbols.at("done"));
    a.setICEBreakerRegister(&a, 9, 0);
    a.setICEBreakerRegister(&a, 12, 0x100);
    ASSERT_EQ(a.exitDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    // Bit 0 of the debug status register is set once the core is in debug state. The limit of 2000
    // polls makes a missed watchpoint end in the failed assertion below, not in a hang.
    for (int i = 0; i < 2000 && !(a.getICEBreakerRegister(&a, 1) & 1); ++i) {
    }
    ASSERT_TRUE(target.inDebugState());
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    EXPECT_EQ(regs[ARMD_REG_PC], b.symbols.at("done"));
    std::vector<u32> got(8);
    a.wordAlignedPeekBytes(&a, b.symbols.at("result"), 32, reinterpret_cast<u8 *>(got.data()), 0);
    EXPECT_EQ(got, expectedProgramResult());
    u32 calls = 0;
    a.peekWords(&a, b.symbols.at("calls"), 1, &calls);
    EXPECT_EQ(calls, 8u);
    EXPECT_TRUE(target.m_faults.empty()) << target.m_faults.front();
}

TEST(Program, CortexM3StopsAtTheFPBBreakpointWithTheResults)
{
    const BuiltArmProgram b = buildArmProgram({"-mcpu=cortex-m3", "-mthumb"});
    ASSERT_FALSE(b.image.isEmpty());
    ARMSimulatorRAM ram;
    // A Cortex-M fetches its stack pointer and entry address from the vector table at reset, so
    // the image must be in memory before resetAndRun.
    ram.load(0, b.image.constData(), std::size_t(b.image.size()));
    CortexMSystem system(&ram);
    system.m_instructionsPerClock = 20;
    system.resetAndRun();
    SwjDpTarget swj(&system);
    BitBangProbe probe(&swj);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    probe.install(&a);
    _armd_params_t p{};
    p.flags = ARMD_FLAG_SWD;
    a.setParams(&a, &p);
    ASSERT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
    a.ADIv5_resetDP(&a);
    // The debug port comes first: the write to 0x4 requests system and debug power, and the one to
    // 0x8 selects access port 0. Memory accesses go through the access port, hence the switch back
    // at the end.
    a.ADIv5_setAPnotDP(&a, 0);
    a.ADIv5_setRegister(&a, 0x4, 0x50000000);
    a.ADIv5_setRegister(&a, 0x8, 0);
    a.ADIv5_setAPnotDP(&a, 1);
    // Halt, put an FPB comparator on done, run.
    auto poke = [&](u32 address, u32 v) { EXPECT_EQ(a.ADIv5_pokeWords(&a, address, 1, &v), 1); };
    poke(CortexMSystem::DHCSR, 0xA05F0003);
    // A Thumb function symbol has bit 0 set, but the PC reads back without it.
    const u32 done = b.symbols.at("done") & ~1u;
    poke(CortexMSystem::FP_CTRL, 0x3);
    // The comparator holds a word address, and the top two bits pick the halfword within it. With
    // done at 0x102 the value is 0x100 | 0x80000000 | 1 = 0x80000101; at 0x100 it would be
    // 0x40000101.
    poke(0xE0002008, (done & 0x1FFFFFFCu) | ((done & 2) ? 0x80000000u : 0x40000000u) | 1);
    // This clears the halt bit but keeps debug enabled, without which the breakpoint would not
    // halt the core.
    poke(CortexMSystem::DHCSR, 0xA05F0001);
    u32 dhcsr = 0;
    for (int i = 0; i < 2000 && !(dhcsr & 0x20000); ++i)
        ASSERT_EQ(a.ADIv5_peekWords(&a, CortexMSystem::DHCSR, 1, &dhcsr), 1);
    ASSERT_TRUE(dhcsr & 0x20000);
    u32 pc = 0;
    ASSERT_EQ(a.ADIv5_getCoreRegister(&a, 15, &pc), 1);
    EXPECT_EQ(pc, done);
    std::vector<u32> got(8);
    ASSERT_EQ(a.ADIv5_peekWords(&a, b.symbols.at("result"), 8, got.data()), 8);
    EXPECT_EQ(got, expectedProgramResult());
    u32 regs[ARMD_CM_REGISTER_ARRAY_WORDS];
    ASSERT_EQ(a.ADIv5_enterDebugState(&a, regs), 1);
    EXPECT_EQ(regs[13], system.simulator().getRegister(13, true));
    EXPECT_EQ(regs[14], system.simulator().getRegister(14, true));
}

} // namespace
