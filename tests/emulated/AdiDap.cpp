#include "tests/emulated/AdiDap.h"

#include <utility>

namespace {

enum : std::uint32_t {
    CTRL_ORUNDETECT = 0x1, CTRL_STICKYORUN = 0x2, CTRL_TRNMODE = 0xC, CTRL_STICKYCMP = 0x10,
    CTRL_STICKYERR = 0x20, CTRL_WDATAERR = 0x80, CTRL_STICKY = 0x32,
    CTRL_CDBGPWRUPREQ = 1u << 28, CTRL_CSYSPWRUPREQ = 1u << 30,
};

// The CoreSight component identification of a component at base with class and part number.
bool componentId(std::uint32_t offset, std::uint32_t cls, std::uint32_t part, std::uint32_t &v)
{
    switch (offset) {
    case 0xFD0: v = 0x04; return true;              // PID4: 4 KiB, JEP106 continuation 4
    case 0xFE0: v = part & 0xFF; return true;       // PID0
    case 0xFE4: v = 0xB0 | (part >> 8); return true; // PID1: ARM's identity code, low bits
    case 0xFE8: v = 0x0B; return true;              // PID2: JEDEC, identity code high bits
    case 0xFEC: v = 0x00; return true;
    case 0xFF0: v = 0x0D; return true;
    case 0xFF4: v = 0x00 | (cls << 4); return true;
    case 0xFF8: v = 0x05; return true;
    case 0xFFC: v = 0xB1; return true;
    default: return false;
    }
}

} // namespace

// ---- Cortex-M3 system ----

CortexMSystem::CortexMSystem(ARMSimulatorRAM *ram)
    : m_ram(ram), m_sim(ram, ARM::v7M, ARM::CortexM3)
{
    m_sim.m_traceEnabled = false;
    m_sim.m_countEnabled = false;
}

void CortexMSystem::resetAndRun()
{
    m_sim.reset();
    m_sim.m_running = true;
    m_halted = false;
}

std::uint32_t CortexMSystem::coreRegister(unsigned n)
{
    ARMRegisters &r = m_sim.registers();
    if (n == 15)
        return r.getRegister(ARMRegisters::r15); // the stored PC, not the value code reads
    if (n <= 16)
        return m_sim.getRegister(n, true);
    switch (n) {
    case 17: return r.getRegister(ARMRegisters::sp_main);
    case 18: return r.getRegister(ARMRegisters::sp_process);
    case 20: return r.getRegister(ARMRegisters::cfbp);
    default: return 0;
    }
}

void CortexMSystem::setCoreRegister(unsigned n, std::uint32_t value)
{
    ARMRegisters &r = m_sim.registers();
    if (n == 15) {
        r.setRegister(ARMRegisters::r15, value & ~1u);
        m_sim.flushPipeline();
        return;
    }
    if (n <= 16) {
        m_sim.setRegister(n, value, true);
        return;
    }
    switch (n) {
    case 17: r.setRegister(ARMRegisters::sp_main, value & ~3u); break;
    case 18: r.setRegister(ARMRegisters::sp_process, value & ~3u); break;
    case 20: r.setRegister(ARMRegisters::cfbp, value); break;
    default: break;
    }
}

void CortexMSystem::halt(std::uint32_t reason)
{
    m_halted = true;
    m_dfsr |= reason;
}

bool CortexMSystem::fpbMatch(std::uint32_t address) const
{
    if (!(m_fpCtrl & 1))
        return false;
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t c = m_fpComp[i];
        if (!(c & 1) || (c & 0x1FFFFFFCu) != (address & 0x1FFFFFFCu))
            continue;
        const std::uint32_t replace = c >> 30;
        if ((replace == 1 && !(address & 2)) || (replace == 2 && (address & 2)) || replace == 3)
            return true;
    }
    return false;
}

