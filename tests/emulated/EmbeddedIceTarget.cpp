#include "tests/emulated/EmbeddedIceTarget.h"

#include "tests/emulated/EmulatedEtm.h"

#include <bit>
#include <cstdio>

namespace {

enum : std::uint32_t {
    IR_SCAN_N = 0x2, IR_RESTART = 0x4, IR_INTEST = 0xC, IR_EXTEST = 0x0, IR_IDCODE = 0xE,
    ICE_CONTROL = 0, ICE_STATUS = 1, ICE_VECTOR_CATCH = 2, ICE_DCC_CONTROL = 4, ICE_DCC_DATA = 5,
};

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Positions first..first+31 of a scan chain, bit 0 at position first (upward) or at
// first+31 (downward).
std::uint32_t field(const std::vector<std::uint8_t> &bits, int first, bool downward)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 32; ++i) {
        const int p = downward ? first + 31 - i : first + i;
        v |= std::uint32_t(bits[std::size_t(p)] & 1) << i;
    }
    return v;
}
void putField(std::vector<std::uint8_t> &bits, int first, bool downward, std::uint32_t v)
{
    for (int i = 0; i < 32; ++i) {
        const int p = downward ? first + 31 - i : first + i;
        bits[std::size_t(p)] = std::uint8_t((v >> i) & 1);
    }
}

} // namespace

EmbeddedIceTarget::EmbeddedIceTarget(Kind kind, ARMSimulatorRAM *ram)
    : TapDevice(4),
      m_kind(kind),
      m_sim(ram, ARM::v4T, kind == ARM9 ? ARM::ARM920T : ARM::ARM7TDMI),
      m_ram(ram)
{
    m_sim.reset();
    // Until written, the units' data and control masks ignore every bit: a unit given only
    // an address and ENABLE breaks on that address.
    for (int base : {8, 16}) {
        m_ice[base + 3] = 0xFFFFFFFF;
        m_ice[base + 5] = 0xFFFFFFFF;
    }
    m_sim.m_traceEnabled = false;
    m_sim.m_countEnabled = false;
    m_sim.m_running = true;
    m_ice[ICE_DCC_CONTROL] = 0;
}

int EmbeddedIceTarget::chainLength() const
{
    switch (m_chain) {
    case 1: return m_kind == ARM9 ? 67 : 33;
    case 2: return 38;
    case 6: return m_etm ? 40 : 1;
    default: return 1;
    }
}

int EmbeddedIceTarget::drLength(std::uint32_t ir)
{
    switch (ir) {
    case IR_IDCODE: return 32;
    case IR_SCAN_N: return m_kind == ARM9 ? 5 : 4;
    case IR_INTEST:
    case IR_EXTEST: return chainLength();
    default: return 1;
    }
}

std::uint32_t EmbeddedIceTarget::status()
{
    std::uint32_t s = 0;
    if (m_debug)
        s |= 0x1 | 0x8; // DBGACK, nMREQ: no system-speed access under way
    if (m_ice[ICE_CONTROL] & 0x2)
        s |= 0x2;
    if (m_sim.registers().getRegister(ARMRegisters::cpsr) & 0x20)
        s |= 0x10;
    return s;
}

void EmbeddedIceTarget::captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits)
{
    if (ir == IR_IDCODE) {
        for (int i = 0; i < 32; ++i)
            bits[std::size_t(i)] = std::uint8_t((m_idcode >> i) & 1);
        return;
    }
    if (ir == IR_SCAN_N) {
        bits[3] = 1; // the select register captures 1000
        return;
    }
    if (ir != IR_INTEST && ir != IR_EXTEST)
        return;
    if (m_chain == 1) {
        const std::uint32_t word = m_presenting ? m_presented : m_dataBus;
        if (m_kind == ARM7) {
            putField(bits, 1, true, word);
        } else {
            // The instruction field and the control bits hold what was shifted last.
            putField(bits, 0, false, word);
            for (int p = 32; p < 67; ++p)
                bits[std::size_t(p)] = m_chain1Bits.empty() ? 0 : m_chain1Bits[std::size_t(p)];
        }
        return;
    }
    if (m_chain == 2 && m_iceReadAddress >= 0) {
        std::uint32_t v = 0;
        switch (m_iceReadAddress) {
        case ICE_STATUS: v = status(); break;
        case ICE_DCC_CONTROL:
            v = (m_sim.m_rxFull ? 0x1 : 0) | (m_sim.m_txFull ? 0x2 : 0) | 0x10000000;
            break;
        case ICE_DCC_DATA:
            v = m_sim.m_txData;
            m_sim.m_txFull = false;
            break;
        default: v = m_ice[m_iceReadAddress]; break;
        }
        putField(bits, 0, false, v);
    }
    if (m_chain == 6 && m_etm && m_etmReadAddress >= 0)
        putField(bits, 0, false, m_etm->read(unsigned(m_etmReadAddress)));
}

