// The debugging session over a host that records what it is told, on which thread: the debug
// I/O server's call-backs from the window's thread and from the target worker (each told on the
// window's thread, the error, the break and the exit after the worker's operation), the terminal
// brought forward once a program, the program's end only while a session runs, and its
// semihosting exit at a stop; a failure no command catches; and the poll over the real ARM
// debugger on the simulator, running crc32.c built with arm-none-eabi-gcc: the start-up's
// completion point passed or stopped at, and the stop shown where arm-none-eabi-nm puts the
// function. Without a host nothing is shown and no session ends.
#include "ide/targetviews/DebugSession.h"

#include "arm/isa/ARMBreakpoints.h"
#include "debugger/ExpressionContext.h"
#include "foundation/Seams.h"
#include "ide/targetviews/core/DebugSessionStart.h"
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "ide/targetviews/TargetConnection.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using ide::targetviews::DebugSession;
using ide::targetviews::DebugSessionHost;
using ide::targetviews::TargetConnection;

namespace {

struct RecordingSessionHost : DebugSessionHost
{
    bool debugging() const override { return session; }
    void showTerminal() override { note(QStringLiteral("terminal")); }
    void showProgramEnd(const QString &line) override { note(QStringLiteral("end: ") + line); }
    void stopDebugging() override
    {
        note(QStringLiteral("stopped"));
        session = false;
    }
    void showMessage(const QString &text) override { note(QStringLiteral("message: ") + text); }
    void showError(const QString &text) override { note(QStringLiteral("error: ") + text); }
    void logMessage(const QString &text) override { note(QStringLiteral("log: ") + text); }
    void logError(const QString &text) override { note(QStringLiteral("log error: ") + text); }
    SymbolicDebuggerInterface *debugger() const override { return sessionDebugger; }
    void displayError(const QString &text) override { note(QStringLiteral("box: ") + text); }
    void showTranscript() override { note(QStringLiteral("transcript")); }
    void showStop() override { note(QStringLiteral("stop")); }
    void stopShownInPart() override { note(QStringLiteral("stop shown in part")); }

    void note(const QString &what)
    {
        told << what;
        if (QThread::currentThread() != qApp->thread())
            offThread << what;
    }
    bool session = false;
    SymbolicDebuggerInterface *sessionDebugger = nullptr;
    QStringList told;
    QStringList offThread;
};

// The terminal the server would write to; the session's call-backs never reach it.
struct QuietTerminal : TargetIOServerTerminalInterface
{
    void addOutput(const QString &) override {}
    QString getInputLine() override { return QString(); }
    int inputLines() const override { return 0; }
    QChar getInputChar() override { return QChar(); }
    bool inputCharAvailable() const override { return false; }
};

class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ide::targetviews::setDebugSessionHost(&host);
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            host.note(QStringLiteral("box: ") + r.text + QStringLiteral(" | ") + r.informativeText);
            return int(OmbrelDialog::Ok);
        });
    }
    void TearDown() override
    {
        ide::targetviews::setDebugSessionHost(nullptr);
        OmbrelMessageBox::setHandler({});
    }
    QStringList told()
    {
        const QStringList t = host.told;
        host.told.clear();
        return t;
    }
    // Runs op as an operation of the target worker and waits for its end on this thread.
    void onWorker(std::function<void()> op)
    {
        bool done = false;
        connection.worker()->post(&context, std::move(op), [&done](const TargetWorker::Outcome &) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // What the operation queued for after its end.
        QCoreApplication::processEvents();
    }

    RecordingSessionHost host;
    QuietTerminal terminal;
    TargetConnection connection;
    DebugSession session{connection, &terminal};
    QObject context;
};

} // namespace

TEST_F(Session, TheTerminalComesForwardAtAProgramsFirstOutputAndFirstInputRequest)
{
    // Before any program: the server's output is not the user's to see.
    session.outputUpdated();
    session.inputRequested();
    EXPECT_TRUE(told().isEmpty());
    for (int program = 0; program < 2; ++program) {
        SCOPED_TRACE(program);
        session.beginProgram({QStringLiteral("-v")});
        session.outputUpdated();
        session.outputUpdated();
        EXPECT_EQ(told(), QStringList{QStringLiteral("terminal")});
        session.inputRequested();
        session.outputUpdated();
        session.inputRequested();
        EXPECT_EQ(told(), QStringList{QStringLiteral("terminal")});
    }
}

