// Run control of the hardware target on the emulated ARM7TDMI and ARM9TDMI: going on from a
// breakpoint by executing its instruction on the host (or by one hardware step when the host
// cannot), staying stopped on a breakpoint or a caught vector the step lands on, counted
// breakpoints, functions run on the core, the vector catch of a stopped core, and the end of
// debugging.
#include "EmbeddedIceSupport.h"

#include "arm/target/ARMSoftwareBreakpoint.h"

#include <gtest/gtest.h>

namespace {

using T = ARMTargetInterface;
constexpr unsigned kArm = T::BreakExecution | T::BreakARMInstruction;

// A loop at 0x4000: add r0, r0, #1; add r1, r1, #2; b 0x4000.
void loadLoop(EmbeddedIceSession &s)
{
    const u32 loop[] = {0xE2800001, 0xE2811002, 0xEAFFFFFC};
    s.rig.ram.load(0x4000, loop, sizeof loop);
    ARMRegisters &r = s.registers();
    r.setCurrentModeRegister(ARMRegisters::CurrentR0, 0);
    r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(1), 0);
    r.setPC(0x4000);
}

unsigned r(EmbeddedIceSession &s, unsigned n)
{
    return s.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n));
}

} // namespace

TEST(HardwareRunControl, GoFromABreakpointRunsItsInstructionAndKeepsItInserted)
{
    EmbeddedIceSession session;
    session.connect();
    loadLoop(session);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    t.addBreakpoint(0x4000, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    for (unsigned lap = 1; lap <= 3; ++lap) {
        t.go();
        ASSERT_TRUE(session.waitForStop());
        EXPECT_EQ(session.registers().getPC(), 0x4000u);
        EXPECT_EQ(r(session, 0), lap);
        EXPECT_EQ(session.rig.ram.read(0x4000, 4), 0xDFFFDFFFu);
    }
    // A step that lands on another breakpoint stays there without running the core.
    t.addBreakpoint(0x4004, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    t.ice()->recordWrites = true;
    t.go();
    EXPECT_TRUE(t.isStopped());
    EXPECT_TRUE(session.rig.core.inDebugState());
    EXPECT_EQ(session.registers().getPC(), 0x4004u);
    EXPECT_EQ(r(session, 0), 4u);
    for (const QString &w : t.ice()->registerWrites)
        EXPECT_FALSE(w.startsWith("0 ")) << "the core was not restarted: " << w.toStdString();
    EXPECT_EQ(t.matchedBreakpoints().size(), 1u);
}

// The host cannot run a coprocessor instruction: the breakpoint comes out, the core steps it
// and the breakpoint goes back.
TEST(HardwareRunControl, AnInstructionTheHostCannotRunIsSteppedByTheCore)
{
    EmbeddedIceSession session;
    session.connect();
    // mcr p14, 0, r0, c1, c0 (a channel write); add r2, r2, #1; b .-4
    const u32 code[] = {0xEE010E10, 0xE2822001, 0xEAFFFFFD};
    session.rig.ram.load(0x4000, code, sizeof code);
    session.registers().setPC(0x4000);
    session.registers().setCurrentModeRegister(ARMRegisters::CurrentR0, 0xCAFE);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    t.addBreakpoint(0x4000, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    t.addBreakpoint(0x4004, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    t.go();
    ASSERT_TRUE(session.waitForStop());
    EXPECT_EQ(session.registers().getPC(), 0x4004u);
    EXPECT_EQ(session.rig.ram.read(0x4000, 4), 0xDFFFDFFFu) << "put back after the step";
    EXPECT_TRUE(session.rig.core.simulator().m_txFull);
    EXPECT_EQ(session.rig.core.simulator().m_txData, 0xCAFEu);
}

TEST(HardwareRunControl, ACountedBreakpointLetsItsPassesRunOn)
{
    EmbeddedIceSession session;
    session.connect();
    loadLoop(session);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    t.addBreakpoint(0x4004, 1, 0, 0xFFFFFFFF, 3, kArm, false);
    t.go();
    ASSERT_TRUE(session.waitForStop());
    // Three passes went on; the fourth stops.
    EXPECT_EQ(r(session, 0), 4u);
    EXPECT_EQ(session.registers().getPC(), 0x4004u);
}

TEST(HardwareRunControl, AStepOntoACaughtVectorStaysStopped)
{
    struct Case
    {
        unsigned target, catchMask;
        bool stays;
    };
    const Case cases[] = {
        {0x18, 0x40, true},  // IRQ
        {0x08, 0x04, true},  // software interrupt
        {0x14, 0x20, false}, // the reserved vector never counts
        {0x18, 0x80, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("to %1 catch %2").arg(c.target, 0, 16).arg(c.catchMask, 0, 16).toStdString());
        EmbeddedIceSession session(EmbeddedIceTarget::ARM9, "ARM9TDI");
        session.connect();
        const u32 jump = 0xE3A0F000 | c.target; // mov pc, #target
        session.rig.ram.load(0x4000, &jump, 4);
        const u32 spin = 0xEAFFFFFE;
        for (unsigned v = 0; v < 0x20; v += 4)
            session.rig.ram.load(v, &spin, 4);
        session.registers().setPC(0x4000);
        EmbeddedIceProbeTarget &t = *session.target;
        t.debugBegin();
        t.setVectorCatch(c.catchMask);
        EXPECT_EQ(session.rig.core.iceRegister(2), 0u) << "a stopped core gets the mask at go";
        t.addBreakpoint(0x4000, 1, 0, 0xFFFFFFFF, 0, kArm, false);
        t.go();
        EXPECT_EQ(t.isStopped(), c.stays);
        EXPECT_EQ(session.rig.core.inDebugState(), c.stays);
        if (c.stays)
            EXPECT_EQ(session.registers().getPC(), c.target);
        else
            EXPECT_EQ(session.rig.core.iceRegister(2), c.catchMask);
    }
}

TEST(HardwareRunControl, StartAndExecuteFunction)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    // start without an address runs from 0 (the rig's loop there).
    t.start(false, 0x4000);
    EXPECT_FALSE(t.isStopped());
    t.stop();
    EXPECT_LT(session.registers().getPC(), 8u);
    // mla r0, r1, r2, r0; sub r0, r0, r3; add r1, r1, sp; mov pc, lr: r0 = a + b * c - d and
    // r1 = b + sp, returning through lr to address 0.
    const u32 f[] = {0xE0200291, 0xE0400003, 0xE081100D, 0xE1A0F00E};
    session.rig.ram.load(0x5000, f, sizeof f);
    ARMRegisters &regs = session.registers();
    for (unsigned i = 0; i <= 14; ++i)
        regs.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(i), 0x100 + i);
    regs.setCurrentModeRegister(ARMRegisters::CurrentSP, 0x8000);
    regs.setPC(0x3000);
    const std::vector<unsigned> before = [&] {
        std::vector<unsigned> v;
        for (unsigned i = 0; i <= 16; ++i)
            v.push_back(regs.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)));
        return v;
    }();
    unsigned r1 = 0;
    EXPECT_EQ(t.executeFunction(0x5000, 10, 3, 4, 5, 0xFFFFFFFF, 500, &r1), 10u + 3 * 4 - 5);
    EXPECT_EQ(r1, 3u + 0x8000) << "the current stack pointer";
    for (unsigned i = 0; i <= 16; ++i)
        EXPECT_EQ(regs.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)), before[i]) << "r" << i;
    EXPECT_EQ(t.debugAccessNesting(), 0);
    EXPECT_TRUE(t.isStopped());
}

TEST(HardwareRunControl, ClearEndsDebuggingWithNothingLeftInTheTarget)
{
    EmbeddedIceSession session;
    session.connect();
    loadLoop(session);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    t.addBreakpoint(0x4004, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    t.addBreakpoint(0x100, 4, 0, 0xFFFFFFFF, 0, kArm, true);
    t.setBreakpoints();
    EXPECT_EQ(t.ice()->usedUnitMask(), 3u);
    EXPECT_TRUE(t.getTrace().empty());
    t.clear();
    EXPECT_TRUE(t.allBreakpoints().empty());
    EXPECT_EQ(t.ice()->usedUnitMask(), 0u);
    EXPECT_EQ(t.softwareBreakpointUnitUseCount(), 0u);
    EXPECT_EQ(session.rig.ram.read(0x4004, 4), 0xE2811002u);
    EXPECT_FALSE(session.rig.core.inDebugState()) << "the core runs on";
    EXPECT_EQ(t.debugAccessNesting(), 0);
}
