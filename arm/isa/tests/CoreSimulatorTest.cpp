// The classic ARM core simulator: reset values, main ID register, exception entry, CP15 and
// CP14 rows, IRQ/FIQ delivery and the breakpoint pattern.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using R = ARMRegisters;

struct ArmMachine {
    ARMSimulatorRAM ram;
    SimulatorOverRAM<ARMSimulator> sim;
    explicit ArmMachine(ARM::ARMCoreType core = ARM::ARM926EJ_S)
        : sim(&ram, ARM::getArchOfCoreType(core), core)
    {
        sim.reset();
    }
    R &r() { return sim.registers(); }
    unsigned reg(unsigned n) { return r().getCurrentModeRegister(R::CurrentModeRegister(n)); }
    // ARM words at `at`; the PC is put there in the given CPSR (Supervisor by default).
    void arm(std::initializer_list<unsigned> words, unsigned at = 0x1000, unsigned cpsr = 0xD3)
    {
        unsigned a = at;
        for (unsigned w : words) {
            ram.write(a, w, 4);
            a += 4;
        }
        r().setRegister(R::cpsr, cpsr);
        r().setRegister(R::r15, at);
        sim.m_running = true;
    }
};

TEST(ARMCoreSimulator, ResetValues)
{
    ArmMachine m;
    for (unsigned n = 0; n < 15; ++n)
        EXPECT_EQ(m.r().getRegister(R::Register(n)), 0xCDCDCDCDu) << n;
    EXPECT_EQ(m.r().getRegister(R::r15), 0u);
    EXPECT_EQ(m.r().getRegister(R::cpsr), 0xD3u);
    EXPECT_EQ(m.r().getRegister(R::r14_irq), 0xCDCDCDCDu);
    EXPECT_FALSE(m.sim.m_running);
    EXPECT_EQ(m.sim.m_fpsid, 0x42811000u);
    EXPECT_EQ(m.sim.m_fpscr, 0u);
    EXPECT_EQ(m.sim.m_bkptMask, 0xFFFFFFFFu);
}

TEST(ARMCoreSimulator, MainIdRegisterByCoreType)
{
    const struct {
        ARM::ARMCoreType core;
        unsigned midr;
    } rows[] = {
        {ARM::ARM720T, 0x42807201}, {ARM::ARM920T, 0x42029201}, {ARM::ARM966E_S, 0x42059661},
        {ARM::ARM926EJ_S, 0x42059261}, {ARM::XScale, 0x42050001}, {ARM::CortexR4, 0},
        {ARM::ARM7TDMI, 0},
    };
    for (const auto &row : rows) {
        ArmMachine m(row.core);
        m.arm({0xEE100F10}); // MRC p15, 0, r0, c0, c0, 0
        m.sim.step();
        EXPECT_EQ(m.reg(0), row.midr) << ARM::coreTypeToString(row.core).toStdString();
    }
}

TEST(ARMCoreSimulator, SystemControlRows)
{
    // CRn 4, 11, 12 and 14 are undefined and leave the destination alone; the others read and
    // write the table by CRn and opc2 AND 3.
    for (unsigned crn = 0; crn < 16; ++crn) {
        ArmMachine m;
        m.sim.m_cp15[crn][1] = 0x1234;
        m.r().setRegister(R::r0, 0x55);
        m.arm({0xEE100F30 | crn << 16}); // MRC p15, 0, r0, cN, c0, 1
        m.sim.step();
        const bool undefined = crn == 4 || crn == 11 || crn == 12 || crn == 14;
        if (undefined) {
            EXPECT_EQ(m.r().getRegister(R::r0), 0x55u) << crn;
            EXPECT_EQ(m.r().getRegister(R::r15), 0x04u) << crn;
            EXPECT_EQ(m.r().getRegister(R::cpsr) & 0x1F, 0x1Bu) << crn;
            EXPECT_EQ(m.r().getRegister(R::r14_und), 0x1004u) << crn;
        } else {
            EXPECT_EQ(m.r().getRegister(R::r0), 0x1234u) << crn;
            EXPECT_EQ(m.r().getRegister(R::r15), 0x1004u) << crn;
        }
    }
    // opc2 5 reaches column 1; MCR writes.
    ArmMachine m;
    m.r().setRegister(R::r0, 0xA5A5);
    m.arm({0xEE010FB0}); // MCR p15, 0, r0, c1, c0, 5
    m.sim.step();
    EXPECT_EQ(m.sim.m_cp15[1][1], 0xA5A5u);
}

