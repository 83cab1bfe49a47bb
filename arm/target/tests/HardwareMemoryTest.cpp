// The hardware target as its own memory on the emulated ARM7TDMI: reads show the program's
// instructions under the software breakpoints in every element size and byte order, accesses
// outside the memory map are refused when restricted, debug accesses nest around a running
// core, and coprocessor registers and single instructions run in target RAM.
#include "EmbeddedIceSupport.h"

#include "arm/target/ARMSoftwareBreakpoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using T = ARMTargetInterface;
constexpr unsigned kArm = T::BreakExecution | T::BreakARMInstruction;
constexpr unsigned kThumb = T::BreakExecution;

// RAM at 0x1000: eight words 0xE3A0n0n1 (n = 0..7), breakpoints inserted at the given places.
struct OverlaySession
{
    EmbeddedIceSession session;
    explicit OverlaySession(bool bigEndian)
    {
        session.connect();
        session.target->setEndianProperty(bigEndian ? 1 : 0);
        for (unsigned i = 0; i < 8; ++i)
            session.rig.ram.write(0x1000 + 4 * i, 0xE3A00001 + 0x1010 * i, 4);
    }
    void add(unsigned address, unsigned flags)
    {
        session.target->addBreakpoint(address, 1, 0, 0xFFFFFFFF, 0, flags, false);
        session.target->setBreakpoints();
    }
    std::vector<unsigned char> raw(unsigned address, unsigned n)
    {
        std::vector<unsigned char> v(n);
        for (unsigned i = 0; i < n; ++i)
            v[i] = static_cast<unsigned char>(session.rig.ram.read(address + i, 1));
        return v;
    }
};

} // namespace

TEST(HardwareMemory, ByteReadsShowTheProgramUnderBreakpointsLaidWhollyInside)
{
    OverlaySession o(false);
    const std::vector<unsigned char> before = o.raw(0x1000, 32);
    o.add(0x1004, kArm);
    o.add(0x100A, kThumb);
    ASSERT_EQ(o.session.rig.ram.read(0x1004, 4), 0xDFFFDFFFu);
    struct Case
    {
        unsigned address, count;
        bool armShown, thumbShown;
    };
    const Case cases[] = {
        {0x1000, 8, true, false},  {0x1000, 7, false, false}, {0x1005, 8, false, true},
        {0x1004, 4, true, false},  {0x1000, 32, true, true},  {0x100A, 2, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bytes at %2").arg(c.count).arg(c.address, 0, 16).toStdString());
        std::vector<unsigned char> peeked(c.count), uploaded(c.count);
        o.session.target->peekBytes(c.address, c.count, peeked.data());
        o.session.target->uploadBytes(c.address, c.count, uploaded.data());
        EXPECT_EQ(peeked, uploaded);
        for (unsigned i = 0; i < c.count; ++i) {
            const unsigned a = c.address + i;
            const bool underArm = a >= 0x1004 && a < 0x1008, underThumb = a >= 0x100A && a < 0x100C;
            const bool original = (underArm && c.armShown) || (underThumb && c.thumbShown) || (!underArm && !underThumb);
            const unsigned char expected = original ? before[a - 0x1000] : o.raw(a, 1)[0];
            EXPECT_EQ(peeked[i], expected) << std::hex << a;
        }
    }
}

// A breakpoint that was never inserted has no saved instruction yet: reads show memory as it is.
TEST(HardwareMemory, ABreakpointNotYetInsertedHidesNothing)
{
    OverlaySession o(false);
    o.session.target->addBreakpoint(0x1004, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    EXPECT_EQ(unsigned(o.session.target->peekWord(0x1004)), 0xE3A01011u);
    std::vector<unsigned char> bytes(8);
    o.session.target->peekBytes(0x1000, 8, bytes.data());
    EXPECT_EQ(bytes, o.raw(0x1000, 8));
}

TEST(HardwareMemory, HalfwordAndWordReadsFollowTheByteOrder)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        OverlaySession o(big);
        o.add(0x1004, kArm);   // saved 0xE3A01011
        o.add(0x100A, kThumb); // saved 0x3021 (the upper half of 0xE3A02021 read as a halfword)
        std::vector<unsigned short> halves(4);
        o.session.target->peekMultUint16(0x1004, 4, halves.data());
        EXPECT_EQ(halves[0], big ? 0xE3A0 : 0x1011);
        EXPECT_EQ(halves[1], big ? 0x1011 : 0xE3A0);
        const auto *thumb = dynamic_cast<ARMSoftwareBreakpoint *>(
            *std::find_if(o.session.target->allBreakpoints().begin(), o.session.target->allBreakpoints().end(),
                          [](ARMBreakpoint *b) { return static_cast<ARMRangedBreakpoint *>(b)->m_address == 0x100A; }));
        EXPECT_EQ(halves[3], thumb->saved());
        std::vector<unsigned> words(3);
        o.session.target->peekMultUint32(0x1004, 3, words.data());
        EXPECT_EQ(words[0], 0xE3A01011u);
        // The Thumb breakpoint at a word's upper halfword: bits 16-31 on a little-endian target,
        // bits 0-15 on a big-endian one; the other half is what was read.
        const unsigned read = o.session.rig.ram.read(0x1008, 4);
        EXPECT_EQ(words[1], big ? ((read & 0xFFFF0000u) | thumb->saved()) : ((read & 0xFFFFu) | thumb->saved() << 16));
        EXPECT_EQ(unsigned(o.session.target->peekWord(0x1004)), 0xE3A01011u);
    }
}