void EmbeddedIceTarget::updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits)
{
    if (ir == IR_SCAN_N) {
        m_chain = 0;
        for (std::size_t i = 0; i < bits.size(); ++i)
            m_chain |= unsigned(bits[i]) << i;
        return;
    }
    if (ir != IR_INTEST && ir != IR_EXTEST)
        return;
    if (m_chain == 1) {
        if (m_kind == ARM7) {
            m_markBit = bits[0];
            m_dataBus = field(bits, 1, true);
        } else {
            m_dataBus = field(bits, 0, false);
            m_markBit = bits[34];
            m_instructionBus = field(bits, 35, true);
            m_chain1Bits = bits;
        }
        return;
    }
    if (m_chain == 6 && m_etm) {
        unsigned address = 0;
        for (int i = 0; i < 7; ++i)
            address |= unsigned(bits[std::size_t(32 + i)]) << i;
        if (!bits[39]) {
            m_etmReadAddress = int(address);
            return;
        }
        m_etmReadAddress = -1;
        m_etm->write(address, field(bits, 0, false));
        return;
    }
    if (m_chain == 2) {
        const std::uint32_t value = field(bits, 0, false);
        unsigned address = 0;
        for (int i = 0; i < 5; ++i)
            address |= unsigned(bits[std::size_t(32 + i)]) << i;
        if (!bits[37]) {
            m_iceReadAddress = int(address);
            return;
        }
        m_iceReadAddress = -1;
        switch (address) {
        case ICE_STATUS:
        case ICE_DCC_CONTROL: break; // read-only here
        case ICE_DCC_DATA:
            m_sim.m_rxData = value;
            m_sim.m_rxFull = true;
            break;
        default: m_ice[address] = value; break;
        }
    }
}

void EmbeddedIceTarget::updateIR(std::uint32_t ir) { m_restartArmed = ir == IR_RESTART; }

void EmbeddedIceTarget::runTestIdleClock()
{
    if (instruction() == IR_RESTART) {
        if (m_restartArmed) {
            m_restartArmed = false;
            restart();
        }
        return;
    }
    if ((instruction() == IR_INTEST || instruction() == IR_EXTEST) && m_chain == 1 && m_debug)
        coreClock();
}

void EmbeddedIceTarget::tick()
{
    if (!m_debug && !m_busy)
        run(m_instructionsPerClock);
}

void EmbeddedIceTarget::halt()
{
    if (!m_debug)
        enterDebug(m_sim.registers().getRegister(ARMRegisters::r15));
}

void EmbeddedIceTarget::resume()
{
    m_debug = false;
    m_pipe.clear();
    m_sim.m_running = true;
}

void EmbeddedIceTarget::enterDebug(std::uint32_t address)
{
    m_debug = true;
    m_haltAddress = address;
    m_pipe.clear();
    // Three instructions lie ahead of the stopped one in the pipeline.
    m_fetchAddress = address + (thumbState() ? 6 : 12);
    m_stall = 0;
    m_writes.clear();
    m_reads = 0;
    m_internalCycle = false;
    m_pcLoadPending = false;
    m_presenting = false;
}

std::uint32_t EmbeddedIceTarget::reg(unsigned r, std::uint32_t address)
{
    if (r == 15)
        return address + (thumbState() ? 4 : 8);
    return m_sim.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(r));
}

void EmbeddedIceTarget::setReg(unsigned r, std::uint32_t value)
{
    m_sim.registers().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(r), value);
}