// PC comparators (FUNCTION 4): MATCHED (bit 24) is set and, with debugging on, the core halts.
bool CortexMSystem::dwtPcMatch(std::uint32_t address)
{
    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        if ((m_dwtFunction[i] & 0xF) != 4)
            continue;
        const std::uint32_t ignore = (1u << (m_dwtMask[i] & 0x1F)) - 1;
        if (((address ^ m_dwtComp[i]) & ~ignore) == 0) {
            m_dwtFunction[i] |= 1u << 24;
            hit = true;
        }
    }
    return hit;
}

// Whether an access of size bytes at address touches any byte comparator n watches: COMP
// with the low MASK bits ignored.
bool CortexMSystem::dwtAddressHit(unsigned n, std::uint32_t address, unsigned size) const
{
    const std::uint64_t ignore = (std::uint64_t(1) << (m_dwtMask[n] & 0x1F)) - 1;
    const std::uint64_t first = m_dwtComp[n] & ~ignore, last = first + ignore;
    return address <= last && std::uint64_t(address) + size - 1 >= first;
}

// Data comparators: FUNCTION 5 matches reads, 6 writes, 7 either, on the comparator's own
// addresses; with DATAVMATCH (comparator 1) on the addresses of the comparator DATAVADDR0 names
// (and DATAVADDR1), where an element of DATAVSIZE in the access holds the value COMP holds. A
// comparator linked that way serves the value comparison only. They watch while DEMCR.TRCENA
// is set. A match sets MATCHED (bit 24); the core halts once the instruction that made the
// access has completed.
void CortexMSystem::dwtDataAccess(std::uint32_t address, unsigned size, std::uint32_t value, bool write)
{
    if (!(m_demcr & (1u << 24)))
        return;
    unsigned linked = 0;
    for (unsigned n = 0; n < 4; ++n) {
        const std::uint32_t f = m_dwtFunction[n];
        if ((f & 0x100) && (f & 0xF) >= 5 && (f & 0xF) <= 7)
            linked |= (1u << ((f >> 12) & 3)) | (1u << ((f >> 16) & 3));
    }
    for (unsigned n = 0; n < 4; ++n) {
        const std::uint32_t f = m_dwtFunction[n], kind = f & 0xF;
        if (kind < 5 || kind > 7 || (kind == 5 && write) || (kind == 6 && !write))
            continue;
        bool hit = false;
        if (f & 0x100) {
            const unsigned a = (f >> 12) & 3, b = (f >> 16) & 3;
            if (dwtAddressHit(a, address, size) || dwtAddressHit(b, address, size)) {
                const unsigned element = 1u << ((f >> 10) & 3);
                const std::uint32_t mask = element == 4 ? 0xFFFFFFFFu : (1u << (8 * element)) - 1;
                for (unsigned at = 0; !hit && at + element <= size; at += element)
                    hit = ((value >> (8 * at)) & mask) == (m_dwtComp[n] & mask);
            }
        } else if (!(linked & (1u << n))) {
            hit = dwtAddressHit(n, address, size);
        }
        if (hit) {
            m_dwtFunction[n] |= 1u << 24;
            m_dataMatched = true;
        }
    }
}

void CortexMSystem::watchDataAccesses()
{
    bool watching = false;
    for (std::uint32_t f : m_dwtFunction)
        watching = watching || ((f & 0xF) >= 5 && (f & 0xF) <= 7);
    if (!watching)
        m_sim.m_dataAccess = nullptr;
    else if (!m_sim.m_dataAccess)
        m_sim.m_dataAccess = [this](std::uint32_t address, unsigned size, std::uint32_t value, bool write) {
            dwtDataAccess(address, size, value, write);
        };
}

