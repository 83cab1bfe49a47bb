// Instruction semantics of the simulator core: shifter, flags, conditions, IT blocks, PC reads,
// interworking loads, divide, the dual multiply Q flag, prefetch, trace and counts.
#include "arm/isa/sim/ARMProgramSimulator.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr unsigned N = 1u << 31, Z = 1u << 30, C = 1u << 29, V = 1u << 28, Q = 1u << 27;

// One simulator over its own RAM; code is placed at 0x1000.
struct Machine {
    ARMSimulatorRAM ram;
    ARMProgramSimulator sim;
    explicit Machine(ARM::ARMInstructionSetArchitecture a = ARM::v7A,
                     ARM::ARMCoreType c = ARM::CortexA8)
        : sim(a, c, &ram)
    {
    }
    ARMRegisters &r() { return sim.registers(); }
    unsigned reg(unsigned n)
    {
        return r().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n));
    }
    void set(unsigned n, unsigned v)
    {
        r().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), v);
    }
    unsigned flags() { return r().getRegister(ARMRegisters::cpsr) & 0xF8000000u; }
    void setFlags(unsigned f)
    {
        const unsigned p = r().getRegister(ARMRegisters::cpsr);
        r().setRegister(ARMRegisters::cpsr, (p & 0x07FFFFFFu) | f);
    }
    // ARM words at 0x1000, ready to run.
    void arm(std::initializer_list<unsigned> words, unsigned at = 0x1000)
    {
        unsigned a = at;
        for (unsigned w : words) {
            ram.write(a, w, 4);
            a += 4;
        }
        sim.start(at, 0x8000);
    }
    // Thumb halfwords at 0x1000 (32-bit instructions as two halfwords, first first).
    void thumb(std::initializer_list<unsigned> halfwords, unsigned at = 0x1000)
    {
        unsigned a = at;
        for (unsigned h : halfwords) {
            ram.write(a, h, 2);
            a += 2;
        }
        sim.start(at | 1, 0x8000);
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            sim.stepInstruction();
    }
};

// ---- Barrel shifter ----------------------------------------------------------------------

struct ShiftRow {
    unsigned type, amount, value, carryIn, result, carryOut;
};

TEST(SimulatorShifter, ImmediateShiftsAsMovs)
{
    // MOVS r0, r1, <type> #amount: amount 0 of LSR/ASR means 32, of ROR means RRX.
    const ShiftRow rows[] = {
        {0, 0, 0x80000001, 1, 0x80000001, 1}, // LSL #0: value and carry unchanged
        {0, 0, 0x80000001, 0, 0x80000001, 0},
        {0, 1, 0x80000001, 0, 0x00000002, 1},
        {0, 31, 0x00000003, 0, 0x80000000, 1},
        {1, 0, 0x80000000, 0, 0x00000000, 1}, // LSR #32
        {1, 0, 0x7FFFFFFF, 1, 0x00000000, 0},
        {1, 4, 0x000000F8, 0, 0x0000000F, 1},
        {2, 0, 0x80000000, 0, 0xFFFFFFFF, 1}, // ASR #32
        {2, 0, 0x7FFFFFFF, 1, 0x00000000, 0},
        {2, 4, 0x80000008, 0, 0xF8000000, 1},
        {3, 0, 0x00000001, 1, 0x80000000, 1}, // RRX takes the old C into bit 31
        {3, 0, 0x00000002, 0, 0x00000001, 0},
        {3, 8, 0x000000FF, 0, 0xFF000000, 1},
    };
    for (const auto &row : rows) {
        Machine m;
        m.arm({0xE1B00001u | row.amount << 7 | row.type << 5});
        m.set(1, row.value);
        m.setFlags(row.carryIn ? C : 0);
        m.step();
        EXPECT_EQ(m.reg(0), row.result) << "type " << row.type << " #" << row.amount;
        EXPECT_EQ((m.flags() & C) != 0, row.carryOut != 0) << "type " << row.type << " #" << row.amount;
    }
}

TEST(SimulatorShifter, RegisterShiftsAsMovs)
{
    // MOVS r0, r1, <type> r2: only bits 7:0 of r2 count.
    const ShiftRow rows[] = {
        {0, 0, 0x80000001, 1, 0x80000001, 1}, // by 0: value and carry unchanged
        {0, 0x100, 0x80000001, 0, 0x80000001, 0},
        {0, 32, 0x00000001, 0, 0x00000000, 1}, // LSL by 32: carry bit 0
        {0, 33, 0xFFFFFFFF, 1, 0x00000000, 0}, // LSL by 33: carry 0
        {1, 32, 0x80000000, 0, 0x00000000, 1},
        {1, 33, 0x80000000, 1, 0x00000000, 0},
        {2, 40, 0x80000000, 0, 0xFFFFFFFF, 1}, // ASR by 32 or more fills with bit 31
        {3, 32, 0x80000001, 0, 0x80000001, 1}, // ROR by 32: unchanged, carry bit 31
        {3, 36, 0x0000001F, 0, 0xF0000001, 1},
    };
    for (const auto &row : rows) {
        Machine m;
        m.arm({0xE1B00211u | row.type << 5});
        m.set(1, row.value);
        m.set(2, row.amount);
        m.setFlags(row.carryIn ? C : 0);
        m.step();
        EXPECT_EQ(m.reg(0), row.result) << "type " << row.type << " by " << row.amount;
        EXPECT_EQ((m.flags() & C) != 0, row.carryOut != 0) << "type " << row.type << " by " << row.amount;
    }
}