void EmbeddedIceTarget::coreClock()
{
    const bool pcDue = m_pcLoadPending;
    if (m_stall > 0) {
        // A transfer clock of the executing instruction.
        if (!m_writes.empty()) {
            m_writes.erase(m_writes.begin());
            m_presenting = !m_writes.empty();
            if (m_presenting)
                m_presented = m_writes.front();
        } else if (m_reads > 0) {
            m_loaded.push_back(m_dataBus);
            if (--m_reads == 0)
                finishLoad();
        }
        --m_stall;
        if (m_stall == 0 && m_kind == ARM9)
            fetch(pcDue);
        return;
    }
    if (m_internalCycle) {
        m_internalCycle = false;
        if (m_pcLoadPending) {
            m_pcLoadPending = false;
            m_pipe.clear();
            m_fetchAddress = m_pcLoad;
        }
        return;
    }
    fetch(pcDue);
}

void EmbeddedIceTarget::fetch(bool pcDue)
{
    std::uint32_t word = m_kind == ARM7 ? m_dataBus : m_instructionBus;
    if (thumbState()) // a halfword of the bus, by address
        word = (m_fetchAddress & 2) ? word >> 16 : word & 0xFFFF;
    const Fetched f{word, m_fetchAddress, m_markBit};
    m_fetchAddress += thumbState() ? 2 : 4;
    if (m_pipe.size() >= 2) {
        const Fetched e = m_pipe.front();
        m_pipe.pop_front();
        m_pipe.push_back(f);
        execute(e);
    } else {
        m_pipe.push_back(f);
    }
    if (pcDue && m_pcLoadPending) {
        m_pcLoadPending = false;
        m_pipe.clear();
        m_fetchAddress = m_pcLoad;
    }
}

void EmbeddedIceTarget::finishLoad()
{
    std::size_t k = 0;
    for (unsigned r = 0; r < 16; ++r) {
        if (!(m_loadMask & (1u << r)))
            continue;
        const std::uint32_t v = k < m_loaded.size() ? m_loaded[k] : 0;
        ++k;
        if (r == 15) {
            m_pcLoadPending = true;
            m_pcLoad = v & ~3u;
        } else {
            setReg(r, v);
        }
    }
    m_loaded.clear();
    if (m_kind == ARM7)
        m_internalCycle = true;
}

namespace {

// A load or store of the instruction set's single, halfword and block transfer forms.
struct Transfer {
    bool load = false, block = false, pre = false, up = true, writeback = false;
    unsigned rn = 0, rd = 0, size = 4;
    std::uint32_t mask = 0;     // block: the register list
    std::uint32_t offset = 0;   // single: the immediate (or register, rm in offsetRegister)
    int offsetRegister = -1;
};

bool decodeTransfer(std::uint32_t i, Transfer &t)
{
    t.rn = (i >> 16) & 0xF;
    t.rd = (i >> 12) & 0xF;
    t.load = i & (1u << 20);
    t.writeback = i & (1u << 21);
    t.up = i & (1u << 23);
    t.pre = i & (1u << 24);
    if ((i & 0x0E000000u) == 0x08000000u) { // LDM/STM
        t.block = true;
        t.mask = i & 0xFFFF;
        return t.mask != 0;
    }
    if ((i & 0x0C000000u) == 0x04000000u) { // LDR/STR(B)
        t.size = (i & (1u << 22)) ? 1 : 4;
        if (i & (1u << 25))
            t.offsetRegister = int(i & 0xF);
        else
            t.offset = i & 0xFFF;
        if (!t.pre)
            t.writeback = true;
        return true;
    }
    if ((i & 0x0E0000F0u) == 0x000000B0u) { // LDRH/STRH
        t.size = 2;
        if (i & (1u << 22))
            t.offset = ((i >> 4) & 0xF0) | (i & 0xF);
        else
            t.offsetRegister = int(i & 0xF);
        if (!t.pre)
            t.writeback = true;
        return true;
    }
    return false;
}

// The PSR bits an MSR field mask (bits 19:16) names.
std::uint32_t psrFields(std::uint32_t i)
{
    std::uint32_t mask = 0;
    for (int k = 0; k < 4; ++k)
        if (i & (1u << (16 + k)))
            mask |= 0xFFu << (8 * k);
    return mask;
}

} // namespace

