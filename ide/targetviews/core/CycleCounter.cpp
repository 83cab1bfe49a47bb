/*
 * Keeps paused time out of the count by moving the base forward on start, so the displayed value
 * stays a single subtraction.
 */
#include "ide/targetviews/core/CycleCounter.h"

#include "foundation/TextUtils.h"

void CycleCounter::reset(uint32_t target)
{
    m_base = target;
    m_held = 0;
    m_running = true;
}

void CycleCounter::pause(uint32_t target)
{
    m_held = displayed(target);
    m_pauseMark = target;
    m_running = false;
}

void CycleCounter::start(uint32_t target)
{
    if (m_running)
        return;
    // With base 100, a pause at 150 holds 50; starting at 400 moves the base to 350, so the
    // display resumes at 50.
    m_base += target - m_pauseMark;
    m_held = 0;
    m_running = true;
}

void CycleCounter::clear()
{
    m_base = 0;
    m_held = 0;
    m_pauseMark = 0;
    m_running = true;
}

QString CycleCounter::text(unsigned capabilities, uint32_t count)
{
    if (capabilities & countsCycles)
        return QStringLiteral(" %1 Cycles ").arg(qCommaizeUint(count));
    if (capabilities & countsInstructions)
        return QStringLiteral(" %1 Instructions ").arg(qCommaizeUint(count));
    return QString();
}
