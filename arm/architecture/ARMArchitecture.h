// Instruction-set architectures, core types and instruction-set states shared by the ARM side,
// with the texts used in project properties and target definitions.
#pragma once

#include <QString>

namespace ARM {

// Stored in project and target files by text, and passed to peers by number: append only. The
// fixed type makes every number a peer sends a value of the type, to be refused by the tables.
enum ARMInstructionSetArchitecture : int {
    unknownArchitecture = 0,
    v4T = 1,
    v5TE = 2,
    v6 = 3,
    v6T2 = 4,
    v6M = 5,   // Cortex-M profile
    v7M = 6,   // Cortex-M profile
    v7EM = 7,  // Cortex-M profile
    v7R = 8,
    v7A = 9,
};

// Stored in project and target files by text, and passed to peers by number: append only.
enum ARMCoreType : int {
    unknownCoreType = 0,
    ARM7TDMI = 1,
    ARM7TDMI_S = 2,
    ARM720T = 3,
    ARM920T = 4,
    ARM946E_S = 5,
    ARM966E_S = 6,
    ARM968E_S = 7,
    ARM926EJ_S = 8,
    ARM1136J_S = 9,
    ARM1136JF_S = 10,
    CortexM0 = 11,
    CortexM1 = 12,
    CortexM3 = 13,
    CortexM4 = 14,
    CortexR4 = 15,
    CortexR4F = 16,
    CortexA8 = 17,
    CortexA9 = 18,
    XScale = 19,
};

// The instruction-set state of code. Consumers treat every value other than Thumb as ARM.
enum InstructionSet {
    InstructionSetARM = 1,
    InstructionSetThumb = 2, // Thumb and Thumb-2 alike
};

// Texts of the tables; a value outside the table gives "error".
QString archToString(ARMInstructionSetArchitecture architecture);
QString coreTypeToString(ARMCoreType coreType);

// Exact, case-sensitive matches; any other text (the empty text included) gives 0.
ARMInstructionSetArchitecture stringToArch(const QString &text);
ARMCoreType stringToCoreType(const QString &text);

// Architecture of a core; 0 for an unknown or out-of-range value.
ARMInstructionSetArchitecture getArchOfCoreType(ARMCoreType coreType);

// False only for v4T, which has no BKPT instruction.
bool hasBreakpointInstruction(ARMInstructionSetArchitecture architecture);

// Whether the core has an ARM debug communications channel: false for the Cortex-M cores and
// XScale, true for every other value (unknown and out-of-range included).
bool hasDCC(ARMCoreType coreType);

// False for the Cortex-M profile (v6M, v7M, v7EM), true for every other value.
bool isARMnotCM(ARMInstructionSetArchitecture architecture);

} // namespace ARM
