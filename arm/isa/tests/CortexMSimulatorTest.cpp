// The Cortex-M core simulator: reset from the vector table, the stacked frame and EXC_RETURN,
// nesting, fault escalation, PendSV/SysTick with the masks and priorities, special registers,
// unaligned accesses and the divide-by-zero trap.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using R = ARMRegisters;
using CM = CM3Simulator;

constexpr unsigned kStack = 0x20001000, kCode = 0x100, kHandler = 0x400;
// ICSR's PENDSVSET and PENDSTSET.
constexpr unsigned kPendBits = (1u << 28) | (1u << 26);

// Vector table at 0 (every handler at kHandler + 0x10 x number), code at kCode.
struct CortexM {
    ARMSimulatorRAM ram;
    SimulatorOverRAM<CM3Simulator> sim;
    explicit CortexM(ARM::ARMCoreType core = ARM::CortexM3)
        : sim(&ram, ARM::getArchOfCoreType(core), core)
    {
        ram.write(0, kStack, 4);
        ram.write(4, kCode | 1, 4);
        for (unsigned n = 2; n < 48; ++n)
            ram.write(4 * n, (kHandler + 0x10 * n) | 1, 4);
        sim.reset();
        sim.m_running = true;
    }
    R &r() { return sim.registers(); }
    unsigned reg(unsigned n) { return r().getRegister(R::Register(n)); }
    void code(std::initializer_list<unsigned> halfwords, unsigned at = kCode)
    {
        for (unsigned h : halfwords) {
            ram.write(at, h, 2);
            at += 2;
        }
    }
    void handler(unsigned number, std::initializer_list<unsigned> halfwords)
    {
        code(halfwords, kHandler + 0x10 * number);
    }
    // Steps until the PC reaches the address or n steps.
    void stepTo(unsigned pc, int n = 50)
    {
        while (n-- > 0 && reg(15) != pc)
            sim.step();
    }
    // A word as the program sees it: the system control space through the core's own model.
    unsigned word(unsigned a)
    {
        return (a & 0xFFFFF000u) == 0xE000E000u ? sim.readSystemWord(a) : ram.read(a, 4);
    }
};

TEST(CortexMSimulator, ResetFromTheVectorTable)
{
    CortexM m;
    EXPECT_EQ(m.reg(13), kStack);
    EXPECT_EQ(m.reg(R::sp_main), kStack);
    EXPECT_EQ(m.reg(R::sp_process), 0xFFFFFFFCu);
    EXPECT_EQ(m.reg(14), 0xFFFFFFFFu);
    EXPECT_EQ(m.reg(15), kCode);
    EXPECT_EQ(m.reg(R::cpsr), 0x01000000u);
    EXPECT_EQ(m.reg(R::cfbp), 0u);
    EXPECT_EQ(m.sim.m_handlerMode, 0u);
    EXPECT_EQ(m.word(CM::CCR), 0x200u); // STKALIGN, as qemu resets it
    CortexM m0(ARM::CortexM0);
    EXPECT_EQ(m0.word(CM::CCR), 0x208u);
}

// The frame wholly inside a 4 KiB grain of the RAM, across two grains and at the end of one,
// entered and left by single steps and by runs.
TEST(CortexMSimulator, SvcStacksTheFrameAndBxLrRestoresIt)
{
    const struct {
        const char *name;
        unsigned stack;
        bool run;
    } cases[] = {
        {"frame inside a grain, steps", kStack, false},
        {"frame inside a grain, runs", kStack, true},
        {"frame across two grains, steps", kStack + 0x10, false},
        {"frame across two grains, runs", kStack + 0x10, true},
        {"frame at a grain's start, runs", kStack + 0x20, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CortexM m;
        const auto step = [&] {
            if (c.run)
                m.sim.runSteps(1);
            else
                m.sim.step();
        };
        m.r().setRegister(R::r13, c.stack);
        m.r().setRegister(R::sp_main, c.stack);
        m.ram.write(c.stack - 0x40, 0, 4); // the stack's page allocated, as a program's would be
        m.code({0xDF00, 0xBF00}); // SVC #0 ; NOP
        m.handler(11, {0x4770});  // BX LR
        const unsigned values[] = {0x10, 0x11, 0x12, 0x13};
        for (unsigned i = 0; i < 4; ++i)
            m.r().setRegister(R::Register(i), values[i]);
        m.r().setRegister(R::r12, 0x1C);
        m.r().setRegister(R::r14, 0x0E0E0E0E);
        m.r().setRegister(R::cpsr, 0x81000000); // N set
        step();
        const unsigned frame = c.stack - 0x20;
        const unsigned expected[8] = {0x10, 0x11, 0x12, 0x13, 0x1C, 0x0E0E0E0E, kCode + 2, 0x81000000};
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(m.word(frame + 4 * i), expected[i]) << i;
        EXPECT_EQ(m.reg(13), frame);
        EXPECT_EQ(m.reg(14), 0xFFFFFFF9u);
        EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 11u);
        EXPECT_EQ(m.reg(15), kHandler + 0xB0);
        EXPECT_EQ(m.reg(0), 0xFEFEFEFEu);
        EXPECT_EQ(m.reg(3), 0x13u);
        EXPECT_EQ(m.sim.m_handlerMode, 1u);
        EXPECT_EQ(m.word(CM::SHCSR), 1u << 7); // SVCALLACT
        // The handler's return reads the frame back, changed in its words but the last two.
        for (unsigned i = 0; i < 6; ++i)
            m.ram.write(frame + 4 * i, 0x40 + i, 4);
        step(); // BX LR
        EXPECT_EQ(m.word(CM::SHCSR), 0u);
        EXPECT_EQ(m.reg(15), kCode + 2);
        EXPECT_EQ(m.reg(13), c.stack);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(m.reg(i), 0x40 + i) << i;
        EXPECT_EQ(m.reg(12), 0x44u);
        EXPECT_EQ(m.reg(14), 0x45u);
        EXPECT_EQ(m.reg(R::cpsr), 0x81000000u);
        EXPECT_EQ(m.sim.m_handlerMode, 0u);
        EXPECT_EQ(m.sim.m_activeExceptions, 0u);
    }
}

