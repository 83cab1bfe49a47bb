// Rules every debug-adapter plug-in applies alike: the fixed ROM table answer, the DHCSR word
// that resumes a Cortex-M core, the floating-point coprocessor register mapping and the cut
// of a byte range into an unaligned head, whole words and a tail.
#pragma once

#include <cstdint>

namespace AdapterRules {

constexpr unsigned MemApBaseRegister = 0xF8;
constexpr std::uint32_t DHCSR = 0xE000EDF0u;
constexpr std::uint32_t CPACR = 0xE000ED88u;
// Key, C_DEBUGEN and C_STEP; without C_HALT the core runs on.
constexpr std::uint32_t DHCSR_RUN = 0xA05F0001u, DHCSR_STEP = 0xA05F0005u;
constexpr std::uint32_t CPACR_CP10 = 0x300000u;
constexpr unsigned ProbeFPSCR = 33, ProbeS0 = 64;

inline std::uint32_t resumeWord(bool step) { return step ? DHCSR_STEP : DHCSR_RUN; }

// The probe register a VFP coprocessor access names (coprocessor 10: opc1 7 with CRn 1 is
// FPSCR; opc1 0 is S(2 CRn) or, with opc2 bit 2, S(2 CRn + 1)); false for anything else.
inline bool floatingPointRegister(unsigned coprocessor, unsigned crn, unsigned opc1, unsigned opc2,
                                  unsigned &probeRegister)
{
    if (coprocessor != 10)
        return false;
    if (opc1 == 7 && crn == 1) {
        probeRegister = ProbeFPSCR;
        return true;
    }
    if (opc1 != 0 || crn > 15)
        return false;
    probeRegister = ProbeS0 + 2 * crn + ((opc2 & 4) ? 1 : 0);
    return true;
}

// A byte range as byte transfers before and after the whole words of its aligned middle.
struct ByteRangeSplit {
    unsigned head = 0, words = 0, tail = 0;
};

inline ByteRangeSplit splitByteRange(std::uint32_t address, unsigned count)
{
    ByteRangeSplit s;
    const unsigned toBoundary = (4 - (address & 3)) & 3;
    s.head = toBoundary < count ? toBoundary : count;
    const unsigned rest = count - s.head;
    s.words = rest / 4;
    s.tail = rest % 4;
    return s;
}

} // namespace AdapterRules
