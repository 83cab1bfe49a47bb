// The EmbeddedICE layer's rules on the emulated core: how a breakpoint or watchpoint request
// becomes a unit's six registers, which unit it takes, when the registers are written (only
// what changed, only when the core leaves debug state), the older control layout of ARM7DI,
// the stop reasons of a caught vector, and what needs a debug handler.
#include "EmbeddedIceSupport.h"

#include "arm/target/DebuggerBreakpointFailure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Regs = ARMDIDebugInterfaceWatchpointRegisters;
using T = ARMTargetInterface;

ARMDIDebugInterface &ice(EmbeddedIceSession &s) { return *s.target->ice(); }

// The watchpoint register writes (registers 8 to 21) recorded since the last call.
QStringList takeWatchpointWrites(EmbeddedIceSession &s)
{
    QStringList writes;
    for (const QString &w : s.target->ice()->registerWrites) {
        const unsigned reg = w.section(' ', 0, 0).toUInt();
        if (reg >= 8 && reg <= 21)
            writes << w;
    }
    s.target->ice()->registerWrites.clear();
    return writes;
}

} // namespace

TEST(EmbeddedIceRules, RequestsBecomeUnitRegisters)
{
    struct Case
    {
        const char *what;
        unsigned address, length, dataValue, dataMask, flags;
        Regs expected;
    };
    const Case cases[] = {
        {"ARM instruction", 0x8000, 4, 0, 0xFFFFFFFF, T::BreakExecution | T::BreakARMInstruction,
         {0x8000, 0x3, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7}},
        {"Thumb instruction", 0x8002, 2, 0, 0xFFFFFFFF, T::BreakExecution, {0x8002, 0x1, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7}},
        {"any address", 0, 0, 0, 0xFFFFFFFF, T::BreakExecution, {0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7}},
        {"byte write at ...00", 0x1000, 1, 0xAB, 0, T::BreakDataWrite,
         {0x1000, 0, 0xAB000000, 0x00FFFFFF, 0x109, 0xFFFFFFF6}},
        {"byte read at ...11", 0x1003, 1, 0x5A, 0, T::BreakDataRead, {0x1003, 0, 0x5A, 0xFFFFFF00, 0x108, 0xFFFFFFF6}},
        {"halfword access at ...10", 0x1002, 2, 0x1234, 0, T::BreakDataRead | T::BreakDataWrite,
         {0x1002, 1, 0x1234, 0xFFFF0000, 0x108, 0xFFFFFFF7}},
        {"16-byte range, data ignored", 0x2000, 16, 7, 0xFFFFFFFF, T::BreakDataWrite,
         {0x2000, 0xF, 7, 0xFFFFFFFF, 0x109, 0xFFFFFFF6}},
        {"fetch or data", 0x3000, 4, 0, 0xFFFFFFFF, T::BreakExecution | T::BreakDataRead,
         {0x3000, 0x3, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFFE}},
    };
    EmbeddedIceSession session;
    session.connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ARMRangedBreakpoint> b(
            ice(session).createBreakpoint(c.address, c.length, c.dataValue, c.dataMask, 0, c.flags));
        auto *unit = dynamic_cast<ARMDIHardwareBreakpoint *>(b.get());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->registers(), c.expected)
            << std::hex << unit->registers().addressValue << " " << unit->registers().addressMask << " "
            << unit->registers().dataValue << " " << unit->registers().dataMask << " "
            << unit->registers().controlValue << " " << unit->registers().controlMask;
    }
}

TEST(EmbeddedIceRules, RefusedRequestsClaimNoUnit)
{
    struct Case
    {
        unsigned address, length, flags;
        const char *message;
    };
    const Case cases[] = {
        {0x1000, 4, 0, "Breakpoint must be execute, data read or data write"},
        {0x1000, 3, T::BreakDataWrite, "Invalid ranged hardware breakpoint length"},
        {0x1002, 4, T::BreakDataWrite, "Invalid ranged hardware breakpoint address"},
    };
    EmbeddedIceSession session;
    session.connect();
    for (const Case &c : cases) {
        QString message;
        try {
            delete ice(session).createBreakpoint(c.address, c.length, 0, 0xFFFFFFFF, 0, c.flags);
        } catch (const DebuggerBreakpointFailure &e) {
            message = e.message();
        }
        EXPECT_EQ(message, QLatin1String(c.message));
        EXPECT_EQ(ice(session).usedUnitMask(), 0u);
    }
}