TEST(CortexMSimulator, ExcReturnValuesByModeAndStack)
{
    const struct {
        const char *name;
        bool processStack, nested;
        unsigned excReturn;
    } rows[] = {
        {"thread, main stack", false, false, 0xFFFFFFF9},
        {"thread, process stack", true, false, 0xFFFFFFFD},
        {"handler", false, true, 0xFFFFFFF1},
    };
    for (const auto &row : rows) {
        CortexM m;
        m.code({0xDF00, 0xBF00});
        m.handler(11, {0xBF00, 0x4770});
        m.handler(14, {0x4770});
        if (row.processStack) {
            m.r().setRegister(R::sp_process, 0x20000800);
            m.r().setRegister(R::cfbp, 2u << 24);
            m.r().setRegister(R::r13, 0x20000800);
        }
        m.sim.step(); // SVC
        if (row.nested) {
            m.sim.executeException(14); // PendSV while in the SVC handler
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 14u) << row.name;
        }
        EXPECT_EQ(m.reg(14), row.excReturn) << row.name;
        EXPECT_EQ(m.reg(R::cfbp) & (2u << 24), 0u) << row.name;
        if (row.processStack) {
            EXPECT_EQ(m.reg(R::sp_process), 0x20000800u - 0x20) << row.name;
        }
        m.stepTo(kCode + 2);
        EXPECT_EQ(m.reg(15), kCode + 2) << row.name;
        EXPECT_EQ(m.sim.m_handlerMode, 0u) << row.name;
        EXPECT_EQ(m.reg(13), row.processStack ? 0x20000800u : kStack) << row.name;
        EXPECT_EQ(m.sim.m_exceptionDepth, 0u) << row.name;
    }
}

TEST(CortexMSimulator, UnknownExcReturnStopsTheRun)
{
    CortexM m;
    m.code({0xDF00});
    m.handler(11, {0x4700 | 2 << 3}); // BX r2
    m.sim.step();
    m.r().setRegister(R::r2, 0xFFFFFFF5);
    m.sim.step();
    EXPECT_FALSE(m.sim.m_running);
    EXPECT_EQ(m.sim.m_handlerMode, 1u);
}

TEST(CortexMSimulator, FaultsEnterTheirHandlerOrEscalate)
{
    const struct {
        const char *name;
        unsigned shcsr;
        unsigned entered, shcsrAfter, catchBit;
    } rows[] = {
        {"usage fault disabled", 0, 3, 0, CM::CatchHardFault},
        {"usage fault enabled", 1u << 18, 6, (1u << 18) | (1u << 3), CM::CatchUsageFault},
    };
    for (const auto &row : rows) {
        CortexM m;
        m.code({0xDE00}); // UDF
        m.ram.write(CM::SHCSR, row.shcsr, 4);
        m.sim.m_vectorCatch = 1u << row.catchBit;
        m.sim.step();
        EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, row.entered) << row.name;
        EXPECT_EQ(m.word(CM::SHCSR), row.shcsrAfter) << row.name;
        EXPECT_EQ(m.word(CM::CFSR), 1u << 16) << row.name;
        EXPECT_EQ(m.word(kStack - 8), kCode) << row.name; // returns to the faulting instruction
        EXPECT_FALSE(m.sim.m_running) << row.name;
        EXPECT_EQ(m.sim.m_stopReason, 1u << row.catchBit) << row.name;
    }
    // A failed fetch is a BusFault (escalated here).
    CortexM b;
    b.sim.m_faultStart = kCode;
    b.sim.m_faultEnd = kCode + 0x10;
    b.sim.step();
    EXPECT_EQ(b.reg(R::cpsr) & 0x1FF, 3u);
    EXPECT_EQ(b.word(CM::SHCSR), 0u);
}

