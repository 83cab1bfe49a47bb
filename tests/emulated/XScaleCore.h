// An XScale core behind its debug TAP (5- or 7-bit IR): SELDCSR 0x09 (36 bits: bit 1 holds the
// core in reset, bit 2 requests an external debug break, bits 34:3 the DCSR), LDIC 0x07 (33-bit
// scans that load or invalidate lines of the mini instruction cache), DBGTX 0x10 (36 bits: bit 0
// TX valid, 34:3 the word) and DBGRX 0x02 (35 bits: bit 0 captures RX full; bit 1 the high-speed
// flag, 33:2 the word, bit 34 writes it), IDCODE 0x1E (0x7E with 7 bits).
//
// The core is the classic simulator, which runs the debug handler from the mini instruction
// cache and the program from the board's RAM, a few instructions on every TCK clock. Fetches
// find the cache's lines first; data always reaches RAM. The debug unit: DCSR in CP14 c10
// (halt mode and the vector traps written from JTAG only, the global enable and the method of
// entry from software only), TX CP14 c8, RX CP14 c9, TXRXCTRL CP14 c14 (31 RX full, 30 overrun,
// 29 the RX word's high-speed flag, 28 TX full), IBCR0/IBCR1 CP15 c14 c8/c9, DBR0/DBR1 c14
// c0/c3, DBCON c14 c4.
//
// Debug entry (in halt mode: reset trap, vector traps, external break; with the global enable
// also IBCR, DBR and BKPT) keeps every register as it was: the interrupted PC and CPSR go to the
// core's saved-state registers (CP14 c15 c0 and c15 c1, readable and writable by the handler),
// the core enters System mode with IRQ and FIQ masked, in ARM state, at the reset vector (0, or
// 0xFFFF0000 with high vectors) and the method of entry is in DCSR bits 4:2 (0 reset, 1 IBCR,
// 2 DBR, 3 BKPT, 4 external break, 5 vector trap). A write of CP14 c15 c2 leaves debug state
// with the saved PC and CPSR. Traps and breakpoints do not fire in debug state.
#pragma once

#include "tests/emulated/JtagTap.h"

#include "arm/isa/sim/ARMSimulator.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class XScaleCore : public TapDevice
{
public:
    XScaleCore(int irLength, ARMSimulatorRAM *ram);
    ~XScaleCore() override;

    ARMRegisters &registers() { return m_file; }
    ARMSimulator &simulator();
    ARMSimulatorRAM &ram() { return *m_ram; }

    // The system reset line (low: the core is held in reset; the rising edge resets it unless
    // SELDCSR holds it).
    void setNSRST(int level);
    bool inDebugState() const { return m_debug; }
    bool heldInReset() const { return m_held || m_nsrstLow; }
    std::uint32_t dcsr() const { return m_dcsr; }
    std::uint32_t savedPC() const { return m_savedPC; }
    std::uint32_t savedCPSR() const { return m_savedCPSR; }
    // IBCR0, IBCR1, DBR0, DBR1, DBCON as the handler last wrote them.
    std::uint32_t debugRegister(int n) const { return m_breakRegisters[n]; }
    // The mini instruction cache's word at address, when a line holds it.
    bool cachedWord(std::uint32_t address, std::uint32_t &word) const;
    unsigned linesLoaded() const { return m_linesLoaded; }
    unsigned debugEntries() const { return m_entries; }

    // Instructions per TCK clock while the core runs.
    unsigned m_instructionsPerClock = 8;
    std::uint32_t m_idcode = 0x29265013;
    // What the model met that a real core would not have taken well: lost channel words,
    // parity errors, unknown cache commands, instructions the simulator lacks.
    std::vector<std::string> m_faults;

    // For the simulator: the core's own accesses.
    bool fetch(std::uint32_t address, unsigned size, std::uint32_t &unit);
    std::uint32_t load(std::uint32_t address, unsigned size);
    void store(std::uint32_t address, std::uint32_t value, unsigned size);
    bool coprocessorRead(unsigned coproc, unsigned CRn, unsigned CRm, std::uint32_t &value);
    bool coprocessorWrite(unsigned coproc, unsigned CRn, unsigned CRm, std::uint32_t value);

protected:
    int drLength(std::uint32_t ir) override;
    void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) override;
    void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) override;
    void tick() override;
    std::uint32_t resetInstruction() const override { return idcodeInstruction(); }

private:
    class Core;
    std::uint32_t idcodeInstruction() const { return 0x7Eu & ((1u << irLength()) - 1); }
    void resetCore();
    void runOne();
    void enterDebug(unsigned methodOfEntry, std::uint32_t resumeAt);
    void leaveDebug();
    void dataWatch(std::uint32_t address, unsigned size, bool write);

    ARMRegisters m_file;
    ARMSimulatorRAM *m_ram;
    std::unique_ptr<Core> m_core;
    std::map<std::uint32_t, std::array<std::uint32_t, 8>> m_lines; // by address >> 5
    unsigned m_linesLoaded = 0;
    // A line load in progress: its address and the words still to come.
    std::uint32_t m_loadAddress = 0;
    unsigned m_loadWordsLeft = 0;
    std::array<std::uint32_t, 8> m_loading{};

    std::uint32_t m_dcsr = 0;
    bool m_held = false;
    bool m_nsrstLow = false;
    bool m_resetPending = false;
    bool m_breakRequest = false;
    bool m_debug = false;
    bool m_leavePending = false;
    bool m_dataHit = false;
    std::uint32_t m_savedPC = 0, m_savedCPSR = 0;
    std::uint32_t m_breakRegisters[5] = {};
    unsigned m_entries = 0;

    std::uint32_t m_tx = 0, m_rx = 0;
    bool m_txFull = false, m_rxFull = false, m_rxHighSpeed = false, m_overrun = false;
};

// A JTAG chain that also carries the system reset line to an XScale core on it.
class XScaleChain : public JtagChain
{
public:
    XScaleChain(std::vector<TapDevice *> devices, XScaleCore *core) : JtagChain(std::move(devices)), m_core(core) {}
    void setNSRST(int level) override { m_core->setNSRST(level); }

private:
    XScaleCore *m_core;
};