TEST(HardwareMemory, RestrictedAccessesOutsideTheMapAreRefusedSilently)
{
    EmbeddedIceSession session;
    AddressRanges ranges;
    ranges.add(0, 0xFFFF, AddressRange::readwrite, false);
    session.target->ranges = &ranges;
    session.connect();
    session.target->restrictMemoryAccessesProperty()->setValue(true);
    EmbeddedIceProbeTarget &t = *session.target;
    session.rig.ram.write(0x20000, 0x12345678, 4);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    t.pokeBytes(0x20000, 4, bytes);
    t.downloadBytes(0x20000, 4, bytes);
    t.pokeWord(0x20000, 0);
    EXPECT_EQ(session.rig.ram.read(0x20000, 4), 0x12345678u);
    unsigned char read[4] = {};
    t.peekBytes(0x20000, 4, read);
    EXPECT_EQ(std::vector<unsigned char>(read, read + 4), std::vector<unsigned char>(4, 0xFE));
    EXPECT_EQ(unsigned(t.peekWord(0x20000)), 0xFEFEFEFEu);
    EXPECT_FALSE(t.verifyBytes(0x20000, 4, bytes));
    // Inside the map everything goes through; a span leaving the map does not.
    t.pokeBytes(0x100, 4, bytes);
    EXPECT_EQ(session.rig.ram.read(0x100, 4), 0x04030201u);
    EXPECT_TRUE(t.verifyBytes(0x100, 4, bytes));
    t.pokeBytes(0xFFFE, 4, bytes);
    EXPECT_EQ(session.rig.ram.read(0xFFFE, 2), 0u);
}

TEST(HardwareMemory, DebugAccessesNestAroundARunningCore)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    const u32 loop[] = {0xE2800001, 0xEAFFFFFD};
    session.rig.ram.load(0x4000, loop, sizeof loop);
    session.registers().setPC(0x4000);
    struct Case
    {
        const char *what;
        bool runningBefore;
        int lastFlags;
        bool runningAfter;
    };
    const Case cases[] = {
        {"running, end 0", true, 0, true},
        {"running, end 2 keeps it halted", true, 2, false},
        {"halted, end 1 resumes it", false, 1, true},
        {"halted, end 0", false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runningBefore && t.isStopped())
            t.go();
        if (!c.runningBefore && !t.isStopped())
            t.stop();
        t.beginDebugAccess();
        EXPECT_TRUE(session.rig.core.inDebugState());
        t.beginDebugAccess();
        t.endDebugAccess(0);
        EXPECT_TRUE(session.rig.core.inDebugState()) << "an inner end keeps it halted";
        t.endDebugAccess(c.lastFlags);
        EXPECT_EQ(t.debugAccessNesting(), 0);
        EXPECT_EQ(!t.isStopped(), c.runningAfter);
        EXPECT_EQ(!session.target->getDebugInterface()->isStoppedState(), c.runningAfter);
    }
}

TEST(HardwareMemory, CoprocessorRegistersFallBackToAnInstructionInTargetRam)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    // Without an execution address nothing can run it.
    std::vector<unsigned long> seen;
    t.ice()->onExecuteInstruction = [&](unsigned long instruction, int, int outputs, unsigned long *r0, unsigned long *) {
        seen.push_back(instruction);
        if (outputs)
            *r0 = 0x41129200;
        return true;
    };
    unsigned value = 0;
    ASSERT_TRUE(t.getCPRegister(15, 0, 0, 0, 0, value));
    EXPECT_EQ(value, 0x41129200u);
    ASSERT_TRUE(t.setCPRegister(15, 1, 2, 3, 4, 7));
    unsigned long long wide = 0;
    ASSERT_TRUE(t.getCPRegister(15, 3, 2, wide));
    ASSERT_TRUE(t.setCPRegister(14, 1, 5, wide));
    EXPECT_EQ(seen, (std::vector<unsigned long>{0xEE100F10, 0xEE230F54, 0xEC510F32, 0xEC410E15}));
    t.ice()->onExecuteInstruction = nullptr;
    EXPECT_FALSE(t.getCPRegister(15, 0, 0, 0, 0, value));
    EXPECT_FALSE(t.executeInstruction(0xE0800001, 2, 1, nullptr, nullptr));
}

// One instruction run in target RAM at the execution address (0 here): r0 and r1 in, r0 out,
// and the word there and the registers as they were afterwards.
TEST(HardwareMemory, ExecuteInstructionRunsOneInstructionInTargetRam)
{
    EmbeddedIceSession session;
    session.project.set("arm_target_coprocessor_execute_address", QStringLiteral("0"));
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    ASSERT_FALSE(t.coprocessorExecuteAddressText().isEmpty());
    const unsigned word = session.rig.ram.read(0, 4);
    const unsigned pc = session.registers().getPC();
    session.registers().setCurrentModeRegister(ARMRegisters::CurrentR0, 0x55);
    unsigned long r0 = 40, r1 = 2;
    EXPECT_TRUE(t.executeInstruction(0xE0800001, 2, 1, &r0, &r1)); // add r0, r0, r1
    EXPECT_EQ(r0, 42ul);
    EXPECT_EQ(session.rig.ram.read(0, 4), word);
    EXPECT_EQ(session.registers().getPC(), pc);
    EXPECT_EQ(session.registers().getCurrentModeRegister(ARMRegisters::CurrentR0), 0x55u);
    EXPECT_EQ(t.debugAccessNesting(), 0);
    EXPECT_TRUE(session.rig.core.m_faults.empty());
}