bool EmbeddedIceTarget::thumbState()
{
    return m_sim.registers().getRegister(ARMRegisters::cpsr) & 0x20;
}

void EmbeddedIceTarget::branchExchange(std::uint32_t target)
{
    ARMRegisters &regs = m_sim.registers();
    const std::uint32_t cpsr = regs.getRegister(ARMRegisters::cpsr);
    regs.setRegister(ARMRegisters::cpsr, (target & 1) ? cpsr | 0x20 : cpsr & ~0x20u);
    m_pipe.clear();
    m_fetchAddress = (target & 1) ? target & ~1u : target & ~3u;
}

void EmbeddedIceTarget::executeThumb(const Fetched &f)
{
    const std::uint32_t i = f.instruction & 0xFFFF;
    if ((i & 0xFF00) == 0x4600) { // MOV Rd, Rm with high registers (MOV r8, r8 is the NOP)
        const unsigned rd = (i & 7) | ((i >> 4) & 8), rm = (i >> 3) & 0xF;
        if (rd != rm && rd != 15)
            setReg(rd, reg(rm, f.address));
        return;
    }
    if ((i & 0xF800) == 0x0000) { // LSLS Rd, Rm, #imm (0x0000 is LSLS r0, r0, #0): sets N and Z
        const unsigned rd = i & 7, rm = (i >> 3) & 7, shift = (i >> 6) & 31;
        const std::uint32_t v = reg(rm, f.address) << shift;
        setReg(rd, v);
        ARMRegisters &regs = m_sim.registers();
        std::uint32_t cpsr = regs.getRegister(ARMRegisters::cpsr) & ~0xC0000000u;
        cpsr |= (v & 0x80000000u) | (v == 0 ? 0x40000000u : 0);
        regs.setRegister(ARMRegisters::cpsr, cpsr);
        return;
    }
    if ((i & 0xFF87) == 0x4700) { // BX Rm
        const unsigned rm = (i >> 3) & 0xF;
        branchExchange(rm == 15 ? (f.address + 4) & ~3u : reg(rm, f.address));
        return;
    }
    if ((i & 0xF800) == 0x6000) { // STR Rd, [Rn, #imm]: the data goes to the chain
        m_writes = {reg(i & 7, f.address)};
        m_stall = 1;
        m_presenting = true;
        m_presented = m_writes.front();
        return;
    }
    if ((i & 0xF800) == 0x4800) { // LDR Rd, [pc, #imm]: the data comes from the chain
        m_loadMask = 1u << ((i >> 8) & 7);
        m_reads = 1;
        m_stall = 1;
        return;
    }
    if ((i & 0xF800) == 0xE000) { // B
        const std::int32_t offset = std::int32_t(i << 21) >> 20;
        m_pipe.clear();
        m_fetchAddress = f.address + 4 + std::uint32_t(offset);
        return;
    }
    m_faults.push_back("debug-state Thumb instruction " + hex(i) + " at " + hex(f.address));
}

