/*
 * Simulates JTAG devices one clock edge at a time. On a falling edge the shifting devices present
 * their lowest bit on TDO; on the rising edge each takes in its neighbour's bit and steps its
 * state machine. Capture and shift act on the state before the rising edge, update, reset and idle
 * on the state after it. Derived devices supply register lengths and contents through the virtual
 * hooks that risingEdge calls.
 */
#include "tests/emulated/JtagTap.h"

TapState nextTapState(TapState s, int tms)
{
    using S = TapState;
    // Five clocks with TMS at 1 reach Test-Logic-Reset from any state.
    switch (s) {
    case S::TestLogicReset: return tms ? S::TestLogicReset : S::RunTestIdle;
    case S::RunTestIdle: return tms ? S::SelectDR : S::RunTestIdle;
    case S::SelectDR: return tms ? S::SelectIR : S::CaptureDR;
    case S::CaptureDR: return tms ? S::Exit1DR : S::ShiftDR;
    case S::ShiftDR: return tms ? S::Exit1DR : S::ShiftDR;
    case S::Exit1DR: return tms ? S::UpdateDR : S::PauseDR;
    case S::PauseDR: return tms ? S::Exit2DR : S::PauseDR;
    case S::Exit2DR: return tms ? S::UpdateDR : S::ShiftDR;
    case S::UpdateDR: return tms ? S::SelectDR : S::RunTestIdle;
    case S::SelectIR: return tms ? S::TestLogicReset : S::CaptureIR;
    case S::CaptureIR: return tms ? S::Exit1IR : S::ShiftIR;
    case S::ShiftIR: return tms ? S::Exit1IR : S::ShiftIR;
    case S::Exit1IR: return tms ? S::UpdateIR : S::PauseIR;
    case S::PauseIR: return tms ? S::Exit2IR : S::PauseIR;
    case S::Exit2IR: return tms ? S::UpdateIR : S::ShiftIR;
    case S::UpdateIR: return tms ? S::SelectDR : S::RunTestIdle;
    }
    return S::TestLogicReset;
}

const char *tapStateName(TapState s)
{
    // Indexed by the enumerator's value, so the order must match TapState.
    static const char *const names[] = {
        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR", "Shift-DR",
        "Exit1-DR", "Pause-DR", "Exit2-DR", "Update-DR", "Select-IR-Scan", "Capture-IR",
        "Shift-IR", "Exit1-IR", "Pause-IR", "Exit2-IR", "Update-IR"};
    return names[int(s)];
}

void TapDevice::fallingEdge()
{
    // TDO changes on the falling edge while shifting.
    if (m_state == TapState::ShiftDR)
        m_tdo = m_dr.empty() ? 0 : m_dr[0];
    else if (m_state == TapState::ShiftIR)
        m_tdo = int(m_irShift & 1);
}

void TapDevice::risingEdge(int tms, int tdi)
{
    // The old state decides what is captured or shifted. The edge from Capture to Shift does not
    // shift, but the one from Shift to Exit1 does, so n bits take n clocks.
    const TapState s = m_state;
    switch (s) {
    case TapState::CaptureDR:
        // Sized anew at each capture for the current instruction, with zeros where captureDR sets
        // nothing.
        m_dr.assign(std::size_t(drLength(m_ir)), 0);
        captureDR(m_ir, m_dr);
        break;
    case TapState::ShiftDR:
        if (!m_dr.empty()) {
            m_dr.erase(m_dr.begin());
            m_dr.push_back(std::uint8_t(tdi));
        }
        break;
    case TapState::CaptureIR:
        m_irShift = 0x1; // the two lowest bits capture 01, the rest 0
        break;
    case TapState::ShiftIR:
        // TDI enters at the top: with a length of 4 it lands in bit 3, and after four clocks the
        // first bit sent is in bit 0.
        m_irShift = (m_irShift >> 1) | (std::uint32_t(tdi) << (m_irLength - 1));
        break;
    default:
        break;
    }
    m_state = nextTapState(s, tms);
    // Runs after m_state has changed, so the hooks see the new state.
    switch (m_state) {
    case TapState::UpdateDR:
        updateDR(m_ir, m_dr);
        break;
    case TapState::UpdateIR:
        m_ir = m_irShift & ((1u << m_irLength) - 1);
        updateIR(m_ir);
        break;
    case TapState::TestLogicReset:
        m_ir = resetInstruction();
        break;
    case TapState::RunTestIdle:
        runTestIdleClock();
        break;
    default:
        break;
    }
    tick();
}

void TapDevice::reset()
{
    // Takes effect without a clock, and calls neither updateIR nor tick.
    m_state = TapState::TestLogicReset;
    m_ir = resetInstruction();
}

void JtagChain::fallingEdge()
{
    m_tck = 0;
    for (TapDevice *d : m_devices)
        d->fallingEdge();
}

void JtagChain::risingEdge()
{
    m_tck = 1;
    ++m_clocks;
    // Each device samples what the device on its TDI side presented at the falling edge.
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        // tdo() changes only on the falling edge, so updating the devices in index order cannot
        // pass a bit through two of them in one clock.
        const int in = i + 1 < m_devices.size() ? m_devices[i + 1]->tdo() : m_tdi;
        m_devices[i]->risingEdge(m_tms, in);
    }
}

int JtagChain::tdo() { return m_devices.empty() ? m_tdi : m_devices[0]->tdo(); }

int JtagChain::rtck()
{
    switch (m_rtck) {
    case RtckMode::Follows: return m_tck;
    case RtckMode::StuckHigh: return 1;
    case RtckMode::StuckLow: return 0;
    }
    return 0;
}

void JtagChain::setNTRST(int level)
{
    // nTRST is active low; releasing it changes nothing.
    if (!level)
        for (TapDevice *d : m_devices)
            d->reset();
}