void CortexMSystem::tick()
{
    if (m_halted)
        return;
    for (unsigned k = 0; k < m_instructionsPerClock; ++k) {
        if (!m_sim.m_running) {
            halt(0x2); // BKPT
            return;
        }
        const std::uint32_t pc = m_sim.registers().getRegister(ARMRegisters::r15);
        if (m_debugEnabled && !m_sim.m_thumb32Pending && fpbMatch(pc)) {
            halt(0x2); // BKPT
            return;
        }
        if (m_debugEnabled && !m_sim.m_thumb32Pending && dwtPcMatch(pc)) {
            halt(0x4); // DWTTRAP
            return;
        }
        const unsigned exceptionBefore = m_sim.registers().getRegister(ARMRegisters::cpsr) & 0x1FF;
        m_sim.step();
        if (m_dwtCtrl & 1)
            ++m_cyccnt;
        const unsigned exceptionAfter = m_sim.registers().getRegister(ARMRegisters::cpsr) & 0x1FF;
        // A data watchpoint halts the core after the instruction that made the access (a
        // single step onto it halts for both reasons).
        if (m_dataMatched && !m_sim.m_thumb32Pending) {
            m_dataMatched = false;
            if (m_debugEnabled) {
                if (m_stepping) {
                    m_stepping = false;
                    m_dfsr |= 0x1; // HALTED
                }
                halt(0x4); // DWTTRAP
                return;
            }
        }
        // Vector catch of a HardFault entry (DEMCR VC_HARDERR).
        if (m_debugEnabled && (m_demcr & (1u << 10)) && exceptionAfter == 3 && exceptionBefore != 3) {
            halt(0x8); // VCATCH
            return;
        }
        if (m_stepping && !m_sim.m_thumb32Pending) {
            m_stepping = false;
            halt(0x1); // HALTED
            return;
        }
    }
}

std::uint32_t CortexMSystem::readWord(std::uint32_t address, bool &ok)
{
    switch (address) {
    case DHCSR: {
        std::uint32_t v = (m_debugEnabled ? 0x1 : 0) | (m_halted ? 0x2 | 0x20000 : 0)
                          | (m_maskInts ? 0x8 : 0);
        if (m_regReadyCountdown > 0)
            --m_regReadyCountdown;
        else
            v |= 0x10000; // S_REGRDY
        return v;
    }
    case DCRSR: return 0;
    case DCRDR: return m_dcrdr;
    case DEMCR: return m_demcr;
    case DFSR: return m_dfsr;
    case CPUID: return 0x412FC230u;
    case FP_CTRL: return m_fpCtrl;
    case 0xE0001000u: return m_dwtCtrl;
    case 0xE0001004u: return m_cyccnt;
    default: break;
    }
    if (address >= 0xE0001020u && address < 0xE0001060u) {
        const unsigned n = (address - 0xE0001020u) / 16, reg = (address & 0xF) / 4;
        const std::uint32_t v = reg == 0 ? m_dwtComp[n] : reg == 1 ? m_dwtMask[n] : reg == 2 ? m_dwtFunction[n] : 0;
        if (reg == 2)
            m_dwtFunction[n] &= ~(1u << 24); // MATCHED clears on reading
        return v;
    }
    if (address >= 0xE0002008u && address < 0xE0002020u)
        return m_fpComp[(address - 0xE0002008u) / 4];
    std::uint32_t v = 0;
    if (address >= ROM_TABLE && address < ROM_TABLE + 0x1000) {
        const std::uint32_t offset = address - ROM_TABLE;
        switch (offset) {
        case 0x000: return 0xFFF0F003u; // SCS at 0xE000E000
        case 0x004: return 0xFFF02003u; // DWT at 0xE0001000
        case 0x008: return 0xFFF03003u; // FPB at 0xE0002000
        case 0x00C: return 0;           // end of the table
        case 0xFCC: return 1;           // MEMTYPE: system memory present
        default: return componentId(offset, 0x1, 0x4C3, v) ? v : 0;
        }
    }
    if (address >= 0xE000EFD0u && address < 0xE000F000u)
        return componentId(address - 0xE000E000u, 0xE, 0x000, v) ? v : 0;
    if (address >= 0xE0001FD0u && address < 0xE0002000u)
        return componentId(address - 0xE0001000u, 0xE, 0x002, v) ? v : 0;
    if (address >= 0xE0002FD0u && address < 0xE0003000u)
        return componentId(address - 0xE0002000u, 0xE, 0x003, v) ? v : 0;
    if (address >= 0xE000E000u && address < 0xE000F000u)
        return m_sim.readSystemWord(address);
    if (address >= m_errorStart && address < m_errorEnd) {
        ok = false;
        return 0;
    }
    return m_ram->read(address, 4);
}

