// An ADIv5 debug access port: the debug port registers (IDCODE/ABORT, CTRL/STAT, SELECT,
// RDBUFF) and a MEM-AP (CSW, TAR with auto-increment wrapping at the access port's page: 4 KiB
// as on the Cortex-M3's AHB-AP unless a test sets another, DRW byte lanes,
// BD0-3, CFG, BASE, IDR), with further MEM-APs in front of other buses when a test adds them, reached as a JTAG-DP (a TAP device) or through an SWJ-DP pin peer
// that switches between JTAG and SWD. Behind the MEM-AP a Cortex-M3 system: the simulator's
// memory, the debug block (DHCSR, DCRSR, DCRDR, DEMCR with the HardFault and reset vector
// catches, DFSR, AIRCR reset, CPUID), FPB, a DWT (cycle counter, four comparators on the
// instruction address or on the core's data accesses, comparator 1 also on a data value) and
// the ROM table at 0xE00FF000, with the core running one instruction per clock while it is not
// halted.
#pragma once

#include "tests/emulated/JtagTap.h"

#include "arm/isa/sim/SimulatorOverRAM.h"

#include <cstdint>
#include <deque>
#include <vector>

class MemoryBus
{
public:
    virtual ~MemoryBus() = default;
    // size 1, 2 or 4 at an address aligned to it; false for a bus error.
    virtual bool read(std::uint32_t address, unsigned size, std::uint32_t &value) = 0;
    virtual bool write(std::uint32_t address, unsigned size, std::uint32_t value) = 0;
    virtual void tick() {}
};

class CortexMSystem : public MemoryBus
{
public:
    explicit CortexMSystem(ARMSimulatorRAM *ram);
    SimulatorOverRAM<CM3Simulator> &simulator() { return m_sim; }
    ARMRegisters &registers() { return m_sim.registers(); }

    // Resets the core from the vector table and lets it run.
    void resetAndRun();
    bool halted() const { return m_halted; }
    bool read(std::uint32_t address, unsigned size, std::uint32_t &value) override;
    bool write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    void tick() override;

    // Reads of DHCSR that show S_REGRDY clear after each DCRSR write.
    unsigned m_regReadyAfterReads = 0;
    // Accesses in [m_errorStart, m_errorEnd) are bus errors.
    std::uint32_t m_errorStart = 0x40000000u, m_errorEnd = 0x40001000u;
    unsigned m_instructionsPerClock = 1;

    static constexpr std::uint32_t DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u,
                                   DCRDR = 0xE000EDF8u, DEMCR = 0xE000EDFCu,
                                   CPUID = 0xE000ED00u, AIRCR = 0xE000ED0Cu,
                                   DFSR = 0xE000ED30u, FP_CTRL = 0xE0002000u,
                                   ROM_TABLE = 0xE00FF000u;

private:
    std::uint32_t readWord(std::uint32_t address, bool &ok);
    void writeWord(std::uint32_t address, std::uint32_t value, bool &ok);
    std::uint32_t coreRegister(unsigned n);
    void setCoreRegister(unsigned n, std::uint32_t value);
    void halt(std::uint32_t reason);
    bool fpbMatch(std::uint32_t address) const;

    ARMSimulatorRAM *m_ram;
    SimulatorOverRAM<CM3Simulator> m_sim;
    bool m_halted = false, m_debugEnabled = false, m_maskInts = false;
    std::uint32_t m_dcrdr = 0, m_demcr = 0, m_dfsr = 0;
    unsigned m_regReadyCountdown = 0;
    std::uint32_t m_fpCtrl = 0x260; // NUM_CODE 6, NUM_LIT 2
    // DWT: control, the cycle counter (one per instruction here) and four comparators.
    std::uint32_t m_dwtCtrl = 4u << 28, m_cyccnt = 0;
    std::uint32_t m_dwtComp[4] = {}, m_dwtMask[4] = {}, m_dwtFunction[4] = {};
    bool dwtPcMatch(std::uint32_t address);
    bool dwtAddressHit(unsigned n, std::uint32_t address, unsigned size) const;
    void dwtDataAccess(std::uint32_t address, unsigned size, std::uint32_t value, bool write);
    // The core's data accesses reach dwtDataAccess while a comparator watches them.
    void watchDataAccesses();
    bool m_dataMatched = false; // a data comparator matched in the instruction being run
    std::uint32_t m_fpComp[8] = {};
    bool m_stepping = false;
};

class AdiDap
{
public:
    enum Ack { Ok, Wait, Fault };
    explicit AdiDap(MemoryBus *bus) : m_bus(bus) {}

    // One transfer; for a read, value receives the register's value at once (the ports
    // decide what reaches the wire when).
    Ack transfer(bool ap, bool read, unsigned address, std::uint32_t &value);
    // The same without the injected WAIT and FAULT answers (a write already acknowledged).
    Ack perform(bool ap, bool read, unsigned address, std::uint32_t &value);
    // ABORT: DAPABORT ends a stalled transfer (no more WAIT answers); the clear bits clear
    // the sticky flags.
    void abort(std::uint32_t value);
    // A transfer answered WAIT: with overrun detection on, that is an overrun (STICKYORUN).
    void answeredWait();

