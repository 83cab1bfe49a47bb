// The breakpoints a debug start arms in the real ARM debugger over the simulator, for a program
// built with arm-none-eabi-gcc: each one's place against the address arm-none-eabi-nm gives for
// its function, whether the program goes on at the completion point, and the debugger's
// start-up flag, for the settings' combinations.
#include "ide/targetviews/core/DebugSessionStart.h"

#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ide::targetviews::armSessionBreakpoints;
using ide::targetviews::SessionBreakpoints;

class SessionStart : public Crc32Session
{
protected:
    void SetUp() override
    {
        Crc32Session::SetUp();
        if (HasFatalFailure())
            return;
        session.connect();
        session.download(program);
        debugger.setTargetInterface(session.target.get());
        debugger.loadSymbols(Path(program.elf), 0);
    }
    // Where the breakpoint is, or "none".
    static QString place(DebuggerBreakpoint *b) { return b ? b->getAddress() : QStringLiteral("none"); }
    QString placeOf(const char *function) const
    {
        return function ? QString::asprintf("0x%x", program.symbol(function) & ~1u) : QStringLiteral("none");
    }
};

TEST_F(SessionStart, TheCompletionPointAndTheInitialBreakpointAreArmedAsTheSettingsAsk)
{
    const QString always = QStringLiteral("Always");
    const QString unlessSet = QStringLiteral("Only With No Breakpoints Set");
    struct Case
    {
        const char *name;
        const char *completion;
        bool attach;
        const char *initial;
        QString mode;
        int set;
        const char *startupAt; // function, or null for none
        const char *initialAt;
        bool resume;
        bool startupComplete;
    };
    const Case cases[] = {
        {"neither", "", false, "", always, 0, nullptr, nullptr, false, true},
        {"completion in main, initial elsewhere", "main", false, "finished", always, 0, "main", "finished", true, false},
        {"both in main: the start stops at the completion point", "main", false, "main", always, 0, "main", nullptr,
         false, false},
        {"an attach sets neither", "main", true, "finished", always, 0, nullptr, nullptr, false, true},
        {"initial only with none set, one set", "", false, "finished", unlessSet, 1, nullptr, nullptr, false, true},
        {"initial only with none set, none set", "", false, "finished", unlessSet, 0, nullptr, "finished", false, true},
        {"initial in no function of the program", "main", false, "nosuchfunction", always, 0, "main", nullptr, true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        debugger.setStartupComplete(!c.startupComplete);
        const SessionBreakpoints armed =
            armSessionBreakpoints(debugger, QString::fromLatin1(c.completion), c.attach, QString::fromLatin1(c.initial),
                                  c.mode, c.set);
        EXPECT_EQ(place(armed.startupBreakpoint), placeOf(c.startupAt));
        EXPECT_EQ(place(armed.initialBreakpoint), placeOf(c.initialAt));
        // Temporary, and held until hit: the stops before it (the completion point's) leave it.
        if (armed.initialBreakpoint) {
            EXPECT_TRUE(static_cast<ARMBreakpoint *>(armed.initialBreakpoint)->isTemporary());
            EXPECT_TRUE(static_cast<ARMBreakpoint *>(armed.initialBreakpoint)->heldUntilHit);
        }
        EXPECT_EQ(armed.resumeAfterStartup, c.resume);
        EXPECT_EQ(debugger.isStartupComplete(), c.startupComplete);
        EXPECT_TRUE(armed.notStopping.isEmpty());
        // The completion point is the session's own: hidden from the breakpoint views.
        if (armed.startupBreakpoint) {
            EXPECT_FALSE(armed.startupBreakpoint->isVisible());
        }
        for (DebuggerBreakpoint *b : {armed.startupBreakpoint, armed.initialBreakpoint})
            if (b)
                debugger.clearBreakpoint(b);
    }
}

TEST_F(SessionStart, ACompletionPointThatCannotBeSetFailsTheStart)
{
    std::string message;
    try {
        armSessionBreakpoints(debugger, QStringLiteral("nosuchfunction"), false, QString(), QStringLiteral("Always"), 0);
    } catch (const HException &e) {
        message = e.message().toStdString();
    }
    EXPECT_EQ(message, "cannot set startup completion breakpoint");
    EXPECT_FALSE(debugger.isStartupComplete());
}

} // namespace
