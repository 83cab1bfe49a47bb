/*
 * Emulates an XScale core together with its JTAG debug unit. The host scans registers through
 * captureDR() and updateDR(), while a debug handler running on the simulator reaches the same
 * DCSR, TX and RX state through coprocessorRead() and coprocessorWrite(). The handler's code
 * arrives over LDIC into m_lines, which fetch() prefers to RAM. tick() runs instructions through
 * runOne(), which turns breaks, traps and breakpoints into enterDebug() and the handler's exit
 * into leaveDebug(). Misuse of the protocol is collected in m_faults and does not stop the
 * emulation.
 */
#include "tests/emulated/XScaleCore.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kSELDCSR = 0x09, kLDIC = 0x07, kDBGTX = 0x10, kDBGRX = 0x02;
// DCSR bits.
constexpr std::uint32_t kGlobalEnable = 1u << 31, kHaltMode = 1u << 30, kTrapReset = 1u << 16;
// Written from JTAG: halt mode and the vector traps (16-20, 22, 23).
constexpr std::uint32_t kJtagBits = kHaltMode | 0x00DF0000u;
// The numbers matter: enterDebug() stores them in DCSR bits 2 to 4, where the handler reads why it
// was entered.
enum MethodOfEntry : unsigned { EntryReset = 0, EntryIBCR = 1, EntryDBR = 2, EntryBKPT = 3, EntryBreak = 4,
                                EntryVectorTrap = 5 };

// A scan holds one bit per element, least significant first; count must not exceed 32.
std::uint32_t field(const std::vector<std::uint8_t> &bits, int first, int count)
{
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= std::uint32_t(bits[std::size_t(first + i)] & 1) << i;
    return v;
}

void put(std::vector<std::uint8_t> &bits, int first, int count, std::uint32_t v)
{
    for (int i = 0; i < count; ++i)
        bits[std::size_t(first + i)] = std::uint8_t((v >> i) & 1);
}

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

} // namespace

// The simulator with the core's fetch path, memory and debug coprocessor.
class XScaleCore::Core final : public ARMSimulator
{
public:
    Core(XScaleCore &owner, ARMRegisters *file) : ARMSimulator(file, ARM::v5TE, ARM::XScale, false), m_owner(owner) {}

    bool executeFetchWord(unsigned address, std::uint32_t &word) override
    {
        return m_owner.fetch(address, 4, word);
    }
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override
    {
        std::uint32_t unit = 0;
        const bool ok = m_owner.fetch(address, 2, unit);
        halfword = std::uint16_t(unit);
        return ok;
    }
    unsigned executePeekByte(unsigned address) override { return m_owner.load(address, 1); }
    unsigned executePeekShort(unsigned address) override { return m_owner.load(address, 2); }
    unsigned executePeekWord(unsigned address) override { return m_owner.load(address, 4); }
    void executePokeByte(unsigned address, unsigned value) override { m_owner.store(address, value, 1); }
    void executePokeShort(unsigned address, unsigned value) override { m_owner.store(address, value, 2); }
    void executePokeWord(unsigned address, unsigned value) override { m_owner.store(address, value, 4); }
    void instructionNotImplemented(const char *text) override
    {
        m_owner.m_faults.push_back(std::string("not implemented: ") + text);
    }
    void executeMRC(unsigned opc1, unsigned CRn, unsigned *value, unsigned coproc, unsigned opc2,
                    unsigned CRm) override
    {
        // Coprocessor 14 holds the debug registers and CP15 CRn 14 the breakpoint registers. Other
        // accesses go to the simulator's own handling.
        if (coproc == 14 || (coproc == 15 && CRn == 14)) {
            std::uint32_t v = 0;
            // A register that is not modelled raises the undefined instruction exception, and the
            // value read is 0.
            if (!m_owner.coprocessorRead(coproc, CRn, CRm, v))
                raiseException(ARM::UndefinedInstructionVector, true);
            *value = v;
            return;
        }
        ARMSimulator::executeMRC(opc1, CRn, value, coproc, opc2, CRm);
    }
    void executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc, unsigned opc2,
                    unsigned CRm) override
    {
        if (coproc == 14 || (coproc == 15 && CRn == 14)) {
            if (!m_owner.coprocessorWrite(coproc, CRn, CRm, value))
                raiseException(ARM::UndefinedInstructionVector, true);
            return;
        }
        ARMSimulator::executeMCR(opc1, CRn, value, coproc, opc2, CRm);
    }

