/*
 * Models a five-bit-IR JTAG TAP in front of a simulated ARM1136 core. The instruction register and
 * the chain chosen through SCAN_N decide how long a data scan is, what captureDR loads and what
 * updateDR does with the shifted bits. Chain 5 updates rely on the Ready and handshake flags left
 * by the capture of the same scan. Core instructions are only armed by an update and run on a
 * later Run-Test/Idle clock, while tick() advances the core whenever it is not halted.
 */
#include "tests/emulated/Arm11Tap.h"

namespace {

enum : std::uint32_t { EXTEST = 0x00, SCAN_N = 0x02, RESTART = 0x04, HALT = 0x08, INTEST = 0x0C, ITRSEL = 0x1D, IDCODE = 0x1E };
constexpr std::uint32_t kItrEnable = 1u << 13, kHaltingDebug = 1u << 14;

// Bits go in least significant first, and positions past the end of the scan are dropped.
void put(std::vector<std::uint8_t> &bits, unsigned first, unsigned count, std::uint64_t value)
{
    for (unsigned i = 0; i < count && first + i < bits.size(); ++i)
        bits[first + i] = std::uint8_t((value >> i) & 1);
}

// The inverse of put: positions past the end read as 0, so a short scan yields a zero-extended
// value.
std::uint64_t get(const std::vector<std::uint8_t> &bits, unsigned first, unsigned count)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < count && first + i < bits.size(); ++i)
        v |= std::uint64_t(bits[first + i] & 1) << i;
    return v;
}

} // namespace

Arm11Tap::Arm11Tap(ARMSimulatorRAM *ram) : TapDevice(5), m_core(ram, ARM::v6, ARM::ARM1136J_S) {}

// Only the control bits are stored; the status bits are worked out from the core at each call. A
// halted core with moe() 3 and nothing else set gives 1 | 3 << 2 = 0xD.
std::uint32_t Arm11Tap::dscr() const
{
    std::uint32_t v = m_control;
    if (m_core.halted())
        v |= 1u | (m_core.moe() & 0xF) << 2;
    if (m_core.restarted())
        v |= 2u;
    if (m_core.m_stickyAbort)
        v |= 1u << 6;
    if (m_core.wdtrFull())
        v |= 1u << 29;
    if (m_core.rdtrFull())
        v |= 1u << 30;
    return v;
}

// Every call advances the capture count, so call it once per capture at most. A capture listed in
// m_busyCaptureNumbers does not use up one of m_busyCaptures.
bool Arm11Tap::busy()
{
    ++m_captureCount;
    if (m_dead || m_busyCaptureNumbers.count(m_captureCount))
        return true;
    if (m_busyCaptures) {
        --m_busyCaptures;
        return true;
    }
    return false;
}

int Arm11Tap::drLength(std::uint32_t ir)
{
    switch (ir) {
    case SCAN_N: return 5;
    case IDCODE: return 32;
    case ITRSEL: return 33;
    case INTEST:
    case EXTEST:
        switch (m_chain) {
        case 1: return 32;
        // 32 data bits, then Ready (bit 32) and the handshake (bit 33).
        case 5: return 34;
        default: return 40;
        }
    default: return 1;
    }
}

std::uint32_t Arm11Tap::debugRegister(unsigned n) const
{
    if (n == 0)
        return m_didr;
    if (n == 1)
        return dscr();
    if (n == 5)
        return m_core.peekWDTR();
    if (n == 7)
        return m_core.m_vcr;
    if (n >= 64 && n < 80)
        return m_core.m_bvr[n - 64];
    if (n >= 80 && n < 96)
        return m_core.m_bcr[n - 80];
    if (n >= 96 && n < 112)
        return m_core.m_wvr[n - 96];
    if (n >= 112 && n < 128)
        return m_core.m_wcr[n - 112];
    return 0;
}

void Arm11Tap::setDebugRegister(unsigned n, std::uint32_t value)
{
    if (n != 0) // the second scan of a chain 7 request names the read-only DIDR
        m_registerWrites.emplace_back(n, value);
    // Only bits 13 and 14 are kept, so writing 0x6001 stores 0x6000; dscr() supplies the status
    // bits.
    if (n == 1)
        m_control = value & (kItrEnable | kHaltingDebug);
    else if (n == 7)
        m_core.m_vcr = value;
    else if (n >= 64 && n < 80)
        m_core.m_bvr[n - 64] = value;
    else if (n >= 80 && n < 96)
        m_core.m_bcr[n - 80] = value;
    else if (n >= 96 && n < 112)
        m_core.m_wvr[n - 96] = value;
    else if (n >= 112 && n < 128)
        m_core.m_wcr[n - 112] = value;
}

