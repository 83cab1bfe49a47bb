/*
 * Describes debug registers as data: registers with a number or address, an access kind and named
 * bit fields, collected into named groups. The ICERegisterSets functions return such sets, two of
 * them sized by a DIDR value. For the ETM, registers() proposes register numbers group by group
 * and hasRegister() decides from the features whether each exists, how it is accessed and how its
 * bits are laid out, while resources() supplies the choices for event fields. ETMWrittenRegisters
 * separately keeps values by register number, each with a written flag, and carries them to and
 * from XML.
 */
#include "ide/targetviews/core/DebugRegisterSets.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

using Values = std::vector<DebugRegisterValue>;

// The two zeros after the width say that the field has no second part; fields whose bits lie in
// two places are written out in full instead, as in dwtFunction().
DebugRegisterField bit(const char *name, unsigned offset)
{
    return {QLatin1String(name), offset, 1, 0, 0, {}};
}

// Both ends are inclusive, so bits 24 to 27 give a width of 4. Without values the field has no
// named choices.
DebugRegisterField bits(const char *name, unsigned low, unsigned high, Values values = {})
{
    return {QLatin1String(name), low, high - low + 1, 0, 0, std::move(values)};
}

// The address is whatever the set uses to number its registers: a small register number for
// EmbeddedICE, ARM debug, ETM and ETB registers, a memory address for the Cortex-M ones.
DebugRegister reg(unsigned address, const QString &name, BitFieldRegisterAccess access = ReadWrite,
                  std::vector<DebugRegisterField> fields = {})
{
    return {address, name, access, std::move(fields)};
}

// ---- EmbeddedICE --------------------------------------------------------------------------

std::vector<DebugRegisterField> iceWatchpointControl()
{
    return {bit("Write", 0),
            bits("Size", 1, 2, {{"Byte", 0}, {"Halfword", 1}, {"Word", 2}}),
            bits("Prot[0]", 3, 3, {{"Instruction Fetch", 0}, {"Data Access", 1}}),
            bits("Prot[1]", 4, 4, {{"User Mode", 0}, {"Non-User Mode", 1}}),
            bit("DBGEXT", 5),
            bit("CHAIN", 6),
            bit("RANGE", 7),
            bit("ENABLE", 8)};
}

// The six registers take consecutive numbers from first, so a unit starting at 8 covers 8 to 13
// and the one starting at 16 covers 16 to 21. The Control Mask has no fields of its own, although
// its bits line up with those of the Control Value.
DebugRegisterGroup iceWatchpoint(const char *name, unsigned first)
{
    return {QLatin1String(name),
            {reg(first, "Address Value"), reg(first + 1, "Address Mask"), reg(first + 2, "Data Value"),
             reg(first + 3, "Data Mask"), reg(first + 4, "Control Value", ReadWrite, iceWatchpointControl()),
             reg(first + 5, "Control Mask")}};
}

// ---- ARM11 and Cortex-A/R --------------------------------------------------------------------

std::vector<DebugRegisterField> didrFields()
{
    return {bits("Revision", 0, 3), bits("Variant", 4, 7), bit("SE_imp", 12),     bit("PCSR_imp", 13),
            bit("nSUHD_imp", 14),   bit("DEVID_imp", 15),  bits("Version", 16, 19), bits("CTX_CMPs", 20, 23),
            bits("BRPs", 24, 27),   bits("WRPs", 28, 31)};
}

std::vector<DebugRegisterField> breakpointControl()
{
    return {bit("Breakpoint Enable", 0),
            bits("Privileged mode control", 1, 2,
                 {{"User,System,Supervisor", 0}, {"System,Supervisor,IRQ,FIQ,Abort,Undef", 1}, {"User", 2}, {"Any", 3}}),
            bits("Byte address select", 5, 8),
            bits("Security state control", 14, 15),
            bits("Linked BRP number", 16, 19),
            bits("DBGBVR", 20, 22),
            bits("Address_range_mask", 24, 28)};
}

std::vector<DebugRegisterField> watchpointControl()
{
    // The value 0 has no name in the privileged mode and load/store choices below, so code that
    // looks up a name for a field's value has to cope with finding none.
    return {bit("Watchpoint Enable", 0),
            bits("Privileged mode control", 1, 2,
                 {{"System,Supervisor,IRQ,FIQ,Abort,Undef", 1}, {"User", 2}, {"Any", 3}}),
            bits("Load/Store access control", 3, 4, {{"Load", 1}, {"Store", 2}, {"Load/Store", 3}}),
            bits("Byte address select", 5, 8),
            bits("Security state control", 14, 15),
            bits("Linked BRP number", 16, 19),
            bit("Enable linking", 20),
            bits("Address_range_mask", 24, 28)};
}