private:
    XScaleCore &m_owner;
};

XScaleCore::XScaleCore(int irLength, ARMSimulatorRAM *ram) : TapDevice(irLength), m_ram(ram)
{
    // This is a static setting, so creating an XScaleCore changes it for the whole process.
    ARMRegisters::m_ARMnotCM3 = true;
    m_file.reset();
    m_core = std::make_unique<Core>(*this, &m_file);
    m_core->reset();
    m_core->m_running = true;
}

// Defined here because destroying m_core needs the complete Core type.
XScaleCore::~XScaleCore() = default;

ARMSimulator &XScaleCore::simulator() { return *m_core; }

// ---- JTAG ---------------------------------------------------------------------------------------

int XScaleCore::drLength(std::uint32_t ir)
{
    if (ir == idcodeInstruction())
        return 32;
    switch (ir) {
    case kSELDCSR: return 36;
    case kLDIC: return 33;
    case kDBGTX: return 36;
    case kDBGRX: return 35;
    default: return 1;
    }
}

void XScaleCore::captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits)
{
    if (ir == idcodeInstruction()) {
        put(bits, 0, 32, m_idcode);
    } else if (ir == kSELDCSR) {
        put(bits, 3, 32, m_dcsr);
    } else if (ir == kDBGTX) {
        // The debugger takes the word as it captures it.
        if (m_txFull) {
            bits[0] = 1;
            put(bits, 3, 32, m_tx);
            m_txFull = false;
        }
    } else if (ir == kDBGRX) {
        // The host polls this bit to learn whether the handler has taken the previous word.
        bits[0] = m_rxFull ? 1 : 0;
    }
}

void XScaleCore::updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits)
{
    if (ir == kSELDCSR) {
        // The host can change only halt mode and the vector traps; global enable and the entry
        // reason keep their values.
        m_dcsr = (m_dcsr & ~kJtagBits) | (field(bits, 3, 32) & kJtagBits);
        if (bits[2])
            m_breakRequest = true;
        const bool hold = bits[1];
        // The new DCSR bits are already stored, so a scan that sets the reset trap and releases
        // the core together is trapped by this very reset. If nSRST is still low, the reset waits
        // for setNSRST().
        if (m_held && !hold) {
            m_held = false;
            if (!m_nsrstLow)
                resetCore();
        } else if (hold) {
            m_held = true;
        }
    } else if (ir == kLDIC) {
        // After a load command the next eight scans are taken as data words, not as commands.
        if (m_loadWordsLeft > 0) {
            const std::uint32_t word = field(bits, 0, 32);
            // The parity bit makes the number of ones even: word 7 needs a 1. A word with wrong
            // parity is recorded as a fault but still loaded.
            if (bits[32] != std::uint8_t(__builtin_parity(word)))
                m_faults.push_back("mini instruction cache word with bad parity at " + hex(m_loadAddress));
            m_loading[8 - m_loadWordsLeft] = word;
            if (--m_loadWordsLeft == 0) {
                // The line becomes visible only once its eighth word is in, so the core does not
                // fetch from a half-loaded line. The flush drops instructions fetched before the
                // change.
                m_lines[m_loadAddress >> 5] = m_loading;
                ++m_linesLoaded;
                m_core->flushPipeline();
            }
            return;
        }
        const std::uint32_t command = field(bits, 0, 6);
        // The address travels without its low five bits, as lines are 32 bytes: 0xFFFF0020 is sent
        // as 0x07FFF801.
        const std::uint32_t address = field(bits, 6, 27) << 5;
        switch (command) {
        case 0: m_lines.erase(address >> 5); m_core->flushPipeline(); break;
        case 1: m_lines.clear(); m_core->flushPipeline(); break;
        case 3: m_loadAddress = address; m_loadWordsLeft = 8; break;
        default: m_faults.push_back("unknown mini instruction cache command " + std::to_string(command)); break;
        }
    } else if (ir == kDBGRX && bits[34]) {
        // The older word stays in RX and the new one is dropped. The overrun flag then remains set
        // until the next resetCore().
        if (m_rxFull) {
            // Only the high-speed write does not look first: its word is lost.
            m_overrun = true;
            m_faults.push_back("DBGRX word " + hex(field(bits, 2, 32)) + " lost: RX still full");
            return;
        }
        m_rx = field(bits, 2, 32);
        m_rxHighSpeed = bits[1];
        m_rxFull = true;
    }
}

