// Lock-step comparison with Unicorn: real programs built with the GNU ARM toolchain for each
// architecture, and random instruction streams per encoding class. A difference that the
// exclusion list does not name fails, and so does a listed difference that no longer occurs.
#include "LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace locktest;

namespace {

// The status register test repeats this address as -Ttext=0x1000 in its linker flags, so the two
// must change together.
constexpr std::uint32_t kLoad = 0x1000;

struct ProgramCase {
    ARM::ARMInstructionSetArchitecture architecture;
    // Split at spaces, so a single flag cannot contain one. The text also picks the start state
    // and the test name suffix, both by looking for the Thumb option.
    const char *flags; // space-separated
};

class LockStepProgram : public ::testing::TestWithParam<ProgramCase>
{
};

} // namespace

// Builds and runs the workload at three optimisation levels, since each gives the compiler
// different instructions to choose. A failed build ends the case at once through ASSERT, while a
// failed comparison still lets the remaining levels run.
TEST_P(LockStepProgram, CompiledWorkloadMatchesUnicornAtEveryInstruction)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const ProgramCase c = GetParam();
    const Core core = coreFor(c.architecture);
    for (const char *opt : {"-O0", "-O2", "-Os"}) {
        QTemporaryDir dir;
        std::vector<std::uint8_t> image;
        std::uint32_t entry = 0;
        std::string error;
        QStringList flags = QString(c.flags).split(' ', Qt::SkipEmptyParts);
        flags << opt;
        ASSERT_TRUE(buildProgram(flags, dir.path(), image, entry, error)) << error;
        // Compares whole list elements, so -mthumb has to stand as a flag of its own.
        const bool thumb = flags.contains("-mthumb");
        // Bit 0 of a start address selects Thumb state, as for BX: an entry of 0x1000 becomes
        // 0x1001 for a Thumb build and stays 0x1000 for an ARM one. The OR does no harm if the bit
        // is already set.
        const Result r = runProgram(core, {{kLoad, image}}, entry | (thumb ? 1 : 0),
                                    0x200FFFF0, 5000000);
        EXPECT_TRUE(r.mismatches.empty())
            << c.flags << " " << opt << ":\n" << (r.mismatches.empty() ? "" : r.mismatches[0].report);
        // An empty mismatch list is not enough, because a run that broke off early would have one
        // too. The workload must also have got to its breakpoint.
        EXPECT_TRUE(r.stoppedAtBreakpoint) << c.flags << " " << opt << " ran "
                                           << r.instructions << " instructions";
        // Catches an image that reaches the breakpoint after hardly doing anything, which would
        // satisfy both checks above.
        EXPECT_GT(r.instructions, 10000u);
    }
}

