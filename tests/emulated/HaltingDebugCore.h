// A core with ARMv6/ARMv7 halting debug as its debug logic sees it: the classic-core simulator
// over the RAM model, halted in debug state or running a number of instructions per clock. In
// debug state it executes the instructions the debugger feeds it: the simulator runs them on the
// register file and memory; the debug-state core itself answers what a debug-state core does
// differently - reads of the PC give the halt address + 8 (+ 4 in Thumb state), MOV pc, r0 sets
// the restart address, MSR writes the whole CPSR even in User mode, LDC/STC p14, c5 move words
// between memory and the data transfer registers, ISB and DSB do nothing. The data transfer
// registers are the simulator's own channel (rDTR host to core, wDTR core to host). While
// running it stops at the breakpoint register pairs, at a BKPT instruction, on a halt request,
// after an instruction whose data access a watchpoint register pair matches (asynchronously, as
// the ARM1136 and Cortex-A8 do: the access is made and the core halts in front of the next
// instruction) and on the entry of an exception whose vector the vector catch register holds
// (in front of the vector's instruction).
#pragma once

#include "arm/isa/sim/SimulatorOverRAM.h"

#include <cstdint>
#include <string>
#include <vector>

class HaltingDebugCore
{
public:
    // Method-of-entry codes.
    enum : unsigned { MOEHaltRequest = 0, MOEBreakpoint = 1, MOEWatchpoint = 2, MOEBkpt = 3, MOEVectorCatch = 5 };

    HaltingDebugCore(ARMSimulatorRAM *ram, ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType core);

    SimulatorOverRAM<ARMSimulator> &simulator() { return m_sim; }
    ARMRegisters &registers() { return m_sim.registers(); }

    bool halted() const { return m_halted; }
    // Enters debug state in front of the instruction at the PC.
    void halt(unsigned moe);
    // Leaves debug state: the core runs from the restart address.
    void restart();
    // While running: up to this many instructions, stopping where the debug logic says.
    void run(unsigned instructions);
    // In debug state: executes one instruction; false when it aborted (the sticky abort flag
    // is then set and the registers are as before).
    bool execute(std::uint32_t instruction);

    // The data transfer registers.
    bool wdtrFull() const { return m_sim.m_txFull; }
    bool rdtrFull() const { return m_sim.m_rxFull; }
    std::uint32_t takeWDTR();
    std::uint32_t peekWDTR() const { return m_sim.m_txData; }
    void putRDTR(std::uint32_t value);

    std::uint32_t haltAddress() const { return m_pc; }
    unsigned moe() const { return m_moe; }
    bool restarted() const { return m_restarted; }
    // A restart was asked for that has not happened (the restarted flag reads 0).
    void restartPending() { m_restarted = false; }

    // The breakpoint register pairs.
    std::uint32_t m_bvr[16] = {}, m_bcr[16] = {}, m_wvr[16] = {}, m_wcr[16] = {};
    std::uint32_t m_vcr = 0;
    bool m_stickyAbort = false;
    // Instructions the running core executes per run call that the debug logic makes.
    unsigned m_instructionsPerClock = 4;
    // Debug-state instructions the core does not know how to run, with the reason.
    std::vector<std::string> m_faults;
    unsigned m_executed = 0;
    // Every instruction executed in debug state, while logging.
    bool m_logging = false;
    std::vector<std::uint32_t> m_log;

private:
    bool breakpointAt(std::uint32_t pc) const;
    // Whether a watchpoint pair matches a data access of size bytes at address.
    bool watchpointMatches(std::uint32_t address, unsigned size, bool write) const;

    SimulatorOverRAM<ARMSimulator> m_sim;
    ARMSimulatorRAM *m_ram;
    bool m_halted = false;
    bool m_restarted = true;
    std::uint32_t m_pc = 0;
    unsigned m_moe = 0;
};