TEST(ARMCoreSimulator, DebugChannelRowsByArchitecture)
{
    {
        // v5TE: write the transmit word, then read the status.
        ArmMachine m(ARM::ARM926EJ_S);
        m.r().setRegister(R::r0, 0xCAFE);
        m.arm({0xEE010E10, 0xEE100E10}); // MCR p14,0,r0,c1,c0 ; MRC p14,0,r0,c0,c0
        m.sim.step();
        EXPECT_TRUE(m.sim.m_txFull);
        EXPECT_EQ(m.sim.m_txData, 0xCAFEu);
        m.sim.m_rxFull = true;
        m.sim.step();
        EXPECT_EQ(m.reg(0), 0x10000003u);
    }
    {
        // v5TE: receive word read clears the flag; an MCR to the status register is undefined.
        ArmMachine m(ARM::ARM926EJ_S);
        m.sim.m_rxData = 77;
        m.sim.m_rxFull = true;
        m.arm({0xEE110E10, 0xEE000E10}); // MRC p14,0,r0,c1,c0 ; MCR p14,0,r0,c0,c0
        m.sim.step();
        EXPECT_EQ(m.reg(0), 77u);
        EXPECT_FALSE(m.sim.m_rxFull);
        m.sim.step();
        EXPECT_EQ(m.r().getRegister(R::r15), 0x04u);
    }
    {
        // v7-A: status in c0,c1 with the full flags in bits 29 and 30; data in c0,c5.
        ArmMachine m(ARM::CortexA8);
        m.r().setRegister(R::r0, 0x99);
        m.arm({0xEE000E15, 0xEE100E11, 0xEE110E10}); // MCR c0,c5 ; MRC c0,c1 ; MRC c1,c0
        m.sim.step();
        EXPECT_TRUE(m.sim.m_txFull);
        EXPECT_EQ(m.sim.m_txData, 0x99u);
        m.sim.step();
        EXPECT_EQ(m.reg(0), 0x20000000u);
        m.sim.step(); // CRn 1 exists only on v4T/v5TE
        EXPECT_EQ(m.r().getRegister(R::r15), 0x04u);
    }
}

TEST(ARMCoreSimulator, ExceptionEntryTable)
{
    const struct {
        const char *name;
        unsigned word;
        unsigned vector, mode, lrSlot, lr;
    } rows[] = {
        {"undefined", 0xE7F000F0, 0x04, 0x1B, R::r14_und, 0x1004},
        {"swi", 0xEF000000, 0x08, 0x13, R::r14_svc, 0x1004},
    };
    for (const auto &row : rows) {
        ArmMachine m;
        m.arm({row.word}, 0x1000, 0x6000001F); // System mode, flags Z C, IRQ/FIQ enabled
        m.sim.step();
        EXPECT_EQ(m.r().getRegister(R::r15), row.vector) << row.name;
        // Mode, state and masks change; the condition flags stay.
        EXPECT_EQ(m.r().getRegister(R::cpsr), 0x60000080u | row.mode) << row.name;
        EXPECT_EQ(m.r().getRegister(R::Register(row.lrSlot)), row.lr) << row.name;
        EXPECT_EQ(m.r().getSPSR(R::OperatingMode(row.mode)), 0x6000001Fu) << row.name;
    }
    // Thumb undefined: LR is the address after the halfword, ARM state, F kept.
    ArmMachine m;
    m.ram.write(0x2000, 0xDE00, 2);
    m.r().setRegister(R::cpsr, 0x70); // User, F set, Thumb
    m.r().setRegister(R::r15, 0x2000);
    m.sim.step();
    EXPECT_EQ(m.r().getRegister(R::r14_und), 0x2002u);
    EXPECT_EQ(m.r().getRegister(R::cpsr), 0xDBu);
    // Aborts: a failed fetch enters the prefetch abort, a failed data access the data abort.
    ArmMachine p;
    p.sim.m_faultStart = 0x3000;
    p.sim.m_faultEnd = 0x4000;
    p.arm({}, 0x3000);
    p.sim.step();
    EXPECT_EQ(p.r().getRegister(R::r15), 0x0Cu);
    EXPECT_EQ(p.r().getRegister(R::r14_abt), 0x3004u);
    ArmMachine d;
    d.sim.m_faultStart = 0x3000;
    d.sim.m_faultEnd = 0x4000;
    d.r().setRegister(R::r1, 0x3000);
    d.arm({0xE5910000}); // LDR r0, [r1]
    d.sim.step();
    EXPECT_EQ(d.r().getRegister(R::r15), 0x10u);
    EXPECT_EQ(d.r().getRegister(R::r14_abt), 0x1008u);
    EXPECT_EQ(d.r().getRegister(R::cpsr) & 0x1F, 0x17u);
}

