// The encoding tables of the ARM, 16-bit Thumb and 32-bit Thumb-2 instruction sets: one row per
// encoding class (or per fixed variant of one), read by the decoder, its tests and later by the
// disassembler and the simulators.
//
// A row matches an opcode when (opcode & mask) == value and no "except" pattern matches. Within
// one table the ordinary rows never overlap, so their order carries no meaning; a fallback row
// applies only where no ordinary row matches (the Thumb-2 groups that end without a callback).
// An opcode that matches no row, or whose row's feature the architecture lacks, is undefined.
#pragma once

#include "arm/architecture/ARMArchitecture.h"

#include <array>
#include <cstdint>
#include <span>

namespace ARM {

// The encoding classes, one per decoder callback, in the decoder's callback order.
#define DRAVO_ARM_ENCODING_CLASSES(X)                                                            \
    X(ARMLoadStoreImmediateOffset) X(ARMLoadStoreRegisterOffset) X(ARMBranchAndBranchWithLink)  \
    X(ARMLoadStoreMultipleInstruction) X(ARMDataProcessingImmediate)                            \
    X(ARMDataProcessingImmediateShift) X(ARMDataProcessingRegisterShift) X(ARMSwapWordSwapByte) \
    X(ARMLoadStoreRegisterExclusive) X(ARMLoadStoreExtras) X(ARMMoveStatusRegisterToRegister)   \
    X(ARMMoveStatusRegisterFromImmediate) X(ARMMoveStatusRegisterFromRegister)                  \
    X(ARMBranchExchangeInstructionSet) X(ARMBranchExchangeInstructionSetImmediate)              \
    X(ARMCoprocessorLoadStore) X(ARMCoprocessorDoubleRegisterTransfers)                         \
    X(ARMCoprocessorDataProcessing) X(ARMCoprocessorRegisterTransfers) X(ARMCountLeadingZeros)  \
    X(ARMSoftwareBreakpoint) X(ARM_MLA) X(ARM_MLS) X(ARM_MUL) X(ARM_SMULL) X(ARM_SMLAL)         \
    X(ARM_UMAAL) X(ARM_UMULL) X(ARM_UMLAL) X(ARM_SMLAxy) X(ARM_SMLAWx) X(ARM_SMULWx)            \
    X(ARM_SMLALxy) X(ARM_SMULxy) X(ARM_SMLAD) X(ARM_SMLALD) X(ARM_SMUAD) X(ARM_SMLSD)           \
    X(ARM_SMLSLD) X(ARM_SMUSD) X(ARM_SMMUL) X(ARM_SMMLA) X(ARM_SMMLS) X(ARM_USAD8)              \
    X(ARM_USADA8) X(ARMUndefinedInstruction) X(ARMSoftwareInterrupt) X(ARMChangeProcessorState) \
    X(ARMSetEndianness) X(ARMPreload) X(ARMSaveReturnState) X(ARMReturnFromException)           \
    X(ARMHalfwordPack) X(ARMWordSaturate) X(ARMParallelHalfwordSaturate) X(ARMSelectBytes)      \
    X(ARMReverseByteOrder) X(ARMBitFieldClearInsert) X(ARMBitFieldExtract)                      \
    X(ARMMov16BitImmediate) X(ARMReverseBitOrder)                                               \
    X(ThumbShiftByImmediate) X(ThumbAddSubtractRegister) X(ThumbAddSubtractImmediate)           \
    X(ThumbAddSubtractCompareMoveImmediate) X(ThumbDataProcessingRegister)                      \
    X(ThumbSpecialDataProcessingRegister) X(ThumbBranchExchangeInstructionSet)                  \
    X(ThumbLoadFromLiteralPool) X(ThumbLoadStoreRegisterOffset)                                 \
    X(ThumbLoadStoreWordByteImmediateOffset) X(ThumbLoadStoreHalfWordImmediateOffset)           \
    X(ThumbLoadStoreToFromStack) X(ThumbAddToSPorPC) X(ThumbAdjustStackPointer)                 \
    X(ThumbSignZeroExtend) X(ThumbReverseBytes) X(ThumbPushPopRegisterList)                     \
    X(ThumbSoftwareBreakpoint) X(ThumbSetEndianness) X(ThumbChangeProcessorState)               \
    X(ThumbCompareWithZeroAndBranch) X(ThumbIfThen) X(ThumbNoOperation) X(ThumbSendEvent)       \
    X(ThumbWaitForEvent) X(ThumbWaitForInterrupt) X(ThumbYield) X(ThumbLoadStoreMultiple)       \
    X(ThumbConditionalBranch) X(ThumbSoftwareInterrupt) X(ThumbUnconditionalBranch)             \
    X(ThumbBLXsuffix) X(ThumbBLBLXprefix) X(ThumbBLsuffix) X(ThumbUndefinedInstruction)         \
    X(Thumb2DataProcessingModified12BitImmediate) X(Thumb2AddSubtractPlain12BitImmediate)       \
    X(Thumb2DataProcessingPlain16BitImmediate) X(Thumb2BitFieldExtractSaturationWithShift)      \
    X(Thumb2DataProcessingWithConstantShift) X(Thumb2RegisterControlledShift) X(Thumb2Divide)   \
    X(Thumb2LoadStoreFormat1) X(Thumb2LoadStoreFormat2) X(Thumb2LoadStoreFormat3)               \
    X(Thumb2LoadStoreFormat4) X(Thumb2LoadStoreFormat5) X(Thumb2LoadStoreFormat6)               \
    X(Thumb2LoadStoreFormat7) X(Thumb2PreloadFormat1) X(Thumb2PreloadFormat2)                   \
    X(Thumb2PreloadFormat3) X(Thumb2PreloadFormat7) X(Thumb2LoadStoreDouble)                    \
    X(Thumb2LoadStoreExclusive) X(Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch)    \
    X(Thumb2LoadStoreMultiple) X(Thumb2ReturnFromException) X(Thumb2SaveReturnState)            \
    X(Thumb2Branch) X(Thumb2BranchWithLink) X(Thumb2BranchWithLinkAndExchange)                  \
    X(Thumb2BranchConditional) X(Thumb2SecureMonitorInterrupt)                                  \
    X(Thumb2MoveToStatusFromRegister) X(Thumb2ChangeProcessorState) X(Thumb2BranchChangeToJava) \
    X(Thumb2ExceptionReturn) X(Thumb2MoveToRegisterFromStatus) X(Thumb2UndefinedInstruction)    \
    X(QAddSub) X(parallelAddSub) X(signZeroExtend) X(ARMThumb2NoOperation)                      \
    X(ARMThumb2SendEvent) X(ARMThumb2WaitForEvent) X(ARMThumb2WaitForInterrupt)                 \
    X(ARMThumb2Yield) X(ARMThumb2Debug) X(ARMThumb2ClearExclusive)                              \
    X(ARMThumb2DataSynchronizationBarrier) X(ARMThumb2DataMemoryBarrier)                        \
    X(ARMThumb2InstructionSynchronizationBarrier) X(AdvancedSIMDDataProcessing)                 \
    X(AdvancedSIMDElementOrStructureLoadStore)

// The value is the callback's slot in the decoder's virtual table.
enum class Encoding : std::uint8_t {
#define DRAVO_X(name) name,
    DRAVO_ARM_ENCODING_CLASSES(DRAVO_X)
#undef DRAVO_X
    NoCallback = 255, // a Thumb-2 group whose operation field matches no row: nothing is called
};

// The callback's name ("ARMLoadStoreImmediateOffset"), or "NoCallback".
const char *encodingName(Encoding encoding);

// What an architecture must have for a row to decode; anything else is undefined there.
enum class Feature : std::uint8_t {
    Always,
    V5,          // not v4T: CLZ, BLX, BKPT, QADD group, halfword multiplies, LDRD/STRD, MCRR
    V6,          // not v4T/v5TE: media instructions, CPS, SETEND, SRS, RFE, MCRR2, Thumb extends
    ARMBarriers, // only unknown, v7R and v7A: ARM CLREX, DSB, DMB, ISB
    ThumbHints,  // not v4T/v5TE/v6: 16-bit NOP, YIELD, WFE, WFI, SEV
    ThumbIT,     // not v4T/v5TE/v6/v6M
    ThumbCBZ,    // Thumb-2 only: not v4T/v5TE/v6/v6M
    SetEndian,   // as V6, but not the M profile (v6M/v7M/v7EM have one fixed byte order)
};

// Which architecture has which instructions: the one predicate the decoder asks. The unknown
// architecture (0) has everything, so a decoder built with it decodes the union of all.
constexpr bool architectureHas(ARMInstructionSetArchitecture a, Feature feature)
{
    switch (feature) {
    case Feature::Always: return true;
    case Feature::V5: return a != v4T;
    case Feature::V6: return a != v4T && a != v5TE;
    case Feature::ARMBarriers: return a == unknownArchitecture || a == v7R || a == v7A;
    case Feature::ThumbHints: return a != v4T && a != v5TE && a != v6;
    case Feature::ThumbIT: return a != v4T && a != v5TE && a != v6 && a != v6M;
    case Feature::ThumbCBZ: return a != v4T && a != v5TE && a != v6 && a != v6M;
    case Feature::SetEndian: return a != v4T && a != v5TE && a != v6M && a != v7M && a != v7EM;
    }
    return false;
}

// v4T has no unconditional ARM space: condition 15 there is decoded as an ordinary condition.
constexpr bool hasUnconditionalSpace(ARMInstructionSetArchitecture a) { return a != v4T; }

// Thumb-2 architectures split Thumb code into 16-bit and 32-bit instructions; v4T, v5TE and v6
// see every halfword as a 16-bit instruction (BL/BLX as two of them).
constexpr bool hasThumb2(ARMInstructionSetArchitecture a)
{
    return a != v4T && a != v5TE && a != v6;
}

struct BitPattern {
    std::uint32_t mask = 0;
    std::uint32_t value = 0;
    constexpr bool matches(std::uint32_t opcode) const { return (opcode & mask) == value; }
};

struct EncodingRow {
    static constexpr int kMaxExcepts = 5;

