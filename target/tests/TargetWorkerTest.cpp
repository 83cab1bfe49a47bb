// The target worker: operations run on its one thread in the order posted, their outcomes come
// back through the posting thread's event loop in that order, a cancel drops what has not
// started and interrupts what runs, and an operation's questions to the posting thread are
// answered while it waits.
#include "target/TargetWorker.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Runs the posting thread's event loop until done holds; bounded only against a hang.
template <class Done>
bool spinUntil(Done done)
{
    QDeadlineTimer hang(120000);
    while (!done() && !hang.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A connection that records the threads that use it and fails while more than one does.
class RecordingLink
{
public:
    void transfer()
    {
        if (m_inUse.fetch_add(1) != 0)
            m_overlapped = true;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_threads.insert(std::this_thread::get_id());
        }
        std::this_thread::yield();
        m_inUse.fetch_sub(1);
    }
    std::set<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }
    bool overlapped() const { return m_overlapped; }

private:
    std::atomic<int> m_inUse{0};
    std::atomic<bool> m_overlapped{false};
    std::mutex m_lock;
    std::set<std::thread::id> m_threads;
};

// A gate an operation waits at until the test opens it (a probe that does not answer yet).
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool waiting()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_waiting;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_waiting = false, m_open = false;
};

// A link whose read waits at a gate unless its transfers were cancelled (as a silent probe's
// read waits out its time-out), then fails as the FT2232 link does.
class StallingLink : public HDataLink
{
public:
    explicit StallingLink(Gate &gate) : m_gate(gate) {}
    int read(unsigned char *, int) override
    {
        if (transfersCancelled())
            return -110;
        m_gate.wait();
        return -110;
    }
    int write(const unsigned char *, int count) override { return transfersCancelled() ? -110 : count; }

private:
    Gate &m_gate;
};

TEST(TargetWorker, OperationsRunOnOneThreadInOrderAndTheirOutcomesComeBackInOrder)
{
    QObject context;
    RecordingLink link;
    std::vector<int> ran, told;
    {
        TargetWorker worker;
        for (int i = 0; i < 50; ++i)
            worker.post(
                &context,
                [&, i] {
                    link.transfer();
                    ran.push_back(i);
                    if (i % 7 == 3)
                        throw HException(QStringLiteral("failure %1").arg(i));
                    if (i % 7 == 5)
                        throw QStringLiteral("text %1").arg(i);
                    if (i % 7 == 6)
                        throw OmbrelCancelException();
                },
                [&, i](const TargetWorker::Outcome &outcome) {
                    told.push_back(i);
                    EXPECT_EQ(outcome.cancelled, i % 7 == 6);
                    if (i % 7 == 3)
                        EXPECT_EQ(outcome.error, QStringLiteral("failure %1").arg(i));
                    else if (i % 7 == 5)
                        EXPECT_EQ(outcome.error, QStringLiteral("text %1").arg(i));
                    else if (i % 7 == 6)
                        EXPECT_TRUE(outcome.error.isEmpty() && !outcome.ok());
                    else
                        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
                });
        EXPECT_TRUE(worker.busy());
        ASSERT_TRUE(spinUntil([&] { return !worker.busy(); }));
        EXPECT_EQ(link.threads(), std::set<std::thread::id>{worker.threadId()});
        EXPECT_FALSE(link.threads().count(std::this_thread::get_id()));
    }
    EXPECT_FALSE(link.overlapped());
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(told, expected);
}

