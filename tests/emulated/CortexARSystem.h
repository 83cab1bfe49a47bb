// A Cortex-A8 system behind the MEM-AP of the emulated DAP: 1 MiB of RAM at 0, a ROM table at
// 0xE00FF000 whose one entry leads to the core's ARMv7 debug component at 0x80010000, and the
// halting-debug core running one or more instructions per clock while it is not halted.
//
// The debug component: DIDR, VCR, DTRRX, ITR, DSCR (HALTED, RESTARTED, MOE, sticky aborts,
// ITRen, HDBGen, the DCC access mode, InstrCompl_l, TXfull, RXfull and their latched copies),
// DTRTX, DRCR (halt and
// restart requests, clear sticky aborts), the breakpoint and watchpoint pairs, PRCR/PRSR and
// the software lock (LSR/LAR; locked at reset; it stops software's writes, not those of a
// debugger, which reaches the component at its debug address), and its CoreSight
// identification. In non-blocking and stall mode an ITR write runs the
// instruction at once; in fast mode it is held and runs on each DTRRX write and DTRTX read.
#pragma once

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/HaltingDebugCore.h"

#include <cstdint>
#include <vector>

class CortexARSystem : public MemoryBus
{
public:
    static constexpr std::uint32_t kDebugBase = 0x80010000u, kRomTable = 0xE00FF000u;

    explicit CortexARSystem(ARMSimulatorRAM *ram);

    HaltingDebugCore &core() { return m_core; }
    ARMRegisters &registers() { return m_core.registers(); }
    std::uint32_t dscr() const;
    bool locked() const { return m_locked; }

    bool read(std::uint32_t address, unsigned size, std::uint32_t &value) override;
    bool write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    void tick() override;

    // 6 breakpoint pairs, 2 watchpoint pairs, v7 debug without the extended interface,
    // PCSR implemented, r3p2.
    std::uint32_t m_didr = 0x15142032u;
    // Every write to the debug component as (register index, value).
    std::vector<std::pair<unsigned, std::uint32_t>> m_debugWrites;
    unsigned m_instructionsPerClock = 4;

private:
    bool debugRead(unsigned index, std::uint32_t &value);
    void debugWrite(unsigned index, std::uint32_t value);
    void runHeld();

    ARMSimulatorRAM *m_ram;
    HaltingDebugCore m_core;
    std::uint32_t m_control = 0; // DSCR bits 13, 14, 21:20
    std::uint32_t m_itr = 0;
    bool m_itrHeld = false;
    bool m_locked = true;
    bool m_poweredDownRequest = false;
};