TEST(EmbeddedIceRules, UnitsAreTakenLowestFirstAndGivenBackOnDelete)
{
    EmbeddedIceSession session;
    session.connect();
    ARMDIDebugInterface &di = ice(session);
    const auto make = [&](unsigned flags) {
        return std::unique_ptr<ARMRangedBreakpoint>(di.createBreakpoint(0x100, 4, 0, 0xFFFFFFFF, 0, flags));
    };
    const auto failure = [&](unsigned flags) {
        try {
            make(flags);
        } catch (const DebuggerBreakpointFailure &e) {
            return e.message();
        }
        return QString();
    };
    auto first = make(T::BreakExecution);
    auto second = make(T::BreakExecution);
    EXPECT_EQ(static_cast<ARMDIHardwareBreakpoint *>(first.get())->unit(), 0);
    EXPECT_EQ(static_cast<ARMDIHardwareBreakpoint *>(second.get())->unit(), 1);
    EXPECT_EQ(failure(T::BreakExecution), QStringLiteral("Not enough hardware breakpoints"));
    EXPECT_EQ(failure(T::BreakExecution | T::BreakChainFirst), QStringLiteral("Watchpoint 0 in use"));
    EXPECT_EQ(failure(T::BreakExecution | T::BreakChainSecond), QStringLiteral("Watchpoint 1 in use"));
    first.reset();
    EXPECT_EQ(di.usedUnitMask(), 2u);
    // A chained pair: unit 0 compares CHAIN, unit 1 only serves it (not enabled).
    auto chained = make(T::BreakDataWrite | T::BreakChainFirst);
    second.reset();
    auto partner = make(T::BreakDataWrite | T::BreakChainSecond);
    const Regs &a = static_cast<ARMDIHardwareBreakpoint *>(chained.get())->registers();
    const Regs &b = static_cast<ARMDIHardwareBreakpoint *>(partner.get())->registers();
    EXPECT_EQ(a.controlValue & 0x140, 0x140u);
    EXPECT_EQ(a.controlMask & 0x40, 0u);
    EXPECT_EQ(b.controlValue & 0x100, 0u);
    EXPECT_TRUE(session.target->hasChainedBreakPointPair());
}

// Requests reach the hardware when the core leaves debug state; a second exit with the same
// requests writes nothing, and a new address under an all-ones mask is no change.
TEST(EmbeddedIceRules, UnitsAreWrittenOnlyWhatChangedWhenTheCoreLeavesDebugState)
{
    // The core is stopped by DBGRQ, so that only the requests here touch the units.
    EmbeddedIceSession session;
    session.project.set("arm_target_stop_cpu_using_dbgrq", QStringLiteral("Yes"));
    session.connect();
    ARMDIDebugInterface &di = ice(session);
    session.target->ice()->recordWrites = true;
    di.requestWatchpoint(1, Regs{0x4000, 0, 0, 0xFFFFFFFF, 0x100, 0xFFFFFFF7});
    EXPECT_TRUE(takeWatchpointWrites(session).isEmpty()) << "the core is stopped";
    di.go();
    // Both hardware copies are unknown after connecting: each unit is written whole, disabled
    // first, the control value last.
    EXPECT_EQ(takeWatchpointWrites(session),
              (QStringList{"12 0", "8 0", "9 0", "10 0", "11 0", "13 0", "12 0", "20 0", "16 4000", "17 0", "18 0",
                           "19 ffffffff", "21 fffffff7", "20 100"}));
    EXPECT_EQ(session.rig.core.iceRegister(16), 0x4000u);
    session.target->stop();
    takeWatchpointWrites(session);
    di.go();
    EXPECT_TRUE(takeWatchpointWrites(session).isEmpty());
    session.target->stop();
    // Only the address value differs, under an all-ones address mask: nothing to write.
    di.requestWatchpoint(0, Regs{0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0});
    di.go();
    session.target->stop();
    takeWatchpointWrites(session);
    di.requestWatchpoint(0, Regs{0x1234, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0});
    di.go();
    EXPECT_TRUE(takeWatchpointWrites(session).isEmpty());
    session.target->stop();
    // A changed control value alone is written alone.
    di.requestWatchpoint(1, Regs{0x4000, 0, 0, 0xFFFFFFFF, 0x0, 0xFFFFFFF7});
    di.go();
    EXPECT_EQ(takeWatchpointWrites(session), QStringList{"20 0"});
}

