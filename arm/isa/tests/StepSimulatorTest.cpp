// The step simulator: one instruction through target memory and the register cache, and the
// instructions it refuses.
#include "arm/isa/StepSimulator.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using R = ARMRegisters;

// Little-endian target memory that records every primitive access.
struct RecordingMemory : TargetMemoryInterface {
    // An address that was not set before reads as zero, because operator[] inserts a zero byte for
    // it.
    std::map<unsigned, unsigned char> bytes;
    // One entry per call, holding the start address but not the size. A word moved in one call
    // leaves one entry, where four byte accesses would leave four.
    std::vector<unsigned> peeks, pokes;
    void peekBytes(unsigned address, unsigned count, unsigned char *data) override
    {
        peeks.push_back(address);
        for (unsigned i = 0; i < count; ++i)
            data[i] = bytes[address + i];
    }
    void pokeBytes(unsigned address, unsigned count, const unsigned char *data) override
    {
        pokes.push_back(address);
        for (unsigned i = 0; i < count; ++i)
            bytes[address + i] = data[i];
    }
    // Fills the map directly and leaves pokes alone, so a test's own setup does not show up as an
    // access by the simulator. 0xE5910000 at 0x100 is stored as 00 00 91 E5.
    void word(unsigned address, unsigned value)
    {
        for (unsigned i = 0; i < 4; ++i)
            bytes[address + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void half(unsigned address, unsigned value)
    {
        bytes[address] = static_cast<unsigned char>(value);
        bytes[address + 1] = static_cast<unsigned char>(value >> 8);
    }
};

struct Target {
    RecordingMemory memory;
    R registers;
    Target(unsigned pc, unsigned cpsr)
    {
        // A static member outlives the target, so each target sets it again instead of relying on
        // what an earlier test left behind.
        R::m_ARMnotCM3 = true;
        registers.reset();
        registers.setRegister(R::cpsr, cpsr);
        registers.setRegister(R::r15, pc);
    }
    // Builds a new simulator for each call, so the state that carries over from one step to the
    // next is what memory and registers hold.
    bool step(ARM::ARMInstructionSetArchitecture arch = ARM::v7A,
              ARM::ARMCoreType core = ARM::CortexA8)
    {
        StepSimulator s(&memory, &registers, arch, core);
        return s.executeInstruction();
    }
};

TEST(StepSimulator, LoadThroughTargetMemory)
{
    Target t(0x100, 0xD3);
    t.memory.word(0x100, 0xE5910000); // LDR r0, [r1]
    t.memory.word(0x2000, 0x12345678);
    t.registers.setRegister(R::r1, 0x2000);
    EXPECT_TRUE(t.step());
    EXPECT_EQ(t.registers.getRegister(R::r0), 0x12345678u);
    EXPECT_EQ(t.registers.getRegister(R::r15), 0x104u);
    // The instruction fetch comes first, then the data, each as a single access.
    EXPECT_EQ(t.memory.peeks, (std::vector<unsigned>{0x100, 0x2000}));
}

// Word accesses at an unaligned address reach that address from ARMv6 on, as the core performs
// them; ARMv5TE reads the aligned word and rotates it.
TEST(StepSimulator, UnalignedWordAccessesByArchitecture)
{
    // From 0x2001 the bytes are 22 33 44 55, which load as 0x55443322. ARMv5TE reads 0x44332211 at
    // 0x2000 and rotates it right by 8 bits to 0x11443322; its store drops the low address bits
    // and goes to 0x2000.
    const struct {
        ARM::ARMInstructionSetArchitecture arch;
        ARM::ARMCoreType core;
        unsigned loaded;
        unsigned storedAt;
    } rows[] = {
        {ARM::v7A, ARM::CortexA8, 0x55443322u, 0x2001},
        {ARM::v6, ARM::ARM1136JF_S, 0x55443322u, 0x2001},
        {ARM::v5TE, ARM::ARM926EJ_S, 0x11443322u, 0x2000},
    };
    for (const auto &row : rows) {
        Target t(0x100, 0xD3);
        t.memory.word(0x100, 0xE5910000); // LDR r0, [r1]
        t.memory.word(0x104, 0xE5813000); // STR r3, [r1]
        t.memory.word(0x2000, 0x44332211);
        t.memory.word(0x2004, 0x88776655);
        t.registers.setRegister(R::r1, 0x2001);
        t.registers.setRegister(R::r3, 0xA1B2C3D4);
        EXPECT_TRUE(t.step(row.arch, row.core));
        EXPECT_EQ(t.registers.getRegister(R::r0), row.loaded) << row.arch;
        // Leaves only the accesses of the STR, which the first step has made the next instruction
        // by moving the PC to 0x104.
        t.memory.pokes.clear();
        EXPECT_TRUE(t.step(row.arch, row.core));
        EXPECT_EQ(t.memory.pokes, std::vector<unsigned>{row.storedAt}) << row.arch;
    }
}

TEST(StepSimulator, RefusedInstructionsRestoreThePc)
{
    const struct {
        const char *name;
        unsigned word;
    } rows[] = {
        {"MCR p15", 0xEE010F10},
        {"MRC p15", 0xEE100F10},
        {"VLDR", 0xED910A00},
    };
    for (const auto &row : rows) {
        Target t(0x100, 0xD3);
        t.memory.word(0x100, row.word);
        // r0 is the source of the MCR and the destination of the MRC, so a changed value would
        // reveal a partly executed transfer; r1 is the base address of the VLDR.
        t.registers.setRegister(R::r0, 0x55);
        t.registers.setRegister(R::r1, 0x2000);
        // Not built through Target::step(), which would use a new object for the second attempt.
        StepSimulator s(&t.memory, &t.registers, ARM::v7A, ARM::CortexA8);
        EXPECT_FALSE(s.executeInstruction()) << row.name;
        EXPECT_EQ(t.registers.getRegister(R::r15), 0x100u) << row.name;
        EXPECT_EQ(t.registers.getRegister(R::r0), 0x55u) << row.name; // MRC wrote nothing
        EXPECT_TRUE(t.memory.pokes.empty()) << row.name;
        // The same object refuses again.
        EXPECT_FALSE(s.executeInstruction()) << row.name;
        EXPECT_EQ(t.registers.getRegister(R::r15), 0x100u) << row.name;
    }
}

TEST(StepSimulator, ThumbTwoBlFetchesBothHalves)
{
    Target t(0x200, 0x3F); // System mode, Thumb
    t.memory.half(0x200, 0xF000);
    t.memory.half(0x202, 0xF880); // BL 0x304
    EXPECT_TRUE(t.step());
    // The offset field 0x080 counts halfwords, so it means 0x100 bytes from the BL's address plus
    // 4: 0x204 + 0x100 = 0x304.
    EXPECT_EQ(t.registers.getRegister(R::r15), 0x304u);
    // The return address 0x204 with bit 0 set to mark Thumb state.
    EXPECT_EQ(t.registers.getRegister(R::r14), 0x205u);
    EXPECT_EQ(t.memory.peeks, (std::vector<unsigned>{0x200, 0x202}));
}

TEST(StepSimulator, SoftwareInterruptIsSteppedOver)
{
    Target t(0x100, 0x10); // User mode
    t.memory.word(0x100, 0xEF000000);
    EXPECT_TRUE(t.step());
    // No exception is entered: the PC does not go to the vector at 0x08, and the mode stays User
    // instead of becoming Supervisor (0x13).
    EXPECT_EQ(t.registers.getRegister(R::r15), 0x104u);
    EXPECT_EQ(t.registers.getRegister(R::cpsr), 0x10u);
}

} // namespace