TEST(ARMCoreSimulator, VectorCatchStopsWithTheVectorBit)
{
    ArmMachine m;
    m.sim.m_vectorCatch = 1u << 2;
    m.arm({0xEF000000});
    m.sim.step();
    EXPECT_FALSE(m.sim.m_running);
    EXPECT_EQ(m.sim.m_stopReason, 1u << 2);
    EXPECT_EQ(ARMSimulator::vectorCatchBit(ARM::FIQVector), 7u);
    EXPECT_EQ(ARMSimulator::vectorCatchBit(0x14), 0u);
}

TEST(ARMCoreSimulator, VectorCatchBitOfEveryVector)
{
    const struct {
        ARM::ExceptionVectors vector;
        unsigned bit;
    } rows[] = {
        {ARM::ResetVector, 0},        {ARM::UndefinedInstructionVector, 1},
        {ARM::SoftwareInterruptVector, 2}, {ARM::PrefetchAbortVector, 3},
        {ARM::DataAbortVector, 4},    {ARM::IRQVector, 6},
        {ARM::FIQVector, 7},
    };
    for (const auto &row : rows) {
        ArmMachine m;
        m.arm({0xE1A00000}, 0x1000, 0x1F); // System mode, interrupts enabled
        m.sim.m_vectorCatch = 0xFFFFFFFF;
        m.sim.raiseException(row.vector, false);
        EXPECT_FALSE(m.sim.m_running) << row.bit;
        EXPECT_EQ(m.sim.m_stopReason, 1u << row.bit) << row.bit;
        EXPECT_EQ(m.r().getRegister(R::r15), unsigned(row.vector)) << row.bit;
    }
    // A masked IRQ is neither entered nor caught.
    ArmMachine m;
    m.arm({0xE1A00000}, 0x1000, 0x9F);
    m.sim.m_vectorCatch = 0xFFFFFFFF;
    m.sim.raiseException(ARM::IRQVector, false);
    EXPECT_TRUE(m.sim.m_running);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1000u);
}

TEST(ARMCoreSimulator, MaskedInterruptStaysPendingUntilUnmasked)
{
    ArmMachine m;
    // MOV r0,r0 ; MSR CPSR_c, #0x13 (unmask in Supervisor) ; MOV r0,r0
    m.arm({0xE1A00000, 0xE321F013, 0xE1A00000}, 0x1000, 0xD3);
    int polls = 0;
    m.sim.m_poll = [&](unsigned) { return polls++ == 0 ? 1 : 0; };
    m.sim.step(); // raised while masked: nothing happens, the request is kept
    EXPECT_TRUE(m.sim.m_irqPending);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1004u);
    m.sim.step(); // unmasks
    m.sim.step(); // taken now, then the handler's first instruction runs
    EXPECT_FALSE(m.sim.m_irqPending);
    EXPECT_EQ(m.r().getRegister(R::r14_irq), 0x100Cu);
    EXPECT_EQ(m.r().getRegister(R::cpsr) & 0xFF, 0x92u);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1Cu); // the IRQ vector's word was executed
}

