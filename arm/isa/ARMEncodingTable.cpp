#include "arm/isa/ARMEncodingTable.h"

#include <initializer_list>
#include <vector>

namespace ARM {

namespace {

using E = Encoding;
using F = Feature;

constexpr BitPattern P(std::uint32_t mask, std::uint32_t value) { return {mask, value}; }

// A Thumb-2 pattern from its two halfwords.
constexpr BitPattern T(std::uint32_t mask1, std::uint32_t value1, std::uint32_t mask2,
                       std::uint32_t value2)
{
    return {mask1 << 16 | mask2, value1 << 16 | value2};
}

constexpr EncodingRow row(const char *section, Encoding encoding, BitPattern pattern,
                          Feature feature = F::Always,
                          std::initializer_list<BitPattern> excepts = {})
{
    EncodingRow r{section, encoding, pattern};
    r.feature = feature;
    for (const BitPattern &e : excepts)
        r.excepts[r.exceptCount++] = e;
    return r;
}

constexpr EncodingRow fallbackRow(const char *section, Encoding encoding, BitPattern pattern)
{
    EncodingRow r = row(section, encoding, pattern);
    r.fallback = true;
    return r;
}

// ---- ARM, condition 0..14 -------------------------------------------------------------------
// Patterns cover bits 27:0; the condition field is not part of them.

constexpr BitPattern kMiscSpace = P(0x01900000, 0x01000000); // [24:23] = 10, [20] = 0
constexpr BitPattern kRaIs15 = P(0x0000F000, 0x0000F000);

constexpr EncodingRow kARMConditional[] = {
    row("Multiply and multiply accumulate", E::ARM_MUL, P(0x0FE000F0, 0x00000090)),
    row("Multiply and multiply accumulate", E::ARM_MLA, P(0x0FE000F0, 0x00200090)),
    row("Multiply and multiply accumulate", E::ARM_UMAAL, P(0x0FF000F0, 0x00400090)),
    row("Multiply and multiply accumulate", E::ARM_MLS, P(0x0FF000F0, 0x00600090)),
    row("Multiply and multiply accumulate", E::ARM_UMULL, P(0x0FE000F0, 0x00800090)),
    row("Multiply and multiply accumulate", E::ARM_UMLAL, P(0x0FE000F0, 0x00A00090)),
    row("Multiply and multiply accumulate", E::ARM_SMULL, P(0x0FE000F0, 0x00C00090)),
    row("Multiply and multiply accumulate", E::ARM_SMLAL, P(0x0FE000F0, 0x00E00090)),

    row("Synchronization primitives", E::ARMSwapWordSwapByte, P(0x0FB000F0, 0x01000090)),
    row("Synchronization primitives", E::ARMLoadStoreRegisterExclusive,
        P(0x0F8000F0, 0x01800090)),

    // Loads (LDRH, LDRSB, LDRSH) and STRH always; LDRD/STRD ([20] = 0, [6] = 1) need v5TE and an
    // even Rd other than 14 (an odd Rd or Rd 14 is UNPREDICTABLE: decoded as undefined).
    row("Extra load/store instructions", E::ARMLoadStoreExtras, P(0x0E100090, 0x00100090),
        F::Always, {P(0x00000060, 0x00000000)}),
    row("Extra load/store instructions", E::ARMLoadStoreExtras, P(0x0E1000F0, 0x000000B0)),
    row("Extra load/store instructions", E::ARMLoadStoreExtras, P(0x0E1000D0, 0x000000D0),
        F::V5, {P(0x00001000, 0x00001000), P(0x0000F000, 0x0000E000)}),

    row("Data-processing (register)", E::ARMDataProcessingImmediateShift,
        P(0x0E000010, 0x00000000), F::Always, {kMiscSpace}),
    row("Data-processing (register-shifted register)", E::ARMDataProcessingRegisterShift,
        P(0x0E000090, 0x00000010), F::Always, {kMiscSpace}),
    row("Data-processing (immediate)", E::ARMDataProcessingImmediate, P(0x0E000000, 0x02000000),
        F::Always, {kMiscSpace}),

    row("16-bit immediate load", E::ARMMov16BitImmediate, P(0x0FB00000, 0x03000000)),
    row("MSR (immediate), and hints", E::ARMMoveStatusRegisterFromImmediate,
        P(0x0FB00000, 0x03200000), F::Always, {P(0x000F0000, 0x00000000)}),
    // Hints ignore [22] and [15:8]; other hint numbers are undefined.
    row("MSR (immediate), and hints", E::ARMThumb2NoOperation, P(0x0FBF00FF, 0x03200000)),
    row("MSR (immediate), and hints", E::ARMThumb2Yield, P(0x0FBF00FF, 0x03200001)),
    row("MSR (immediate), and hints", E::ARMThumb2WaitForEvent, P(0x0FBF00FF, 0x03200002)),
    row("MSR (immediate), and hints", E::ARMThumb2WaitForInterrupt, P(0x0FBF00FF, 0x03200003)),
    row("MSR (immediate), and hints", E::ARMThumb2SendEvent, P(0x0FBF00FF, 0x03200004)),
    row("MSR (immediate), and hints", E::ARMThumb2Debug, P(0x0FBF00F0, 0x032000F0)),

    row("Miscellaneous instructions", E::ARMMoveStatusRegisterToRegister,
        P(0x0FB000F0, 0x01000000)),
    row("Miscellaneous instructions", E::ARMMoveStatusRegisterFromRegister,
        P(0x0FB000F0, 0x01200000)),
    row("Miscellaneous instructions", E::ARMBranchExchangeInstructionSet,
        P(0x0FF000F0, 0x01200010)),
    row("Miscellaneous instructions", E::ARMCountLeadingZeros, P(0x0FF000F0, 0x01600010), F::V5),
    row("Miscellaneous instructions", E::ARMBranchExchangeInstructionSet,
        P(0x0FF000F0, 0x01200020)),
    row("Miscellaneous instructions", E::ARMBranchExchangeInstructionSet,
        P(0x0FF000F0, 0x01200030), F::V5),
    row("Saturating addition and subtraction", E::QAddSub, P(0x0F9000F0, 0x01000050), F::V5),
    row("Miscellaneous instructions", E::ARMSoftwareBreakpoint, P(0x0FF000F0, 0x01200070), F::V5),

    row("Halfword multiply and multiply accumulate", E::ARM_SMLAxy, P(0x0FF00090, 0x01000080),
        F::V5),
    row("Halfword multiply and multiply accumulate", E::ARM_SMULWx, P(0x0FF000B0, 0x012000A0),
        F::V5),
    row("Halfword multiply and multiply accumulate", E::ARM_SMLAWx, P(0x0FF000B0, 0x01200080),
        F::V5),
    row("Halfword multiply and multiply accumulate", E::ARM_SMLALxy, P(0x0FF00090, 0x01400080),
        F::V5),
    row("Halfword multiply and multiply accumulate", E::ARM_SMULxy, P(0x0FF00090, 0x01600080),
        F::V5),

    row("Load/store word and unsigned byte", E::ARMLoadStoreImmediateOffset,
        P(0x0E000000, 0x04000000)),
    row("Load/store word and unsigned byte", E::ARMLoadStoreRegisterOffset,
        P(0x0E000010, 0x06000000)),

    // Groups 000 and 100 and operations 101 and 110 are undefined.
    row("Parallel addition and subtraction", E::parallelAddSub, P(0x0F800010, 0x06000010), F::V6,
        {P(0x00300000, 0x00000000), P(0x000000E0, 0x000000A0), P(0x000000E0, 0x000000C0)}),

    row("Packing, unpacking, saturation, and reversal", E::ARMHalfwordPack,
        P(0x0FF00030, 0x06800010), F::V6),
    row("Packing, unpacking, saturation, and reversal", E::ARMWordSaturate,
        P(0x0FA00030, 0x06A00010), F::V6),
    row("Packing, unpacking, saturation, and reversal", E::ARMParallelHalfwordSaturate,
        P(0x0FB000F0, 0x06A00030), F::V6),
    row("Packing, unpacking, saturation, and reversal", E::ARMSelectBytes,
        P(0x0FF000F0, 0x068000B0), F::V6),
    row("Packing, unpacking, saturation, and reversal", E::signZeroExtend,
        P(0x0F8000F0, 0x06800070), F::V6, {P(0x00300000, 0x00100000)}),
    // [6:4] = 011 that is not SSAT16/USAT16 or SEL: RBIT when [22] = 1 and [7] = 0, else REV,
    // REV16 or REVSH by [22] and [7].
    row("Packing, unpacking, saturation, and reversal", E::ARMReverseBitOrder,
        P(0x0FC000F0, 0x06C00030), F::V6, {P(0x00300000, 0x00200000)}),
    row("Packing, unpacking, saturation, and reversal", E::ARMReverseByteOrder,
        P(0x0F800070, 0x06800030), F::V6,
        {P(0x00400080, 0x00400000), P(0x00300080, 0x00200000), P(0x00700080, 0x00000080)}),

    row("Signed multiplies", E::ARM_SMLAD, P(0x0FF00050, 0x07000010), F::V6, {kRaIs15}),
    row("Signed multiplies", E::ARM_SMUAD, P(0x0FF0F050, 0x0700F010), F::V6),
    row("Signed multiplies", E::ARM_SMLSD, P(0x0FF00050, 0x07000050), F::V6, {kRaIs15}),
    row("Signed multiplies", E::ARM_SMUSD, P(0x0FF0F050, 0x0700F050), F::V6),
    row("Signed multiplies", E::ARM_SMLALD, P(0x0FF00050, 0x07400010), F::V6),
    row("Signed multiplies", E::ARM_SMLSLD, P(0x0FF00050, 0x07400050), F::V6),
    row("Signed multiplies", E::ARM_SMMLA, P(0x0FF000D0, 0x07500010), F::V6, {kRaIs15}),
    row("Signed multiplies", E::ARM_SMMUL, P(0x0FF0F0D0, 0x0750F010), F::V6),
    row("Signed multiplies", E::ARM_SMMLS, P(0x0FF000D0, 0x075000D0), F::V6),

    row("Unsigned sum of absolute differences", E::ARM_USADA8, P(0x0FF000F0, 0x07800010), F::V6,
        {kRaIs15}),
    row("Unsigned sum of absolute differences", E::ARM_USAD8, P(0x0FF0F0F0, 0x0780F010), F::V6),
    row("Bit field insert and extract", E::ARMBitFieldClearInsert, P(0x0FE00070, 0x07C00010),
        F::V6),
    row("Bit field insert and extract", E::ARMBitFieldExtract, P(0x0FA00070, 0x07A00050), F::V6),

    row("Branch, branch with link, and block data transfer", E::ARMLoadStoreMultipleInstruction,
        P(0x0E000000, 0x08000000)),
    row("Branch, branch with link, and block data transfer", E::ARMBranchAndBranchWithLink,
        P(0x0E000000, 0x0A000000)),

    row("Coprocessor instructions, and Supervisor Call", E::ARMCoprocessorLoadStore,
        P(0x0E000000, 0x0C000000), F::Always, {P(0x01A00000, 0x00000000)}),
    row("Coprocessor instructions, and Supervisor Call", E::ARMCoprocessorDoubleRegisterTransfers,
        P(0x0FE00000, 0x0C400000), F::V5),
    row("Coprocessor instructions, and Supervisor Call", E::ARMCoprocessorDataProcessing,
        P(0x0F000010, 0x0E000000)),
    row("Coprocessor instructions, and Supervisor Call", E::ARMCoprocessorRegisterTransfers,
        P(0x0F000010, 0x0E000010)),
    row("Coprocessor instructions, and Supervisor Call", E::ARMSoftwareInterrupt,
        P(0x0F000000, 0x0F000000)),
};

// ---- ARM, condition 15 ----------------------------------------------------------------------

constexpr EncodingRow kARMUnconditional[] = {
    row("Unconditional instructions", E::ARMChangeProcessorState, P(0x0FF10020, 0x01000000),
        F::V6),
    row("Unconditional instructions", E::ARMSetEndianness, P(0x0FFF00F0, 0x01010000), F::SetEndian),
    // Advanced SIMD bodies are passed on undecoded and are not gated.
    row("Advanced SIMD data-processing instructions", E::AdvancedSIMDDataProcessing,
        P(0x0E000000, 0x02000000)),
    row("Advanced SIMD element or structure load/store", E::AdvancedSIMDElementOrStructureLoadStore,
        P(0x0F100000, 0x04000000)),
    row("Memory hints, Advanced SIMD instructions, and miscellaneous instructions", E::ARMPreload,
        P(0x0C700000, 0x04500000)),
    row("Memory hints, Advanced SIMD instructions, and miscellaneous instructions",
        E::ARMThumb2ClearExclusive, P(0x0C7000F0, 0x04700010), F::ARMBarriers),
    row("Memory hints, Advanced SIMD instructions, and miscellaneous instructions",
        E::ARMThumb2DataSynchronizationBarrier, P(0x0C7000F0, 0x04700040), F::ARMBarriers),
    row("Memory hints, Advanced SIMD instructions, and miscellaneous instructions",
        E::ARMThumb2DataMemoryBarrier, P(0x0C7000F0, 0x04700050), F::ARMBarriers),
    row("Memory hints, Advanced SIMD instructions, and miscellaneous instructions",
        E::ARMThumb2InstructionSynchronizationBarrier, P(0x0C7000F0, 0x04700060), F::ARMBarriers),
    row("Unconditional instructions", E::ARMSaveReturnState, P(0x0E5F0F00, 0x084D0500), F::V6),
    row("Unconditional instructions", E::ARMReturnFromException, P(0x0E500F00, 0x08100A00),
        F::V6),
    row("Unconditional instructions", E::ARMBranchExchangeInstructionSetImmediate,
        P(0x0E000000, 0x0A000000)),
    row("Unconditional instructions", E::ARMCoprocessorLoadStore, P(0x0E000000, 0x0C000000),
        F::Always, {P(0x01A00000, 0x00000000)}),
    row("Unconditional instructions", E::ARMCoprocessorDoubleRegisterTransfers,
        P(0x0FE00000, 0x0C400000), F::V6),
    row("Unconditional instructions", E::ARMCoprocessorDataProcessing, P(0x0F000010, 0x0E000000)),
    row("Unconditional instructions", E::ARMCoprocessorRegisterTransfers,
        P(0x0F000010, 0x0E000010)),
};

// ---- 16-bit Thumb ---------------------------------------------------------------------------

constexpr EncodingRow kThumb16[] = {
    row("Shift (immediate), add, subtract, move, and compare", E::ThumbShiftByImmediate,
        P(0xE000, 0x0000), F::Always, {P(0x1800, 0x1800)}),
    row("Shift (immediate), add, subtract, move, and compare", E::ThumbAddSubtractRegister,
        P(0xFC00, 0x1800)),
    row("Shift (immediate), add, subtract, move, and compare", E::ThumbAddSubtractImmediate,
        P(0xFC00, 0x1C00)),
    row("Shift (immediate), add, subtract, move, and compare",
        E::ThumbAddSubtractCompareMoveImmediate, P(0xE000, 0x2000)),
    row("Data-processing", E::ThumbDataProcessingRegister, P(0xFC00, 0x4000)),
    row("Special data instructions and branch and exchange", E::ThumbSpecialDataProcessingRegister,
        P(0xFC00, 0x4400), F::Always, {P(0x0300, 0x0300)}),
    row("Special data instructions and branch and exchange", E::ThumbBranchExchangeInstructionSet,
        P(0xFF80, 0x4700)),
    row("Special data instructions and branch and exchange", E::ThumbBranchExchangeInstructionSet,
        P(0xFF80, 0x4780), F::V5),
    row("Load from Literal Pool", E::ThumbLoadFromLiteralPool, P(0xF800, 0x4800)),
    row("Load/store single data item", E::ThumbLoadStoreRegisterOffset, P(0xF000, 0x5000)),
    row("Load/store single data item", E::ThumbLoadStoreWordByteImmediateOffset,
        P(0xE000, 0x6000)),
    row("Load/store single data item", E::ThumbLoadStoreHalfWordImmediateOffset,
        P(0xF000, 0x8000)),
    row("Load/store single data item", E::ThumbLoadStoreToFromStack, P(0xF000, 0x9000)),
    row("Generate PC-relative or SP-relative address", E::ThumbAddToSPorPC, P(0xF000, 0xA000)),

    row("Miscellaneous 16-bit instructions", E::ThumbAdjustStackPointer, P(0xFF00, 0xB000)),
    row("Miscellaneous 16-bit instructions", E::ThumbCompareWithZeroAndBranch, P(0xF500, 0xB100),
        F::ThumbCBZ),
    row("Miscellaneous 16-bit instructions", E::ThumbSignZeroExtend, P(0xFF00, 0xB200), F::V6),
    // Every [7:6] value goes to the class, 2 included (no reverse instruction): the consumers
    // decide what op 2 does (the disassembler shows "???").
    row("Miscellaneous 16-bit instructions", E::ThumbReverseBytes, P(0xFF00, 0xBA00), F::V6),
    row("Miscellaneous 16-bit instructions", E::ThumbPushPopRegisterList, P(0xF600, 0xB400)),
    row("Miscellaneous 16-bit instructions", E::ThumbSetEndianness, P(0xFFF0, 0xB650), F::SetEndian),
    row("Miscellaneous 16-bit instructions", E::ThumbChangeProcessorState, P(0xFFE8, 0xB660),
        F::V6),
    row("Miscellaneous 16-bit instructions", E::ThumbSoftwareBreakpoint, P(0xFF00, 0xBE00), F::V5),
    row("If-Then, and hints", E::ThumbNoOperation, P(0xFFFF, 0xBF00), F::ThumbHints),
    row("If-Then, and hints", E::ThumbYield, P(0xFFFF, 0xBF10), F::ThumbHints),
    row("If-Then, and hints", E::ThumbWaitForEvent, P(0xFFFF, 0xBF20), F::ThumbHints),
    row("If-Then, and hints", E::ThumbWaitForInterrupt, P(0xFFFF, 0xBF30), F::ThumbHints),
    row("If-Then, and hints", E::ThumbSendEvent, P(0xFFFF, 0xBF40), F::ThumbHints),
    row("If-Then, and hints", E::ThumbIfThen, P(0xFF00, 0xBF00), F::ThumbIT, {P(0x000F, 0x0000)}),

    row("Load/store multiple", E::ThumbLoadStoreMultiple, P(0xF000, 0xC000)),
    row("Conditional branch, and Supervisor Call", E::ThumbConditionalBranch, P(0xF000, 0xD000),
        F::Always, {P(0x0E00, 0x0E00)}),
    row("Conditional branch, and Supervisor Call", E::ThumbSoftwareInterrupt, P(0xFF00, 0xDF00)),
    row("Unconditional Branch", E::ThumbUnconditionalBranch, P(0xF800, 0xE000)),
    row("BL and BLX prefix and suffix", E::ThumbBLXsuffix, P(0xF800, 0xE800), F::V5),
    row("BL and BLX prefix and suffix", E::ThumbBLBLXprefix, P(0xF800, 0xF000)),
    row("BL and BLX prefix and suffix", E::ThumbBLsuffix, P(0xF800, 0xF800)),
};

// ---- 32-bit Thumb-2 -------------------------------------------------------------------------

constexpr BitPattern kT2Rn15 = T(0x000F, 0x000F, 0, 0);
constexpr BitPattern kT2SimdLoadStore = T(0x0110, 0x0100, 0, 0); // S = 1, L = 0
// The preload form of a single load: size 00, L = 1, Rt = 15 (hw2[11] is not examined).
constexpr BitPattern kT2PreloadForm = T(0x0070, 0x0010, 0xF000, 0xF000);
constexpr BitPattern kT2RaIs15 = T(0, 0, 0xF000, 0xF000);

constexpr const char *kT2Ls = "Load/store single data items, and memory hints";
constexpr const char *kT2Dp = "Data-processing (register)";
constexpr const char *kT2Mul = "Multiply, multiply accumulate, and absolute difference";
constexpr const char *kT2Long = "Long multiply, long multiply accumulate, and divide";
constexpr const char *kT2Br = "Branches and miscellaneous control";

constexpr EncodingRow kThumb32[] = {
    // op 5, 6, 7, 9, 12 and 15 are undefined.
    row("Data-processing (modified immediate)", E::Thumb2DataProcessingModified12BitImmediate,
        T(0xFA00, 0xF000, 0x8000, 0x0000), F::Always,
        {T(0x01E0, 0x00A0, 0, 0), T(0x01C0, 0x00C0, 0, 0), T(0x01E0, 0x0120, 0, 0),
         T(0x01E0, 0x0180, 0, 0), T(0x01E0, 0x01E0, 0, 0)}),
    row("Data-processing (plain binary immediate)", E::Thumb2AddSubtractPlain12BitImmediate,
        T(0xFB40, 0xF200, 0x8000, 0x0000)),
    row("Data-processing (plain binary immediate)", E::Thumb2DataProcessingPlain16BitImmediate,
        T(0xFB40, 0xF240, 0x8000, 0x0000)),
    row("Data-processing (plain binary immediate)", E::Thumb2BitFieldExtractSaturationWithShift,
        T(0xFB10, 0xF300, 0x8000, 0x0000), F::Always, {T(0x00E0, 0x00E0, 0, 0)}),

    row(kT2Br, E::Thumb2Branch, T(0xF800, 0xF000, 0xD000, 0x9000)),
    row(kT2Br, E::Thumb2BranchWithLink, T(0xF800, 0xF000, 0xD000, 0xD000)),
    row(kT2Br, E::Thumb2BranchWithLinkAndExchange, T(0xF800, 0xF000, 0xD001, 0xC000)),
    row(kT2Br, E::Thumb2BranchConditional, T(0xF800, 0xF000, 0xD000, 0x8000), F::Always,
        {T(0x0380, 0x0380, 0, 0)}),
    row(kT2Br, E::Thumb2SecureMonitorInterrupt, T(0xFFF0, 0xF7F0, 0xF000, 0x8000)),
    row(kT2Br, E::Thumb2MoveToStatusFromRegister, T(0xFFE0, 0xF380, 0xD000, 0x8000)),
    row(kT2Br, E::Thumb2MoveToRegisterFromStatus, T(0xFFE0, 0xF3E0, 0xD000, 0x8000)),
    row(kT2Br, E::Thumb2BranchChangeToJava, T(0xFFF0, 0xF3C0, 0xD000, 0x8000)),
    row(kT2Br, E::Thumb2ExceptionReturn, T(0xFFF0, 0xF3D0, 0xD000, 0x8000)),
    row(kT2Br, E::ARMThumb2ClearExclusive, T(0xFFF0, 0xF3B0, 0xD0F0, 0x8020)),
    row(kT2Br, E::ARMThumb2DataSynchronizationBarrier, T(0xFFF0, 0xF3B0, 0xD0F0, 0x8040)),
    row(kT2Br, E::ARMThumb2DataMemoryBarrier, T(0xFFF0, 0xF3B0, 0xD0F0, 0x8050)),
    row(kT2Br, E::ARMThumb2InstructionSynchronizationBarrier, T(0xFFF0, 0xF3B0, 0xD0F0, 0x8060)),
    fallbackRow(kT2Br, E::NoCallback, T(0xFFF0, 0xF3B0, 0xD000, 0x8000)),
    row(kT2Br, E::Thumb2ChangeProcessorState, T(0xFFF0, 0xF3A0, 0xD000, 0x8000), F::Always,
        {T(0, 0, 0x0700, 0x0000)}),
    row(kT2Br, E::ARMThumb2NoOperation, T(0xFFF0, 0xF3A0, 0xD7FF, 0x8000)),
    row(kT2Br, E::ARMThumb2Yield, T(0xFFF0, 0xF3A0, 0xD7FF, 0x8001)),
    row(kT2Br, E::ARMThumb2WaitForEvent, T(0xFFF0, 0xF3A0, 0xD7FF, 0x8002)),
    row(kT2Br, E::ARMThumb2WaitForInterrupt, T(0xFFF0, 0xF3A0, 0xD7FF, 0x8003)),
    row(kT2Br, E::ARMThumb2SendEvent, T(0xFFF0, 0xF3A0, 0xD7FF, 0x8004)),
    row(kT2Br, E::ARMThumb2Debug, T(0xFFF0, 0xF3A0, 0xD7F0, 0x80F0)),

    // RFE and SRS take the forms with hw1[8] = hw1[7]; the others are load/store multiple.
    row("Load/store multiple", E::Thumb2LoadStoreMultiple, T(0xFFC0, 0xE880, 0, 0)),
    row("Load/store multiple", E::Thumb2LoadStoreMultiple, T(0xFFC0, 0xE900, 0, 0)),
    row("Load/store multiple", E::Thumb2ReturnFromException, T(0xFFD0, 0xE810, 0, 0)),
    row("Load/store multiple", E::Thumb2ReturnFromException, T(0xFFD0, 0xE990, 0, 0)),
    row("Load/store multiple", E::Thumb2SaveReturnState, T(0xFFD0, 0xE800, 0, 0)),
    row("Load/store multiple", E::Thumb2SaveReturnState, T(0xFFD0, 0xE980, 0, 0)),
    row("Load/store dual, load/store exclusive, table branch", E::Thumb2LoadStoreExclusive,
        T(0xFFE0, 0xE840, 0, 0)),
    row("Load/store dual, load/store exclusive, table branch",
        E::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch, T(0xFFE0, 0xE8C0, 0, 0)),
    row("Load/store dual, load/store exclusive, table branch", E::Thumb2LoadStoreDouble,
        T(0xFE40, 0xE840, 0, 0), F::Always, {T(0x0120, 0x0000, 0, 0)}),

    // Single loads and stores. A post-indexed, pre-indexed or unprivileged form in the preload
    // pattern stays a load (there is no preload in those forms).
    row(kT2Ls, E::Thumb2PreloadFormat1, T(0xFE7F, 0xF81F, 0xF000, 0xF000)),
    row(kT2Ls, E::Thumb2LoadStoreFormat1, T(0xFE0F, 0xF80F, 0, 0), F::Always,
        {kT2SimdLoadStore, kT2PreloadForm}),
    row(kT2Ls, E::Thumb2PreloadFormat2, T(0xFEF0, 0xF890, 0xF000, 0xF000), F::Always, {kT2Rn15}),
    row(kT2Ls, E::Thumb2LoadStoreFormat2, T(0xFE80, 0xF880, 0, 0), F::Always,
        {kT2Rn15, kT2SimdLoadStore, kT2PreloadForm}),
    row(kT2Ls, E::Thumb2LoadStoreFormat5, T(0xFE80, 0xF800, 0x0500, 0x0100), F::Always,
        {kT2Rn15, kT2SimdLoadStore}),
    row(kT2Ls, E::Thumb2LoadStoreFormat6, T(0xFE80, 0xF800, 0x0500, 0x0500), F::Always,
        {kT2Rn15, kT2SimdLoadStore}),
    row(kT2Ls, E::Thumb2PreloadFormat3, T(0xFEF0, 0xF810, 0xF700, 0xF400), F::Always, {kT2Rn15}),
    row(kT2Ls, E::Thumb2LoadStoreFormat3, T(0xFE80, 0xF800, 0x0700, 0x0400), F::Always,
        {kT2Rn15, kT2SimdLoadStore, kT2PreloadForm}),
    row(kT2Ls, E::Thumb2LoadStoreFormat4, T(0xFE80, 0xF800, 0x0300, 0x0200), F::Always,
        {kT2Rn15, kT2SimdLoadStore}),
    row(kT2Ls, E::Thumb2PreloadFormat7, T(0xFEF0, 0xF810, 0xF7C0, 0xF000), F::Always, {kT2Rn15}),
    row(kT2Ls, E::Thumb2LoadStoreFormat7, T(0xFE80, 0xF800, 0x07C0, 0x0000), F::Always,
        {kT2Rn15, kT2SimdLoadStore, kT2PreloadForm}),
    row("Advanced SIMD element or structure load/store", E::AdvancedSIMDElementOrStructureLoadStore,
        T(0xFF10, 0xF900, 0, 0)),

    row("Data-processing (shifted register)", E::Thumb2DataProcessingWithConstantShift,
        T(0xFE00, 0xEA00, 0, 0)),

    // Register data processing needs hw2[15:12] = 1111; anything else there is undefined.
    row(kT2Dp, E::Thumb2RegisterControlledShift, T(0xFF80, 0xFA00, 0xF080, 0xF000)),
    row(kT2Dp, E::signZeroExtend, T(0xFF80, 0xFA00, 0xF080, 0xF080), F::Always,
        {T(0x0060, 0x0060, 0, 0)}),
    row(kT2Dp, E::parallelAddSub, T(0xFF80, 0xFA80, 0xF080, 0xF000), F::Always,
        {T(0x0030, 0x0030, 0, 0), T(0, 0, 0x0030, 0x0030)}),
    row(kT2Dp, E::ARMCountLeadingZeros, T(0xFFF0, 0xFAB0, 0xF0F0, 0xF080)),
    row(kT2Dp, E::QAddSub, T(0xFFF0, 0xFA80, 0xF0C0, 0xF080)),
    row(kT2Dp, E::ARMReverseBitOrder, T(0xFFF0, 0xFA90, 0xF0F0, 0xF0A0)),
    row(kT2Dp, E::ThumbReverseBytes, T(0xFFF0, 0xFA90, 0xF0F0, 0xF080)),
    row(kT2Dp, E::ThumbReverseBytes, T(0xFFF0, 0xFA90, 0xF0F0, 0xF090)),
    row(kT2Dp, E::ThumbReverseBytes, T(0xFFF0, 0xFA90, 0xF0F0, 0xF0B0)),
    row(kT2Dp, E::ARMSelectBytes, T(0xFFF0, 0xFAA0, 0xF0F0, 0xF080)),

    row(kT2Mul, E::ARM_MLA, T(0xFFF0, 0xFB00, 0x0070, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_MUL, T(0xFFF0, 0xFB00, 0xF070, 0xF000)),
    row(kT2Mul, E::ARM_MLS, T(0xFFF0, 0xFB00, 0x0070, 0x0010), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMLAxy, T(0xFFF0, 0xFB10, 0x0040, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMULxy, T(0xFFF0, 0xFB10, 0xF040, 0xF000)),
    row(kT2Mul, E::ARM_SMLAD, T(0xFFF0, 0xFB20, 0x0060, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMUAD, T(0xFFF0, 0xFB20, 0xF060, 0xF000)),
    row(kT2Mul, E::ARM_SMLAWx, T(0xFFF0, 0xFB30, 0x0060, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMULWx, T(0xFFF0, 0xFB30, 0xF060, 0xF000)),
    row(kT2Mul, E::ARM_SMLSD, T(0xFFF0, 0xFB40, 0x0060, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMUSD, T(0xFFF0, 0xFB40, 0xF060, 0xF000)),
    row(kT2Mul, E::ARM_SMMLA, T(0xFFF0, 0xFB50, 0x0060, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_SMMUL, T(0xFFF0, 0xFB50, 0xF060, 0xF000)),
    row(kT2Mul, E::ARM_SMMLS, T(0xFFF0, 0xFB60, 0x0060, 0x0000)),
    row(kT2Mul, E::ARM_USADA8, T(0xFFF0, 0xFB70, 0x0070, 0x0000), F::Always, {kT2RaIs15}),
    row(kT2Mul, E::ARM_USAD8, T(0xFFF0, 0xFB70, 0xF070, 0xF000)),
    row(kT2Long, E::ARM_SMULL, T(0xFFF0, 0xFB80, 0x00F0, 0x0000)),
    row(kT2Long, E::Thumb2Divide, T(0xFFF0, 0xFB90, 0x00F0, 0x00F0)),
    row(kT2Long, E::ARM_UMULL, T(0xFFF0, 0xFBA0, 0x00F0, 0x0000)),
    row(kT2Long, E::Thumb2Divide, T(0xFFF0, 0xFBB0, 0x00F0, 0x00F0)),
    row(kT2Long, E::ARM_SMLAL, T(0xFFF0, 0xFBC0, 0x00F0, 0x0000)),
    row(kT2Long, E::ARM_SMLALxy, T(0xFFF0, 0xFBC0, 0x00C0, 0x0080)),
    row(kT2Long, E::ARM_SMLALD, T(0xFFF0, 0xFBC0, 0x00E0, 0x00C0)),
    row(kT2Long, E::ARM_SMLSLD, T(0xFFF0, 0xFBD0, 0x00E0, 0x00C0)),
    row(kT2Long, E::ARM_UMLAL, T(0xFFF0, 0xFBE0, 0x00F0, 0x0000)),
    row(kT2Long, E::ARM_UMAAL, T(0xFFF0, 0xFBE0, 0x00F0, 0x0060)),
    // Both multiply groups call nothing for an operation that matches no row.
    fallbackRow(kT2Mul, E::NoCallback, T(0xFF00, 0xFB00, 0, 0)),

    // Coprocessor rows cover both hw1[12] values (the "2" forms).
    row("Coprocessor instructions", E::ARMCoprocessorDoubleRegisterTransfers,
        T(0xEFA0, 0xEC00, 0, 0)),
    row("Coprocessor instructions", E::ARMCoprocessorLoadStore, T(0xEE00, 0xEC00, 0, 0),
        F::Always, {T(0x01A0, 0x0000, 0, 0)}),
    row("Coprocessor instructions", E::ARMCoprocessorRegisterTransfers,
        T(0xEF00, 0xEE00, 0x0010, 0x0010)),
    row("Coprocessor instructions", E::ARMCoprocessorDataProcessing,
        T(0xEF00, 0xEE00, 0x0010, 0x0000)),
    row("Advanced SIMD data-processing instructions", E::AdvancedSIMDDataProcessing,
        T(0xEF00, 0xEF00, 0, 0)),
};

// Bucket index: the key is two bit fields of the opcode; each bucket lists the rows whose
// pattern agrees with the key bits, ordinary rows before fallbacks.
struct KeyField {
    int shift;
    int width;
};

class RowIndex
{
public:
    RowIndex(std::span<const EncodingRow> rows, KeyField high, KeyField low)
        : m_rows(rows), m_high(high), m_low(low)
    {
        // A bucket holds the rows whose pattern agrees with its key bits, ordinary rows first
        // and each kind in table order. Each row reaches exactly its buckets: the key bits its
        // pattern leaves free take every value (a count, then a fill, so that the buckets lie
        // one after another in key order).
        const std::uint32_t buckets = 1u << (high.width + low.width);
        std::vector<std::uint16_t> order;
        order.reserve(rows.size());
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].fallback == (pass == 1))
                    order.push_back(static_cast<std::uint16_t>(i));
        const auto forEachBucket = [&](const EncodingRow &r, auto visit) {
            const std::uint32_t fixed = keyOf(r.pattern.mask);
            const std::uint32_t value = keyOf(r.pattern.value) & fixed;
            const std::uint32_t free = (buckets - 1) & ~fixed;
            std::uint32_t x = 0;
            do {
                visit(value | x);
                x = (x - free) & free; // the next combination of the free bits
            } while (x != 0);
        };
        m_start.assign(buckets + 1, 0);
        for (std::uint16_t i : order)
            forEachBucket(rows[i], [&](std::uint32_t key) { ++m_start[key + 1]; });
        for (std::uint32_t key = 0; key < buckets; ++key)
            m_start[key + 1] += m_start[key];
        m_entries.resize(m_start[buckets]);
        std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
        for (std::uint16_t i : order)
            forEachBucket(rows[i], [&](std::uint32_t key) { m_entries[next[key]++] = i; });
    }

    const EncodingRow *find(std::uint32_t opcode) const
    {
        const std::uint32_t key = keyOf(opcode);
        for (std::uint32_t i = m_start[key]; i < m_start[key + 1]; ++i) {
            const EncodingRow &r = m_rows[m_entries[i]];
            if (r.matches(opcode))
                return &r;
        }
        return nullptr;
    }

private:
    // The key of the opcode bits (find's key; the two fields do not overlap).
    std::uint32_t keyOf(std::uint32_t opcode) const
    {
        return ((opcode >> m_high.shift) & ((1u << m_high.width) - 1)) << m_low.width
               | ((opcode >> m_low.shift) & ((1u << m_low.width) - 1));
    }

    std::span<const EncodingRow> m_rows;
    KeyField m_high;
    KeyField m_low;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint16_t> m_entries;
};

const RowIndex &indexOf(EncodingTable table)
{
    // ARM: [27:20] and [7:4]; Thumb: the whole halfword; Thumb-2: hw1[12:4] and hw2[15:12].
    // Each index is built when its table is first used.
    switch (table) {
    case EncodingTable::ARMConditional: {
        static const RowIndex armConditional(kARMConditional, {20, 8}, {4, 4});
        return armConditional;
    }
    case EncodingTable::ARMUnconditional: {
        static const RowIndex armUnconditional(kARMUnconditional, {20, 8}, {4, 4});
        return armUnconditional;
    }
    case EncodingTable::Thumb16: {
        static const RowIndex thumb16(kThumb16, {0, 16}, {0, 0});
        return thumb16;
    }
    case EncodingTable::Thumb32: break;
    }
    static const RowIndex thumb32(kThumb32, {20, 9}, {12, 4});
    return thumb32;
}

Encoding gate(const EncodingRow *r, ARMInstructionSetArchitecture architecture,
              Encoding undefined)
{
    if (!r || !architectureHas(architecture, r->feature))
        return undefined;
    return r->encoding;
}

} // namespace

const char *encodingName(Encoding encoding)
{
    static constexpr const char *kNames[] = {
#define DRAVO_X(name) #name,
        DRAVO_ARM_ENCODING_CLASSES(DRAVO_X)
#undef DRAVO_X
    };
    const auto i = static_cast<std::size_t>(encoding);
    if (i < std::size(kNames))
        return kNames[i];
    return "NoCallback";
}

std::span<const EncodingRow> encodingRows(EncodingTable table)
{
    switch (table) {
    case EncodingTable::ARMConditional: return kARMConditional;
    case EncodingTable::ARMUnconditional: return kARMUnconditional;
    case EncodingTable::Thumb16: return kThumb16;
    case EncodingTable::Thumb32: break;
    }
    return kThumb32;
}

const EncodingRow *findEncodingRow(EncodingTable table, std::uint32_t opcode)
{
    return indexOf(table).find(opcode);
}

Encoding classifyARM(ARMInstructionSetArchitecture architecture, std::uint32_t opcode)
{
    const bool unconditional = (opcode >> 28) == 15 && hasUnconditionalSpace(architecture);
    const EncodingTable table =
        unconditional ? EncodingTable::ARMUnconditional : EncodingTable::ARMConditional;
    return gate(findEncodingRow(table, opcode), architecture, Encoding::ARMUndefinedInstruction);
}

Encoding classifyThumb16(ARMInstructionSetArchitecture architecture, std::uint32_t halfword)
{
    halfword &= 0xFFFF;
    if (hasThumb2(architecture) && (halfword >> 11) >= 0x1D)
        return Encoding::NoCallback;
    return classifyThumbHalfword(architecture, halfword);
}

Encoding classifyThumbHalfword(ARMInstructionSetArchitecture architecture, std::uint32_t halfword)
{
    return gate(findEncodingRow(EncodingTable::Thumb16, halfword & 0xFFFF), architecture,
                Encoding::ThumbUndefinedInstruction);
}

Encoding classifyThumb32(ARMInstructionSetArchitecture architecture, std::uint32_t hw1,
                         std::uint32_t hw2)
{
    const std::uint32_t opcode = (hw1 & 0xFFFF) << 16 | (hw2 & 0xFFFF);
    return gate(findEncodingRow(EncodingTable::Thumb32, opcode), architecture,
                Encoding::Thumb2UndefinedInstruction);
}

} // namespace ARM