TEST(TargetWorker, CancelWhileAnOperationWaitsEndsItAtItsNextTransferAndDropsTheRest)
{
    QObject context;
    Gate gate;
    StallingLink link(gate);
    TargetWorker worker;
    worker.setInterrupt([&link] { link.cancelTransfers(); });
    std::vector<QString> outcomes;
    int secondRan = 0;
    bool idle = false;
    // The operation reads twice: the first read waits on the bus, the second comes after the
    // cancel and fails at once.
    int reads = 0;
    worker.post(
        &context,
        [&] {
            unsigned char b[4];
            for (int i = 0; i < 2; ++i) {
                ++reads;
                if (link.read(b, 4) < 0 && link.transfersCancelled())
                    throw HException("cancelled");
            }
        },
        [&](const TargetWorker::Outcome &o) { outcomes.push_back(o.cancelled ? QStringLiteral("dropped") : o.error); });
    worker.post(&context, [&] { ++secondRan; },
                [&](const TargetWorker::Outcome &o) { outcomes.push_back(o.cancelled ? QStringLiteral("dropped") : o.error); });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting(); }));
    // The posting thread goes on while the operation waits: its events are answered.
    bool answered = false;
    QMetaObject::invokeMethod(&context, [&] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    EXPECT_TRUE(worker.busy());
    worker.whenIdle(&context, [&] { idle = true; });
    EXPECT_FALSE(idle);
    worker.cancel();
    EXPECT_TRUE(link.transfersCancelled());
    gate.open(); // the transfer that waited ends at its time-out
    ASSERT_TRUE(spinUntil([&] { return idle; }));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(secondRan, 0);
    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("cancelled"), QStringLiteral("dropped")}));
    EXPECT_FALSE(worker.busy());
}

TEST(TargetWorker, AnOperationsQuestionIsAnsweredOnThePostingThreadWhileItWaits)
{
    QObject context;
    TargetWorker worker;
    std::thread::id askedOn, ranOn;
    int answer = 0;
    worker.post(&context, [&] {
        ranOn = std::this_thread::get_id();
        answer = worker.onPostingThread<int>(
            [&] {
                askedOn = std::this_thread::get_id();
                return 42;
            },
            -1);
    });
    ASSERT_TRUE(spinUntil([&] { return !worker.busy(); }));
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(askedOn, std::this_thread::get_id());
    EXPECT_EQ(ranOn, worker.threadId());
    // On the posting thread itself the question is answered at once.
    EXPECT_EQ(worker.onPostingThread<int>([] { return 7; }, -1), 7);
}

TEST(TargetWorker, DestroyedWhileAnOperationAsksItGivesUpTheQuestionAndTellsNoOutcome)
{
    QObject context;
    bool told = false;
    std::atomic<int> answer{0};
    std::atomic<bool> asking{false};
    {
        TargetWorker worker;
        worker.post(
            &context,
            [&] {
                asking = true;
                answer = worker.onPostingThread<int>([] { return 1; }, -1);
            },
            [&](const TargetWorker::Outcome &) { told = true; });
        while (!asking)
            std::this_thread::yield();
        // No event loop runs here: the question is never answered, the destructor must not
        // wait for it.
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.load(), -1);
    EXPECT_FALSE(told);
}

TEST(TargetWorker, ADoneWhoseContextWentIsNotCalledAndTheWorkerGoesIdle)
{
    TargetWorker worker;
    bool told = false, idle = false;
    auto *context = new QObject;
    Gate gate;
    worker.post(context, [&] { gate.wait(); }, [&](const TargetWorker::Outcome &) { told = true; });
    QObject keeper;
    worker.whenIdle(&keeper, [&] { idle = true; });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting(); }));
    delete context;
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return idle; }));
    EXPECT_FALSE(told);
}

} // namespace