void EmbeddedIceTarget::execute(const Fetched &f)
{
    if (thumbState()) {
        executeThumb(f);
        return;
    }
    const std::uint32_t i = f.instruction;
    ARMRegisters &regs = m_sim.registers();
    if ((i & 0x0FFFFFF0u) == 0x012FFF10u) { // BX Rm
        branchExchange(reg(i & 0xF, f.address));
        return;
    }
    // MOV r0, r0 and the like (MOVGE r0, r0 is what the ARM9 pump leaves staged); ANDEQ r0,
    // r0, r0 (the zero word a shift-in/out data read loads into the ARM9 instruction field).
    if (i == 0x00000000u || (i & 0x0FEF0FF0u) == 0x01A00000u) {
        const unsigned rd = (i >> 12) & 0xF, rm = i & 0xF;
        if (i != 0 && rd != rm && rd != 15)
            setReg(rd, reg(rm, f.address));
        return;
    }
    if ((i & 0x0E000000u) == 0x0A000000u) { // B, BL
        const std::int32_t offset = std::int32_t(i << 8) >> 6;
        if (i & (1u << 24))
            setReg(14, f.address + 4);
        m_pipe.clear();
        m_fetchAddress = f.address + 8 + std::uint32_t(offset);
        return;
    }
    if ((i & 0x0FBF0FFFu) == 0x010F0000u) { // MRS rd, CPSR/SPSR
        const unsigned rd = (i >> 12) & 0xF;
        setReg(rd, (i & (1u << 22))
                       ? regs.getSPSR(ARMRegisters::OperatingMode(regs.getCurrentMode()))
                       : regs.getRegister(ARMRegisters::cpsr));
        return;
    }
    // MSR CPSR/SPSR_fields, rm, or #imm (an 8-bit value rotated right by twice bits 11:8).
    const bool msrImmediate = (i & 0x0FB0F000u) == 0x0320F000u;
    if ((i & 0x0FB0FFF0u) == 0x0120F000u || msrImmediate) {
        const unsigned rotate = 2 * ((i >> 8) & 0xF);
        const std::uint32_t value = msrImmediate ? std::rotr(i & 0xFFu, int(rotate)) : reg(i & 0xF, f.address);
        const std::uint32_t mask = psrFields(i);
        if (i & (1u << 22)) {
            const auto mode = ARMRegisters::OperatingMode(regs.getCurrentMode());
            regs.setSPSR(mode, (regs.getSPSR(mode) & ~mask) | (value & mask));
        } else {
            const std::uint32_t old = regs.getRegister(ARMRegisters::cpsr);
            const std::uint32_t m = mask & ~0x20u; // the T bit stays
            regs.setRegister(ARMRegisters::cpsr, (old & ~m) | (value & m));
        }
        return;
    }
    Transfer t;
    if (!decodeTransfer(i, t)) {
        m_faults.push_back("debug-state instruction " + hex(i) + " at " + hex(f.address));
        return;
    }
    // In debug state the data comes from and goes to scan chain 1; only the base register's
    // write-back touches the core.
    const unsigned count = t.block ? unsigned(std::popcount(t.mask)) : 1;
    if (t.writeback && t.rn != 15 && !(t.load && t.block && (t.mask & (1u << t.rn)))) {
        const std::uint32_t step = t.block ? 4 * count
                                 : t.offsetRegister >= 0 ? reg(unsigned(t.offsetRegister), f.address)
                                                         : t.offset;
        const std::uint32_t base = reg(t.rn, f.address);
        if (!(t.load && !t.block && t.rd == t.rn))
            setReg(t.rn, t.up ? base + step : base - step);
    }
    if (t.load) {
        m_loadMask = t.block ? t.mask : 1u << t.rd;
        m_reads = count;
        m_stall = count;
        return;
    }
    m_writes.clear();
    if (t.block) {
        for (unsigned r = 0; r < 16; ++r)
            if (t.mask & (1u << r))
                m_writes.push_back(r == 15 ? f.address + 12 : reg(r, f.address));
    } else {
        m_writes.push_back(t.rd == 15 ? f.address + 12 : reg(t.rd, f.address));
    }
    m_stall = unsigned(m_writes.size());
    m_presenting = true;
    m_presented = m_writes.front();
}

void EmbeddedIceTarget::restart()
{
    if (!m_debug)
        return;
    int marked = -1;
    for (std::size_t k = 0; k < m_pipe.size(); ++k)
        if (m_pipe[k].marked)
            marked = int(k);
    // ARM7TDMI: the breakpoint bit marks the instruction in front of the one to run. ARM9TDMI:
    // the system-speed bit may come with the instruction in Decode or with the one fetched
    // behind it (a debugger restarting from Thumb state marks the branch itself, one restarting
    // from ARM state or making a system-speed access marks the NOP behind it); either way the
    // instruction in Decode (the older of the two) is the one that runs.
    const int speed = m_kind == ARM7 ? marked + 1 : marked >= 0 ? 0 : -1;
    if (marked < 0 || speed < 0 || speed >= int(m_pipe.size())) {
        std::string pipe;
        for (const Fetched &f : m_pipe)
            pipe += " " + hex(f.instruction) + "@" + hex(f.address) + (f.marked ? "*" : "");
        m_faults.push_back("RESTART without an instruction to run at system speed (pipeline:" + pipe + ")");
        return;
    }
    const Fetched f = m_pipe[std::size_t(speed)];
    m_pipe.clear();
    ++m_systemSpeedRuns;
    runSystemSpeed(f.instruction, f.address);
}

