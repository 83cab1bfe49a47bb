/*
 * Identifies an ARM Embedded Trace Macrocell, hands out its address comparators as tracepoints and
 * programs its registers. powerETM must run first: it reads the version and the configuration
 * words from which the limits and capability answers come. Tracepoints and callers then change
 * registers in a cache (registerValue, with registerWritten marking the valid slots) that does not
 * touch the hardware. startETM copies the marked registers to the ETM in one go, and stopETM halts
 * it again. readFromETM and writeToETM go past the cache straight to the device.
 */
#include "arm/target/ARMETMInterface.h"

#include "arm/target/DebuggerBreakpointFailure.h"
#include "foundation/HException.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// getTracepointName and getRegisterName of an integration register share this buffer.
char nameBuffer[64];

constexpr unsigned kControlPowerDown = 0x1;
// While this bit is set the ETM is held for programming and does not trace; clearing it at the end
// of startETM is what sets tracing going.
constexpr unsigned kControlProgramming = 0x400;
constexpr unsigned kStatusProgramming = 0x2;
// ETMCR data-trace controls probed on v3.3 and later: MonitorCPRT, data access, suppress data,
// filter CPRT, data-only mode.
constexpr unsigned kDataTraceControls = 0x1C000E;
constexpr unsigned kCoreSightUnlock = 0xC5ACCE55;
// The comparators that exist in the register map: values at 16 to 31, access types at 32 to 47.
constexpr unsigned kMaxComparators = 16;

unsigned bits(unsigned value, unsigned high, unsigned low)
{
    // The field must be narrower than 32 bits, because a shift by 32 is undefined. With high 11
    // and low 4, the value 0x230 is shifted to 0x23 and masked with 0xFF, giving 0x23.
    return (value >> low) & ((1u << (high - low + 1)) - 1);
}

} // namespace

ARMETMInterface::ARMETMInterface() = default;

ARMETMInterface::~ARMETMInterface()
{
    // The list owns its tracepoints. Destruction frees them without clearing any event bits and
    // without accessing the ETM.
    qDeleteAll(tracepoints);
}

unsigned ARMETMInterface::readFromETM(unsigned reg)
{
    unsigned value = 0;
    accessETMRegister(true, reg, value);
    return value;
}

void ARMETMInterface::writeToETM(unsigned reg, unsigned value)
{
    accessETMRegister(false, reg, value);
}

int ARMETMInterface::getNumTracepoints()
{
    // Each comparator pair counts three times: as two single comparators and as one range.
    return int(3 * addressComparatorPairs);
}

const char *ARMETMInterface::getTracepointName(unsigned n)
{
    // Single comparators come first, then ranges. With 4 pairs, n from 0 to 7 names single
    // comparators 1 to 8, and n = 8 gives "Address range comparator 1". The text lasts only until
    // the shared buffer is written again.
    if (n < 2 * addressComparatorPairs)
        std::snprintf(nameBuffer, sizeof nameBuffer, "Single address comparator %d", int(n + 1));
    else
        std::snprintf(nameBuffer, sizeof nameBuffer, "Address range comparator %d",
                      int(n - 2 * addressComparatorPairs + 1));
    return nameBuffer;
}

// ---- identification ------------------------------------------------------------------------