// Appends the breakpoint and watchpoint groups shared by the ARMv6 and ARMv7-A/R sets. The DIDR
// stores each count minus one, hence the <= in both loops: 0x35000000 gives six breakpoints (5 in
// bits 24-27) and four watchpoints (3 in bits 28-31), and a DIDR of 0 still gives one of each.
void addPairs(DebugRegisterSet &set, unsigned didr)
{
    DebugRegisterGroup breakpoints{QStringLiteral("Breakpoints"), {}};
    for (unsigned n = 0; n <= ((didr >> 24) & 0xF); ++n) {
        // Value and control registers sit in separate blocks of 16 numbers, and a 4-bit count
        // cannot exceed 16 pairs, so the blocks at 64, 80, 96 and 112 never overlap. Breakpoint 2
        // is the pair 66 and 82.
        breakpoints.registers.push_back(reg(64 + n, QStringLiteral("DBGBVR%1").arg(n)));
        breakpoints.registers.push_back(reg(80 + n, QStringLiteral("DBGBCR%1").arg(n), ReadWrite, breakpointControl()));
    }
    DebugRegisterGroup watchpoints{QStringLiteral("Watchpoints"), {}};
    for (unsigned n = 0; n <= ((didr >> 28) & 0xF); ++n) {
        watchpoints.registers.push_back(reg(96 + n, QStringLiteral("DBGWVR%1").arg(n)));
        watchpoints.registers.push_back(reg(112 + n, QStringLiteral("DBGWCR%1").arg(n), ReadWrite, watchpointControl()));
    }
    set.push_back(std::move(breakpoints));
    set.push_back(std::move(watchpoints));
}

// ---- Cortex-M DWT ----------------------------------------------------------------------------

std::vector<DebugRegisterField> dwtControl()
{
    return {bit("CYCCNTENA", 0),    bits("POSTPRESET", 1, 4), bits("POSTCNT", 5, 8),   bit("CYCTAP", 9),
            bits("SYNCTAP", 10, 11), bit("PCSAMPLENA", 12),   bit("EXCTRCENA", 16),    bit("CPIEVTENA", 17),
            bit("EXCEVTENA", 18),    bit("SLEEPEVTENA", 19),  bit("LSUEVTENA", 20),    bit("FOLDEVTENA", 21),
            bit("CYCEVTENA", 22),    bit("NOPRFCNT", 24),     bit("NOCYCCNT", 25),     bit("NOEXTTRIG", 26),
            bit("NOTRCPKT", 27),     bits("NUMCOMP", 28, 31)};
}

std::vector<DebugRegisterField> dwtFunction()
{
    // This field joins two separate pieces: FUNCTION in bits 0-3 and EMITRANGE in bit 5. The
    // second piece is placed directly above the first in the value, so EMITRANGE counts as 16:
    // value 18 means FUNCTION 2 with EMITRANGE set, which is 0x22 in the register itself.
    DebugRegisterField function{QStringLiteral("FUNCTION+EMITRANGE"), 0, 4, 5, 1,
                                {{"Disabled", 0},
                                 {"EMITRANGE=0, sample and emit PC through ITM", 1},
                                 {"EMITRANGE=1, emit address offset through ITM", 17},
                                 {"EMITRANGE=0, emit data value through ITM on read and write", 2},
                                 {"EMITRANGE=1, emit data and address offset through ITM on read or write", 18},
                                 {"EMITRANGE=0, sample PC and data value through ITM on read or write", 3},
                                 {"EMITRANGE=1, emit address offset and data value through ITM on read or write", 19},
                                 {"Watchpoint on PC match", 4},
                                 {"Watchpoint on read", 5},
                                 {"Watchpoint on write", 6},
                                 {"Watchpoint on read or write", 7},
                                 {"ETM trigger on PC match", 8},
                                 {"ETM trigger on read", 9},
                                 {"ETM trigger on write", 10},
                                 {"ETM trigger on read or write", 11},
                                 {"EMITRANGE=0, sample data for read transfers", 12},
                                 {"EMITRANGE=1, sample Daddr[15:0] for read transfers", 28},
                                 {"EMITRANGE=0, sample data for write transfers", 13},
                                 {"EMITRANGE=1, sample Daddr[15:0] for write transfers", 29},
                                 {"EMITRANGE=0, sample PC + data for read transfers", 14},
                                 {"EMITRANGE=1, sample Daddr[15:0] + data for read transfers", 30},
                                 {"EMITRANGE=0, sample PC + data for write transfers", 15},
                                 {"EMITRANGE=1, sample Daddr[15:0] + data for write transfers", 31}}};
    // MATCHED is bit 24 of DWT_FUNCTION in the ARMv7-M architecture.
    return {function,          bit("CYCMATCH", 7),         bit("DATAVMATCH", 8), bit("LNK1ENA", 9),
            bits("DATAVADDR0", 12, 15), bits("DATAVADDR1", 16, 19), bit("MATCHED", 24)};
}

} // namespace

DebugRegisterSet ICERegisterSets::embeddedIce()
{
    return {{QStringLiteral("Debug Registers"),
             {reg(0, "Debug Control", ReadWrite,
                  {bit("DBGACK", 0), bit("DBGRQ", 1), bit("INTDIS", 2), bit("Monitor Mode Enable", 4),
                   bit("EmbeddedICE Disable", 5)}),
              reg(1, "Debug Status", ReadOnly,
                  {bit("DBGACK", 0), bit("DBGRQ", 1), bit("IFEN", 2), bit("TRANS[1]", 3), bit("TBIT", 4)})}},
            iceWatchpoint("Watchpoint 0", 8),
            iceWatchpoint("Watchpoint 1", 16)};
}

// Takes the DIDR value already read from the core, because the number of breakpoint and watchpoint
// registers depends on it. The Control group comes first and addPairs() appends the other two.
DebugRegisterSet ICERegisterSets::armv6(unsigned didr)
{
    DebugRegisterSet set{{QStringLiteral("Control"), {reg(0, "DBGDIDR", ReadOnly, didrFields()), reg(7, "DBGVCR")}}};
    addPairs(set, didr);
    return set;
}

