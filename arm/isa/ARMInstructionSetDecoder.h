// Classifies ARM, Thumb and Thumb-2 opcodes into encoding classes and calls one callback per
// class with the opcode's fields cut out. Consumers (disassembler, simulators, jump calculator,
// trace decoder) derive from it and implement every callback; the decoder has no semantics.
//
// Which encodings exist for an architecture, and how each opcode is classified, comes from the
// tables in arm/isa/ARMEncodingTable.h; this class walks them and cuts out the fields.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMEncodingTable.h"

#include <cstdint>

// A callback's argument list from ARMDecoderCallbacks.def after a comma, or nothing when it is
// empty: f(first DRAVO_DECODER_THEN arguments).
#define DRAVO_DECODER_THEN(...) __VA_OPT__(, ) __VA_ARGS__

// The decoder never throws; exceptions thrown by a callback pass through unchanged. Each call of
// a decode entry point ends in at most one encoding callback: the class's callback, the
// undefined callback of the instruction set, or none (condition failed, first half of a 32-bit
// Thumb instruction, or a Thumb-2 group whose operation field matches no row).
//
// No virtual destructor: subclasses are destroyed through their own type.
class ARMInstructionSetDecoder
{
public:
    // Values passed to QAddSub; fixed.
    enum QAddSubOperation { QADD = 0, QDADD = 1, QSUB = 2, QDSUB = 3 };
    // Prefix of a parallel add/subtract (S, Q, SH, U, UQ, UH); fixed.
    enum SIMDAddSubGroup {
        SIMDGroupS = 0,  // signed
        SIMDGroupQ = 1,  // signed saturating
        SIMDGroupSH = 2, // signed halving
        SIMDGroupU = 3,  // unsigned
        SIMDGroupUQ = 4, // unsigned saturating
        SIMDGroupUH = 5, // unsigned halving
    };
    enum SIMDAddSubOperation {
        SIMDADD8 = 0,
        SIMDADD16 = 1,
        SIMDASX = 2, // add and subtract with exchange
        SIMDSUB8 = 3,
        SIMDSUB16 = 4,
        SIMDSAX = 5, // subtract and add with exchange
    };
    // The accumulating form; with the Rn argument 15 it is the plain form (SXTAH -> SXTH, ...).
    enum signZeroExtendOperation {
        SXTAH = 0,
        UXTAH = 1,
        SXTAB16 = 2,
        UXTAB16 = 3,
        SXTAB = 4,
        UXTAB = 5,
    };

    ARMInstructionSetDecoder(ARM::ARMInstructionSetArchitecture architecture,
                             ARM::ARMCoreType coreType);

    // One 32-bit ARM opcode. Conditional opcodes (and, on v4T, condition 15) ask
    // conditionPassed first and stop when it answers false. Neither reads nor clears the
    // pending Thumb halfword.
    void decodeARMInstruction(unsigned opcode);

    // One Thumb halfword (low 16 bits used). On Thumb-2 architectures the first half of a 32-bit
    // instruction is kept (m_thumb32Pending) and produces no callback; the second half asks
    // getConditionFromIT and conditionPassed once for the whole instruction. On v4T, v5TE and v6
    // every halfword is a 16-bit instruction (BL/BLX are a prefix and a suffix) and no condition
    // is asked.
    void decodeThumbInstruction(unsigned halfword);

    // The 16-bit and 32-bit Thumb decodes without condition handling.
    void decode1(unsigned halfword);
    void decode2(unsigned firstHalfword, unsigned secondHalfword);

    // The same decodes with the class already known (a consumer that caches classifications):
    // encoding must be what the tables give for this architecture and opcode (for Thumb, the
    // class of the instruction the halfword completes; anything for a halfword that only opens
    // a 32-bit instruction).
    void decodeARMInstruction(unsigned opcode, ARM::Encoding encoding);
    void decodeThumbInstruction(unsigned halfword, ARM::Encoding encoding);
    // Whether this halfword only opens a 32-bit instruction (nothing to classify yet), and the
    // class of the instruction that it completes otherwise.
    bool opensThumb32(unsigned halfword) const
    {
        return ARM::hasThumb2(m_architecture) && !m_thumb32Pending
               && ((halfword & 0xFFFF) >> 11) >= 0x1D; // 11101, 11110, 11111
    }
    ARM::Encoding classifyThumb(unsigned halfword) const;
    // The callback of a class, with the fields cut out; no condition handling.
    void dispatchARM(ARM::Encoding encoding, unsigned opcode);
    void dispatchThumb16(ARM::Encoding encoding, unsigned halfword);
    void dispatchThumb32(ARM::Encoding encoding, unsigned firstHalfword, unsigned secondHalfword);

    // Thumb-2 modified-immediate expansion of the 12-bit field i:imm3:imm8. For the replicated
    // forms (imm12[11:10] = 00) *carryValid becomes false and *carryOut is left alone; for the
    // rotated forms *carryValid becomes true and *carryOut gets bit 31 of the result. Either
    // pointer may be null; carryOut is written only when carryValid is not null.
    static unsigned ThumbExpandImmWithC(unsigned imm12, bool *carryValid, bool *carryOut);

    // ---- The encoding callbacks, listed with their fields in ARMDecoderCallbacks.def ----------
#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) virtual void name parameters = 0;
#include "arm/isa/ARMDecoderCallbacks.def"

    // ---- Questions to the consumer ----------------------------------------------------------
    // Whether an instruction under this condition (0 EQ .. 13 LE, 14 AL, 15 NV) executes; the
    // disassembler answers true, the simulators evaluate the flags.
    virtual bool conditionPassed(unsigned condition) = 0;
    // The condition of the next Thumb instruction (the consumer keeps the IT state); 14 outside
    // an IT block.
    virtual unsigned getConditionFromIT() = 0;

    // State readable by consumers.
    bool m_thumb32Pending;              // first halfword of a 32-bit Thumb instruction (or a
                                        // v4T/v5TE/v6 BL/BLX prefix) seen, second expected
    std::uint32_t m_thumb32FirstHalfword; // as passed; only the low 16 bits are used
    ARM::ARMInstructionSetArchitecture m_architecture; // fixed at construction
    ARM::ARMCoreType m_coreType;        // fixed at construction; for consumers, unused here
    std::uint32_t m_condition;          // condition of the instruction being decoded, 0..15

protected:
    // Not for deletion through the base.
    ~ARMInstructionSetDecoder() = default;
    ARMInstructionSetDecoder(const ARMInstructionSetDecoder &) = default;
    ARMInstructionSetDecoder &operator=(const ARMInstructionSetDecoder &) = default;
};