void ARMETMInterface::powerETM(bool on)
{
    unsigned control = readFromETM(Control);
    if (on)
        control &= ~kControlPowerDown;
    else
        control |= kControlPowerDown;
    writeToETM(Control, control);
    // Forgets the cached writes, so that settings made before the power change are neither
    // replayed by startETM nor returned by readETMRegister.
    registerWritten.reset();
    if (!on)
        return;

    // The probes below change these flags only for the versions they apply to, so the defaults
    // must be restored on each power-up.
    isETMv3 = false;
    allRegistersReadable = false;
    dataTraceSupported = true;
    syncFrequencyFixed = false;
    configurationCode = readFromETM(ConfigurationCode);
    // Bit 31 tells whether an ETM ID register exists. If so, the version comes from its bits 11 to
    // 4, and values not listed count as v3.4. Otherwise the version is in bits 30 to 28 of the
    // configuration code itself.
    if (configurationCode & 0x80000000u) {
        configurationCodeExtension = readFromETM(ConfigurationCodeExtension);
        switch (bits(readFromETM(ETMID), 11, 4)) {
        case 0x10: etmVersion = V2_0; break;
        case 0x11: etmVersion = V2_1; break;
        case 0x20: etmVersion = V3_0; break;
        case 0x21: etmVersion = V3_1; break;
        case 0x22: etmVersion = V3_2; break;
        case 0x23: etmVersion = V3_3; break;
        default: etmVersion = V3_4; break;
        }
    } else {
        configurationCodeExtension = 0;
        switch (bits(configurationCode, 30, 28)) {
        case 0: etmVersion = V1_0; break;
        case 1: etmVersion = V1_1; break;
        case 2:
        case 4: etmVersion = V1_2; break;
        default: etmVersion = V1_3; break;
        }
    }
    // The comparisons from here on rely on the version enumerators ascending in release order.
    systemConfiguration = etmVersion >= V1_2 ? readFromETM(SystemConfiguration) : 0;

    if (etmVersion >= V3_0)
        isETMv3 = true;
    if (etmVersion >= V3_1)
        allRegistersReadable = configurationCodeExtension & 0x800;
    if (etmVersion >= V3_2)
        writeETMRegister(LockAccess, kCoreSightUnlock);
    if (etmVersion >= V3_3) {
        // Finds out by experiment whether data tracing exists: sets the control bits and reads
        // them back. If none sticks, there is no data trace; if at least one does, the mask
        // 0xFFE3FFF1, the complement of kDataTraceControls, switches them off again. This uses
        // direct access because the cache would just return what was written.
        writeToETM(Control, control | kDataTraceControls);
        const unsigned readBack = readFromETM(Control);
        if (!(readBack & kDataTraceControls))
            dataTraceSupported = false;
        else
            writeToETM(Control, readBack & 0xFFE3FFF1);
    }
    if (etmVersion >= V3_4) {
        // The same kind of probe: a fixed frequency register ignores the all-ones write and still
        // reads 0x400. The earlier value is put back afterwards.
        const unsigned saved = readFromETM(SynchronizationFrequency);
        writeToETM(SynchronizationFrequency, 0xFFFFFFFF);
        syncFrequencyFixed = readFromETM(SynchronizationFrequency) == 0x400;
        writeToETM(SynchronizationFrequency, saved);
    }
    addressComparatorPairs = bits(configurationCode, 3, 0);
    dataComparatorCount = bits(configurationCode, 7, 4);
}

// ---- start and stop --------------------------------------------------------------------------

void ARMETMInterface::enterProgrammingMode()
{
    // Sets the bit by read-modify-write on the device, so the other control settings stay as they
    // are while the ETM halts.
    writeToETM(Control, readFromETM(Control) | kControlProgramming);
    // A dead or unpowered ETM never sets the bit: a bounded wait keeps the caller responsive.
    for (int i = 0; i < kProgrammingBitPolls; ++i)
        if (readFromETM(Status) & kStatusProgramming)
            return;
    throw HException("ETM programming bit timeout");
}

void ARMETMInterface::startETM()
{
    enterProgrammingMode();
    // Control is left out of the loop and written last, since its write clears the programming bit
    // and starts the trace; the other registers must be in place by then. Registers never written
    // through the cache keep their hardware values.
    for (unsigned reg = 1; reg < kRegisterCount; ++reg)
        if (registerWritten[reg])
            writeToETM(reg, registerValue[reg]);
    writeToETM(Control, registerValue[Control] & ~(kControlPowerDown | kControlProgramming));
}

void ARMETMInterface::stopETM()
{
    enterProgrammingMode();
}

// ---- the register cache ----------------------------------------------------------------------

bool ARMETMInterface::canReadRegister(unsigned reg) const
{
    if (allRegistersReadable)
        return true;
    switch (reg) {
    // Readable on every version: control, configuration code, status, system configuration, the
    // four counter values, the sequencer state, the ETM ID and the configuration code extension.
    case 0: case 1: case 4: case 5: case 92: case 93: case 94: case 95: case 103: case 121: case 122:
        return true;
    default:
        return false;
    }
}

