// The thread that does a target's slow work: steps, runs, halts, the poll of a running
// program, downloads, and the reads of memory and registers the views ask for. A probe that
// stops answering keeps this thread waiting out its time-outs, never the window's.
//
// The window posts an operation (a function that uses the target and its probe) and goes on;
// the operation runs on the worker, and what it ended with comes back to the window's thread
// through its event loop, operations in the order they were posted. While any operation is
// outstanding the target and its connection belong to the worker: the window's thread does not
// touch them (it asks busy() first, and what must wait for the worker goes to whenIdle()). So
// at any time one thread owns the connection, and every hand-over goes through the worker's
// lock and the window's event queue.
//
// Nothing here runs a nested event loop: the window's own loop delivers every outcome.
#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

class TargetWorker
{
public:
    // What an operation ended with: its failure's text (empty when it succeeded), or that it
    // was cancelled before it started.
    struct Outcome {
        bool cancelled = false;
        QString error;
        bool ok() const { return !cancelled && error.isEmpty(); }
    };
    using Operation = std::function<void()>;
    using Done = std::function<void(const Outcome &)>;

    TargetWorker();
    // Cancels what has not started, waits for the running operation and ends the thread; no
    // done function runs after this. Made and destroyed on the posting thread.
    ~TargetWorker();
    TargetWorker(const TargetWorker &) = delete;
    TargetWorker &operator=(const TargetWorker &) = delete;

    // Queues op for the worker; done (which may be empty) runs on the posting thread (the one
    // that made the worker) once op has ended, unless context is gone by then. HException,
    // QString and std::exception failures of op are its outcome's error; an
    // OmbrelCancelException (the user's Stop) makes it cancelled.
    void post(QObject *context, Operation op, Done done = {});
    // Posted operations whose done has not begun yet (read on the posting thread).
    bool busy() const { return m_outstanding > 0; }
    int outstanding() const { return m_outstanding; }
    // Runs fn once no operation is outstanding (at once when none is), unless context is gone.
    void whenIdle(QObject *context, std::function<void()> fn);
    // The operations not started yet are dropped (their done runs with cancelled set, after
    // the running one's); the interrupt function, if any, is called here so that the running
    // one ends soon.
    void cancel();
    // What cancel calls for the running operation; it must be safe to call from any thread
    // (a link's cancelTransfers, say).
    void setInterrupt(std::function<void()> interrupt);
    // True, read from any thread, once cancel, askToStop or the worker's end has asked the
    // running operation to end; false again when the next one starts. An operation that waits
    // on no transfer (a target script's loop) looks at it to end.
    bool stopAsked() const { return m_stopAsked.load(); }
    // Asks the running operation to end (stopAsked); what is queued after it stays. Asked
    // while none runs yet, it is the next one's: it starts with stopAsked set.
    void askToStop();

    // What an operation needs of the posting thread (a question to the user, a line for the
    // task list, the debug terminal's input): fn runs there, through its event loop, while the
    // operation waits for its answer; fallback when the worker is being destroyed, so that it
    // never waits for a thread that is waiting for it. On the posting thread fn runs at once.
    template <class T>
    T onPostingThread(std::function<T()> fn, T fallback)
    {
        if (!onWorkerThread())
            return fn();
        T result = fallback;
        if (!callOnPostingThread([&] { result = fn(); }))
            return fallback;
        return result;
    }
    void onPostingThread(std::function<void()> fn)
    {
        if (!onWorkerThread())
            fn();
        else
            callOnPostingThread(fn);
    }
    // What an operation tells the posting thread without waiting for it (a line for the task
    // list, a script's echo): fn runs there through its event loop, after what was handed over
    // before it and before the operation's done; never once the worker is destroyed. On the
    // posting thread fn runs at once.
    //
    // These and the outcomes are delivered in the order they were made, and one of these that
    // runs the event loop itself (a task-list row painted at once) has the later ones wait
    // until it returns, so that a group's end is never overtaken by the operation's done. (An
    // outcome that waits for the user in a box has the later ones delivered meanwhile.)
    void toPostingThread(std::function<void()> fn);

    // True on the worker's own thread (for checks that the connection is used there only).
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    std::thread::id threadId() const { return m_thread.get_id(); }

private:
    struct Job {
        QPointer<QObject> context;
        Operation op;
        Done done;
        bool cancelled = false;
        // Asked to stop before it started.
        bool stopAsked = false;
    };
    void run();
    // Runs fn on the posting thread and waits for it; false when the worker ends first.
    bool callOnPostingThread(const std::function<void()> &fn);
    void finish(Job &job, const Outcome &outcome);
    void settled();
    // Queues fn for delivery on the posting thread, in order (any thread): a hand-over or an
    // outcome.
    void deliverLater(std::function<void()> fn, bool handOver);
    // Delivers what is queued, in order; nothing while a hand-over is under way further up
    // this thread's stack.
    void deliver();
    struct Delivery {
        std::function<void()> fn;
        bool handOver = false;
    };

    // Lives on the posting thread: the outcomes are delivered through its event queue.
    QObject *m_receiver;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_ending = false;
    // An operation is running (under m_lock).
    bool m_running = false;
    std::function<void()> m_interrupt;
    std::atomic<bool> m_stopAsked{false};
    std::deque<Delivery> m_deliveries; // under m_lock
    // Posting thread only.
    bool m_handingOver = false;
    int m_outstanding = 0;
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> m_idle;
    std::thread m_thread;
};
