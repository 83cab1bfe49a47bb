// The debug start over a host that records what the window is told, in its order: Start
// Debugging, Run To Main (with the target reset first or not) and Run Without Debugging with the
// real ARM debugger on the simulator, running crc32.c built with arm-none-eabi-gcc (the stop shown
// where arm-none-eabi-nm puts main); over a probe whose connect and reset wait on the target
// worker, a failed connect, a failed reset and download, and Stop Debugging in each phase (the
// connect waited for, the reset out on the worker, the program running without the debugger,
// the session stopped). Without a host no start reaches the program.
#include "ide/targetviews/DebugStart.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/core/TargetSession.h"
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "target/TargetWorker.h"
#include "target/tests/TargetProgramSupport.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <atomic>
#include <set>

using ide::targetviews::DebugSession;
using ide::targetviews::DebugSessionHost;
using ide::targetviews::DebugStart;
using ide::targetviews::DebugStartHost;
using ide::targetviews::DebugStartOption;
using ide::targetviews::TargetConnection;

namespace {

// The window as the start and the session see it: its run state follows what it is told.
struct RecordingWindow : DebugStartHost, DebugSessionHost
{
    enum State { Idle, Running, Stopped };

    SymbolicDebuggerInterface *debugger() const override { return sessionDebugger; }
    bool idle() const override { return state == Idle; }
    bool running() const override { return state == Running; }
    bool stopped() const override { return state == Stopped; }
    bool debugging() const override { return state != Idle; }
    void showRunning() override
    {
        note(QStringLiteral("running"));
        state = Running;
    }
    bool option(DebugStartOption o) const override { return options.count(o); }
    QString initialBreakpoint() const override { return initial; }
    QString initialBreakpointMode() const override { return QStringLiteral("Always"); }
    QString projectSetting(ProjectElement *, const char *name, const QString &, bool) const override
    {
        const auto it = settings.find(QByteArray(name));
        return it == settings.end() ? QString() : it->second;
    }
    LoadFileInterface *loadFiles(ProjectElement *, const QString &, LoadFileList &list) override
    {
        if (!program)
            return nullptr;
        list.add(program, "crc32.elf", false);
        return program;
    }
    void showDebugPerspective() override { note(QStringLiteral("perspective")); }
    void sessionBegins(ProjectElement *, const QString &) override
    {
        note(QStringLiteral("session begins"));
        state = Running;
    }
    void endSession() override
    {
        note(QStringLiteral("session ended"));
        state = Idle;
    }
    void showTranscript() override { note(QStringLiteral("transcript")); }
    void hideTranscript() override { note(QStringLiteral("transcript hidden")); }
    void clearTerminal() override { note(QStringLiteral("terminal cleared")); }
    void showOperationCancel(bool shown) override { note(shown ? QStringLiteral("Stop shown") : QStringLiteral("Stop hidden")); }
    void showMessage(const QString &text) override { note(QStringLiteral("message: ") + text); }
    void showError(const QString &text) override { note(QStringLiteral("error: ") + text); }
    void logError(const QString &text) override { note(QStringLiteral("log error: ") + text); }
    void displayError(const QString &text) override { note(QStringLiteral("box: ") + text); }
    // The build before the start.
    QString executable(ProjectElement *, const QString &) const override { return exe; }
    bool saveFiles() override
    {
        note(QStringLiteral("files saved"));
        return save;
    }
    void clearBuildLog() override { note(QStringLiteral("build log cleared")); }
    bool outOfDate(ProjectElement *, const QString &) override { return stale; }
    bool build(ProjectElement *, const QString &, std::function<void(bool)> done) override
    {
        note(QStringLiteral("build"));
        buildDone = std::move(done);
        return false;
    }
    // The session's side.
    void stopDebugging() override
    {
        note(QStringLiteral("stop debugging"));
        if (start)
            start->stop();
    }
    void showStop() override
    {
        note(QStringLiteral("stop"));
        state = Stopped;
    }

    void note(const QString &what) { told << what; }