    const char *section;  // section of the architecture manual's encoding index
    Encoding encoding;
    BitPattern pattern;
    std::array<BitPattern, kMaxExcepts> excepts{}; // only the first exceptCount are used
    std::uint8_t exceptCount = 0;
    Feature feature = Feature::Always;
    bool fallback = false;

    constexpr bool matches(std::uint32_t opcode) const
    {
        if (!pattern.matches(opcode))
            return false;
        for (int i = 0; i < exceptCount; ++i)
            if (excepts[i].matches(opcode))
                return false;
        return true;
    }
};

enum class EncodingTable : std::uint8_t {
    ARMConditional,   // bits 27:0 of ARM opcodes with condition 0..14 (and 15 on v4T)
    ARMUnconditional, // bits 27:0 of ARM opcodes with condition 15 (not v4T)
    Thumb16,          // 16-bit Thumb halfwords
    Thumb32,          // 32-bit Thumb-2 opcodes as hw1 << 16 | hw2
};

std::span<const EncodingRow> encodingRows(EncodingTable table);

// The row that matches the opcode (ordinary rows first, then fallbacks), ignoring features;
// nullptr when none does. Uses a bucket index built on first use.
const EncodingRow *findEncodingRow(EncodingTable table, std::uint32_t opcode);

// The class an architecture decodes an opcode to, with the gating applied: the instruction set's
// undefined class when the opcode is undefined there, NoCallback for the Thumb-2 groups that call
// nothing. An ARM opcode's condition picks the table (15 on v4T is an ordinary condition); a
// 16-bit Thumb halfword that begins a 32-bit instruction on a Thumb-2 architecture gives
// NoCallback (the decoder waits for the second half).
Encoding classifyARM(ARMInstructionSetArchitecture architecture, std::uint32_t opcode);
Encoding classifyThumb16(ARMInstructionSetArchitecture architecture, std::uint32_t halfword);
// The class of one halfword by itself, as a caller decoding single halfwords sees it: on every
// architecture the halfwords 0xE800-0xFFFF are the BL/BLX prefix and suffix halves (where the
// architecture has them).
Encoding classifyThumbHalfword(ARMInstructionSetArchitecture architecture, std::uint32_t halfword);
Encoding classifyThumb32(ARMInstructionSetArchitecture architecture, std::uint32_t hw1,
                         std::uint32_t hw2);

} // namespace ARM