// ---- Flags ---------------------------------------------------------------------------------

TEST(SimulatorFlags, ArithmeticAndLogicalResults)
{
    struct Row {
        const char *what;
        unsigned opcode, a, b, flagsIn, result, flagsOut;
    };
    // <op>S r0, r1, r2 with r1 = a, r2 = b.
    const Row rows[] = {
        {"ADDS overflow", 0xE0910002, 0x7FFFFFFF, 1, 0, 0x80000000, N | V},
        {"ADDS carry", 0xE0910002, 0xFFFFFFFF, 1, 0, 0, Z | C},
        {"SUBS 0 - 0", 0xE0510002, 0, 0, 0, 0, Z | C},
        {"SUBS borrow", 0xE0510002, 0, 1, 0, 0xFFFFFFFF, N},
        {"SUBS overflow", 0xE0510002, 0x80000000, 1, 0, 0x7FFFFFFF, C | V},
        {"ADCS with carry in", 0xE0B10002, 0xFFFFFFFF, 0, C, 0, Z | C},
        {"SBCS without carry in", 0xE0D10002, 0, 0, 0, 0xFFFFFFFF, N},
        {"RSBS", 0xE0710002, 1, 0, 0, 0xFFFFFFFF, N},
        {"RSCS", 0xE0F10002, 0, 5, 0, 4, C},
        {"ANDS keeps V", 0xE0110002, 0xF0, 0x0F, V, 0, Z | V},
        {"EORS", 0xE0310002, 0x80000000, 0, 0, 0x80000000, N},
    };
    for (const auto &row : rows) {
        Machine m;
        m.arm({row.opcode});
        m.set(1, row.a);
        m.set(2, row.b);
        m.setFlags(row.flagsIn);
        m.step();
        EXPECT_EQ(m.reg(0), row.result) << row.what;
        EXPECT_EQ(m.flags() & 0xF0000000u, row.flagsOut) << row.what;
    }
}

TEST(SimulatorFlags, ConditionsAndConditionFifteen)
{
    static const char *const kNames[15] = {"EQ", "NE", "CS", "LO", "MI", "PL", "VS", "VC",
                                           "HI", "LS", "GE", "LT", "GT", "LE", "AL"};
    struct Row {
        unsigned flags;
        const char *passing;
    };
    const Row rows[] = {
        {0, "NE LO PL VC LS GE GT AL"},
        {Z, "EQ LO PL VC LS GE LE AL"},
        {C, "NE CS PL VC HI GE GT AL"},
        {N, "NE LO MI VC LS LT LE AL"},
        {N | V, "NE LO MI VS LS GE GT AL"},
    };
    for (const auto &row : rows) {
        Machine m;
        m.setFlags(row.flags);
        std::string passing;
        for (unsigned c = 0; c < 15; ++c)
            if (m.sim.conditionPassed(c))
                passing += std::string(passing.empty() ? "" : " ") + kNames[c];
        EXPECT_EQ(passing, row.passing) << "flags " << std::hex << row.flags;
    }
    Machine v5(ARM::v5TE, ARM::ARM926EJ_S), v7;
    EXPECT_TRUE(v5.sim.conditionPassed(15));
    EXPECT_FALSE(v7.sim.conditionPassed(15));
}

// ---- IT blocks -----------------------------------------------------------------------------

TEST(SimulatorIT, StateAdvancesAndSixteenBitFlagsAreSuppressed)
{
    Machine m;
    // ITT EQ; ADDS r0, r0, #1 (16-bit: no flags inside IT); CMP r0, #1 (flags always); then
    // ADDS outside the block sets them again.
    m.thumb({0xBF04, 0x3001, 0x2801, 0x3001});
    m.setFlags(Z);
    m.set(0, 0);
    m.step(); // IT
    EXPECT_NE(m.r().getRegister(ARMRegisters::cpsr) & 0x0600FC00u, 0u);
    m.step(); // ADDS inside: r0 = 1, flags unchanged
    EXPECT_EQ(m.reg(0), 1u);
    EXPECT_TRUE(m.sim.m_inITBlock);
    EXPECT_EQ(m.flags() & 0xF0000000u, Z);
    m.step(); // CMP r0, #1 inside: Z and C set
    EXPECT_EQ(m.flags() & 0xF0000000u, Z | C);
    EXPECT_EQ(m.r().getRegister(ARMRegisters::cpsr) & 0x0600FC00u, 0u); // block over
    m.step(); // ADDS outside: r0 = 2 and flags
    EXPECT_FALSE(m.sim.m_inITBlock);
    EXPECT_EQ(m.reg(0), 2u);
    EXPECT_EQ(m.flags() & 0xF0000000u, 0u);
}

