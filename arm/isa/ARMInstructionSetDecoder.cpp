#include "arm/isa/ARMInstructionSetDecoder.h"

#include "arm/isa/ARMEncodingTable.h"

namespace {

using ARM::Encoding;

constexpr unsigned field(std::uint32_t x, int high, int low)
{
    return (x >> low) & ((2u << (high - low)) - 1);
}
constexpr bool bit(std::uint32_t x, int n) { return (x >> n) & 1; }

constexpr int signExtend(std::uint32_t value, int bits)
{
    const std::uint32_t m = 1u << (bits - 1);
    return static_cast<int>((value ^ m) - m);
}

} // namespace

ARMInstructionSetDecoder::ARMInstructionSetDecoder(ARM::ARMInstructionSetArchitecture architecture,
                                                   ARM::ARMCoreType coreType)
    : m_thumb32Pending(false),
      m_thumb32FirstHalfword(0),
      m_architecture(architecture),
      m_coreType(coreType),
      m_condition(14)
{
}

unsigned ARMInstructionSetDecoder::ThumbExpandImmWithC(unsigned imm12, bool *carryValid,
                                                       bool *carryOut)
{
    imm12 &= 0xFFF;
    const unsigned xy = imm12 & 0xFF;
    if ((imm12 >> 10) == 0) {
        if (carryValid)
            *carryValid = false;
        switch ((imm12 >> 8) & 3) {
        case 0: return xy;
        case 1: return xy << 16 | xy;
        case 2: return xy << 24 | xy << 8;
        default: return xy << 24 | xy << 16 | xy << 8 | xy;
        }
    }
    const unsigned unrotated = 0x80 | (imm12 & 0x7F);
    const unsigned amount = imm12 >> 7; // 8..31
    const unsigned result = unrotated >> amount | unrotated << (32 - amount);
    if (carryValid) {
        *carryValid = true;
        if (carryOut)
            *carryOut = (result >> 31) != 0;
    }
    return result;
}

void ARMInstructionSetDecoder::decodeARMInstruction(unsigned opcode)
{
    decodeARMInstruction(opcode, ARM::classifyARM(m_architecture, opcode));
}

void ARMInstructionSetDecoder::decodeARMInstruction(unsigned opcode, ARM::Encoding encoding)
{
    const unsigned cond = opcode >> 28;
    if (cond != 15 || !ARM::hasUnconditionalSpace(m_architecture)) {
        m_condition = cond;
        if (!conditionPassed(cond))
            return;
    } else {
        m_condition = 14;
    }
    dispatchARM(encoding, opcode);
}

