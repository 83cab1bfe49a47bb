// A build of the IDE without a nested event loop: the engine's walk over the elements runs on a
// stack of its own (Fiber) on the GUI thread; a step waits for its child process by handing the
// thread back to the event loop, and the child's end (a signal) goes on with the walk. The
// window meanwhile answers as at any other time and shows the build's progress; what a user
// must not do during a build asks active().
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

class Fiber;

class BuildRun : public QObject
{
    Q_OBJECT
public:
    // work: the build, run on the run's stack; its result goes to finished().
    explicit BuildRun(std::function<int()> work, QObject *parent = nullptr);
    // A run that has not ended is stopped first: its running step is killed and each further
    // step fails at once, so that the walk unwinds; finished() is not emitted then.
    ~BuildRun() override;

    // Runs the work until its first wait (or its end). A second start is refused.
    void start();
    bool isFinished() const;
    int result() const { return m_result; }
    // What the work threw, if it ended by an exception (rethrow it inside a try).
    std::exception_ptr failure() const;
    // Whether the run is being stopped by its destruction: the steps then run nothing.
    bool abandoning() const { return m_abandoning; }

    // The run whose work is running on this thread now (inside the walk), or null.
    static BuildRun *current();
    // The run that has started and not yet ended, or null: one at a time.
    static BuildRun *active();

    // Inside the work: hands the thread back to the event loop until resumeLater() (posted by
    // the event the work waits for) goes on with it. False outside a run's work.
    static bool wait();
    // Goes on with the work from the event loop's top level, after the events already queued.
    void resumeLater();

signals:
    void finished(int result);

private:
    void resumeNow();

    std::unique_ptr<Fiber> m_fiber;
    int m_result = -1;
    bool m_started = false;
    bool m_abandoning = false;
};