    State state = Idle;
    QString initial = QStringLiteral("main");
    SymbolicDebuggerInterface *sessionDebugger = nullptr;
    std::set<DebugStartOption> options;
    std::map<QByteArray, QString> settings;
    LoadFileInterface *program = nullptr;
    DebugStart *start = nullptr;
    QStringList told;
    QString exe;
    bool save = true;
    bool stale = false;
    std::function<void(bool)> buildDone;
};

// The terminal the debug I/O server would write to.
struct QuietTerminal : TargetIOServerTerminalInterface
{
    void addOutput(const QString &) override {}
    QString getInputLine() override { return QString(); }
    int inputLines() const override { return 0; }
    QChar getInputChar() override { return QChar(); }
    bool inputCharAvailable() const override { return false; }
};

// Processes events until done answers true (a hang is the test's time-out). A timer wakes the
// wait for what changes without an event of its own.
bool until(const std::function<bool()> &done)
{
    QTimer wake;
    wake.start(10);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return true;
}

// A gate an operation on the worker waits at until the test (or a cancel) opens it.
struct Gate
{
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void set(bool isOpen)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = isOpen;
        }
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
};

// A target over a probe: its connect and reset wait on the worker at their gates (a cancel of
// its transfers opens them, and what waited fails), and either can fail.
struct SlowProbe : FlashTarget
{
    SlowProbe() : FlashTarget(&testHost()) { setTargetName(QStringLiteral("Probe")); }
    bool canBeExternallyDisconnected() const override { return true; }
    bool connect(const QString &connection, bool identify) override
    {
        connectGate.wait();
        if (cancelled || refuseConnect)
            throw HException("the probe does not answer");
        return FlashTarget::connect(connection, identify);
    }
    void reset(bool forDownload, bool flag) override
    {
        FlashTarget::reset(forDownload, flag);
        resetGate.wait();
        if (cancelled)
            throw HException("reset cancelled");
        if (failReset)
            throw HException("reset failed: the core does not halt");
    }
    void cancelTransfers() override
    {
        cancelled = true;
        connectGate.set(true);
        resetGate.set(true);
    }
    Gate connectGate;
    Gate resetGate;
    std::atomic<bool> cancelled{false};
    bool refuseConnect = false;
    bool failReset = false;
};

using namespace targetsession;

class StartOverProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ide::targetviews::setDebugStartHost(&window);
        ide::targetviews::setDebugSessionHost(&window);
        window.start = &start;
        window.sessionDebugger = &debugger;
        window.initial.clear();
    }
    void TearDown() override
    {
        probe.cancelTransfers();
        until([this] { return !connection.busy(); });
        connection.connectTarget(nullptr, false, nullptr, QString());
        ide::targetviews::setDebugStartHost(nullptr);
        ide::targetviews::setDebugSessionHost(nullptr);
    }
    QStringList told()
    {
        const QStringList t = window.told;
        window.told.clear();
        return t;
    }
    void settle()
    {
        ASSERT_TRUE(until([this] { return !connection.busy(); }));
        QCoreApplication::processEvents();
    }

    RecordingWindow window;
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    SlowProbe probe;
    TargetConnection connection;
    QuietTerminal terminal;
    DebugSession session{connection, &terminal};
    DebugStart start{connection, session};
};