TEST(SimulatorIT, FailedConditionSkipsBothHalvesOfAWideInstruction)
{
    Machine m;
    // IT NE; MOVW r0, #0x1234 (32-bit); MOVS r1, #7.
    m.thumb({0xBF18, 0xF241, 0x2034, 0x2107});
    m.setFlags(Z);
    m.set(0, 0xAAAA);
    m.step(3);
    EXPECT_EQ(m.reg(0), 0xAAAAu);
    EXPECT_EQ(m.reg(1), 7u);
    EXPECT_EQ(m.sim.m_cycleCount, 3u);
}

// ---- Register 15 and branches -----------------------------------------------------------------

// r8..r12 are banked in FIQ mode only: the FIQ slots change there, the user slots elsewhere,
// in ARM state and in a Thumb-2 loop that runs from the decode cache.
TEST(SimulatorRegisters, FIQModeAloneBanksR8ToR12)
{
    using R = ARMRegisters;
    struct Row {
        unsigned mode;
        bool fiq;
    };
    for (const Row row : {Row{0x11, true}, Row{0x13, false}, Row{0x1F, false}}) {
        SCOPED_TRACE(row.mode);
        Machine t;
        // loop: ADD.W r8, r8, #1; ADD.W r12, r12, r9; SUBS r0, #1; BNE loop; BKPT
        t.thumb({0xF108, 0x0801, 0xEB0C, 0x0C09, 0x3801, 0xD1F9, 0xBE00});
        t.r().setRegister(R::cpsr, 0xC0 | 0x20 | row.mode);
        for (unsigned n = 8; n <= 12; ++n) {
            t.r().setRegister(R::Register(n), 100 + n);
            t.r().setRegister(R::Register(R::r8_fiq + n - 8), 200 + n);
        }
        t.set(0, 50);
        t.sim.run(1000);
        ASSERT_EQ(t.sim.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint);
        const unsigned changed = row.fiq ? 200 : 100, kept = row.fiq ? 100 : 200;
        const R::Register r8 = row.fiq ? R::r8_fiq : R::r8, r12 = row.fiq ? R::r12_fiq : R::r12;
        const R::Register otherR8 = row.fiq ? R::r8 : R::r8_fiq;
        const R::Register otherR12 = row.fiq ? R::r12 : R::r12_fiq;
        EXPECT_EQ(t.r().getRegister(r8), changed + 8 + 50);
        EXPECT_EQ(t.r().getRegister(r12), changed + 12 + 50 * (changed + 9));
        EXPECT_EQ(t.r().getRegister(otherR8), kept + 8);
        EXPECT_EQ(t.r().getRegister(otherR12), kept + 12);

        Machine a;
        a.arm({0xE1A0900A, 0xE2888001}); // MOV r9, r10; ADD r8, r8, #1
        a.r().setRegister(R::cpsr, 0xC0 | row.mode);
        for (unsigned n = 8; n <= 12; ++n) {
            a.r().setRegister(R::Register(n), 100 + n);
            a.r().setRegister(R::Register(R::r8_fiq + n - 8), 200 + n);
        }
        a.step(2);
        EXPECT_EQ(a.r().getRegister(row.fiq ? R::r9_fiq : R::r9), changed + 10);
        EXPECT_EQ(a.r().getRegister(row.fiq ? R::r8_fiq : R::r8), changed + 9);
        EXPECT_EQ(a.r().getRegister(row.fiq ? R::r9 : R::r9_fiq), kept + 9);
        EXPECT_EQ(a.r().getRegister(row.fiq ? R::r8 : R::r8_fiq), kept + 8);
    }
}

TEST(SimulatorPC, ReadsOfRegister15)
{
    Machine a;
    a.arm({0xE1A0000F}); // MOV r0, pc
    a.step();
    EXPECT_EQ(a.reg(0), 0x1008u);

    Machine t(ARM::v7M, ARM::CortexM3);
    t.thumb({0x4678}); // MOV r0, pc
    t.step();
    EXPECT_EQ(t.reg(0), 0x1004u);

    Machine w(ARM::v7M, ARM::CortexM3);
    w.thumb({0xBF00, 0xF20F, 0x0000}); // NOP; ADDW r0, pc, #0 at 0x1002
    w.step(2);
    EXPECT_EQ(w.reg(0), 0x1004u);
}