TEST_F(Session, TheProgramsEndEndsARunningSessionOnly)
{
    struct Case
    {
        const char *name;
        std::function<void(DebugSession &)> end;
        QStringList whileDebugging;
    };
    const QString line = QStringLiteral("Program exited with status 3");
    const Case cases[] = {
        {"debug I/O exit", [](DebugSession &s) { s.exitOccurred(3); },
         {QStringLiteral("stopped"), QStringLiteral("end: ") + line, QStringLiteral("log: ") + line,
          QStringLiteral("message: ") + line}},
        {"server error", [](DebugSession &s) { s.errorOccurred("cannot open 'out.txt'"); },
         {QStringLiteral("error: cannot open 'out.txt'"),
          QStringLiteral("box: Target server error | cannot open 'out.txt'")}},
        {"break", [](DebugSession &s) { s.debugBreakOccurred(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.session = false;
        c.end(session);
        EXPECT_TRUE(told().isEmpty());
        host.session = true;
        c.end(session);
        EXPECT_EQ(told(), c.whileDebugging);
    }
}

// Without a session, a program run without the debugger still has its server errors told: the
// run is ended as Stop Debugging ends it, and the error shown as in a session; once the run is
// over nothing is.
TEST_F(Session, AServerErrorEndsARunWithoutTheDebugger)
{
    host.session = false;
    session.setProgramRun(true);
    session.errorOccurred("assert() failed");
    EXPECT_EQ(told(), (QStringList{QStringLiteral("stopped"), QStringLiteral("error: assert() failed"),
                                   QStringLiteral("box: Target server error | assert() failed")}));
    session.setProgramRun(false);
    session.errorOccurred("assert() failed");
    EXPECT_TRUE(told().isEmpty());
}

// A stop at the program's semihosting exit ends the program with its status; any other call at
// the stop (or none) is not the session's to serve.
TEST_F(Session, AStopAtTheSemihostingExitEndsTheProgram)
{
    host.session = true;
    struct Case
    {
        const char *name;
        std::optional<semihosting::Call> call;
        bool served;
    };
    const Case cases[] = {
        {"SYS_EXIT", semihosting::Call{semihosting::kSysExit, 3}, true},
        {"SYS_EXIT_EXTENDED", semihosting::Call{semihosting::kSysExitExtended, 3}, true},
        {"SYS_WRITE0", semihosting::Call{0x04, 3}, false},
        {"no call", std::nullopt, false},
    };
    const QString line = QStringLiteral("Program exited with status 3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.serveProgramStop(&c.call), c.served);
        EXPECT_EQ(told(), c.served ? (QStringList{QStringLiteral("stopped"), QStringLiteral("end: ") + line,
                                                  QStringLiteral("log: ") + line, QStringLiteral("message: ") + line})
                                   : QStringList());
        host.session = true;
    }
    // Read here: without a debugger no call is at the stop.
    EXPECT_FALSE(session.serveProgramStop());
    EXPECT_TRUE(told().isEmpty());
}

// Asked while the worker's operation runs, each call-back is answered on the window's thread:
// the terminal while the operation waits, the exit and the error once it has ended.
TEST_F(Session, CallbacksFromTheWorkerAreToldOnTheWindowsThread)
{
    host.session = true;
    session.beginProgram({});
    QStringList toldDuring;
    onWorker([&] {
        session.outputUpdated();
        toldDuring = host.told; // the terminal came while the operation waited for it
        session.errorOccurred("no such file");
        session.exitOccurred(7);
    });
    EXPECT_EQ(toldDuring, QStringList{QStringLiteral("terminal")});
    const QString line = QStringLiteral("Program exited with status 7");
    EXPECT_EQ(told(), (QStringList{QStringLiteral("terminal"), QStringLiteral("error: no such file"),
                                   QStringLiteral("box: Target server error | no such file"), QStringLiteral("stopped"),
                                   QStringLiteral("end: ") + line, QStringLiteral("log: ") + line,
                                   QStringLiteral("message: ") + line}));
    EXPECT_TRUE(host.offThread.isEmpty()) << host.offThread.join(QLatin1Char('\n')).toStdString();
}

// A failure of the target's operation that no command catches disconnects the target and is
// told, unless the user asked for the end meanwhile.
TEST_F(Session, AFailureNoCommandCatchesDisconnectsTheTargetAndIsTold)
{
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        FlashTarget target(&testHost());
        connection.connectTarget(&target, false, nullptr, QString());
        ASSERT_TRUE(target.isConnected());
        connection.setRequestPending(asked);
        session.operationFailed(QStringLiteral("read failed"));
        connection.setRequestPending(false);
        EXPECT_EQ(told(), asked ? QStringList()
                                : (QStringList{QStringLiteral("transcript"), QStringLiteral("log error: read failed"),
                                               QStringLiteral("box: read failed")}));
        EXPECT_EQ(target.isConnected(), asked);
        EXPECT_EQ(connection.target(), asked ? &target : nullptr);
        connection.connectTarget(nullptr, false, nullptr, QString());
    }
}

namespace {

class SessionPoll : public Crc32Session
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
        host.sessionDebugger = &debugger;
        ide::targetviews::setDebugSessionHost(&host);
        connection.setTarget(session.target.get());
    }
    void TearDown() override
    {
        connection.setTarget(nullptr);
        ide::targetviews::setDebugSessionHost(nullptr);
    }
    // Polls until a stop the window shows has been served (the simulator runs the program in
    // slices, one a poll), at most so many polls.
    bool pollToStop()
    {
        debugSession.startPoll();
        for (int round = 0; round < 100000 && debugSession.pollTimer()->isActive(); ++round) {
            debugSession.poll();
            QCoreApplication::processEvents();
        }
        return !debugSession.pollTimer()->isActive() && host.told.contains(QStringLiteral("stop"));
    }
    unsigned pc() { return session.registers().getPC(); }

    RecordingSessionHost host;
    QuietTerminal terminal;
    TargetConnection connection;
    DebugSession debugSession{connection, &terminal};
};

} // namespace

