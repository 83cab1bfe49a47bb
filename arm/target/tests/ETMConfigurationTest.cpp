// The ETM's identification, capability queries, register cache and tracepoints, over the
// emulated ETM registers.
#include "arm/target/ARMETMInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "foundation/HException.h"
#include "tests/emulated/EmulatedEtm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the real ETM logic with only its register access redirected. The emulated registers are
// public so that a test can preset the hardware before power-up and later compare it with what the
// cache reports.
class TestETM : public ARMETMInterface
{
public:
    // The value is an output when reading and an input when writing.
    void accessETMRegister(bool read, unsigned reg, unsigned &value) override
    {
        if (read)
            value = etm.read(reg);
        else
            etm.write(reg, value);
    }
    EmulatedEtmRegisters etm;
};

// An ETM with an ID register: configuration code bit 31, ETM ID bits [11:4] = id.
void identify(TestETM &t, unsigned configuration, unsigned id, unsigned extension = 0, unsigned system = 0)
{
    // The registers must be filled before powerETM, because power-up reads them to identify the
    // ETM and to decide what to probe.
    t.etm.values[1] = configuration;
    // An id of 0x24 gives 0x41000240, which the version test expects to be v3.4.
    t.etm.values[121] = 0x41000000 | (id << 4);
    t.etm.values[122] = extension;
    t.etm.values[5] = system;
    t.powerETM(true);
}