void ARMInstructionSetDecoder::dispatchARM(ARM::Encoding encoding, unsigned opcode)
{
    const std::uint32_t x = opcode;
    const bool two = (opcode >> 28) == 15 && ARM::hasUnconditionalSpace(m_architecture);
    switch (encoding) {
    case Encoding::ARMLoadStoreImmediateOffset:
        ARMLoadStoreImmediateOffset(bit(x, 24), bit(x, 23), bit(x, 22), bit(x, 21), bit(x, 20),
                                    field(x, 19, 16), field(x, 15, 12), field(x, 11, 0));
        return;
    case Encoding::ARMLoadStoreRegisterOffset:
        ARMLoadStoreRegisterOffset(bit(x, 24), bit(x, 23), bit(x, 22), bit(x, 21), bit(x, 20),
                                   field(x, 19, 16), field(x, 15, 12), field(x, 11, 7),
                                   field(x, 6, 5), field(x, 3, 0));
        return;
    case Encoding::ARMBranchAndBranchWithLink:
        ARMBranchAndBranchWithLink(bit(x, 24), field(x, 23, 0));
        return;
    case Encoding::ARMLoadStoreMultipleInstruction:
        ARMLoadStoreMultipleInstruction(bit(x, 24), bit(x, 23), bit(x, 22), bit(x, 21),
                                        bit(x, 20), field(x, 19, 16), field(x, 15, 0));
        return;
    case Encoding::ARMDataProcessingImmediate:
        ARMDataProcessingImmediate(field(x, 24, 21), bit(x, 20), field(x, 19, 16),
                                   field(x, 15, 12), field(x, 11, 8), field(x, 7, 0));
        return;
    case Encoding::ARMDataProcessingImmediateShift:
        ARMDataProcessingImmediateShift(field(x, 24, 21), bit(x, 20), field(x, 19, 16),
                                        field(x, 15, 12), field(x, 11, 7), field(x, 6, 5),
                                        field(x, 3, 0));
        return;
    case Encoding::ARMDataProcessingRegisterShift:
        ARMDataProcessingRegisterShift(field(x, 24, 21), bit(x, 20), field(x, 19, 16),
                                       field(x, 15, 12), field(x, 11, 8), field(x, 6, 5),
                                       field(x, 3, 0));
        return;
    case Encoding::ARMSwapWordSwapByte:
        ARMSwapWordSwapByte(bit(x, 22), field(x, 19, 16), field(x, 15, 12), field(x, 3, 0));
        return;
    case Encoding::ARMLoadStoreRegisterExclusive:
        ARMLoadStoreRegisterExclusive(field(x, 22, 20), field(x, 19, 16), field(x, 15, 12),
                                      field(x, 3, 0));
        return;
    case Encoding::ARMLoadStoreExtras:
        ARMLoadStoreExtras(bit(x, 24), bit(x, 23), bit(x, 22), bit(x, 21), bit(x, 20),
                           field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), field(x, 6, 5),
                           field(x, 3, 0));
        return;
    case Encoding::ARMMoveStatusRegisterToRegister:
        ARMMoveStatusRegisterToRegister(bit(x, 22), field(x, 15, 12));
        return;
    case Encoding::ARMMoveStatusRegisterFromImmediate:
        ARMMoveStatusRegisterFromImmediate(bit(x, 22), field(x, 19, 16), field(x, 11, 8),
                                           field(x, 7, 0));
        return;
    case Encoding::ARMMoveStatusRegisterFromRegister:
        ARMMoveStatusRegisterFromRegister(bit(x, 22), field(x, 19, 16), field(x, 3, 0));
        return;
    case Encoding::ARMBranchExchangeInstructionSet:
        ARMBranchExchangeInstructionSet(field(x, 7, 4), field(x, 3, 0));
        return;
    case Encoding::ARMBranchExchangeInstructionSetImmediate:
        ARMBranchExchangeInstructionSetImmediate(bit(x, 24), field(x, 23, 0));
        return;
    case Encoding::ARMCoprocessorLoadStore:
        ARMCoprocessorLoadStore(two, bit(x, 24), bit(x, 23), bit(x, 22), bit(x, 21),
                                bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                                field(x, 7, 0));
        return;
    case Encoding::ARMCoprocessorDoubleRegisterTransfers:
        ARMCoprocessorDoubleRegisterTransfers(two, bit(x, 20), field(x, 19, 16),
                                              field(x, 15, 12), field(x, 11, 8), field(x, 7, 4),
                                              field(x, 3, 0));
        return;
    case Encoding::ARMCoprocessorDataProcessing:
        ARMCoprocessorDataProcessing(two, field(x, 23, 20), field(x, 19, 16),
                                     field(x, 15, 12), field(x, 11, 8), field(x, 7, 5),
                                     field(x, 3, 0));
        return;
    case Encoding::ARMCoprocessorRegisterTransfers:
        ARMCoprocessorRegisterTransfers(two, field(x, 23, 21), bit(x, 20),
                                        field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                                        field(x, 7, 5), field(x, 3, 0));
        return;
    case Encoding::ARMCountLeadingZeros:
        ARMCountLeadingZeros(field(x, 15, 12), field(x, 3, 0));
        return;
    case Encoding::ARMSoftwareBreakpoint:
        ARMSoftwareBreakpoint(field(x, 19, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_MLA:
        ARM_MLA(bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_MLS:
        ARM_MLS(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_MUL:
        ARM_MUL(bit(x, 20), field(x, 19, 16), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_SMULL:
        ARM_SMULL(bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_SMLAL:
        ARM_SMLAL(bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_UMAAL:
        ARM_UMAAL(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_UMULL:
        ARM_UMULL(bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_UMLAL:
        ARM_UMLAL(bit(x, 20), field(x, 19, 16), field(x, 15, 12), field(x, 11, 8),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_SMLAxy:
        ARM_SMLAxy(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 6), bit(x, 5),
                   field(x, 3, 0));
        return;
    case Encoding::ARM_SMLAWx:
        ARM_SMLAWx(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 6),
                   field(x, 3, 0));
        return;
    case Encoding::ARM_SMULWx:
        ARM_SMULWx(field(x, 19, 16), field(x, 11, 8), bit(x, 6), field(x, 3, 0));
        return;
    case Encoding::ARM_SMLALxy:
        ARM_SMLALxy(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 6), bit(x, 5),
                    field(x, 3, 0));
        return;
    case Encoding::ARM_SMULxy:
        ARM_SMULxy(field(x, 19, 16), field(x, 11, 8), bit(x, 6), bit(x, 5), field(x, 3, 0));
        return;
    case Encoding::ARM_SMLAD:
        ARM_SMLAD(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_SMLALD:
        ARM_SMLALD(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                   field(x, 3, 0));
        return;
    case Encoding::ARM_SMUAD:
        ARM_SMUAD(field(x, 19, 16), field(x, 11, 8), bit(x, 5), field(x, 3, 0));
        return;
    case Encoding::ARM_SMLSD:
        ARM_SMLSD(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_SMLSLD:
        ARM_SMLSLD(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                   field(x, 3, 0));
        return;
    case Encoding::ARM_SMUSD:
        ARM_SMUSD(field(x, 19, 16), field(x, 11, 8), bit(x, 5), field(x, 3, 0));
        return;
    case Encoding::ARM_SMMUL:
        ARM_SMMUL(field(x, 19, 16), field(x, 11, 8), bit(x, 5), field(x, 3, 0));
        return;
    case Encoding::ARM_SMMLA:
        ARM_SMMLA(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_SMMLS:
        ARM_SMMLS(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), bit(x, 5),
                  field(x, 3, 0));
        return;
    case Encoding::ARM_USAD8:
        ARM_USAD8(field(x, 19, 16), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARM_USADA8:
        ARM_USADA8(field(x, 19, 16), field(x, 15, 12), field(x, 11, 8), field(x, 3, 0));
        return;
    case Encoding::ARMSoftwareInterrupt:
        ARMSoftwareInterrupt(field(x, 23, 0));
        return;
    case Encoding::ARMChangeProcessorState:
        ARMChangeProcessorState(field(x, 19, 18), bit(x, 17), bit(x, 8), bit(x, 7), bit(x, 6),
                                field(x, 4, 0));
        return;
    case Encoding::ARMSetEndianness:
        ARMSetEndianness(bit(x, 9));
        return;
    case Encoding::ARMPreload:
        ARMPreload(!bit(x, 24), bit(x, 25), bit(x, 23), field(x, 19, 16), field(x, 11, 0));
        return;
    case Encoding::ARMSaveReturnState:
        ARMSaveReturnState(bit(x, 24), bit(x, 23), bit(x, 21), field(x, 4, 0));
        return;
    case Encoding::ARMReturnFromException:
        ARMReturnFromException(bit(x, 24), bit(x, 23), bit(x, 21), field(x, 19, 16));
        return;
    case Encoding::ARMHalfwordPack:
        ARMHalfwordPack(field(x, 19, 16), field(x, 15, 12), field(x, 11, 7), bit(x, 6),
                        field(x, 3, 0));
        return;
    case Encoding::ARMWordSaturate:
        ARMWordSaturate(bit(x, 22), field(x, 20, 16), field(x, 15, 12), field(x, 11, 7),
                        bit(x, 6), field(x, 3, 0));
        return;
    case Encoding::ARMParallelHalfwordSaturate:
        ARMParallelHalfwordSaturate(bit(x, 22), field(x, 19, 16), field(x, 15, 12),
                                    field(x, 3, 0));
        return;
    case Encoding::ARMSelectBytes:
        ARMSelectBytes(field(x, 19, 16), field(x, 15, 12), field(x, 3, 0));
        return;
    case Encoding::ARMReverseByteOrder:
        ARMReverseByteOrder(bit(x, 22), field(x, 15, 12), bit(x, 7), field(x, 3, 0));
        return;
    case Encoding::ARMBitFieldClearInsert:
        ARMBitFieldClearInsert(field(x, 20, 16), field(x, 15, 12), field(x, 11, 7),
                               field(x, 3, 0));
        return;
    case Encoding::ARMBitFieldExtract:
        ARMBitFieldExtract(bit(x, 22), field(x, 20, 16), field(x, 15, 12), field(x, 11, 7),
                           field(x, 3, 0));
        return;
    case Encoding::ARMMov16BitImmediate:
        ARMMov16BitImmediate(bit(x, 22), field(x, 15, 12), field(x, 19, 16) << 12 | field(x, 11, 0));
        return;
    case Encoding::ARMReverseBitOrder:
        ARMReverseBitOrder(field(x, 15, 12), field(x, 3, 0));
        return;
    case Encoding::QAddSub: {
        // [22:21]: 00 QADD, 01 QSUB, 10 QDADD, 11 QDSUB.
        static constexpr QAddSubOperation kOps[] = {QADD, QSUB, QDADD, QDSUB};
        QAddSub(kOps[field(x, 22, 21)], field(x, 19, 16), field(x, 15, 12), field(x, 3, 0));
        return;
    }
    case Encoding::parallelAddSub: {
        // Group from [22:20] (000 and 100 are excluded by the table), operation from [7:5]
        // (101 and 110 excluded).
        static constexpr SIMDAddSubGroup kGroups[] = {SIMDGroupS, SIMDGroupS, SIMDGroupQ,
                                                      SIMDGroupSH, SIMDGroupU, SIMDGroupU,
                                                      SIMDGroupUQ, SIMDGroupUH};
        static constexpr SIMDAddSubOperation kOps[] = {SIMDADD16, SIMDASX, SIMDSAX, SIMDSUB16,
                                                       SIMDADD8, SIMDADD8, SIMDADD8, SIMDSUB8};
        parallelAddSub(kGroups[field(x, 22, 20)], kOps[field(x, 7, 5)], field(x, 15, 12),
                       field(x, 3, 0), field(x, 19, 16));
        return;
    }
    case Encoding::signZeroExtend: {
        // [22:20]: 000 SXTAB16, 010 SXTAB, 011 SXTAH, 100 UXTAB16, 110 UXTAB, 111 UXTAH
        // (001 and 101 excluded by the table).
        static constexpr signZeroExtendOperation kOps[] = {SXTAB16, SXTAB16, SXTAB, SXTAH,
                                                           UXTAB16, UXTAB16, UXTAB, UXTAH};
        signZeroExtend(kOps[field(x, 22, 20)], field(x, 19, 16), field(x, 15, 12),
                       field(x, 11, 10), field(x, 3, 0));
        return;
    }
    case Encoding::ARMThumb2NoOperation: ARMThumb2NoOperation(); return;
    case Encoding::ARMThumb2SendEvent: ARMThumb2SendEvent(); return;
    case Encoding::ARMThumb2WaitForEvent: ARMThumb2WaitForEvent(); return;
    case Encoding::ARMThumb2WaitForInterrupt: ARMThumb2WaitForInterrupt(); return;
    case Encoding::ARMThumb2Yield: ARMThumb2Yield(); return;
    case Encoding::ARMThumb2Debug: ARMThumb2Debug(field(x, 3, 0)); return;
    case Encoding::ARMThumb2ClearExclusive: ARMThumb2ClearExclusive(); return;
    case Encoding::ARMThumb2DataSynchronizationBarrier:
        ARMThumb2DataSynchronizationBarrier(field(x, 3, 0));
        return;
    case Encoding::ARMThumb2DataMemoryBarrier: ARMThumb2DataMemoryBarrier(field(x, 3, 0)); return;
    case Encoding::ARMThumb2InstructionSynchronizationBarrier:
        ARMThumb2InstructionSynchronizationBarrier(field(x, 3, 0));
        return;
    case Encoding::AdvancedSIMDDataProcessing:
        AdvancedSIMDDataProcessing(bit(x, 24), field(x, 23, 0));
        return;
    case Encoding::AdvancedSIMDElementOrStructureLoadStore:
        AdvancedSIMDElementOrStructureLoadStore(field(x, 23, 0));
        return;
    default:
        ARMUndefinedInstruction();
        return;
    }
}

ARM::Encoding ARMInstructionSetDecoder::classifyThumb(unsigned halfword) const
{
    if (ARM::hasThumb2(m_architecture) && m_thumb32Pending)
        return ARM::classifyThumb32(m_architecture, m_thumb32FirstHalfword & 0xFFFF,
                                    halfword & 0xFFFF);
    return ARM::classifyThumb16(m_architecture, halfword & 0xFFFF);
}

void ARMInstructionSetDecoder::decodeThumbInstruction(unsigned passed)
{
    decodeThumbInstruction(passed, opensThumb32(passed) ? ARM::Encoding::NoCallback
                                                        : classifyThumb(passed));
}

void ARMInstructionSetDecoder::decodeThumbInstruction(unsigned passed, ARM::Encoding encoding)
{
    const unsigned halfword = passed & 0xFFFF;
    if (!ARM::hasThumb2(m_architecture)) {
        dispatchThumb16(encoding, halfword);
        return;
    }
    if (m_thumb32Pending) {
        m_condition = getConditionFromIT();
        if (conditionPassed(m_condition))
            dispatchThumb32(encoding, m_thumb32FirstHalfword, halfword);
        m_thumb32Pending = false;
        return;
    }
    if ((halfword >> 11) >= 0x1D) { // 11101, 11110, 11111
        m_thumb32FirstHalfword = passed; // kept as passed; decode2 uses the low 16 bits
        m_thumb32Pending = true;
        return;
    }
    m_condition = getConditionFromIT();
    if (conditionPassed(m_condition))
        dispatchThumb16(encoding, halfword);
}

void ARMInstructionSetDecoder::decode1(unsigned halfword)
{
    dispatchThumb16(ARM::classifyThumbHalfword(m_architecture, halfword & 0xFFFF), halfword);
}

void ARMInstructionSetDecoder::dispatchThumb16(ARM::Encoding encoding, unsigned halfword)
{
    const std::uint32_t x = halfword & 0xFFFF;
    switch (encoding) {
    case Encoding::ThumbShiftByImmediate:
        ThumbShiftByImmediate(field(x, 12, 11), field(x, 10, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbAddSubtractRegister:
        ThumbAddSubtractRegister(!bit(x, 9), field(x, 8, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbAddSubtractImmediate:
        ThumbAddSubtractImmediate(!bit(x, 9), field(x, 8, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbAddSubtractCompareMoveImmediate:
        ThumbAddSubtractCompareMoveImmediate(field(x, 12, 11), field(x, 10, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbDataProcessingRegister:
        ThumbDataProcessingRegister(field(x, 9, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbSpecialDataProcessingRegister:
        ThumbSpecialDataProcessingRegister(field(x, 9, 8), field(x, 6, 3),
                                           bit(x, 7) << 3 | field(x, 2, 0));
        return;
    case Encoding::ThumbBranchExchangeInstructionSet:
        ThumbBranchExchangeInstructionSet(bit(x, 7), field(x, 6, 3));
        return;
    case Encoding::ThumbLoadFromLiteralPool:
        ThumbLoadFromLiteralPool(field(x, 10, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbLoadStoreRegisterOffset:
        ThumbLoadStoreRegisterOffset(field(x, 11, 9), field(x, 8, 6), field(x, 5, 3),
                                     field(x, 2, 0));
        return;
    case Encoding::ThumbLoadStoreWordByteImmediateOffset:
        ThumbLoadStoreWordByteImmediateOffset(bit(x, 12), bit(x, 11), field(x, 10, 6),
                                              field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbLoadStoreHalfWordImmediateOffset:
        ThumbLoadStoreHalfWordImmediateOffset(bit(x, 11), field(x, 10, 6), field(x, 5, 3),
                                              field(x, 2, 0));
        return;
    case Encoding::ThumbLoadStoreToFromStack:
        ThumbLoadStoreToFromStack(bit(x, 11), field(x, 10, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbAddToSPorPC:
        ThumbAddToSPorPC(!bit(x, 11), field(x, 10, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbAdjustStackPointer:
        ThumbAdjustStackPointer(!bit(x, 7), field(x, 6, 0));
        return;
    case Encoding::ThumbSignZeroExtend:
        ThumbSignZeroExtend(field(x, 7, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbReverseBytes:
        ThumbReverseBytes(field(x, 7, 6), field(x, 5, 3), field(x, 2, 0));
        return;
    case Encoding::ThumbPushPopRegisterList:
        ThumbPushPopRegisterList(bit(x, 11), bit(x, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbSoftwareBreakpoint: ThumbSoftwareBreakpoint(field(x, 7, 0)); return;
    case Encoding::ThumbSetEndianness: ThumbSetEndianness(bit(x, 3)); return;
    case Encoding::ThumbChangeProcessorState:
        ThumbChangeProcessorState(bit(x, 4), bit(x, 2), bit(x, 1), bit(x, 0));
        return;
    case Encoding::ThumbCompareWithZeroAndBranch:
        ThumbCompareWithZeroAndBranch(bit(x, 11), bit(x, 9) << 6 | field(x, 7, 3) << 1,
                                      field(x, 2, 0));
        return;
    case Encoding::ThumbIfThen: ThumbIfThen(field(x, 7, 4), field(x, 3, 0)); return;
    case Encoding::ThumbNoOperation: ThumbNoOperation(); return;
    case Encoding::ThumbSendEvent: ThumbSendEvent(); return;
    case Encoding::ThumbWaitForEvent: ThumbWaitForEvent(); return;
    case Encoding::ThumbWaitForInterrupt: ThumbWaitForInterrupt(); return;
    case Encoding::ThumbYield: ThumbYield(); return;
    case Encoding::ThumbLoadStoreMultiple:
        ThumbLoadStoreMultiple(bit(x, 11), field(x, 10, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbConditionalBranch:
        ThumbConditionalBranch(field(x, 11, 8), field(x, 7, 0));
        return;
    case Encoding::ThumbSoftwareInterrupt: ThumbSoftwareInterrupt(field(x, 7, 0)); return;
    case Encoding::ThumbUnconditionalBranch: ThumbUnconditionalBranch(field(x, 10, 0)); return;
    case Encoding::ThumbBLXsuffix:
        ThumbBLXsuffix(field(x, 10, 0));
        m_thumb32Pending = false;
        return;
    case Encoding::ThumbBLBLXprefix:
        ThumbBLBLXprefix(field(x, 10, 0));
        m_thumb32Pending = true;
        return;
    case Encoding::ThumbBLsuffix:
        ThumbBLsuffix(field(x, 10, 0));
        m_thumb32Pending = false;
        return;
    default:
        ThumbUndefinedInstruction();
        // The BLX suffix position (undefined on v4T) ends a pending BL/BLX prefix all the same.
        if ((x >> 11) == 0x1D)
            m_thumb32Pending = false;
        return;
    }
}

void ARMInstructionSetDecoder::decode2(unsigned firstHalfword, unsigned secondHalfword)
{
    dispatchThumb32(ARM::classifyThumb32(m_architecture, firstHalfword & 0xFFFF,
                                         secondHalfword & 0xFFFF),
                    firstHalfword, secondHalfword);
}

void ARMInstructionSetDecoder::dispatchThumb32(ARM::Encoding e, unsigned firstHalfword,
                                               unsigned secondHalfword)
{
    const std::uint32_t h1 = firstHalfword & 0xFFFF;
    const std::uint32_t h2 = secondHalfword & 0xFFFF;
    const unsigned rn = field(h1, 3, 0);
    const unsigned rd = field(h2, 11, 8);
    const unsigned rt = field(h2, 15, 12);
    const unsigned rm = field(h2, 3, 0);
    const unsigned imm12 = bit(h1, 10) << 11 | field(h2, 14, 12) << 8 | field(h2, 7, 0);
    const unsigned imm5 = field(h2, 14, 12) << 2 | field(h2, 7, 6);
    const bool s = bit(h1, 8);
    const unsigned size = field(h1, 6, 5);
    const bool l = bit(h1, 4);
    const bool two = bit(h1, 12);
    switch (e) {
    case Encoding::NoCallback: return;
    case Encoding::Thumb2DataProcessingModified12BitImmediate:
        Thumb2DataProcessingModified12BitImmediate(field(h1, 8, 5), bit(h1, 4), rn, rd, imm12);
        return;
    case Encoding::Thumb2AddSubtractPlain12BitImmediate:
        Thumb2AddSubtractPlain12BitImmediate(bit(h1, 7), field(h1, 5, 4), rn, rd, imm12);
        return;
    case Encoding::Thumb2DataProcessingPlain16BitImmediate:
        Thumb2DataProcessingPlain16BitImmediate(bit(h1, 7), field(h1, 5, 4), rd,
                                                field(h1, 3, 0) << 12 | imm12);
        return;
    case Encoding::Thumb2BitFieldExtractSaturationWithShift:
        Thumb2BitFieldExtractSaturationWithShift(field(h1, 7, 5), rn, rd, imm5, field(h2, 4, 0));
        return;
    case Encoding::Thumb2DataProcessingWithConstantShift:
        Thumb2DataProcessingWithConstantShift(field(h1, 8, 5), bit(h1, 4), rn, rd, imm5,
                                              field(h2, 5, 4), rm);
        return;
    case Encoding::Thumb2RegisterControlledShift:
        Thumb2RegisterControlledShift(field(h1, 6, 5), bit(h1, 4), rn, rd, field(h2, 6, 4), rm);
        return;
    case Encoding::Thumb2Divide: Thumb2Divide(bit(h1, 5), rn, rd, rm); return;
    case Encoding::Thumb2LoadStoreFormat1:
        Thumb2LoadStoreFormat1(s, bit(h1, 7), size, l, rt, field(h2, 11, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat2:
        Thumb2LoadStoreFormat2(s, size, l, rn, rt, field(h2, 11, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat3:
        Thumb2LoadStoreFormat3(s, size, l, rn, rt, field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat4:
        Thumb2LoadStoreFormat4(s, size, l, rn, rt, field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat5:
        Thumb2LoadStoreFormat5(s, size, l, rn, rt, bit(h2, 9), field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat6:
        Thumb2LoadStoreFormat6(s, size, l, rn, rt, bit(h2, 9), field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreFormat7:
        Thumb2LoadStoreFormat7(s, size, l, rn, rt, field(h2, 5, 4), rm);
        return;
    case Encoding::Thumb2PreloadFormat1:
        Thumb2PreloadFormat1(s, bit(h1, 7), field(h2, 11, 0));
        return;
    case Encoding::Thumb2PreloadFormat2: Thumb2PreloadFormat2(s, rn, field(h2, 11, 0)); return;
    case Encoding::Thumb2PreloadFormat3: Thumb2PreloadFormat3(s, rn, field(h2, 7, 0)); return;
    case Encoding::Thumb2PreloadFormat7:
        Thumb2PreloadFormat7(s, rn, field(h2, 5, 4), rm);
        return;
    case Encoding::Thumb2LoadStoreDouble:
        Thumb2LoadStoreDouble(bit(h1, 8), bit(h1, 7), bit(h1, 5), l, rn, rt, rd, field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreExclusive:
        Thumb2LoadStoreExclusive(l, rn, rt, rd, field(h2, 7, 0));
        return;
    case Encoding::Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch:
        Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(l, rn, rt, rd, field(h2, 7, 4),
                                                                  rm);
        return;
    case Encoding::Thumb2LoadStoreMultiple:
        Thumb2LoadStoreMultiple(bit(h1, 8), bit(h1, 7), bit(h1, 5), l, rn, bit(h2, 15),
                                bit(h2, 14), field(h2, 12, 0));
        return;
    case Encoding::Thumb2ReturnFromException:
        Thumb2ReturnFromException(bit(h1, 8), bit(h1, 5), rn);
        return;
    case Encoding::Thumb2SaveReturnState:
        Thumb2SaveReturnState(bit(h1, 8), bit(h1, 5), rn, field(h2, 4, 0));
        return;
    case Encoding::Thumb2Branch:
    case Encoding::Thumb2BranchWithLink:
    case Encoding::Thumb2BranchWithLinkAndExchange: {
        const unsigned sign = bit(h1, 10);
        const unsigned i1 = !(bit(h2, 13) ^ sign);
        const unsigned i2 = !(bit(h2, 11) ^ sign);
        const std::uint32_t raw =
            sign << 24 | i1 << 23 | i2 << 22 | field(h1, 9, 0) << 12 | field(h2, 10, 0) << 1;
        const int offset = signExtend(raw, 25);
        if (e == Encoding::Thumb2Branch)
            Thumb2Branch(offset);
        else if (e == Encoding::Thumb2BranchWithLink)
            Thumb2BranchWithLink(offset);
        else
            Thumb2BranchWithLinkAndExchange(offset & ~3);
        return;
    }
    case Encoding::Thumb2BranchConditional: {
        const std::uint32_t raw = bit(h1, 10) << 20 | bit(h2, 11) << 19 | bit(h2, 13) << 18
                                  | field(h1, 5, 0) << 12 | field(h2, 10, 0) << 1;
        Thumb2BranchConditional(field(h1, 9, 6), signExtend(raw, 21));
        return;
    }
    case Encoding::Thumb2SecureMonitorInterrupt:
        Thumb2SecureMonitorInterrupt(field(h2, 3, 0) * 4096 + field(h2, 11, 4) * 16 + rn);
        return;
    case Encoding::Thumb2MoveToStatusFromRegister:
        Thumb2MoveToStatusFromRegister(bit(h1, 4), rn, field(h2, 11, 8), field(h2, 7, 0));
        return;
    case Encoding::Thumb2ChangeProcessorState:
        Thumb2ChangeProcessorState(field(h2, 10, 9), bit(h2, 8), bit(h2, 7), bit(h2, 6),
                                   bit(h2, 5), field(h2, 4, 0));
        return;
    case Encoding::Thumb2BranchChangeToJava: Thumb2BranchChangeToJava(rn); return;
    case Encoding::Thumb2ExceptionReturn: Thumb2ExceptionReturn(rn, field(h2, 7, 0)); return;
    case Encoding::Thumb2MoveToRegisterFromStatus:
        Thumb2MoveToRegisterFromStatus(bit(h1, 4), rd, field(h2, 7, 0));
        return;

    // Multiplies: Rd hw2[11:8], Ra hw2[15:12], Rs hw2[3:0], Rm hw1[3:0]; S is false.
    case Encoding::ARM_MLA: ARM_MLA(false, rd, rt, rm, rn); return;
    case Encoding::ARM_MLS: ARM_MLS(rd, rt, rm, rn); return;
    case Encoding::ARM_MUL: ARM_MUL(false, rd, rm, rn); return;
    case Encoding::ARM_SMULL: ARM_SMULL(false, rd, rt, rm, rn); return;
    case Encoding::ARM_SMLAL: ARM_SMLAL(false, rd, rt, rm, rn); return;
    case Encoding::ARM_UMAAL: ARM_UMAAL(rd, rt, rm, rn); return;
    case Encoding::ARM_UMULL: ARM_UMULL(false, rd, rt, rm, rn); return;
    case Encoding::ARM_UMLAL: ARM_UMLAL(false, rd, rt, rm, rn); return;
    case Encoding::ARM_SMLAxy: ARM_SMLAxy(rd, rt, rm, bit(h2, 4), bit(h2, 5), rn); return;
    case Encoding::ARM_SMLAWx: ARM_SMLAWx(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMULWx: ARM_SMULWx(rd, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMLALxy: ARM_SMLALxy(rd, rt, rm, bit(h2, 4), bit(h2, 5), rn); return;
    case Encoding::ARM_SMULxy: ARM_SMULxy(rd, rm, bit(h2, 4), bit(h2, 5), rn); return;
    case Encoding::ARM_SMLAD: ARM_SMLAD(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMLALD: ARM_SMLALD(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMUAD: ARM_SMUAD(rd, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMLSD: ARM_SMLSD(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMLSLD: ARM_SMLSLD(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMUSD: ARM_SMUSD(rd, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMMUL: ARM_SMMUL(rd, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMMLA: ARM_SMMLA(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_SMMLS: ARM_SMMLS(rd, rt, rm, bit(h2, 4), rn); return;
    case Encoding::ARM_USAD8: ARM_USAD8(rd, rm, rn); return;
    case Encoding::ARM_USADA8: ARM_USADA8(rd, rt, rm, rn); return;

    case Encoding::ARMCountLeadingZeros: ARMCountLeadingZeros(rd, rm); return;
    case Encoding::ARMReverseBitOrder: ARMReverseBitOrder(rd, rn); return;
    case Encoding::ThumbReverseBytes: ThumbReverseBytes(field(h2, 5, 4), rn, rd); return;
    case Encoding::ARMSelectBytes: ARMSelectBytes(rn, rd, rm); return;
    case Encoding::QAddSub:
        // hw2[5:4]: QADD, QDADD, QSUB, QDSUB.
        QAddSub(static_cast<QAddSubOperation>(field(h2, 5, 4)), rn, rd, rm);
        return;
    case Encoding::parallelAddSub: {
        // Operation from hw1[6:4], group from hw2[6:4]; the values with bits 1:0 = 11 are
        // excluded by the table.
        static constexpr SIMDAddSubOperation kOps[] = {SIMDADD8, SIMDADD16, SIMDASX, SIMDADD8,
                                                       SIMDSUB8, SIMDSUB16, SIMDSAX, SIMDADD8};
        static constexpr SIMDAddSubGroup kGroups[] = {SIMDGroupS, SIMDGroupQ, SIMDGroupSH,
                                                      SIMDGroupS, SIMDGroupU, SIMDGroupUQ,
                                                      SIMDGroupUH, SIMDGroupS};
        parallelAddSub(kGroups[field(h2, 6, 4)], kOps[field(h1, 6, 4)], rd, rm, rn);
        return;
    }
    case Encoding::signZeroExtend:
        // hw1[6:4] 000..101 is the operation's own numbering.
        signZeroExtend(static_cast<signZeroExtendOperation>(field(h1, 6, 4)), rn, rd,
                       field(h2, 5, 4), rm);
        return;

    case Encoding::ARMThumb2NoOperation: ARMThumb2NoOperation(); return;
    case Encoding::ARMThumb2SendEvent: ARMThumb2SendEvent(); return;
    case Encoding::ARMThumb2WaitForEvent: ARMThumb2WaitForEvent(); return;
    case Encoding::ARMThumb2WaitForInterrupt: ARMThumb2WaitForInterrupt(); return;
    case Encoding::ARMThumb2Yield: ARMThumb2Yield(); return;
    case Encoding::ARMThumb2Debug: ARMThumb2Debug(rm); return;
    case Encoding::ARMThumb2ClearExclusive: ARMThumb2ClearExclusive(); return;
    case Encoding::ARMThumb2DataSynchronizationBarrier:
        ARMThumb2DataSynchronizationBarrier(rm);
        return;
    case Encoding::ARMThumb2DataMemoryBarrier: ARMThumb2DataMemoryBarrier(rm); return;
    case Encoding::ARMThumb2InstructionSynchronizationBarrier:
        ARMThumb2InstructionSynchronizationBarrier(rm);
        return;

    case Encoding::ARMCoprocessorLoadStore:
        ARMCoprocessorLoadStore(two, bit(h1, 8), bit(h1, 7), bit(h1, 6), bit(h1, 5), bit(h1, 4),
                                rn, rt, rd, field(h2, 7, 0));
        return;
    case Encoding::ARMCoprocessorDoubleRegisterTransfers:
        ARMCoprocessorDoubleRegisterTransfers(two, bit(h1, 4), rn, rt, rd, field(h2, 7, 4), rm);
        return;
    case Encoding::ARMCoprocessorDataProcessing:
        ARMCoprocessorDataProcessing(two, field(h1, 7, 4), rn, rt, rd, field(h2, 7, 5), rm);
        return;
    case Encoding::ARMCoprocessorRegisterTransfers:
        ARMCoprocessorRegisterTransfers(two, field(h1, 7, 5), bit(h1, 4), rn, rt, rd,
                                        field(h2, 7, 5), rm);
        return;
    case Encoding::AdvancedSIMDDataProcessing:
        AdvancedSIMDDataProcessing(two, field(h1, 7, 0) << 16 | h2);
        return;
    case Encoding::AdvancedSIMDElementOrStructureLoadStore:
        AdvancedSIMDElementOrStructureLoadStore(field(h1, 7, 0) << 16 | h2);
        return;
    default:
        Thumb2UndefinedInstruction();
        return;
    }
}