// Differs from the ARMv6 set just in its longer Control group; the breakpoint and watchpoint
// numbering is the same, so a change in addPairs() affects both.
DebugRegisterSet ICERegisterSets::armv7ar(unsigned didr)
{
    DebugRegisterSet set{{QStringLiteral("Control"),
                          {reg(0, "DBGDIDR", ReadOnly, didrFields()), reg(6, "DBGWFAR"), reg(7, "DBGVCR"),
                           reg(9, "DBGECR"), reg(10, "DBGDSCCR"), reg(11, "DBGDSMCR"), reg(196, "DBGPRCR"),
                           reg(197, "DBGPRSR", ReadOnly)}}};
    addPairs(set, didr);
    return set;
}

DebugRegisterSet ICERegisterSets::cortexM()
{
    DebugRegisterSet set{{QStringLiteral("DWT"),
                          {reg(0xE0001000, "DWT_CTRL", ReadWrite, dwtControl()), reg(0xE0001004, "DWT_CYCNT"),
                           reg(0xE0001008, "DWT_CPICNT"), reg(0xE000100C, "DWT_EXCCNT"),
                           reg(0xE0001010, "DWT_SLEEPCNT"), reg(0xE0001014, "DWT_LSUCNT"),
                           reg(0xE0001018, "DWT_FOLDCNT"), reg(0xE000101C, "DWT_PCSR")}}};
    for (unsigned n = 0; n < 4; ++n) {
        // Each comparator block is 16 bytes long, with its three registers at offsets 0, 4 and 8.
        // For n = 2 they are at 0xE0001040, 0xE0001044 and 0xE0001048.
        const unsigned a = 0xE0001020 + 16 * n;
        set.push_back({QStringLiteral("Watchpoint %1").arg(n),
                       {reg(a, "DWT_COMP"), reg(a + 4, "DWT_MASK"), reg(a + 8, "DWT_FUNCTION", ReadWrite, dwtFunction())}});
    }
    return set;
}

// ---- ETM -----------------------------------------------------------------------------------------

namespace {

// Relies on the version constants being numbered in ascending order of architecture. A feature
// that was later withdrawn is tested with a second, negated call, as for half-rate clocking in
// register 0.
bool from(const ETMFeatures &e, int version) { return e.version >= version; }

// A family of one-bit fields, "<text> k" at bit first + k - 1 for k from 1 to count.
void family(std::vector<DebugRegisterField> &fields, const char *text, unsigned first, unsigned count)
{
    for (unsigned k = 1; k <= count; ++k)
        fields.push_back({QStringLiteral("%1 %2").arg(QLatin1String(text)).arg(k), first + k - 1, 1, 0, 0, {}});
}

// Turns the resources this ETM has into field choices, so the event fields offer no comparator,
// counter or input beyond the features given.
Values resourceValues(const ETMFeatures &e)
{
    Values v;
    for (const ETMResource &r : ETMRegisters::resources(e))
        v.push_back({r.text, int(r.code)});
    return v;
}

// Lays out a 17-bit event: two 7-bit resource codes and a 3-bit function combining them. Counter 1
// at zero (0x40) as A, address range comparator 1 (0x10) as B and "A and B" (2) encode as 0x40 +
// (0x10 << 7) + (2 << 14) = 0x8840.
void eventFields(std::vector<DebugRegisterField> &fields, const ETMFeatures &e)
{
    const Values resources = resourceValues(e);
    fields.push_back(bits("Resource A", 0, 6, resources));
    fields.push_back(bits("Resource B", 7, 13, resources));
    fields.push_back(bits("Function", 14, 16,
                          {{"A", 0}, {"Not(A)", 1}, {"A and B", 2}, {"Not(A) and B", 3}, {"Not(A) and Not(B)", 4},
                           {"A or B", 5}, {"Not(A) or B", 6}, {"Not(A) or Not(B)", 7}}));
}

// Shared by the control register before ETM 3.0 and by the maximum port size in register 5, where
// the sizes are held in three bits.
const Values kPortSize3{{"4-bit port", 0}, {"8-bit port", 1}, {"16-bit port", 2}};

} // namespace

