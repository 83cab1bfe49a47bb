#include "arm/isa/sim/ARMBoardDevices.h"

namespace {
// SP804 control bits.
constexpr std::uint32_t kOneShot = 1u << 0, kSize32 = 1u << 1, kIntEnable = 1u << 5,
                        kPeriodic = 1u << 6, kEnable = 1u << 7;
} // namespace

void ARMBoardDevices::reset()
{
    for (Timer &t : m_timers)
        t = {0, 0xFFFFFFFFu, kIntEnable, 0};
    m_enable = m_select = m_soft = 0;
}

std::uint32_t ARMBoardDevices::lines() const
{
    std::uint32_t level = m_soft;
    for (const Timer &t : m_timers)
        if (t.raw && (t.control & kIntEnable))
            level |= 1u << kTimerLine;
    return level;
}

int ARMBoardDevices::pendingInterrupt() const
{
    const std::uint32_t active = lines() & m_enable;
    if (active & ~m_select)
        return 1;
    if (active & m_select)
        return 2;
    return 0;
}

std::uint32_t ARMBoardDevices::read(std::uint32_t address)
{
    const std::uint32_t offset = address & 0xFFCu;
    if ((address & ~0xFFFu) == kVicBase) {
        switch (offset) {
        case 0x000: return lines() & m_enable & ~m_select; // IRQStatus
        case 0x004: return lines() & m_enable & m_select;  // FIQStatus
        case 0x008: return lines();                        // RawIntr
        case 0x00C: return m_select;
        case 0x010: return m_enable;
        case 0x018: return m_soft;
        default: return 0;
        }
    }
    if (offset >= 0x40)
        return 0;
    const Timer &t = m_timers[offset >> 5];
    switch (offset & 0x1F) {
    case 0x00: case 0x18: return t.load;
    case 0x04: return t.value;
    case 0x08: return t.control;
    case 0x10: return t.raw;
    case 0x14: return (t.control & kIntEnable) ? t.raw : 0;
    default: return 0;
    }
}

void ARMBoardDevices::write(std::uint32_t address, std::uint32_t value)
{
    const std::uint32_t offset = address & 0xFFCu;
    if ((address & ~0xFFFu) == kVicBase) {
        switch (offset) {
        case 0x00C: m_select = value; break;
        case 0x010: m_enable |= value; break;   // IntEnable sets
        case 0x014: m_enable &= ~value; break;  // IntEnClear
        case 0x018: m_soft |= value; break;     // SoftInt
        case 0x01C: m_soft &= ~value; break;    // SoftIntClear
        default: break;
        }
        return;
    }
    if (offset >= 0x40)
        return;
    Timer &t = m_timers[offset >> 5];
    switch (offset & 0x1F) {
    case 0x00: t.load = t.value = value; break; // Load reloads the counter
    case 0x08: t.control = value & 0xFF; break;
    case 0x0C: t.raw = 0; break;                // IntClr
    case 0x18: t.load = value; break;           // BGLoad: the next reload
    default: break;
    }
}

// The counter counts down; reaching zero raises the interrupt, and the clock after it reloads
// the counter (from Load when periodic, with the full range when free-running) or, in one-shot
// mode, stops the timer.
void ARMBoardDevices::clockTimer(Timer &t, std::uint32_t clocks)
{
    const std::uint32_t mask = (t.control & kSize32) ? 0xFFFFFFFFu : 0xFFFFu;
    while (clocks && (t.control & kEnable)) {
        const std::uint32_t now = t.value & mask;
        if (now == 0) {
            if (t.control & kOneShot) {
                t.control &= ~kEnable;
                return;
            }
            t.value = (t.control & kPeriodic) ? t.load : mask;
            --clocks;
            continue;
        }
        if (clocks < now) {
            t.value -= clocks;
            return;
        }
        clocks -= now;
        t.value &= ~mask;
        t.raw = 1;
    }
}

void ARMBoardDevices::clock(std::uint32_t clocks)
{
    for (Timer &t : m_timers)
        clockTimer(t, clocks);
}