TEST(ARMCoreSimulator, InterruptWaitsForTheSecondHalfOfA32BitThumbInstruction)
{
    // Thumb state on a Thumb-2 core: ADD.W r0, r0, #1 ; NOP. An IRQ requested while the
    // first half is pending is taken after the instruction has completed, and returns to the
    // instruction after it.
    ArmMachine m(ARM::CortexA8);
    m.ram.write(0x1000, 0xF100, 2);
    m.ram.write(0x1002, 0x0001, 2);
    m.ram.write(0x1004, 0xBF00, 2);
    m.ram.write(0x18, 0xE25EF004, 4); // IRQ handler: SUBS pc, lr, #4
    m.r().setRegister(R::r0, 0);
    m.r().setRegister(R::cpsr, 0x33); // Supervisor, Thumb, IRQ and FIQ enabled
    m.r().setRegister(R::r15, 0x1000);
    m.sim.m_running = true;
    int polls = 0;
    m.sim.m_poll = [&](unsigned) { return polls++ == 1 ? 1 : 0; };
    m.sim.step(); // first half
    EXPECT_TRUE(m.sim.m_thumb32Pending);
    m.sim.step(); // second half: the instruction completes, no poll
    EXPECT_FALSE(m.sim.m_thumb32Pending);
    EXPECT_EQ(m.reg(0), 1u);
    EXPECT_EQ(polls, 1);
    m.sim.step(); // the IRQ is taken and its handler returns
    EXPECT_EQ(m.r().getRegister(R::r14_irq), 0x1008u);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1004u);
    EXPECT_EQ(m.r().getRegister(R::cpsr), 0x33u);
    m.sim.step(); // the NOP
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1006u);
    EXPECT_EQ(m.reg(0), 1u);
    EXPECT_EQ(m.sim.m_cycleCount, 3u);
}

TEST(ARMCoreSimulator, FiqWinsAndIrqIsTakenAfterwards)
{
    ArmMachine m;
    m.arm({0xE1A00000}, 0x1000, 0x13);
    m.ram.write(0x1C, 0xE25EF004, 4); // FIQ handler: SUBS pc, lr, #4
    m.sim.m_irqPending = true;
    m.sim.m_fiqPending = true;
    m.sim.step();
    EXPECT_EQ(m.r().getRegister(R::r14_fiq), 0x1004u);
    EXPECT_TRUE(m.sim.m_irqPending); // IRQs are masked by the FIQ entry: kept
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1000u); // returned from the FIQ
    m.sim.step();
    EXPECT_FALSE(m.sim.m_irqPending);
    EXPECT_EQ(m.r().getRegister(R::cpsr) & 0x1F, 0x12u);
}

TEST(ARMCoreSimulator, BreakpointPattern)
{
    ArmMachine m;
    m.ram.write(0x2000, 0xDFFF, 2);
    m.r().setRegister(R::cpsr, 0x33);
    m.r().setRegister(R::r15, 0x2000);
    m.sim.m_running = true;
    m.sim.step();
    EXPECT_FALSE(m.sim.m_running);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x2000u);
    EXPECT_EQ(m.sim.m_cycleCount, 0u);

    // All don't-care bits set: the match is off and 0xDFFF is an SVC again.
    m.sim.setInstructionExecuteBkpt(0, 0, 0xFFFFFFFF);
    m.sim.m_running = true;
    m.sim.step();
    EXPECT_EQ(m.r().getRegister(R::r15), 0x08u);
}

TEST(ARMCoreSimulator, UnalignedTrapFollowsControlBitA)
{
    ArmMachine m;
    m.arm({0xE1A00000});
    m.sim.step();
    EXPECT_FALSE(m.sim.trapOnUnaligned());
    EXPECT_EQ(m.r().getRegister(R::r15), 0x1004u);
    m.sim.m_cp15[1][0] = 2;
    EXPECT_TRUE(m.sim.trapOnUnaligned());
    EXPECT_EQ(m.r().getRegister(R::r14_abt), 0x1008u);
    EXPECT_EQ(m.r().getRegister(R::r15), 0x10u);
}

