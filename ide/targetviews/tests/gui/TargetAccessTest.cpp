// What the views ask of a target over a probe, over a host that records what the window is told:
// a stopped program's views read what the worker read for them, round by round up to a bound; a
// running program's look is one operation at a time; a probe muted during a read ends the session
// once and nothing is shown; a view's change is worked out from the worker's reads and its writes
// made there; a change, a view's access or a command waits for (or is refused during) the
// worker's operation; a command's operation (a verify) goes to the worker over a probe; Stop
// Debugging during a read ends the session with nothing told. Every transfer the probe makes for
// the views is on the worker's thread. Without a host the views' reads are never made.
#include "ide/targetviews/TargetAccess.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/DebugStart.h"
#include "ide/targetviews/TargetConnection.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"
#include "target/tests/TargetTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using ide::targetviews::DebugSession;
using ide::targetviews::DebugSessionHost;
using ide::targetviews::DebugStart;
using ide::targetviews::DebugStartHost;
using ide::targetviews::TargetAccess;
using ide::targetviews::TargetAccessHost;
using ide::targetviews::TargetConnection;
using ide::targetviews::TargetConnectionHost;

namespace {

// The window as the target's access, the session, the start and the connection see it: its run
// state is the test's, and what it is told is noted in order.
struct RecordingWindow : TargetAccessHost, DebugSessionHost, DebugStartHost, TargetConnectionHost
{
    enum State { Idle, Running, Stopped };

    bool running() const override { return state == Running; }
    bool stopped() const override { return state == Stopped; }
    bool idle() const override { return state == Idle; }
    bool debugging() const override { return state != Idle; }
    void showStoppedViews(bool whole) override
    {
        note(whole ? QStringLiteral("stop shown") : QStringLiteral("views shown"));
        if (showing)
            showing();
    }
    void runningReadsIn() override
    {
        note(QStringLiteral("running reads in"));
        if (showing)
            showing();
    }
    void showOperationCancel(bool shown) override { note(shown ? QStringLiteral("Stop shown") : QStringLiteral("Stop hidden")); }
    void showMessage(const QString &text) override { note(QStringLiteral("message: ") + text); }
    void showError(const QString &text) override { note(QStringLiteral("error: ") + text); }
    void logError(const QString &text) override { note(QStringLiteral("log error: ") + text); }
    void displayError(const QString &text) override { note(QStringLiteral("box: ") + text); }
    void endSession() override
    {
        note(QStringLiteral("session ended"));
        state = Idle;
    }

    void note(const QString &what) { told << what; }

    State state = Idle;
    QStringList told;
    // What the views do when shown again (they read, and may find more to read).
    std::function<void()> showing;
};

// Processes events until done answers true (a hang is the test's time-out). A timer wakes the
// wait for what changes without an event of its own.
void until(const std::function<bool()> &done)
{
    QTimer wake;
    wake.start(10);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A gate a transfer waits at until the test (or a cancel of the probe's transfers) opens it.
struct Gate
{
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        waiting = true;
        opened.wait(lock, [this] { return open; });
        waiting = false;
    }
    void set(bool isOpen)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = isOpen;
        }
        opened.notify_all();
    }
    bool isWaiting()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting;
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    bool waiting = false;
};

// Memory behind a probe: on the thread that reads through the target's cache it answers from
// there (and keeps the writes of a change for the worker), as a probe target's memory does;
// elsewhere each transfer waits at the gate, is noted with its thread, and fails once the probe
// is muted or its transfers cancelled.
class ProbeMemory : public ByteMemory
{
public:
    ProbeMemory() : ByteMemory(256)
    {
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        if (cache->throughCache()) {
            cache->lookup({address, 1, length}, data);
            return;
        }
        transfer();
        ByteMemory::peekBytes(address, length, data);
    }
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        if (cache->keepingWrites()) {
            TargetReadCache::Write write;
            write.address = address;
            write.count = length;
            write.data.assign(data, data + length);
            cache->keepWrite(std::move(write));
            return;
        }
        transfer();
        ByteMemory::pokeBytes(address, length, data);
    }
    void transfer()
    {
        {
            std::lock_guard<std::mutex> lock(threadsLock);
            threads.insert(std::this_thread::get_id());
        }
        gate.wait();
        if (muted || cancelled)
            throw HException("the probe does not answer");
    }
    std::set<std::thread::id> transferThreads()
    {
        std::lock_guard<std::mutex> lock(threadsLock);
        return threads;
    }

    TargetReadCache *cache = nullptr;
    Gate gate;
    std::atomic<bool> muted{false};
    std::atomic<bool> cancelled{false};
    std::mutex threadsLock;
    std::set<std::thread::id> threads;
};