// Lists the event resources with the 7-bit codes that eventFields() puts into Resource A and B.
// Texts number from 1 while codes count from the base of their class: with two comparator pairs,
// "Single address comparator 4" has code 0x03 and "Address range comparator 2" has code 0x11.
std::vector<ETMResource> ETMRegisters::resources(const ETMFeatures &e)
{
    std::vector<ETMResource> r;
    // The limit keeps a class inside its own code range whatever count the features report. Single
    // comparators stop at 16, for example, because code 0x10 already belongs to the first address
    // range comparator.
    const auto add = [&](const char *text, unsigned base, unsigned count, unsigned limit) {
        for (unsigned k = 0; k < count && k < limit; ++k)
            r.push_back({QStringLiteral("%1 %2").arg(QLatin1String(text)).arg(k + 1), base + k});
    };
    add("Single address comparator", 0x00, 2 * e.addressComparatorPairs, 16);
    add("Address range comparator", 0x10, e.addressComparatorPairs, 8);
    add("Instrumentation resource", 0x18, e.instrumentationResources, 4);
    add("EmbeddedICE watchpoint", 0x20, e.embeddedICEWatchpoints, 8);
    add("Memory map decode", 0x30, e.memoryMapDecoders, 16);
    // Counters and sequencer states carry their number in the middle of the text or exist as a
    // fixed group, so they do not go through add().
    for (unsigned k = 0; k < e.counters && k < 4; ++k)
        r.push_back({QStringLiteral("Counter %1 at zero").arg(k + 1), 0x40 + k});
    if (e.sequencer)
        for (unsigned k = 0; k < 3; ++k)
            r.push_back({QStringLiteral("Sequencer in state %1").arg(k + 1), 0x50 + k});
    add("Context ID comparator", 0x58, e.contextIDComparators, 3);
    add("External input", 0x60, e.externalInputs, 4);
    add("Extended external input selector", 0x68, e.externalInputSelectors, 4);
    // These three depend on no feature, so the list is never empty. Code 0x6F serves as the
    // "always" event when it is Resource A and the function is "A".
    r.push_back({QStringLiteral("Core is in non-secure state"), 0x6D});
    r.push_back({QStringLiteral("Trace prohibited by core"), 0x6E});
    r.push_back({QStringLiteral("Hard-wired input (always true)"), 0x6F});
    return r;
}

