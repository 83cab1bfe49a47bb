// An ARM7TDMI or ARM9TDMI core with its EmbeddedICE logic behind a 4-bit TAP: SCAN_N 2,
// RESTART 4, INTEST 0xC, IDCODE 0xE, BYPASS 0xF; scan chain 1 (33 bits on ARM7, 67 on ARM9)
// feeds a debug-state core, scan chain 2 reaches the EmbeddedICE registers (debug control and
// status, the ARM9TDMI's vector catch, the debug channel, two watchpoint units that compare the
// running core's opcode fetches and data accesses); with an ETM given, scan chain 6 (40 bits: the
// value, a 7-bit register number, the write bit) reaches its registers.
//
// The debug-state core runs the agent's fixed repertoire of ARM instructions over the
// simulator's register file with a pipeline model: an instruction fetched at clock t executes
// at t + 2; its memory transfers take the following clocks, during which nothing is fetched
// (ARM9: the last transfer overlaps the next fetch); a load to r15 takes effect one clock
// after its data (ARM7: an internal cycle), flushing what was fetched. A branch flushes too.
// Reading r15 gives the instruction's address + 8, storing it the address + 12. RESTART runs
// an instruction at system speed on the simulator's memory: on the ARM7 the one after the one
// marked by the breakpoint bit; on the ARM9 the one in Decode when the system-speed bit came
// with it or with the instruction fetched behind it (a restart from Thumb state marks the
// branch itself, one from ARM state and a system-speed access the NOP behind the instruction,
// and both run the instruction in Decode). A branch leaves debug state
// and the simulator runs from its target; anything else re-enters debug state. Entering debug
// state in front of the instruction at S sets the fetch address to S + 12 (S + 6 in Thumb
// state, where fetches take the bus halfword their address selects and step by 2; the Thumb
// repertoire is MOV of high registers, BX, STR and LDR of one word and B).
#pragma once

#include "tests/emulated/JtagTap.h"

class EmulatedEtmRegisters;

#include "arm/isa/sim/SimulatorOverRAM.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class EmbeddedIceTarget : public TapDevice
{
public:
    enum Kind { ARM7, ARM9 };
    EmbeddedIceTarget(Kind kind, ARMSimulatorRAM *ram);

    Kind kind() const { return m_kind; }
    SimulatorOverRAM<ARMSimulator> &simulator() { return m_sim; }
    ARMRegisters &registers() { return m_sim.registers(); }

    // Halts the core now (as DBGRQ would) in front of the instruction at the PC.
    void halt();
    // Leaves debug state: the simulator runs from its PC on the following clocks.
    void resume();
    bool inDebugState() const { return m_debug; }
    // The address of the instruction the core stopped in front of.
    std::uint32_t haltAddress() const { return m_haltAddress; }
    // Instructions the running core executes per TCK clock.
    unsigned m_instructionsPerClock = 1;
    // A system-speed access never completes (the core stays out of debug state).
    bool m_stuckSystemSpeed = false;
    // Instructions of scan chain 1 that the debug-state core does not know.
    std::vector<std::string> m_faults;
    std::uint32_t m_idcode = 0x3F0F0F0F;
    std::uint32_t iceRegister(int r) const { return m_ice[r & 31]; }
    // The ETM behind scan chain 6 (not owned); none: the chain is one bit.
    EmulatedEtmRegisters *m_etm = nullptr;
    unsigned systemSpeedRuns() const { return m_systemSpeedRuns; }

protected:
    int drLength(std::uint32_t ir) override;
    void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) override;
    void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) override;
    void updateIR(std::uint32_t ir) override;
    void runTestIdleClock() override;
    void tick() override;
    std::uint32_t resetInstruction() const override { return 0xE; } // IDCODE

private:
    struct Fetched {
        std::uint32_t instruction;
        std::uint32_t address;
        bool marked; // breakpoint bit (ARM7) or system-speed bit (ARM9)
    };
    void coreClock();
    void fetch(bool pcDue);
    void execute(const Fetched &f);
    void executeThumb(const Fetched &f);
    bool thumbState();
    void branchExchange(std::uint32_t target);
    void finishLoad();
    void restart();
    void enterDebug(std::uint32_t address);
    void runSystemSpeed(std::uint32_t instruction, std::uint32_t address);
    void run(unsigned instructions);
    // Whether the watchpoint units stop the core for one bus cycle (driven: the control bits
    // the cycle drives; compared: which of bits 3:0 it gives; busData: its data, false when
    // there is none to compare).
    bool unitsMatch(std::uint32_t address, std::uint32_t driven, std::uint32_t compared,
                    const std::function<bool(std::uint32_t &)> &busData) const;
    // An opcode fetch at the address.
    bool breakpointAt(std::uint32_t address) const;
    // A data access of the running core.
    bool watchpointAt(std::uint32_t address, unsigned size, std::uint32_t value, bool write) const;
    std::uint32_t reg(unsigned r, std::uint32_t address); // r15 reads address + 8
    void setReg(unsigned r, std::uint32_t value);
    std::uint32_t status();
    int chainLength() const;

    Kind m_kind;
    SimulatorOverRAM<ARMSimulator> m_sim;
    ARMSimulatorRAM *m_ram;
    bool m_debug = false;
    bool m_busy = false; // a system-speed access that never ends
    bool m_restartArmed = false;
    std::vector<std::uint8_t> m_chain1Bits; // ARM9: chain 1 as last shifted
    std::uint32_t m_haltAddress = 0;
    unsigned m_chain = 0;
    std::uint32_t m_ice[32] = {};
    int m_iceReadAddress = -1; // chain 2: the register a read request named
    int m_etmReadAddress = -1; // chain 6: the same for the ETM
    // Scan chain 1 as last updated: ARM7 the single bus word, ARM9 both fields.
    std::uint32_t m_instructionBus = 0, m_dataBus = 0;
    bool m_markBit = false;
    // The debug-state pipeline.
    std::deque<Fetched> m_pipe;
    std::uint32_t m_fetchAddress = 0;
    unsigned m_stall = 0;         // transfer clocks still to come without a fetch
    bool m_overlapLast = false;   // ARM9: the last transfer clock also fetches
    std::vector<std::uint32_t> m_writes; // words the executing instruction stores, in order
    unsigned m_reads = 0;         // words it still loads
    std::vector<std::uint32_t> m_loaded;
    std::uint32_t m_loadMask = 0, m_loadBase = 0;
    bool m_internalCycle = false; // ARM7: a load's internal cycle is due
    bool m_pcLoadPending = false;
    std::uint32_t m_pcLoad = 0;
    bool m_presenting = false; // a write's data is on the bus
    std::uint32_t m_presented = 0;
    unsigned m_systemSpeedRuns = 0;
};