TEST(SimulatorPC, BranchesAndLinks)
{
    Machine bl;
    bl.arm({0xEBFFFFFE}); // BL to itself
    bl.step();
    EXPECT_EQ(bl.reg(15), 0x1000u);
    EXPECT_EQ(bl.reg(14), 0x1004u);

    Machine blx;
    blx.arm({0xFB000000}); // BLX with H set, imm24 0
    blx.step();
    EXPECT_EQ(blx.reg(15), 0x100Au);
    EXPECT_EQ(blx.reg(14), 0x1004u);
    EXPECT_TRUE(blx.r().inThumbState());

    Machine t(ARM::v5TE, ARM::ARM926EJ_S);
    t.thumb({0xF000, 0xF810}); // BL prefix 0, suffix 0x10
    t.step();
    EXPECT_EQ(t.reg(15), 0x1024u);
    EXPECT_EQ(t.reg(14), 0x1005u);
    EXPECT_EQ(t.sim.m_cycleCount, 1u);
}

// ---- Loads into the PC interwork on every classic architecture from v5TE -------------------

TEST(SimulatorInterworking, LoadedPCSelectsTheStateFromV5TEOn)
{
    struct Row {
        ARM::ARMInstructionSetArchitecture arch;
        ARM::ARMCoreType core;
        unsigned pc;
        bool thumb;
    };
    const Row rows[] = {
        {ARM::v4T, ARM::ARM7TDMI, 0x8000, false},     // aligned, state unchanged
        {ARM::v5TE, ARM::ARM926EJ_S, 0x8000, true},
        {ARM::v6, ARM::ARM1136J_S, 0x8000, true},
        {ARM::v6T2, ARM::unknownCoreType, 0x8000, true},
        {ARM::v7R, ARM::CortexR4, 0x8000, true},
        {ARM::v7A, ARM::CortexA8, 0x8000, true},
    };
    for (const auto &row : rows) {
        // LDR pc, [r0] and LDMIA r0, {pc}, both of the word 0x8001.
        for (unsigned opcode : {0xE590F000u, 0xE8908000u}) {
            Machine m(row.arch, row.core);
            m.arm({opcode});
            m.ram.write(0x4000, 0x8001, 4);
            m.set(0, 0x4000);
            m.step();
            EXPECT_EQ(m.reg(15), row.pc) << ARM::archToString(row.arch).toStdString();
            EXPECT_EQ(m.r().inThumbState(), row.thumb) << ARM::archToString(row.arch).toStdString();
        }
    }
    // Thumb POP {pc}: v7-M clears bit 0 and stays in Thumb state; v5TE takes the state from it.
    Machine m(ARM::v7M, ARM::CortexM3);
    m.thumb({0xBD00});
    m.ram.write(0x8000, 0x2001, 4);
    m.step();
    EXPECT_EQ(m.reg(15), 0x2000u);
    Machine v5(ARM::v5TE, ARM::ARM926EJ_S);
    v5.thumb({0xBD00});
    v5.ram.write(0x8000, 0x2000, 4);
    v5.step();
    EXPECT_EQ(v5.reg(15), 0x2000u);
    EXPECT_FALSE(v5.r().inThumbState());
}

// ---- Loads and stores -----------------------------------------------------------------------

TEST(SimulatorLoadStore, WriteBackAndStoredPC)
{
    Machine post;
    post.arm({0xE4B10004}); // LDRT-style post-indexed with W: LDR r0, [r1], #4
    post.set(1, 0x4000);
    post.step();
    EXPECT_EQ(post.reg(1), 0x4004u);

    Machine pre;
    pre.arm({0xE5B11004}); // LDR r1, [r1, #4]!: the loaded word wins
    pre.ram.write(0x4004, 0x12345678, 4);
    pre.set(1, 0x4000);
    pre.step();
    EXPECT_EQ(pre.reg(1), 0x12345678u);

    // STR pc, [r0]: the instruction's address + 8 from ARMv7 on (PCStoreValue), + 12 before.
    for (auto [arch, core, stored] : {std::tuple{ARM::v7A, ARM::CortexA8, 0x1008u},
                                      std::tuple{ARM::v7R, ARM::CortexR4, 0x1008u},
                                      std::tuple{ARM::v5TE, ARM::ARM926EJ_S, 0x100Cu},
                                      std::tuple{ARM::v4T, ARM::ARM7TDMI, 0x100Cu}}) {
        Machine str(arch, core);
        str.arm({0xE580F000});
        str.set(0, 0x4000);
        str.step();
        EXPECT_EQ(str.ram.read(0x4000, 4), stored) << ARM::archToString(arch).toStdString();
    }

    Machine ldm;
    ldm.arm({0xE8B00003}); // LDMIA r0!, {r0, r1}: no write-back
    ldm.ram.write(0x4000, 0x11, 4);
    ldm.ram.write(0x4004, 0x22, 4);
    ldm.set(0, 0x4000);
    ldm.step();
    EXPECT_EQ(ldm.reg(0), 0x11u);
    EXPECT_EQ(ldm.reg(1), 0x22u);

    // STMDB sp!, {sp, lr}, as library code pushes: the original SP is stored and SP moves.
    Machine push;
    push.arm({0xE92D6000});
    push.set(14, 0xABCD);
    push.step();
    EXPECT_EQ(push.reg(13), 0x8000u - 8);
    EXPECT_EQ(push.ram.read(0x8000 - 8, 4), 0x8000u);
    EXPECT_EQ(push.ram.read(0x8000 - 4, 4), 0xABCDu);
}