// A target over a probe: its transfers are the worker's once connected, and a muted probe is a
// connection lost from outside.
class Probe : public MemoryTarget
{
public:
    explicit Probe(ProbeMemory *memory, bool overProbe) : MemoryTarget(memory, memory, &callbacks), overProbe(overProbe)
    {
        memory->cache = &windowReads();
        setTargetName(QStringLiteral("Probe"));
    }
    bool canBeExternallyDisconnected() const override { return overProbe; }
    bool hasBeenExternallyDisconnected() override { return static_cast<ProbeMemory *>(data)->muted; }
    QString externalDisconnectionReason() override { return QStringLiteral("The probe stopped answering"); }
    void cancelTransfers() override
    {
        auto *memory = static_cast<ProbeMemory *>(data);
        memory->cancelled = true;
        memory->gate.set(true);
    }
    RecordingHost callbacks;
    bool overProbe;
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

// What a view shows of read: the bytes, "reading..." while the worker has not made it, or its
// failure.
QString look(TargetInterface &target, unsigned address, unsigned length)
{
    std::vector<unsigned char> bytes(length);
    try {
        target.dataMemory()->peekBytes(address, length, bytes.data());
    } catch (const HException &e) {
        return e.message();
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), int(length)).toHex(' '));
}

class Access : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ide::targetviews::setTargetAccessHost(&window);
        ide::targetviews::setDebugSessionHost(&window);
        ide::targetviews::setDebugStartHost(&window);
        ide::targetviews::setTargetConnectionHost(&window);
        connection.connectTarget(&probe, false, nullptr, QString());
        ASSERT_EQ(connection.target(), &probe);
        ASSERT_EQ(connection.operationsOffThread(), probe.overProbe);
        EXPECT_EQ(told(), QStringList{QStringLiteral("message: Connected target interface \"Probe\"")});
    }
    void TearDown() override
    {
        probe.cancelTransfers();
        until([this] { return !connection.busy(); });
        connection.connectTarget(nullptr, false, nullptr, QString());
        ide::targetviews::setTargetAccessHost(nullptr);
        ide::targetviews::setDebugSessionHost(nullptr);
        ide::targetviews::setDebugStartHost(nullptr);
        ide::targetviews::setTargetConnectionHost(nullptr);
    }
    QStringList told()
    {
        const QStringList t = window.told;
        window.told.clear();
        return t;
    }
    // The stop is shown: the views read what the worker reads for them.
    void stop()
    {
        window.state = RecordingWindow::Stopped;
        access.stopShown();
    }
    // Waits until the window has been told what.
    void untilTold(const QString &what)
    {
        until([&] { return window.told.contains(what); });
    }
    // Every transfer so far was made by the worker.
    bool transfersOnWorker()
    {
        const std::set<std::thread::id> threads = memory.transferThreads();
        return threads == std::set<std::thread::id>{connection.worker()->threadId()};
    }

    RecordingWindow window;
    ProbeMemory memory;
    Probe probe{&memory, true};
    TargetConnection connection;
    QuietTerminal terminal;
    DebugSession session{connection, &terminal};
    DebugStart start{connection, session};
    TargetAccess access{connection, session};
    // A view that asks for a transfer beside the debugger.
    QObject view;
};

const QString reading = QStringLiteral("reading...");

} // namespace

