// The jump calculator: the edge cases of each kind of change of flow, the Thumb-2 epilogues and
// exception returns, and a check against Unicorn single steps over compiled programs.
#include "arm/isa/ARMJumpCalculator.h"

#include "LockStepSupport.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

namespace {

using R = ARMRegisters;

// Little-endian memory of words.
struct WordMemory : TargetMemoryInterface {
    std::map<unsigned, unsigned char> bytes;
    void peekBytes(unsigned address, unsigned count, unsigned char *data) override
    {
        for (unsigned i = 0; i < count; ++i)
            data[i] = bytes.count(address + i) ? bytes[address + i] : 0;
    }
    void pokeBytes(unsigned, unsigned, const unsigned char *) override
    {
        ADD_FAILURE() << "the jump calculator wrote to the target";
    }
    void word(unsigned address, unsigned value)
    {
        for (unsigned i = 0; i < 4; ++i)
            bytes[address + i] = static_cast<unsigned char>(value >> (8 * i));
    }
};

struct Answer {
    bool jumps, known;
    unsigned target;
    ARM::InstructionSet set;
};

struct Calc {
    WordMemory memory;
    R registers;
    ARMJumpCalculator calc{&memory, ARM::unknownArchitecture, ARM::unknownCoreType};
    explicit Calc(bool classic = true, unsigned cpsr = 0x1F)
    {
        R::m_ARMnotCM3 = classic;
        registers.reset();
        registers.setRegister(R::cpsr, classic ? cpsr : 0x01000000u);
    }
    // One instruction: a word in ARM state, one or two halfwords in Thumb state.
    Answer ask(unsigned address, unsigned opcode, bool evaluate, bool followCalls,
               int second = -1)
    {
        Answer a{false, false, 0, ARM::InstructionSetARM};
        bool pending = false;
        a.jumps = calc.calculateJump(&registers, address, opcode, evaluate, followCalls, a.known,
                                     a.target, a.set, pending);
        if (second >= 0) {
            EXPECT_TRUE(pending);
            EXPECT_FALSE(a.jumps);
            a.jumps = calc.calculateJump(&registers, address, unsigned(second), evaluate,
                                         followCalls, a.known, a.target, a.set, pending);
        }
        EXPECT_FALSE(pending);
        return a;
    }
};

TEST(ARMJumpCalculator, ConditionalAndCallBranches)
{
    // BNE +0x20 at 0x1000 (target 0x1028).
    {
        Calc c;
        const Answer a = c.ask(0x1000, 0x1A000008, false, false);
        EXPECT_TRUE(a.jumps);
        EXPECT_FALSE(a.known);
        c.registers.setRegister(R::cpsr, 0x4000001F); // Z set
        EXPECT_FALSE(c.ask(0x1000, 0x1A000008, true, false).jumps);
        c.registers.setRegister(R::cpsr, 0x1F);
        const Answer b = c.ask(0x1000, 0x1A000008, true, false);
        EXPECT_TRUE(b.jumps);
        EXPECT_TRUE(b.known);
        EXPECT_EQ(b.target, 0x1028u);
        EXPECT_EQ(b.set, ARM::InstructionSetARM);
    }
    // BL: stepped over unless calls are followed.
    Calc c;
    EXPECT_FALSE(c.ask(0x1000, 0xEB000008, true, false).jumps);
    const Answer bl = c.ask(0x1000, 0xEB000008, true, true);
    EXPECT_TRUE(bl.jumps);
    EXPECT_EQ(bl.target, 0x1028u);
    // BX r3 is a call-like jump; BX lr a return, into Thumb for an odd LR.
    c.registers.setRegister(R::r14, 0x2001);
    EXPECT_FALSE(c.ask(0x1000, 0xE12FFF13, true, false).jumps);
    const Answer ret = c.ask(0x1000, 0xE12FFF1E, true, false);
    EXPECT_TRUE(ret.jumps);
    EXPECT_EQ(ret.target, 0x2000u);
    EXPECT_EQ(ret.set, ARM::InstructionSetThumb);
}

TEST(ARMJumpCalculator, ThumbPopsAndEpilogues)
{
    const struct {
        const char *name;
        unsigned first;
        int second;
        unsigned pcSlot; // offset of the loaded PC from SP
    } rows[] = {
        {"POP {r4, pc}", 0xBD10, -1, 4},
        {"POP.W {r4-r11, pc}", 0xE8BD, 0x8FF0, 32},
        {"LDR.W pc, [sp], #4", 0xF85D, 0xFB04, 0},
    };
    for (const auto &row : rows) {
        Calc c(true, 0x3F); // System mode, Thumb
        c.registers.setRegister(R::r13, 0x8000);
        c.memory.word(0x8000 + row.pcSlot, 0x3001);
        const Answer a = c.ask(0x200, row.first, true, false, row.second);
        EXPECT_TRUE(a.jumps) << row.name;
        EXPECT_TRUE(a.known) << row.name;
        EXPECT_EQ(a.target, 0x3000u) << row.name;
        EXPECT_EQ(a.set, ARM::InstructionSetThumb) << row.name;
        const Answer b = c.ask(0x200, row.first, false, false, row.second);
        EXPECT_TRUE(b.jumps) << row.name;
        EXPECT_FALSE(b.known) << row.name;
    }
}

TEST(ARMJumpCalculator, ExceptionReturns)
{
    // SUBS pc, lr, #4 (Thumb-2): back to the SPSR's instruction set.
    {
        Calc c(true, 0x33); // Supervisor, Thumb
        c.registers.setRegister(R::r14_svc, 0x4004);
        c.registers.setSPSR(R::Supervisor, 0x10); // User, ARM
        const Answer a = c.ask(0x200, 0xF3DE, true, false, 0x8F04);
        EXPECT_TRUE(a.jumps);
        EXPECT_EQ(a.target, 0x4000u);
        EXPECT_EQ(a.set, ARM::InstructionSetARM);
    }
    // RFEIA r0 (ARM): PC and CPSR from memory.
    {
        Calc c(true, 0x13);
        c.registers.setRegister(R::r0, 0x8000);
        c.memory.word(0x8000, 0x5000);
        c.memory.word(0x8004, 0x30); // User, Thumb
        const Answer a = c.ask(0x100, 0xF8900A00, true, false);
        EXPECT_TRUE(a.jumps);
        EXPECT_EQ(a.target, 0x5000u);
        EXPECT_EQ(a.set, ARM::InstructionSetThumb);
        EXPECT_FALSE(c.ask(0x100, 0xF8900A00, false, false).known);
    }
    // Cortex-M: BX lr with an EXC_RETURN goes to the stacked PC; SVC to its vector.
    {
        Calc c(false);
        c.registers.setRegister(R::r13, 0x20000F00);
        c.registers.setRegister(R::r14, 0xFFFFFFF9);
        c.memory.word(0x20000F00 + 24, 0x1235);
        const Answer a = c.ask(0x300, 0x4770, true, false);
        EXPECT_TRUE(a.jumps);
        EXPECT_EQ(a.target, 0x1234u);
        // EXC_RETURN 0xFFFFFFFD returns to thread mode on the process stack: the stacked PC
        // is read from PSP, not from the main stack the handler runs on.
        c.registers.setRegister(R::sp_process, 0x20000800);
        c.memory.word(0x20000800 + 24, 0x2223);
        c.registers.setRegister(R::r14, 0xFFFFFFFD);
        const Answer toTask = c.ask(0x300, 0x4770, true, false);
        EXPECT_TRUE(toTask.jumps);
        EXPECT_EQ(toTask.target, 0x2222u);
        // A handler epilogue that loads the EXC_RETURN value from the stack returns through
        // the frame at the SP the instruction leaves, not at the SP before its write-back.
        struct Load {
            const char *text;
            unsigned second, loadedFrom, frame;
        };
        for (const Load &l : {Load{"LDR pc, [sp], #4", 0xFB04, 0x20000F00, 0x20000F04},
                              Load{"LDR pc, [sp, #-4]!", 0xFD04, 0x20000EFC, 0x20000EFC}}) {
            SCOPED_TRACE(l.text);
            Calc e(false);
            e.registers.setRegister(R::r13, 0x20000F00);
            for (unsigned sp : {0x20000EFCu, 0x20000F00u, 0x20000F04u})
                e.memory.word(sp + 24, sp == l.frame ? 0x4441 : 0x9990);
            e.memory.word(l.loadedFrom, 0xFFFFFFF9);
            const Answer r = e.ask(0x300, 0xF85D, true, false, int(l.second));
            EXPECT_TRUE(r.jumps);
            EXPECT_TRUE(r.known);
            EXPECT_EQ(r.target, 0x4440u);
        }
        c.memory.word(44, 0x801);
        const Answer svc = c.ask(0x300, 0xDF00, false, false);
        EXPECT_TRUE(svc.known);
        EXPECT_EQ(svc.target, 0x800u);
    }
}

TEST(ARMJumpCalculator, ThumbTwoCallsAndCompares)
{
    Calc c(true, 0x3F);
    // BL +0x100 at 0x200 (target 0x304).
    EXPECT_FALSE(c.ask(0x200, 0xF000, true, false, 0xF880).jumps);
    const Answer bl = c.ask(0x200, 0xF000, true, true, 0xF880);
    EXPECT_TRUE(bl.jumps);
    EXPECT_EQ(bl.target, 0x304u);
    EXPECT_EQ(bl.set, ARM::InstructionSetThumb);
    // CMP pc, #0 writes no register: not a jump.
    EXPECT_FALSE(c.ask(0x200, 0xF1BF, true, true, 0x0F00).jumps);
    // CBZ r0 taken only for r0 = 0.
    c.registers.setRegister(R::r0, 0);
    EXPECT_TRUE(c.ask(0x200, 0xB108, true, false).jumps);
    c.registers.setRegister(R::r0, 1);
    EXPECT_FALSE(c.ask(0x200, 0xB108, true, false).jumps);
}

// ---- Against Unicorn on compiled programs -------------------------------------------------

struct UnicornMemory : TargetMemoryInterface {
    const locktest::UnicornStepObserver::Reader *read = nullptr;
    void peekBytes(unsigned address, unsigned count, unsigned char *data) override
    {
        (*read)(address, data, count);
    }
    void pokeBytes(unsigned, unsigned, const unsigned char *) override {}
};

struct JumpObserver : locktest::UnicornStepObserver {
    UnicornMemory memory;
    ARMJumpCalculator calc{&memory, ARM::unknownArchitecture, ARM::unknownCoreType};
    std::uint32_t pc = 0, next = 0;
    bool skip = false;
    Answer answer{};
    std::uint64_t jumps = 0, known = 0;
    std::ostringstream failures;
    int failureCount = 0;

