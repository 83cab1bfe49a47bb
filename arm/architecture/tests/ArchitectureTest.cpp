// Architecture and core-type texts and facts. The name-to-number lists are stored in project
// and target files and must never change.
#include "arm/architecture/ARMArchitecture.h"

#include <gtest/gtest.h>

#include <climits>
#include <type_traits>

using namespace ARM;

namespace {

TEST(Architecture, TextsPinTheNumbers)
{
    const char *const arch[] = {"unknownArchitecture", "v4T", "v5TE", "v6", "v6T2",
                                "v6M", "v7M", "v7EM", "v7R", "v7A"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(archToString(ARMInstructionSetArchitecture(i)), QLatin1String(arch[i]));
        EXPECT_EQ(stringToArch(QLatin1String(arch[i])), i);
    }
    const char *const cores[] = {
        "unknownCoreType", "ARM7TDMI", "ARM7TDMI-S", "ARM720T", "ARM920T", "ARM946E-S",
        "ARM966E-S", "ARM968E-S", "ARM926EJ-S", "ARM1136J-S", "ARM1136JF-S", "Cortex-M0",
        "Cortex-M1", "Cortex-M3", "Cortex-M4", "Cortex-R4", "Cortex-R4F", "Cortex-A8",
        "Cortex-A9", "XScale"};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(coreTypeToString(ARMCoreType(i)), QLatin1String(cores[i]));
        EXPECT_EQ(stringToCoreType(QLatin1String(cores[i])), i);
    }
    EXPECT_EQ(stringToCoreType(QStringLiteral("ARM968E-S")), 7);
    EXPECT_EQ(stringToCoreType(QStringLiteral("ARM966E-S")), 6);
}

TEST(Architecture, UnknownTextsAndValues)
{
    for (const char *text : {"V7A", "v7-A", "", "v7a ", "unknownArchitecture"})
        EXPECT_EQ(stringToArch(QLatin1String(text)), unknownArchitecture) << text;
    for (const char *text : {"arm7tdmi", "Cortex-M33", "", "unknownCoreType"})
        EXPECT_EQ(stringToCoreType(QLatin1String(text)), unknownCoreType) << text;
    EXPECT_EQ(archToString(ARMInstructionSetArchitecture(10)), QStringLiteral("error"));
    EXPECT_EQ(archToString(ARMInstructionSetArchitecture(-1)), QStringLiteral("error"));
    EXPECT_EQ(coreTypeToString(ARMCoreType(20)), QStringLiteral("error"));
    // Numbers come from peers: every int must be a value of the types (no undefined behaviour).
    EXPECT_TRUE((std::is_same_v<std::underlying_type_t<ARMInstructionSetArchitecture>, int>));
    EXPECT_TRUE((std::is_same_v<std::underlying_type_t<ARMCoreType>, int>));
    for (int number : {1000, INT_MAX, INT_MIN}) {
        EXPECT_EQ(archToString(ARMInstructionSetArchitecture(number)), QStringLiteral("error"));
        EXPECT_EQ(coreTypeToString(ARMCoreType(number)), QStringLiteral("error"));
        EXPECT_EQ(getArchOfCoreType(ARMCoreType(number)), unknownArchitecture);
    }
    EXPECT_EQ(getArchOfCoreType(ARMCoreType(20)), unknownArchitecture);
    EXPECT_TRUE(hasDCC(ARMCoreType(20)));
}

TEST(Architecture, CoreFacts)
{
    struct Case {
        ARMCoreType core;
        ARMInstructionSetArchitecture arch;
        bool dcc;
    };
    const Case cases[] = {
        {unknownCoreType, unknownArchitecture, true},
        {ARM7TDMI, v4T, true},       {ARM920T, v4T, true},      {ARM946E_S, v5TE, true},
        {ARM968E_S, v5TE, true},     {ARM926EJ_S, v5TE, true},  {ARM1136JF_S, v6, true},
        {CortexM0, v6M, false},      {CortexM1, v6M, false},    {CortexM3, v7M, false},
        {CortexM4, v7EM, false},     {CortexR4, v7R, true},     {CortexR4F, v7R, true},
        {CortexA8, v7A, true},       {CortexA9, v7A, true},     {XScale, v5TE, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getArchOfCoreType(c.core), c.arch) << c.core;
        EXPECT_EQ(hasDCC(c.core), c.dcc) << c.core;
    }
    for (int a = 0; a < 10; ++a) {
        const auto arch = ARMInstructionSetArchitecture(a);
        EXPECT_EQ(hasBreakpointInstruction(arch), arch != v4T) << a;
        EXPECT_EQ(isARMnotCM(arch), arch != v6M && arch != v7M && arch != v7EM) << a;
    }
}

} // namespace