// Stopped: what a showing reads shows "reading..." and goes to the worker as one round; the
// views are shown again with the bytes. A stop shown in part is shown whole after the round, and
// again after the next when that showing too ended at a read not made. A view that never settles
// is stopped by the bound: its read fails with why.
TEST_F(Access, AStoppedProgramsViewsReadWhatTheWorkerReadRoundByRound)
{
    stop();
    EXPECT_EQ(look(probe, 0x10, 4), reading);
    EXPECT_EQ(look(probe, 0x20, 2), reading);
    untilTold(QStringLiteral("views shown"));
    EXPECT_EQ(told(), QStringList{QStringLiteral("views shown")});
    EXPECT_EQ(look(probe, 0x10, 4), QStringLiteral("10 11 12 13"));
    EXPECT_EQ(look(probe, 0x20, 2), QStringLiteral("20 21"));
    EXPECT_EQ(memory.calls, (QStringList{QStringLiteral("peek 10 4"), QStringLiteral("peek 20 2")}));
    EXPECT_TRUE(transfersOnWorker());

    // The stop's showing ended at a read: all of it comes again; its showing ends at a read
    // again, and so it comes whole once more.
    access.stopShownInPart();
    int showings = 0;
    window.showing = [&] {
        if (++showings == 1) {
            look(probe, 0x40, 1);
            throw TargetReadPending();
        }
    };
    EXPECT_EQ(look(probe, 0x30, 1), reading);
    until([&] { return window.told.size() == 2; });
    EXPECT_EQ(told(), (QStringList{QStringLiteral("stop shown"), QStringLiteral("stop shown")}));
    EXPECT_EQ(look(probe, 0x40, 1), QStringLiteral("40"));
    window.showing = {};

    // A new stop counts its rounds anew; a view asking for a new read each round is stopped
    // after 64 of them.
    stop();
    unsigned address = 0;
    window.showing = [&] { look(probe, ++address, 1); };
    EXPECT_EQ(look(probe, 0, 1), reading);
    until([&] { return window.told.size() == 64; });
    EXPECT_EQ(window.told.count(QStringLiteral("views shown")), 64);
    QCoreApplication::processEvents();
    until([this] { return !connection.busy(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(window.told.size(), 64);
    EXPECT_EQ(look(probe, address, 1), QStringLiteral("too many reads for one stop"));
    EXPECT_TRUE(transfersOnWorker());
}

// Running: a look's reads are one operation of the worker, and a look begun while it is out is
// refused (the view waits for its period); what was wanted meanwhile goes in the next round. A
// new look forgets what the last one read (the program has run since).
TEST_F(Access, ARunningProgramsLookIsOneOperationAtATime)
{
    window.state = RecordingWindow::Running;
    ASSERT_TRUE(access.beginRunningReads());
    memory.gate.set(false);
    EXPECT_EQ(look(probe, 0x10, 1), reading);
    until([this] { return memory.gate.isWaiting(); });
    EXPECT_FALSE(access.beginRunningReads());
    EXPECT_EQ(look(probe, 0x11, 1), reading);
    QCoreApplication::processEvents();
    memory.gate.set(true);
    until([this] { return window.told.size() == 2; });
    EXPECT_EQ(told(), (QStringList{QStringLiteral("running reads in"), QStringLiteral("running reads in")}));
    EXPECT_EQ(look(probe, 0x10, 1), QStringLiteral("10"));
    EXPECT_EQ(look(probe, 0x11, 1), QStringLiteral("11"));
    ASSERT_TRUE(access.beginRunningReads());
    EXPECT_EQ(look(probe, 0x10, 1), reading);
    untilTold(QStringLiteral("running reads in"));
    EXPECT_EQ(memory.calls,
              (QStringList{QStringLiteral("peek 10 1"), QStringLiteral("peek 11 1"), QStringLiteral("peek 10 1")}));
    EXPECT_TRUE(transfersOnWorker());
}

// The probe muted while the worker waits on a read, stopped or running: the loss is told once,
// the target is disconnected, and no view is shown again.
TEST_F(Access, AProbeMutedDuringAReadEndsTheSessionOnceAndShowsNothing)
{
    for (RecordingWindow::State state : {RecordingWindow::Stopped, RecordingWindow::Running}) {
        SCOPED_TRACE(int(state));
        if (!connection.target()) {
            memory.muted = false;
            connection.connectTarget(&probe, false, nullptr, QString());
        }
        window.state = state;
        if (state == RecordingWindow::Stopped)
            access.stopShown();
        else
            ASSERT_TRUE(access.beginRunningReads());
        memory.gate.set(false);
        EXPECT_EQ(look(probe, 0x10, 4), reading);
        until([this] { return memory.gate.isWaiting(); });
        memory.muted = true;
        memory.gate.set(true);
        until([this] { return !connection.target(); });
        QCoreApplication::processEvents();
        const QStringList t = told();
        EXPECT_EQ(t.count(QStringLiteral("log error: The probe stopped answering")), 1) << t.join('\n').toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("views shown")));
        EXPECT_FALSE(t.contains(QStringLiteral("running reads in")));
        EXPECT_FALSE(probe.isConnected());
    }
}

// A view's change over a probe is worked out here from the worker's reads (again once the read it
// needs is made), and its write is made by the worker; then the views are shown again and read
// anew. Its failure goes to the view.
TEST_F(Access, AChangeIsWorkedOutFromTheWorkersReadsAndItsWritesMadeThere)
{
    stop();
    int tries = 0;
    const auto increment = [&] {
        ++tries;
        unsigned char byte = 0;
        probe.dataMemory()->peekBytes(0x10, 1, &byte);
        ++byte;
        probe.dataMemory()->pokeBytes(0x10, 1, &byte);
    };
    QStringList failures;
    access.changeTarget(increment, [&](const QString &text) { failures << text; });
    EXPECT_EQ(tries, 1);
    untilTold(QStringLiteral("views shown"));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(told(), QStringList{QStringLiteral("views shown")});
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(memory.bytes.at(0x10), char(0x11));
    EXPECT_EQ(memory.calls, (QStringList{QStringLiteral("peek 10 1"), QStringLiteral("poke 10 1")}));
    EXPECT_EQ(look(probe, 0x10, 1), reading);
    EXPECT_TRUE(transfersOnWorker());

    // The write fails on the probe: the view hears why.
    memory.cancelled = true;
    access.changeTarget([&] {
        const unsigned char byte = 0;
        probe.dataMemory()->pokeBytes(0x20, 1, &byte);
    }, [&](const QString &text) { failures << text; });
    until([&] { return !failures.isEmpty(); });
    EXPECT_EQ(failures, QStringList{QStringLiteral("the probe does not answer")});
}

// While the worker's operation is out: a Targets window command is refused and said so, and Stop
// asks the operation to end. Over a probe a view's change is worked out at once from what was read
// and its write waits in turn, as does a view's access; on a target the window's thread owns (the
// simulator, held by the worker for a reset script) the change and the access wait until the
// worker is back.
TEST_F(Access, WhileTheWorkerIsBusyACommandIsRefusedAndAChangeWaits)
{
    const auto poke = [this](unsigned address, char byte) {
        probe.dataMemory()->pokeBytes(address, 1, reinterpret_cast<const unsigned char *>(&byte));
    };
    for (bool overProbe : {true, false}) {
        SCOPED_TRACE(overProbe);
        probe.overProbe = overProbe;
        memory.calls.clear();
        memory.gate.set(false);
        access.runCommand([&] { poke(0, 'x'); });
        ASSERT_TRUE(connection.busy());
        EXPECT_EQ(told(), QStringList{QStringLiteral("Stop shown")});
        bool ran = false;
        access.runCommand([&] { ran = true; });
        EXPECT_EQ(told(), QStringList{QStringLiteral(
                              "error: The target is busy: wait for its download or operation to end, or disconnect it")});
        QStringList done;
        access.changeTarget(
            [&] {
                done << QStringLiteral("change");
                poke(1, 'y');
            },
            {});
        access.access(
            &view,
            [&] {
                unsigned char byte = 0;
                probe.dataMemory()->peekBytes(2, 1, &byte);
            },
            [&](const QString &error) { done << QStringLiteral("access done ") + error; });
        QCoreApplication::processEvents();
        EXPECT_EQ(done, overProbe ? QStringList{QStringLiteral("change")} : QStringList());
        access.askToStop();
        EXPECT_TRUE(connection.worker()->stopAsked());
        memory.gate.set(true);
        until([&] { return done.size() == 2; });
        until([this] { return !connection.busy(); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
        EXPECT_EQ(done, (QStringList{QStringLiteral("change"), QStringLiteral("access done ")}));
        // The command's write, the change's, then the access's read.
        EXPECT_EQ(memory.calls,
                  (QStringList{QStringLiteral("poke 0 1"), QStringLiteral("poke 1 1"), QStringLiteral("peek 2 1")}));
        EXPECT_EQ(memory.bytes.left(2), QByteArray("xy"));
        EXPECT_EQ(told(), QStringList{QStringLiteral("Stop hidden")});
        memory.bytes[0] = 0;
        memory.bytes[1] = 1;
    }
}

// A command's operation on the target (a verify): over a probe on the worker with the Stop shown,
// its failure told in the build log and a box; on the simulator at once, its failure passed on.
TEST_F(Access, ACommandsOperationRunsOnTheWorkerOverAProbeAndItsFailureIsTold)
{
    const QString error = QStringLiteral("the probe does not answer");
    const struct
    {
        bool overProbe;
        bool fails;
        QStringList told;
    } cases[] = {
        {true, false, {QStringLiteral("Stop shown"), QStringLiteral("Stop hidden")}},
        {true, true,
         {QStringLiteral("Stop shown"), QStringLiteral("Stop hidden"), QStringLiteral("log error: ") + error,
          QStringLiteral("box: ") + error}},
        {false, false, {}},
    };
    const auto verify = [this] {
        unsigned char byte = 0;
        probe.dataMemory()->peekBytes(3, 1, &byte);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("over a probe %1, failing %2").arg(c.overProbe).arg(c.fails).toStdString());
        probe.overProbe = c.overProbe;
        memory.cancelled = c.fails;
        memory.calls.clear();
        {
            std::lock_guard<std::mutex> lock(memory.threadsLock);
            memory.threads.clear();
        }
        access.runOperation(verify);
        until([this] { return !connection.busy(); });
        QCoreApplication::processEvents();
        EXPECT_EQ(told(), c.told);
        EXPECT_EQ(memory.calls, c.fails ? QStringList() : QStringList{QStringLiteral("peek 3 1")});
        const std::thread::id on = c.overProbe ? connection.worker()->threadId() : std::this_thread::get_id();
        EXPECT_EQ(memory.transferThreads(), std::set<std::thread::id>{on});
    }
    memory.cancelled = true;
    EXPECT_THROW(access.runOperation(verify), HException);
    EXPECT_EQ(told(), QStringList());
}

// Stop Debugging while the worker reads for the stopped views: the session ends once the read is
// back, nothing is shown again and no failure is told.
TEST_F(Access, StopDebuggingDuringAReadEndsTheSessionWithNothingShown)
{
    stop();
    memory.gate.set(false);
    EXPECT_EQ(look(probe, 0x10, 4), reading);
    until([this] { return memory.gate.isWaiting(); });
    start.stop();
    EXPECT_EQ(told(), QStringList{QStringLiteral("message: Stopping the debugging session: waiting for the probe to answer")});
    memory.gate.set(true);
    untilTold(QStringLiteral("session ended"));
    QCoreApplication::processEvents();
    EXPECT_EQ(told(), QStringList{QStringLiteral("session ended")});
    access.sessionEnded();
    // The views read the target directly again.
    EXPECT_EQ(look(probe, 0x10, 1), QStringLiteral("10"));
}

// Without a host no session runs: what the views want is dropped, and the seam is reported.
TEST(AccessWithoutHost, TheViewsReadsAreNeverMadeAndTheSeamIsReported)
{
    ASSERT_FALSE(seams::derived(ide::targetviews::targetAccessHost()));
    ProbeMemory memory;
    Probe probe{&memory, true};
    TargetConnection connection;
    QuietTerminal terminal;
    DebugSession session{connection, &terminal};
    TargetAccess access{connection, session};
    connection.connectTarget(&probe, false, nullptr, QString());
    access.stopShown();
    EXPECT_EQ(look(probe, 0x10, 1), reading);
    QCoreApplication::processEvents();
    until([&] { return !connection.busy(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(look(probe, 0x10, 1), reading);
    EXPECT_EQ(memory.calls, QStringList());
    connection.connectTarget(nullptr, false, nullptr, QString());
}
