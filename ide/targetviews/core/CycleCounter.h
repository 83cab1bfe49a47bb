// The stopwatch over the target's cycle (or instruction) count shown in the status bar: reset,
// pause and start, with the cycles executed while paused left out. All counts are 32-bit and
// wrap, so a difference is right while fewer than 2^32 cycles pass.
#pragma once

#include <QString>

#include <cstdint>

class CycleCounter
{
public:
    // Capability bits of a target interface that the counter reads.
    static constexpr unsigned countsCycles = 0x200;
    static constexpr unsigned countsInstructions = 0x1000;

    // The count shown for the target's count now.
    uint32_t displayed(uint32_t target) const { return m_running ? target - m_base : m_held; }
    void reset(uint32_t target);
    void pause(uint32_t target);
    void start(uint32_t target);
    // A new connection or debug start: counting from the target's absolute count.
    void clear();

    bool running() const { return m_running; }
    // The indicator text for the capabilities: " 1,234 Cycles ", " 1,234 Instructions ", or a
    // null text when the target counts neither.
    static QString text(unsigned capabilities, uint32_t count);

private:
    uint32_t m_base = 0;
    uint32_t m_held = 0;
    uint32_t m_pauseMark = 0;
    bool m_running = true;
};