void XScaleCore::setNSRST(int level)
{
    if (!level) {
        m_nsrstLow = true;
        return;
    }
    // The core restarts on the rising level only, so repeating a high level does nothing. If the
    // host still holds the core through SELDCSR, the reset is left to the scan that releases it.
    if (m_nsrstLow) {
        m_nsrstLow = false;
        if (!m_held)
            resetCore();
    }
}

// ---- the core -----------------------------------------------------------------------------------

void XScaleCore::resetCore()
{
    // The mini instruction cache keeps its lines over a reset; that is how a handler gets there.
    m_core->reset();
    m_core->m_running = true;
    m_debug = false;
    m_leavePending = false;
    m_breakRequest = false;
    m_txFull = m_rxFull = m_overrun = false;
    // What the host set survives the reset, which lets it arm the reset trap beforehand. Global
    // enable and the entry reason are cleared.
    m_dcsr &= kJtagBits;
    for (std::uint32_t &r : m_breakRegisters)
        r = 0;
    // This comes last because enterDebug() sets m_debug and the entry reason, which the lines
    // above clear. The handler then runs before any instruction of the program, with 0 as the
    // resume address.
    if ((m_dcsr & kHaltMode) && (m_dcsr & kTrapReset))
        enterDebug(EntryReset, 0);
}

void XScaleCore::tick()
{
    if (heldInReset())
        return;
    // This ratio decides how far the handler gets between two scans, and so whether it keeps up
    // with a host that does not poll.
    for (unsigned k = 0; k < m_instructionsPerClock; ++k)
        runOne();
}

