// ARM-state decoding: classification, field cutting, condition handling and gating.
#include "arm/isa/tests/RecordingDecoderSupport.h"

#include <gtest/gtest.h>

using namespace ARM;

namespace {

// One row runs one opcode on one architecture, so the same word can appear several times to pin
// down where its decoding changes. For example, 0xE12FFF33 is a register branch on v7A and
// undefined on v4T.
struct Case {
    ARMInstructionSetArchitecture arch;
    unsigned opcode;
    // Compared as a whole string, so the callback's name, the number and order of its arguments
    // and their decimal form all matter. A branch offset field of 0xFFFFFE has to be written
    // 16777214.
    const char *expected; // "" for no callback
};

// The rows cover two things at once: which callback an opcode reaches, and how its bits are cut
// into arguments. Rows that expect ARMUndefinedInstruction pin the gating by architecture as well
// as operand rules, such as LDRD taking r2 but neither r3 nor r14.
TEST(ARMDecode, ClassifiesAndCutsFields)
{
    // Arguments are mostly raw fields, neither scaled nor sign-extended. 0xE5912004 gives P=1,
    // U=1, B=0, W=0, L=1, base 1, register 2, offset 4, and split immediates arrive joined:
    // 0xE3012345 has 1 and 0x345, passed as 0x1345 = 4933. QAddSub is an exception, because its
    // first argument swaps bits 22 and 21: QSUB sets bit 21 and yields 2, QDADD sets bit 22 and
    // yields 1. With condition 15, v4T falls through to the ordinary classes, so 0xF57FF04F
    // becomes a byte load with offset 0x04F = 79.
    const Case cases[] = {
        {v4T, 0xE1A00000, "ARMDataProcessingImmediateShift(13, 0, 0, 0, 0, 0, 0)"},
        {v7A, 0xE3A01C02, "ARMDataProcessingImmediate(13, 0, 0, 1, 12, 2)"},
        {v7A, 0xE0110312, "ARMDataProcessingRegisterShift(0, 1, 1, 0, 3, 0, 2)"},
        {v7A, 0xE5912004, "ARMLoadStoreImmediateOffset(1, 1, 0, 0, 1, 1, 2, 4)"},
        {v7A, 0xE7912103, "ARMLoadStoreRegisterOffset(1, 1, 0, 0, 1, 1, 2, 2, 0, 3)"},
        {v7A, 0xEBFFFFFE, "ARMBranchAndBranchWithLink(1, 16777214)"},
        {v7A, 0xE92D4010, "ARMLoadStoreMultipleInstruction(1, 0, 0, 1, 0, 13, 16400)"},
        {v7A, 0xE0200391, "ARM_MLA(0, 0, 0, 3, 1)"},
        {v7A, 0xE0010392, "ARM_MUL(0, 1, 3, 2)"},
        {v7A, 0xE0654392, "ARM_MLS(5, 4, 3, 2)"},
        {v4T, 0xE0654392, "ARM_MLS(5, 4, 3, 2)"}, // not gated
        {v7A, 0xE0854392, "ARM_UMULL(0, 5, 4, 3, 2)"},
        {v7A, 0xE1032091, "ARMSwapWordSwapByte(0, 3, 2, 1)"},
        {v7A, 0xE1932F9F, "ARMLoadStoreRegisterExclusive(1, 3, 2, 15)"},
        {v7A, 0xE1D320B4, "ARMLoadStoreExtras(1, 1, 1, 0, 1, 3, 2, 0, 1, 4)"},
        {v7A, 0xE1C320D8, "ARMLoadStoreExtras(1, 1, 1, 0, 0, 3, 2, 0, 2, 8)"}, // LDRD r2
        {v7A, 0xE1C330D8, "ARMUndefinedInstruction()"},                         // LDRD odd Rd
        {v7A, 0xE1C3E0D8, "ARMUndefinedInstruction()"},                         // LDRD Rd 14
        {v4T, 0xE1C320D8, "ARMUndefinedInstruction()"},                         // no LDRD on v4T
        {v7A, 0xE10F0000, "ARMMoveStatusRegisterToRegister(0, 0)"},
        {v7A, 0xE129F001, "ARMMoveStatusRegisterFromRegister(0, 9, 1)"},
        {v7A, 0xE321F0D3, "ARMMoveStatusRegisterFromImmediate(0, 1, 0, 211)"},
        {v7A, 0xE12FFF1E, "ARMBranchExchangeInstructionSet(1, 14)"},
        {v7A, 0xE12FFF33, "ARMBranchExchangeInstructionSet(3, 3)"},
        {v4T, 0xE12FFF33, "ARMUndefinedInstruction()"},
        {v7A, 0xE16F1F12, "ARMCountLeadingZeros(1, 2)"},
        {v4T, 0xE16F1F12, "ARMUndefinedInstruction()"},
        {v5TE, 0xE1012052, "QAddSub(0, 1, 2, 2)"}, // QADD
        {v5TE, 0xE1212052, "QAddSub(2, 1, 2, 2)"}, // QSUB
        {v5TE, 0xE1412052, "QAddSub(1, 1, 2, 2)"}, // QDADD
        {v5TE, 0xE1200070, "ARMSoftwareBreakpoint(0, 0)"},
        {v4T, 0xE1200070, "ARMUndefinedInstruction()"},
        {v5TE, 0xE10432E1, "ARM_SMLAxy(4, 3, 2, 1, 1, 1)"},
        {v5TE, 0xE12403A1, "ARM_SMULWx(4, 3, 0, 1)"},
        {v7A, 0xE3012345, "ARMMov16BitImmediate(0, 2, 4933)"},
        {v4T, 0xE3412345, "ARMMov16BitImmediate(1, 2, 4933)"}, // MOVT not gated
        {v4T, 0xE320F003, "ARMThumb2WaitForInterrupt()"},
        {v7A, 0xE320F0F5, "ARMThumb2Debug(5)"},
        {v7A, 0xE320F005, "ARMUndefinedInstruction()"},
        {v6, 0xE6A21F13, "ARMWordSaturate(0, 2, 1, 30, 0, 3)"}, // SSAT
        {v6, 0xE6BF1F32, "ARMReverseByteOrder(0, 1, 0, 2)"},     // REV
        {v6, 0xE6BF1FB2, "ARMReverseByteOrder(0, 1, 1, 2)"},     // REV16
        {v6, 0xE6FF1FB2, "ARMReverseByteOrder(1, 1, 1, 2)"},     // REVSH
        {v7A, 0xE6FF1F32, "ARMReverseBitOrder(1, 2)"},
        {v6, 0xE6AF1072, "signZeroExtend(4, 15, 1, 0, 2)"},      // SXTB
        {v6, 0xE6BF1472, "signZeroExtend(0, 15, 1, 1, 2)"},      // SXTH ror #8
        {v6, 0xE6821FB3, "ARMSelectBytes(2, 1, 3)"},
        {v6, 0xE6121F13, "parallelAddSub(0, 1, 1, 3, 2)"},       // SADD16
        {v6, 0xE6721F93, "parallelAddSub(5, 0, 1, 3, 2)"},       // UHADD8
        {v6, 0xE6021F13, "ARMUndefinedInstruction()"},           // group 000
        {v6, 0xE612AF13, "parallelAddSub(0, 1, 10, 3, 2)"},
        {v5TE, 0xE6121F13, "ARMUndefinedInstruction()"},
        {v6, 0xE701F312, "ARM_SMUAD(1, 3, 0, 2)"},
        {v6, 0xE7014312, "ARM_SMLAD(1, 4, 3, 0, 2)"},
        {v6, 0xE751F332, "ARM_SMMUL(1, 3, 1, 2)"},
        {v6, 0xE781F312, "ARM_USAD8(1, 3, 2)"},
        {v7A, 0xE7C3101F, "ARMBitFieldClearInsert(3, 1, 0, 15)"}, // BFC
        {v7A, 0xE7E71052, "ARMBitFieldExtract(1, 7, 1, 0, 2)"},
        {v7A, 0xEF000011, "ARMSoftwareInterrupt(17)"},
        {v7A, 0xEE110F10, "ARMCoprocessorRegisterTransfers(0, 0, 1, 1, 0, 15, 0, 0)"},
        {v7A, 0xEC510F1E, "ARMCoprocessorDoubleRegisterTransfers(0, 1, 1, 0, 15, 1, 14)"},
        {v4T, 0xEC510F1E, "ARMUndefinedInstruction()"},
        {v7A, 0xED9F0B02, "ARMCoprocessorLoadStore(0, 1, 1, 0, 0, 1, 15, 0, 11, 2)"},
        {v7A, 0xEE201A02, "ARMCoprocessorDataProcessing(0, 2, 0, 1, 10, 0, 2)"},
        // Unconditional space.
        {v7A, 0xF57FF04F, "ARMThumb2DataSynchronizationBarrier(15)"},
        {v7A, 0xF57FF05F, "ARMThumb2DataMemoryBarrier(15)"},
        {v7A, 0xF57FF06F, "ARMThumb2InstructionSynchronizationBarrier(15)"},
        {v7A, 0xF57FF01F, "ARMThumb2ClearExclusive()"},
        {v6, 0xF57FF04F, "ARMUndefinedInstruction()"},
        {v7M, 0xF57FF04F, "ARMUndefinedInstruction()"},
        {unknownArchitecture, 0xF57FF04F, "ARMThumb2DataSynchronizationBarrier(15)"},
        {v4T, 0xF57FF04F, "ARMLoadStoreImmediateOffset(1, 0, 1, 1, 1, 15, 15, 79)"},
        {v5TE, 0xF5D1F000, "ARMPreload(0, 0, 1, 1, 0)"},            // PLD [r1]
        {v7A, 0xF451F000, "ARMPreload(1, 0, 0, 1, 0)"},             // PLI [r1, #-0]
        {v5TE, 0xFA000000, "ARMBranchExchangeInstructionSetImmediate(0, 0)"},
        {v5TE, 0xFB000001, "ARMBranchExchangeInstructionSetImmediate(1, 1)"},
        {v6, 0xF1080080, "ARMChangeProcessorState(2, 0, 0, 1, 0, 0)"}, // CPSIE i
        {v5TE, 0xF1080080, "ARMUndefinedInstruction()"},
        {v6, 0xF1010200, "ARMSetEndianness(1)"},
        {v6, 0xF8BD0A00, "ARMReturnFromException(0, 1, 1, 13)"},
        {v6, 0xF96D0513, "ARMSaveReturnState(1, 0, 1, 19)"},
        {v5TE, 0xFC510F1E, "ARMUndefinedInstruction()"},           // MRRC2 needs v6
        {v6, 0xFC510F1E, "ARMCoprocessorDoubleRegisterTransfers(1, 1, 1, 0, 15, 1, 14)"},
        {v5TE, 0xFE000000, "ARMCoprocessorDataProcessing(1, 0, 0, 0, 0, 0, 0)"},
        {v5TE, 0xFD900100, "ARMCoprocessorLoadStore(1, 1, 1, 0, 0, 1, 0, 0, 1, 0)"},
        {v7A, 0xF2000D10, "AdvancedSIMDDataProcessing(0, 3344)"},
        {v7A, 0xF3000D10, "AdvancedSIMDDataProcessing(1, 3344)"},
        {v4T, 0xF4200000, "ARMLoadStoreImmediateOffset(0, 0, 0, 1, 0, 0, 0, 0)"},
        {v5TE, 0xF4200000, "AdvancedSIMDElementOrStructureLoadStore(2097152)"},
        {v7A, 0xF0000000, "ARMUndefinedInstruction()"},
        {v7A, 0xFF000000, "ARMUndefinedInstruction()"},
    };
    for (const Case &c : cases) {
        // A new decoder for each row keeps a condition or pending halfword left by one opcode from
        // influencing the next.
        RecordingDecoder d(c.arch);
        // A mismatch does not end the loop, so one run reports all the wrong rows, each identified
        // by its opcode in hex and its architecture.
        EXPECT_EQ(d.decodeARM(c.opcode), c.expected)
            << std::hex << c.opcode << " on " << archToString(c.arch).toStdString();
    }
}

// Uses decodeARMInstruction, the entry point that evaluates the condition field, where the table
// test above calls decodeARM.
TEST(ARMDecode, ConditionIsAskedAndKept)
{
    RecordingDecoder d(v7A);
    // Makes the recorder answer that the condition fails, so a decode that goes on regardless
    // shows up as an extra recorded call.
    d.passCondition = false;
    d.decodeARMInstruction(0x11A00000); // MOVNE r0, r0
    // The whole list is compared: the query for condition 1 (NE) must be the sole entry, with no
    // data-processing callback after it.
    EXPECT_EQ(d.takeCalls(), std::vector<std::string>{"conditionPassed(1)"});
    // The condition is stored even though it failed and the instruction was skipped.
    EXPECT_EQ(d.m_condition, 1u);

    // The unconditional space asks nothing and decodes under AL.
    d.decodeARMInstruction(0xF57FF04F);
    // passCondition is still false here, so the barrier being recorded shows that the answer is
    // not consulted for this opcode on v7A.
    EXPECT_EQ(d.takeCalls(), std::vector<std::string>{"ARMThumb2DataSynchronizationBarrier(15)"});
    // 14 (AL) has to replace the 1 left by the skipped MOVNE; a stale condition would fail here.
    EXPECT_EQ(d.m_condition, 14u);

    // v4T treats condition 15 as an ordinary condition.
    RecordingDecoder old(v4T);
    old.passCondition = false;
    old.decodeARMInstruction(0xF57FF04F);
    // The same word that ran unasked on v7A is now queried and, being refused, never reaches the
    // load callback listed for v4T in the table.
    EXPECT_EQ(old.takeCalls(), std::vector<std::string>{"conditionPassed(15)"});
    EXPECT_EQ(old.m_condition, 15u);
}

// The Thumb halfword state belongs to decodeThumbInstruction alone; an ARM decode in between must
// neither consume nor clear it.
TEST(ARMDecode, ArmDecodeLeavesPendingThumbHalfword)
{
    RecordingDecoder d(v7M);
    // The top five bits of 0xF000 are 11110, which mark the first half of a 32-bit Thumb
    // instruction, so the decoder has to wait for the second half.
    d.decodeThumbInstruction(0xF000);
    // Asserted rather than expected, since the later checks mean nothing unless a halfword is
    // pending to begin with.
    ASSERT_TRUE(d.m_thumb32Pending);
    d.decodeARMInstruction(0xE1A00000);
    EXPECT_TRUE(d.m_thumb32Pending);
    EXPECT_EQ(d.m_thumb32FirstHalfword, 0xF000u);
}

// Covers both families of the 12-bit Thumb immediate. With bits 11:10 clear, bits 9:8 choose how
// the low byte is replicated and no carry is produced; otherwise an 8-bit value is rotated right
// and the carry is bit 31 of the result.
TEST(ARMDecode, ThumbExpandImmWithC)
{
    struct ImmCase {
        unsigned imm12;
        unsigned value;
        bool carryValid;
        bool carryOut; // expected when valid; otherwise the untouched sentinel
    };
    // In the rotated rows, bits 11:7 are the rotation and the value is bits 6:0 with bit 7 forced
    // to 1. 0x47F is 0xFF rotated by 8, giving 0xFF000000 and carry 1; 0xFFF is 0xFF rotated by
    // 31, giving 0x1FE and carry 0. That last row alone expects a carry different from the
    // sentinel, so it is the one proving that the carry is written.
    const ImmCase cases[] = {
        {0x47F, 0xFF000000, true, true},
        {0x1AB, 0x00AB00AB, false, true},
        {0x0AB, 0x000000AB, false, true},
        {0x2AB, 0xAB00AB00, false, true},
        {0x3AB, 0xABABABAB, false, true},
        {0x400, 0x80000000, true, true},
        {0xFFF, 0x000001FE, true, false},
    };
    for (const ImmCase &c : cases) {
        // Starts as the opposite of the expected flag, so the function has to write it in both
        // families; leaving it untouched fails the row.
        bool valid = !c.carryValid;
        bool carry = true; // sentinel: replicated forms leave it alone
        EXPECT_EQ(ARMInstructionSetDecoder::ThumbExpandImmWithC(c.imm12, &valid, &carry), c.value)
            << std::hex << c.imm12;
        EXPECT_EQ(valid, c.carryValid) << std::hex << c.imm12;
        EXPECT_EQ(carry, c.carryOut) << std::hex << c.imm12;
    }
    // Both output pointers may be null when the caller wants just the value, even for a rotated
    // form that produces a carry.
    EXPECT_EQ(ARMInstructionSetDecoder::ThumbExpandImmWithC(0x47F, nullptr, nullptr), 0xFF000000u);
}

} // namespace