class StartOnSimulator : public Crc32Session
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
        // The program as the project's load file, its symbols the external file's.
        elf = std::make_unique<TestElfLoadFile>(program.elf);
        elf->setEntryPoint(program.symbol("Reset_Handler"));
        window.program = elf.get();
        window.settings["external_debug_symbols_file_name"] = program.elf;
        window.sessionDebugger = &debugger;
        window.start = &start;
        ide::targetviews::setDebugStartHost(&window);
        ide::targetviews::setDebugSessionHost(&window);
        connection.setTarget(session.target.get());
        // As the window's call-backs do: a program run on the worker leaves between two
        // instructions once the worker's operation is asked to end.
        session.host.onUpdateUI = [this] {
            if (connection.worker()->onWorkerThread() && connection.worker()->stopAsked())
                throw OmbrelCancelException();
        };
    }
    void TearDown() override
    {
        if (connection.busy() && connection.worker())
            connection.worker()->askToStop();
        until([this] { return !connection.busy(); });
        connection.setTarget(nullptr);
        ide::targetviews::setDebugStartHost(nullptr);
        ide::targetviews::setDebugSessionHost(nullptr);
    }
    QStringList told()
    {
        const QStringList t = window.told;
        window.told.clear();
        return t;
    }
    bool untilStop()
    {
        return until([this] { return window.told.contains(QStringLiteral("stop")); });
    }
    unsigned pc() { return session.registers().getPC(); }
    ProjectElement *project() { return session.project.project(); }

    RecordingWindow window;
    std::unique_ptr<TestElfLoadFile> elf;
    TargetConnection connection;
    QuietTerminal terminal;
    DebugSession debugSession{connection, &terminal};
    DebugStart start{connection, debugSession};
};

} // namespace

// Start Debugging: the perspective, the session's begin once the symbols are in, the reset and
// the download on the worker with the Stop shown, then the program's start, which stops at the
// initial breakpoint in main. Run To Main then starts it again from its entry point to main, the
// target reset first or not.
TEST_F(StartOnSimulator, StartDebuggingAndRunToMainStopInMain)
{
    window.options = {DebugStartOption::ShowTranscriptOnLoad, DebugStartOption::HideTranscriptOnSuccessfulLoad,
                      DebugStartOption::ClearTerminalOnRun};
    const unsigned mainAt = program.symbol("main") & ~1u;
    start.startOn(project(), QStringLiteral("Debug"), ResetFlag | LoadFlag, nullptr);
    ASSERT_TRUE(untilStop()) << window.told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(told(), (QStringList{QStringLiteral("perspective"), QStringLiteral("transcript"),
                                   QStringLiteral("session begins"), QStringLiteral("Stop shown"),
                                   QStringLiteral("Stop hidden"), QStringLiteral("transcript hidden"),
                                   QStringLiteral("terminal cleared"), QStringLiteral("stop")}));
    EXPECT_EQ(pc(), mainAt);
    EXPECT_EQ(start.entryPoint(), QStringLiteral("0x%1").arg(program.symbol("Reset_Handler"), 0, 16));

    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        window.options = {};
        if (reset)
            window.options.insert(DebugStartOption::RestartResetsTarget);
        // Away from main first: the restart is seen to go back.
        ASSERT_TRUE(session.runToFinished(program));
        start.restartToMain();
        ASSERT_TRUE(untilStop()) << window.told.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(told(), (QStringList{QStringLiteral("running"), QStringLiteral("stop")}));
        EXPECT_EQ(pc(), mainAt);
    }

    // Stop Debugging with nothing out: the session ends.
    start.stop();
    EXPECT_EQ(told(), QStringList{QStringLiteral("session ended")});
}

// Run Without Debugging: the reset, the download and the program's run hold the worker (the
// simulator runs the program until it is asked to end); Stop Debugging asks it to end, and the
// window is told the program was stopped.
TEST_F(StartOnSimulator, RunWithoutDebuggingRunsUntilStopDebuggingEndsIt)
{
    window.options = {DebugStartOption::ClearTerminalOnRun};
    start.executeOn(project(), QStringLiteral("Debug"), nullptr);
    EXPECT_TRUE(start.programRunning());
    EXPECT_TRUE(connection.busy());
    EXPECT_EQ(told(), (QStringList{QStringLiteral("terminal cleared"), QStringLiteral("Stop shown")}));
    start.stop();
    ASSERT_TRUE(until([this] { return !start.programRunning(); }));
    EXPECT_EQ(told(), (QStringList{QStringLiteral("message: Stopping the program: waiting for the target's operation to end"),
                                   QStringLiteral("Stop hidden"), QStringLiteral("message: The program was stopped")}));
    EXPECT_EQ(window.state, RecordingWindow::Idle);
}