TEST(ETMConfiguration, VersionFromTheIdOrTheConfigurationCode)
{
    struct Case
    {
        unsigned configuration, id;
        const char *version;
        bool v3;
    };
    // With bit 31 clear, bits 30 to 28 of the configuration code select the version, and several
    // codes share one: 2 and 4 are both v1.2. With bit 31 set the ID register decides, where 0x12
    // counts as v3.4 just like 0x24.
    const Case cases[] = {
        {0x00000000, 0, "v1.0", false}, {0x10000000, 0, "v1.1", false}, {0x20000000, 0, "v1.2", false},
        {0x40000000, 0, "v1.2", false}, {0x30000000, 0, "v1.3", false}, {0x50000000, 0, "v1.3", false},
        {0x60000000, 0, "v1.3", false}, {0x70000000, 0, "v1.3", false}, {0x80000000, 0x10, "v2.0", false},
        {0x80000000, 0x11, "v2.1", false}, {0x80000000, 0x20, "v3.0", true}, {0x80000000, 0x21, "v3.1", true},
        {0x80000000, 0x22, "v3.2", true}, {0x80000000, 0x23, "v3.3", true}, {0x80000000, 0x12, "v3.4", true},
        {0x80000000, 0x24, "v3.4", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        TestETM t;
        // A system configuration of 7 makes a register that was read distinguishable from the 0
        // reported when the version has none.
        identify(t, c.configuration, c.id, 0, 0x7);
        EXPECT_STREQ(t.getETMVersionString(), c.version);
        EXPECT_EQ(t.etmIsV3(), c.v3);
        // The system configuration exists from v1.2 on.
        const bool hasSystem = !(c.configuration == 0 || c.configuration == 0x10000000);
        EXPECT_EQ(t.etmSystemConfiguration(), hasSystem ? 7u : 0u);
        EXPECT_EQ(t.etmConfigurationCodeExtension(), 0u);
    }
}

TEST(ETMConfiguration, PowerUpProbesWhatTheVersionHas)
{
    // v3.1: all registers readable only with extension bit 11.
    TestETM a;
    // 0x800 is bit 11 of the configuration code extension. The second ETM differs only in lacking
    // it.
    identify(a, 0x80000000, 0x21, 0x800);
    EXPECT_TRUE(a.etmAllRegistersReadable());
    EXPECT_FALSE(a.hasWrittenETMRegister(1004));
    TestETM b;
    identify(b, 0x80000000, 0x21, 0);
    EXPECT_FALSE(b.etmAllRegistersReadable());

    // v3.2: the CoreSight unlock value waits in the cache for startETM.
    TestETM c;
    identify(c, 0x80000000, 0x22);
    unsigned v = 0;
    EXPECT_TRUE(c.hasWrittenETMRegister(1004));
    EXPECT_TRUE(c.readETMRegister(1004, v));
    EXPECT_EQ(v, 0xC5ACCE55u);

    // v3.3: the data-trace controls are probed and cleared again; an ETM where none sticks has
    // no data trace.
    TestETM d;
    d.etm.values[0] = 0x1; // powered down
    identify(d, 0x80000000, 0x23);
    EXPECT_TRUE(d.etmDataTraceSupported());
    // The mask joins the power-down bit 0 with 0x1C000E, the control bits used by the data-trace
    // probe.
    EXPECT_EQ(d.etm.values[0] & 0x1C000F, 0u) << "powered up, the probe bits cleared";
    TestETM e;
    // Makes the probe bits read back as 0 whatever is written, which is how an ETM without data
    // trace looks to the probe.
    e.etm.controlReadAsZero = 0x1C000E;
    identify(e, 0x80000000, 0x23);
    EXPECT_FALSE(e.etmDataTraceSupported());

    // v3.4: the synchronisation frequency is probed and the saved value written back.
    TestETM f;
    // A non-zero starting value is needed to show that the probe restores the register and does
    // not leave its own value behind.
    f.etm.values[120] = 0x800;
    identify(f, 0x80000000, 0x24);
    EXPECT_FALSE(f.etmSyncFrequencyFixed());
    EXPECT_EQ(f.etm.values[120], 0x800u);
    TestETM g;
    g.etm.fixedSyncFrequency = true;
    identify(g, 0x80000000, 0x24);
    EXPECT_TRUE(g.etmSyncFrequencyFixed());

    // Powering down sets bit 0 and forgets the cache.
    c.powerETM(false);
    EXPECT_EQ(c.etm.values[0] & 1, 1u);
    EXPECT_FALSE(c.hasWrittenETMRegister(1004));
}

TEST(ETMConfiguration, CapabilitiesFromTheConfiguration)
{
    TestETM t;
    // pairs 4, data 2, decoders 0x1F, counters 7 (4 at most), sequencer, inputs 5 (4), outputs
    // 3, FIFOFULL, context ID comparators 2, start/stop block, no coprocessor access.
    identify(t, 0x80000000 | (1u << 26) | (2u << 24) | (1u << 23) | (3u << 20) | (5u << 17) | (1u << 16) |
                    (7u << 13) | (0x1Fu << 8) | (2u << 4) | 4,
             0x24, (5u << 13) | (9u << 16) | 6 | (1u << 21), (1u << 8) | (1u << 3) | 0x4);
    EXPECT_EQ(t.numAddressComparatorPairs(), 4u);
    EXPECT_EQ(t.numDataValueComparators(), 2u);
    // Counts are limited to a maximum: the field holds 0x1F = 31 but 16 is reported. The same
    // happens below to counters (7 becomes 4), external inputs, instrumentation resources and
    // input selectors (5, 5 and 6 become 4), and watchpoint comparators (9 become 8).
    EXPECT_EQ(t.numMemoryMapDecoders(), 16u);
    EXPECT_EQ(t.numCounters(), 4u);
    EXPECT_TRUE(t.sequencerPresent());
    EXPECT_EQ(t.numExternalInputs(), 4u);
    EXPECT_EQ(t.numExternalOutputs(), 3u);
    EXPECT_TRUE(t.FIFOFULLLogicPresent());
    EXPECT_EQ(t.numContextIDComparators(), 2u);
    EXPECT_TRUE(t.traceStartStopBlockPresent());
    EXPECT_FALSE(t.coprocessorAndMemoryMappedAccessSupported());
    EXPECT_EQ(t.numInstrumentationResources(), 4u);
    EXPECT_EQ(t.numEmbeddedICEModuleWatchpointComparators(), 8u);
    EXPECT_EQ(t.numExternalInputSelectors(), 4u);
    EXPECT_TRUE(t.halfRateClockingSupported());
    EXPECT_TRUE(t.embeddedICEBehaviourControlRegisterImplemented());
    EXPECT_EQ(t.getMaximumPortSize(), 32u);
    // Four pairs can serve as 8 single addresses or 4 ranges, and both kinds are counted: 8 + 4 =
    // 12.
    EXPECT_EQ(t.getNumTracepoints(), 12);

    struct Port
    {
        unsigned system;
        unsigned bits;
    };
    // The port size code is bits 2 to 0 with bit 9 as its top bit, so 0x200 means code 8 (1 bit
    // wide) and 0x201 code 9 (2 bits). Codes without a known size, such as 7 and 0x202, give 0.
    const Port ports[] = {{0, 4}, {1, 8}, {2, 16}, {3, 24}, {4, 32}, {5, 48}, {6, 64}, {7, 0}, {0x200, 1},
                          {0x201, 2}, {0x202, 0}};
    for (const Port &p : ports) {
        TestETM u;
        identify(u, 0x80000000, 0x24, 0, p.system);
        EXPECT_EQ(u.getMaximumPortSize(), p.bits) << p.system;
    }
    // Before v3.0 bit 9 is not part of the code; v1.0 and v1.1 have no port size.
    TestETM w;
    // Dropping bit 9 from 0x201 leaves code 1, which is 8 bits wide; v3.x would report 2 for the
    // same register.
    identify(w, 0x80000000, 0x11, 0, 0x201);
    EXPECT_EQ(w.getMaximumPortSize(), 8u);
    TestETM x;
    x.etm.values[1] = 0x10000000;
    x.powerETM(true);
    EXPECT_EQ(x.getMaximumPortSize(), 0u);
    // Without the ID register, the FIFOFULL logic of v1.3 needs system configuration bit 8 too.
    TestETM y;
    // Configuration bit 23 alone claims the FIFOFULL logic, but the system configuration is left
    // at 0, so the capability is denied.
    y.etm.values[1] = 0x30000000 | (1u << 23);
    y.powerETM(true);
    EXPECT_FALSE(y.FIFOFULLLogicPresent());
    EXPECT_EQ(y.numContextIDComparators(), 0u);
}

TEST(ETMConfiguration, ComparatorsAreHandedOutLowestFirst)
{
    TestETM t;
    identify(t, 0x80000000 | 4, 0x24);
    for (unsigned i = 0; i < 8; ++i) {
        // Four bytes fit a single comparator, and the all-ones data mask leaves no data bit to
        // compare. Four pairs therefore allow eight of these, numbered 0 to 7.
        ARMTracepoint *p = t.addTracepoint(0x1000 + 4 * i, 4, 0, 0xFFFFFFFF, 0, 0x4 | 0x40000);
        EXPECT_EQ(p->comparatorIndex, i);
    }
    try {
        t.addTracepoint(0x2000, 4, 0, 0xFFFFFFFF, 0, 0x4 | 0x40000);
        FAIL() << "a ninth single comparator";
    } catch (const DebuggerBreakpointFailure &e) {
        EXPECT_EQ(e.message(), "Not enough single address comparators.");
    }
    // Free comparators 3 and 4: the range needs a free pair, so (2,3) and (4,5) are skipped.
    t.removeTracepoint(t.tracepointList()[3]);
    t.removeTracepoint(t.tracepointList()[3]); // the one of comparator 4 moved up
    // 0xE7 is 1110 0111 in binary: bits 3 and 4 are clear and the other six comparators remain
    // taken.
    EXPECT_EQ(t.allocatedComparatorMask(), 0xE7u);
    EXPECT_THROW(t.addTracepoint(0x3000, 64, 0, 0xFFFFFFFF, 0, 0x4 | 0x40000), DebuggerBreakpointFailure);
    // Once comparator 2 is free it completes the pair (2,3) with comparator 3, so the same range
    // request that just failed now succeeds.
    t.removeTracepoint(t.tracepointList()[2]); // comparator 2
    ARMTracepoint *range = t.addTracepoint(0x3000, 64, 0, 0xFFFFFFFF, 0, 0x4 | 0x40000);
    EXPECT_EQ(range->comparatorIndex, 2u);
    unsigned v = 0;
    // Register 16 + n holds the address of comparator n. A range stores its start in the even
    // comparator and its end in the odd one, here 0x3000 + 64 = 0x3040.
    ASSERT_TRUE(t.readETMRegister(16 + 2, v));
    EXPECT_EQ(v, 0x3000u);
    ASSERT_TRUE(t.readETMRegister(16 + 3, v));
    EXPECT_EQ(v, 0x3040u) << "the first address past the range";
    t.clearTrace();
    EXPECT_EQ(t.allocatedComparatorMask(), 0u);
    EXPECT_TRUE(t.tracepointList().isEmpty());

    // No comparators at all.
    TestETM none;
    // The low four bits of the configuration code give the number of pairs; with 0 there, both
    // single addresses and ranges are refused.
    identify(none, 0x80000000, 0x24);
    EXPECT_EQ(none.getNumTracepoints(), 0);
    EXPECT_THROW(none.addTracepoint(0, 4, 0, 0xFFFFFFFF, 0, 0x4), DebuggerBreakpointFailure);
    EXPECT_THROW(none.addTracepoint(0, 64, 0, 0xFFFFFFFF, 0, 0x4), DebuggerBreakpointFailure);
}

TEST(ETMConfiguration, DataValueTracepointsNeedADataComparator)
{
    TestETM t;
    // One data value comparator in bits 6 to 4 and four address pairs, so data comparators run out
    // long before address comparators do.
    identify(t, 0x80000000 | (1u << 4) | 4, 0x24);
    // Set mask bits are ignored in the comparison, so 0xFFFF0000 compares only the low halfword
    // with 0x1234.
    ARMTracepoint *p = t.addTracepoint(0x20000000, 2, 0x1234, 0xFFFF0000, 0, 0x8);
    EXPECT_EQ(p->comparatorIndex, 0u);
    unsigned v = 0;
    // For comparator 0, register 48 holds the data value, 64 the data mask and 32 the access type.
    ASSERT_TRUE(t.readETMRegister(48, v));
    EXPECT_EQ(v, 0x1234u);
    ASSERT_TRUE(t.readETMRegister(64, v));
    EXPECT_EQ(v, 0xFFFF0000u);
    ASSERT_TRUE(t.readETMRegister(32, v));
    EXPECT_EQ(v, 5u + 0x8 + 0x20) << "load, halfword, data value compared";
    try {
        // A mask of 0 asks for all 32 bits to be compared, which needs the data comparator already
        // in use.
        t.addTracepoint(0x20000010, 4, 1, 0, 0, 0x10);
        FAIL() << "a second data value";
    } catch (const DebuggerBreakpointFailure &e) {
        EXPECT_EQ(e.message(), "Not enough address range comparators.");
    }
    // Only bit 0 of the first tracepoint is set. A failed request must leave the mask alone, or
    // comparators would be lost with no tracepoint to release them.
    EXPECT_EQ(t.allocatedComparatorMask(), 1u) << "nothing allocated by the failure";
}

// Access types and event bits of a tracepoint, and what removing it leaves.
TEST(ETMConfiguration, TracepointRegisters)
{
    struct Case
    {
        const char *name;
        unsigned size, flags, dataMask;
        unsigned comparator; // expected
        unsigned accessType;
        unsigned reg, bit;
    };
    // A single comparator is selected by its index, a range by its pair number, so comparator 2
    // gives bit 2 or bit 1. Stop points and single excludes sit 16 bits higher (2 + 16 = 18),
    // range excludes 8 higher (1 + 8 = 9). The access type is 1 for instructions, 5 for loads, 6
    // for stores and 4 for both, plus 0x18 for a word or 8 for a halfword.
    const Case cases[] = {
        {"ARM instruction, TraceEnable single", 4, 0x4 | 0x20 | 0x40000, ~0u, 2, 0x19, 7, 2},
        {"Thumb instruction range, TraceEnable", 16, 0x4 | 0x40000, ~0u, 2, 0x09, 9, 1},
        {"start point on a region takes one comparator", 16, 0x4 | 0x10000, ~0u, 2, 0x09, 6, 2},
        {"stop point", 4, 0x4 | 0x20000, ~0u, 2, 0x09, 6, 18},
        {"ViewData include, word store", 4, 0x10 | 0x100000, ~0u, 2, 6 + 0x18, 13, 2},
        {"ViewData exclude on comparator 2", 4, 0x8 | 0x10 | 0x200000, ~0u, 2, 4 + 0x18, 13, 18},
        {"ViewData exclude on the range at 2 and 3", 32, 0x8 | 0x200000, ~0u, 2, 5, 15, 9},
        {"ViewData include range, byte", 32, 0x8 | 0x100000, ~0u, 2, 5, 15, 1},
        {"FIFOFULL range", 32, 0x4 | 0x400000, ~0u, 2, 0x09, 10, 1},
        {"FIFOFULL single", 2, 0x8 | 0x400000, ~0u, 2, 5 + 0x8, 10, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestETM t;
        identify(t, 0x80000000 | 4, 0x24);
        // Comparators 0 and 1 taken first, so the case's own lands at 2.
        ARMTracepoint *first = t.addTracepoint(0x100, 8, 0, ~0u, 0, 0x4);
        ARMTracepoint *p = t.addTracepoint(0x4000, c.size, 0, c.dataMask, 0, c.flags);
        EXPECT_EQ(p->comparatorIndex, c.comparator);
        unsigned v = 0;
        ASSERT_TRUE(t.readETMRegister(32 + c.comparator, v));
        EXPECT_EQ(v, c.accessType);
        ASSERT_TRUE(t.readETMRegister(c.reg, v));
        // The whole register is compared, not just one bit. That works because the first
        // tracepoint's flags, 0x4 alone, ask for no trace event.
        EXPECT_EQ(v, 1u << c.bit);
        // 0x30000 joins the start flag 0x10000 and the stop flag 0x20000.
        const bool startStop = c.flags & 0x30000;
        if (startStop) {
            ASSERT_TRUE(t.readETMRegister(9, v));
            EXPECT_EQ(v, 1u << 25);
        }
        const unsigned before = t.allocatedComparatorMask();
        t.removeTracepoint(p);
        ASSERT_TRUE(t.readETMRegister(c.reg, v));
        EXPECT_EQ(v, 0u) << "the event bit cleared";
        // The difference of the two masks is what the removal released: 0xC for a range on
        // comparators 2 and 3, 0x4 for a single one. A start or stop point takes one comparator
        // even when its size is above 4.
        EXPECT_EQ(before & ~t.allocatedComparatorMask(), (c.size > 4 && !startStop) ? 0xCu : 0x4u);
        if (startStop) {
            ASSERT_TRUE(t.readETMRegister(9, v));
            EXPECT_EQ(v, 1u << 25) << "trace start/stop enable stays";
        }
        ASSERT_TRUE(t.readETMRegister(16 + c.comparator, v));
        EXPECT_EQ(v, 0x4000u) << "the comparator keeps its cached value";
        t.removeTracepoint(first);
    }
}

TEST(ETMConfiguration, CacheReadsAndWrites)
{
    TestETM t;
    t.etm.values[1] = 0x10000000; // v1.1: few registers readable
    t.etm.values[2] = 0x77;
    t.powerETM(true);
    // A recognisable value, to show that a failed read does not write to its output argument.
    unsigned v = 0xDEAD;
    EXPECT_FALSE(t.readETMRegister(2, v));
    EXPECT_EQ(v, 0xDEADu) << "untouched";
    // Taken after power-up, which reads registers itself, so that only accesses made from here on
    // would change the count.
    const unsigned reads = t.etm.reads;
    t.writeETMRegister(2, 0x1234);
    EXPECT_TRUE(t.readETMRegister(2, v));
    EXPECT_EQ(v, 0x1234u);
    EXPECT_EQ(t.etm.reads, reads) << "no ETM access";
    EXPECT_EQ(t.etm.values[2], 0x77u) << "nothing written before startETM";
    t.clearWrittenETMRegister(2);
    // With the cached value gone the register is unreadable again; the 0x77 in the hardware is not
    // fetched.
    EXPECT_FALSE(t.readETMRegister(2, v));
    // A readable register is read through; a bit set on an unreadable one starts from 0.
    t.etm.values[92] = 5;
    EXPECT_TRUE(t.readETMRegister(92, v));
    EXPECT_EQ(v, 5u);
    // Setting a bit starts from the current value, so 5 with bit 4 added becomes 0x15. Register 13
    // cannot be read on this version and starts from 0, giving just 1 << 3 = 8.
    t.setETMRegisterBit(92, 4);
    t.setETMRegisterBit(13, 3);
    EXPECT_TRUE(t.readETMRegister(92, v));
    EXPECT_EQ(v, 0x15u);
    EXPECT_TRUE(t.readETMRegister(13, v));
    EXPECT_EQ(v, 0x8u);
    t.clearETMRegisterBit(92, 0);
    EXPECT_TRUE(t.readETMRegister(92, v));
    EXPECT_EQ(v, 0x14u);
    EXPECT_FALSE(t.readETMRegister(4000, v));
}

TEST(ETMConfiguration, StartWritesTheCacheInOrderAndStopLeavesProgramming)
{
    TestETM t;
    identify(t, 0x80000000 | 4, 0x24);
    // 0x400 is the programming bit and 1 the power-down bit. Both are put in the cached control on
    // purpose, to show that the final write drops them and keeps 0x10.
    t.writeETMRegister(0, 0x401 | 0x10);
    // Cached before register 8 although its number is higher, so the order checked below cannot
    // simply be the order of the calls.
    t.writeETMRegister(1003, 7);
    t.writeETMRegister(8, 0x6F);
    // Power-up has already written to the ETM; clearing the record leaves only what startETM does.
    t.etm.writes.clear();
    t.startETM();
    std::vector<unsigned> order;
    for (const auto &w : t.etm.writes)
        order.push_back(w.first);
    // Control comes first to enter programming, then the cached registers in ascending order, then
    // control again to start tracing. Register 1004 was never written by this test: power-up
    // placed the unlock value there.
    EXPECT_EQ(order, (std::vector<unsigned>{0, 8, 1003, 1004, 0}));
    EXPECT_EQ(t.etm.writes.front().second & 0x400, 0x400u) << "programming first";
    EXPECT_EQ(t.etm.writes.back().second, 0x10u) << "the cached control, power-down and programming cleared";
    t.etm.writes.clear();
    t.stopETM();
    // An assertion that ends the test is needed here, since the next line indexes the first write.
    ASSERT_EQ(t.etm.writes.size(), 1u);
    EXPECT_EQ(t.etm.writes[0].second & 0x400, 0x400u);
}

// A dead or unpowered ETM never shows the programming bit: the wait gives up instead of
// hanging the GUI thread.
TEST(ETMConfiguration, ProgrammingBitWaitIsBounded)
{
    TestETM t;
    identify(t, 0x80000000 | 4, 0x24);
    // Set only after identification, so that power-up still works and the time-out comes from the
    // start and stop operations alone.
    t.etm.dead = true;
    for (auto op : {&ARMETMInterface::startETM, &ARMETMInterface::stopETM}) {
        // Taken anew for each operation, as the read count keeps growing across both.
        const unsigned reads = t.etm.reads;
        try {
            (t.*op)();
            FAIL() << "no time-out";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "ETM programming bit timeout");
        }
        // The bound allows one read beyond the polling limit for an access outside the wait loop.
        EXPECT_LE(t.etm.reads - reads, unsigned(ARMETMInterface::kProgrammingBitPolls) + 1);
    }
}

TEST(ETMConfiguration, NamesAndTheSharedBuffer)
{
    struct Case
    {
        unsigned reg;
        const char *name;
    };
    // The numbers lie mostly at the edges of register groups and in the gaps between them, where
    // an off-by-one in the index would show. Peripheral IDs are not in ascending order: 1012 is
    // ID4 while 1016 is ID0.
    const Case cases[] = {
        {0, "ETM Control"}, {15, "ViewData Control 3"}, {16, "Address Comparator Value 1"},
        {31, "Address Comparator Value 16"}, {47, "Address Access Type 16"}, {50, "Data Comparator Value 2"},
        {51, "Unknown"}, {78, "Data Comparator Mask 8"}, {95, "Counter Value 4"},
        {101, "Sequencer State 1 To State 3 Transition Event"}, {102, "Unknown"}, {103, "Current Sequencer State"},
        {111, "Context ID Comparator Mask"}, {119, "Implementation Specific Register 7"},
        {125, "EmbeddedICE Behaviour Control"}, {128, "CoreSight Trace ID"}, {197, "Power-Down Status"},
        {959, "Integration Register 63"}, {960, "Integration Mode Control"}, {1004, "Lock Access"},
        {1012, "Peripheral ID4"}, {1016, "Peripheral ID0"}, {1023, "Component ID3"}, {2000, "Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(ARMETMInterface::getRegisterName(c.reg), c.name) << c.reg;

    TestETM t;
    // Two pairs give four single comparators at indexes 0 to 3, followed by two ranges at 4 and 5.
    // Index 5 is therefore the second range.
    identify(t, 0x80000000 | 2, 0x24);
    EXPECT_STREQ(t.getTracepointName(3), "Single address comparator 4");
    EXPECT_STREQ(t.getTracepointName(5), "Address range comparator 2");
    const char *name = t.getTracepointName(0);
    ARMETMInterface::getRegisterName(900);
    // The pointer obtained for the tracepoint now shows the register's name, 900 - 896 = 4. A
    // caller that needs a name beyond the next call to either method has to copy it first.
    EXPECT_STREQ(name, "Integration Register 4") << "one buffer for both";
}

} // namespace