// What an operation hands over without waiting arrives on the posting thread in order, before
// its outcome; a delivery that runs the
// event loop itself (a task-list row painted at once) is not overtaken by the ones after it.
TEST(TargetWorker, HandedOverCallsArriveInOrderBeforeTheOutcomeEvenWhenOnePumpsEvents)
{
    QObject context;
    TargetWorker worker;
    QStringList seen;
    std::set<std::thread::id> threads;
    std::atomic<bool> opEnded{false};
    std::atomic<bool> inError{false};
    bool done = false;
    worker.post(
        &context,
        [&] {
            worker.toPostingThread([&] {
                threads.insert(std::this_thread::get_id());
                seen << "begin";
            });
            worker.toPostingThread([&] {
                seen << "error";
                inError = true;
                // As a row painted at once does, while the operation goes on to its end: the
                // later deliveries must wait. (The time only bounds how long a delivery that
                // overtakes this one is given to show itself.)
                QDeadlineTimer given(1000);
                while (!done && !given.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                seen << "end";
            });
            while (!inError)
                std::this_thread::yield();
            worker.toPostingThread([&] { seen << "after"; });
            opEnded = true;
        },
        [&](const TargetWorker::Outcome &) {
            seen << "done";
            done = true;
        });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(seen.join(' ').toStdString(), "begin error end after done");
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // On the posting thread itself a hand-over runs at once.
    bool ran = false;
    worker.toPostingThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// An outcome that waits in the event loop for the user (the box that tells of a lost probe)
// has what comes meanwhile delivered, as the window's other events are: an operation posted
// from there ends and tells its outcome, and the worker goes idle, while the box is up.
TEST(TargetWorker, AnOutcomeThatWaitsForTheUserLetsTheLaterOnesThrough)
{
    QObject context;
    TargetWorker worker;
    bool firstDone = false;
    bool secondDone = false;
    bool seenWhileWaiting = false;
    bool idleWhileWaiting = false;
    worker.post(&context, [] {}, [&](const TargetWorker::Outcome &) {
        worker.post(&context, [] {}, [&](const TargetWorker::Outcome &) { secondDone = true; });
        // As a box does: the event loop runs until the later outcome is in (bounded only
        // against a hang).
        seenWhileWaiting = spinUntil([&] { return secondDone; });
        idleWhileWaiting = !worker.busy();
        firstDone = true;
    });
    ASSERT_TRUE(spinUntil([&] { return firstDone; }));
    EXPECT_TRUE(seenWhileWaiting);
    EXPECT_TRUE(idleWhileWaiting);
}

// askToStop is seen by the running operation only: what is queued after it still runs, and
// sees no stop.
TEST(TargetWorker, AskToStopEndsTheRunningOperationAndKeepsTheQueue)
{
    QObject context;
    TargetWorker worker;
    std::atomic<bool> running{false};
    bool firstSawStop = false, secondSawStop = true, secondRan = false;
    worker.post(&context, [&] {
        running = true;
        // The running operation waits until it is asked to stop (bounded only against a hang).
        QDeadlineTimer hang(60000);
        while (!worker.stopAsked() && !hang.hasExpired())
            std::this_thread::yield();
        firstSawStop = worker.stopAsked();
    });
    worker.post(&context, [&] {
        secondRan = true;
        secondSawStop = worker.stopAsked();
    });
    while (!running)
        std::this_thread::yield();
    worker.askToStop();
    ASSERT_TRUE(spinUntil([&] { return !worker.busy(); }));
    EXPECT_TRUE(firstSawStop);
    EXPECT_TRUE(secondRan) << "the queued operation was dropped";
    EXPECT_FALSE(secondSawStop);
}

// askToStop right after a post (a Stop pressed at once, before the worker has begun the
// operation or while it runs): the operation sees the stop, the one queued after it does not.
TEST(TargetWorker, AStopAskedRightAfterThePostIsThatOperationsOwn)
{
    QObject context;
    TargetWorker worker;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        bool firstSawStop = false, secondSawStop = true;
        worker.post(&context, [&] {
            // It runs until it is asked to stop (bounded only against a hang).
            QDeadlineTimer hang(60000);
            while (!worker.stopAsked() && !hang.hasExpired())
                std::this_thread::yield();
            firstSawStop = worker.stopAsked();
        });
        worker.post(&context, [&] { secondSawStop = worker.stopAsked(); });
        worker.askToStop();
        ASSERT_TRUE(spinUntil([&] { return !worker.busy(); }));
        ASSERT_TRUE(firstSawStop);
        EXPECT_FALSE(secondSawStop);
    }
}