TEST(CortexMSimulator, VectorCatchBitsOfTheFaults)
{
    const struct {
        unsigned number, shcsr, entered, bit;
    } rows[] = {
        {4, 1u << 16, 4, CM::CatchMemManage}, {5, 1u << 17, 5, CM::CatchBusFault},
        {6, 1u << 18, 6, CM::CatchUsageFault}, {4, 0, 3, CM::CatchHardFault},
        {3, 0, 3, CM::CatchHardFault},         {11, 0, 11, CM::CatchOther},
    };
    for (const auto &row : rows) {
        CortexM m;
        m.ram.write(CM::SHCSR, row.shcsr, 4);
        m.sim.m_vectorCatch = 1u << row.bit;
        m.sim.executeException(row.number);
        EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, row.entered) << row.number;
        EXPECT_FALSE(m.sim.m_running) << row.number;
        EXPECT_EQ(m.sim.m_stopReason, 1u << row.bit) << row.number;
    }
}

TEST(CortexMSimulator, DivideByZeroTrapsOnlyWithDiv0Trp)
{
    for (bool trap : {false, true}) {
        CortexM m;
        m.code({0xFB91, 0xF0F2, 0xBF00}); // SDIV r0, r1, r2 ; NOP
        m.ram.write(CM::SHCSR, 1u << 18, 4);
        m.ram.write(CM::CCR, trap ? 1u << 4 : 0, 4);
        m.r().setRegister(R::r0, 0x77);
        m.r().setRegister(R::r1, 5);
        m.r().setRegister(R::r2, 0);
        m.sim.step();
        m.sim.step();
        if (trap) {
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 6u);
            EXPECT_EQ(m.word(CM::CFSR), 1u << 25);
            EXPECT_EQ(m.word(kStack - 0x20), 0x77u); // r0 untouched by the divide
            EXPECT_EQ(m.word(kStack - 8), kCode);
        } else {
            EXPECT_EQ(m.reg(0), 0u);
            EXPECT_EQ(m.reg(15), kCode + 4);
        }
    }
}

TEST(CortexMSimulator, UnalignedAccesses)
{
    const struct {
        const char *name;
        std::initializer_list<unsigned> code;
        unsigned ccr;
        bool traps;
    } rows[] = {
        {"LDR 16-bit", {0x6808}, 0, false},
        {"LDRH 16-bit", {0x8808}, 0, false},
        {"LDR.W", {0xF8D1, 0x0000}, 0, false},
        {"LDR with UNALIGN_TRP", {0x6808}, 1u << 3, true},
        {"LDM 16-bit", {0xC905}, 0, true},
        {"LDM.W", {0xE891, 0x0005}, 0, true},
    };
    for (const auto &row : rows) {
        CortexM m;
        m.code(row.code);
        m.ram.write(CM::SHCSR, 1u << 18, 4);
        m.ram.write(CM::CCR, row.ccr, 4);
        m.ram.write(0x20000101, 0x44332211, 4);
        m.r().setRegister(R::r1, 0x20000101);
        m.sim.step();
        if (row.code.size() == 2)
            m.sim.step();
        if (row.traps) {
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 6u) << row.name;
            EXPECT_EQ(m.word(CM::CFSR), 1u << 24) << row.name;
        } else {
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 0u) << row.name;
            EXPECT_NE(m.reg(0), 0u) << row.name;
        }
    }
}

TEST(CortexMSimulator, PendSVAndSysTickFromIcsr)
{
    CortexM m;
    m.code({0xBF00, 0xBF00});
    m.handler(14, {0x4770});
    m.handler(15, {0x4770});
    m.sim.writeSystemWord(CM::ICSR, (1u << 28) | (1u << 26));
    m.sim.step(); // NOP, then PendSV is entered first
    EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 14u);
    EXPECT_EQ(m.word(CM::ICSR) & kPendBits, 1u << 26);
    EXPECT_EQ(m.word(kStack - 8), kCode + 2);
    m.sim.step(); // BX LR, then SysTick
    EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 15u);
    EXPECT_EQ(m.word(CM::ICSR) & kPendBits, 0u);
}

TEST(CortexMSimulator, PendedSystemExceptionsHonourMasksAndPriorities)
{
    // PendSV priority 0x80 and SysTick 0x40 (SHPR3 bytes 2 and 3).
    const struct {
        const char *name;
        unsigned cfbp;
        unsigned active; // exception active at the time, 0 for thread mode
        unsigned pended; // ICSR
        unsigned entered;
    } rows[] = {
        {"unmasked", 0, 0, 1u << 28, 14},
        {"PRIMASK", 1, 0, 1u << 28, 0},
        {"FAULTMASK", 1u << 16, 0, 1u << 28, 0},
        {"BASEPRI below", 0x80u << 8, 0, 1u << 28, 0},
        {"BASEPRI above", 0xC0u << 8, 0, 1u << 28, 14},
        {"PendSV under SysTick", 0, 15, 1u << 28, 0},
        {"SysTick over PendSV", 0, 14, 1u << 26, 15},
        {"already active", 0, 15, 1u << 26, 0},
    };
    for (const auto &row : rows) {
        CortexM m;
        m.ram.write(CM::SHPR3, 0x40800000u, 4);
        m.code({0xBF00, 0xBF00});
        if (row.active) {
            m.sim.executeException(row.active);
            m.code({0xBF00, 0xBF00}, kHandler + 0x10 * row.active);
        }
        const unsigned ipsr = m.reg(R::cpsr) & 0x1FF;
        m.r().setRegister(R::cfbp, row.cfbp);
        m.sim.writeSystemWord(CM::ICSR, row.pended);
        m.sim.step();
        const unsigned now = m.reg(R::cpsr) & 0x1FF;
        if (row.entered) {
            EXPECT_EQ(now, row.entered) << row.name;
            EXPECT_EQ(m.word(CM::ICSR) & kPendBits, 0u) << row.name;
        } else {
            EXPECT_EQ(now, ipsr) << row.name;
            EXPECT_EQ(m.word(CM::ICSR) & kPendBits, row.pended) << row.name; // still pending
        }
    }
}