// Over a probe the start waits for its connect on the worker; Stop Debugging meanwhile cancels
// the connect and no start follows, and a connect that fails starts nothing either.
TEST_F(StartOverProbe, AConnectStoppedOrFailedStartsNothing)
{
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped);
        probe.cancelled = false;
        probe.refuseConnect = !stopped;
        probe.connectGate.set(false);
        start.startOn(nullptr, QString(), ResetFlag, &probe);
        EXPECT_TRUE(start.waitsForConnect());
        EXPECT_TRUE(connection.connecting());
        if (stopped) {
            start.stop();
            EXPECT_FALSE(start.waitsForConnect());
        }
        probe.connectGate.set(true);
        settle();
        EXPECT_FALSE(start.waitsForConnect());
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(connection.target(), nullptr);
        EXPECT_FALSE(probe.isConnected());
    }
}

// The reset (and the download after it) waits on the worker: Stop Debugging meanwhile asks the
// operation to stop and the session ends once it is back, with no failure told; a reset that
// fails ends the session and is told in the build log and a box.
TEST_F(StartOverProbe, AResetStoppedOrFailedEndsTheSession)
{
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped);
        probe.cancelled = false;
        probe.failReset = !stopped;
        probe.resetGate.set(!stopped);
        start.startOn(nullptr, QString(), ResetFlag, &probe);
        // Connected, the session begins and the reset goes to the worker.
        until([this] { return window.told.contains(QStringLiteral("session begins")); });
        ASSERT_EQ(connection.target(), &probe);
        if (stopped) {
            // The reset is out on the worker.
            ASSERT_TRUE(connection.busy());
            start.stop();
            start.stop(); // asked again meanwhile: once
            // The probe answers at last.
            probe.resetGate.set(true);
        }
        until([this] { return window.told.contains(QStringLiteral("session ended")); });
        settle();
        QStringList expected{QStringLiteral("perspective"), QStringLiteral("session begins")};
        if (stopped)
            expected << QStringLiteral("message: Stopping the debugging session: waiting for the probe to answer")
                     << QStringLiteral("Stop hidden") << QStringLiteral("session ended");
        else
            expected << QStringLiteral("Stop hidden") << QStringLiteral("session ended") << QStringLiteral("log error: reset failed: the core does not halt")
                     << QStringLiteral("box: reset failed: the core does not halt");
        EXPECT_EQ(told(), expected);
        EXPECT_EQ(window.state, RecordingWindow::Idle);
        EXPECT_FALSE(connection.requestPending());
        connection.connectTarget(nullptr, false, nullptr, QString());
    }
}

// A start whose download cannot be made (the program does not fit the probe's flash) ends the
// session, and the failure is told.
TEST_F(StartOverProbe, ADownloadThatFailsEndsTheSessionWithItsMessage)
{
    TestLoadFile outside;
    outside.addSection(".text", 0x30000000, QByteArray(64, '\x5a'));
    window.program = &outside;
    start.startOn(nullptr, QString(), ResetFlag | LoadFlag, &probe);
    // The connect, then the reset and the download on the worker.
    until([this] { return window.told.contains(QStringLiteral("session ended")); });
    settle();
    const QStringList t = told();
    ASSERT_GE(t.size(), 6) << t.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t.mid(0, 4), (QStringList{QStringLiteral("perspective"), QStringLiteral("session begins"),
                                        QStringLiteral("Stop shown"), QStringLiteral("Stop hidden")}));
    EXPECT_EQ(t[4], QStringLiteral("session ended"));
    EXPECT_TRUE(t[5].startsWith(QStringLiteral("log error: "))) << t[5].toStdString();
    EXPECT_EQ(t.mid(6), QStringList{QStringLiteral("box: ") + t[5].mid(11)});
    EXPECT_EQ(window.state, RecordingWindow::Idle);
}

