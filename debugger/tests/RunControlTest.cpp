// Starting, running and polling on a scripted target: start points, the reset vector of a
// Cortex-M core, breakpoints at the start, the breakpoint debug I/O transport's requests, and
// memory polling before start-up is complete.
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "target/LoaderTargetInterface.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// One debugger bound to one scripted target, set up anew for a table row or a test. The model is
// not handed to the target or the debugger, so it works by its lifetime alone and is declared
// first to be in place before they are built. The debugger comes last because it keeps pointers to
// the helper and the target; members are destroyed in reverse order, so both outlive it. The
// registers are reset after binding, so a test starts from known values.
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
    // The events column is the target's whole log, so a row also shows what start() must not do:
    // with no "go" in it, the program never ran.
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
    // An odd address carries the Thumb bit: 0x101 gives pc 0x100 in Thumb state. In the breakpoint
    // row, the breakpoint is already at 0x300 when start() gets there, so the stop is reported at
    // once and "add" is the sole event.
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
        // The Cortex-M vector table: the initial stack pointer at 0, the reset vector at 4. The
        // vector 0x1235 has bit 0 set, so the core starts at 0x1234 in Thumb state. The words are
        // there for classic rows too, which still expect pc 0.
        s.target.setWord(0, 0x20008000);
        s.target.setWord(4, 0x1235);
        // The scripted run changes no register, so the pc read after start() is still the start
        // point.
        s.target.onGo.push_back([](ScriptedARMTarget &) {});
        if (c.breakpointAtStart)
            s.debugger.createBreakpoint(false, ARMDebugger::Execute, 0x300, 1, 0, 0xFFFFFFFF, false, 0, false, "Stop");
        EXPECT_EQ(s.debugger.start(c.startPoint, c.stopAtStart), c.reportedStopped);
        EXPECT_EQ(s.registers().getPC(), c.pc);
        EXPECT_EQ(s.registers().inThumbState(), c.thumb);
        EXPECT_EQ(s.target.events, c.events);
        if (!c.classic) {
            EXPECT_EQ(s.registers().getSP(), 0x20008000u);
        }
        // A scripted run stops at the next poll: reported once, with frame 0 rebuilt.
        if (!c.reportedStopped) {
            EXPECT_TRUE(s.debugger.isStopped());
            EXPECT_FALSE(s.debugger.isStopped());
        }
        // Holds on both paths: a stop reported by start() itself and one found by the poll.
        EXPECT_GE(s.debugger.numcalls(), 1);
    }
}

TEST(RunControl, StartAtASymbolOfTheNewestFile)
{
    Session s(false);
    const QString elf = session::program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    // Symbols have to be loaded before start() can resolve the name; without files, a name it
    // can't resolve leaves pc at 0, as the last row of StartPoints shows.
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
        // The request code; 0x80 may be set on top of it, so 42 | 0x80 is still a break.
        unsigned code;     // r0
        bool stopByUser;   // stop() before the poll
        bool reported;
        QStringList events; // after the first go
        // A recognised request moves pc past its instruction, 4 bytes in ARM state and 2 in Thumb;
        // otherwise pc stays at 0x1000.
        unsigned pcAfter;
    };
    // A served putchar shows as a second "go" and is not reported as a stop. Exit also returns
    // false and advances pc, but without that second "go". The last row has a valid code in r0 but
    // an ordinary ARM instruction at pc, so the register alone makes no request.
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
        // Set before go(), since the scripted run sets pc, r0 and r1 but leaves the state alone.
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
        // This one poll does all the work: it decodes the instruction at pc, serves the request
        // and, for putchar, resumes the target.
        EXPECT_EQ(s.debugger.isStopped(), c.reported);
        EXPECT_EQ(s.target.events, c.events);
        EXPECT_EQ(s.registers().getPC(), c.pcAfter);
    }
}

TEST(RunControl, MemoryPollingWaitsForStartupComplete)
{
    Session s(false);
    const QString elf = session::program("cm3mempoll");
    ASSERT_FALSE(elf.isEmpty());
    s.debugger.loadSymbols(Path(elf), 0);
    ElfFile *file = s.debugger.getElfDwarfFile(0u)->elfFile;
    // Taken as plain numbers, so the check after clear() does not go through the file object.
    const unsigned control = file->findSymbol("dbgCntrlWord_mempoll")->value();
    const unsigned enabled = file->findSymbol("__dbgEnabled")->value();
    EXPECT_EQ(s.debugger.debugIOTransport(), ARMDebugger::MemoryPollDebugIO);
    EXPECT_EQ(s.debugger.controlWordAddress(), control);
    EXPECT_EQ(s.debugger.commWordAddress(), file->findSymbol("dbgCommWord")->value());
    EXPECT_EQ(s.debugger.enabledFlagAddress(), enabled);

    // A request before start-up is complete stays where it is.
    s.target.setWord(control, 46 | 0x80);
    EXPECT_FALSE(s.debugger.isStopped());
    EXPECT_EQ(s.target.peekUint32(control), 46u | 0x80);
    // After it: the program is told, and requests are served; exit leaves the word alone,
    // a break is released and reported at the next stop.
    s.debugger.setStartupComplete(true);
    // Completing start-up writes 1 to the program's flag; clear() sets it back to 0.
    EXPECT_EQ(s.target.peekUint32(enabled), 1u);
    EXPECT_FALSE(s.debugger.isStopped());
    EXPECT_EQ(s.target.peekUint32(control), 46u | 0x80);
    s.target.setWord(control, 42 | 0x80);
    // Serving the break zeroes the control word, yet the poll returns false because the target
    // itself has not stopped.
    EXPECT_FALSE(s.debugger.isStopped());
    EXPECT_EQ(s.target.peekUint32(control), 0u);
    s.debugger.clear();
    EXPECT_EQ(s.target.peekUint32(enabled), 0u);
}