TEST(CortexMSimulator, SpecialRegisterViews)
{
    CortexM m;
    // MRS r0, IPSR ; MRS r0, APSR ; MSR BASEPRI, r1 ; MSR PRIMASK, r1 ; CPSID i ; CPSIE i
    m.code({0xF3EF, 0x8005, 0xF3EF, 0x8000, 0xF381, 0x8811, 0xF381, 0x8810, 0xB672, 0xB662});
    m.r().setRegister(R::cpsr, 0xF1000000u | 0x000F0000u | 11);
    m.r().setRegister(R::r1, 0x1A5);
    m.sim.step();
    m.sim.step();
    EXPECT_EQ(m.reg(0), 11u);
    m.sim.step();
    m.sim.step();
    EXPECT_EQ(m.reg(0), 0xF0000000u); // ARMv7-M has no GE bits
    m.sim.step();
    m.sim.step();
    EXPECT_EQ(m.reg(R::cfbp), 0xA5u << 8);
    m.sim.step();
    m.sim.step();
    EXPECT_EQ(m.reg(R::cfbp), (0xA5u << 8) | 1);
    m.sim.step();
    m.sim.step();
    EXPECT_EQ(m.reg(R::cfbp), 0xA5u << 8);
}

TEST(CortexMSimulator, CoprocessorsWithoutAnFpuAreNoCp)
{
    for (auto core : {ARM::CortexM3, ARM::CortexM4}) {
        CortexM m(core);
        m.ram.write(CM::SHCSR, 1u << 18, 4);
        m.code({0xEE30, 0x0A81}); // VADD.F32 s0, s1, s2
        m.sim.step();
        m.sim.step();
        if (core == ARM::CortexM3) {
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 6u);
            EXPECT_EQ(m.word(CM::CFSR), 1u << 19);
        } else {
            EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, 0u);
            EXPECT_EQ(m.reg(15), kCode + 4);
        }
    }
}

} // namespace

// A load or store whose access faults after the instruction has written registers (its base
// write-back, registers loaded before the faulting word) leaves them as the instruction found
// them: the stacked frame, the other registers and SP are the state it restarts from. Each by
// the halfword step and by the whole-instruction run.
TEST(CortexMSimulator, FaultingAccessRestoresTheInstructionsStartRegisters)
{
    const struct {
        const char *name;
        std::initializer_list<unsigned> halfwords;
        unsigned baseRegister, base, faultStart, faultEnd;
    } rows[] = {
        {"ldr.w r1, [r0], #4", {0xF850, 0x1B04}, 0, 0x3004, 0x3004, 0x3008},
        {"ldr.w r1, [r0, #4]!", {0xF850, 0x1F04}, 0, 0x3000, 0x3004, 0x3008},
        {"str.w r1, [r0, #-8]!", {0xF840, 0x1D08}, 0, 0x300C, 0x3004, 0x3008},
        {"ldrh.w r1, [r0, #2]!", {0xF830, 0x1F02}, 0, 0x3002, 0x3004, 0x3008},
        {"ldrb.w r1, [r0], #1", {0xF810, 0x1B01}, 0, 0x3004, 0x3004, 0x3008},
        {"ldmia r0!, {r1, r2}", {0xC806}, 0, 0x3000, 0x3004, 0x3008},
        {"ldmia.w r0!, {r1, r2, r3}", {0xE8B0, 0x000E}, 0, 0x3000, 0x3008, 0x300C},
        {"stmdb r0!, {r1, r2}", {0xE920, 0x0006}, 0, 0x3008, 0x3004, 0x3008},
        {"ldrd r1, r2, [r0], #8", {0xE8F0, 0x1202}, 0, 0x3000, 0x3004, 0x3008},
        {"pop {r1, r2}", {0xBC06}, 13, 0x3000, 0x3004, 0x3008},
    };
    constexpr unsigned start[4] = {0, 0x11111111u, 0x22222222u, 0x33333333u};
    for (const bool whole : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (whole ? " (run)" : " (step)"));
            CortexM m;
            m.code(row.halfwords);
            for (unsigned r = 1; r < 4; ++r)
                m.r().setRegister(R::Register(r), start[r]);
            m.r().setRegister(R::r0, row.baseRegister == 0 ? row.base : 0x2000u);
            if (row.baseRegister == 13) {
                m.r().setRegister(R::r13, row.base);
                m.r().setRegister(R::sp_main, row.base);
            }
            const unsigned sp = m.reg(13);
            m.sim.m_faultStart = row.faultStart;
            m.sim.m_faultEnd = row.faultEnd;
            if (whole) {
                m.sim.runSteps(1);
            } else {
                do
                    m.sim.step();
                while (m.sim.m_thumb32Pending);
            }
            ASSERT_EQ(m.reg(R::cpsr) & 0x1FF, 3u) << "the bus fault, escalated";
            const unsigned frame = m.reg(13);
            EXPECT_EQ(frame, sp - 0x20) << "SP as the instruction found it, less the frame";
            EXPECT_EQ(m.ram.read(frame, 4), row.baseRegister == 0 ? row.base : 0x2000u) << "r0";
            for (unsigned r = 1; r < 4; ++r)
                EXPECT_EQ(m.ram.read(frame + 4 * r, 4), start[r]) << "r" << r;
            EXPECT_EQ(m.ram.read(frame + 24, 4), kCode) << "returns to the faulting instruction";
        }
    }
}