TEST(SimulatorLoadStore, WordRotationOnlyBeforeV6)
{
    for (auto [arch, core, expected] :
         {std::tuple{ARM::v4T, ARM::ARM7TDMI, 0x11443322u},
          std::tuple{ARM::v5TE, ARM::ARM926EJ_S, 0x11443322u},
          std::tuple{ARM::v7A, ARM::CortexA8, 0x55443322u}}) {
        Machine m(arch, core);
        m.arm({0xE5910000}); // LDR r0, [r1]
        // Bytes 11 22 33 44 55 66 77 88 from 0x4000. The RAM model returns unaligned words as
        // they lie; before ARMv6 the core reads the aligned word and rotates it once.
        m.ram.write(0x4000, 0x44332211, 4);
        m.ram.write(0x4004, 0x88776655, 4);
        m.set(1, 0x4001);
        m.step();
        EXPECT_EQ(m.reg(0), expected) << ARM::archToString(arch).toStdString();
    }
}

// ---- Divide and dual multiplies ---------------------------------------------------------------

TEST(SimulatorArithmetic, DivideByZeroWritesZero)
{
    struct Row {
        unsigned hw1, n, m, result;
    };
    const Row rows[] = {
        {0xFB90, 7, 0, 0},                   // SDIV by 0
        {0xFBB0, 7, 0, 0},                   // UDIV by 0
        {0xFBB0, 7, 2, 3},
        {0xFB90, unsigned(-7), 2, unsigned(-3)},
        {0xFB90, 0x80000000u, 0xFFFFFFFFu, 0x80000000u},
    };
    for (const auto &row : rows) {
        Machine m(ARM::v7M, ARM::CortexM3);
        m.thumb({row.hw1 | 1, 0xF0F2}); // xDIV r0, r1, r2
        m.set(0, 0xDEAD);
        m.set(1, row.n);
        m.set(2, row.m);
        m.step();
        EXPECT_EQ(m.reg(0), row.result) << std::hex << row.hw1 << " " << row.n << "/" << row.m;
    }
}

TEST(SimulatorArithmetic, DualMultiplyQFromTheFullPrecisionSum)
{
    struct Row {
        const char *what;
        unsigned opcode, m, s, a, result;
        bool q;
    };
    const Row rows[] = {
        // SMUAD: both products 0x40000000, the sum 2^31 does not fit.
        {"SMUAD 0x8000 x 4", 0xE700F211, 0x80008000, 0x80008000, 0, 0x80000000, true},
        {"SMUAD no overflow", 0xE700F211, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF, false},
        // SMLAD: the product sum 2^31 wraps to a negative 32-bit value; adding Ra = 0 then
        // looks harmless, but the exact result 2^31 does not fit.
        {"SMLAD product sum overflows", 0xE7003211, 0x80008000, 0x80008000, 0, 0x80000000, true},
        // ... and with Ra = -1 the exact result 2^31 - 1 fits although the sum alone did not.
        {"SMLAD exact result fits", 0xE7003211, 0x80008000, 0x80008000, 0xFFFFFFFF, 0x7FFFFFFF, false},
        {"SMLSD", 0xE7003251, 0x00010001, 0x00020003, 0x7FFFFFFF, 0x80000000, true},
    };
    for (const auto &row : rows) {
        Machine m;
        m.arm({row.opcode}); // Rd r0, Ra r3, Rs r2, Rm r1
        m.set(1, row.m);
        m.set(2, row.s);
        m.set(3, row.a);
        m.step();
        EXPECT_EQ(m.reg(0), row.result) << row.what;
        EXPECT_EQ((m.flags() & Q) != 0, row.q) << row.what;
    }
}

// ---- Prefetch, trace and counts ---------------------------------------------------------------

TEST(SimulatorPrefetch, StoreToTheNextInstructionIsNotSeenUntilAJumpBack)
{
    Machine m;
    // 0x1000 STR r1, [r2]   (r2 = 0x1004, r1 = MOV r0, #1)
    // 0x1004 MOV r0, #2     (already fetched: runs in its old form)
    // 0x1008 B 0x1004       (the jump refetches: now MOV r0, #1)
    m.arm({0xE5821000, 0xE3A00002, 0xEAFFFFFD});
    m.set(1, 0xE3A00001);
    m.set(2, 0x1004);
    m.step(2);
    EXPECT_EQ(m.reg(0), 2u);
    m.step(2);
    EXPECT_EQ(m.reg(0), 1u);

    // A store further ahead is seen.
    Machine far;
    far.arm({0xE5821000, 0xE1A00000, 0xE3A00002});
    far.set(1, 0xE3A00001);
    far.set(2, 0x1008);
    far.step(3);
    EXPECT_EQ(far.reg(0), 1u);
}