void CortexMSystem::writeWord(std::uint32_t address, std::uint32_t value, bool &ok)
{
    switch (address) {
    case DHCSR:
        if ((value >> 16) != 0xA05F)
            return; // without the key the write is ignored
        m_debugEnabled = value & 0x1;
        m_maskInts = value & 0x8;
        if (!m_debugEnabled) {
            m_halted = false;
        } else if (value & 0x2) {
            if (!m_halted)
                halt(0x1);
        } else if (m_halted) {
            m_halted = false;
            m_sim.m_running = true;
            m_stepping = value & 0x4;
        }
        return;
    case DCRSR: {
        const unsigned n = value & 0x7F;
        if (value & 0x10000)
            setCoreRegister(n, m_dcrdr);
        else
            m_dcrdr = coreRegister(n);
        m_regReadyCountdown = m_regReadyAfterReads;
        return;
    }
    case DCRDR: m_dcrdr = value; return;
    case DEMCR: m_demcr = value; return;
    case DFSR: m_dfsr &= ~value; return;
    case AIRCR:
        // SYSRESETREQ (bit 2) resets the system, VECTRESET (bit 0) the core alone: with this
        // model's system both restart the core from the vector table, and a core reset is
        // caught by DEMCR.VC_CORERESET either way. Neither resets the debug logic.
        if ((value >> 16) == 0x05FA && (value & 0x5)) {
            const bool catchReset = m_demcr & 0x1;
            m_sim.reset();
            m_sim.m_running = true;
            if (catchReset && m_debugEnabled)
                halt(0x8); // VCATCH
            return;
        }
        break;
    case FP_CTRL:
        if (value & 0x2) // KEY
            m_fpCtrl = (m_fpCtrl & ~1u) | (value & 1);
        return;
    default: break;
    }
    if (address >= 0xE0002008u && address < 0xE0002020u) {
        m_fpComp[(address - 0xE0002008u) / 4] = value;
        return;
    }
    if (address == 0xE0001000u) {
        m_dwtCtrl = (4u << 28) | (value & 0x0FFFFFFFu);
        return;
    }
    if (address == 0xE0001004u) {
        m_cyccnt = value;
        return;
    }
    if (address >= 0xE0001020u && address < 0xE0001060u) {
        const unsigned n = (address - 0xE0001020u) / 16, reg = (address & 0xF) / 4;
        if (reg == 0)
            m_dwtComp[n] = value;
        else if (reg == 1)
            m_dwtMask[n] = value & 0x1F;
        else if (reg == 2) {
            // DATAVMATCH is there on comparator 1 only; writing FUNCTION clears MATCHED.
            m_dwtFunction[n] = value & (n == 1 ? 0xFFFFFFu : 0xFFFEFFu);
            watchDataAccesses();
        }
        return;
    }
    if (address >= ROM_TABLE && address < ROM_TABLE + 0x1000)
        return;
    if (address >= 0xE000E000u && address < 0xE000F000u) {
        m_sim.writeSystemWord(address, value);
        return;
    }
    if (address >= m_errorStart && address < m_errorEnd) {
        ok = false;
        return;
    }
    m_ram->write(address, value, 4);
}

bool CortexMSystem::read(std::uint32_t address, unsigned size, std::uint32_t &value)
{
    bool ok = true;
    if (size == 4) {
        value = readWord(address, ok);
        return ok;
    }
    if (address < 0xE0000000u && !(address >= m_errorStart && address < m_errorEnd)) {
        value = m_ram->read(address, size);
        return true;
    }
    const std::uint32_t word = readWord(address & ~3u, ok);
    value = (word >> (8 * (address & 3))) & (size == 1 ? 0xFFu : 0xFFFFu);
    return ok;
}

bool CortexMSystem::write(std::uint32_t address, unsigned size, std::uint32_t value)
{
    bool ok = true;
    if (size == 4) {
        writeWord(address, value, ok);
        return ok;
    }
    if (address >= m_errorStart && address < m_errorEnd)
        return false;
    if (address < 0xE0000000u) {
        m_ram->write(address, value, size);
        return true;
    }
    return true; // sub-word writes to the system space are ignored here
}