// Returns whether register n exists for these features and fills in its access, fields and mask.
// The outputs are filled in for absent registers too, so a caller must look at the result before
// using them. Each case starts from present = true and the access wstar and changes what differs,
// so a new case that sets neither describes a register found on every ETM.
bool ETMRegisters::hasRegister(const ETMFeatures &e, unsigned n, BitFieldRegisterAccess &access,
                               std::vector<DebugRegisterField> &f, unsigned &mask)
{
    using V = ETMFeatures;
    f.clear();
    // The default for registers that can be read back just when the features say that all
    // registers are readable. Cases with a fixed access, or one that depends on the version,
    // overwrite it below.
    const BitFieldRegisterAccess wstar = e.allRegistersReadable ? ReadWrite : WriteOnly;
    // The counts are capped to what the bit layouts hold. Sixteen single comparators fill bits
    // 0-15 for "start" or "include" and bits 16-31 for "stop" or "exclude"; a larger count would
    // run the two families into each other.
    const unsigned singles = std::min(2 * e.addressComparatorPairs, 16u);
    const unsigned pairs = std::min(e.addressComparatorPairs, 8u);
    const unsigned decoders = std::min(e.memoryMapDecoders, 16u);
    bool present = true;
    access = wstar;
    switch (n) {
    case 0:
        access = ReadWrite;
        f.push_back(bit("MonitorCPRT", 1));
        f.push_back(bits("Data access", 2, 3,
                         {{"no data tracing", 0}, {"data portion", 1}, {"address portion", 2}, {"address and data", 3}}));
        // From ETM 3.0 the port size has a fourth bit, kept apart at bit 21, which counts as 8 in
        // the value. "1-bit port" (8) therefore has bit 21 set and bits 4-6 clear, and "32-bit
        // port" (4) has just bit 6 set.
        if (from(e, V::V3_0))
            f.push_back({QStringLiteral("Port size"), 4, 3, 21, 1,
                         {{"4-bit port", 0}, {"8-bit port", 1}, {"16-bit port", 2}, {"24-bit port", 3}, {"32-bit port", 4},
                          {"48-bit port", 5}, {"64-bit port", 6}, {"1-bit port", 8}, {"2-bit port", 9},
                          {"User defined 1", 14}, {"User defined 2", 15}}});
        else
            f.push_back(bits("Port size", 4, 6, kPortSize3));
        f.push_back(bit("Stall processor (FIFOFULL)", 7));
        f.push_back(bit("Branch output", 8));
        f.push_back(bit("Debug request control", 9));
        f.push_back(bit("ETM port select (ETMEN)", 11));
        f.push_back(bit("Cycle-accurate tracing", 12));
        // Bit 13 means half-rate clocking from 1.2 up to but not including 3.0. From 3.0 it is the
        // upper part of the port mode, so the two fields must not be offered together.
        if (from(e, V::V1_2) && !from(e, V::V3_0) && e.halfRateClocking)
            f.push_back(bit("Half-rate clocking", 13));
        if (from(e, V::V1_2)) {
            f.push_back(bits("ContextIDsize", 14, 15,
                             {{"no context ID tracing", 0}, {"bits[7:0]", 1}, {"bits[15:0]", 2}, {"bits[31:0]", 3}}));
            // The port mode takes bits 16-17 as its low part and bit 13 as its top bit, worth 4.
            // "1:1" (4) is bit 13 alone, and "1:2" (6) is bit 13 with bit 17.
            if (from(e, V::V3_0))
                f.push_back({QStringLiteral("Port mode"), 16, 2, 13, 1,
                             {{"Dynamic", 0}, {"2:1", 1}, {"Implementation-defined", 3}, {"1:1", 4}, {"1:3", 5},
                              {"1:2", 6}, {"1:4", 7}}});
            else
                f.push_back(bits("Port mode", 16, 17, {{"normal", 0}, {"multiplexed", 1}, {"demultiplexed", 2}}));
        }
        if (from(e, V::V3_0)) {
            f.push_back(bit("Suppress data", 18));
            f.push_back(bit("Filter (CPRT)", 19));
        }
        // Bit 21 is passed over between these two fields because it already belongs to the port
        // size.
        if (from(e, V::V3_1)) {
            f.push_back(bit("Data-only mode", 20));
            f.push_back(bit("Disable register writes from the debugger", 22));
        }
        if (from(e, V::V3_2)) {
            f.push_back(bit("Disable software writes", 23));
            f.push_back(bits("Core select", 25, 27));
        }
        if (from(e, V::V3_3))
            f.push_back(bit("Instrumentation resources access control", 24));
        break;
    case 1:
        access = ReadOnly;
        f = {bits("Number of pairs of address comparators", 0, 3), bits("Number of data value comparators", 4, 7),
             bits("Number of memory map decoder inputs", 8, 12), bits("Number of counters", 13, 15),
             bit("Sequencer present", 16), bits("Number of external inputs", 17, 19),
             bits("Number of external outputs", 20, 22), bit("FIFOFULL logic is present", 23)};
        // The protocol version in bits 28-30 is described for versions before 2.0, and the context
        // ID and start/stop fields from 2.0 on, so exactly one of these two branches applies to an
        // ETM.
        if (!from(e, V::V2_0))
            f.push_back(bits("Protocol version", 28, 30));
        if (from(e, V::V2_0)) {
            f.push_back(bits("Number of context ID comparators", 24, 25));
            f.push_back(bit("Trace start/stop block is present", 26));
        }
        if (from(e, V::V3_1))
            f.push_back(bit("Coprocessor or memory-mapped access supported", 27));
        f.push_back(bit("ETM ID present", 31));
        break;
    // These three registers each hold a plain event, so they share one layout and exist on every
    // version.
    case 2:
    case 8:
    case 12:
        eventFields(f, e);
        break;
    // Present on every version and described without fields, so it gets the default access and, at
    // the end, a mask of all 32 bits.
    case 3:
        break;
    case 4:
        present = from(e, V::V1_1);
        // The status register is read-only up to 3.0 and can also be written from 3.1 on,
        // independently of whether all registers are readable.
        access = from(e, V::V3_1) ? ReadWrite : ReadOnly;
        f.push_back(bit("Untraced overflow flag", 0));
        if (from(e, V::V1_2)) {
            f.push_back(bit("ETM programming bit value (Progbit)", 1));
            f.push_back(bit("Trace start/stop resource status", 2));
        }
        if (from(e, V::V3_2))
            f.push_back(bit("Trigger flag", 3));
        break;
    case 5:
        present = from(e, V::V1_2);
        access = ReadOnly;
        f = {bits("Maximum port size[2:0]", 0, 2, kPortSize3), bit("Half-rate clocking is supported", 3),
             bit("Full-rate clocking is supported", 4), bit("Normal trace data format is supported", 5),
             bit("Multiplexed trace data format is supported", 6), bit("Demultiplexed trace data format is supported", 7)};
        if (from(e, V::V1_3))
            f.push_back(bit("FIFOFULL is supported", 8));
        if (from(e, V::V3_0)) {
            f.push_back(bit("Maximum port size[3]", 9));
            f.push_back(bit("Port size supported", 10));
            f.push_back(bit("Port mode supported", 11));
        }
        if (from(e, V::V3_2))
            f.push_back(bits("Number of supported cores minus 1", 12, 14));
        if (from(e, V::V2_1))
            f.push_back(bit("No Fetch comparisons", 17));
        break;
    case 6:
        // Without an address comparator both families would be empty, and an empty field list
        // would give the register a mask of all bits; the register is therefore reported as
        // absent.
        present = from(e, V::V1_2) && e.addressComparatorPairs != 0;
        family(f, "Start address comparator", 0, singles);
        family(f, "Stop address comparator", 16, singles);
        break;
    case 7:
        present = from(e, V::V1_2) && e.addressComparatorPairs != 0;
        family(f, "Include/Exclude address comparator", 0, singles);
        break;
    case 9:
    case 10:
        // Register 9 exists on every ETM, while register 10, with the same layout, needs the
        // FIFOFULL logic.
        present = n == 9 || e.fifoFullLogic;
        family(f, "Include/Exclude address range comparator", 0, pairs);
        // The caps make the layout fit exactly: 8 ranges in bits 0-7, 16 decoders in bits 8-23,
        // then the exclude flag in bit 24.
        family(f, "Include/Exclude memory map decode", 8, decoders);
        f.push_back(bit("Exclude not include", 24));
        // The start/stop enable belongs to register 9 alone, although the two registers share the
        // rest of their fields.
        if (n == 9 && from(e, V::V1_2))
            f.push_back(bit("Trace start/stop enable", 25));
        break;
    case 11:
        present = e.fifoFullLogic;
        access = from(e, V::V2_0) ? ReadWrite : WriteOnly;
        f.push_back(bits("FIFO full level", 0, 7));
        break;
    case 13:
        present = e.dataTrace;
        family(f, "Include address comparator", 0, singles);
        family(f, "Exclude address comparator", 16, singles);
        break;
    case 14:
        present = e.dataTrace;
        family(f, "Include memory map decode", 0, decoders);
        family(f, "Exclude memory map decode", 16, decoders);
        break;
    case 15:
        present = e.dataTrace;
        family(f, "Include address range comparator", 0, pairs);
        // Range comparators number at most 8, so the exclude family starts at bit 8 and not at 16
        // as in registers 13 and 14, and the flag follows at bit 16.
        family(f, "Exclude address range comparator", 8, pairs);
        f.push_back(bit("Exclude-only mode flag", 16));
        break;
    // The state register stands apart from the six sequencer events at 96 to 101. Number 102 has
    // no case and ends up absent.
    case 103:
        present = e.sequencer;
        access = from(e, V::V3_0) ? ReadWrite : ReadOnly;
        f.push_back(bits("Current Sequencer State", 0, 1, {{"state 1", 0}, {"state 2", 1}, {"state 3", 2}}));
        break;
    case 120:
        present = from(e, V::V2_0);
        // A fixed frequency makes the register read-only whatever the features say about reading
        // registers back; otherwise the default applies.
        access = e.syncFrequencyFixed ? ReadOnly : wstar;
        f.push_back(bits("Syncronization Frequency", 0, 11));
        break;
    case 121:
        present = from(e, V::V2_0);
        access = ReadOnly;
        f = {bits("Implementation Revision", 0, 3), bits("ETM Architecture Minor Version Number", 4, 7),
             bits("ETM Architecture Major Version Number", 8, 11), bits("Core Family", 12, 15),
             bit("Load PC First", 16), bit("Thumb-2 Supported", 18), bit("TrustZone Supported", 19),
             bit("Implements Alternative Branch Packet Encoding", 20), bits("Implementor Code", 24, 31)};
        break;
    case 122:
        present = from(e, V::V3_1);
        access = ReadOnly;
        f = {bits("Number Of Extended External Input Selectors", 0, 2), bits("Size Of Extended External Input Bus", 3, 10),
             bit("All Registers Are Readable", 11), bit("Data Address Comparison Not Supported", 12),
             bits("Number Of Instrumentation Resources", 13, 15), bits("Number Of EmbeddedICE Watchpoint Units", 16, 19),
             bit("Trace Start/Stop Block Uses EmbeddedICE Inputs", 20),
             bit("EmbeddedICE Behaviour Control Register Implemented", 21)};
        break;
    case 123:
        // The register is offered once there is a selector at all, and then all four selector
        // fields are described, whatever the exact count.
        present = from(e, V::V3_1) && e.externalInputSelectors > 0;
        f = {bits("First Extended External Input Selector", 0, 7), bits("Second Extended External Input Selector", 8, 15),
             bits("Third Extended External Input Selector", 16, 23),
             bits("Fourth Extended External Input Selector", 24, 31)};
        break;
    case 124:
        present = from(e, V::V3_4);
        family(f, "Start EmbeddedICE watchpoint", 0, std::min(e.embeddedICEWatchpoints, 8u));
        family(f, "Stop EmbeddedICE watchpoint", 16, std::min(e.embeddedICEWatchpoints, 8u));
        break;
    case 125:
        present = from(e, V::V3_4) && e.embeddedICEBehaviourControl;
        family(f, "EmbeddedICE watchpoint", 0, std::min(e.embeddedICEWatchpoints, 8u));
        break;
    case 128:
        present = from(e, V::V3_2);
        // The access is read-write here even on an ETM whose other registers cannot be read back.
        access = ReadWrite;
        f.push_back(bits("Trace ID", 0, 7));
        break;
    case 192:
        present = from(e, V::V3_3);
        access = WriteOnly;
        break;
    case 193:
        present = from(e, V::V3_3);
        access = ReadOnly;
        f = {bit("ETM Debug Register Locking Implemented", 0), bit("ETM Debug Registers Locked/Unlocked", 1),
             bit("32-Bit Access Required", 2)};
        break;
    case 194:
        present = from(e, V::V3_3);
        access = ReadWrite;
        break;
    case 197:
        present = from(e, V::V3_3);
        access = ReadWrite;
        f = {bit("Sticky Register State", 0), bit("ETM powered up", 1)};
        break;
    case 960:
        present = from(e, V::V3_2);
        access = ReadWrite;
        f.push_back(bit("Enable Integration Mode", 0));
        break;
    case 1000:
    case 1001:
        present = from(e, V::V3_2);
        access = ReadWrite;
        f.push_back(bits("Claim Tag Bit Values", 0, 7));
        break;
    case 1004:
        present = from(e, V::V3_2);
        access = WriteOnly;
        break;
    case 1005:
        present = from(e, V::V3_2);
        access = ReadWrite;
        f = {bit("ETM Locking Implemented", 0), bit("ETM Locked/Unlocked", 1), bit("RAZ", 2)};
        break;
    case 1006:
        present = from(e, V::V3_2);
        access = ReadOnly;
        f = {bits("Nonsecure Non-Invasive Debug", 2, 3), bits("Secure Non-Invasive Debug", 6, 7)};
        break;
    case 1010:
        present = from(e, V::V3_2);
        access = ReadOnly;
        break;
    case 1011:
        present = from(e, V::V3_2);
        access = ReadOnly;
        f = {bits("Main Type: Trace Source", 0, 3), bits("Sub Type: Processor Trace", 4, 7)};
        break;
    default:
        // The remaining numbers form blocks with one register per comparator, counter or event.
        // Each branch turns n into an index within its block and compares it with the feature
        // count, so with two comparator pairs 16 to 19 exist and 20 does not.
        if (n >= 16 && n < 32) {
            present = n - 16 < singles;
        } else if (n >= 32 && n < 48) {
            // Comparator k has its access type at 32 + k, matching its value at 16 + k, so both
            // blocks test against the same number of singles.
            present = n - 32 < singles;
            f = {bits("Access Type", 0, 2,
                      {{"instruction fetch", 0}, {"instruction execute", 1},
                       {"instruction executed and passed condition", 2},
                       {"instruction executed and failed condition", 3}, {"data load or store", 4}, {"data load", 5},
                       {"data store", 6}}),
                 bits("Comparison Access Size", 3, 4,
                      {{"Java instruction or byte data", 0}, {"Thumb instruction or halfword data", 1},
                       {"ARM instruction or word data", 3}}),
                 bits("Data Value Comparison Control", 5, 6,
                      {{"no data value comparison", 0}, {"only if data value matches", 1},
                       {"only if data value does not match", 3}})};
            if (from(e, V::V2_0)) {
                f.push_back(bit("Exact Match Bit", 7));
                f.push_back(bits("Context ID Comparator Control", 8, 9,
                                 {{"ignore context ID comparators", 0},
                                  {"only if context ID comparator value 1 matches", 1},
                                  {"only if context ID comparator value 2 matches", 2},
                                  {"only if context ID comparator value 3 matches", 3}}));
            }
            if (from(e, V::V3_2))
                f.push_back(bits("Security Level Control", 10, 11,
                                 {{"security level ignored", 0}, {"only if in non-secure state", 1},
                                  {"only if in secure state", 2}}));
        } else if (n >= 48 && n < 80) {
            // Two blocks of 16, from 48 and from 64, are folded onto the same index. A data value
            // comparator occupies every second index, so two comparators give 48, 50, 64 and 66.
            // The loop in registers() steps by 2 for the same reason.
            const unsigned i = (n - 48) % 16;
            present = i % 2 == 0 && i < 2 * e.dataValueComparators;
        } else if (n >= 80 && n < 96) {
            // Four blocks of four: kind selects the block and i the counter. Number 89 is i = 1
            // and kind = 2, an event of the second counter. Kind 0 is the initial count, kind 3
            // the current value, and kinds 1 and 2 are events.
            const unsigned i = (n - 80) % 4, kind = (n - 80) / 4;
            present = i < e.counters;
            if (kind == 0)
                f.push_back(bits("Initial Count", 0, 15));
            else if (kind == 3)
                f.push_back(bits("Current Counter Value", 0, 15));
            else
                eventFields(f, e);
        } else if (n >= 96 && n <= 101) {
            present = e.sequencer;
            eventFields(f, e);
        } else if (n >= 104 && n < 108) {
            present = n - 104 < e.externalOutputs;
            eventFields(f, e);
        } else if (n >= 108 && n < 111) {
            present = n - 108 < e.contextIDComparators;
        } else {
            // Numbers in the gaps, such as 102 and 111, and those beyond the known registers end
            // here, so a caller may ask about any number.
            present = false;
        }
        break;
    }
    mask = 0;
    // A width of 32 or more is handled apart because shifting a 32-bit value by 32 is undefined.
    // An event register gives 0x7F, 0x7F << 7 and 7 << 14, together 0x1FFFF.
    for (const DebugRegisterField &field : f)
        mask |= (field.width >= 32 ? 0xFFFFFFFFu : ((1u << field.width) - 1)) << field.offset;
    // A register without described fields is one plain value, such as an address, so all its bits
    // count.
    if (f.empty())
        mask = 0xFFFFFFFFu;
    return present;
}