bool ARMETMInterface::readETMRegister(unsigned reg, unsigned &value)
{
    if (reg >= kRegisterCount)
        return false;
    // A cached write takes precedence, so a register the hardware cannot read back still returns
    // its pending value. On a false return, value is left unchanged.
    if (registerWritten[reg]) {
        value = registerValue[reg];
        return true;
    }
    if (!canReadRegister(reg))
        return false;
    value = readFromETM(reg);
    return true;
}

void ARMETMInterface::writeETMRegister(unsigned reg, unsigned value)
{
    if (reg >= kRegisterCount)
        return;
    registerValue[reg] = value;
    registerWritten[reg] = true;
}

void ARMETMInterface::setETMRegisterBit(unsigned reg, unsigned bit)
{
    // A register that is neither cached nor readable counts as 0. Setting bit 3 and then bit 5 of
    // such a register leaves 0x28 in the cache, because the second call finds the first one's
    // value. The bit must be below 32.
    unsigned value = 0;
    if (!readETMRegister(reg, value))
        value = 0;
    writeETMRegister(reg, value | (1u << bit));
}

void ARMETMInterface::clearETMRegisterBit(unsigned reg, unsigned bit)
{
    unsigned value = 0;
    if (!readETMRegister(reg, value))
        value = 0;
    writeETMRegister(reg, value & ~(1u << bit));
}

void ARMETMInterface::clearWrittenETMRegister(unsigned reg)
{
    // The next read goes to the hardware again if the register is readable, and startETM no longer
    // writes it.
    if (reg < kRegisterCount)
        registerWritten[reg] = false;
}

// ---- comparators and tracepoints ------------------------------------------------------------

unsigned ARMETMInterface::getSingleAddressComparator()
{
    // Only finds a free index; addTracepoint marks it as allocated. The cap keeps the index within
    // the 16 comparator registers.
    const unsigned n = std::min(2 * addressComparatorPairs, kMaxComparators);
    for (unsigned i = 0; i < n; ++i)
        if (!(allocatedComparators & (1u << i)))
            return i;
    throw DebuggerBreakpointFailure("Not enough single address comparators.");
}

unsigned ARMETMInterface::getAddressRangeComparator()
{
    const unsigned n = std::min(2 * addressComparatorPairs, kMaxComparators);
    // A range needs both halves of an even/odd pair. If only comparator 0 is taken, the test with
    // 3u << 0 fails and the result is 2, although comparator 1 is free.
    for (unsigned i = 0; i + 1 < n; i += 2)
        if (!(allocatedComparators & (3u << i)))
            return i;
    throw DebuggerBreakpointFailure("Not enough address range comparators.");
}

bool ARMETMInterface::isRange(unsigned size, unsigned flags)
{
    // Accesses of up to 4 bytes fit a single comparator through the size field of its access type.
    // Start and stop points use a single comparator whatever their size.
    return size > 4 && !(flags & (TraceStartPoint | TraceStopPoint));
}

bool ARMETMInterface::eventBit(unsigned flags, bool range, unsigned i, unsigned &reg, unsigned &bit)
{
    // addTracepoint and removeTracepoint both use this mapping, so the bit cleared is the bit that
    // was set. The first matching flag group wins, and start wins over stop. Ranges are numbered
    // by pair: a view-data exclude range at i = 4 uses bit 4 / 2 + 8 = 10 of ViewDataControl3,
    // while a single exclude at i = 3 uses bit 19 of ViewDataControl1.
    if (flags & (TraceStartPoint | TraceStopPoint)) {
        reg = TraceStartStop;
        bit = (flags & TraceStartPoint) ? i : i + 16;
    } else if (flags & TraceEnableInclude) {
        reg = range ? TraceEnableControl1 : TraceEnableControl2;
        bit = range ? i / 2 : i;
    } else if (flags & (ViewDataInclude | ViewDataExclude)) {
        const bool exclude = !(flags & ViewDataInclude);
        if (range) {
            reg = ViewDataControl3;
            bit = exclude ? i / 2 + 8 : i / 2;
        } else {
            reg = ViewDataControl1;
            bit = exclude ? i + 16 : i;
        }
    } else if (flags & FIFOFULLInclude) {
        // The region register selects range comparators; a single comparator sets the bit of
        // its own index, as it always has.
        reg = FIFOFULLRegion;
        bit = range ? i / 2 : i;
    } else {
        return false;
    }
    return true;
}