    void before(ARMRegisters &r, const Reader &read) override
    {
        memory.read = &read;
        pc = r.getRegister(ARMRegisters::r15);
        const bool thumb = r.inThumbState();
        std::uint32_t opcode = 0;
        read(pc, &opcode, thumb ? 2 : 4);
        // Unicorn executes an IT instruction with the skipped instructions of its block.
        const unsigned psr = r.getRegister(ARMRegisters::cpsr);
        skip = thumb && ((psr & 0x0600FC00u) || ((opcode & 0xFF00) == 0xBF00 && (opcode & 0xF)));
        bool pending = false;
        answer.jumps = calc.calculateJump(&r, pc, opcode, true, true, answer.known, answer.target,
                                          answer.set, pending);
        next = pc + (thumb ? 2 : 4);
        if (pending) {
            std::uint32_t second = 0;
            read(pc + 2, &second, 2);
            answer.jumps = calc.calculateJump(&r, pc, second, true, true, answer.known,
                                              answer.target, answer.set, pending);
            next = pc + 4;
        }
    }
    void after(std::uint32_t newPc, bool thumb) override
    {
        jumps += answer.jumps;
        known += answer.jumps && answer.known;
        if (skip)
            return;
        std::ostringstream why;
        if (answer.jumps && !answer.known)
            why << "jump with an unknown target";
        else if (answer.jumps && answer.known
                 && (newPc != answer.target
                     || thumb != (answer.set == ARM::InstructionSetThumb)))
            why << "predicted 0x" << std::hex << answer.target;
        else if (!answer.jumps && newPc != next)
            why << "unpredicted change of flow";
        if (!why.str().empty() && failureCount++ < 5)
            failures << "at 0x" << std::hex << pc << ": " << why.str() << ", Unicorn went to 0x"
                     << newPc << "\n";
    }
};

TEST(ARMJumpCalculator, PredictsEveryUnicornStepOfCompiledPrograms)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const struct {
        ARM::ARMInstructionSetArchitecture architecture;
        QStringList flags;
    } cases[] = {
        {ARM::v4T, {"-march=armv4t", "-marm", "-O2"}},
        {ARM::v5TE, {"-march=armv5te", "-mthumb", "-O2"}},
        {ARM::v7A, {"-march=armv7-a", "-marm", "-O2"}},
        {ARM::v7A, {"-march=armv7-a", "-mthumb", "-Os"}},
        {ARM::v7M, {"-mcpu=cortex-m3", "-mthumb", "-O2"}},
        {ARM::v7M, {"-mcpu=cortex-m3", "-mthumb", "-O0"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        std::vector<std::uint8_t> image;
        std::uint32_t entry = 0;
        std::string error;
        ASSERT_TRUE(locktest::buildProgram(c.flags, dir.path(), image, entry, error)) << error;
        const bool thumb = c.flags.contains("-mthumb");
        JumpObserver o;
        const std::uint64_t steps =
            locktest::runOnUnicorn(locktest::coreFor(c.architecture), {{0x1000, image}},
                                   entry | (thumb ? 1 : 0), 0x200FFFF0, 3000000, o);
        const std::string name = c.flags.join(' ').toStdString();
        EXPECT_EQ(o.failureCount, 0) << name << ":\n" << o.failures.str();
        EXPECT_GT(steps, 10000u) << name;
        EXPECT_GT(o.known, 1000u) << name;
    }
}

} // namespace
