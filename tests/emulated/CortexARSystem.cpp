/*
 * Decodes bus accesses into RAM, the debug component and the ROM table, and turns debug register
 * numbers (byte offset / 4) into operations on the halting-debug core. The control bits, the held
 * instruction and the lock live here; halt state, transfer registers and breakpoints live in the
 * core, and dscr() joins both. An access that returns false was not accepted by the system. The
 * core advances only through tick() or through instructions fed to the ITR.
 */
#include "tests/emulated/CortexARSystem.h"

namespace {

constexpr std::uint32_t kItrEnable = 1u << 13, kHaltingDebug = 1u << 14, kModeMask = 3u << 20;
// A DSCR write keeps only these bits. The status bits are computed in dscr(), so writing them
// changes nothing.
constexpr std::uint32_t kWritableControl = kItrEnable | kHaltingDebug | kModeMask;
constexpr unsigned kFast = 2;
constexpr std::uint32_t kRamSize = 0x100000u;
constexpr unsigned kPart = 0xC08; // Cortex-A8 debug

// CoreSight identification of a debug component (class 9) of ARM's.
bool identification(std::uint32_t offset, std::uint32_t &v)
{
    switch (offset) {
    case 0xFD0: v = 0x04; return true;
    // The part number is split over two registers: 0xC08 gives 0x08 here and 0xB0 | 0xC = 0xBC in
    // the next.
    case 0xFE0: v = kPart & 0xFF; return true;
    case 0xFE4: v = 0xB0 | (kPart >> 8); return true;
    case 0xFE8: v = 0x0B; return true;
    case 0xFEC: v = 0x00; return true;
    case 0xFF0: v = 0x0D; return true;
    case 0xFF4: v = 0x90; return true;
    case 0xFF8: v = 0x05; return true;
    case 0xFFC: v = 0xB1; return true;
    default: return false;
    }
}

} // namespace

CortexARSystem::CortexARSystem(ARMSimulatorRAM *ram) : m_ram(ram), m_core(ram, ARM::v7A, ARM::CortexA8) {}

std::uint32_t CortexARSystem::dscr() const
{
    std::uint32_t v = m_control | (1u << 24); // instructions complete at once
    // The method of entry goes to bits 5:2 beside HALTED in bit 0: an entry code of 3 adds 0xD in
    // all.
    if (m_core.halted())
        v |= 1u | (m_core.moe() & 0xF) << 2;
    if (m_core.restarted())
        v |= 2u;
    if (m_core.m_stickyAbort)
        v |= 1u << 6;
    // TXfull (29) and RXfull (30), and their latched copies TXfull_l (26) and RXfull_l (27),
    // which a read of this register latches: equal at each read.
    if (m_core.wdtrFull())
        v |= 1u << 29 | 1u << 26;
    if (m_core.rdtrFull())
        v |= 1u << 30 | 1u << 27;
    return v;
}

bool CortexARSystem::read(std::uint32_t address, unsigned size, std::uint32_t &value)
{
    if (address < kRamSize) {
        value = m_ram->read(address, size);
        return true;
    }
    if (address >= kDebugBase && address < kDebugBase + 0x1000) {
        // The component takes whole words only. Address 0x80010088 becomes index 0x88 / 4 = 34,
        // the DSCR.
        if (size != 4)
            return false;
        return debugRead((address - kDebugBase) / 4, value);
    }
    if (address >= kRomTable && address < kRomTable + 0x1000) {
        const std::uint32_t offset = address - kRomTable;
        // The entry is the component's offset from the table, which wraps in 32 bits: 0x80010000 -
        // 0xE00FF000 = 0x9FF11000, and the low bits make it 0x9FF11003. Adding the table's base
        // wraps back to 0x80010000.
        value = offset == 0 ? ((kDebugBase - kRomTable) & ~0xFFFu) | 3u : 0;
        if (offset == 0xFCC)
            value = 1;
        return true;
    }
    return false;
}