TEST_F(SessionPoll, TheStartUpsCompletionPointIsPassedOrStoppedAtAsTheStartAsked)
{
    struct Case
    {
        const char *name;
        const char *completion;
        const char *initial;
        const char *stopsIn;
    };
    const Case cases[] = {
        {"completion in main, initial at the exit trap: the program goes on to it", "main", "finished", "finished"},
        {"both in main: the stop at the completion point is shown", "main", "main", "main"},
        {"no completion point", "", "main", "main"},
        {"no completion point, initial at the exit trap", "", "finished", "finished"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.told.clear();
        const ide::targetviews::SessionBreakpoints armed = ide::targetviews::armSessionBreakpoints(
            debugger, QString::fromLatin1(c.completion), false, QString::fromLatin1(c.initial),
            QStringLiteral("Always"), 0);
        debugSession.setStartupBreakpoint(armed.startupBreakpoint, armed.resumeAfterStartup);
        debugger.start(QString(), false);
        ASSERT_TRUE(pollToStop()) << host.told.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(host.told, QStringList{QStringLiteral("stop")});
        EXPECT_EQ(pc(), program.symbol(c.stopsIn) & ~1u);
        EXPECT_TRUE(debugger.isStartupComplete());
        EXPECT_EQ(debugSession.startupBreakpoint(), nullptr);
        debugger.clearBreakpoint(nullptr);
        session.download(program);
    }
}

TEST_F(SessionPoll, TheInitialBreakpointStopsTheProgramWhicheverStopComesFirst)
{
    // A breakpoint of the user's stops the program first (at the completion point itself, or on
    // the way, or with no completion point): the program stops there, and once let go it
    // stops at the initial breakpoint, as gdb's tbreak with a break before it.
    struct Case
    {
        const char *name;
        const char *completion;
        const char *user;
        const char *initial;
        bool stepFirst; // a step from the user's stop before the program is let go
    };
    const Case cases[] = {
        {"the user's breakpoint at the completion point", "main", "main", "finished", false},
        {"the user's breakpoint with no completion point", "", "main", "finished", false},
        {"the user's breakpoint past the completion point, then a step", "main", "crc16", "finished", true},
        {"the user's breakpoint at the completion point, then a step", "main", "main", "finished", true},
    };
    const auto told = [this] { return host.told.join(QLatin1Char('\n')).toStdString(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.told.clear();
        DebuggerBreakpoint *user = debugger.setBreakpoint(ExpressionContext{}, QString::fromLatin1(c.user), QString(),
                                                          0, false, false, QString(), QString());
        ASSERT_NE(user, nullptr);
        const ide::targetviews::SessionBreakpoints armed = ide::targetviews::armSessionBreakpoints(
            debugger, QString::fromLatin1(c.completion), false, QString::fromLatin1(c.initial),
            QStringLiteral("Always"), 1);
        ASSERT_NE(armed.initialBreakpoint, nullptr);
        debugSession.setStartupBreakpoint(armed.startupBreakpoint, armed.resumeAfterStartup);
        debugger.start(QString(), false);
        ASSERT_TRUE(pollToStop()) << told();
        EXPECT_EQ(host.told, QStringList{QStringLiteral("stop")});
        bool atUser = false;
        for (auto *b = static_cast<ARMBreakpoint *>(user); b; b = b->older)
            atUser = atUser || b->isInRange(pc());
        EXPECT_TRUE(atUser) << std::hex << pc();
        EXPECT_TRUE(debugger.isStartupComplete());
        if (c.stepFirst) {
            host.told.clear();
            debugger.stepover(false);
            ASSERT_TRUE(pollToStop()) << told();
            EXPECT_NE(pc(), program.symbol(c.initial) & ~1u);
        }
        // crc16 is called twice: the user's breakpoint goes before the program is let go.
        debugger.clearBreakpoint(user);
        host.told.clear();
        debugger.go();
        ASSERT_TRUE(pollToStop()) << "never stopped at " << c.initial << "\n" << told();
        EXPECT_EQ(pc(), program.symbol(c.initial) & ~1u);
        debugger.clearBreakpoint(nullptr);
        session.download(program);
    }
}

TEST(SessionWithoutHost, ShowsNothingAndEndsNothing)
{
    ASSERT_FALSE(seams::derived(ide::targetviews::debugSessionHost()));
    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.text;
        return int(OmbrelDialog::Ok);
    });
    QuietTerminal terminal;
    TargetConnection connection;
    DebugSession session(connection, &terminal);
    session.beginProgram({});
    session.outputUpdated();
    session.errorOccurred("lost");
    session.exitOccurred(1);
    session.programExited(2);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_NE(session.server(), nullptr);
    OmbrelMessageBox::setHandler({});
}
