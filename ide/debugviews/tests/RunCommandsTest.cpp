// The run-control commands over a recording host: which of them starts a session (and by which
// start), runs, steps or halts the program in each run state, the order of the shown state and
// the target's operation, the failures they show, and Step Out's caller frame read from the
// debugger on the simulator stopped in a recursion of views.c.
#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "ide/debugviews/RunControl.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>

using ide::debugviews::RunControlHost;
namespace runcontrol = ide::debugviews::runcontrol;

namespace {

// Notes what it is told, in order; answers with the state, the enabled commands and the caret's
// answers it was given.
struct RecordingRunHost : RunControlHost
{
    // Set by a test before a command, then moved by showRunning() and showStopped(), so a command
    // that asks twice sees the change it made itself.
    int runState = Idle;
    QSet<QString> enabled;
    // Borrowed, not owned. While it is null, stepOut() can only note "no caller".
    SymbolicDebuggerInterface *d = nullptr;
    // Steps go by instruction while the program is stopped (the disassembly has the focus until
    // the run state changes).
    bool disassemblyFocused = false;
    // The caret's answers: set or not, or the failure thrown.
    bool caretSets = true;
    // A non-empty text wins over caretSets: caret() throws before it reaches the return.
    QString caretFailure;
    QString stepOutFailure;
    // One entry for each action, in call order. The queries (state, commandEnabled, debugger,
    // byInstruction) add nothing, so an expected list speaks only of effects.
    QStringList notes;