ARMTracepoint *ARMETMInterface::addTracepoint(unsigned address, unsigned size, unsigned dataValue,
                                              unsigned dataMask, int count, unsigned flags)
{
    // Address access type: access type [2:0], size [4:3], data value comparison [6:5].
    unsigned type;
    if (flags & TraceInstruction) {
        type = (flags & TraceARMInstruction) ? 0x19 : 0x09;
    } else {
        const bool read = flags & TraceDataRead, write = flags & TraceDataWrite;
        // A word read gives 5 + 0x18 = 0x1D, and with a data comparison 0x3D. Sizes other than 2
        // and 4 leave the size field at 0. A mask of all ones ignores every data bit, so it means
        // no comparison.
        type = read && write ? 4 : read ? 5 : 6;
        if (size == 2)
            type += 0x8;
        else if (size == 4)
            type += 0x18;
        if (dataMask != 0xFFFFFFFF)
            type += 0x20;
    }

    const bool range = isRange(size, flags);
    unsigned i = 0;
    if (!range && dataMask == 0xFFFFFFFF) {
        i = getSingleAddressComparator();
    } else if (!range) {
        // Data value comparator k belongs to address comparator 2k.
        const unsigned n = std::min({2 * dataComparatorCount, 2 * addressComparatorPairs, kMaxComparators});
        bool found = false;
        // Just the even comparators have a data comparator. With 2 data comparators and 4 pairs, n
        // is 4 and the candidates are 0 and 2.
        for (i = 0; i < n; i += 2)
            if (!(allocatedComparators & (1u << i))) {
                found = true;
                break;
            }
        if (!found)
            throw DebuggerBreakpointFailure("Not enough address range comparators.");
        // The data registers are spaced two apart, so the even address index i serves directly as
        // the offset.
        writeETMRegister(DataComparatorValue + i, dataValue);
        writeETMRegister(DataComparatorMask + i, dataMask);
    } else {
        i = getAddressRangeComparator();
    }

    if (range) {
        // Allocation starts after the searches that can throw, so running out of comparators
        // leaves the cache and the allocation mask unchanged.
        allocatedComparators |= 3u << i;
        writeETMRegister(AddressComparatorValue + i, address);
        writeETMRegister(AddressAccessType + i, type);
        // The second comparator holds the first address past the range: 0x8000 with size 0x100
        // ends at 0x8100.
        writeETMRegister(AddressComparatorValue + i + 1, address + size);
        writeETMRegister(AddressAccessType + i + 1, type);
    } else {
        allocatedComparators |= 1u << i;
        writeETMRegister(AddressComparatorValue + i, address);
        writeETMRegister(AddressAccessType + i, type);
    }

    unsigned reg = 0, bit = 0;
    if (eventBit(flags, range, i, reg, bit)) {
        setETMRegisterBit(reg, bit);
        // The start/stop resource affects TraceEnable only when bit 25 of TraceEnableControl1 is
        // set.
        if (reg == TraceStartStop)
            setETMRegisterBit(TraceEnableControl1, 25);
    }

    // The interface keeps ownership; the returned pointer is valid until removeTracepoint,
    // clearTrace or the destructor deletes it.
    auto *tracepoint = new ARMTracepoint(address, size, dataValue, dataMask, count, flags);
    tracepoint->comparatorIndex = i;
    tracepoints.append(tracepoint);
    return tracepoint;
}

void ARMETMInterface::removeTracepoint(ARMTracepoint *tracepoint)
{
    // Compares pointers only, so null or a tracepoint of another interface is ignored without
    // being dereferenced.
    if (!tracepoints.contains(tracepoint))
        return;
    const unsigned i = tracepoint->comparatorIndex;
    const unsigned flags = tracepoint->m_flags;
    const bool range = isRange(tracepoint->getSize(), flags);
    unsigned reg = 0, bit = 0;
    if (eventBit(flags, range, i, reg, bit))
        clearETMRegisterBit(reg, bit);
    // Gives back one or two comparators, as isRange decided when the tracepoint was added. Their
    // address and access type values stay in the cache.
    allocatedComparators &= ~((range ? 3u : 1u) << i);
    tracepoints.removeOne(tracepoint);
    delete tracepoint;
}