// Builds the groups in the order in which they are returned. The lists below may name registers
// this ETM lacks, since hasRegister() has the last word. Names come from nameOf, or are the
// decimal register number when it is null.
DebugRegisterSet ETMRegisters::registers(const ETMFeatures &e, QString (*nameOf)(unsigned))
{
    DebugRegisterSet set;
    // The numbers are taken by value, so list can be cleared and filled again for the next group.
    // A register is added when hasRegister() accepts it, and a group left without registers is
    // dropped, which is why most calls need no check of their own.
    const auto group = [&](const char *name, std::vector<unsigned> numbers) {
        DebugRegisterGroup g{QLatin1String(name), {}};
        for (unsigned n : numbers) {
            DebugRegister r;
            r.address = n;
            r.name = nameOf ? nameOf(n) : QString::number(n);
            unsigned mask = 0;
            if (hasRegister(e, n, r.access, r.fields, mask))
                g.registers.push_back(std::move(r));
        }
        if (!g.registers.empty())
            set.push_back(std::move(g));
    };
    const unsigned singles = 2 * e.addressComparatorPairs;
    group("ETM Trace", {0, 1, 2, 3, 4, 5});
    std::vector<unsigned> traceEnable;
    if (e.addressComparatorPairs)
        traceEnable = {6, 7};
    traceEnable.push_back(8);
    traceEnable.push_back(9);
    group("TraceEnable", traceEnable);
    if (e.fifoFullLogic) {
        std::vector<unsigned> ff;
        // hasRegister() asks just for the FIFOFULL logic here, so the need for comparators or
        // decoders to choose from is checked in this place. Register 11, the level, is listed
        // either way.
        if (e.addressComparatorPairs || e.memoryMapDecoders)
            ff.push_back(10);
        ff.push_back(11);
        group("FIFOFULL", ff);
    }
    if (e.dataTrace)
        group("ViewData", {12, 13, 14, 15});
    std::vector<unsigned> list;
    // Puts each comparator's value beside its access type: 16, 32, 17, 33 and so on. The cap of 16
    // keeps 16 + i from reaching the access type block at 32.
    for (unsigned i = 0; i < singles && i < 16; ++i) {
        list.push_back(16 + i);
        list.push_back(32 + i);
    }
    group("Address Comparators", list);
    list.clear();
    // Steps through the even indexes that hasRegister() accepts and keeps the two registers of one
    // comparator together: two comparators give 48, 64, 50, 66.
    for (unsigned i = 0; i < 2 * e.dataValueComparators && i < 16; i += 2) {
        list.push_back(48 + i);
        list.push_back(64 + i);
    }
    group("Data Value Comparators", list);
    list.clear();
    // The outer loop runs over counters, so the four registers of one counter stay together: 80,
    // 84, 88, 92, then 81, 85, 89, 93.
    for (unsigned i = 0; i < e.counters && i < 4; ++i)
        for (unsigned base : {80u, 84u, 88u, 92u})
            list.push_back(base + i);
    group("Counters", list);
    if (e.sequencer)
        group("Sequencer", {96, 97, 98, 99, 100, 101, 103});
    // All four outputs are named and hasRegister() drops those beyond the count; with two outputs,
    // 104 and 105 remain.
    if (e.externalOutputs)
        group("External Output", {104, 105, 106, 107});
    list.clear();
    for (unsigned i = 0; i < e.contextIDComparators && i < 3; ++i)
        list.push_back(108 + i);
    group("Context ID comparators", list);
    // The version checks let a whole group be skipped, and hasRegister() still filters inside it.
    // At 2.0 just 120 and 121 remain here, since the others need 3.1 or later.
    if (from(e, ETMFeatures::V2_0))
        group("Other ETM Trace", {120, 121, 122, 123, 124, 125, 128});
    if (from(e, ETMFeatures::V3_2))
        group("ETM Management", {192, 193, 194, 197, 960, 1000, 1001, 1004, 1005, 1006, 1010, 1011});
    return set;
}

