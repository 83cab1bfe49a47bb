#include "target/SimulatedJTAGTarget.h"

#include <algorithm>

namespace {

constexpr unsigned bufferBits = 8192;

// The controller's state diagram: the state after one TCK cycle, TMS low then TMS high.
constexpr SimulatedJTAGTarget::TapState diagram[16][2] = {
    /* TestLogicReset */ {SimulatedJTAGTarget::RunTestIdle, SimulatedJTAGTarget::TestLogicReset},
    /* RunTestIdle    */ {SimulatedJTAGTarget::RunTestIdle, SimulatedJTAGTarget::SelectDRScan},
    /* SelectDRScan   */ {SimulatedJTAGTarget::CaptureDR, SimulatedJTAGTarget::SelectIRScan},
    /* CaptureDR      */ {SimulatedJTAGTarget::ShiftDR, SimulatedJTAGTarget::Exit1DR},
    /* ShiftDR        */ {SimulatedJTAGTarget::ShiftDR, SimulatedJTAGTarget::Exit1DR},
    /* Exit1DR        */ {SimulatedJTAGTarget::PauseDR, SimulatedJTAGTarget::UpdateDR},
    /* PauseDR        */ {SimulatedJTAGTarget::PauseDR, SimulatedJTAGTarget::Exit2DR},
    /* Exit2DR        */ {SimulatedJTAGTarget::ShiftDR, SimulatedJTAGTarget::UpdateDR},
    /* UpdateDR       */ {SimulatedJTAGTarget::RunTestIdle, SimulatedJTAGTarget::SelectDRScan},
    /* SelectIRScan   */ {SimulatedJTAGTarget::CaptureIR, SimulatedJTAGTarget::TestLogicReset},
    /* CaptureIR      */ {SimulatedJTAGTarget::ShiftIR, SimulatedJTAGTarget::Exit1IR},
    /* ShiftIR        */ {SimulatedJTAGTarget::ShiftIR, SimulatedJTAGTarget::Exit1IR},
    /* Exit1IR        */ {SimulatedJTAGTarget::PauseIR, SimulatedJTAGTarget::UpdateIR},
    /* PauseIR        */ {SimulatedJTAGTarget::PauseIR, SimulatedJTAGTarget::Exit2IR},
    /* Exit2IR        */ {SimulatedJTAGTarget::ShiftIR, SimulatedJTAGTarget::UpdateIR},
    /* UpdateIR       */ {SimulatedJTAGTarget::RunTestIdle, SimulatedJTAGTarget::SelectDRScan},
};

std::vector<std::uint8_t> bitsOf(std::uint32_t value, unsigned length)
{
    std::vector<std::uint8_t> bits(length);
    for (unsigned i = 0; i < length; ++i)
        bits[i] = i < 32 ? (value >> i) & 1 : 0;
    return bits;
}

std::uint32_t numberOf(const std::vector<std::uint8_t> &bits)
{
    std::uint32_t v = 0;
    for (size_t i = 0; i < bits.size() && i < 32; ++i)
        v |= std::uint32_t(bits[i] & 1) << i;
    return v;
}

} // namespace

std::vector<std::uint8_t> SimulatedJTAGTarget::Ring::value() const
{
    std::vector<std::uint8_t> v(bits.size());
    for (size_t k = 0; k < bits.size(); ++k)
        v[k] = bits[(head + k) % bits.size()];
    return v;
}

SimulatedJTAGTarget::SimulatedJTAGTarget(const QList<Device> &devices)
    : m_out(bufferBits), m_in(bufferBits)
{
    for (const Device &d : devices) {
        DeviceState s;
        s.config = d;
        s.config.irLength = std::clamp(d.irLength, 1u, 32u);
        for (auto it = d.dataRegisters.begin(); it != d.dataRegisters.end(); ++it)
            s.stored.insert(it.key(), std::vector<std::uint8_t>(std::clamp(it.value(), 1u, 4096u)));
        m_devices.push_back(s);
    }
    resetInstructions();
}