TEST(EmbeddedIceRules, ARM7DIGetsTheOlderControlLayout)
{
    // The emulated unit has the newer layout: the core is stopped by DBGRQ.
    EmbeddedIceSession session(EmbeddedIceTarget::ARM7, "ARM7DI");
    session.project.set("arm_target_stop_cpu_using_dbgrq", QStringLiteral("Yes"));
    session.connect();
    ARMDIDebugInterface &di = ice(session);
    std::unique_ptr<ARMRangedBreakpoint> b(di.createBreakpoint(0x1000, 1, 0xAB, 0, 0, T::BreakDataWrite));
    b->set();
    di.go();
    // value 0x109: nRW stays bit 0, nOPC moves to bit 2, ENABLE to bit 7; mask 0xFFFFFFF6.
    EXPECT_EQ(session.rig.core.iceRegister(12), 0x85u);
    EXPECT_EQ(session.rig.core.iceRegister(13), 0xFFFFFFFAu);
    // The hardware copy keeps the request's own layout.
    EXPECT_EQ(di.currentWatchpoint(0).controlValue, 0x109u);
}

TEST(EmbeddedIceRules, ARM9ReportsACaughtVectorAsItsStopReason)
{
    struct Case
    {
        unsigned pc, catchMask;
        int reason;
        unsigned caught;
    };
    const Case cases[] = {
        {0x0, 0x1, ARMDebugInterface::StoppedVectorCatch, 0x1},
        {0x18, 0x40, ARMDebugInterface::StoppedVectorCatch, 0x40},
        {0x18, 0x80, ARMDebugInterface::StoppedOther, 0},
        {0x20, 0xFF, ARMDebugInterface::StoppedOther, 0},
    };
    {
        EmbeddedIceSession session(EmbeddedIceTarget::ARM9, "ARM9TDI");
        session.connect();
        ARMDIDebugInterface &di = ice(session);
        EXPECT_TRUE(di.hasVectorCatch());
        for (const Case &c : cases) {
            di.setVectorCatch(c.catchMask);
            EXPECT_EQ(session.rig.core.iceRegister(2), c.catchMask);
            session.registers().setPC(c.pc);
            EXPECT_EQ(di.getStoppedReason(), c.reason) << std::hex << c.pc;
            EXPECT_EQ(di.getVectorCaught(), c.caught);
        }
    }
    // ARM7 has no vector catch register (one project world at a time).
    EmbeddedIceSession arm7;
    arm7.connect();
    EXPECT_FALSE(ice(arm7).hasVectorCatch());
}

TEST(EmbeddedIceRules, WithoutAHandlerNothingGoesOverTheChannel)
{
    EmbeddedIceSession session;
    session.connect();
    ARMDIDebugInterface &di = ice(session);
    EXPECT_FALSE(di.canExecuteFunction());
    unsigned long r1 = 0x55;
    EXPECT_EQ(di.executeFunction(0x100, 1, 2, 3, 4, 0x8000, 100, &r1), 0ul);
    EXPECT_EQ(r1, 0x55ul);
    EXPECT_FALSE(session.rig.core.simulator().m_rxFull);
    EXPECT_TRUE(di.hasDebugMode());
    // The interrupt mask bit follows the setting while the core runs.
    di.go();
    di.setInterruptsEnabled(false);
    EXPECT_EQ(session.rig.core.iceRegister(0) & 0x4, 0x4u);
    di.setInterruptsEnabled(true);
    EXPECT_EQ(session.rig.core.iceRegister(0) & 0x4, 0u);
}