// Before the start: the files saved, and the project built when the settings ask or when it is
// out of date and the user agrees; the start goes on once that build has ended well, and a build
// that failed, a question declined or a save cancelled start nothing. (No debugger: a start that
// goes on ends at "No debugger is available", thrown at once or told once the build is over.)
TEST_F(StartOverProbe, TheStartGoesOnAfterTheBuildItNeeds)
{
    connection.connectTarget(&probe, false, nullptr, QString());
    ASSERT_TRUE(probe.isConnected());
    window.sessionDebugger = nullptr;
    struct Case
    {
        const char *name;
        bool withoutAsking;
        bool stale;
        int answer; // to "Project out of date"
        bool save;
        int built; // -1: no build; 0 failed; 1 ended well
        QStringList told;
        bool thrown;
    };
    const QString noDebugger = QStringLiteral("error: No debugger is available");
    const QString saved = QStringLiteral("files saved"), cleared = QStringLiteral("build log cleared"),
                  asked = QStringLiteral("asked: Project out of date"), build = QStringLiteral("build");
    const Case cases[] = {
        {"up to date", false, false, 0, true, -1, {saved, cleared}, true},
        {"out of date, not built", false, true, OmbrelDialog::No, true, -1, {saved, cleared, asked}, true},
        {"out of date, question cancelled", false, true, OmbrelDialog::Cancel, true, -1, {saved, cleared, asked}, false},
        {"out of date, the build fails", false, true, OmbrelDialog::Yes, true, 0, {saved, cleared, asked, build}, false},
        {"out of date, built", false, true, OmbrelDialog::Yes, true, 1, {saved, cleared, asked, build, noDebugger},
         false},
        {"built without asking", true, false, 0, true, 1, {saved, build, noDebugger}, false},
        {"the build fails, without asking", true, false, 0, true, 0, {saved, build}, false},
        {"save cancelled", true, true, 0, false, -1, {saved}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.options.clear();
        if (c.withoutAsking)
            window.options.insert(DebugStartOption::BuildWithoutAsking);
        window.stale = c.stale;
        window.save = c.save;
        window.buildDone = nullptr;
        OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
            window.note(QStringLiteral("asked: ") + r.text);
            return c.answer;
        });
        bool thrown = false;
        try {
            start.startDebugging(nullptr, QStringLiteral("Debug"), ResetFlag);
        } catch (const HException &e) {
            thrown = e.message() == QStringLiteral("No debugger is available");
        }
        if (c.built >= 0) {
            ASSERT_TRUE(window.buildDone);
            // The build runs on: nothing of the start yet.
            EXPECT_EQ(window.told.last(), build);
            window.buildDone(c.built == 1);
        } else {
            EXPECT_FALSE(window.buildDone);
        }
        EXPECT_EQ(told(), c.told);
        EXPECT_EQ(thrown, c.thrown);
        // A later start builds again (the build's pass was for the start it went with).
        if (c.built == 1) {
            start.startDebugging(nullptr, QStringLiteral("Debug"), ResetFlag);
            EXPECT_TRUE(told().contains(build));
        }
    }
    OmbrelMessageBox::setHandler({});
    // A load needs the executable: told before anything is saved or built.
    EXPECT_THROW(start.startDebugging(nullptr, QStringLiteral("Debug"), ResetFlag | LoadFlag), HException);
    EXPECT_EQ(told(), QStringList());
}

TEST(StartWithoutHost, NoStartReachesTheProgram)
{
    ASSERT_FALSE(seams::derived(ide::targetviews::debugStartHost()));
    FlashTarget target(&testHost());
    TargetConnection connection;
    QuietTerminal terminal;
    DebugSession session(connection, &terminal);
    DebugStart start(connection, session);
    connection.connectTarget(&target, false, nullptr, QString());
    ASSERT_TRUE(target.isConnected());
    target.events.clear();
    EXPECT_THROW(start.startOn(nullptr, QString(), ResetFlag | LoadFlag, nullptr), HException);
    EXPECT_THROW(start.startDebugging(nullptr, QString(), ResetFlag | LoadFlag), HException);
    start.restartToMain();
    EXPECT_TRUE(target.events.isEmpty()) << target.events.join(QLatin1Char(' ')).toStdString();
    connection.connectTarget(nullptr, false, nullptr, QString());
}