SimulatedJTAGTarget::TapState SimulatedJTAGTarget::nextState(TapState state, bool tms)
{
    return diagram[state][tms ? 1 : 0];
}

void SimulatedJTAGTarget::resetInstructions()
{
    for (DeviceState &d : m_devices) {
        const std::uint32_t bypass = d.config.irLength >= 32 ? 0xffffffffu : (1u << d.config.irLength) - 1;
        d.instruction = d.config.idcode ? d.config.idcodeInstruction : bypass;
    }
}

void SimulatedJTAGTarget::capture(bool ir)
{
    for (DeviceState &d : m_devices) {
        if (ir) {
            d.shift.load(bitsOf(d.config.irCapture, d.config.irLength));
            continue;
        }
        const std::uint32_t bypass = d.config.irLength >= 32 ? 0xffffffffu : (1u << d.config.irLength) - 1;
        if (d.instruction == bypass)
            d.shift.load({0});
        else if (d.config.idcode && d.instruction == d.config.idcodeInstruction)
            d.shift.load(bitsOf(d.config.idcode, 32));
        else if (d.stored.contains(d.instruction))
            d.shift.load(d.stored.value(d.instruction));
        else
            d.shift.load({0}); // an instruction without a register of its own: BYPASS
    }
}

void SimulatedJTAGTarget::update(bool ir)
{
    for (DeviceState &d : m_devices) {
        if (ir) {
            d.instruction = numberOf(d.shift.value());
        } else if (d.stored.contains(d.instruction)
                   && !(d.config.idcode && d.instruction == d.config.idcodeInstruction)) {
            d.stored[d.instruction] = d.shift.value();
        }
    }
}

void SimulatedJTAGTarget::clock(bool tms, bool tdi)
{
    const bool shifting = m_state == ShiftDR || m_state == ShiftIR;
    if (m_recording)
        m_cycles.push_back({tms, tdi, getTDO() != 0});
    // Rising edge: capture or shift in the current state, then the move.
    if (m_state == CaptureDR || m_state == CaptureIR) {
        capture(m_state == CaptureIR);
    } else if (shifting) {
        std::uint8_t carry = tdi;
        for (size_t k = m_devices.size(); k-- > 0;) {
            Ring &r = m_devices[k].shift;
            const std::uint8_t out = r.bits[r.head];
            r.bits[r.head] = carry;
            if (++r.head == r.bits.size())
                r.head = 0;
            carry = out;
        }
    }
    m_state = diagram[m_state][tms ? 1 : 0];
    // Falling edge: update and reset act on entering their state.
    if (m_state == UpdateDR || m_state == UpdateIR)
        update(m_state == UpdateIR);
    else if (m_state == TestLogicReset)
        resetInstructions();
}

void SimulatedJTAGTarget::setTMS(unsigned v)
{
    m_tms = v != 0;
}

void SimulatedJTAGTarget::setTDI(unsigned v)
{
    m_tdi = v != 0;
}

unsigned SimulatedJTAGTarget::getTDO()
{
    if ((m_state != ShiftDR && m_state != ShiftIR) || m_devices.empty())
        return 0; // TDO is not driven outside the shift states
    const Ring &r = m_devices.front().shift;
    return r.bits[r.head];
}

void SimulatedJTAGTarget::cycleTCK()
{
    clock(m_tms, m_tdi);
}

bool SimulatedJTAGTarget::supportsDeviceType(DeviceType)
{
    return true;
}

void SimulatedJTAGTarget::claimTAP()
{
    ++m_claims;
}

void SimulatedJTAGTarget::releaseTAP()
{
    --m_claims;
}

void SimulatedJTAGTarget::selectDevice(unsigned irPre, unsigned irPost, unsigned drPre, unsigned drPost)
{
    // Padding beyond the buffer would only shift bits nobody reads back.
    m_irPre = std::min(irPre, bufferBits);
    m_irPost = std::min(irPost, bufferBits);
    m_drPre = std::min(drPre, bufferBits);
    m_drPost = std::min(drPost, bufferBits);
}

