#include "arm/architecture/ARMArchitecture.h"

#include <array>

namespace ARM {

namespace {

constexpr std::array<const char *, 10> kArchTexts = {
    "unknownArchitecture", "v4T", "v5TE", "v6", "v6T2", "v6M", "v7M", "v7EM", "v7R", "v7A",
};

struct CoreRow {
    const char *text;
    ARMInstructionSetArchitecture architecture;
    bool dcc;
};

// Indexed by ARMCoreType.
constexpr std::array<CoreRow, 20> kCores = {{
    {"unknownCoreType", unknownArchitecture, true},
    {"ARM7TDMI", v4T, true},
    {"ARM7TDMI-S", v4T, true},
    {"ARM720T", v4T, true},
    {"ARM920T", v4T, true},
    {"ARM946E-S", v5TE, true},
    {"ARM966E-S", v5TE, true},
    {"ARM968E-S", v5TE, true},
    {"ARM926EJ-S", v5TE, true},
    {"ARM1136J-S", v6, true},
    {"ARM1136JF-S", v6, true},
    {"Cortex-M0", v6M, false},
    {"Cortex-M1", v6M, false},
    {"Cortex-M3", v7M, false},
    {"Cortex-M4", v7EM, false},
    {"Cortex-R4", v7R, true},
    {"Cortex-R4F", v7R, true},
    {"Cortex-A8", v7A, true},
    {"Cortex-A9", v7A, true},
    {"XScale", v5TE, false},
}};

bool inRange(int value, std::size_t size)
{
    return value >= 0 && static_cast<std::size_t>(value) < size;
}

} // namespace

QString archToString(ARMInstructionSetArchitecture architecture)
{
    if (!inRange(architecture, kArchTexts.size()))
        return QStringLiteral("error");
    return QString::fromLatin1(kArchTexts[architecture]);
}

QString coreTypeToString(ARMCoreType coreType)
{
    if (!inRange(coreType, kCores.size()))
        return QStringLiteral("error");
    return QString::fromLatin1(kCores[coreType].text);
}

ARMInstructionSetArchitecture stringToArch(const QString &text)
{
    // Index 0 is deliberately not matched: "unknownArchitecture" parses as 0 anyway.
    for (std::size_t i = 1; i < kArchTexts.size(); ++i)
        if (text == QLatin1String(kArchTexts[i]))
            return static_cast<ARMInstructionSetArchitecture>(i);
    return unknownArchitecture;
}

ARMCoreType stringToCoreType(const QString &text)
{
    for (std::size_t i = 1; i < kCores.size(); ++i)
        if (text == QLatin1String(kCores[i].text))
            return static_cast<ARMCoreType>(i);
    return unknownCoreType;
}

ARMInstructionSetArchitecture getArchOfCoreType(ARMCoreType coreType)
{
    if (!inRange(coreType, kCores.size()))
        return unknownArchitecture;
    return kCores[coreType].architecture;
}

bool hasBreakpointInstruction(ARMInstructionSetArchitecture architecture)
{
    return architecture != v4T;
}

bool hasDCC(ARMCoreType coreType)
{
    if (!inRange(coreType, kCores.size()))
        return true;
    return kCores[coreType].dcc;
}

bool isARMnotCM(ARMInstructionSetArchitecture architecture)
{
    return architecture != v6M && architecture != v7M && architecture != v7EM;
}

} // namespace ARM
