// The target side's rules: capability bits, the indicator text, the debug start's flags and
// entry point, the initial breakpoint, the stop while start-up is incomplete, and the text
// conversions (the literal parse against the C library's strtoul).
#include "ide/targetviews/core/TargetSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace targetsession;

TEST(TargetSession, CapabilityQueriesFollowTheBitsAndNeedAHeldTargetForMemoryAndReset)
{
    struct Case {
        bool held;
        unsigned bits;
        bool debug, attach, execute, load, verify, memory, reset, cycles, interrupts;
    };
    const Case cases[] = {
        {true, 0x0, false, false, false, false, false, false, false, false, false},
        {true, 0x20, true, false, false, false, false, false, false, false, false},
        {true, 0x8, false, false, false, false, true, false, false, false, false},
        {true, 0x20008, false, false, false, false, false, false, false, false, false},
        {false, 0x20008, false, false, false, false, false, false, false, false, false},
        {false, 0x8, false, false, false, false, true, false, false, false, false},
        {true, 0x1, false, false, false, false, false, false, false, false, false},
        {true, 0x3, false, false, false, false, false, true, false, false, false},
        {false, 0x3 | 0x10, false, false, false, false, false, false, false, false, false},
        {true, 0x10, false, false, false, false, false, false, true, false, false},
        {true, 0x440, false, true, true, false, false, false, false, false, false},
        {false, 0x4, false, false, false, true, false, false, false, false, false},
        {true, 0x200, false, false, false, false, false, false, false, true, false},
        {true, 0x1000, false, false, false, false, false, false, false, true, false},
        {true, 0x80, false, false, false, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits << " held " << c.held);
        const Capabilities r = capabilitiesOf(c.held, c.bits);
        EXPECT_EQ(r.canDebug, c.debug);
        EXPECT_EQ(r.canAttach, c.attach);
        EXPECT_EQ(r.canExecute, c.execute);
        EXPECT_EQ(r.canLoad, c.load);
        EXPECT_EQ(r.canVerify, c.verify);
        EXPECT_EQ(r.canAccessMemory, c.memory);
        EXPECT_EQ(r.canReset, c.reset);
        EXPECT_EQ(r.countsCycles, c.cycles);
        EXPECT_EQ(r.hasInterrupts, c.interrupts);
    }
    // The facts of the enabling rules: connected only with a held target.
    EXPECT_FALSE(targetFacts(false, true, 0xFF, QStringLiteral("Sim")).connected);
    EXPECT_TRUE(targetFacts(false, false, 0, QStringLiteral("Sim")).canAutoConnect);
    EXPECT_FALSE(targetFacts(true, true, 0, QString()).canAutoConnect);
    EXPECT_TRUE(targetFacts(true, true, 0, QString()).interfaceExists);
}

TEST(TargetSession, IndicatorText)
{
    EXPECT_EQ(indicatorText(false, QStringLiteral("x"), QStringLiteral("Sim")), QStringLiteral(" Disconnected "));
    EXPECT_EQ(indicatorText(true, QString(), QStringLiteral("ARM Simulator")), QStringLiteral(" ARM Simulator "));
    EXPECT_EQ(indicatorText(true, QStringLiteral("LM3S6965"), QStringLiteral("J-Link")),
              QStringLiteral(" LM3S6965 on J-Link "));
}

TEST(TargetSession, StartFlagsOfTheCommands)
{
    struct Case {
        int flags;
        bool attach, load, stop;
    };
    const Case cases[] = {{0, true, false, false}, {1, false, false, false}, {3, false, true, false},
                          {7, false, true, true},  {11, false, true, false}, {2, false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const StartPlan p = startPlan(c.flags);
        EXPECT_EQ(p.attach, c.attach);
        EXPECT_EQ(p.load, c.load);
        EXPECT_EQ(p.resetLoading, c.load);
        EXPECT_EQ(p.stopAtEntry, c.stop);
    }
}

TEST(TargetSession, EntryPointAndInitialBreakpoint)
{
    EXPECT_EQ(entryPoint(QStringLiteral("Reset_Handler"), true, true, 0x100), QStringLiteral("Reset_Handler"));
    EXPECT_EQ(entryPoint(QString(), true, true, 0xABCD01), QStringLiteral("0xabcd01"));
    EXPECT_TRUE(entryPoint(QString(), true, false, 0x100).isNull());
    EXPECT_TRUE(entryPoint(QString(), false, true, 0x100).isNull());

    struct Case {
        const char *expression;
        bool attach;
        const char *mode;
        int set;
        bool want;
    };
    const Case cases[] = {
        {"main", false, "Always", 3, true},
        {"main", true, "Always", 0, false},
        {"", false, "Always", 0, false},
        {"main", false, "Only With No Breakpoints Set", 0, true},
        {"main", false, "Only With No Breakpoints Set", 1, false},
        {"main", false, "Never", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(wantInitialBreakpoint(QString::fromLatin1(c.expression), c.attach, QString::fromLatin1(c.mode), c.set),
                  c.want);
    }
}

TEST(TargetSession, StopWhileStartupIsIncomplete)
{
    struct Case {
        bool complete, matched;
        int count;
        bool resumeAfter;
        bool completes, resumes, reports;
    };
    const Case cases[] = {
        {true, true, 1, true, false, false, true},   // start-up already complete: a plain stop
        {false, false, 1, true, false, false, true}, // some other breakpoint
        {false, true, 1, true, true, true, false},   // the completion point alone: go on
        {false, true, 2, true, true, false, true},   // with a user breakpoint: report it
        {false, true, 1, false, true, false, true},  // a completion point that never resumes
    };
    for (const Case &c : cases) {
        const StopDecision d = stopDecision(c.complete, c.matched, c.count, c.resumeAfter);
        EXPECT_EQ(d.completeStartup, c.completes);
        EXPECT_EQ(d.resume, c.resumes);
        EXPECT_EQ(d.report, c.reports);
    }
}

TEST(TargetSession, TextConversions)
{
    EXPECT_EQ(commandArguments(QStringLiteral("  a  bb c ")), (QStringList{"a", "bb", "c"}));
    EXPECT_TRUE(commandArguments(QString()).isEmpty());

    // The C library is the reference for the literal forms.
    for (const char *text : {"0x8000", "010", "32768", "0", "abc", "12abc", "0x", "09", "0X1F", "4294967295", " 7"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(unsignedFromText(QString::fromLatin1(text)), uint32_t(std::strtoul(text, nullptr, 0)));
    }
    EXPECT_EQ(unsignedFromText(QStringLiteral("0x123456789")), 0xFFFFFFFFu);

    EXPECT_EQ(paddingText(0), QStringLiteral("0"));
    EXPECT_EQ(paddingText(12), QStringLiteral("12"));
}