// Runs one instruction, or enters debug in its place. Break requests and instruction breakpoints
// are tested before the step; traps, BKPT and data breakpoints are known only after it.
void XScaleCore::runOne()
{
    const std::uint32_t pc = m_file.getRegister(ARMRegisters::r15) & ~1u;
    if (!m_debug) {
        // A request made while the handler runs, or with halt mode off, stays pending until both
        // conditions allow it.
        if (m_breakRequest && (m_dcsr & kHaltMode)) {
            m_breakRequest = false;
            enterDebug(EntryBreak, pc);
            return;
        }
        // Bit 0 of a breakpoint register enables it: 0x8001 stops at 0x8000. The instruction there
        // has not run and is also the resume address, so leaving debug with the breakpoint still
        // set enters again at once.
        if (m_dcsr & kGlobalEnable)
            for (int i = 0; i < 2; ++i)
                if ((m_breakRegisters[i] & 1) && (m_breakRegisters[i] & ~1u) == pc) {
                    enterDebug(EntryIBCR, pc);
                    return;
                }
    }
    // Vector traps: the simulator's vector catch stops it on the exception entry, in front of
    // the vector's instruction (reset is trapped by resetCore).
    m_core->m_vectorCatch = !m_debug && (m_dcsr & kHaltMode) ? ((m_dcsr >> 16) & 0xDEu) : 0;
    // An earlier step may have cleared this, for example a BKPT that was merely recorded as a
    // fault; without it the core would stay stopped.
    m_core->m_running = true;
    // CP15 control bit 13 (V) selects the high exception vectors.
    m_core->m_vectorBase = (m_core->m_cp15[1][0] & 0x2000) ? 0xFFFF0000u : 0;
    // Cleared before the step so that a hit belongs to this instruction; dataWatch() sets it
    // during the step.
    m_dataHit = false;
    m_core->step();
    const std::uint32_t after = m_file.getRegister(ARMRegisters::r15) & ~1u;
    // The exit is carried out after the step, so that the restored PC is not overwritten by the
    // end of the handler's last instruction.
    if (m_leavePending) {
        leaveDebug();
        return;
    }
    if (m_debug) {
        if (!m_core->m_running)
            m_faults.push_back("the debug handler stopped at " + hex(after));
        return;
    }
    // The vector trap is tested first, because a stop without a stop reason is taken for a BKPT.
    if (m_core->m_stopReason) {
        enterDebug(EntryVectorTrap, after);
    } else if (!m_core->m_running) {
        if ((m_dcsr & (kGlobalEnable | kHaltMode)) == (kGlobalEnable | kHaltMode))
            enterDebug(EntryBKPT, after);
        else
            m_faults.push_back("BKPT at " + hex(after) + " outside halt mode");
    } else if (m_dataHit) {
        // The access has already been made, so the program resumes behind the instruction that
        // caused the hit.
        enterDebug(EntryDBR, after);
    }
}

void XScaleCore::enterDebug(unsigned methodOfEntry, std::uint32_t resumeAt)
{
    m_savedPC = resumeAt;
    m_savedCPSR = m_file.getRegister(ARMRegisters::cpsr);
    // Replaces bits 2 to 4 only; a BKPT entry (3) puts 0x0C there.
    m_dcsr = (m_dcsr & ~0x1Cu) | (methodOfEntry << 2);
    // System mode in ARM state, with IRQ and FIQ masked.
    m_file.setRegister(ARMRegisters::cpsr, 0xDF);
    // The handler starts at the reset vector, low or high by the V bit. If no loaded line covers
    // that address, the RAM contents run instead.
    m_file.setRegister(ARMRegisters::r15, (m_core->m_cp15[1][0] & 0x2000) ? 0xFFFF0000u : 0);
    m_core->flushPipeline();
    m_core->m_running = true;
    m_debug = true;
    ++m_entries;
}

// The handler may have rewritten the saved PC and CPSR through coprocessor 14, which is how the
// host changes where the program resumes.
void XScaleCore::leaveDebug()
{
    m_leavePending = false;
    m_debug = false;
    m_file.setRegister(ARMRegisters::cpsr, m_savedCPSR);
    m_file.setRegister(ARMRegisters::r15, m_savedPC);
    m_core->flushPipeline();
    m_core->m_running = true;
}

bool XScaleCore::cachedWord(std::uint32_t address, std::uint32_t &word) const
{
    const auto line = m_lines.find(address >> 5);
    if (line == m_lines.end())
        return false;
    word = line->second[(address >> 2) & 7];
    return true;
}

bool XScaleCore::fetch(std::uint32_t address, unsigned size, std::uint32_t &unit)
{
    std::uint32_t word = 0;
    // A loaded line hides the RAM beneath it. For a halfword, address bit 1 picks the upper or
    // lower half of the cached word.
    if (cachedWord(address & ~3u, word))
        unit = size == 4 ? word : (word >> (8 * (address & 2))) & 0xFFFF;
    else
        unit = m_ram->read(address, size);
    return true;
}

// Data accesses bypass the loaded lines, so a constant the handler loads from its own code address
// comes from RAM.
std::uint32_t XScaleCore::load(std::uint32_t address, unsigned size)
{
    dataWatch(address, size, false);
    return m_ram->read(address, size);
}

