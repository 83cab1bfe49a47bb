// An ARM11 debug TAP over the halting-debug core: a 5-bit instruction register (EXTEST 0x00,
// SCAN_N 0x02, RESTART 0x04, HALT 0x08, INTEST 0x0C, ITRSEL 0x1D, IDCODE 0x1E, BYPASS 0x1F) and
// the scan chains 0 (DIDR, 40 bits), 1 (DSCR, 32), 5 (the data transfer registers, 34: data,
// Ready, the channel handshake), 6 (ETM, 40), 7 (the debug registers by number, 40) and the
// 33-bit ITR (instruction, InstCompl).
//
// The instruction in the ITR runs when the TAP passes through Run-Test/Idle right after an
// Update-DR of the ITR, or of scan chain 5 whose capture showed Ready (nothing runs otherwise).
// With the core halted, a chain 5 EXTEST update enters rDTR only on its way to Run-Test/Idle;
// with the core running it enters rDTR when that was empty. A chain 5 INTEST capture takes
// wDTR's word. In debug state a chain 5 capture's Ready (bit 32) is InstrCompl; an INTEST
// capture's bit 33 says a word came from wDTR. SCAN_N captures b10000; a chain 7 capture gives
// Ready, the data of the last request (the value read, or the value written) and its register
// number. RESTART takes effect in Run-Test/Idle; HALT at once.
#pragma once

#include "tests/emulated/HaltingDebugCore.h"
#include "tests/emulated/JtagTap.h"

#include <cstdint>
#include <set>
#include <vector>

class Arm11Tap : public TapDevice
{
public:
    explicit Arm11Tap(ARMSimulatorRAM *ram);

    HaltingDebugCore &core() { return m_core; }
    ARMRegisters &registers() { return m_core.registers(); }
    std::uint32_t dscr() const;

    std::uint32_t m_idcode = 0x07B36F0Fu;
    // 6 breakpoint pairs, 2 watchpoint pairs, v6 debug, PCSR not implemented, r0p2.
    std::uint32_t m_didr = 0x15110002u;
    // The next this many captures of the ITR and of chain 5 show the core busy.
    unsigned m_busyCaptures = 0;
    // The core never completes an instruction nor restarts (a dead or unpowered core).
    bool m_dead = false;
    // The core completes instructions but never restarts.
    bool m_neverRestarts = false;
    // Captures of the ITR and of chain 5 in debug state, counted from 1; those numbered here
    // show the core busy.
    unsigned m_captureCount = 0;
    std::set<unsigned> m_busyCaptureNumbers;
    // Every debug register written through chain 7 or chain 1, as (number, value).
    std::vector<std::pair<unsigned, std::uint32_t>> m_registerWrites;
    std::uint32_t m_etm[128] = {};

protected:
    int drLength(std::uint32_t ir) override;
    void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) override;
    void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) override;
    void updateIR(std::uint32_t ir) override;
    void runTestIdleClock() override;
    void tick() override;
    std::uint32_t resetInstruction() const override { return 0x1E; }

private:
    bool busy();
    std::uint32_t debugRegister(unsigned n) const;
    void setDebugRegister(unsigned n, std::uint32_t value);

    HaltingDebugCore m_core;
    unsigned m_chain = 0;
    std::uint32_t m_itr = 0;
    std::uint32_t m_control = 0; // DSCR bits 13 and 14
    bool m_armed = false;        // the ITR runs at the next Run-Test/Idle
    bool m_pendingWrite = false; // with it, rDTR takes m_pendingValue first
    std::uint32_t m_pendingValue = 0;
    bool m_capturedReady = false, m_capturedHandshake = false;
    bool m_restartArmed = false;
    std::uint32_t m_chain7Data = 0;
    unsigned m_chain7Address = 0; // the register number of the last request
};