// A client that keeps the default message box: the command-line form prints the text.
class PrintingHelper : public DebuggerHelperFunctions
{
public:
    bool debuggerDisassemblyShowLabels() override { return false; }
    bool debuggerDisassemblyShowSource() override { return false; }
    // Silent, so it adds nothing to the captured text.
    void displayError(const QString &) override {}
    Path getDebugSourcePath(const Path &file) override { return file; }
    QString getDebugSourceText(const Path &, int) override { return QString(); }
};

TEST(RunControl, MessageBoxesPrintOnACommandLine)
{
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    // Text buffered earlier must go to the real stderr, not into the capture.
    std::fflush(stderr);
    // The redirection is made on the descriptor, so it holds whichever layer does the printing;
    // the duplicate is kept to restore it.
    const int saved = dup(2);
    dup2(capture.handle(), 2);
    PrintingHelper helper;
    static_cast<DebuggerHelperFunctions &>(helper).debuggerMessageBox(2, "DravoOmbrel for ARM", "Debugger warning",
                                                                      "No code for breakpoint");
    // Flushed while descriptor 2 still points at the file; later, buffered text would miss the
    // capture.
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    // The duplicated descriptor shares the file offset, which the printing moved to the end.
    capture.seek(0);
    EXPECT_EQ(capture.readAll(), "Debugger warning: No code for breakpoint\n");
}

TEST(RunControl, ClearEndsTheSession)
{
    Session s(true);
    s.debugger.locate(0x101u);
    ASSERT_EQ(s.debugger.numcalls(), 1);
    s.debugger.clear();
    EXPECT_EQ(s.debugger.numcalls(), 0);
    EXPECT_EQ(s.debugger.disassemblyMode(), 1);
    // The complete log: locate() leaves no event, and clear() turns software breakpoints off
    // before it clears the target. Completing start-up turns them on again.
    EXPECT_EQ(s.target.events, (QStringList{"softwareBreakpoints 0", "clear"}));
    s.debugger.setStartupComplete(true);
    EXPECT_TRUE(s.debugger.isStartupComplete());
    EXPECT_EQ(s.target.events.last(), "softwareBreakpoints 1");
}

// A target with no ARM side: run control has nothing to drive.
class LoaderOnlyTarget final : public LoaderTargetInterface
{
public:
    LoaderOnlyTarget() : LoaderTargetInterface("loader", nullptr) {}
    HDataLink *createLink() override { return nullptr; }
};

TEST(RunControl, RebindingTheTargetMovesRunControlToTheNewOne)
{
    // Each row binds a target (0 or 1: a scripted ARM target, 2: one with no ARM side, 3:
    // none), then starts at 0x100: the go must reach the bound ARM target alone.
    struct Case {
        const char *name;
        // Bindings are applied in turn to the same debugger, with a start after each.
        std::vector<int> bindings;
        int goesOnFirst, goesOnSecond;
    };
    const Case cases[] = {
        {"first", {0}, 1, 0},
        {"first then second", {0, 1}, 1, 1},
        {"second then first", {1, 0}, 1, 1},
        {"first then no ARM side", {0, 2}, 1, 0},
        {"first then none", {0, 3}, 1, 0},
        {"none then first", {3, 0}, 1, 0},
        {"no ARM side then second", {2, 1}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegisterModel model(true);
        // Declared before the debugger, so the targets outlive it.
        ScriptedARMTarget scripted[2];
        LoaderOnlyTarget loader;
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        for (const int binding : c.bindings) {
            TargetInterface *const targets[] = {&scripted[0], &scripted[1], &loader, nullptr};
            debugger.setTargetInterface(targets[binding]);
            EXPECT_EQ(debugger.target(), targets[binding]);
            EXPECT_EQ(debugger.armTarget(), binding < 2 ? &scripted[binding] : nullptr);
            const bool arm = binding < 2;
            if (arm) {
                scripted[binding].registers2()->reset();
                // One empty run is queued per start, and only for a target that is expected to get
                // a go.
                scripted[binding].onGo.push_back([](ScriptedARMTarget &) {});
            }
            EXPECT_FALSE(debugger.start("0x100", false));
            // The poll reaches the bound target only: its scripted run stops at the first one.
            EXPECT_EQ(debugger.isStopped(), arm);
        }
        // Counted after the last binding, so a go sent to a target no longer bound shows up: in
        // "first then none" it would make 2 instead of 1.
        EXPECT_EQ(scripted[0].events.count("go"), c.goesOnFirst);
        EXPECT_EQ(scripted[1].events.count("go"), c.goesOnSecond);
    }
}

} // namespace
