// A JTAG chain of our own, pin by pin: a configurable series of IEEE 1149.1 TAP controllers
// (instruction register with its capture bits, IDCODE, BYPASS and plain data registers) behind
// the probe primitives of TargetJTAGInterface, with every TCK cycle recorded. It stands in for a
// probe and a board where no hardware is at hand: tests, benchmarks and the command line.
#pragma once

#include "target/TargetJTAGInterface.h"

#include <QList>
#include <QMap>

#include <cstdint>
#include <vector>

class SimulatedJTAGTarget final : public TargetJTAGInterface
{
public:
    // The sixteen controller states in the standard's own terms.
    enum TapState {
        TestLogicReset, RunTestIdle, SelectDRScan, CaptureDR, ShiftDR, Exit1DR, PauseDR, Exit2DR,
        UpdateDR, SelectIRScan, CaptureIR, ShiftIR, Exit1IR, PauseIR, Exit2IR, UpdateIR
    };

    struct Device
    {
        unsigned irLength = 4;         // 1 to 32
        std::uint32_t irCapture = 0x1; // loaded in Capture-IR, bit 0 first out
        std::uint32_t idcode = 0;      // 0: no IDCODE register; BYPASS is selected after reset
        std::uint32_t idcodeInstruction = 0xe;
        // Further instructions selecting a plain data register of the given length (1 to
        // 4096): it captures what its last Update-DR stored, zeros at first.
        QMap<std::uint32_t, unsigned> dataRegisters;
    };

    struct Cycle
    {
        bool tms;
        bool tdi;
        bool tdo; // as sampled before the clock's rising edge
    };

    // devices[0] is the device nearest TDO, as probeJTAGDevices numbers them.
    explicit SimulatedJTAGTarget(const QList<Device> &devices);

    void selectDevice(unsigned irPre, unsigned irPost, unsigned drPre, unsigned drPost) override;
    unsigned getTargetInterfaceMaxScanChainBits() override;
    void packScanChain(unsigned data, unsigned lsb, unsigned msb) override;
    unsigned unpackScanChain(unsigned lsb, unsigned msb) override;
    void fillScanChain(bool value, unsigned lsb, unsigned msb) override;
    void scanIR(unsigned length, unsigned count) override;
    void scanDR(unsigned length, unsigned count) override;
    void setTMS(unsigned v) override;
    void setTDI(unsigned v) override;
    unsigned getTDO() override;
    void cycleTCK() override;
    using TargetJTAGInterface::cycleTCK;
    bool supportsDeviceType(DeviceType type) override;
    void claimTAP() override;
    void releaseTAP() override;

    // The state every controller of the chain is in (they share TMS and TCK).
    TapState tapState() const { return m_state; }
    static TapState nextState(TapState state, bool tms);

    // The cycles since the last clearCycles(), when recording (on at first).
    const std::vector<Cycle> &cycles() const { return m_cycles; }
    void clearCycles() { m_cycles.clear(); }
    void setRecording(bool on) { m_recording = on; }

    // The instruction device k holds, and what a plain data register holds (bit 0 first).
    std::uint32_t instruction(int k) const { return m_devices[k].instruction; }
    std::vector<bool> dataRegister(int k, std::uint32_t instruction) const;
    int claimDepth() const { return m_claims; }

private:
    struct Ring
    {
        std::vector<std::uint8_t> bits;
        unsigned head = 0;
        void load(const std::vector<std::uint8_t> &value)
        {
            bits = value;
            head = 0;
        }
        std::vector<std::uint8_t> value() const;
    };
    struct DeviceState
    {
        Device config;
        std::uint32_t instruction = 0;
        QMap<std::uint32_t, std::vector<std::uint8_t>> stored;
        Ring shift;
    };

    void resetInstructions();
    void capture(bool ir);
    void update(bool ir);
    void clock(bool tms, bool tdi);
    void shiftScan(bool ir, unsigned length);

    std::vector<DeviceState> m_devices;
    TapState m_state = TestLogicReset;
    bool m_tms = false;
    bool m_tdi = false;
    bool m_recording = true;
    int m_claims = 0;
    std::vector<Cycle> m_cycles;
    std::vector<std::uint8_t> m_out;
    std::vector<std::uint8_t> m_in;
    unsigned m_irPre = 0, m_irPost = 0, m_drPre = 0, m_drPost = 0;
};
