// Exception classes and vector catch on a scripted target: the class names, the bits each name
// sets, the names of caught bits, and a target without vector catch.
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionCatch, NamesAndBitsOfEachClass)
{
    struct Case {
        unsigned support;
        QStringList classes;
        const char *name;
        unsigned bit; // set by enabling the name
    };
    const Case cases[] = {
        {1, {"CM Exceptions"}, "Reset", 0},
        {1, {"CM Exceptions"}, "MemManage", 4},
        {1, {"CM Exceptions"}, "UsageFault_Coprocessor", 5},
        {1, {"CM Exceptions"}, "UsageFault_CheckingError", 6},
        {1, {"CM Exceptions"}, "UsageFault_StateError", 7},
        {1, {"CM Exceptions"}, "BusFault", 8},
        {1, {"CM Exceptions"}, "ExceptionEntryReturnFault", 9},
        {1, {"CM Exceptions"}, "HardFault", 10},
        {1, {"CM Exceptions"}, "NoSuchFault", 4},
        {0, {"ARM Exceptions"}, "Reset", 0},
        {0, {"ARM Exceptions"}, "Undef", 1},
        {0, {"ARM Exceptions"}, "SWI", 2},
        {0, {"ARM Exceptions"}, "P_Abort", 3},
        {0, {"ARM Exceptions"}, "D_Abort", 4},
        {0, {"ARM Exceptions"}, "IRQ", 6},
        {0, {"ARM Exceptions"}, "FIQ", 7},
        {0, {"ARM Exceptions"}, "NoSuchException", 8},
        {5, {}, "IRQ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedARMTarget target;
        target.vectorCatchSupport = c.support;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        EXPECT_EQ(debugger.getExceptionClasses(), c.classes);
        EXPECT_TRUE(debugger.targetHasExceptionClass(c.support));
        target.vectorCatch = 0x80000000;
        debugger.setExceptionEnabled(c.name, true);
        EXPECT_EQ(target.vectorCatch, 0x80000000 | 1u << c.bit);
        EXPECT_TRUE(debugger.exceptionEnabled(c.name));
        debugger.setExceptionEnabled(c.name, false);
        EXPECT_EQ(target.vectorCatch, 0x80000000u);
        // Caught: the lowest set bit's name.
        target.vectorCaught = 1u << c.bit | 0x80000000;
        const QString caught = QString(c.name) == QLatin1String("NoSuchFault") ? QStringLiteral("MemManage")
                               : c.support > 1 || QString(c.name).startsWith("NoSuch") ? QString()
                                                                                        : QString(c.name);
        EXPECT_EQ(debugger.lastMatchedException(), caught);
    }
}

TEST(ExceptionCatch, ListsDefaultsAndAbsentTargets)
{
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    target.vectorCatchSupport = 1;
    const ARMDebugger::ExceptionList v7m = debugger.getExceptionTypes(0);
    ASSERT_EQ(v7m.size(), 8);
    EXPECT_EQ(v7m.first(), qMakePair(QString("Reset"), false));
    EXPECT_EQ(v7m.last(), qMakePair(QString("HardFault"), true));
    for (unsigned caught : {0u, 0x6u})
        EXPECT_TRUE((target.vectorCaught = caught, debugger.lastMatchedException().isNull())) << caught;
    target.vectorCaught = 0x400;
    EXPECT_EQ(debugger.lastMatchedException(), "HardFault");

    target.vectorCatchSupport = 0;
    const ARMDebugger::ExceptionList classic = debugger.getExceptionTypes(1);
    ASSERT_EQ(classic.size(), 7);
    EXPECT_EQ(classic[1], qMakePair(QString("Undef"), true));
    EXPECT_EQ(classic[5], qMakePair(QString("IRQ"), false));
    target.vectorCaught = 0x18;
    EXPECT_EQ(debugger.lastMatchedException(), "P_Abort");
    target.vectorCaught = 0x20; // bit 5 has no name
    EXPECT_TRUE(debugger.lastMatchedException().isNull());

    ARMDebugger alone(&helper);
    EXPECT_TRUE(alone.getExceptionClasses().isEmpty());
    EXPECT_TRUE(alone.getExceptionTypes(0).isEmpty());
    EXPECT_FALSE(alone.targetHasExceptionClass(0));
    alone.setExceptionEnabled("IRQ", true);
    EXPECT_TRUE(alone.lastMatchedException().isNull());
}

} // namespace
