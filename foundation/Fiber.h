// A stack of its own for a piece of synchronous work on the GUI thread: the work runs until it
// suspends itself (to wait for something the event loop brings, such as a child process's end),
// the caller of resume() then goes on, and a later resume() (from an event handler) goes on with
// the work where it suspended. No event loop runs inside the work's waits: the thread's own
// event loop, at its top level, does the waiting. Everything runs on one thread, so the work may
// touch widgets and objects of that thread as any other code of it.
//
// The work must not let an exception leave it: one that does is kept and handed to finished().
#pragma once

#include <exception>
#include <functional>

class Fiber
{
public:
    explicit Fiber(std::function<void()> work);
    // Destroying a fiber whose work has not ended leaks nothing of the work's stack but runs none
    // of its destructors: the owner resumes it to its end first.
    ~Fiber();
    Fiber(const Fiber &) = delete;
    Fiber &operator=(const Fiber &) = delete;

    // Runs the work (first call) or goes on with it after its suspend(), until it suspends
    // again or ends. Refused (false) while the work is running or after it ended.
    bool resume();
    // Whether the work has ended (returned or thrown).
    bool finished() const { return m_state == State::Ended; }
    // Whether the work waits in suspend().
    bool suspended() const { return m_state == State::Suspended; }
    // What the work threw, when it ended by an exception.
    std::exception_ptr failure() const { return m_failure; }

    // The fiber whose work is running on this thread, or null.
    static Fiber *current();
    // Inside a fiber's work: back to the resume() that ran it, until the next resume(). Outside
    // one: nothing (false).
    static bool suspend();

private:
    enum class State { Fresh, Running, Suspended, Ended };
    struct Context;
    static void entry(unsigned low, unsigned high);
    void run();
    void switchOut();

    std::function<void()> m_work;
    State m_state = State::Fresh;
    std::exception_ptr m_failure;
    Context *m_context;
    Fiber *m_outer = nullptr;
};