// Needs no features: the list is the same for every ETB. Number 4 is left out, so the numbers are
// not consecutive and must not be derived from the position in the list.
DebugRegisterGroup ETMRegisters::etbRegisters()
{
    return {QStringLiteral("ETB"),
            {reg(0, "Identification", ReadOnly), reg(1, "RAM Depth", ReadOnly), reg(2, "RAM Width", ReadOnly),
             reg(3, "Status", ReadOnly, {bit("Full", 0), bit("Triggered", 1), bit("AcqComp", 2), bit("DFEmpty", 3)}),
             reg(5, "RAM Read Pointer"), reg(6, "RAM Write Pointer"), reg(7, "RAM Trigger Counter"),
             reg(8, "Control", ReadWrite, {bit("TraceCaptEn", 0), bit("Demux", 1), bit("SoftwareCntl", 2)})}};
}

// ---- the written ETM registers ----------------------------------------------------------------

ETMWrittenRegisters::ETMWrittenRegisters()
{
    set(0, 0x800);
    set(8, 0x6F);
    set(9, 0x1000000);
}

// Records the value and marks the register as written; a number outside the table is ignored. The
// constructor goes through here for three starting values: 0x800 in register 0 sets the ETM port
// select (bit 11), 0x6F in register 8 is the always-true event, and 0x1000000 in register 9 sets
// "Exclude not include" (bit 24) with nothing selected to exclude.
void ETMWrittenRegisters::set(unsigned n, unsigned value)
{
    if (n >= ETMRegisters::kRegisterCount)
        return;
    m_written[n] = true;
    m_values[n] = value;
}

