// Thumb and Thumb-2 decoding: the 16/32-bit split, IT conditions, BL halves and gating.
#include "arm/isa/tests/RecordingDecoderSupport.h"

#include <gtest/gtest.h>

using namespace ARM;

namespace {

using Calls = std::vector<std::string>;

// One halfword decoded on one architecture. The architecture is part of the row because the same
// halfword can be an instruction on one and undefined on another.
struct Case16 {
    ARMInstructionSetArchitecture arch;
    unsigned halfword;
    // The callback as text, with its arguments in decimal, even though the halfword is written in
    // hex.
    const char *expected;
};

// Checks which callback a halfword reaches and how its bit fields become arguments. The gates are
// tested in pairs: the same halfword on an architecture that has the instruction and on one that
// must report it as undefined, such as 0x4788 on v5TE and v4T.
TEST(ThumbDecode, SixteenBitClassesAndGates)
{
    // Arguments are not uniformly raw fields. The add flag is the inverse of the opcode bit:
    // 0x1888 (ADD) gives 1, 0x1E48 (SUB) gives 0. Compare-and-branch offsets arrive in bytes:
    // 0xBB08 has i = 1 and imm5 = 1, so 33 halfwords become 66. The other branches pass the
    // unscaled field without sign extension: 0xE7FE, a branch to itself, gives 2046 and not -4.
    // High registers arrive complete: 0x44EF joins its extra bit with 111 to name register 15.
    const Case16 cases[] = {
        {v4T, 0x0000, "ThumbShiftByImmediate(0, 0, 0, 0)"},
        {v4T, 0x1888, "ThumbAddSubtractRegister(1, 2, 1, 0)"},
        {v4T, 0x1E48, "ThumbAddSubtractImmediate(0, 1, 1, 0)"},
        {v4T, 0x2A10, "ThumbAddSubtractCompareMoveImmediate(1, 2, 16)"},
        {v4T, 0x4348, "ThumbDataProcessingRegister(13, 1, 0)"},
        {v4T, 0x44EF, "ThumbSpecialDataProcessingRegister(0, 13, 15)"},
        {v4T, 0x4770, "ThumbBranchExchangeInstructionSet(0, 14)"},
        {v5TE, 0x4788, "ThumbBranchExchangeInstructionSet(1, 1)"},
        {v4T, 0x4788, "ThumbUndefinedInstruction()"},
        {v4T, 0x4A01, "ThumbLoadFromLiteralPool(2, 1)"},
        {v4T, 0x5C8A, "ThumbLoadStoreRegisterOffset(6, 2, 1, 2)"},
        {v4T, 0x7C8A, "ThumbLoadStoreWordByteImmediateOffset(1, 1, 18, 1, 2)"},
        {v4T, 0x880A, "ThumbLoadStoreHalfWordImmediateOffset(1, 0, 1, 2)"},
        {v4T, 0x9A02, "ThumbLoadStoreToFromStack(1, 2, 2)"},
        {v4T, 0xA102, "ThumbAddToSPorPC(1, 1, 2)"},
        {v4T, 0xAA02, "ThumbAddToSPorPC(0, 2, 2)"},
        {v4T, 0xB082, "ThumbAdjustStackPointer(0, 2)"},
        {v7M, 0xB1C8, "ThumbCompareWithZeroAndBranch(0, 50, 0)"},
        {v7M, 0xBB08, "ThumbCompareWithZeroAndBranch(1, 66, 0)"},
        {v6M, 0xB1C8, "ThumbUndefinedInstruction()"},
        {v6, 0xB1C8, "ThumbUndefinedInstruction()"}, // CBZ/CBNZ are Thumb-2 only
        {v6, 0xBB08, "ThumbUndefinedInstruction()"},
        {v6T2, 0xB1C8, "ThumbCompareWithZeroAndBranch(0, 50, 0)"},
        {v6, 0xB2C8, "ThumbSignZeroExtend(3, 1, 0)"},
        {v5TE, 0xB2C8, "ThumbUndefinedInstruction()"},
        {v6, 0xBAC8, "ThumbReverseBytes(3, 1, 0)"},
        {v6, 0xBA88, "ThumbReverseBytes(2, 1, 0)"}, // op 2 is the consumer's to reject
        {v7M, 0xBABF, "ThumbReverseBytes(2, 7, 7)"},
        {v5TE, 0xBA88, "ThumbUndefinedInstruction()"},
        {v4T, 0xB5F0, "ThumbPushPopRegisterList(0, 1, 240)"},
        {v4T, 0xBD01, "ThumbPushPopRegisterList(1, 1, 1)"},
        {v6, 0xB658, "ThumbSetEndianness(1)"},
        {v7A, 0xB650, "ThumbSetEndianness(0)"},
        {v6M, 0xB658, "ThumbUndefinedInstruction()"}, // the M profile has one fixed byte order
        {v7M, 0xB658, "ThumbUndefinedInstruction()"},
        {v7EM, 0xB650, "ThumbUndefinedInstruction()"},
        {v6, 0xB672, "ThumbChangeProcessorState(1, 0, 1, 0)"},
        {v5TE, 0xB672, "ThumbUndefinedInstruction()"},
        {v5TE, 0xBEAB, "ThumbSoftwareBreakpoint(171)"},
        {v4T, 0xBEAB, "ThumbUndefinedInstruction()"},
        {v7M, 0xBF00, "ThumbNoOperation()"},
        {v6, 0xBF00, "ThumbUndefinedInstruction()"},
        {v6M, 0xBF30, "ThumbWaitForInterrupt()"},
        {v7M, 0xBF10, "ThumbYield()"},
        {v7M, 0xBF20, "ThumbWaitForEvent()"},
        {v7M, 0xBF40, "ThumbSendEvent()"},
        {v7M, 0xBF50, "ThumbUndefinedInstruction()"},
        {v7M, 0xBF18, "ThumbIfThen(1, 8)"},
        {v6M, 0xBF18, "ThumbUndefinedInstruction()"},
        {v4T, 0xC90E, "ThumbLoadStoreMultiple(1, 1, 14)"},
        {v4T, 0xD1FE, "ThumbConditionalBranch(1, 254)"},
        {v4T, 0xDE00, "ThumbUndefinedInstruction()"},
        {v4T, 0xDFAB, "ThumbSoftwareInterrupt(171)"},
        {v4T, 0xE7FE, "ThumbUnconditionalBranch(2046)"},
        {v4T, 0xE800, "ThumbUndefinedInstruction()"}, // BLX suffix needs v5
        {v5TE, 0xE800, "ThumbBLXsuffix(0)"},
    };
    for (const Case16 &c : cases) {
        // A new decoder for each row, so no pending half or recorded call reaches the next one.
        RecordingDecoder d(c.arch);
        EXPECT_EQ(d.decodeThumb(c.halfword), c.expected)
            << std::hex << c.halfword << " on " << archToString(c.arch).toStdString();
    }
}

// A 32-bit instruction as its two halfwords, hw1 being the one at the lower address. There is no
// architecture here, since each row must give the same result on all those the test loops over.
struct Case32 {
    unsigned hw1, hw2;
    // An empty string means that the decoder makes no callback at all, which differs from
    // reporting an undefined instruction.
    const char *expected;
};

// Covers the field extraction of the 32-bit encodings and the holes between them. Decoding a pair
// of halfwords does not depend on the architecture: even the divide rows are expected on v6M,
// which has no divide instruction. A gate added to this path would break these rows.
TEST(ThumbDecode, ThirtyTwoBitClassesAndFields)
{
    // Split fields arrive joined. For 0xF000 0xD000, S, J1 and J2 are 0, so I1 and I2 are 1 and
    // the offset is 0xC00000 = 12582912. Conditional branches use J1 and J2 as they are: 0xF03F
    // 0xAFFF has both set and reaches 1048574. 0xF2C1 0x2345 joins 1, 0, 2 and 0x45 into 0x1245 =
    // 4677. Load and store offsets stay unscaled: 0xE9D1 0x2302 addresses 8 bytes past the base
    // but passes 2. In load/store multiple, the PC and LR bits are separate arguments, so 0xE92D
    // 0x4010 leaves only r4 in the list, as 16.
    const Case32 cases[] = {
        {0xF000, 0xF800, "Thumb2BranchWithLink(0)"},
        {0xF7FF, 0xFFFE, "Thumb2BranchWithLink(-4)"},
        {0xF000, 0xB800, "Thumb2Branch(0)"},
        {0xF7FF, 0xEFFE, "Thumb2BranchWithLinkAndExchange(-4)"},
        // I1 = not (J1 xor S), I2 = not (J2 xor S): the extremes of the 25-bit offset.
        {0xF400, 0xD000, "Thumb2BranchWithLink(-16777216)"},
        {0xF3FF, 0xD7FF, "Thumb2BranchWithLink(16777214)"},
        {0xF000, 0xD000, "Thumb2BranchWithLink(12582912)"},
        {0xF3FF, 0xC7FE, "Thumb2BranchWithLinkAndExchange(16777212)"},
        {0xF3FF, 0xC7FF, "Thumb2UndefinedInstruction()"}, // BLX needs hw2[0] = 0
        {0xF43F, 0xAFFF, "Thumb2BranchConditional(0, -2)"},
        {0xF03F, 0xAFFF, "Thumb2BranchConditional(0, 1048574)"},
        {0xF400, 0x8000, "Thumb2BranchConditional(0, -1048576)"},
        {0xF000, 0xE801, "Thumb2UndefinedInstruction()"},
        {0xF47F, 0xAFFE, "Thumb2BranchConditional(1, -4)"},
        {0xF000, 0x8000, "Thumb2BranchConditional(0, 0)"},
        {0xF04F, 0x0101, "Thumb2DataProcessingModified12BitImmediate(2, 0, 15, 1, 1)"},
        {0xF0A0, 0x0000, "Thumb2UndefinedInstruction()"}, // op 5
        {0xF201, 0x1234, "Thumb2AddSubtractPlain12BitImmediate(0, 0, 1, 2, 308)"},
        {0xF2C1, 0x2345, "Thumb2DataProcessingPlain16BitImmediate(1, 0, 3, 4677)"},
        {0xF3C1, 0x1207, "Thumb2BitFieldExtractSaturationWithShift(6, 1, 2, 4, 7)"},
        {0xF3E1, 0x1207, "Thumb2UndefinedInstruction()"},
        {0xEA4F, 0x0131, "Thumb2DataProcessingWithConstantShift(2, 0, 15, 1, 0, 3, 1)"},
        {0xFA01, 0xF202, "Thumb2RegisterControlledShift(0, 0, 1, 2, 0, 2)"},
        {0xFA1F, 0xF183, "signZeroExtend(1, 15, 1, 0, 3)"}, // UXTH
        {0xFA60, 0xF080, "Thumb2UndefinedInstruction()"},  // extend op 110
        {0xFA91, 0xF002, "parallelAddSub(0, 1, 0, 2, 1)"}, // SADD16
        {0xFA91, 0xF012, "parallelAddSub(1, 1, 0, 2, 1)"}, // QADD16
        {0xFA91, 0xF032, "Thumb2UndefinedInstruction()"},  // group 011
        {0xFAB1, 0xF081, "ARMCountLeadingZeros(0, 1)"},
        {0xFA82, 0xF091, "QAddSub(1, 2, 0, 1)"},
        {0xFA91, 0xF0A1, "ARMReverseBitOrder(0, 1)"},
        {0xFA91, 0xF0B1, "ThumbReverseBytes(3, 1, 0)"},
        {0xFAA1, 0xF082, "ARMSelectBytes(1, 0, 2)"},
        {0xFB01, 0xF002, "ARM_MUL(0, 0, 2, 1)"},
        {0xFB01, 0x3002, "ARM_MLA(0, 0, 3, 2, 1)"},
        {0xFB01, 0x3012, "ARM_MLS(0, 3, 2, 1)"},
        {0xFB01, 0xF012, ""}, // MLS with Ra 15: no callback
        {0xFB80, 0x0010, ""},                           // long multiply op2 0001: no callback
        {0xFB91, 0xF0F2, "Thumb2Divide(0, 1, 0, 2)"},
        {0xFBB1, 0xF0F2, "Thumb2Divide(1, 1, 0, 2)"},
        {0xFBE1, 0x3262, "ARM_UMAAL(2, 3, 2, 1)"},
        {0xFBC1, 0x32B2, "ARM_SMLALxy(2, 3, 2, 1, 1, 1)"},
        {0xE92D, 0x4010, "Thumb2LoadStoreMultiple(1, 0, 1, 0, 13, 0, 1, 16)"},
        {0xE8BD, 0x8010, "Thumb2LoadStoreMultiple(0, 1, 1, 1, 13, 1, 0, 16)"},
        {0xE99D, 0xC000, "Thumb2ReturnFromException(1, 0, 13)"},
        {0xE80D, 0xC013, "Thumb2SaveReturnState(0, 0, 13, 19)"},
        {0xE851, 0x2F00, "Thumb2LoadStoreExclusive(1, 1, 2, 15, 0)"},
        {0xE8D1, 0xF002, "Thumb2LoadStoreExclusiveByteHalfwordDoublewordTableBranch(1, 1, 15, 0, 0, 2)"},
        {0xE9D1, 0x2302, "Thumb2LoadStoreDouble(1, 1, 0, 1, 1, 2, 3, 2)"},
        {0xF8DF, 0x1004, "Thumb2LoadStoreFormat1(0, 1, 2, 1, 1, 4)"},
        {0xF81F, 0xF004, "Thumb2PreloadFormat1(0, 0, 4)"},
        {0xF8D1, 0x2004, "Thumb2LoadStoreFormat2(0, 2, 1, 1, 2, 4)"},
        {0xF891, 0xF004, "Thumb2PreloadFormat2(0, 1, 4)"},
        {0xF991, 0xF004, "Thumb2PreloadFormat2(1, 1, 4)"},
        {0xF851, 0x2C04, "Thumb2LoadStoreFormat3(0, 2, 1, 1, 2, 4)"},
        {0xF811, 0xFC04, "Thumb2PreloadFormat3(0, 1, 4)"},
        {0xF851, 0x2E04, "Thumb2LoadStoreFormat4(0, 2, 1, 1, 2, 4)"},
        {0xF851, 0x2B04, "Thumb2LoadStoreFormat5(0, 2, 1, 1, 2, 1, 4)"},
        {0xF851, 0x2D04, "Thumb2LoadStoreFormat6(0, 2, 1, 1, 2, 0, 4)"},
        {0xF851, 0x2023, "Thumb2LoadStoreFormat7(0, 2, 1, 1, 2, 2, 3)"},
        {0xF811, 0xF023, "Thumb2PreloadFormat7(0, 1, 2, 3)"},
        {0xF851, 0x2040, "Thumb2UndefinedInstruction()"},
        {0xF921, 0x070F, "AdvancedSIMDElementOrStructureLoadStore(2164495)"},
        {0xEF00, 0x0D10, "AdvancedSIMDDataProcessing(0, 3344)"},
        {0xFF00, 0x0D10, "AdvancedSIMDDataProcessing(1, 3344)"},
        {0xEE11, 0x0F10, "ARMCoprocessorRegisterTransfers(0, 0, 1, 1, 0, 15, 0, 0)"},
        {0xFE11, 0x0F10, "ARMCoprocessorRegisterTransfers(1, 0, 1, 1, 0, 15, 0, 0)"},
        {0xEC51, 0x0F1E, "ARMCoprocessorDoubleRegisterTransfers(0, 1, 1, 0, 15, 1, 14)"},
        {0xED9F, 0x0B02, "ARMCoprocessorLoadStore(0, 1, 1, 0, 0, 1, 15, 0, 11, 2)"},
        {0xF3BF, 0x8F4F, "ARMThumb2DataSynchronizationBarrier(15)"},
        {0xF3BF, 0x8F2F, "ARMThumb2ClearExclusive()"},
        {0xF3BF, 0x8F7F, ""}, // misc control with no row: no callback
        {0xF3AF, 0x8000, "ARMThumb2NoOperation()"},
        {0xF3AF, 0x80F3, "ARMThumb2Debug(3)"},
        {0xF3AF, 0x8005, "Thumb2UndefinedInstruction()"},
        {0xF3AF, 0x8620, "Thumb2ChangeProcessorState(3, 0, 0, 0, 1, 0)"},
        {0xF381, 0x8808, "Thumb2MoveToStatusFromRegister(0, 1, 8, 8)"},
        {0xF3EF, 0x8009, "Thumb2MoveToRegisterFromStatus(0, 0, 9)"},
        {0xF3DE, 0x8F04, "Thumb2ExceptionReturn(14, 4)"},
        {0xF3C1, 0x8F00, "Thumb2BranchChangeToJava(1)"},
        {0xF7F1, 0x8123, "Thumb2SecureMonitorInterrupt(12577)"},
        {0xF7F1, 0xA123, "Thumb2UndefinedInstruction()"},
    };
    for (const Case32 &c : cases) {
        // The list mixes A and M profiles with the unknown architecture, so a dependency on any of
        // them shows up as a failure that names it.
        for (ARMInstructionSetArchitecture arch : {unknownArchitecture, v6T2, v6M, v7M, v7A}) {
            RecordingDecoder d(arch);
            EXPECT_EQ(d.decodeThumb(c.hw1, c.hw2), c.expected)
                << std::hex << c.hw1 << ' ' << c.hw2 << " on "
                << archToString(arch).toStdString();
        }
    }
}

// Follows the halfword-by-halfword entry point, where the decoder itself must remember the first
// half. The steps share one decoder, so each part also relies on the previous one having left
// nothing pending.
TEST(ThumbDecode, SplitsHalfwordsAndAsksTheITConditionOnce)
{
    RecordingDecoder d(v7M);
    d.decodeThumbInstruction(0xF000);
    // The first half alone causes no callback, not even the question about the IT condition.
    // Asking here as well would count one instruction twice within an IT block.
    EXPECT_TRUE(d.takeCalls().empty());
    EXPECT_TRUE(d.m_thumb32Pending);
    // The condition that the recorder answers with when the decoder asks; 0 is EQ.
    d.itCondition = 0;
    d.decodeThumbInstruction(0xF800);
    // The question comes with the second half, and the order matters: the condition is fetched,
    // then tested, and only then is the instruction delivered.
    EXPECT_EQ(d.takeCalls(),
              (Calls{"getConditionFromIT()", "conditionPassed(0)", "Thumb2BranchWithLink(0)"}));
    EXPECT_FALSE(d.m_thumb32Pending);
    // The condition from the IT block is also kept in the decoder, replacing the 14 (always) that
    // it holds when nothing has set it.
    EXPECT_EQ(d.m_condition, 0u);

    // A failed condition skips a whole 32-bit instruction and clears the pending half.
    d.passCondition = false;
    d.decodeThumbInstruction(0xF000);
    d.decodeThumbInstruction(0xF800);
    EXPECT_EQ(d.takeCalls(), (Calls{"getConditionFromIT()", "conditionPassed(0)"}));
    // If the half stayed pending after a skipped instruction, the 0x4770 below would be taken as
    // the second half of a 32-bit instruction.
    EXPECT_FALSE(d.m_thumb32Pending);

    // A 16-bit instruction under a failing IT condition produces only the questions.
    d.decodeThumbInstruction(0x4770);
    EXPECT_EQ(d.takeCalls(), (Calls{"getConditionFromIT()", "conditionPassed(0)"}));
}

// Before Thumb-2 each half of a BL is an instruction of its own, so the prefix is delivered at
// once instead of being held back until the suffix arrives.
TEST(ThumbDecode, OldArchitecturesSeeBlAsTwoSixteenBitHalves)
{
    for (ARMInstructionSetArchitecture arch : {v4T, v5TE, v6}) {
        RecordingDecoder d(arch);
        d.decodeThumbInstruction(0xF000);
        // Set even though the prefix has already been delivered: on these architectures it marks
        // that a suffix is due, not that a decode is incomplete.
        EXPECT_TRUE(d.m_thumb32Pending);
        d.decodeThumbInstruction(0xF800);
        EXPECT_FALSE(d.m_thumb32Pending);
        // Neither condition question appears in the list, because these architectures have no IT
        // blocks.
        EXPECT_EQ(d.takeCalls(), (Calls{"ThumbBLBLXprefix(0)", "ThumbBLsuffix(0)"}))
            << archToString(arch).toStdString();
        EXPECT_EQ(d.m_condition, 14u); // never touched
    }

    // On v4T the BLX suffix is undefined, but it still ends the prefix's pending state.
    RecordingDecoder d(v4T);
    d.decodeThumbInstruction(0xF000);
    d.decodeThumbInstruction(0xE800);
    EXPECT_EQ(d.takeCalls(), (Calls{"ThumbBLBLXprefix(0)", "ThumbUndefinedInstruction()"}));
    // Were the state to survive the undefined suffix, the decoder would still expect a suffix when
    // the next, unrelated halfword arrives.
    EXPECT_FALSE(d.m_thumb32Pending);
}

// decode1 takes one halfword by itself: on every architecture with BL/BLX halves the top
// halfwords are their prefix and suffix, Thumb-2 ones included.
TEST(ThumbDecode, SingleHalfwordsOfTheBranchWithLinkHalves)
{
    // 0xF123 is the prefix pattern 11110 with the offset field 0x123 = 291, and 0xF801 is the
    // suffix pattern 11111 with 1. On v7M, decodeThumbInstruction would join two such halves into
    // one Thumb-2 BL; decode1 keeps them apart.
    for (ARMInstructionSetArchitecture arch : {v5TE, v6, v6T2, v6M, v7M, v7EM, v7A}) {
        SCOPED_TRACE(archToString(arch).toStdString());
        RecordingDecoder d(arch);
        d.decode1(0xF123);
        d.decode1(0xF801);
        EXPECT_EQ(d.takeCalls(), (Calls{"ThumbBLBLXprefix(291)", "ThumbBLsuffix(1)"}));
        // After both halves nothing is left pending that could affect a later
        // decodeThumbInstruction call.
        EXPECT_FALSE(d.m_thumb32Pending);
    }
    // 0xE802 is the pattern 11101 with the offset field 2. It is decoded without a prefix before
    // it, so the suffix does not depend on one having been seen.
    for (ARMInstructionSetArchitecture arch : {v5TE, v6T2, v7A}) {
        RecordingDecoder d(arch);
        d.decode1(0xE802);
        EXPECT_EQ(d.takeCalls(), (Calls{"ThumbBLXsuffix(2)"})) << archToString(arch).toStdString();
    }
    // BLX arrived with v5, so the same halfword has no meaning on v4T.
    RecordingDecoder old(v4T);
    old.decode1(0xE802);
    EXPECT_EQ(old.takeCalls(), (Calls{"ThumbUndefinedInstruction()"}));
}

// With no architecture given, the gates open instead of closing. Each of the three Thumb halfwords
// is undefined on some architecture in the 16-bit table, for example 0xBF18 on v6M and 0xB1C8 on
// v6, yet here all of them decode.
TEST(ThumbDecode, UnknownArchitectureDecodesTheUnion)
{
    RecordingDecoder d(unknownArchitecture);
    EXPECT_EQ(d.decodeThumb(0xBF18), "ThumbIfThen(1, 8)");
    EXPECT_EQ(d.decodeThumb(0xB1C8), "ThumbCompareWithZeroAndBranch(0, 50, 0)");
    EXPECT_EQ(d.decodeThumb(0xBF00), "ThumbNoOperation()");
    // The ARM encoding of DSB reaches the same callback, with the same option 15, as the Thumb
    // pair 0xF3BF 0x8F4F in the 32-bit table.
    EXPECT_EQ(d.decodeARM(0xF57FF04F), "ARMThumb2DataSynchronizationBarrier(15)");
}

} // namespace