    int state() const override { return runState; }
    bool commandEnabled(const char *name) const override { return enabled.contains(QString::fromLatin1(name)); }
    SymbolicDebuggerInterface *debugger() const override { return d; }
    // The answer turns false as soon as showRunning() has run. A command must therefore ask before
    // it shows the running state: the disassembly rows expect "running" first and still "by
    // instruction" after it.
    bool byInstruction() const override { return disassemblyFocused && runState == Stopped; }
    void startActive(int flags) override { notes << QStringLiteral("start %1").arg(flags); }
    void restartToMain() override { notes << QStringLiteral("restart to main"); }
    void showRunning() override
    {
        // The state really changes here, not just the note, which is what makes a late call of
        // byInstruction() visible in the results.
        runState = Running;
        notes << QStringLiteral("running");
    }
    void showStopped() override
    {
        runState = Stopped;
        notes << QStringLiteral("stopped");
    }
    void go() override { notes << QStringLiteral("go"); }
    void step(bool into, bool byInstruction) override
    {
        // Both flags go into the text, so step(true, false) gives "step into by line" and
        // step(false, true) gives "step over by instruction".
        notes << QStringLiteral("step %1 by %2").arg(into ? "into" : "over", byInstruction ? "instruction" : "line");
    }
    void stepOut(Frame *caller) override
    {
        // Stays as it is when the caller is null, when there is no debugger, or when no frame of
        // the debugger matches.
        QString to = QStringLiteral("no caller");
        // Turns the frame pointer into its index in the call list, since a pointer could not be
        // written into an expected list. Frames are matched by address, not by content.
        if (caller && d)
            for (int i = 0; i < d->numcalls(); ++i)
                if (d->getFrame(i) == caller)
                    to = QStringLiteral("frame %1").arg(i);
        // Noted before the throw, so a failing Step Out still shows that it was tried: "step out
        // to no caller" comes ahead of "error ...".
        notes << QStringLiteral("step out to ") + to;
        // Thrown as a plain QString, while caret() throws an HException. The table expects the
        // first to arrive at displayError() and the second at showFailure().
        if (!stepOutFailure.isEmpty())
            throw stepOutFailure;
    }
    void halt() override { notes << QStringLiteral("halt"); }
    void endAutoStep() override { notes << QStringLiteral("auto-step ends"); }
    // Shared by both caret commands, with three outcomes: true when the caret was used, false when
    // it was not, or an HException. The note is made in all three.
    bool caret(const char *what)
    {
        notes << QLatin1String(what);
        if (!caretFailure.isEmpty())
            throw HException(caretFailure);
        return caretSets;
    }
    bool breakAtCaret() override { return caret("breakpoint at caret"); }
    bool executionToCaret() override { return caret("execution to caret"); }
    void selectCall(int index) override { notes << QStringLiteral("select call %1").arg(index); }
    void displayError(const QString &text) override { notes << QStringLiteral("error ") + text; }
    void showFailure(const QString &text) override { notes << QStringLiteral("failure ") + text; }
};

// Registers its own host around each test. The registration is by address, so the tests change the
// host's contents and leave the object in place.
class RunCommands : public ::testing::Test
{
protected:
    void SetUp() override { ide::debugviews::setRunControlHost(&host); }
    // The host dies with the fixture, so the global pointer to it has to be cleared first.
    void TearDown() override { ide::debugviews::setRunControlHost(nullptr); }
    RecordingRunHost host;
};

TEST_F(RunCommands, EachCommandInEachState)
{
    using S = RunControlHost::State;
    // One row: the state and enabled commands to start from, an extra set-up step, the command,
    // and the complete list of notes it must leave.
    struct Case
    {
        const char *name;
        int state;
        // Filled only in the Go rows. The other rows leave it empty and many still expect action,
        // so those commands go by the run state and not by what is enabled.
        QSet<QString> enabled;
        std::function<void(RecordingRunHost &)> prepare;
        void (*command)();
        QStringList notes;
    };
    const auto none = [](RecordingRunHost &) {};
    // An empty notes list means that the command must have no effect on the host. Where a caret
    // row returns false or throws, the list ends early: Run To Cursor must not reach "running",
    // and Set Next Statement must not select call 0.
    const Case cases[] = {
        {"Go idle starts the active project", S::Idle, {"Debug.StartActive"}, none, runcontrol::go, {"start 3"}},
        {"Go stopped runs on", S::Stopped, {"Debug.Continue"}, none, runcontrol::go, {"running", "go"}},
        {"Go prefers a start to a continue", S::Stopped, {"Debug.StartActive", "Debug.Continue"}, none, runcontrol::go,
         {"start 3"}},
        {"Go with neither command enabled", S::Stopped, {}, none, runcontrol::go, {}},
        {"Go while running", S::Running, {"Debug.Continue"}, none, runcontrol::go, {}},
        {"Continue stopped", S::Stopped, {}, none, runcontrol::continueRun, {"running", "go"}},
        {"Continue running", S::Running, {}, none, runcontrol::continueRun, {}},
        {"Continue idle", S::Idle, {}, none, runcontrol::continueRun, {}},
        {"Break running halts", S::Running, {}, none, runcontrol::breakRun, {"halt", "auto-step ends"}},
        {"Break stopped ends auto-step only", S::Stopped, {}, none, runcontrol::breakRun, {"auto-step ends"}},
        {"Step Into idle stops at the entry", S::Idle, {}, none, runcontrol::stepInto, {"start 7"}},
        {"Step Into stopped", S::Stopped, {}, none, runcontrol::stepInto, {"running", "step into by line"}},
        {"Step Into in the disassembly", S::Stopped, {},
         [](RecordingRunHost &h) { h.disassemblyFocused = true; }, runcontrol::stepInto,
         {"running", "step into by instruction"}},
        {"Step Over idle runs to main", S::Idle, {}, none, runcontrol::stepOver, {"start 11"}},
        {"Step Over in the disassembly", S::Stopped, {},
         [](RecordingRunHost &h) { h.disassemblyFocused = true; }, runcontrol::stepOver,
         {"running", "step over by instruction"}},
        {"Step Out without a debugger", S::Stopped, {}, none, runcontrol::stepOut, {"running", "step out to no caller"}},
        {"Step Out that fails", S::Stopped, {},
         [](RecordingRunHost &h) { h.stepOutFailure = QStringLiteral("Cannot step out of the outermost frame"); },
         runcontrol::stepOut,
         {"running", "step out to no caller", "error Cannot step out of the outermost frame", "stopped"}},
        {"Run To Cursor", S::Stopped, {}, none, runcontrol::runToCursor, {"breakpoint at caret", "running", "go"}},
        {"Run To Cursor with no editor", S::Stopped, {}, [](RecordingRunHost &h) { h.caretSets = false; },
         runcontrol::runToCursor, {"breakpoint at caret"}},
        {"Run To Cursor on a line without code", S::Stopped, {},
         [](RecordingRunHost &h) { h.caretFailure = QStringLiteral("No code at line 12"); }, runcontrol::runToCursor,
         {"breakpoint at caret", "failure No code at line 12"}},
        {"Set Next Statement", S::Stopped, {}, none, runcontrol::setNextStatement,
         {"execution to caret", "select call 0"}},
        {"Set Next Statement refused", S::Stopped, {}, [](RecordingRunHost &h) { h.caretSets = false; },
         runcontrol::setNextStatement, {"execution to caret"}},
        {"Set Next Statement on a line without code", S::Stopped, {},
         [](RecordingRunHost &h) { h.caretFailure = QStringLiteral("No code at line 12"); },
         runcontrol::setNextStatement, {"execution to caret", "failure No code at line 12"}},
        {"Run To Main stopped", S::Stopped, {}, none, runcontrol::runToMain, {"restart to main"}},
        {"Run To Main running", S::Running, {}, none, runcontrol::runToMain, {"restart to main"}},
        {"Run To Main idle", S::Idle, {}, none, runcontrol::runToMain, {"start 11"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh value drops the previous row's notes, failures and focus but keeps the
        // address, so the pointer registered in SetUp() stays valid.
        host = RecordingRunHost();
        host.runState = c.state;
        host.enabled = c.enabled;
        // Runs after the reset and the state, as its changes would otherwise be overwritten.
        c.prepare(host);
        c.command();
        // Compares the whole list, so a missing, extra or reordered call fails the row. Being an
        // EXPECT, it lets the remaining rows run.
        EXPECT_EQ(host.notes, c.notes);
    }
}

// Without a host (a program without a window) every command does nothing and throws nothing.
TEST_F(RunCommands, WithoutAHostNothingHappens)
{
    // Undoes the registration from SetUp(). The host object itself lives on, so its notes can
    // still be checked at the end.
    ide::debugviews::setRunControlHost(nullptr);
    for (void (*command)() : {runcontrol::go, runcontrol::continueRun, runcontrol::breakRun, runcontrol::stepInto,
                              runcontrol::stepOver, runcontrol::stepOut, runcontrol::runToCursor,
                              runcontrol::setNextStatement, runcontrol::runToMain})
        EXPECT_NO_THROW(command());
    EXPECT_TRUE(host.notes.isEmpty());
}

// Step Out runs to the caller of the innermost frame, as the debugger on the simulator has it
// three calls deep in recurse().
TEST_F(RunCommands, StepOutGoesToTheCallersFrame)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("recurse-base"));
    ASSERT_TRUE(s.stopped);
    // Points into the session s, so it is usable only as long as s lives, here until the end of
    // the test body.
    host.d = &s.sim->debugger;
    host.runState = RunControlHost::Stopped;
    // More than two calls means that frame 1 exists and is not the outermost, so the expected
    // index can't be met merely by picking the last frame.
    ASSERT_GT(host.d->numcalls(), 2);
    runcontrol::stepOut();
    // The recording host only notes the step and the program stays where it is; the debugger
    // serves just to supply the frames.
    EXPECT_EQ(host.notes, (QStringList{"running", "step out to frame 1"}));
}

} // namespace