// The M-profile cores execute Thumb code alone, so they have no -marm row.
INSTANTIATE_TEST_SUITE_P(
    Architectures, LockStepProgram,
    ::testing::Values(ProgramCase{ARM::v4T, "-march=armv4t -marm"},
                      ProgramCase{ARM::v4T, "-march=armv4t -mthumb"},
                      ProgramCase{ARM::v5TE, "-march=armv5te -marm"},
                      ProgramCase{ARM::v5TE, "-march=armv5te -mthumb"},
                      ProgramCase{ARM::v6, "-march=armv6 -marm"},
                      ProgramCase{ARM::v7A, "-march=armv7-a -marm"},
                      ProgramCase{ARM::v7A, "-march=armv7-a -mthumb"},
                      ProgramCase{ARM::v7R, "-march=armv7-r -mthumb"},
                      ProgramCase{ARM::v6M, "-mcpu=cortex-m0 -mthumb"},
                      ProgramCase{ARM::v7M, "-mcpu=cortex-m3 -mthumb"},
                      ProgramCase{ARM::v7EM, "-mcpu=cortex-m4 -mthumb"}),
    [](const auto &info) {
        // GoogleTest needs a distinct name for each parameter. ARMv4T, ARMv5TE and ARMv7-A appear
        // twice here, and the suffix is what separates their two rows.
        std::string n = std::string(ARM::archToString(info.param.architecture).toStdString())
                        + (std::string(info.param.flags).find("thumb") != std::string::npos ? "_Thumb" : "_ARM");
        // Parameter names may hold just letters, digits and underscores, so other characters, such
        // as a hyphen, are replaced. The cast matters because isalnum is undefined for a negative
        // char.
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// MSR from Thumb state on ARMv7 leaves the execution state bits alone (only an exception return
// writes them), so a value read by MRS, which shows them as zero, keeps the core in Thumb state.
TEST(LockStepStatusRegister, MSRFromThumbStateKeepsTheExecutionState)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    for (const auto &[architecture, march] : {std::pair{ARM::v7A, "-march=armv7-a"},
                                             std::pair{ARM::v7R, "-march=armv7-r"}}) {
        QString error;
        // The image is linked at the address it is loaded to below. An empty result means the
        // build failed, with the reason in error.
        const QByteArray image = buildFlatImage({march, "-mthumb", "-nostdlib",
                                                 "-Wl,-Ttext=0x1000", "-Wl,-e,entry"},
                                                {"lockstep/status-writes.S"}, error);
        ASSERT_FALSE(image.isEmpty()) << error.toStdString();
        const std::vector<std::uint8_t> bytes(image.begin(), image.end());
        // Execution starts at the load address, 0x1000 with the Thumb bit set, and not at a
        // looked-up symbol. The code to run first must therefore stand at the head of the text
        // section, whatever -e names.
        const Result r = runProgram(coreFor(architecture), {{kLoad, bytes}}, kLoad | 1,
                                    0x200FFFF0, 1000);
        EXPECT_TRUE(r.mismatches.empty())
            << march << ":\n" << (r.mismatches.empty() ? "" : r.mismatches[0].report);
        EXPECT_TRUE(r.stoppedAtBreakpoint) << march << " ran " << r.instructions << " instructions";
        // The exact count pins the path taken through the assembly file. Adding or removing an
        // executed instruction there means changing this number as well.
        EXPECT_EQ(r.instructions, 13u) << march;
    }
}

// ---- Random streams per encoding class ------------------------------------------------------

namespace {

// The instruction set is stored beside the encoding because one encoding value can serve two sets:
// ARM_MUL is run as an ARM instruction on ARMv7-A and as a 32-bit Thumb one on ARMv7-M.
struct RandomCase {
    ARM::ARMInstructionSetArchitecture architecture;
    InstructionSet set;
    ARM::Encoding encoding;
};

// Builds the parameter list group by group, each group sharing an architecture and an instruction
// set. A new entry must not repeat a combination of architecture, set and encoding, because the
// test name is made from those three and would then clash.
std::vector<RandomCase> randomCases()
{
    using E = ARM::Encoding;
    std::vector<RandomCase> cases;
    const E arm[] = {E::ARMDataProcessingImmediate, E::ARMDataProcessingImmediateShift,
                     E::ARMDataProcessingRegisterShift, E::ARM_MUL, E::ARM_MLA, E::ARM_UMULL,
                     E::ARM_SMULL, E::ARM_UMLAL, E::ARM_SMLAL, E::ARM_SMLAxy, E::ARM_SMULWx,
                     E::ARM_SMLAWx, E::ARM_SMLALxy, E::ARM_SMULxy, E::ARMCountLeadingZeros,
                     E::QAddSub};
    for (E e : arm)
        cases.push_back({ARM::v7A, InstructionSet::ARM, e});
    // These run on the ARMv7-A core as well, as the group includes instructions that plain ARMv6
    // lacks, such as MLS, the bit-field operations and the 16-bit immediate move.
    const E armV6[] = {E::ARM_UMAAL, E::ARM_SMLAD, E::ARM_SMLALD, E::ARM_SMUAD, E::ARM_SMLSD,
                       E::ARM_SMLSLD, E::ARM_SMUSD, E::ARM_SMMUL, E::ARM_SMMLA, E::ARM_SMMLS,
                       E::ARM_USAD8, E::ARM_USADA8, E::parallelAddSub, E::signZeroExtend,
                       E::ARMHalfwordPack, E::ARMWordSaturate, E::ARMParallelHalfwordSaturate,
                       E::ARMSelectBytes, E::ARMReverseByteOrder, E::ARMBitFieldClearInsert,
                       E::ARMBitFieldExtract, E::ARMMov16BitImmediate, E::ARMReverseBitOrder,
                       E::ARM_MLS};
    for (E e : armV6)
        cases.push_back({ARM::v7A, InstructionSet::ARM, e});
    const E t16[] = {E::ThumbShiftByImmediate, E::ThumbAddSubtractRegister,
                     E::ThumbAddSubtractImmediate, E::ThumbAddSubtractCompareMoveImmediate,
                     E::ThumbDataProcessingRegister, E::ThumbSignZeroExtend, E::ThumbReverseBytes};
    for (E e : t16)
        cases.push_back({ARM::v7M, InstructionSet::Thumb16, e});
    const E t32[] = {E::Thumb2DataProcessingModified12BitImmediate,
                     E::Thumb2AddSubtractPlain12BitImmediate,
                     E::Thumb2DataProcessingPlain16BitImmediate,
                     E::Thumb2BitFieldExtractSaturationWithShift,
                     E::Thumb2DataProcessingWithConstantShift, E::Thumb2RegisterControlledShift,
                     E::Thumb2Divide, E::ARM_MUL, E::ARM_MLA, E::ARM_MLS, E::ARM_UMULL,
                     E::ARM_SMULL, E::ARM_UMLAL, E::ARM_SMLAL, E::ARMCountLeadingZeros,
                     E::ARMReverseBitOrder, E::ThumbReverseBytes};
    for (E e : t32)
        cases.push_back({ARM::v7M, InstructionSet::Thumb32, e});
    // The DSP instructions need ARMv7E-M, since ARMv7-M does not have them. Moving an entry to the
    // list above would test encodings that are undefined on that core.
    const E t32dsp[] = {E::QAddSub, E::parallelAddSub, E::signZeroExtend, E::ARMSelectBytes,
                        E::ARM_SMLAD, E::ARM_SMUAD, E::ARM_SMLSD, E::ARM_SMUSD, E::ARM_SMMUL,
                        E::ARM_SMMLA, E::ARM_SMMLS, E::ARM_SMLAxy, E::ARM_SMULxy, E::ARM_SMULWx,
                        E::ARM_SMLAWx, E::ARM_SMLALxy, E::ARM_SMLALD, E::ARM_SMLSLD,
                        E::ARM_UMAAL, E::ARM_USAD8, E::ARM_USADA8};
    for (E e : t32dsp)
        cases.push_back({ARM::v7EM, InstructionSet::Thumb32, e});
    // Loads and stores, with every register in a small data window.
    const E armMemory[] = {E::ARMLoadStoreImmediateOffset, E::ARMLoadStoreRegisterOffset,
                           E::ARMLoadStoreExtras, E::ARMLoadStoreMultipleInstruction,
                           E::ARMLoadStoreRegisterExclusive};
    for (E e : armMemory)
        cases.push_back({ARM::v7A, InstructionSet::ARM, e});
    // SWP and SWPB get the older ARMv5TE core because ARMv6 deprecated them in favour of the
    // exclusive loads and stores.
    cases.push_back({ARM::v5TE, InstructionSet::ARM, E::ARMSwapWordSwapByte});
    const E t16Memory[] = {E::ThumbLoadFromLiteralPool, E::ThumbLoadStoreRegisterOffset,
                           E::ThumbLoadStoreWordByteImmediateOffset,
                           E::ThumbLoadStoreHalfWordImmediateOffset, E::ThumbLoadStoreToFromStack,
                           E::ThumbPushPopRegisterList, E::ThumbLoadStoreMultiple};
    for (E e : t16Memory)
        cases.push_back({ARM::v7M, InstructionSet::Thumb16, e});
    const E t32Memory[] = {E::Thumb2LoadStoreFormat1, E::Thumb2LoadStoreFormat2,
                           E::Thumb2LoadStoreFormat3, E::Thumb2LoadStoreFormat4,
                           E::Thumb2LoadStoreFormat5, E::Thumb2LoadStoreFormat7, E::Thumb2LoadStoreDouble,
                           E::Thumb2LoadStoreMultiple, E::Thumb2LoadStoreExclusive};
    for (E e : t32Memory)
        cases.push_back({ARM::v7M, InstructionSet::Thumb32, e});
    return cases;
}

class LockStepRandom : public ::testing::TestWithParam<RandomCase>
{
};

} // namespace

// Checks the exclusion list in both directions: a mismatch key absent from the list fails, and so
// does a listed key of this class that the run did not produce. The second half keeps stale
// entries from hiding a later regression.
TEST_P(LockStepRandom, EveryDifferenceIsListed)
{
    const RandomCase c = GetParam();
    const Core core = coreFor(c.architecture);
    const auto exclusions = readExclusions(DRAVO_TEST_DATA "/lockstep-exclusions.txt");
    // The seed depends on the encoding alone, so a failing stream can be repeated exactly, and
    // different encodings start from different seeds. Changing the seed or the count can alter
    // which listed differences turn up.
    const Result r = runRandomClass(core, c.set, c.encoding, 100000,
                                    0xC0FFEEu + unsigned(c.encoding));
    // Keys in the list start with the core's name and the encoding's name, joined by a colon. A
    // further colon and a form may follow.
    const std::string prefix = std::string(core.name) + ":" + ARM::encodingName(c.encoding);
    // Every difference must be listed, and every listed form of this class must still differ.
    std::map<std::string, std::string> unlisted;
    std::set<std::string> seen;
    // Reports with the same key are joined, so a form that differs many times gives one failure
    // containing all its reports.
    for (const auto &m : r.mismatches) {
        seen.insert(m.key);
        if (!exclusions.count(m.key))
            unlisted[m.key] += m.report;
    }
    // ADD_FAILURE does not end the test, so the unlisted keys are all shown in one run and the
    // check for stale entries still follows.
    for (const auto &[key, reports] : unlisted)
        ADD_FAILURE() << "unlisted differences in " << key << ":\n" << reports;
    // Entries of other classes are passed over, since this run cannot confirm them. Searching
    // backwards from position 0 is a starts-with test, and the added colon stops a longer name
    // from matching: a class called ARM_SMLALD would otherwise count as a form of ARM_SMLAL.
    for (const auto &[key, reason] : exclusions)
        if ((key == prefix || key.rfind(prefix + ":", 0) == 0) && !seen.count(key))
            ADD_FAILURE() << key << " is listed (" << reason << ") but no longer differs";
    // A stream that fell short would weaken both checks above, so the full number must have run.
    // The rejected encodings are printed to help explain a shortfall.
    EXPECT_EQ(r.instructions, 100000u) << r.rejected << " encodings were rejected by Unicorn:"
                                       << r.rejectedSamples;
    // Goes into the XML or JSON test report even when the test passes, so a change in the number
    // of rejected encodings can be noticed.
    RecordProperty("rejected_by_unicorn", std::to_string(r.rejected));
}

INSTANTIATE_TEST_SUITE_P(Classes, LockStepRandom, ::testing::ValuesIn(randomCases()),
                         [](const auto &info) {
                             // The set has to be part of the name: ThumbReverseBytes runs on
                             // ARMv7-M as both T16 and T32, and without that part the two names
                             // would be equal.
                             std::string n = std::string(ARM::archToString(info.param.architecture).toStdString())
                                             + "_" + (info.param.set == InstructionSet::ARM ? "A"
                                                      : info.param.set == InstructionSet::Thumb16 ? "T16" : "T32")
                                             + "_" + ARM::encodingName(info.param.encoding);
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });
