// The Call Stack's rows for code without debugging information: a stop in a linker's
// interworking veneer (__text_length_from_arm, an ARM7TDMI program calling Thumb code) is the
// veneer's symbol with no parameters and no source position, as gdb's bt names it
// ("__text_length_from_arm ()"), and its caller is main with its line.
#include "debugger/arm/ARMDebugger.h"
#include "ide/debugviews/CallStackRows.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"

#include <gtest/gtest.h>

TEST(CallStackRows, AVeneerWithoutDebuggingInformationShowsItsSymbol)
{
    RegisterModel model(true);
    const QString elf = views::veneerProgram();
    ASSERT_FALSE(elf.isEmpty());
    session::SimulatorDebugSession s("ARM7TDMI", elf);
    ASSERT_NE(s.debugger.createBreakpoint(false, ARMDebugger::Execute, s.symbol("__text_length_from_arm") & ~1u, 1, 0,
                                          0xFFFFFFFF, false, 0, false, QString()),
              nullptr);
    bool stopped = s.debugger.start(QString(), false);
    for (int polls = 0; !stopped && polls < 1000; ++polls)
        stopped = s.debugger.isStopped();
    ASSERT_TRUE(stopped);
    ASSERT_GE(s.debugger.numcalls(), 2);
    const CallStackRow veneer = CallStackRow::locate(&s.debugger, 0);
    EXPECT_EQ(veneer.functionText(&s.debugger), QStringLiteral("__text_length_from_arm()"));
    EXPECT_EQ(veneer.fileText(), QString());
    const CallStackRow caller = CallStackRow::locate(&s.debugger, 1);
    EXPECT_EQ(session::bareName(caller.function), QStringLiteral("main"));
    const int call = session::lineIn(views::veneerSource(), QStringLiteral("veneer-length-call"));
    EXPECT_EQ(caller.fileText(), QStringLiteral("veneer.c : %1").arg(call));
}