// Drops just the flag and leaves the old value in m_values, so a value counts as meaningful only
// while its flag is set.
void ETMWrittenRegisters::clear(unsigned n)
{
    if (n < ETMRegisters::kRegisterCount)
        m_written[n] = false;
}

// Writes one child element per written register, in ascending order, into an element the caller
// supplies. The document is needed to create the children.
void ETMWrittenRegisters::save(QDomDocument &document, QDomElement &element) const
{
    for (unsigned n = 0; n < ETMRegisters::kRegisterCount; ++n) {
        if (!m_written[n])
            continue;
        QDomElement e = document.createElement(QStringLiteral("ETMRegister"));
        // Both attributes are hexadecimal without a prefix, and load() must parse them in the same
        // base. Register 16 is saved as "10", and the starting value of register 9 as "1000000".
        e.setAttribute(QStringLiteral("number"), QString::number(n, 16));
        e.setAttribute(QStringLiteral("value"), QString::number(m_values[n], 16));
        element.appendChild(e);
    }
}

// Applies the saved registers on top of what is already held: nothing is cleared first, so a
// register the element does not mention keeps its value and flag, the constructor's three
// included. If a number occurs twice, the later element wins.
void ETMWrittenRegisters::load(const QDomElement &element)
{
    // Every child element is taken as a register, whatever its tag name, so the element passed in
    // should hold nothing else.
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        bool ok = false;
        unsigned n = e.attribute(QStringLiteral("number")).toUInt(&ok, 16);
        if (!ok)
            n = 0;
        if (n >= ETMRegisters::kRegisterCount)
            continue;
        ok = false;
        const unsigned v = e.attribute(QStringLiteral("value")).toUInt(&ok, 16);
        set(n, ok ? v : 0);
    }
}