void ARMETMInterface::clearTrace()
{
    // Goes through removeTracepoint instead of just deleting, so that each tracepoint's event bit
    // is cleared too.
    while (!tracepoints.isEmpty())
        removeTracepoint(tracepoints.first());
    tracepoints.clear();
    allocatedComparators = 0;
}

// ---- texts and capabilities -------------------------------------------------------------------

const char *ARMETMInterface::getETMVersionString() const
{
    // Indexed by the version enumerator, so the order here must match the enum.
    static const char *const names[] = {"v1.0", "v1.1", "v1.2", "v1.3", "v2.0", "v2.1",
                                        "v3.0", "v3.1", "v3.2", "v3.3", "v3.4"};
    if (etmVersion < 0 || etmVersion > V3_4)
        return "unknown";
    return names[etmVersion];
}

namespace {

// The display names of registers 0 to 1023 ("Unknown" where the map has none), built once.
std::vector<std::string> buildRegisterNames()
{
    std::vector<std::string> names(ARMETMInterface::kRegisterCount, "Unknown");
    auto list = [&](unsigned first, std::initializer_list<const char *> texts) {
        for (const char *text : texts)
            names[first++] = text;
    };
    // A family "<stem>1" .. "<stem><count>" at first, first + step, ...
    auto family = [&](unsigned first, unsigned count, unsigned step, const char *stem, unsigned from = 1) {
        // The suffix is k + from: "Peripheral ID" at 1012 with from = 4 gives ID4 to ID7. With
        // step 2, as for the data comparators from 48, the odd slots in between stay "Unknown".
        for (unsigned k = 0; k < count; ++k)
            names[first + k * step] = stem + std::to_string(k + from);
    };
    list(0, {"ETM Control", "ETM Configuration Code", "Trigger Event", "ASIC Control", "ETM Status",
             "System Configuration", "Trace Start/Stop Resource Control", "TraceEnable Control 2",
             "TraceEnable Event", "TraceEnable Control 1", "FIFOFULL Region", "FIFOFULL Level", "ViewData Event",
             "ViewData Control 1", "ViewData Control 2", "ViewData Control 3"});
    family(16, 16, 1, "Address Comparator Value ");
    family(32, 16, 1, "Address Access Type ");
    family(48, 8, 2, "Data Comparator Value ");
    family(64, 8, 2, "Data Comparator Mask ");
    family(80, 4, 1, "Counter Reload Value ");
    family(84, 4, 1, "Counter Enable ");
    family(88, 4, 1, "Counter Reload Event ");
    family(92, 4, 1, "Counter Value ");
    list(96, {"Sequencer State 1 To State 2 Transition Event", "Sequencer State 2 To State 1 Transition Event",
              "Sequencer State 2 To State 3 Transition Event", "Sequencer State 3 To State 1 Transition Event",
              "Sequencer State 3 To State 2 Transition Event", "Sequencer State 1 To State 3 Transition Event"});
    list(103, {"Current Sequencer State"});
    family(104, 4, 1, "External Output Event ");
    family(108, 3, 1, "Context ID Comparator Value ");
    list(111, {"Context ID Comparator Mask"});
    family(112, 8, 1, "Implementation Specific Register ", 0);
    list(120, {"Synchronization Frequency", "ETM ID", "Configuration Code Extension",
               "Extended External Input Selection", "Trace Start/Stop EmbeddedICE Control",
               "EmbeddedICE Behaviour Control"});
    list(128, {"CoreSight Trace ID"});
    list(192, {"OS Lock Access", "OS Lock Status", "OS Save Restore"});
    list(197, {"Power-Down Status"});
    list(960, {"Integration Mode Control"});
    list(1000, {"Claim Tag Set", "Claim Tag Clear"});
    list(1004, {"Lock Access", "Lock Status", "Authentication Status"});
    list(1010, {"Device Configuration", "Device Type"});
    family(1012, 4, 1, "Peripheral ID", 4);
    family(1016, 4, 1, "Peripheral ID", 0);
    family(1020, 4, 1, "Component ID", 0);
    return names;
}

} // namespace