TEST(ARMCoreSimulator, VfpThroughCoprocessorInstructions)
{
    // VMOV s1, r1 ; VMOV s2, r2 ; VADD.F32 s0, s1, s2 ; VMOV r0, s0 ; VMOV.32 d17[1], r0
    ArmMachine m(ARM::CortexA8);
    m.r().setRegister(R::r1, 0x3FC00000); // 1.5
    m.r().setRegister(R::r2, 0x40200000); // 2.5
    m.arm({0xEE001A90, 0xEE012A10, 0xEE300A81, 0xEE100A10, 0xEE210B90});
    for (int i = 0; i < 5; ++i)
        m.sim.step();
    EXPECT_EQ(m.reg(0), 0x40800000u); // 4.0
    EXPECT_EQ(m.sim.m_vfpRegisters[35], 0x40800000u);
}

} // namespace

// SWI and undefined instructions are executed instructions: counted and traced like the others
// before their exception is entered.
TEST(ARMCoreSimulator, SwiAndUndefinedAreCountedAndTraced)
{
    for (unsigned word : {0xEF000011u /* SWI */, 0xE7F000F0u /* UDF */}) {
        ArmMachine m(ARM::ARM7TDMI);
        m.sim.m_countEnabled = true;
        m.sim.m_traceEnabled = true;
        m.arm({0xE1A00000, word}); // NOP ; the exception instruction
        m.sim.step();
        m.sim.step();
        EXPECT_EQ(m.sim.m_cycleCount, 2u) << std::hex << word;
        ASSERT_EQ(m.sim.m_trace.size(), 2) << std::hex << word;
        EXPECT_EQ(m.sim.m_trace.at(1), 0x1004u) << std::hex << word;
    }
}

// ARMv7 reads the execution state bits of the CPSR (IT, J, T) as zero through MRS.
TEST(ARMCoreSimulator, MrsOfTheCpsrHidesExecutionStateOnArmV7)
{
    for (ARM::ARMCoreType core : {ARM::CortexA8, ARM::CortexR4}) {
        ArmMachine m(core);
        // Thumb state: MRS r0, APSR (F3EF 8000).
        m.ram.write(0x1000, 0xF3EF, 2);
        m.ram.write(0x1002, 0x8000, 2);
        m.r().setRegister(R::cpsr, 0x600000F3u);
        m.r().setRegister(R::r15, 0x1000);
        m.sim.m_running = true;
        m.sim.step();
        m.sim.step();
        EXPECT_EQ(m.reg(0), 0x600000D3u) << core;
    }
}

// The core simulators read plain RAM inline while no range faults; with a fault range far
// from the program they go through the memory layer's reads, as before. Both ways must give
// the same state after every step: self-modifying code (a store to the very next instruction
// is not seen until a jump back), 32-bit Thumb instructions, an unaligned load on v7-M.
template <class Core>
void expectSameStepsThroughTheLayer(ARM::ARMInstructionSetArchitecture architecture,
                                    ARM::ARMCoreType core, const std::vector<unsigned> &halfwords,
                                    bool thumb, unsigned steps)
{
    ARMSimulatorRAM ramDirect, ramLayer;
    SimulatorOverRAM<Core> direct(&ramDirect, architecture, core);
    SimulatorOverRAM<Core> layer(&ramLayer, architecture, core);
    layer.m_faultStart = 0xF0000000u;
    layer.m_faultEnd = 0xF0000004u;
    for (ARMSimulatorRAM *ram : {&ramDirect, &ramLayer}) {
        ram->write(0, 0x8000, 4);   // Cortex-M: initial SP
        ram->write(4, 0x1001, 4);   // and reset vector
        unsigned at = 0x1000;
        for (unsigned h : halfwords) {
            ram->write(at, h, 2);
            at += 2;
        }
    }
    for (SimulatorOverRAM<Core> *sim : {&direct, &layer}) {
        sim->reset();
        R &r = sim->registers();
        if (ARM::isARMnotCM(architecture)) {
            r.setRegister(R::cpsr, thumb ? 0xF3 : 0xD3);
            r.setRegister(R::r15, 0x1000);
        }
        for (unsigned n = 0; n < 8; ++n)
            r.setRegister(R::Register(n), 0);
        r.setRegister(R::r1, thumb ? 0x2001 : 0xE3A00001); // the rewritten instruction
        r.setRegister(R::r2, thumb ? 0x1002 : 0x1004);     // where it goes
        r.setRegister(R::r5, 0x4001);                       // an unaligned address
        sim->m_running = true;
    }
    for (unsigned i = 0; i < steps && direct.m_running; ++i) {
        direct.step();
        layer.step();
        for (unsigned n = 0; n < R::numberOfRegisterSlots; ++n)
            ASSERT_EQ(direct.registers().getRegister(R::Register(n)),
                      layer.registers().getRegister(R::Register(n)))
                << "register " << n << " after step " << i;
        ASSERT_EQ(direct.m_cycleCount, layer.m_cycleCount) << i;
        ASSERT_EQ(direct.m_thumb32Pending, layer.m_thumb32Pending) << i;
        ASSERT_EQ(direct.m_running, layer.m_running) << i;
    }
    EXPECT_GT(direct.m_cycleCount, 8u);
    EXPECT_EQ(direct.registers().getRegister(R::r3), 3u); // the loop ran to its end
}

