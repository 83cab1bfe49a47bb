// The timer and interrupt controller of an ARM Versatile board, as far as a simulated program
// uses them: the first SP804 dual timer (0x101E2000, timers 0 and 1 on interrupt line 4) and
// the PL190 vectored interrupt controller (0x10140000) with its 16 vectored slots, their
// priority stack (VICVectAddr reads acknowledge, writes end the interrupt) and the default
// vector. The timers count executed instructions: one count per clock.
// The classic core simulators reach them through their memory layer (simrun, the tests).
#pragma once

#include <cstdint>

class ARMBoardDevices
{
public:
    static constexpr std::uint32_t kTimerBase = 0x101E2000u, kVicBase = 0x10140000u;
    static constexpr unsigned kTimerLine = 4;

    ARMBoardDevices() { reset(); }
    void reset();

    // True when the address is one of the devices' registers (a 4 KiB window each).
    static bool claims(std::uint32_t address)
    {
        const std::uint32_t page = address & ~0xFFFu;
        return page == kTimerBase || page == kVicBase;
    }
    // Word accesses (other sizes access the word that holds them).
    std::uint32_t read(std::uint32_t address);
    void write(std::uint32_t address, std::uint32_t value);
    // Advances the timers by the number of clocks.
    void clock(std::uint32_t clocks);
    // The clocks after which clocking may next change the interrupt lines (a running timer
    // reaching 0, or one at 0 reloading or stopping), 0xFFFFFFFF while no timer runs. Between
    // now and then only register accesses change them.
    std::uint32_t clocksUntilChange() const;
    // The core's interrupt lines: 1 for IRQ, 2 for FIQ, 0 for none (IRQ wins a tie; the FIQ
    // selection of IntSelect gives FIQ).
    int pendingInterrupt() const;

private:
    struct Timer {
        std::uint32_t load, value, control, raw;
    };
    void clockTimer(Timer &t, std::uint32_t clocks);
    std::uint32_t lines() const;

    // The vectored logic: priority 0 to 15 the vectored slots, 16 the default vector's,
    // 17 none. m_priorityMask[p] holds the sources that may interrupt at priority p (those of
    // the enabled slots above it; every source at 17).
    static constexpr unsigned kNoPriority = 17;
    void updateVectors();
    std::uint32_t readVectorAddress();

    Timer m_timers[2];
    std::uint32_t m_enable, m_select, m_soft;
    std::uint32_t m_vectAddr[17]; // VICVectAddr0-15, then VICDefVectAddr
    std::uint32_t m_vectCntl[16];
    std::uint32_t m_priorityMask[kNoPriority + 1];
    std::uint8_t m_previousPriority[kNoPriority + 1];
    unsigned m_priority;
    std::uint32_t m_protection;
};
