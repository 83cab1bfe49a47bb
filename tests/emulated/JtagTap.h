// An IEEE 1149.1 TAP controller and a chain of devices on one TMS/TCK, TDI through the devices
// to TDO. Devices are listed from TDO: device 0 is nearest TDO (the "after" side of a target).
#pragma once

#include "tests/emulated/PinPeer.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class TapState {
    TestLogicReset, RunTestIdle,
    SelectDR, CaptureDR, ShiftDR, Exit1DR, PauseDR, Exit2DR, UpdateDR,
    SelectIR, CaptureIR, ShiftIR, Exit1IR, PauseIR, Exit2IR, UpdateIR,
};

TapState nextTapState(TapState s, int tms);
const char *tapStateName(TapState s);

// One device's TAP: the state machine, its instruction register and the data register the
// instruction selects. A device derives and says what its registers hold.
class TapDevice
{
public:
    explicit TapDevice(int irLength) : m_irLength(irLength) {}
    virtual ~TapDevice() = default;

    int irLength() const { return m_irLength; }
    std::uint32_t instruction() const { return m_ir; }
    TapState state() const { return m_state; }

    void fallingEdge();
    void risingEdge(int tms, int tdi);
    int tdo() const { return m_tdo; }
    void reset(); // nTRST

protected:
    // The register an instruction selects: its length and the bits Capture-DR loads (bit i at
    // position i, position 0 nearest TDO); Update-DR hands the shifted bits back.
    virtual int drLength(std::uint32_t ir) { (void)ir; return 1; }
    virtual void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) { (void)ir; (void)bits; }
    virtual void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) { (void)ir; (void)bits; }
    virtual void updateIR(std::uint32_t ir) { (void)ir; }
    // A rising edge whose next state is Run-Test/Idle.
    virtual void runTestIdleClock() {}
    // Any rising edge, after the state change (a running core advances).
    virtual void tick() {}
    virtual std::uint32_t resetInstruction() const { return (1u << m_irLength) - 1; }

    std::vector<std::uint8_t> m_dr;

private:
    int m_irLength;
    TapState m_state = TapState::TestLogicReset;
    std::uint32_t m_ir = (1u << m_irLength) - 1;
    std::uint32_t m_irShift = 0;
    int m_tdo = 0;
    bool m_resetDone = false;
};

// A device with only BYPASS (any instruction): one data bit.
class BypassDevice : public TapDevice
{
public:
    explicit BypassDevice(int irLength) : TapDevice(irLength) {}
};

// How RTCK answers: following TCK, stuck high or stuck low.
enum class RtckMode { Follows, StuckHigh, StuckLow };

class JtagChain : public PinPeer
{
public:
    // Devices from TDO to TDI; not owned.
    explicit JtagChain(std::vector<TapDevice *> devices) : m_devices(std::move(devices)) {}

    void setTDI(int level) override { m_tdi = level ? 1 : 0; }
    void setTMS(int level) override { m_tms = level ? 1 : 0; }
    void fallingEdge() override;
    void risingEdge() override;
    int tdo() override;
    int rtck() override;
    void setNTRST(int level) override;

    RtckMode m_rtck = RtckMode::Follows;
    std::uint64_t clocks() const { return m_clocks; }
    const std::vector<TapDevice *> &devices() const { return m_devices; }

private:
    std::vector<TapDevice *> m_devices;
    int m_tdi = 0, m_tms = 0, m_tck = 0;
    std::uint64_t m_clocks = 0;
};