// Each program executes its first instruction (which sets r0 to 2), rewrites it to set r0 to 1,
// and branches back once: the second pass must run the new instruction, though the old one is
// decoded and cached, both when stepping and inside run().
TEST(SimulatorDecodeCache, RewrittenCodeRunsInItsNewForm)
{
    struct Row {
        const char *what;
        bool thumb;
        std::vector<unsigned> code; // ARM words or Thumb halfwords at 0x1000
        unsigned storeAt, value;    // r2 and r1: what the STR/STRH writes where
    };
    const Row rows[] = {
        // MOV r0,#2; ADD r3,r3,#1; STR r1,[r2]; CMP r3,#2; BNE 0x1000; BKPT
        {"ARM", false,
         {0xE3A00002, 0xE2833001, 0xE5821000, 0xE3530002, 0x1AFFFFFA, 0xE1200070}, 0x1000,
         0xE3A00001},
        // MOVS r0,#2; ADDS r3,#1; STRH r1,[r2]; CMP r3,#2; BNE 0x1000; BKPT
        {"16-bit Thumb", true, {0x2002, 0x3301, 0x8011, 0x2B02, 0xD1FA, 0xBE00}, 0x1000, 0x2001},
        // MOVW r0,#2 (its second halfword rewritten to make #1); ADDS; STRH; CMP; BNE; BKPT
        {"32-bit Thumb", true, {0xF240, 0x0002, 0x3301, 0x8011, 0x2B02, 0xD1F9, 0xBE00}, 0x1002,
         0x0001},
    };
    for (const Row &row : rows) {
        for (const bool useRun : {false, true}) {
            Machine m;
            unsigned at = 0x1000;
            for (unsigned unit : row.code) {
                m.ram.write(at, unit, row.thumb ? 2 : 4);
                at += row.thumb ? 2 : 4;
            }
            m.sim.start(row.thumb ? 0x1001 : 0x1000, 0x8000);
            m.set(1, row.value);
            m.set(2, row.storeAt);
            if (useRun)
                m.sim.run(100);
            else
                while (m.sim.stepInstruction()) {
                }
            EXPECT_EQ(m.sim.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << row.what;
            EXPECT_EQ(m.reg(3), 2u) << row.what;
            EXPECT_EQ(m.reg(0), 1u) << row.what << (useRun ? " (run)" : " (steps)");
        }
    }
}

// The trace ring against a plain double-ended queue: records one at a time and in runs (as a
// block's instructions are recorded) under depths that grow and shrink (past the ring's
// capacity and down to 0), removals from the front, and reads of the whole contiguous run
// between them, wrapped or not.
TEST(SimulatorTrace, RingKeepsTheNewestEntriesInOrder)
{
    std::mt19937 random(7);
    ARMTraceBuffer ring;
    std::deque<std::uint32_t> model;
    std::size_t depth = 256;
    const auto add = [&](std::uint32_t value) {
        if (depth == 0)
            model.clear();
        else {
            while (model.size() >= depth)
                model.pop_front();
            model.push_back(value);
        }
    };
    // Runs recorded by reference come from a few arrays that change only after a settle, often
    // the same one many times in a row (a loop's block), sometimes shorter than its whole.
    std::uint32_t pool[3][40];
    for (std::uint32_t k = 0; k < 3; ++k)
        for (std::uint32_t i = 0; i < 40; ++i)
            pool[k][i] = 0x80000000u | k << 24 | i;
    for (std::uint32_t value = 0; value < 20000; ++value) {
        if (value % 1500 == 0)
            depth = std::size_t(random() % 600); // 0 too
        if (random() % 50 == 0 && !model.empty()) {
            ring.removeFirst();
            model.pop_front();
        }
        if (random() % 3 == 0) {
            const std::uint32_t k = std::uint32_t(random() % 3);
            if (random() % 8 == 0) {
                ring.settle();
                for (std::uint32_t &v : pool[k])
                    v += 0x100;
            }
            const std::uint32_t n = random() % 4 == 0 ? 1 + std::uint32_t(random() % 40) : 7;
            const std::size_t repeats = random() % 2 ? 1 : std::size_t(random() % 300);
            const bool together = repeats != 0 && random() % 2 == 0; // handed over at once
            for (std::size_t r = 0; r < repeats; ++r) {
                for (std::uint32_t i = 0; i < n; ++i)
                    add(pool[k][i]);
                if (!together)
                    ring.recordRunLater(pool[k], n, depth);
            }
            if (together)
                ring.recordRunLater(pool[k], n, depth, repeats);
            if (random() % 3 != 0)
                continue; // looked at after a later change of the ring
        } else if (random() % 5 == 0) {
            // One value again and again (an instruction run one at a time), or a new one.
            const std::uint32_t again = random() % 4 == 0 ? value : 0x7000000u;
            const std::size_t repeats = random() % 2 ? 1 : std::size_t(random() % 700);
            for (std::size_t r = 0; r < repeats; ++r) {
                add(again);
                ring.recordLater(again, depth);
            }
            if (random() % 3 != 0)
                continue;
        } else if (random() % 4 == 0) {
            std::uint32_t run[40];
            const std::size_t n = 1 + random() % 40;
            for (std::size_t i = 0; i < n; ++i)
                add(run[i] = value + std::uint32_t(i) * 0x10000u);
            ring.recordRun(run, n, depth);
        } else {
            ring.record(value, depth);
            add(value);
        }
        ASSERT_EQ(std::size_t(ring.size()), model.size()) << value;
        if (!model.empty()) {
            ASSERT_EQ(ring.first(), model.front()) << value;
            ASSERT_EQ(ring.last(), model.back()) << value;
            const std::size_t i = random() % model.size();
            ASSERT_EQ(ring.at(qsizetype(i)), model[i]) << value;
        }
        if (random() % 16 == 0) {
            ASSERT_EQ(std::vector<std::uint32_t>(ring.begin(), ring.end()),
                      std::vector<std::uint32_t>(model.begin(), model.end()))
                << value;
        }
    }
    const std::vector<std::uint32_t> contiguous(ring.begin(), ring.end());
    EXPECT_EQ(contiguous, std::vector<std::uint32_t>(model.begin(), model.end()));
    EXPECT_EQ(ring.mid(3, 4), QList<std::uint32_t>(model.begin() + 3, model.begin() + 7));
}

// Far more runs recorded by reference than the buffer logs before it writes them (blocks that
// follow one another in a loop, some handed over with their repeats, with single instructions
// between), with no read between: for
// depths below, at and above the log's length, what a read then finds is the newest depth
// entries in order.
TEST(SimulatorTrace, LongLogsOfRunsKeepTheNewestEntries)
{
    struct Case {
        std::size_t depth;
        unsigned runs;
        std::uint32_t longest; // the longest run
    };
    const Case cases[] = {{1, 3000, 9},    {7, 3000, 9},    {256, 511, 9},  {256, 513, 1},
                          {256, 5000, 9},  {512, 1025, 1},  {512, 3000, 9}, {513, 3000, 1},
                          {600, 3000, 9},  {600, 3000, 1},  {1000, 3000, 1}, {2000, 5000, 2}};
    std::uint32_t pool[3][9];
    for (std::uint32_t k = 0; k < 3; ++k)
        for (std::uint32_t i = 0; i < 9; ++i)
            pool[k][i] = 0x80000000u | k << 24 | i;
    for (const Case &c : cases) {
        ARMTraceBuffer ring;
        std::deque<std::uint32_t> model;
        const auto add = [&](std::uint32_t value) {
            while (model.size() >= c.depth)
                model.pop_front();
            model.push_back(value);
        };
        for (std::uint32_t value = 0; value < 300; ++value) { // older entries, in the ring
            ring.record(value, c.depth);
            add(value);
        }
        for (unsigned r = 0; r < c.runs; ++r) {
            if (r % 5 == 4) {
                ring.recordLater(0x7000000u + r, c.depth);
                add(0x7000000u + r);
                continue;
            }
            // Now and then a loop's block that turned several times in a row, handed over once.
            const std::uint32_t k = r % 3, n = 1 + (r * 7) % c.longest;
            const std::uint32_t repeats = r % 7 == 3 ? 1 + r % 4 : 1;
            ring.recordRunLater(pool[k], n, c.depth, repeats);
            for (std::uint32_t t = 0; t < repeats; ++t)
                for (std::uint32_t i = 0; i < n; ++i)
                    add(pool[k][i]);
        }
        EXPECT_EQ(std::vector<std::uint32_t>(ring.begin(), ring.end()),
                  std::vector<std::uint32_t>(model.begin(), model.end()))
            << "depth " << c.depth << ", " << c.runs << " runs";
    }
}

TEST(SimulatorTrace, BoundedTraceAndCountsPerInstruction)
{
    Machine m(ARM::v7M, ARM::CortexM3);
    // 0x1000 MOVW r0, #0 (32-bit); 0x1004 ADDS r0, #1; 0x1006 B 0x1004.
    m.thumb({0xF240, 0x0000, 0x3001, 0xE7FD});
    m.step(1 + 2 * 200);
    EXPECT_EQ(m.sim.m_cycleCount, 401u);
    EXPECT_EQ(m.sim.m_trace.size(), 256);
    EXPECT_EQ(m.sim.m_trace.last(), 0x1007u);
    EXPECT_EQ(m.sim.m_counts.at(0x1001), 1u); // the wide instruction: once, at its first halfword
    EXPECT_EQ(m.sim.m_counts.at(0x1005), 200u);
    EXPECT_EQ(m.sim.m_counts.at(0x1007), 200u);
    EXPECT_EQ(m.sim.m_counts.count(0x1003), 0u);
    EXPECT_EQ(m.reg(0), 200u);

    Machine first(ARM::v7M, ARM::CortexM3);
    first.thumb({0xF240, 0x0000, 0x3001, 0xE7FD});
    first.step(257);
    EXPECT_EQ(first.sim.m_trace.size(), 256);
    EXPECT_EQ(first.sim.m_trace.first(), 0x1005u); // the 257th dropped the first (0x1001)
}

} // namespace