// ---- The access port ----

void AdiDap::abort(std::uint32_t value)
{
    if (value & 0x1) {
        m_waitAnswers = 0;
        ++m_aborts;
    }
    if (value & 0x2)
        m_ctrlStat &= ~CTRL_STICKYCMP;
    if (value & 0x4)
        m_ctrlStat &= ~CTRL_STICKYERR;
    if (value & 0x8)
        m_ctrlStat &= ~CTRL_WDATAERR;
    if (value & 0x10)
        m_ctrlStat &= ~CTRL_STICKYORUN;
}

void AdiDap::answeredWait()
{
    if (m_ctrlStat & CTRL_ORUNDETECT)
        m_ctrlStat |= CTRL_STICKYORUN;
}

AdiDap::Ack AdiDap::transfer(bool ap, bool read, unsigned address, std::uint32_t &value)
{
    if (!ap && !read && (address & 0xC) == 0) {
        abort(value); // ABORT is always taken, even while the port stalls
        return Ok;
    }
    if (m_waitAnswers > 0) {
        --m_waitAnswers;
        answeredWait();
        return Wait;
    }
    if (m_faultAnswers > 0) {
        --m_faultAnswers;
        return Fault;
    }
    return perform(ap, read, address, value);
}

AdiDap::Ack AdiDap::perform(bool ap, bool read, unsigned address, std::uint32_t &value)
{
    if (!ap) {
        switch (address & 0xC) {
        case 0x0:
            if (read)
                value = m_idcode;
            else
                abort(value);
            return Ok;
        case 0x4:
            if (read) {
                value = m_ctrlStat;
            } else {
                std::uint32_t v = value;
                std::uint32_t keep = m_ctrlStat & CTRL_STICKY;
                if (!m_swd)
                    keep &= ~(v & CTRL_STICKY); // JTAG: a one clears its sticky flag
                m_ctrlStat = (v & ~(CTRL_STICKY | 0xA0000000u | CTRL_WDATAERR)) | keep;
                // The power-up requests are acknowledged at once.
                if (v & CTRL_CDBGPWRUPREQ)
                    m_ctrlStat |= 1u << 29;
                if (v & CTRL_CSYSPWRUPREQ)
                    m_ctrlStat |= 1u << 31;
            }
            return Ok;
        case 0x8:
            if (!read)
                m_select = value;
            else
                value = m_select;
            return Ok;
        default:
            if (read) {
                value = m_rdbuff;
                ++m_rdbuffReads;
            }
            return Ok;
        }
    }
    // An access port transfer with a sticky error pending faults over SWD.
    if (m_swd && (m_ctrlStat & (CTRL_STICKYERR | CTRL_STICKYCMP | CTRL_STICKYORUN)))
        return Fault;
    const unsigned reg = (m_select & 0xF0) | (address & 0xC);
    if (!apAccess(read, reg, value)) {
        m_ctrlStat |= CTRL_STICKYERR;
        value = 0;
    }
    if (read)
        m_rdbuff = value;
    return Ok;
}

bool AdiDap::drw(bool read, std::uint32_t address, std::uint32_t &value)
{
    const unsigned sizeCode = m_csw & 7;
    const unsigned size = sizeCode == 0 ? 1 : sizeCode == 1 ? 2 : 4;
    const std::uint32_t aligned = address & ~(size - 1);
    const unsigned shift = 8 * (aligned & 3);
    const std::uint32_t mask = size == 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
    bool ok;
    if (read) {
        std::uint32_t v = 0;
        ok = m_bus->read(aligned, size, v);
        value = size == 4 ? v : (v & mask) << shift;
    } else if (((m_ctrlStat & CTRL_TRNMODE) >> 2) == 1) {
        // Pushed verify: compare instead of writing.
        std::uint32_t v = 0;
        ok = m_bus->read(aligned, size, v);
        const std::uint32_t wanted = size == 4 ? value : (value >> shift) & mask;
        if (ok && (v & mask) != (wanted & mask))
            m_ctrlStat |= CTRL_STICKYCMP;
    } else {
        ok = m_bus->write(aligned, size, size == 4 ? value : (value >> shift) & mask);
    }
    if (((m_csw >> 4) & 3) == 1) { // single auto-increment, wrapping inside the page
        const std::uint32_t inside = m_tarPage - 1;
        m_tar = (m_tar & ~inside) | ((m_tar + size) & inside);
    }
    return ok;
}