void EmbeddedIceTarget::runSystemSpeed(std::uint32_t i, std::uint32_t address)
{
    ARMRegisters &regs = m_sim.registers();
    if (thumbState() && ((i & 0xFFFF) & 0xF800) == 0xE000) {
        // A Thumb branch back into the program.
        const std::int32_t offset = std::int32_t((i & 0x7FF) << 21) >> 20;
        regs.setRegister(ARMRegisters::r15, address + 4 + std::uint32_t(offset));
        m_sim.flushPipeline();
        resume();
        return;
    }
    if ((i & 0x0E000000u) == 0x0A000000u) {
        // A branch back into the program: debug state ends.
        const std::int32_t offset = std::int32_t(i << 8) >> 6;
        regs.setRegister(ARMRegisters::r15, address + 8 + std::uint32_t(offset));
        m_sim.flushPipeline();
        resume();
        return;
    }
    if (m_stuckSystemSpeed) {
        m_debug = false;
        m_busy = true; // the access never ends
        return;
    }
    Transfer t;
    if (!decodeTransfer(i, t)) {
        m_faults.push_back("system-speed instruction " + hex(i));
    } else {
        const std::uint32_t base = reg(t.rn, address);
        try {
            if (t.block) {
                const unsigned n = unsigned(std::popcount(t.mask));
                std::uint32_t a = t.up ? base + (t.pre ? 4 : 0) : base - 4 * n + (t.pre ? 0 : 4);
                for (unsigned r = 0; r < 16; ++r) {
                    if (!(t.mask & (1u << r)))
                        continue;
                    if (t.load)
                        setReg(r, m_sim.executePeekWord(a));
                    else
                        m_sim.executePokeWord(a, reg(r, address));
                    a += 4;
                }
                if (t.writeback && !(t.load && (t.mask & (1u << t.rn))))
                    setReg(t.rn, t.up ? base + 4 * n : base - 4 * n);
            } else {
                const std::uint32_t offset =
                    t.offsetRegister >= 0 ? reg(unsigned(t.offsetRegister), address) : t.offset;
                const std::uint32_t moved = t.up ? base + offset : base - offset;
                const std::uint32_t a = t.pre ? moved : base;
                if (t.load) {
                    const std::uint32_t v = t.size == 1 ? m_sim.executePeekByte(a)
                                            : t.size == 2 ? m_sim.executePeekShort(a)
                                                          : m_sim.executePeekWord(a);
                    if (t.writeback && t.rn != t.rd)
                        setReg(t.rn, moved);
                    setReg(t.rd, v);
                } else {
                    const std::uint32_t v = reg(t.rd, address);
                    if (t.size == 1)
                        m_sim.executePokeByte(a, v & 0xFF);
                    else if (t.size == 2)
                        m_sim.executePokeShort(a, v & 0xFFFF);
                    else
                        m_sim.executePokeWord(a, v);
                    if (t.writeback)
                        setReg(t.rn, moved);
                }
            }
        } catch (const MemoryError &) {
            m_faults.push_back("system-speed access aborted at " + hex(base));
        }
    }
    // Back in debug state; the fetch address moves on past the access.
    const std::uint32_t halt = m_haltAddress;
    enterDebug(address + 4);
    m_haltAddress = halt;
}

