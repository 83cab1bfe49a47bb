/*
 * Finds out which core lies behind a ROM table and where its debug registers are. displayROMTable
 * passes the address of each present entry to displayCoreSightComponent, which reads the
 * identification registers and lets componentText match them against a table of known parts. A
 * match that is a core sets coreKind and debugBase, and the indexed register accesses then work
 * relative to debugBase. Reads go through the virtual peekDebugWords, so a transport can replace
 * the one-word default.
 */
#include "arm/target/CoreSightDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "target/TargetInterfaceHelperFunctions.h"

namespace {

constexpr unsigned kMaxRomEntries = 10;
constexpr unsigned kDebugComponentClass = 9;
constexpr unsigned kGenericIpClass = 14;
constexpr unsigned kArmJep106 = 0x3B;

// Class and part number must both match. A kind of 0 equals NoCore: the part gets its name in the
// report but does not change the recognised core.
struct KnownPart {
    unsigned componentClass, part;
    const char *name;
    int kind;
};

// The ARM parts named by their class (CID bits 15:12) and part number (PID bits 11:0).
constexpr KnownPart kKnownParts[] = {
    {9, 0x906, "CTI", 0},       {9, 0x907, "CS ETB", 0},     {9, 0x908, "CSTF", 0},
    {9, 0x910, "ETMCS", 0},     {9, 0x912, "TPIU", 0},       {9, 0x920, "ETMCS11", 0},
    {9, 0x921, "ETM-A8", 0},    {9, 0x922, "CTI-A8", 0},     {9, 0x923, "CM3-TPIU", 0},
    {9, 0x924, "ETM-M3", 0},    {9, 0x925, "ETM-M4", 0},     {9, 0x930, "ETM-R4", 0},
    {9, 0x950, "PTM-A9", 0},    {9, 0x9A1, "TPIU", 0},
    {9, 0xC05, "Cortex-A5", CoreSightDebugInterface::CortexA5},
    {9, 0xC08, "Cortex-A8", CoreSightDebugInterface::CortexA8},
    {9, 0xC09, "Cortex-A9", CoreSightDebugInterface::CortexA9},
    {9, 0xC14, "Cortex-R4", CoreSightDebugInterface::CortexR4},
    {14, 0x000, "SCS", CoreSightDebugInterface::CortexM3},
    {14, 0x001, "CM3-ITM", 0},  {14, 0x002, "DWT", 0},       {14, 0x003, "FPB", 0},
    {14, 0x008, "CM0-SCS", CoreSightDebugInterface::CortexM0},
    {14, 0x00A, "CM0-DWT", 0},  {14, 0x00B, "CM0-FPB", 0},
    {14, 0x00C, "CM4-SCS", CoreSightDebugInterface::CortexM4},
};

const char *className(unsigned componentClass)
{
    switch (componentClass) {
    case 0: return "Generic verification component";
    case 1: return "ROM Table";
    case 9: return "Debug Component";
    case 11: return "Peripheral Test Block";
    case 13: return "OptimoDE Data Engine SubSystem Component";
    case 14: return "Generic IP component";
    case 15: return "PrimeCell peripheral";
    default: return "Unknown component class";
    }
}

} // namespace

bool CoreSightDebugInterface::peekDebugRegister(unsigned index, unsigned *value)
{
    // Meaningful only after a walk has recognised a core; until then debugBase is 0.
    return peekDebugWords(debugBase + 4 * index, 1, value);
}

bool CoreSightDebugInterface::pokeDebugRegister(unsigned index, unsigned value)
{
    return pokeDebugWords(debugBase + 4 * index, 1, &value);
}

bool CoreSightDebugInterface::peekDebugWords(unsigned address, unsigned, unsigned *words)
{
    // A failure here shows only as an exception from the memory access, since the result is true
    // otherwise.
    peekMultUint32(address, 1, words);
    return true;
}

bool CoreSightDebugInterface::pokeDebugWords(unsigned address, unsigned, unsigned *words)
{
    pokeMultUint32(address, 1, words);
    return true;
}

void CoreSightDebugInterface::message(const char *text)
{
    // Without a target or callbacks the text is dropped silently, so a walk can run without a
    // listener.
    if (target && target->callbacks())
        target->callbacks()->message(QString::fromUtf8(text));
}

