/*
 * Keeps the cycle or instruction count and the list of raisable interrupts in step with the
 * connected target, and shows both through a replaceable host. targetChanged sets everything up
 * for a new target or hands over to targetReleased; a timer then drives update while the target
 * can count. User actions on the counter read the target's count, pass it to the counter and
 * refresh commands and text. They do nothing while the host reports the target busy.
 */
#include "ide/targetviews/core/CounterAndInterrupts.h"

#include "debugger/symdbgif.h"
#include "foundation/Seams.h"
#include "target/TargetInterface.h"

namespace ide::targetviews {

namespace {

CounterAndInterruptsHost defaultHost;
CounterAndInterruptsHost *installedHost = nullptr;

CounterAndInterruptsHost &host()
{
    return *counterAndInterruptsHost();
}

bool countsCyclesOrInstructions(unsigned capabilities)
{
    return capabilities & (CycleCounter::countsCycles | CycleCounter::countsInstructions);
}

} // namespace

CounterAndInterruptsHost *counterAndInterruptsHost()
{
    return installedHost ? installedHost : &defaultHost;
}

// The pointer is kept without ownership, so the installed host must outlive its use here; null
// brings the default host back.
void setCounterAndInterruptsHost(CounterAndInterruptsHost *newHost)
{
    installedHost = newHost;
}

CounterAndInterrupts::CounterAndInterrupts(QObject *parent) : QObject(parent)
{
    // About three refreshes a second; the timer runs only while a counting target is connected.
    m_tick.setInterval(333);
    QObject::connect(&m_tick, &QTimer::timeout, this, [this] { update(); });
}

void CounterAndInterrupts::targetChanged(TargetInterface *target)
{
    // The old target's sources go first, so that the first one registered below becomes the
    // selection again.
    clearSources();
    if (!target) {
        targetReleased();
        return;
    }
    const unsigned capabilities = target->capabilities();
    m_counter.clear();
    m_counting = countsCyclesOrInstructions(capabilities);
    if (m_counting) {
        // The same command state that showCommands gives for a running counter: reset and pause
        // offered, start not.
        host().enableCounterCommands(true, true, false);
        m_tick.start();
        // Shows a count at once instead of leaving the display stale until the first tick.
        update();
    } else {
        m_tick.stop();
        host().enableCounterCommands(false, false, false);
        host().hideCount();
    }
    // Independent of counting: a target without a counter can still offer interrupts.
    if (capabilities & TargetInterface::CapabilityInterrupts) {
        const int count = target->getNumInterrupts();
        for (int index = 0; index < count; ++index) {
            unsigned number = 0;
            QString name, description;
            target->getInterruptInformation(unsigned(index), number, name, description);
            registerSource(int(number), name, description);
        }
    }
}

void CounterAndInterrupts::targetReleased()
{
    clearSources();
    m_tick.stop();
    m_counting = false;
    m_counter.clear();
    host().enableCounterCommands(false, false, false);
    host().hideCount();
}

void CounterAndInterrupts::debugStarted()
{
    // The counter is cleared even when the target cannot count; only the display work is skipped.
    m_counter.clear();
    if (!m_counting)
        return;
    showCommands();
    update();
}

uint32_t CounterAndInterrupts::targetCount() const
{
    // Without a target the count is 0. The target's count is cut to its low 32 bits, here and in
    // update alike.
    TargetInterface *target = host().target();
    return target ? uint32_t(target->cycleCount()) : 0;
}

uint32_t CounterAndInterrupts::displayed() const
{
    return m_counter.displayed(targetCount());
}

void CounterAndInterrupts::showCommands()
{
    // Reset is offered in either state, and exactly one of pause and start.
    host().enableCounterCommands(true, m_counter.running(), !m_counter.running());
}

void CounterAndInterrupts::reset()
{
    // The busy check has to precede targetCount, which reads from the target. pause and start keep
    // the same order and also ignore a request for the state they are already in.
    if (!m_counting || host().targetBusy())
        return;
    m_counter.reset(targetCount());
    showCommands();
    update();
}

void CounterAndInterrupts::pause()
{
    if (!m_counting || !m_counter.running() || host().targetBusy())
        return;
    m_counter.pause(targetCount());
    showCommands();
    update();
}

void CounterAndInterrupts::start()
{
    if (!m_counting || m_counter.running() || host().targetBusy())
        return;
    m_counter.start(targetCount());
    showCommands();
    update();
}

void CounterAndInterrupts::update()
{
    // While the worker has the target its count is not read: the last one shown stays.
    if (!m_counting || host().targetBusy())
        return;
    TargetInterface *target = host().target();
    if (!target)
        return;
    // A null text means there is nothing to show for these capabilities, and the display is left
    // as it is.
    const QString text = CycleCounter::text(target->capabilities(), m_counter.displayed(uint32_t(target->cycleCount())));
    if (!text.isNull())
        host().showCount(text);
}

void CounterAndInterrupts::registerSource(int number, const QString &name, const QString &description)
{
    m_sources.append({number, name, description});
    // The host gets the longer list before the selection, so the index it is then given refers to
    // an entry it already has.
    host().showInterruptSources(m_sources);
    // The first source of a target is the one raised until the user chooses another.
    if (m_sources.size() == 1)
        select(0);
    else
        host().showSelectedInterrupt(m_selected, QStringLiteral("Raise ") + m_sources[m_selected].name +
                                                     QStringLiteral(" Interrupt"));
}

void CounterAndInterrupts::clearSources()
{
    // The host is told only if there was something to clear, so repeated calls cause no further
    // updates.
    const bool had = !m_sources.isEmpty() || m_selected >= 0;
    m_sources.clear();
    m_selected = -1;
    if (had)
        host().showInterruptSources(m_sources);
}

void CounterAndInterrupts::select(int index)
{
    // An index outside the list is ignored, which keeps m_selected at either -1 or a valid
    // position; raise relies on this when it checks only for a negative value.
    if (index < 0 || index >= m_sources.size())
        return;
    m_selected = index;
    host().showSelectedInterrupt(index, QStringLiteral("Raise ") + m_sources[index].name + QStringLiteral(" Interrupt"));
}

void CounterAndInterrupts::raise()
{
    if (m_selected < 0 || host().targetBusy())
        return;
    // The target is given the number it reported for the source, not the source's position in the
    // list.
    if (TargetInterface *target = host().target())
        target->raiseInterrupt(m_sources[m_selected].number);
}

void CounterAndInterrupts::setInterruptProcessing(bool on)
{
    SymbolicDebuggerInterface *debugger = host().debugger();
    // A request for the setting already in force ends here, so the host hears only of real
    // changes.
    if (!debugger || debugger->getInterruptsEnabled() == on)
        return;
    debugger->setInterruptsEnabled(on);
    host().interruptProcessingChanged();
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setCounterAndInterruptsHost", "cycle counter host",
           "the status bar shows no cycle or instruction count for a connected target, and no interrupt source can "
           "be raised",
           [] { return seams::derived(counterAndInterruptsHost()); });

} // namespace ide::targetviews