void Arm11Tap::captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits)
{
    m_capturedReady = m_capturedHandshake = false;
    switch (ir) {
    case IDCODE: put(bits, 0, 32, m_idcode); return;
    // The scan chain select register captures b10000, which a host checks to see the TAP
    // took SCAN_N.
    case SCAN_N: put(bits, 0, 5, 0x10); return;
    case ITRSEL: put(bits, 32, 1, busy() ? 0 : 1); return;
    case INTEST:
    case EXTEST: break;
    default: return;
    }
    switch (m_chain) {
    case 0: put(bits, 0, 32, m_didr); return;
    case 1: put(bits, 0, 32, dscr()); return;
    case 5:
        if (ir == INTEST) {
            const bool full = m_core.wdtrFull();
            if (m_core.halted()) {
                // In debug state Ready is InstrCompl (the instruction issued last has
                // completed), whether or not it left a word in wDTR; bit 33 says one came.
                m_capturedReady = !busy();
                m_capturedHandshake = m_capturedReady && full;
            } else {
                m_capturedReady = m_capturedHandshake = full;
            }
            // The word is taken only when bit 33 reports it, so a busy capture leaves it in wDTR
            // for a later scan.
            if (m_capturedHandshake)
                put(bits, 0, 32, m_core.takeWDTR());
        } else {
            const bool empty = !m_core.rdtrFull();
            m_capturedHandshake = empty;
            // busy() is reached only with rDTR empty and the core halted; other EXTEST captures do
            // not advance its count.
            m_capturedReady = empty && !(m_core.halted() && busy());
        }
        put(bits, 32, 1, m_capturedReady);
        put(bits, 33, 1, m_capturedHandshake);
        return;
    case 6: return;
    case 7:
        // Ready, the data of the last request (read or written) and its register number.
        put(bits, 0, 1, 1);
        put(bits, 1, 32, m_chain7Data);
        put(bits, 33, 7, m_chain7Address);
        return;
    default: return;
    }
}

void Arm11Tap::updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits)
{
    switch (ir) {
    case SCAN_N: m_chain = unsigned(get(bits, 0, 5)); return;
    case ITRSEL:
        m_itr = std::uint32_t(get(bits, 0, 32));
        m_armed = true;
        m_pendingWrite = false;
        return;
    case INTEST:
    case EXTEST: break;
    default: return;
    }
    switch (m_chain) {
    case 1:
        if (ir == EXTEST)
            setDebugRegister(1, std::uint32_t(get(bits, 0, 32)));
        return;
    case 5:
        if (ir == EXTEST) {
            const std::uint32_t value = std::uint32_t(get(bits, 0, 32));
            if (!m_core.halted()) {
                // A running core gets the word at once, but only if this scan's capture showed
                // rDTR empty; otherwise the word is dropped.
                if (m_capturedHandshake)
                    m_core.putRDTR(value);
                return;
            }
            // In debug state the word waits for Run-Test/Idle, where m_itr runs again after it is
            // delivered. A scan that captured Ready as 0 arms nothing.
            m_armed = m_capturedReady;
            m_pendingWrite = m_capturedReady;
            m_pendingValue = value;
        } else {
            // Reading a word also re-arms m_itr, so one loaded instruction can serve a whole run
            // of data scans.
            m_armed = m_core.halted() && m_capturedReady;
            m_pendingWrite = false;
        }
        return;
    case 6: {
        const unsigned n = unsigned(get(bits, 32, 7));
        if (get(bits, 39, 1))
            m_etm[n] = std::uint32_t(get(bits, 0, 32));
        return;
    }
    // Bit 0 selects a write, bits 1 to 32 hold the data and bits 33 to 39 the register number. A
    // read's result appears in the next capture, so it takes two scans.
    case 7: {
        const unsigned n = unsigned(get(bits, 33, 7));
        m_chain7Address = n;
        if (get(bits, 0, 1)) {
            // A write: the next capture shows the value written.
            m_chain7Data = std::uint32_t(get(bits, 1, 32));
            setDebugRegister(n, m_chain7Data);
        } else
            m_chain7Data = debugRegister(n);
        return;
    }
    default: return;
    }
}

void Arm11Tap::updateIR(std::uint32_t ir)
{
    // HALT acts as soon as the IR is updated, whereas RESTART is only armed here and waits for
    // Run-Test/Idle. Loading any other instruction disarms it.
    if (ir == HALT)
        m_core.halt(HaltingDebugCore::MOEHaltRequest);
    m_restartArmed = ir == RESTART;
}

void Arm11Tap::runTestIdleClock()
{
    if (m_restartArmed && instruction() == RESTART) {
        m_restartArmed = false;
        if (!m_dead && !m_neverRestarts)
            m_core.restart();
        else
            m_core.restartPending();
    }
    if (!m_armed)
        return;
    // Disarming first makes the instruction run once, however many clocks are spent in
    // Run-Test/Idle.
    m_armed = false;
    if (!m_core.halted() || !(m_control & kItrEnable))
        return;
    // The word must be in rDTR before execute(), since the instruction may read it.
    if (m_pendingWrite) {
        m_core.putRDTR(m_pendingValue);
        m_pendingWrite = false;
    }
    m_core.execute(m_itr);
}

void Arm11Tap::tick()
{
    // Going from Update-DR to another scan without passing through Run-Test/Idle cancels the armed
    // instruction and its pending word.
    if (state() != TapState::UpdateDR && state() != TapState::RunTestIdle) {
        m_armed = false;
        m_pendingWrite = false;
    }
    if (!m_core.halted())
        m_core.run(m_core.m_instructionsPerClock);
}