bool CortexARSystem::write(std::uint32_t address, unsigned size, std::uint32_t value)
{
    if (address < kRamSize) {
        m_ram->write(address, value, size);
        return true;
    }
    if (address >= kDebugBase && address < kDebugBase + 0x1000) {
        if (size != 4)
            return false;
        debugWrite((address - kDebugBase) / 4, value);
        return true;
    }
    // The ROM table has no branch above, so a write to it fails although a read succeeds.
    return false;
}

void CortexARSystem::runHeld()
{
    // The instruction stays held after it ran, so one ITR write serves a whole block of transfers.
    if (m_itrHeld && m_core.halted() && (m_control & kItrEnable))
        m_core.execute(m_itr);
}

bool CortexARSystem::debugRead(unsigned index, std::uint32_t &value)
{
    switch (index) {
    case 0: value = m_didr; return true;
    case 7: value = m_core.m_vcr; return true;
    case 34: value = dscr(); return true;
    case 35:
        // The word is taken before the held instruction runs, so a fast read returns what an
        // earlier instruction left and the run then refills wDTR for the next read.
        value = m_core.takeWDTR();
        if (((m_control >> 20) & 3) == kFast)
            runHeld();
        return true;
    case 197: value = 1; return true;             // PRSR: powered up
    case 1005: value = m_locked ? 3 : 1; return true; // LSR
    default: break;
    }
    // Each bank has 16 slots whatever the DIDR announces. An index that belongs to no register
    // reads as 0 and still succeeds.
    if (index >= 64 && index < 80)
        value = m_core.m_bvr[index - 64];
    else if (index >= 80 && index < 96)
        value = m_core.m_bcr[index - 80];
    else if (index >= 96 && index < 112)
        value = m_core.m_wvr[index - 96];
    else if (index >= 112 && index < 128)
        value = m_core.m_wcr[index - 112];
    else if (!identification(index * 4, value))
        value = 0;
    return true;
}

void CortexARSystem::debugWrite(unsigned index, std::uint32_t value)
{
    // Recorded before decoding, so lock accesses and writes without effect are listed too.
    m_debugWrites.emplace_back(index, value);
    // The software lock guards software's view of the component; a debugger reaches it at
    // its debug address (bit 31 set, PADDRDBG31 high), whose writes the lock never stops.
    // LAR and LSR still keep and show the lock.
    if (index == 1004) {
        m_locked = value != 0xC5ACCE55u;
        return;
    }
    const bool fast = ((m_control >> 20) & 3) == kFast;
    switch (index) {
    case 7: m_core.m_vcr = value; return;
    case 32: // DTRRX
        // rDTR must be filled first, because the held instruction may consume this very word.
        m_core.putRDTR(value);
        if (fast)
            runHeld();
        return;
    case 33: // ITR
        m_itr = value;
        m_itrHeld = true;
        // Outside fast mode the instruction runs now or not at all on this write. It is held in
        // either case, so a later switch to fast mode can still use it.
        if (!fast && m_core.halted() && (m_control & kItrEnable))
            m_core.execute(value);
        return;
    case 34: m_control = value & kWritableControl; return;
    case 36:
        // The bits are independent and handled in this order: 5 clears the sticky abort and then
        // halts.
        if (value & 4)
            m_core.m_stickyAbort = false;
        if (value & 1)
            m_core.halt(HaltingDebugCore::MOEHaltRequest);
        if (value & 2)
            m_core.restart();
        return;
    case 196: m_poweredDownRequest = value & 1; return;
    default: break;
    }
    if (index >= 64 && index < 80)
        m_core.m_bvr[index - 64] = value;
    else if (index >= 80 && index < 96)
        m_core.m_bcr[index - 80] = value;
    else if (index >= 96 && index < 112)
        m_core.m_wvr[index - 96] = value;
    else if (index >= 112 && index < 128)
        m_core.m_wcr[index - 112] = value;
}

void CortexARSystem::tick()
{
    if (!m_core.halted())
        m_core.run(m_instructionsPerClock);
}
