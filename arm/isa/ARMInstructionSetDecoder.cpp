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

// The operation tables of the field rows that index by a field.
using D = ARMInstructionSetDecoder;
constexpr D::QAddSubOperation kARMQAddSubOperations[] = {D::QADD, D::QSUB, D::QDADD, D::QDSUB};
constexpr D::SIMDAddSubGroup kARMSIMDGroups[] = {D::SIMDGroupS, D::SIMDGroupS,  D::SIMDGroupQ,
                                                 D::SIMDGroupSH, D::SIMDGroupU, D::SIMDGroupU,
                                                 D::SIMDGroupUQ, D::SIMDGroupUH};
constexpr D::SIMDAddSubOperation kARMSIMDOperations[] = {D::SIMDADD16, D::SIMDASX, D::SIMDSAX, D::SIMDSUB16,
                                                         D::SIMDADD8,  D::SIMDADD8, D::SIMDADD8, D::SIMDSUB8};
constexpr D::signZeroExtendOperation kARMExtendOperations[] = {D::SXTAB16, D::SXTAB16, D::SXTAB, D::SXTAH,
                                                               D::UXTAB16, D::UXTAB16, D::UXTAB, D::UXTAH};
constexpr D::SIMDAddSubOperation kThumb2SIMDOperations[] = {D::SIMDADD8, D::SIMDADD16, D::SIMDASX, D::SIMDADD8,
                                                            D::SIMDSUB8, D::SIMDSUB16, D::SIMDSAX, D::SIMDADD8};
constexpr D::SIMDAddSubGroup kThumb2SIMDGroups[] = {D::SIMDGroupS, D::SIMDGroupQ,  D::SIMDGroupSH,
                                                    D::SIMDGroupS, D::SIMDGroupU,  D::SIMDGroupUQ,
                                                    D::SIMDGroupUH, D::SIMDGroupS};

// B.W / BL / BLX: S:I1:I2:imm10:imm11:0 with I1 = NOT(J1 XOR S), I2 = NOT(J2 XOR S).
constexpr int thumb2BranchOffset(std::uint32_t h1, std::uint32_t h2)
{
    const unsigned sign = bit(h1, 10);
    const unsigned i1 = !(bit(h2, 13) ^ sign);
    const unsigned i2 = !(bit(h2, 11) ^ sign);
    return signExtend(sign << 24 | i1 << 23 | i2 << 22 | field(h1, 9, 0) << 12 | field(h2, 10, 0) << 1, 25);
}

// B<c>.W: S:J2:J1:imm6:imm11:0.
constexpr int thumb2ConditionalOffset(std::uint32_t h1, std::uint32_t h2)
{
    return signExtend(bit(h1, 10) << 20 | bit(h2, 11) << 19 | bit(h2, 13) << 18 | field(h1, 5, 0) << 12
                          | field(h2, 10, 0) << 1,
                      21);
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
#define DRAVO_ARM_FIELDS(name, arguments) \
    case Encoding::name: name arguments; return;
#include "arm/isa/ARMDecoderFields.def"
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
#define DRAVO_THUMB16_FIELDS(name, arguments) \
    case Encoding::name: name arguments; return;
#include "arm/isa/ARMDecoderFields.def"
    // The halves of the v4T..v6 BL/BLX pair: the prefix leaves the pair pending.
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
    case Encoding::NoCallback:
        return;
#define DRAVO_THUMB32_FIELDS(name, arguments) \
    case Encoding::name: name arguments; return;
#include "arm/isa/ARMDecoderFields.def"
    default:
        Thumb2UndefinedInstruction();
        return;
    }
}
