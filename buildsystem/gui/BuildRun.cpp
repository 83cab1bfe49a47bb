#include "buildsystem/gui/BuildRun.h"

#include "foundation/Fiber.h"

#include <QList>

namespace {

// The runs in start order whose work has not ended; the last is the one building.
QList<BuildRun *> &liveRuns()
{
    static QList<BuildRun *> runs;
    return runs;
}

} // namespace

BuildRun::BuildRun(std::function<int()> work, QObject *parent)
    : QObject(parent)
{
    m_fiber = std::make_unique<Fiber>([this, work = std::move(work)] { m_result = work(); });
}

BuildRun::~BuildRun()
{
    if (m_started && !m_fiber->finished()) {
        // The walk holds frames on its stack: it runs to its end, every step failing at once.
        m_abandoning = true;
        while (!m_fiber->finished() && m_fiber->resume()) {
        }
    }
    liveRuns().removeAll(this);
}

void BuildRun::start()
{
    if (m_started)
        return;
    m_started = true;
    liveRuns().append(this);
    resumeNow();
}

bool BuildRun::isFinished() const
{
    return m_fiber->finished();
}

std::exception_ptr BuildRun::failure() const
{
    return m_fiber->failure();
}

BuildRun *BuildRun::current()
{
    Fiber *fiber = Fiber::current();
    if (!fiber)
        return nullptr;
    for (BuildRun *run : liveRuns())
        if (run->m_fiber.get() == fiber)
            return run;
    return nullptr;
}

BuildRun *BuildRun::active()
{
    return liveRuns().isEmpty() ? nullptr : liveRuns().last();
}

bool BuildRun::wait()
{
    if (!current())
        return false;
    return Fiber::suspend();
}

void BuildRun::resumeLater()
{
    QMetaObject::invokeMethod(this, &BuildRun::resumeNow, Qt::QueuedConnection);
}

void BuildRun::resumeNow()
{
    // A resume posted before the run was stopped, or one that arrives while the work runs (a
    // modal dialog's loop inside the walk), does nothing.
    if (!m_fiber->resume())
        return;
    if (!m_fiber->finished() || m_abandoning)
        return;
    liveRuns().removeAll(this);
    emit finished(m_result);
}