void XScaleCore::store(std::uint32_t address, std::uint32_t value, unsigned size)
{
    dataWatch(address, size, true);
    m_ram->write(address, value, size);
}

void XScaleCore::dataWatch(std::uint32_t address, unsigned size, bool write)
{
    // The handler's own accesses must not count as hits of the program's data breakpoints.
    if (m_debug || !(m_dcsr & kGlobalEnable))
        return;
    const std::uint32_t dbcon = m_breakRegisters[4];
    for (int i = 0; i < 2; ++i) {
        // Two bits per breakpoint: 0 is off, 1 fires on stores, 2 on both, 3 on loads.
        const unsigned type = (dbcon >> (2 * i)) & 3;
        const bool fires = type == 2 || (type == 1 && write) || (type == 3 && !write);
        const std::uint32_t at = m_breakRegisters[2 + i];
        // The unsigned difference tests the whole access at once: a word at 0x100 hits a
        // breakpoint at 0x102 (2 < 4), while one at 0x0FF wraps to a huge value and misses.
        if (fires && at - address < size)
            m_dataHit = true;
    }
}

bool XScaleCore::coprocessorRead(unsigned coproc, unsigned CRn, unsigned CRm, std::uint32_t &value)
{
    if (coproc == 15) {
        switch (CRm) {
        case 8: value = m_breakRegisters[0]; return true;
        case 9: value = m_breakRegisters[1]; return true;
        case 0: value = m_breakRegisters[2]; return true;
        case 3: value = m_breakRegisters[3]; return true;
        case 4: value = m_breakRegisters[4]; return true;
        default: return false;
        }
    }
    switch (CRn) {
    case 8: value = m_tx; return true;
    // Reading RX empties it, which allows the host's next word in.
    case 9: value = m_rx; m_rxFull = false; return true;
    case 10: value = m_dcsr; return true;
    case 14:
        // The handler polls bit 31 for a word from the host and bit 28 to see whether its last TX
        // word is still waiting.
        value = (m_rxFull ? 1u << 31 : 0) | (m_overrun ? 1u << 30 : 0) | (m_rxHighSpeed ? 1u << 29 : 0)
                | (m_txFull ? 1u << 28 : 0);
        return true;
    case 15:
        if (CRm == 0) { value = m_savedPC; return true; }
        if (CRm == 1) { value = m_savedCPSR; return true; }
        return false;
    default:
        return false;
    }
}

bool XScaleCore::coprocessorWrite(unsigned coproc, unsigned CRn, unsigned CRm, std::uint32_t value)
{
    if (coproc == 15) {
        // The numbering must match coprocessorRead(). An unknown CRm is refused, and executeMCR()
        // then raises the undefined instruction exception.
        const int index = CRm == 8 ? 0 : CRm == 9 ? 1 : CRm == 0 ? 2 : CRm == 3 ? 3 : CRm == 4 ? 4 : -1;
        if (index < 0)
            return false;
        m_breakRegisters[index] = value;
        return true;
    }
    switch (CRn) {
    case 8:
        if (m_txFull)
            m_faults.push_back("TX " + hex(m_tx) + " overwritten before the debugger read it");
        m_tx = value;
        m_txFull = true;
        return true;
    case 10:
        // The counterpart of the SELDCSR scan: the handler cannot change halt mode or the traps,
        // which belong to the host.
        m_dcsr = (m_dcsr & kJtagBits) | (value & ~kJtagBits);
        return true;
    case 15:
        if (CRm == 0) { m_savedPC = value; return true; }
        if (CRm == 1) { m_savedCPSR = value; return true; }
        // This only marks the exit, and runOne() performs it after the step. Outside debug the
        // write is refused as undefined.
        if (CRm == 2 && m_debug) { m_leavePending = true; return true; }
        return false;
    default:
        return false;
    }
}
