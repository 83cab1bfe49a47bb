#include "tests/emulated/HaltingDebugCore.h"

#include <cstdio>

namespace {

using R = ARMRegisters::Register;

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

bool thumb(ARMRegisters &r) { return r.getRegister(ARMRegisters::cpsr) & 0x20; }

} // namespace

HaltingDebugCore::HaltingDebugCore(ARMSimulatorRAM *ram, ARM::ARMInstructionSetArchitecture architecture,
                                   ARM::ARMCoreType core)
    : m_sim(ram, architecture, core), m_ram(ram)
{
    m_sim.reset();
    m_sim.m_txFull = m_sim.m_rxFull = false;
}

void HaltingDebugCore::halt(unsigned moe)
{
    if (m_halted)
        return;
    m_halted = true;
    m_moe = moe;
    m_pc = registers().getRegister(ARMRegisters::r15);
}

void HaltingDebugCore::restart()
{
    if (!m_halted)
        return;
    registers().setRegister(ARMRegisters::r15, m_pc);
    m_sim.flushPipeline();
    m_sim.m_running = true;
    m_halted = false;
    m_restarted = true;
}

bool HaltingDebugCore::breakpointAt(std::uint32_t pc) const
{
    const bool t = const_cast<HaltingDebugCore *>(this)->registers().getRegister(ARMRegisters::cpsr) & 0x20;
    for (unsigned i = 0; i < 16; ++i) {
        const std::uint32_t c = m_bcr[i];
        if (!(c & 1))
            continue;
        const unsigned bas = (c >> 5) & 0xF;
        const unsigned lanes = t ? ((pc & 2) ? 0xCu : 0x3u) : 0xFu;
        const bool matches = (pc & ~3u) == m_bvr[i] && (bas & lanes);
        // The meaning field (bits 22:20): 000 an unlinked address match, 100 an unlinked
        // address mismatch (a step: every instruction but the one at the address); the context
        // ID and linked kinds are not modelled and never break.
        const unsigned meaning = (c >> 20) & 7;
        if ((meaning == 0 && matches) || (meaning == 4 && !matches))
            return true;
    }
    return false;
}

bool HaltingDebugCore::watchpointMatches(std::uint32_t address, unsigned size, bool write) const
{
    for (unsigned i = 0; i < 16; ++i) {
        const std::uint32_t c = m_wcr[i];
        // Enabled, and the load/store field names this kind of access (01 loads, 10 stores).
        if (!(c & 1) || !((c >> 3) & (write ? 2u : 1u)))
            continue;
        const unsigned bas = (c >> 5) & 0xF;
        for (unsigned k = 0; k < size; ++k) {
            const std::uint32_t byte = address + k;
            if ((byte & ~3u) == (m_wvr[i] & ~3u) && (bas & (1u << (byte & 3))))
                return true;
        }
    }
    return false;
}

void HaltingDebugCore::run(unsigned instructions)
{
    bool watched = false;
    for (unsigned i = 0; i < 16 && !watched; ++i)
        watched = m_wcr[i] & 1;
    bool watchHit = false;
    if (watched)
        m_sim.m_dataAccess = [this, &watchHit](std::uint32_t address, unsigned size, std::uint32_t, bool write) {
            if (watchpointMatches(address, size, write))
                watchHit = true;
        };
    // The catch register's low byte has the simulator's layout (reset, undefined, SWI, prefetch
    // abort, data abort, -, IRQ, FIQ); an ARMv7 core has the non-secure vectors' bits from bit
    // 25 on (undefined to FIQ). The core has no security state: either catches.
    m_sim.m_vectorCatch = (m_vcr & 0xDF) | ((m_vcr >> 24) & 0xDE);
    for (unsigned k = 0; k < instructions && !m_halted; ++k) {
        const std::uint32_t pc = registers().getRegister(ARMRegisters::r15);
        if (breakpointAt(pc)) {
            halt(MOEBreakpoint);
            break;
        }
        m_sim.m_stopReason = 0;
        m_sim.stepWholeInstruction();
        if (!m_sim.m_running && (m_sim.m_stopReason & m_sim.m_vectorCatch)) {
            // The exception was entered: the core stops at its vector.
            m_sim.m_running = true;
            halt(MOEVectorCatch);
            break;
        }
        if (!m_sim.m_running) {
            // A BKPT: the core stops in front of it.
            registers().setRegister(ARMRegisters::r15, pc);
            halt(MOEBkpt);
            break;
        }
        if (watchHit) {
            halt(MOEWatchpoint);
            break;
        }
    }
    m_sim.m_dataAccess = nullptr;
    m_sim.m_vectorCatch = 0;
}