namespace {

// The stack pointers keep bits 1:0 zero however they are written.
TEST(CortexMSimulator, StackPointersKeepBitsOneAndZeroClear)
{
    CortexM reset;
    reset.ram.write(0, kStack | 3, 4);
    reset.sim.reset();
    EXPECT_EQ(reset.reg(13), kStack);
    const struct {
        const char *name;
        std::initializer_list<unsigned> halfwords;
        unsigned r0;
        unsigned spMain, spProcess;
    } rows[] = {
        {"mov sp, r0", {0x4685}, 0x20000FF3, 0x20000FF0, 0xFFFFFFFC},
        {"add sp, r0", {0x4485}, 0x3, kStack, 0xFFFFFFFC},
        {"msr msp, r0", {0xF380, 0x8808}, 0x20000FF1, 0x20000FF0, 0xFFFFFFFC},
        {"msr psp, r0", {0xF380, 0x8809}, 0x20000FF2, kStack, 0x20000FF0},
    };
    for (const bool run : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (run ? " (run)" : " (step)"));
            CortexM m;
            m.code(row.halfwords);
            m.code({0xBF00, 0xBF00}, kCode + 4);
            m.r().setRegister(R::r0, row.r0);
            if (run)
                m.sim.runSteps(1);
            else
                m.stepTo(kCode + 2 * unsigned(row.halfwords.size()));
            EXPECT_EQ(m.reg(13), row.spMain);
            EXPECT_EQ(m.reg(R::sp_main), row.spMain);
            EXPECT_EQ(m.reg(R::sp_process), row.spProcess);
        }
    }
}

// A fault while stacking is a derived fault (STKERR) taken without a second frame, escalated
// where it cannot be taken; on the entry to HardFault itself it is that HardFault's, as
// qemu-system-arm's -d int reports the same images ("BusFault with BFSR.STKERR", then the
// pending exception 3 taken; CortexMQemu.StackingFaultOnHardFaultEntry compares them).
TEST(CortexMSimulator, StackingFaultsAreDerivedAndLockUpWhereNothingCanTakeThem)
{
    constexpr unsigned kStkErr = 1u << 12, kInvState = 1u << 17, kUndefInstr = 1u << 16;
    constexpr unsigned kForced = 1u << 30;
    const struct {
        const char *name;
        unsigned halfword;        // at kCode
        unsigned shcsr;           // fault enables
        bool stackFaults;         // the frame's words refused
        unsigned entered;         // IPSR afterwards, 0 for a lockup
        unsigned cfsr, hfsr;
        const char *lockup;
    } rows[] = {
        {"SVC, frame refused, BusFault disabled", 0xDF00, 0, true, 3, kStkErr, kForced, ""},
        {"SVC, frame refused, BusFault enabled", 0xDF00, 1u << 17, true, 5, kStkErr, 0, ""},
        {"UDF, frame refused: HardFault entry faults", 0xDE00, 0, true, 3, kUndefInstr | kStkErr, kForced, ""},
        {"UDF, frame refused, UsageFault and BusFault enabled", 0xDE00, (1u << 17) | (1u << 18), true,
         5, kUndefInstr | kStkErr, 0, ""},
        {"UDF, frame stored", 0xDE00, 0, false, 3, kUndefInstr, kForced, ""},
    };
    for (const bool run : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (run ? " (run)" : " (step)"));
            CortexM m;
            m.code({row.halfword, 0xBF00});
            m.ram.write(CM::SHCSR, row.shcsr, 4);
            m.ram.write(CM::SHPR1, 0x00402040u, 4); // BusFault preempts UsageFault and SVC
            m.ram.write(CM::SHPR2, 0x30000000u, 4);
            if (row.stackFaults) {
                m.sim.m_faultStart = kStack - 0x100;
                m.sim.m_faultEnd = kStack;
            }
            if (run)
                m.sim.runSteps(4);
            else
                m.sim.step();
            EXPECT_EQ(m.sim.m_lockup, row.lockup);
            EXPECT_EQ(m.word(CM::CFSR), row.cfsr);
            EXPECT_EQ(m.word(CM::HFSR), row.hfsr);
            if (row.entered) {
                EXPECT_EQ(m.reg(R::cpsr) & 0x1FF, row.entered);
                EXPECT_EQ(m.sim.m_exceptionDepth, 1u); // one entry, not one per stacked word
                EXPECT_EQ(m.reg(13), kStack - 0x20);
            } else {
                EXPECT_FALSE(m.sim.m_running);
            }
        }
    }
    // A locked-up core (a fault inside HardFault: a UDF in its handler) takes nothing more
    // until its reset.
    CortexM locked;
    locked.code({0xDE00});
    locked.handler(3, {0xDE00});
    locked.sim.step();
    locked.sim.step();
    ASSERT_FALSE(locked.sim.m_lockup.empty());
    const unsigned lockedIn = locked.reg(R::cpsr) & 0x1FF;
    locked.sim.executeException(14);
    EXPECT_EQ(locked.reg(R::cpsr) & 0x1FF, lockedIn);
    EXPECT_NE(lockedIn, 14u);
    locked.sim.reset();
    EXPECT_TRUE(locked.sim.m_lockup.empty());

    // Vectors with bit 0 clear: reset's first instruction takes INVSTATE, which escalates to
    // HardFault; HardFault's first instruction takes it again, inside HardFault: a lockup.
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "even vectors (run)" : "even vectors (step)");
        CortexM m;
        m.ram.write(4, kCode, 4);
        m.ram.write(12, kHandler + 0x30, 4);
        m.code({0xBF00, 0xBF00});
        m.handler(3, {0xBF00, 0xBF00});
        m.sim.reset();
        m.sim.m_running = true;
        if (run) {
            m.sim.runSteps(10);
        } else {
            for (int i = 0; i < 10 && m.sim.m_running; ++i)
                m.sim.step();
        }
        EXPECT_EQ(m.word(CM::CFSR), kInvState);
        EXPECT_EQ(m.word(CM::HFSR), kForced);
        EXPECT_EQ(m.word(kStack - 8), kCode); // the frame of the first INVSTATE
        EXPECT_EQ(m.sim.m_lockup, "core locked up at 0x00000430: fault during HardFault entry");
        EXPECT_FALSE(m.sim.m_running);
    }
    // A PC moved before the first instruction (a loader starting at the entry point) runs.
    CortexM moved;
    moved.ram.write(4, kCode, 4);
    moved.code({0xBF00, 0xBF00}, kCode + 0x20);
    moved.sim.reset();
    moved.sim.m_running = true;
    moved.r().setRegister(R::r15, kCode + 0x20);
    moved.sim.step();
    EXPECT_EQ(moved.reg(15), kCode + 0x22);
    EXPECT_EQ(moved.word(CM::CFSR), 0u);
}

} // namespace