void AdiDap::addAccessPort(std::uint32_t idr, MemoryBus *bus, std::uint32_t base, std::uint32_t page)
{
    m_otherPorts.push_back(Port{bus, idr, base, page});
}

bool AdiDap::apAccess(bool read, unsigned reg, std::uint32_t &value)
{
    const unsigned port = m_select >> 24;
    m_lastAccessPort = port;
    if (port == 0)
        return portAccess(read, reg, value);
    if (port > m_otherPorts.size()) { // no such access port
        if (read)
            value = 0;
        return true;
    }
    // The other port's state takes access port 0's place for the transfer.
    Port &other = m_otherPorts[port - 1];
    std::swap(m_bus, other.bus);
    std::swap(m_apIdr, other.idr);
    std::swap(m_apBase, other.base);
    std::swap(m_csw, other.csw);
    std::swap(m_tar, other.tar);
    std::swap(m_tarPage, other.page);
    const bool ok = portAccess(read, reg, value);
    std::swap(m_bus, other.bus);
    std::swap(m_apIdr, other.idr);
    std::swap(m_apBase, other.base);
    std::swap(m_csw, other.csw);
    std::swap(m_tar, other.tar);
    std::swap(m_tarPage, other.page);
    return ok;
}

bool AdiDap::portAccess(bool read, unsigned reg, std::uint32_t &value)
{
    switch (reg) {
    case 0x00:
        if (read) {
            value = m_csw;
        } else {
            ++m_cswWrites;
            // Packed transfers (AddrInc 2) are not offered: the field reads back as off.
            const std::uint32_t increment = (value >> 4) & 3;
            m_csw = (value & 0x7) | (increment == 1 ? 0x10 : 0) | 0x23000040u;
        }
        return true;
    case 0x04:
        if (read) {
            value = m_tar;
        } else {
            ++m_tarWrites;
            m_tar = value;
        }
        return true;
    case 0x0C: return drw(read, m_tar, value);
    case 0x10: case 0x14: case 0x18: case 0x1C: {
        const std::uint32_t saved = m_csw;
        m_csw = (m_csw & ~0x37u) | 0x2; // banked data: words, no increment
        const std::uint32_t t = m_tar;
        const bool ok = drw(read, (t & ~0xFu) | (reg & 0xC), value);
        m_tar = t;
        m_csw = saved;
        return ok;
    }
    case 0xF4: if (read) value = 0; return true;           // CFG: little-endian
    case 0xF8: if (read) value = m_apBase; return true;
    case 0xFC: if (read) value = m_apIdr; return true;
    default: if (read) value = 0; return true;
    }
}

// ---- JTAG-DP ----

int JtagDpTap::drLength(std::uint32_t ir)
{
    switch (ir) {
    case 0x8: case 0xA: case 0xB: return 35;
    case 0xE: return 32;
    default: return 1;
    }
}

void JtagDpTap::captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits)
{
    if (ir == 0xE) {
        for (int i = 0; i < 32; ++i)
            bits[std::size_t(i)] = std::uint8_t((m_idcode >> i) & 1);
        return;
    }
    if (ir == 0x8) {
        bits[1] = 1; // ABORT is always taken: OK/FAULT
        return;
    }
    if (ir != 0xA && ir != 0xB)
        return;
    // The acknowledge says whether the previous transfer has finished: WAIT makes this
    // scan's request ignored.
    if (m_dap->m_waitAfter > 0 && --m_dap->m_waitAfter == 0)
        ++m_dap->m_waitAnswers;
    m_ignoreUpdate = m_dap->m_waitAnswers > 0;
    if (m_ignoreUpdate) {
        --m_dap->m_waitAnswers;
        m_dap->answeredWait();
    }
    const std::uint32_t ack = m_ignoreUpdate ? 0x1 : 0x2;
    for (int i = 0; i < 3; ++i)
        bits[std::size_t(i)] = std::uint8_t((ack >> i) & 1);
    for (int i = 0; i < 32; ++i)
        bits[std::size_t(3 + i)] = std::uint8_t((m_result >> i) & 1);
}

