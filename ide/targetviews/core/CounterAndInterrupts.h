// The connected target's cycle counter and interrupt sources. The counter is a stopwatch over the
// target's cycle (or instruction) count: counting from the target's absolute count after a
// connect or a debug start, reset, paused and started again by the user, and read while a
// counting target is held (every 333 ms, and at a stop). The interrupt sources are those the
// target lists when it can raise interrupts: one of them is selected (the first after a
// connect) and raised on the user's demand; the processor's interrupt processing is switched on
// or off through the debugger. What the main window shows of them (the timer indicator, the
// counter's commands, the raise command and its menu) is a host the start-up installs
// (setCounterAndInterruptsHost); until then nothing is shown.
#pragma once

#include "ide/targetviews/core/CycleCounter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class SymbolicDebuggerInterface;
class TargetInterface;

namespace ide::targetviews {

struct InterruptSource
{
    int number = 0;
    QString name;
    QString description;
    bool operator==(const InterruptSource &other) const
    {
        return number == other.number && name == other.name && description == other.description;
    }
};

// What the counter and the sources ask of the main window. The defaults are those of a program
// without one: no target, nothing shown.
class CounterAndInterruptsHost
{
public:
    virtual ~CounterAndInterruptsHost() = default;
    // The current target interface (null: none).
    virtual TargetInterface *target() const { return nullptr; }
    // Whether the target worker has the target now (its count is not read meanwhile).
    virtual bool targetBusy() const { return false; }
    // The timer indicator: its text shown, or the indicator hidden.
    virtual void showCount(const QString &text) { Q_UNUSED(text); }
    virtual void hideCount() {}
    // The counter's commands' enabled states (Pause enabled: counting).
    virtual void enableCounterCommands(bool reset, bool pause, bool start)
    {
        Q_UNUSED(reset);
        Q_UNUSED(pause);
        Q_UNUSED(start);
    }
    // The raise command's menu holds these sources, in this order (empty: none).
    virtual void showInterruptSources(const QList<InterruptSource> &sources) { Q_UNUSED(sources); }
    // The source raised is that of the index; the raise command reads the text.
    virtual void showSelectedInterrupt(int index, const QString &commandText)
    {
        Q_UNUSED(index);
        Q_UNUSED(commandText);
    }
    // The debugger whose interrupt processing the toggles switch, and the debug state shown
    // again after a change.
    virtual SymbolicDebuggerInterface *debugger() const { return nullptr; }
    virtual void interruptProcessingChanged() {}
};

// The installed host, else one answering the defaults.
CounterAndInterruptsHost *counterAndInterruptsHost();
void setCounterAndInterruptsHost(CounterAndInterruptsHost *host);

class CounterAndInterrupts : public QObject
{
public:
    explicit CounterAndInterrupts(QObject *parent = nullptr);

    // The current target after a (dis)connection (null: none). A target counting cycles or
    // instructions shows its counter, counting from its absolute count; a target that can raise
    // interrupts lists its sources, the first selected. A new target drops the old one's.
    void targetChanged(TargetInterface *target);
    // No target is current: the sources go, the commands are disabled and the indicator hidden.
    void targetReleased();
    // A debug start: the counter counts from the target's absolute count again.
    void debugStarted();

    // The counter's commands, and the shown count read again (nothing while no counting target
    // is held or the worker has it).
    void reset();
    void pause();
    void start();
    void update();
    bool counting() const { return m_counting; }
    bool running() const { return m_counter.running(); }
    // The count shown for the target's count now.
    uint32_t displayed() const;
    // The read while a counting target is held.
    const QTimer &tick() const { return m_tick; }

    // The sources registered since the last clear, and the selected one (-1: none).
    void registerSource(int number, const QString &name, const QString &description);
    void clearSources();
    const QList<InterruptSource> &sources() const { return m_sources; }
    int selected() const { return m_selected; }
    // The user chose a source (ignored out of range).
    void select(int index);
    // Raises the selected source on the current target (none selected: nothing).
    void raise();
    // Interrupt processing on or off; the debugger is asked only for a change.
    void setInterruptProcessing(bool on);

private:
    uint32_t targetCount() const;
    void showCommands();

    CycleCounter m_counter;
    bool m_counting = false;
    QTimer m_tick;
    QList<InterruptSource> m_sources;
    int m_selected = -1;
};

} // namespace ide::targetviews
