#include "arm/isa/sim/ARMBoardDevices.h"

#include <algorithm>

namespace {
// SP804 control bits.
constexpr std::uint32_t kOneShot = 1u << 0, kSize32 = 1u << 1, kIntEnable = 1u << 5,
                        kPeriodic = 1u << 6, kEnable = 1u << 7;
} // namespace

void ARMBoardDevices::reset()
{
    for (Timer &t : m_timers)
        t = {0, 0xFFFFFFFFu, kIntEnable, 0};
    m_enable = m_select = m_soft = m_protection = 0;
    for (std::uint32_t &a : m_vectAddr)
        a = 0;
    for (std::uint32_t &c : m_vectCntl)
        c = 0;
    for (std::uint8_t &p : m_previousPriority)
        p = kNoPriority;
    m_priority = kNoPriority;
    updateVectors();
}

void ARMBoardDevices::updateVectors()
{
    std::uint32_t mask = 0;
    for (unsigned i = 0; i < 16; ++i) {
        m_priorityMask[i] = mask;
        if (m_vectCntl[i] & 0x20)
            mask |= 1u << (m_vectCntl[i] & 0x1F);
    }
    m_priorityMask[16] = mask;
    m_priorityMask[kNoPriority] = 0xFFFFFFFFu;
}

// The start of an interrupt routine: the priority rises to that of the highest-priority
// source requesting (a vectored slot's, else the default vector's) when it is above the
// current one; the answer is the address of the priority now in force (the default vector
// with nothing requesting).
std::uint32_t ARMBoardDevices::readVectorAddress()
{
    const std::uint32_t requests = lines();
    unsigned i = 0;
    while (i < m_priority && !(requests & m_priorityMask[i + 1]))
        ++i;
    if (i == kNoPriority)
        return m_vectAddr[16];
    if (i < m_priority) {
        m_previousPriority[i] = std::uint8_t(m_priority);
        m_priority = i;
    }
    return m_vectAddr[m_priority];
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
    // An IRQ source reaches the core only above the priority in force.
    if (active & ~m_select & m_priorityMask[m_priority])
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
        case 0x020: return m_protection;
        case 0x030: return readVectorAddress();
        case 0x034: return m_vectAddr[16];
        default: break;
        }
        if (offset >= 0x100 && offset < 0x140)
            return m_vectAddr[(offset - 0x100) / 4];
        if (offset >= 0x200 && offset < 0x240)
            return m_vectCntl[(offset - 0x200) / 4];
        if (offset >= 0xFE0) {
            // PeriphID0-3 and PCellID0-3.
            static constexpr std::uint8_t ids[8] = {0x90, 0x11, 0x04, 0x00, 0x0D, 0xF0, 0x05, 0xB1};
            return ids[(offset - 0xFE0) / 4];
        }
        return 0;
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
        case 0x020: m_protection = value & 1; break;
        case 0x030:                             // the end of the interrupt routine
            if (m_priority < kNoPriority)
                m_priority = m_previousPriority[m_priority];
            break;
        case 0x034: m_vectAddr[16] = value; break;
        default:
            if (offset >= 0x100 && offset < 0x140) {
                m_vectAddr[(offset - 0x100) / 4] = value;
            } else if (offset >= 0x200 && offset < 0x240) {
                m_vectCntl[(offset - 0x200) / 4] = value & 0x3F;
                updateVectors();
            }
            break;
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

std::uint32_t ARMBoardDevices::clocksUntilChange() const
{
    std::uint32_t until = 0xFFFFFFFFu;
    for (const Timer &t : m_timers) {
        if (!(t.control & kEnable))
            continue;
        const std::uint32_t now = t.value & ((t.control & kSize32) ? 0xFFFFFFFFu : 0xFFFFu);
        until = std::min(until, now == 0 ? 1u : now);
    }
    return until;
}

void ARMBoardDevices::clock(std::uint32_t clocks)
{
    for (Timer &t : m_timers)
        clockTimer(t, clocks);
}
