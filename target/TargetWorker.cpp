#include "target/TargetWorker.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"

#include <QMetaObject>
#include <QObject>

#include <exception>

TargetWorker::TargetWorker() : m_receiver(new QObject), m_thread([this] { run(); }) {}

TargetWorker::~TargetWorker()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        m_stopAsked = true;
        m_queue.clear();
        if (m_interrupt)
            m_interrupt();
    }
    m_wake.notify_all();
    m_thread.join();
    // Outcomes still queued for delivery go with their receiver.
    delete m_receiver;
}

void TargetWorker::post(QObject *context, Operation op, Done done)
{
    ++m_outstanding;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back(Job{QPointer<QObject>(context), std::move(op), std::move(done)});
    }
    m_wake.notify_one();
}

void TargetWorker::whenIdle(QObject *context, std::function<void()> fn)
{
    if (!busy()) {
        fn();
        return;
    }
    m_idle.emplace_back(QPointer<QObject>(context), std::move(fn));
}

void TargetWorker::askToStop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Posted and not begun yet: the stop is that operation's, not lost when it begins.
    if (!m_running && !m_queue.empty())
        m_queue.front().stopAsked = true;
    m_stopAsked = true;
}

void TargetWorker::cancel()
{
    // The dropped operations stay queued, marked: the worker tells of them in their turn, so
    // that outcomes keep their order (the running operation's comes first).
    std::lock_guard<std::mutex> hold(m_lock);
    for (Job &job : m_queue)
        job.cancelled = true;
    m_stopAsked = true;
    if (m_interrupt)
        m_interrupt();
}

void TargetWorker::setInterrupt(std::function<void()> interrupt)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_interrupt = std::move(interrupt);
}

void TargetWorker::run()
{
    // A probe transfer that waits on this thread for a silent probe gives up once the running
    // operation is asked to stop.
    HDataLink::setThreadStopRequest(&m_stopAsked);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_ending || !m_queue.empty(); });
            if (m_ending)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_stopAsked = job.stopAsked;
            m_running = true;
        }
        Outcome outcome;
        outcome.cancelled = job.cancelled;
        try {
            if (job.op && !job.cancelled)
                job.op();
        } catch (const OmbrelCancelException &) {
            outcome.cancelled = true; // the user's Stop, seen by the operation itself
        } catch (const HException &e) {
            outcome.error = e.message().isEmpty() ? QStringLiteral("the target operation failed") : e.message();
        } catch (const QString &message) {
            outcome.error = message.isEmpty() ? QStringLiteral("the target operation failed") : message;
        } catch (const std::exception &e) {
            outcome.error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            outcome.error = QStringLiteral("the target operation failed");
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = false;
        }
        finish(job, outcome);
    }
}

void TargetWorker::toPostingThread(std::function<void()> fn)
{
    if (!onWorkerThread()) {
        fn();
        return;
    }
    deliverLater(std::move(fn), true);
}

void TargetWorker::deliverLater(std::function<void()> fn, bool handOver)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_deliveries.push_back(Delivery{std::move(fn), handOver});
    }
    // One event per delivery: a delivery that fails leaves the next ones to their own events.
    // The receiver is deleted only after the thread has ended, so it is there for this post;
    // what is still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(m_receiver, [this] { deliver(); }, Qt::QueuedConnection);
}

void TargetWorker::deliver()
{
    // A hand-over under way further up the stack runs the event loop only to paint: what
    // comes after it waits for it to return.
    if (m_handingOver)
        return;
    for (;;) {
        Delivery next;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_deliveries.empty())
                return;
            next = std::move(m_deliveries.front());
            m_deliveries.pop_front();
        }
        if (!next.handOver) {
            // An outcome may wait in the event loop for the user (a box): the later ones are
            // delivered meanwhile, as any event is.
            next.fn();
            continue;
        }
        m_handingOver = true;
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{m_handingOver};
        next.fn();
    }
}

bool TargetWorker::callOnPostingThread(const std::function<void()> &fn)
{
    struct Call {
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_ending)
            return false;
    }
    // The waiter's state is shared: the call may run after the wait gave up.
    QMetaObject::invokeMethod(
        m_receiver,
        [this, call, fn] {
            fn();
            std::lock_guard<std::mutex> hold(m_lock);
            call->done = true;
            m_wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait(hold, [&] { return call->done || m_ending; });
    return call->done;
}

void TargetWorker::finish(Job &job, const Outcome &outcome)
{
    // The operation's function goes here, on the thread that ran it (what it holds may be the
    // target's); the context is looked at only on the posting thread.
    job.op = nullptr;
    deliverLater([this, context = std::move(job.context), done = std::move(job.done), outcome] {
        // Not outstanding any more while its done runs: that may use the target itself.
        --m_outstanding;
        if (context && done)
            done(outcome);
        settled();
    }, false);
}

void TargetWorker::settled()
{
    while (!busy() && !m_idle.empty()) {
        auto next = std::move(m_idle.front());
        m_idle.pop_front();
        if (next.first)
            next.second();
    }
}