namespace {

// ---- Modes, exception returns and status moves -------------------------------------------------

TEST(SimulatorModes, ExceptionReturnsRestoreTheSavedStatus)
{
    // MOVS pc, lr in Supervisor mode: CPSR from SPSR_svc, PC aligned to the restored state.
    Machine movs;
    movs.arm({0xE1B0F00E});
    movs.r().setSPSR(ARMRegisters::Supervisor, 0x30); // User, Thumb
    movs.set(14, 0x2003);
    movs.step();
    EXPECT_EQ(movs.r().getRegister(ARMRegisters::cpsr), 0x30u);
    EXPECT_EQ(movs.reg(15), 0x2002u);

    // MOV pc, lr without S only jumps.
    Machine mov;
    mov.arm({0xE1A0F00E});
    mov.set(14, 0x2003);
    mov.step();
    EXPECT_EQ(mov.reg(15), 0x2003u);
    EXPECT_EQ(mov.r().getRegister(ARMRegisters::cpsr), 0xD3u);

    // LDMIA sp!, {r8, pc}^ in FIQ mode: r8 of the user bank, CPSR from SPSR_fiq, SP_fiq moves.
    Machine ldm;
    ldm.arm({0xE8FD8100});
    ldm.r().setRegister(ARMRegisters::cpsr, 0xD1); // FIQ
    ldm.set(13, 0x4000);
    ldm.ram.write(0x4000, 0x88, 4);
    ldm.ram.write(0x4004, 0x3000, 4);
    ldm.r().setSPSR(ARMRegisters::FIQ, 0x10);
    ldm.step();
    EXPECT_EQ(ldm.r().getRegister(ARMRegisters::r8), 0x88u);
    EXPECT_EQ(ldm.r().getRegister(ARMRegisters::r8_fiq), 0u);
    EXPECT_EQ(ldm.r().getRegister(ARMRegisters::r13_fiq), 0x4008u);
    EXPECT_EQ(ldm.r().getRegister(ARMRegisters::cpsr), 0x10u);
    EXPECT_EQ(ldm.reg(15), 0x3000u);

    // RFEIA r0 with the words 0x8000 and 0x10: CPSR 0x10 unmasked, PC 0x8000.
    Machine rfe;
    rfe.arm({0xF8900A00});
    rfe.set(0, 0x4000);
    rfe.ram.write(0x4000, 0x8000, 4);
    rfe.ram.write(0x4004, 0x10, 4);
    rfe.step();
    EXPECT_EQ(rfe.r().getRegister(ARMRegisters::cpsr), 0x10u);
    EXPECT_EQ(rfe.reg(15), 0x8000u);

    // SRSDB sp!, #0x13 from IRQ mode: LR_irq and SPSR_irq below SP_svc, SP_svc written back.
    Machine srs;
    srs.arm({0xF96D0513});
    srs.r().setRegister(ARMRegisters::cpsr, 0xD2); // IRQ
    srs.r().setRegister(ARMRegisters::r13_svc, 0x5000);
    srs.r().setRegister(ARMRegisters::r14_irq, 0x1234);
    srs.r().setSPSR(ARMRegisters::IRQ, 0x1F);
    srs.step();
    EXPECT_EQ(srs.ram.read(0x5000 - 8, 4), 0x1234u);
    EXPECT_EQ(srs.ram.read(0x5000 - 4, 4), 0x1Fu);
    EXPECT_EQ(srs.r().getRegister(ARMRegisters::r13_svc), 0x5000u - 8);
}

TEST(SimulatorModes, StatusMovesAndProcessorStateByMode)
{
    struct Row {
        const char *what;
        unsigned mode, opcode, r0, cpsrAfter;
    };
    const Row rows[] = {
        // MSR CPSR_fc, r0: in User mode only the flags byte changes.
        {"MSR CPSR_fc user", 0x10, 0xE129F000, 0xF00000D3, 0xF0000010},
        {"MSR CPSR_fc svc", 0x13, 0xE129F000, 0xF00000D1, 0xF00000D1},
        // CPSID if in User mode changes nothing; CPSIE a in Supervisor mode clears bit 8 only.
        {"CPSID if user", 0x10, 0xF10C00C0, 0, 0x10},
        {"CPSIE a svc", 0x1D3, 0xF1080100, 0, 0xD3},
    };
    for (const auto &row : rows) {
        Machine m;
        m.arm({row.opcode});
        m.r().setRegister(ARMRegisters::cpsr, row.mode);
        m.set(0, row.r0);
        m.step();
        EXPECT_EQ(m.r().getRegister(ARMRegisters::cpsr), row.cpsrAfter) << row.what;
    }
    // MSR SPSR in System mode does nothing.
    Machine sys;
    sys.arm({0xE169F000});
    sys.r().setRegister(ARMRegisters::cpsr, 0x1F);
    sys.set(0, 0xFFFFFFFF);
    sys.step();
    EXPECT_EQ(sys.r().getRegister(ARMRegisters::cpsr), 0x1Fu);
}

} // namespace