void CoreSightDebugInterface::displayROMTable(unsigned base)
{
    // Cleared before the walk so that a core from an earlier table is not taken for one found
    // here. debugBase keeps its old value, so check coreKind before using it.
    coreKind = NoCore;
    message(QString::asprintf("ROM Table 0x%08x", base).toUtf8().constData());
    for (unsigned i = 0; i < kMaxRomEntries; ++i) {
        // base is used as given, so the format bits of the BASE register must already be cleared.
        unsigned entry = 0;
        if (!peekDebugWords(base + 4 * i, 1, &entry) || entry == 0)
            break;
        // Bit 0 marks a present component and bits 31:12 hold its offset. From base 0xE00FF000,
        // entry 0xFFF0F003 gives 0xE00FF000 + 0xFFF0F000, which wraps to 0xE000E000.
        if (entry & 1)
            displayCoreSightComponent(base + (entry & ~0xFFFu)); // unsigned: wraps below the table
        else
            message(QString::asprintf("Skipping ROM Table Entry 0x%08x", entry).toUtf8().constData());
    }
}

QString CoreSightDebugInterface::componentText(unsigned cid, unsigned pid, unsigned pid4, unsigned base, int &kind)
{
    kind = NoCore;
    const unsigned componentClass = (cid >> 12) & 0xF;
    // The two accepted CID values are those of class 9 and class 14. A pid of 0x000BB00C with pid4
    // 4 passes: 0xBB & 0x7F is 0x3B. In class 14, part 0x00C is then "CM4-SCS" with kind CortexM4.
    const bool armComponent = (cid == 0xB105900Du || cid == 0xB105E00Du) && pid4 == 4 &&
                              ((pid >> 12) & 0x7F) == kArmJep106;
    if (armComponent) {
        for (const KnownPart &p : kKnownParts) {
            if (p.componentClass != componentClass || p.part != (pid & 0xFFF))
                continue;
            kind = p.kind;
            return QString::asprintf("%s Rev %d Base Address 0x%08x", p.name, int((pid >> 20) & 0xF), base);
        }
    }
    // Whatever the table does not name gets a generic line with its raw identification fields, and
    // kind stays NoCore.
    QString text = QString::fromLatin1(className(componentClass));
    text += QString::asprintf(" ID 0x%08x Base Address 0x%08x", cid, base);
    text += QString::asprintf(" Peripheral ID 0x%02x%08x", pid4, pid);
    // The field is a power of two: pid4 0x04 gives 1 block, 0x14 gives 2.
    text += QString::asprintf(" 4KB Count = %d", 1 << ((pid4 >> 4) & 0xF));
    if (pid & (1u << 19))
        text += QString::asprintf(" JEP 106 code = 0x%x 0x%x", pid4 & 0xF, (pid >> 12) & 0x7F);
    else
        text += QStringLiteral(" JEP 106 code not used");
    text += QString::asprintf(" RevAnd 0x%x", pid >> 28);
    text += QString::asprintf(" Customer Modified 0x%x", (pid >> 24) & 0xF);
    text += QString::asprintf(" Rev %d", int((pid >> 20) & 0xF));
    text += QString::asprintf(" Part Number 0x%03x", pid & 0xFFF);
    return text;
}

void CoreSightDebugInterface::displayCoreSightComponent(unsigned base)
{
    // The low byte of four consecutive words, the first in bits 7:0.
    const auto combined = [&](unsigned first) {
        unsigned value = 0;
        for (unsigned k = 0; k < 4; ++k) {
            // Reset for each word, so a read that fails without storing anything contributes a
            // zero byte. The low bytes 0x0D, 0xE0, 0x05, 0xB1 combine to 0xB105E00D.
            unsigned word = 0;
            peekDebugWords(base + first + 4 * k, 1, &word);
            value |= (word & 0xFF) << (8 * k);
        }
        return value;
    };
    const unsigned cid = combined(0xFF0);
    const unsigned pid = combined(0xFE0);
    unsigned pid4 = 0;
    peekDebugWords(base + 0xFD0, 1, &pid4);
    int kind = NoCore;
    const QString text = componentText(cid, pid, pid4, base, kind);
    // Components that are not cores leave the earlier find alone; if a table lists several cores,
    // the last one recognised stays.
    if (kind != NoCore) {
        coreKind = kind;
        debugBase = base;
    }
    message(text.toUtf8().constData());
}