void JtagDpTap::updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits)
{
    if (ir != 0x8 && ir != 0xA && ir != 0xB)
        return;
    std::uint32_t data = 0;
    for (int i = 0; i < 32; ++i)
        data |= std::uint32_t(bits[std::size_t(3 + i)]) << i;
    if (ir == 0x8) {
        m_dap->abort(data);
        return;
    }
    if (m_ignoreUpdate) {
        m_ignoreUpdate = false;
        return;
    }
    // While a sticky flag is set the port discards access port transactions (a WAIT under
    // overrun detection, a failed or a miscompared access leaves the rest of a block undone).
    if (ir == 0xB && (m_dap->ctrlStat() & CTRL_STICKY))
        return;
    const bool read = bits[0];
    const unsigned address = unsigned(bits[1]) << 2 | unsigned(bits[2]) << 3;
    std::uint32_t value = data;
    m_dap->transfer(ir == 0xB, read, address, value);
    if (read)
        m_result = value; // RDBUFF reads bring the last access port result back
}

// ---- SWJ-DP ----

SwjDpTarget::SwjDpTarget(MemoryBus *bus) : m_dap(bus), m_tap(&m_dap), m_chain({&m_tap})
{
    m_dap.m_idcode = 0x2BA01477u;
}

void SwjDpTarget::setTDI(int level)
{
    m_tdi = level ? 1 : 0;
    m_chain.setTDI(m_tdi);
}

void SwjDpTarget::setTMS(int level)
{
    m_tms = level ? 1 : 0;
    m_chain.setTMS(m_tms);
}

void SwjDpTarget::setNTRST(int level)
{
    if (!m_swdMode)
        m_chain.setNTRST(level);
}

void SwjDpTarget::fallingEdge()
{
    if (!m_swdMode)
        m_chain.fallingEdge();
}

int SwjDpTarget::tdo()
{
    if (!m_swdMode)
        return m_chain.tdo();
    return m_tms ? m_tdi : m_out;
}

void SwjDpTarget::risingEdge()
{
    // The selection sequences arrive on TMS (SWDIOTMS) in either mode.
    m_tmsHistory.push_back(m_tms);
    if (m_tmsHistory.size() > 66)
        m_tmsHistory.pop_front();
    auto selected = [&](std::uint32_t pattern) {
        if (m_tmsHistory.size() < 66)
            return false;
        for (int i = 0; i < 50; ++i)
            if (!m_tmsHistory[std::size_t(i)])
                return false;
        for (int i = 0; i < 16; ++i)
            if (m_tmsHistory[std::size_t(50 + i)] != int((pattern >> i) & 1))
                return false;
        return true;
    };
    if (!m_swdMode) {
        m_chain.risingEdge();
        if (selected(0xE79E)) {
            m_swdMode = true;
            m_dap.m_swd = true;
            m_lineReset = false;
            m_phase = Idle;
            m_ones = 0;
        }
        return;
    }
    m_dap.bus()->tick();
    if (selected(0xE73C)) {
        m_swdMode = false;
        m_dap.m_swd = false;
        for (TapDevice *d : m_chain.devices())
            d->reset();
        return;
    }
    swdClock(m_tdi);
}