    std::uint32_t ctrlStat() const { return m_ctrlStat; }
    std::uint32_t rdbuff() const { return m_rdbuff; }
    std::uint32_t select() const { return m_select; }
    void setRdbuff(std::uint32_t v) { m_rdbuff = v; }
    MemoryBus *bus() { return m_bus; }
    // Puts another bus behind access port 0.
    void setBus(MemoryBus *bus) { m_bus = bus; }

    bool m_swd = false;          // CTRL/STAT sticky bits are then cleared only through ABORT
    unsigned m_waitAnswers = 0;  // the next transfers answer WAIT
    int m_waitAfter = -1;        // JTAG-DP: the transfer this many scans on answers WAIT once
    unsigned m_faultAnswers = 0; // the next transfers answer FAULT (SWD)
    unsigned m_aborts = 0;
    unsigned m_tarWrites = 0, m_cswWrites = 0, m_rdbuffReads = 0;
    std::uint32_t m_idcode = 0x2BA01477u; // the SW-DP's DPIDR
    std::uint32_t m_apIdr = 0x24770011u;
    std::uint32_t m_apBase = 0xE00FF003u; // BASE: the ROM table
    // The block TAR's auto-increment stays inside (a power of two): the Cortex-M3's AHB-AP
    // increments the low 12 bits; 1 KiB is the least the debug interface architecture allows.
    std::uint32_t m_tarPage = 0x1000u;

    // Adds the next access port (1, 2, ...) with its own CSW and TAR (auto-incrementing inside
    // page bytes) in front of bus. Every number past the last one reads as no access port (IDR 0).
    void addAccessPort(std::uint32_t idr, MemoryBus *bus, std::uint32_t base = 0xFFFFFFFFu,
                       std::uint32_t page = 0x400u);
    // The access port of the last AP transfer (SELECT's APSEL).
    unsigned lastAccessPort() const { return m_lastAccessPort; }

private:
    bool apAccess(bool read, unsigned reg, std::uint32_t &value);
    bool portAccess(bool read, unsigned reg, std::uint32_t &value);
    bool drw(bool read, std::uint32_t address, std::uint32_t &value);

    // The state of one access port; access port 0's is the members below.
    struct Port {
        MemoryBus *bus;
        std::uint32_t idr, base, page, csw = 0x23000052u, tar = 0;
    };
    std::vector<Port> m_otherPorts;
    unsigned m_lastAccessPort = 0;

    MemoryBus *m_bus;
    std::uint32_t m_ctrlStat = 0, m_select = 0, m_rdbuff = 0;
    std::uint32_t m_csw = 0x23000052u, m_tar = 0;
};

// A JTAG-DP: IR 4 bits, ABORT 8, DPACC 0xA, APACC 0xB (35 bits: RnW, A[3:2], 32 data;
// out: 3 acknowledge bits, OK/FAULT 010, WAIT 001, then the previous transfer's result),
// IDCODE 0xE, BYPASS 0xF.
class JtagDpTap : public TapDevice
{
public:
    explicit JtagDpTap(AdiDap *dap) : TapDevice(4), m_dap(dap) {}
    std::uint32_t m_idcode = 0x4BA00477u;

protected:
    int drLength(std::uint32_t ir) override;
    void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) override;
    void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) override;
    void tick() override { m_dap->bus()->tick(); }
    std::uint32_t resetInstruction() const override { return 0xE; }

private:
    AdiDap *m_dap;
    std::uint32_t m_result = 0;
    bool m_ignoreUpdate = false;
};

// An SWJ-DP on the pins: a JTAG-DP while in JTAG mode; the TMS selection sequences (0xE79E
// to SWD, 0xE73C to JTAG, each after 50 ones) switch it. In SWD mode TMS high means the host
// drives SWDIO (the TDI level; TDO then reads it back), TMS low that the target does.
class SwjDpTarget : public PinPeer
{
public:
    explicit SwjDpTarget(MemoryBus *bus);
    AdiDap &dap() { return m_dap; }
    JtagChain &chain() { return m_chain; }
    bool swdMode() const { return m_swdMode; }
    unsigned protocolErrors() const { return m_protocolErrors; }

    void setTDI(int level) override;
    void setTMS(int level) override;
    void fallingEdge() override;
    void risingEdge() override;
    int tdo() override;
    void setNTRST(int level) override;

private:
    void swdClock(int bit);
    void startResponse();

    AdiDap m_dap;
    JtagDpTap m_tap;
    JtagChain m_chain;
    int m_tdi = 0, m_tms = 0;
    bool m_swdMode = false;
    std::deque<int> m_tmsHistory;
    // SWD line state.
    enum Phase { Idle, Request, Response } m_phase = Idle;
    bool m_lineReset = false; // a line reset has been seen since selecting SWD
    unsigned m_ones = 0;
    unsigned m_requestBits = 0, m_request = 0;
    unsigned m_count = 0;
    AdiDap::Ack m_ack = AdiDap::Ok;
    bool m_read = false, m_ap = false;
    unsigned m_address = 0;
    std::uint32_t m_data = 0, m_writeData = 0;
    int m_out = 1; // what the target drives (a released line reads 1)
    unsigned m_protocolErrors = 0;
};