bool EmbeddedIceTarget::unitsMatch(std::uint32_t address, std::uint32_t driven, std::uint32_t compared,
                                   const std::function<bool(std::uint32_t &)> &busData) const
{
    // Watchpoint units at registers 8-13 and 16-21: address value and mask, data value and
    // mask, control value and mask (a mask bit of 1 ignores the bit). A unit compares one bus
    // cycle: its address, its data and the control signals nRW (bit 0, set for a write),
    // MAS (bits 2:1, the access size), nOPC (bit 3, clear for an opcode fetch) and RANGE
    // (bit 7), whose input on unit 0 is unit 1's comparison (unit 1's is tied low); compared
    // names the signal bits the cycle gives. A unit whose control value has ENABLE (bit 8)
    // breaks when it matches; unit 1 matches for unit 0's RANGE whether it is enabled or not,
    // so unit 0 can break on every address but one (a step off the current instruction).
    std::uint32_t data = 0;
    bool dataKnown = false, dataReadable = true;
    const auto compares = [&](int base, bool range) {
        const std::uint32_t value = m_ice[base], mask = m_ice[base + 1];
        const std::uint32_t control = m_ice[base + 4], controlMask = m_ice[base + 5];
        if (((address ^ value) & ~mask) != 0)
            return false;
        const std::uint32_t bits = driven | (range ? 0x80u : 0u);
        if (((control ^ bits) & (compared | 0x80u) & ~controlMask) != 0)
            return false;
        const std::uint32_t dataMask = m_ice[base + 3];
        if (dataMask == 0xFFFFFFFF)
            return true;
        if (!dataKnown) {
            dataKnown = true;
            dataReadable = busData(data);
        }
        return dataReadable && ((data ^ m_ice[base + 2]) & ~dataMask) == 0;
    };
    const bool unit1 = compares(16, false);
    if ((m_ice[16 + 4] & 0x100) && unit1)
        return true;
    return (m_ice[8 + 4] & 0x100) && compares(8, unit1);
}

bool EmbeddedIceTarget::breakpointAt(std::uint32_t address) const
{
    // An opcode fetch: nOPC and nRW clear, the instruction on the data bus (a Thumb halfword on
    // both bus halves); its size is not compared.
    const bool thumb = const_cast<EmbeddedIceTarget *>(this)->m_sim.registers().getRegister(ARMRegisters::cpsr) & 0x20;
    return unitsMatch(address, 0, 0x09, [&](std::uint32_t &data) {
        try {
            if (thumb) {
                const std::uint32_t h = m_ram->read(address & ~1u, 2);
                data = h | h << 16;
            } else {
                data = m_ram->read(address & ~3u, 4);
            }
            return true;
        } catch (...) {
            return false;
        }
    });
}

bool EmbeddedIceTarget::watchpointAt(std::uint32_t address, unsigned size, std::uint32_t value, bool write) const
{
    // A data cycle: nOPC set, nRW for a write, MAS the size (0 byte, 1 halfword, 2 word); a
    // byte or halfword is on every lane of the data bus.
    const std::uint32_t mas = size == 1 ? 0 : size == 2 ? 1 : 2;
    const std::uint32_t lanes = size == 1 ? (value & 0xFF) * 0x01010101u
                              : size == 2 ? (value & 0xFFFF) * 0x00010001u
                                          : value;
    return unitsMatch(address, 0x08u | mas << 1 | (write ? 1u : 0u), 0x0F, [lanes](std::uint32_t &data) {
        data = lanes;
        return true;
    });
}

void EmbeddedIceTarget::run(unsigned instructions)
{
    ARMRegisters &regs = m_sim.registers();
    // The units see the running core's data cycles only while one of them is enabled.
    const bool watching = (m_ice[8 + 4] | m_ice[16 + 4]) & 0x100;
    // The ARM9TDMI's vector catch register: an exception whose bit is set stops the core in
    // front of its vector's instruction, as a breakpoint on that fetch would (the ARM7TDMI has
    // none).
    m_sim.m_vectorCatch = m_kind == ARM9 ? m_ice[ICE_VECTOR_CATCH] & 0xFF : 0;
    for (unsigned k = 0; k < instructions; ++k) {
        const std::uint32_t pc = regs.getRegister(ARMRegisters::r15);
        if ((m_ice[ICE_CONTROL] & 0x2) || breakpointAt(pc) || !m_sim.m_running) {
            enterDebug(pc);
            return;
        }
        bool watched = false;
        if (watching)
            m_sim.m_dataAccess = [&](std::uint32_t address, unsigned size, std::uint32_t value, bool write) {
                watched = watched || watchpointAt(address, size, value, write);
            };
        m_sim.step();
        m_sim.m_dataAccess = nullptr;
        if (watched) {
            // Entry into debug state after a watchpointed access is imprecise: the instruction
            // that made it completes, and so does the next one in the pipeline; the core then
            // stops in front of the one after (the ARM7TDMI's rule, which the ARM9TDMI model keeps too).
            m_sim.step();
            enterDebug(regs.getRegister(ARMRegisters::r15));
            return;
        }
    }
}