unsigned SimulatedJTAGTarget::getTargetInterfaceMaxScanChainBits()
{
    return bufferBits;
}

// Bits outside the buffer are dropped on writing and read as zero.
void SimulatedJTAGTarget::packScanChain(unsigned data, unsigned lsb, unsigned msb)
{
    if (lsb == msb) { // the one-bit form a STAPL scan uses for every bit
        if (lsb < bufferBits)
            m_out[lsb] = data & 1;
        return;
    }
    const unsigned n = (msb >= lsb ? msb - lsb : lsb - msb) + 1;
    for (unsigned i = 0; i < n && i < 32; ++i) {
        const unsigned bit = msb >= lsb ? lsb + i : lsb - i;
        if (bit < bufferBits)
            m_out[bit] = (data >> i) & 1;
    }
}

unsigned SimulatedJTAGTarget::unpackScanChain(unsigned lsb, unsigned msb)
{
    if (lsb == msb)
        return lsb < bufferBits ? m_in[lsb] : 0;
    const unsigned n = (msb >= lsb ? msb - lsb : lsb - msb) + 1;
    unsigned v = 0;
    for (unsigned i = 0; i < n && i < 32; ++i) {
        const unsigned bit = msb >= lsb ? lsb + i : lsb - i;
        if (bit < bufferBits && m_in[bit])
            v |= 1u << i;
    }
    return v;
}

void SimulatedJTAGTarget::fillScanChain(bool value, unsigned lsb, unsigned msb)
{
    const unsigned low = std::min(lsb, msb), high = std::max(lsb, msb);
    for (unsigned bit = low; bit <= high && bit < bufferBits; ++bit)
        m_out[bit] = value;
}

void SimulatedJTAGTarget::shiftScan(bool ir, unsigned length)
{
    const unsigned pre = ir ? m_irPre : m_drPre, post = ir ? m_irPost : m_drPost;
    const bool pad = ir; // the other devices get BYPASS (all ones) or a zero bypass bit
    // From Run-Test/Idle or an Update state to Shift.
    clock(true, false);
    if (ir)
        clock(true, false);
    const unsigned total = post + length + pre;
    if (total == 0) {
        clock(true, false); // Capture to Exit1
        clock(true, false); // to Update
        return;
    }
    clock(false, false); // Select to Capture
    clock(false, false); // Capture to Shift
    for (unsigned i = 0; i < total; ++i) {
        const bool data = i >= post && i - post < length;
        const unsigned bit = i - post;
        const bool tdi = data ? (bit < bufferBits && m_out[bit]) : pad;
        bool tdo;
        if (!m_recording && i + 1 < total && !m_devices.empty()) {
            // Inside Shift with TMS low: the clock is only the shift, done here directly.
            std::uint8_t carry = tdi;
            for (size_t k = m_devices.size(); k-- > 0;) {
                Ring &r = m_devices[k].shift;
                const std::uint8_t out = r.bits[r.head];
                r.bits[r.head] = carry;
                if (++r.head == r.bits.size())
                    r.head = 0;
                carry = out;
            }
            tdo = carry;
        } else {
            tdo = getTDO() != 0;
            clock(i == total - 1, tdi);
        }
        if (data && bit < bufferBits)
            m_in[bit] = tdo;
    }
    clock(true, false); // Exit1 to Update
}

void SimulatedJTAGTarget::scanIR(unsigned length, unsigned count)
{
    for (unsigned c = 0; c < count; ++c)
        shiftScan(true, length);
}

void SimulatedJTAGTarget::scanDR(unsigned length, unsigned count)
{
    for (unsigned c = 0; c < count; ++c)
        shiftScan(false, length);
}

std::vector<bool> SimulatedJTAGTarget::dataRegister(int k, std::uint32_t instruction) const
{
    const std::vector<std::uint8_t> bits = m_devices[k].stored.value(instruction);
    return std::vector<bool>(bits.begin(), bits.end());
}