namespace {

constexpr unsigned kNop = 0xBF00, kBxLr = 0x4770, kMovsR0One = 0x2001;
// MSR <SYSm>, r0.
constexpr unsigned kMsr = 0xF380;
constexpr unsigned msrR0(unsigned sysm) { return 0x8800 | sysm; }
constexpr unsigned kFaultmask = 19, kBasepriMax = 18;

unsigned ipsr(CortexM &m) { return m.reg(R::cpsr) & 0x1FF; }

// FAULTMASK is cleared by every exception return but NMI's, also when it was set before the
// exception and when the exception was HardFault.
TEST(CortexMSystemRegisters, FaultmaskClearedOnExceptionReturn)
{
    const struct {
        const char *name;
        unsigned number; // the exception whose handler sets FAULTMASK and returns
        unsigned kept;   // FAULTMASK after the return
    } rows[] = {
        {"SVCall", 11, 0},
        {"HardFault", 3, 0},
        {"PendSV", 14, 0},
        {"NMI", 2, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.code({row.number == 11 ? 0xDF00u : row.number == 3 ? 0xDE00u : kNop, kNop, kNop, kNop});
        m.handler(row.number, {kMovsR0One, kMsr, msrR0(kFaultmask), kBxLr});
        if (row.number == 14)
            m.sim.writeSystemWord(CM::ICSR, 1u << 28);
        if (row.number == 2)
            m.sim.writeSystemWord(CM::ICSR, 1u << 31);
        m.stepTo(kHandler + 0x10 * row.number + 6);
        ASSERT_EQ(ipsr(m), row.number);
        ASSERT_EQ(m.sim.getCFBPByte(16), 1u);
        m.sim.step(); // BX LR
        EXPECT_EQ(ipsr(m), 0u);
        EXPECT_EQ(m.sim.getCFBPByte(16), row.kept);
    }
}

// AIRCR.PRIGROUP splits the priority into group and subpriority: only a higher group
// priority preempts. SysTick active at 0x40, PendSV pended at 0x20.
TEST(CortexMSystemRegisters, PrigroupThroughAircr)
{
    const struct {
        const char *name;
        unsigned aircr;
        unsigned prigroup; // read back
        bool preempts;
    } rows[] = {
        {"PRIGROUP 0", 0x05FA0000u, 0, true},
        {"PRIGROUP 5: groups of bits 7:6", 0x05FA0500u, 5, true},
        {"PRIGROUP 6: group of bit 7 only", 0x05FA0600u, 6, false},
        {"PRIGROUP 7: no group bits", 0x05FA0700u, 7, false},
        {"without VECTKEY nothing changes", 0x00000700u, 0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.ram.write(CM::SHPR3, 0x40200000u, 4);
        m.sim.writeSystemWord(CM::AIRCR, row.aircr);
        EXPECT_EQ((m.word(CM::AIRCR) >> 8) & 7, row.prigroup);
        EXPECT_EQ(m.word(CM::AIRCR) >> 16, 0xFA05u);
        m.code({kNop, kNop});
        m.sim.executeException(15);
        m.handler(15, {kNop, kNop, kNop});
        m.sim.writeSystemWord(CM::ICSR, 1u << 28);
        m.sim.step();
        EXPECT_EQ(ipsr(m), row.preempts ? 14u : 15u);
    }
}

// The exclusive monitor is closed by exception entry: a STREX in a handler after an LDREX in
// the interrupted code fails and stores nothing.
TEST(CortexMSystemRegisters, ExclusiveMonitorClosedOnExceptionEntry)
{
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "PendSV between LDREX and STREX" : "no exception");
        CortexM m;
        m.ram.write(0x20000800, 0x11, 4);
        m.r().setRegister(R::r4, 0x20000800);
        m.r().setRegister(R::r5, 0x22);
        m.r().setRegister(R::r6, 0x66);
        // ldrex r3, [r4] ; strex r6, r5, [r4] (the handler's too)
        m.code({0xE854, 0x3F00, 0xE844, 0x5600, kNop});
        m.handler(14, {0xE844, 0x5600, kBxLr});
        if (interrupted)
            m.sim.writeSystemWord(CM::ICSR, 1u << 28);
        m.stepTo(interrupted ? kHandler + 0xE0 : kCode + 4); // LDREX, then PendSV's entry
        m.stepTo(interrupted ? kHandler + 0xE4 : kCode + 8); // STREX
        EXPECT_EQ(m.reg(6), interrupted ? 1u : 0u);
        EXPECT_EQ(m.word(0x20000800), interrupted ? 0x11u : 0x22u);
    }
}

// The 8-byte frame alignment (CCR.STKALIGN) and the stacked pad bit (xPSR bit 9) that lets the
// return undo the pad word.
TEST(CortexMSystemRegisters, FrameAlignmentAndStackedPadBit)
{
    const struct {
        const char *name;
        unsigned sp;
        bool stkAlign;
        unsigned frame;
        bool pad;
    } rows[] = {
        {"aligned SP", kStack, true, kStack - 0x20, false},
        {"SP 4 off, STKALIGN", kStack - 4, true, kStack - 0x28, true},
        {"SP 4 off, no STKALIGN", kStack - 4, false, kStack - 0x24, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        if (!row.stkAlign)
            m.sim.writeSystemWord(CM::CCR, 0);
        m.r().setRegister(R::r13, row.sp);
        m.r().setRegister(R::sp_main, row.sp);
        m.code({0xDF00, kNop});
        m.handler(11, {kBxLr});
        m.sim.step();
        EXPECT_EQ(m.reg(13), row.frame);
        EXPECT_EQ((m.word(row.frame + 28) >> 9) & 1, row.pad ? 1u : 0u);
        m.sim.step();
        EXPECT_EQ(m.reg(13), row.sp);
        EXPECT_EQ(m.reg(R::cpsr) & (1u << 9), 0u); // the pad bit is not part of the xPSR
    }
}

// SysTick's COUNTFLAG: set when the counter reaches 0, cleared by a read of SYST_CSR and by a
// write of SYST_CVR.
TEST(CortexMSystemRegisters, SysTickCountflag)
{
    const struct {
        const char *name;
        unsigned steps;
        bool readFirst, writeCvr;
        unsigned countflag;
    } rows[] = {
        {"before the counter reaches 0", 2, false, false, 0},
        {"after it reached 0", 8, false, false, 1},
        {"a read clears it", 8, true, false, 0},
        {"a CVR write clears it", 8, false, true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.code({kNop, kNop, kNop, kNop, kNop, kNop, kNop, kNop, kNop, kNop});
        m.sim.writeSystemWord(CM::SYST_RVR, 3);
        m.sim.writeSystemWord(CM::SYST_CVR, 0);
        m.sim.writeSystemWord(CM::SYST_CSR, 5); // enabled, processor clock, no interrupt
        for (unsigned i = 0; i < row.steps; ++i)
            m.sim.step();
        if (row.readFirst)
            m.sim.readSystemWord(CM::SYST_CSR);
        if (row.writeCvr)
            m.sim.writeSystemWord(CM::SYST_CVR, 0);
        EXPECT_EQ((m.sim.readSystemWord(CM::SYST_CSR) >> 16) & 1, row.countflag);
        EXPECT_EQ(m.sim.readSystemWord(CM::SYST_CSR) & 7, 5u);
    }
}

// An SVC that cannot be taken (masked, or not above the running handler's priority)
// escalates to HardFault with HFSR.FORCED.
TEST(CortexMSystemRegisters, SvcEscalation)
{
    const struct {
        const char *name;
        unsigned cfbp;
        unsigned active; // running handler, 0 for thread mode
        unsigned entered;
    } rows[] = {
        {"thread mode", 0, 0, 11},
        {"PRIMASK", 1, 0, 3},
        {"BASEPRI at SVC's priority", 0x80u << 8, 0, 3},
        {"BASEPRI below it", 0xC0u << 8, 0, 11},
        {"inside PendSV of higher priority", 0, 14, 3},
        {"inside SysTick of lower priority", 0, 15, 11},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.ram.write(CM::SHPR2, 0x80000000u, 4);
        m.ram.write(CM::SHPR3, 0xC0400000u, 4);
        m.code({0xDF00, kNop});
        if (row.active) {
            m.sim.executeException(row.active);
            m.handler(row.active, {0xDF00, kNop});
        }
        m.r().setRegister(R::cfbp, row.cfbp);
        m.sim.step();
        EXPECT_EQ(ipsr(m), row.entered);
        EXPECT_EQ(m.word(CM::HFSR), row.entered == 3 ? 1u << 30 : 0u);
    }
}

// ICSR's write-one-to-set and write-one-to-clear bits; zeros change nothing.
TEST(CortexMSystemRegisters, IcsrWrites)
{
    constexpr unsigned kPendSV = 1u << 28, kPendSt = 1u << 26, kNmi = 1u << 31;
    const struct {
        const char *name;
        unsigned before, write, after;
    } rows[] = {
        {"PENDSVSET", 0, kPendSV, kPendSV},
        {"PENDSTSET", 0, kPendSt, kPendSt},
        {"PENDSVCLR", kPendSV | kPendSt, 1u << 27, kPendSt},
        {"PENDSTCLR", kPendSV | kPendSt, 1u << 25, kPendSV},
        {"zeros keep both", kPendSV | kPendSt, 0, kPendSV | kPendSt},
        {"set wins over clear", 0, kPendSV | (1u << 27), kPendSV},
        {"NMIPENDSET", 0, kNmi, kNmi},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.r().setRegister(R::cfbp, 1); // PRIMASK: nothing is taken meanwhile but NMI
        m.sim.writeSystemWord(CM::ICSR, row.before);
        m.sim.writeSystemWord(CM::ICSR, row.write);
        EXPECT_EQ(m.word(CM::ICSR) & (kPendSV | kPendSt | kNmi), row.after);
    }
    // NMI is taken whatever PRIMASK says.
    CortexM m;
    m.code({kNop, kNop});
    m.r().setRegister(R::cfbp, 1);
    m.sim.writeSystemWord(CM::ICSR, kNmi);
    m.sim.step();
    EXPECT_EQ(ipsr(m), 2u);
    EXPECT_EQ(m.word(CM::ICSR) & kNmi, 0u);
}

// HFSR.FORCED: set by an escalated fault, not by a fault taken by its own handler; written
// one to clear.
TEST(CortexMSystemRegisters, HfsrForced)
{
    const struct {
        const char *name;
        unsigned shcsr;
        unsigned hfsr;
    } rows[] = {
        {"UsageFault disabled", 0, 1u << 30},
        {"UsageFault enabled", 1u << 18, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CortexM m;
        m.code({0xDE00});
        m.ram.write(CM::SHCSR, row.shcsr, 4);
        m.sim.step();
        EXPECT_EQ(m.word(CM::HFSR), row.hfsr);
        m.sim.writeSystemWord(CM::HFSR, 1u << 30);
        EXPECT_EQ(m.word(CM::HFSR), 0u);
    }
}

// BASEPRI_MAX only raises the priority: a non-zero value below BASEPRI, or any non-zero
// value while BASEPRI is 0.
TEST(CortexMSystemRegisters, BasepriMax)
{
    const struct {
        unsigned basepri, written, after;
    } rows[] = {
        {0, 0x40, 0x40}, {0x40, 0x20, 0x20}, {0x40, 0x60, 0x40}, {0x40, 0, 0x40}, {0x40, 0x40, 0x40},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "BASEPRI " << row.basepri << ", written " << row.written);
        CortexM m;
        m.r().setRegister(R::cfbp, row.basepri << 8);
        m.r().setRegister(R::r0, row.written);
        m.code({kMsr, msrR0(kBasepriMax), kNop});
        m.stepTo(kCode + 4);
        EXPECT_EQ(m.sim.getCFBPByte(8), row.after);
    }
}

// The reserved bytes of SHPR2 and SHPR3 read as zero; the priorities there read back.
TEST(CortexMSystemRegisters, ShprReservedBytesReadZero)
{
    CortexM m;
    m.sim.writeSystemWord(CM::SHPR2, 0xFFFFFFFFu);
    m.sim.writeSystemWord(CM::SHPR3, 0xFFFFFFFFu);
    EXPECT_EQ(m.word(CM::SHPR2), 0xFF000000u);
    EXPECT_EQ(m.word(CM::SHPR3), 0xFFFF00FFu);
    m.sim.systemSpaceWrite(CM::SHPR2 + 1, 0xAA, 1);
    EXPECT_EQ(m.word(CM::SHPR2), 0xFF000000u);
    CortexM m0(ARM::CortexM0);
    m0.sim.writeSystemWord(CM::SHPR3, 0xFFFFFFFFu);
    EXPECT_EQ(m0.word(CM::SHPR3), 0xFFFF0000u);
}

} // namespace
