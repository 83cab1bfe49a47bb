// The on-chip debug registers the EmbeddedICE and ETM register windows show, as plain
// descriptions: groups of registers, each with an address (a debug register number, an ETM or
// ETB register number, or for the Cortex-M DWT a memory address), a name, an access and its bit
// fields (a field may have named values and a second bit range joined above the first).
//
// Register sets of the EmbeddedICE window: ARM7/ARM9 EmbeddedICE, ARM11 (ARMv6) and Cortex-A/R
// (ARMv7-A/R) debug registers with one breakpoint and watchpoint pair per unit that DBGDIDR
// announces, and the Cortex-M DWT with four comparators always.
//
// The ETM window's registers follow the connected ETM: its version and resources decide which
// registers exist, their access and their fields (ETMRegisters).
#pragma once

#include "ide/targetviews/core/BitFieldMath.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QDomDocument;
class QDomElement;

struct DebugRegisterValue
{
    QString text;
    int value;
    bool operator==(const DebugRegisterValue &) const = default;
};

struct DebugRegisterField
{
    QString name;
    unsigned offset = 0;
    unsigned width = 1;
    unsigned offset2 = 0; // the high part of a split field; width2 0 when there is none
    unsigned width2 = 0;
    std::vector<DebugRegisterValue> values;
};

struct DebugRegister
{
    unsigned address = 0;
    QString name;
    BitFieldRegisterAccess access = ReadWrite;
    std::vector<DebugRegisterField> fields;
};

struct DebugRegisterGroup
{
    QString name;
    std::vector<DebugRegister> registers;
};

using DebugRegisterSet = std::vector<DebugRegisterGroup>;

namespace ICERegisterSets {
// ARM7/ARM9 EmbeddedICE: debug control and status, two watchpoint units.
DebugRegisterSet embeddedIce();
// ARM11 with its DBGDIDR (BRPs bits 27:24, WRPs bits 31:28, each the count minus one).
DebugRegisterSet armv6(unsigned didr);
// Cortex-A/R with its DBGDIDR.
DebugRegisterSet armv7ar(unsigned didr);
// The Cortex-M DWT at 0xE0001000 and four comparators.
DebugRegisterSet cortexM();
} // namespace ICERegisterSets

// What the ETM says about itself: its version and resources (ARMETMInterface's answers).
struct ETMFeatures
{
    enum Version : int { V1_0, V1_1, V1_2, V1_3, V2_0, V2_1, V3_0, V3_1, V3_2, V3_3, V3_4 };
    int version = V3_4;
    unsigned addressComparatorPairs = 0;
    unsigned dataValueComparators = 0;
    unsigned memoryMapDecoders = 0;
    unsigned counters = 0;
    bool sequencer = false;
    unsigned externalInputs = 0;
    unsigned externalOutputs = 0;
    bool fifoFullLogic = false;
    unsigned contextIDComparators = 0;
    unsigned instrumentationResources = 0;
    unsigned embeddedICEWatchpoints = 0;
    unsigned externalInputSelectors = 0;
    bool halfRateClocking = false;
    bool embeddedICEBehaviourControl = false;
    bool allRegistersReadable = false;
    bool dataTrace = false;
    bool syncFrequencyFixed = false;
};

struct ETMResource
{
    QString text;
    unsigned code;
};

namespace ETMRegisters {
constexpr unsigned kRegisterCount = 1024;
// The event resources of the ETM, in menu order (at most 128).
std::vector<ETMResource> resources(const ETMFeatures &etm);
// Whether the ETM has register n; its access, fields and the mask of the bits its fields cover
// (all bits without fields; a field's high part not included).
bool hasRegister(const ETMFeatures &etm, unsigned n, BitFieldRegisterAccess &access,
                 std::vector<DebugRegisterField> &fields, unsigned &mask);
// The groups and registers the ETM has, named by nameOf(n).
DebugRegisterSet registers(const ETMFeatures &etm, QString (*nameOf)(unsigned));
// The ETB group.
DebugRegisterGroup etbRegisters();
} // namespace ETMRegisters

// The ETM values the user set, kept across connections and saved with the session: the three
// defaults (control 0x800, TraceEnable event 0x6F, TraceEnable control 1 0x1000000) until the
// user clears them.
class ETMWrittenRegisters
{
public:
    ETMWrittenRegisters();
    void set(unsigned n, unsigned value);
    void clear(unsigned n);
    bool written(unsigned n) const { return n < ETMRegisters::kRegisterCount && m_written[n]; }
    unsigned value(unsigned n) const { return n < ETMRegisters::kRegisterCount ? m_values[n] : 0; }
    // Child elements "ETMRegister" with "number" and "value" in lower-case hexadecimal.
    void save(QDomDocument &document, QDomElement &element) const;
    // Adds every child with a number below 1024 (a missing or bad number counts as 0).
    void load(const QDomElement &element);

private:
    std::array<bool, ETMRegisters::kRegisterCount> m_written{};
    std::array<unsigned, ETMRegisters::kRegisterCount> m_values{};
};