TEST(CoreSimulatorDirectPaths, StepThroughTheLayerAndDirectlyAlike)
{
    // ARM: STR r1,[r2] ; MOV r0,#2 (rewritten to MOV r0,#1, seen only after the jump back) ;
    // ADD r3,r3,#1 ; CMP r3,#3 ; BNE 0x1004 ; LDR r4,[r5] ; B .
    const std::vector<unsigned> arm = {0x1000, 0xE582, 0x0002, 0xE3A0, 0x3001, 0xE283,
                                       0x0003, 0xE353, 0xFFFB, 0x1AFF, 0x4000, 0xE595,
                                       0xFFFE, 0xEAFF};
    expectSameStepsThroughTheLayer<ARMSimulator>(ARM::v5TE, ARM::ARM926EJ_S, arm, false, 40);
    // Thumb-2: MOVW r0,#2 whose second half STRH r1,[r2] rewrites to #1 ; STRH r1,[r2] ;
    // ADDS r3,#1 ; CMP r3,#3 ; BNE 0x1000 ; LDR r4,[r5] (unaligned) ; B .
    const std::vector<unsigned> thumb = {0xF240, 0x0002, 0x8011, 0x3301, 0x2B03, 0xD1F9,
                                         0x682C, 0xE7FE};
    expectSameStepsThroughTheLayer<ARMSimulator>(ARM::v7A, ARM::CortexA8, thumb, true, 60);
    expectSameStepsThroughTheLayer<CM3Simulator>(ARM::v7M, ARM::CortexM3, thumb, true, 60);
}

namespace {

// The exclusive monitor is closed by exception entry: a STREX in the IRQ handler after an
// LDREX in the interrupted code fails and stores nothing.
TEST(ARMCoreSimulator, ExclusiveMonitorClosedOnExceptionEntry)
{
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "IRQ between LDREX and STREX" : "no exception");
        ArmMachine m;
        m.ram.write(0x2000, 0x11, 4);
        m.ram.write(0x18, 0xE1802F91, 4); // the IRQ vector: strex r2, r1, [r0]
        // ldrex r3, [r0] ; strex r2, r1, [r0] in Supervisor mode, IRQs unmasked
        m.arm({0xE1903F9F, 0xE1802F91}, 0x1000, 0x13);
        m.r().setCurrentModeRegister(R::CurrentModeRegister(0), 0x2000);
        m.r().setCurrentModeRegister(R::CurrentModeRegister(1), 0x22);
        m.sim.step();
        if (interrupted)
            m.sim.m_irqPending = true;
        m.sim.step(); // the IRQ's entry and its first instruction, or the STREX
        EXPECT_EQ(m.reg(2), interrupted ? 1u : 0u);
        EXPECT_EQ(m.ram.read(0x2000, 4), interrupted ? 0x11u : 0x22u);
    }
}

} // namespace
