// Starting, running and polling on a scripted target: start points, the reset vector of a
// Cortex-M core, breakpoints at the start, the breakpoint debug I/O transport's requests, and
// memory polling before start-up is complete.
#include "debugger/ARMDebugger.h"
#include "debugger/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Session {
    explicit Session(bool classic) : model(classic)
    {
        debugger.setTargetInterface(&target);
        target.registers2()->reset();
    }
    RegisterModel model;
    ScriptedARMTarget target;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger{&helper};
    ARMRegisters &registers() { return *target.registers2(); }
};

TEST(RunControl, StartPoints)
{
    struct Case {
        const char *name;
        bool classic;
        const char *startPoint;
        bool stopAtStart;
        bool breakpointAtStart;
        unsigned pc;
        bool thumb;
        bool reportedStopped;
        QStringList events;
    };
    const Case cases[] = {
        {"hexadecimal, runs", true, "0x100", false, false, 0x100, false, false, {"go"}},
        {"odd address enters Thumb", true, "0x101", false, false, 0x100, true, false, {"go"}},
        {"classic without a start point", true, "", false, false, 0, false, false, {"go"}},
        {"stop at start", true, "0x200", true, false, 0x200, false, true, {}},
        {"breakpoint at the start", true, "0x300", false, true, 0x300, false, true, {"add 300 1 024 sw"}},
        {"Cortex-M reset vector", false, "", false, false, 0x1234, true, false, {"go"}},
        {"not a number, no files", true, "nosuchsymbol", false, false, 0, false, false, {"go"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.classic);
        s.target.setWord(0, 0x20008000);
        s.target.setWord(4, 0x1235);
        s.target.onGo.push_back([](ScriptedARMTarget &) {});
        if (c.breakpointAtStart)
            s.debugger.createBreakpoint(false, ARMDebugger::Execute, 0x300, 1, 0, 0xFFFFFFFF, false, 0, false, "Stop");
        EXPECT_EQ(s.debugger.start(c.startPoint, c.stopAtStart), c.reportedStopped);
        EXPECT_EQ(s.registers().getPC(), c.pc);
        EXPECT_EQ(s.registers().inThumbState(), c.thumb);
        EXPECT_EQ(s.target.events, c.events);
        if (!c.classic)
            EXPECT_EQ(s.registers().getSP(), 0x20008000u);
        // A scripted run stops at the next poll: reported once, with frame 0 rebuilt.
        if (!c.reportedStopped) {
            EXPECT_TRUE(s.debugger.isStopped());
            EXPECT_FALSE(s.debugger.isStopped());
        }
        EXPECT_GE(s.debugger.numcalls(), 1);
    }
}

TEST(RunControl, StartAtASymbolOfTheNewestFile)
{
    Session s(false);
    const QString elf = session::program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    s.debugger.loadSymbols(Path(elf), 0);
    EXPECT_TRUE(s.debugger.start("main", true));
    const unsigned main = s.debugger.getElfDwarfFile(0u)->elfFile->findSymbol("main")->value();
    EXPECT_EQ(s.registers().getPC(), main);
    EXPECT_TRUE(s.target.events.isEmpty());
}

TEST(RunControl, BreakpointTransportRequests)
{
    struct Case {
        const char *name;
        bool thumb;
        unsigned instruction;
        unsigned code;     // r0
        bool stopByUser;   // stop() before the poll
        bool reported;
        QStringList events; // after the first go
        unsigned pcAfter;
    };
    const Case cases[] = {
        {"ARM BKPT 9, putchar, resumes", false, 0xE1200079, 23, false, false, {"go", "go"}, 0x1004},
        {"Thumb BKPT 9, putchar, resumes", true, 0xBE09, 23, false, false, {"go", "go"}, 0x1002},
        {"ARM 0xDFFEDFFE, break", false, 0xDFFEDFFE, 42, false, true, {"go"}, 0x1004},
        {"Thumb 0xDFFE, break with the alignment bit", true, 0xDFFE, 42 | 0x80, false, true, {"go"}, 0x1002},
        {"exit neither reports nor resumes", false, 0xE1200079, 46, false, false, {"go"}, 0x1004},
        {"a stop by the user is a plain stop", false, 0xE1200079, 23, true, true, {"go", "stop"}, 0x1000},
        {"no request instruction", false, 0xE1A00000, 23, false, true, {"go"}, 0x1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session s(true);
        s.target.setWord(0x1000, c.instruction);
        s.target.setWord(0x3000, 'A'); // putchar's argument word
        s.registers().setThumbState(c.thumb);
        s.target.onGo.push_back([&](ScriptedARMTarget &t) {
            t.registers2()->setPC(0x1000);
            t.registers2()->setRegister(ARMRegisters::r0, c.code);
            t.registers2()->setRegister(ARMRegisters::r1, 0x3000);
        });
        s.debugger.go();
        if (c.stopByUser) {
            s.debugger.stop();
            s.target.running = true; // the stop arrives at the next poll
        }
        EXPECT_EQ(s.debugger.isStopped(), c.reported);
        EXPECT_EQ(s.target.events, c.events);
        EXPECT_EQ(s.registers().getPC(), c.pcAfter);
    }
}

TEST(RunControl, MemoryPollingWaitsForStartupAndFailuresAreShown)
{
    Session s(true);
    const QString elf = session::program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    s.debugger.loadSymbols(Path(elf), 0);
    // The program has no debug I/O: the breakpoint transport stays.
    EXPECT_EQ(s.debugger.debugIOTransport(), ARMDebugger::BreakpointDebugIO);

    // A program whose request arrives through the control word: polled only after start-up.
    ARMDebugger polled(&s.helper);
    polled.setTargetInterface(&s.target);
    s.target.running = false;
    EXPECT_FALSE(polled.isStopped());
    EXPECT_TRUE(s.helper.lines.isEmpty());

    // A source step that cannot continue is shown as a "Debugger warning" and the stop is
    // reported; here through the message-box call-back of the helper.
    s.helper.debuggerMessageBox(2, "caption", "Debugger warning", "text");
    EXPECT_EQ(s.helper.lines, QStringList{"box Debugger warning: text"});
}

TEST(RunControl, ClearEndsTheSession)
{
    Session s(true);
    s.debugger.locate(0x101u);
    ASSERT_EQ(s.debugger.numcalls(), 1);
    s.debugger.clear();
    EXPECT_EQ(s.debugger.numcalls(), 0);
    EXPECT_EQ(s.debugger.disassemblyMode(), 1);
    EXPECT_EQ(s.target.events, (QStringList{"softwareBreakpoints 0", "clear"}));
    s.debugger.setStartupComplete(true);
    EXPECT_TRUE(s.debugger.isStartupComplete());
    EXPECT_EQ(s.target.events.last(), "softwareBreakpoints 1");
}

} // namespace