const char *ARMETMInterface::getRegisterName(unsigned reg)
{
    // These names are formatted into the shared buffer and last only until its next use; the
    // table's strings below stay valid until the program ends.
    if (reg >= 896 && reg <= 959) {
        std::snprintf(nameBuffer, sizeof nameBuffer, "Integration Register %d", int(reg - 896));
        return nameBuffer;
    }
    static const std::vector<std::string> names = buildRegisterNames();
    return reg < kRegisterCount ? names[reg].c_str() : "Unknown";
}

// The counts are capped at the architecture's limits, as the fields can hold more: 4 bits reach 15
// where at most 8 pairs exist.
unsigned ARMETMInterface::numAddressComparatorPairs() const { return std::min(bits(configurationCode, 3, 0), 8u); }
unsigned ARMETMInterface::numDataValueComparators() const { return std::min(bits(configurationCode, 7, 4), 8u); }
unsigned ARMETMInterface::numMemoryMapDecoders() const { return std::min(bits(configurationCode, 12, 8), 16u); }
unsigned ARMETMInterface::numCounters() const { return std::min(bits(configurationCode, 15, 13), 4u); }
bool ARMETMInterface::sequencerPresent() const { return bits(configurationCode, 16, 16); }
unsigned ARMETMInterface::numExternalInputs() const { return std::min(bits(configurationCode, 19, 17), 4u); }
unsigned ARMETMInterface::numExternalOutputs() const { return std::min(bits(configurationCode, 22, 20), 4u); }

bool ARMETMInterface::FIFOFULLLogicPresent() const
{
    const bool present = bits(configurationCode, 23, 23);
    // From v1.3 on, the system configuration must confirm the logic with its bit 8; earlier
    // versions rely on the configuration code alone.
    return etmVersion >= V1_3 ? present && bits(systemConfiguration, 8, 8) : present;
}

unsigned ARMETMInterface::numContextIDComparators() const
{
    // Bits 24 to 27 have this meaning only when bit 31 is set, hence the same test in the next two
    // methods.
    return (configurationCode & 0x80000000u) ? bits(configurationCode, 25, 24) : 0;
}

bool ARMETMInterface::traceStartStopBlockPresent() const
{
    return (configurationCode & 0x80000000u) && bits(configurationCode, 26, 26);
}

bool ARMETMInterface::coprocessorAndMemoryMappedAccessSupported() const
{
    return (configurationCode & 0x80000000u) && bits(configurationCode, 27, 27);
}

unsigned ARMETMInterface::numInstrumentationResources() const
{
    // powerETM sets the extension word to 0 on an ETM without an ID register, so the answers taken
    // from it are then 0 or false.
    return std::min(bits(configurationCodeExtension, 15, 13), 4u);
}

unsigned ARMETMInterface::numEmbeddedICEModuleWatchpointComparators() const
{
    return std::min(bits(configurationCodeExtension, 19, 16), 8u);
}

unsigned ARMETMInterface::numExternalInputSelectors() const
{
    return std::min(bits(configurationCodeExtension, 2, 0), 4u);
}

bool ARMETMInterface::halfRateClockingSupported() const { return bits(systemConfiguration, 3, 3); }

bool ARMETMInterface::embeddedICEBehaviourControlRegisterImplemented() const
{
    return bits(configurationCodeExtension, 21, 21);
}

unsigned ARMETMInterface::getMaximumPortSize() const
{
    // powerETM does not read the system configuration before v1.2, so the size is unknown and 0 is
    // returned, as for reserved codes.
    if (etmVersion <= V1_1)
        return 0;
    unsigned code = bits(systemConfiguration, 2, 0);
    // From v3.0 on, bit 9 extends the code to four bits: bit 9 set with low bits 001 makes code 9,
    // a 2-bit port.
    if (etmVersion >= V3_0)
        code |= bits(systemConfiguration, 9, 9) << 3;
    switch (code) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 16;
    case 3: return 24;
    case 4: return 32;
    case 5: return 48;
    case 6: return 64;
    case 8: return 1;
    case 9: return 2;
    default: return 0;
    }
}