std::uint32_t HaltingDebugCore::takeWDTR()
{
    m_sim.m_txFull = false;
    return m_sim.m_txData;
}

void HaltingDebugCore::putRDTR(std::uint32_t value)
{
    m_sim.m_rxData = value;
    m_sim.m_rxFull = true;
}

bool HaltingDebugCore::execute(std::uint32_t i)
{
    ARMRegisters &r = registers();
    ++m_executed;
    if (m_logging)
        m_log.push_back(i);
    const auto current = [&](unsigned n) { return r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)); };
    const auto setCurrent = [&](unsigned n, std::uint32_t v) {
        r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), v);
    };
    // What the debug-state core does itself.
    if (i == 0xF57FF06Fu || i == 0xF57FF04Fu || i == 0xF57FF05Fu) // ISB, DSB, DMB
        return true;
    if ((i & 0x0FFF0FFFu) == 0x01A0000Fu) { // MOV rd, pc
        setCurrent((i >> 12) & 0xF, m_pc + (thumb(r) ? 4 : 8));
        return true;
    }
    if ((i & 0x0FFFFFF0u) == 0x01A0F000u) { // MOV pc, rm
        m_pc = current(i & 0xF) & ~1u;
        return true;
    }
    if ((i & 0x0FBF0FFFu) == 0x010F0000u) { // MRS rd, CPSR/SPSR
        const bool spsr = i & (1u << 22);
        const unsigned mode = r.getCurrentMode();
        setCurrent((i >> 12) & 0xF, spsr ? r.getSPSR(ARMRegisters::OperatingMode(mode)) : r.getRegister(ARMRegisters::cpsr));
        return true;
    }
    if ((i & 0x0FB00FF0u) == 0x01200000u || (i & 0x0FB00000u) == 0x03200000u) { // MSR (bits 15:12 as given)
        const bool spsr = i & (1u << 22);
        std::uint32_t value;
        if (i & (1u << 25)) {
            const unsigned rotate = 2 * ((i >> 8) & 0xF), imm = i & 0xFF;
            value = rotate ? (imm >> rotate) | (imm << (32 - rotate)) : imm;
        } else {
            value = current(i & 0xF);
        }
        std::uint32_t mask = 0;
        for (unsigned f = 0; f < 4; ++f)
            if (i & (1u << (16 + f)))
                mask |= 0xFFu << (8 * f);
        if (spsr) {
            const auto mode = ARMRegisters::OperatingMode(r.getCurrentMode());
            r.setSPSR(mode, (r.getSPSR(mode) & ~mask) | (value & mask));
        } else {
            r.setRegister(ARMRegisters::cpsr, (r.getRegister(ARMRegisters::cpsr) & ~mask) | (value & mask));
        }
        return true;
    }
    if ((i & 0x0E000F00u) == 0x0C000E00u && ((i >> 12) & 0xF) == 5 && (i & 0x01A00000u) != 0) { // LDC/STC p14, c5
        const bool load = i & (1u << 20), pre = i & (1u << 24), up = i & (1u << 23), writeBack = i & (1u << 21);
        const unsigned rn = (i >> 16) & 0xF, offset = 4 * (i & 0xFF);
        const std::uint32_t base = current(rn);
        const std::uint32_t moved = up ? base + offset : base - offset;
        const std::uint32_t address = (pre ? moved : base) & ~3u;
        try {
            if (load) {
                m_sim.m_txData = m_sim.executePeekWord(address);
                m_sim.m_txFull = true;
            } else {
                m_sim.executePokeWord(address, m_sim.m_rxData);
                m_sim.m_rxFull = false;
            }
        } catch (...) {
            m_stickyAbort = true;
            return false;
        }
        if (writeBack || !pre)
            setCurrent(rn, moved);
        return true;
    }
    // Anything else runs on the simulator, at the halt address as far as it matters.
    std::uint32_t saved[ARMRegisters::numberOfRegisterSlots];
    for (unsigned k = 0; k < ARMRegisters::numberOfRegisterSlots; ++k)
        saved[k] = r.getRegister(R(k));
    const bool txFull = m_sim.m_txFull, rxFull = m_sim.m_rxFull;
    try {
        m_sim.executeARMInstruction(i);
    } catch (...) {
        for (unsigned k = 0; k < ARMRegisters::numberOfRegisterSlots; ++k)
            r.setRegister(R(k), saved[k]);
        m_sim.m_txFull = txFull;
        m_sim.m_rxFull = rxFull;
        m_stickyAbort = true;
        m_faults.push_back("instruction " + hex(i) + " aborted");
        return false;
    }
    // The core stays halted where it was: only MOV pc, r0 moves the restart address.
    r.setRegister(ARMRegisters::r15, m_pc);
    return true;
}