void SwjDpTarget::startResponse()
{
    m_phase = Response;
    m_count = 0;
    const unsigned apndp = (m_request >> 1) & 1, rnw = (m_request >> 2) & 1;
    const unsigned a2 = (m_request >> 3) & 1, a3 = (m_request >> 4) & 1;
    m_ap = apndp;
    m_read = rnw;
    m_address = a2 << 2 | a3 << 3;
    if (m_read) {
        std::uint32_t value = 0;
        if (m_ap) {
            // Posted: this read's data phase brings the previous access port result.
            const std::uint32_t previous = m_dap.rdbuff();
            m_ack = m_dap.transfer(true, true, m_address, value);
            m_data = previous;
        } else {
            m_ack = m_dap.transfer(false, true, m_address, value);
            m_data = value;
        }
    } else {
        // A write is acknowledged now and made when its data has arrived.
        // A write of ABORT is always taken, even while the port stalls.
        const bool abortWrite = !m_ap && m_address == 0;
        m_ack = abortWrite                  ? AdiDap::Ok
                : m_dap.m_waitAnswers > 0  ? (--m_dap.m_waitAnswers, m_dap.answeredWait(), AdiDap::Wait)
                : m_dap.m_faultAnswers > 0 ? (--m_dap.m_faultAnswers, AdiDap::Fault)
                                           : AdiDap::Ok;
        if (m_ack == AdiDap::Ok && m_ap
            && (m_dap.ctrlStat() & 0x32)) // sticky flags fault access port writes
            m_ack = AdiDap::Fault;
    }
}

void SwjDpTarget::swdClock(int bit)
{
    if (m_phase != Response) {
        if (!m_tms)
            return; // nobody drives
        m_ones = bit ? m_ones + 1 : 0;
        if (m_ones >= 50) {
            m_lineReset = true;
            m_phase = Idle;
            m_requestBits = 0;
            return;
        }
        if (m_phase == Idle) {
            if (!bit)
                return;
            m_phase = Request;
            m_request = 1;
            m_requestBits = 1;
            return;
        }
        m_request |= unsigned(bit) << m_requestBits;
        if (++m_requestBits < 8)
            return;
        const unsigned stop = (m_request >> 6) & 1, park = (m_request >> 7) & 1;
        const unsigned parity = (m_request >> 5) & 1;
        const bool parityOk = unsigned(__builtin_parity((m_request >> 1) & 0xF)) == parity;
        if (stop || !park || !parityOk || !m_lineReset) {
            if (m_request != 0xFF) // ones are a line reset under way, not an error
                ++m_protocolErrors;
            m_phase = Idle;
            return;
        }
        startResponse();
        return;
    }
    // The response: after clock n of it the target presents the next bit.
    ++m_count;
    const unsigned ackBits = m_ack == AdiDap::Ok ? 0x1 : m_ack == AdiDap::Wait ? 0x2 : 0x4;
    if (m_count <= 3) {
        m_out = int((ackBits >> (m_count - 1)) & 1);
        return;
    }
    if (m_ack != AdiDap::Ok) {
        // With ORUNDETECT a WAIT or FAULT is followed by the data phase all the same (the host
        // sends or reads its 33 bits, which nothing takes): the response then lasts as long as
        // an OK one.
        m_out = 1;
        const bool dataPhase = m_dap.ctrlStat() & CTRL_ORUNDETECT;
        if (m_count >= (dataPhase ? 38u : 5u)) {
            m_phase = Idle;
            m_ones = 0;
        }
        return;
    }
    if (!m_read) {
        if (m_count <= 5) {
            m_out = 1;
            return;
        }
        // Write data: host bits at counts 6 to 37, parity at 38.
        if (m_count <= 37) {
            if (m_count == 6)
                m_writeData = 0;
            m_writeData |= std::uint32_t(bit) << (m_count - 6);
            return;
        }
        std::uint32_t value = m_writeData;
        if (unsigned(__builtin_parity(value)) != unsigned(bit))
            ++m_protocolErrors; // WDATAERR: the write is not made
        else
            m_dap.perform(m_ap, false, m_address, value); // acknowledged already
        m_phase = Idle;
        m_ones = 0;
        return;
    }
    if (m_count <= 35) {
        m_out = int((m_data >> (m_count - 4)) & 1);
        return;
    }
    if (m_count == 36) {
        m_out = __builtin_parity(m_data);
        return;
    }
    m_out = 1;
    if (m_count >= 38) {
        m_phase = Idle;
        m_ones = 0;
    }
}
