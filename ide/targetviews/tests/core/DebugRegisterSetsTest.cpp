// The register descriptions of the EmbeddedICE and ETM windows: which registers each debug
// architecture and each ETM has, their access and fields, the ETM's event resources and the
// session copy of the written ETM registers.
#include "ide/targetviews/core/DebugRegisterSets.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Flattens a set into "group/register" strings in table order, so one list checks both the order
// and which group a register belongs to.
QStringList names(const DebugRegisterSet &set)
{
    QStringList r;
    for (const DebugRegisterGroup &g : set)
        for (const DebugRegister &reg : g.registers)
            r << g.name + "/" + reg.name;
    return r;
}

QStringList fieldNames(const std::vector<DebugRegisterField> &fields)
{
    QStringList r;
    for (const DebugRegisterField &f : fields)
        r << f.name;
    return r;
}

// The result points into the vector passed in, so it lives no longer than that vector. Null means
// that no field has the name, which lets the tests assert absence as well as look up a field.
const DebugRegisterField *field(const std::vector<DebugRegisterField> &fields, const QString &name)
{
    for (const DebugRegisterField &f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Holds one feature set to vary. ETMRegisters::hasRegister answers through its return value and
// three output arguments at once; each helper makes the full call and keeps only the part its name
// asks for.
struct Etm
{
    ETMFeatures f;
    bool has(unsigned n) const
    {
        BitFieldRegisterAccess a;
        std::vector<DebugRegisterField> fields;
        unsigned mask;
        return ETMRegisters::hasRegister(f, n, a, fields, mask);
    }
    BitFieldRegisterAccess access(unsigned n) const
    {
        // The return value of hasRegister is dropped here, so this result does not tell whether
        // the register exists; has() answers that.
        BitFieldRegisterAccess a = ReadWrite;
        std::vector<DebugRegisterField> fields;
        unsigned mask;
        ETMRegisters::hasRegister(f, n, a, fields, mask);
        return a;
    }
    std::vector<DebugRegisterField> fields(unsigned n, unsigned *maskOut = nullptr) const
    {
        BitFieldRegisterAccess a;
        std::vector<DebugRegisterField> r;
        unsigned mask = 0;
        ETMRegisters::hasRegister(f, n, a, r, mask);
        if (maskOut)
            *maskOut = mask;
        return r;
    }
};

} // namespace

TEST(ICERegisterSets, EachArchitectureHasItsRowsAndPairs)
{
    const QStringList ice = names(ICERegisterSets::embeddedIce());
    EXPECT_EQ(ice.size(), 14);
    EXPECT_EQ(ice.first(), "Debug Registers/Debug Control");
    EXPECT_EQ(ice.last(), "Watchpoint 1/Control Mask");
    EXPECT_EQ(ICERegisterSets::embeddedIce()[2].registers[4].address, 20u);

    // Bits 31-28 of the ID value hold the watchpoint count minus one and bits 27-24 the breakpoint
    // count minus one. 0x15000000 has 1 and 5 there, giving 2 watchpoints and 6 breakpoints; the
    // other two cases are the smallest and largest counts.
    struct Case
    {
        unsigned didr;
        int breakpoints, watchpoints;
    } cases[] = {{0x15000000, 6, 2}, {0x00000000, 1, 1}, {0xFF000000, 16, 16}};
    for (const Case &c : cases) {
        for (const DebugRegisterSet &set : {ICERegisterSets::armv6(c.didr), ICERegisterSets::armv7ar(c.didr)}) {
            ASSERT_EQ(set.size(), 3u);
            // Every breakpoint or watchpoint takes two registers. The control registers end the
            // breakpoint list at addresses from 80 up, so with 6 breakpoints the last is DBGBCR5
            // at 85.
            EXPECT_EQ(int(set[1].registers.size()), 2 * c.breakpoints) << std::hex << c.didr;
            EXPECT_EQ(int(set[2].registers.size()), 2 * c.watchpoints);
            EXPECT_EQ(set[1].registers.back().name, QStringLiteral("DBGBCR%1").arg(c.breakpoints - 1));
            EXPECT_EQ(set[1].registers.back().address, 80u + unsigned(c.breakpoints) - 1);
            EXPECT_EQ(set[2].registers.back().address, 112u + unsigned(c.watchpoints) - 1);
        }
    }
    EXPECT_EQ(ICERegisterSets::armv7ar(0)[0].registers.back().name, "DBGPRSR");
    EXPECT_EQ(ICERegisterSets::armv7ar(0)[0].registers.back().access, ReadOnly);

    const DebugRegisterSet m = ICERegisterSets::cortexM();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[4].name, "Watchpoint 3");
    // The watchpoint units lie 16 bytes apart: the function register of unit 0 is at 0xE0001028,
    // and 3 x 0x10 further gives 0xE0001058.
    EXPECT_EQ(m[4].registers[2].address, 0xE0001058u);
    const DebugRegisterField *function = field(m[1].registers[2].fields, "FUNCTION+EMITRANGE");
    ASSERT_TRUE(function);
    // The field is in two parts: a single bit at position 5 is placed above the low part. Value 31
    // is therefore FUNCTION 15 with EMITRANGE 1, and value 15 the same FUNCTION with EMITRANGE 0.
    EXPECT_EQ(function->offset2, 5u);
    EXPECT_EQ(function->width2, 1u);
    // The named values take FUNCTION plus 16 x EMITRANGE.
    std::map<int, QString> byValue;
    for (const DebugRegisterValue &v : function->values)
        byValue[v.value] = v.text;
    EXPECT_EQ(byValue[15], "EMITRANGE=0, sample PC + data for write transfers");
    EXPECT_EQ(byValue[31], "EMITRANGE=1, sample Daddr[15:0] + data for write transfers");
    EXPECT_EQ(field(m[1].registers[2].fields, "MATCHED")->offset, 24u);
}

TEST(ETMRegisters, RegistersFollowTheVersionAndResources)
{
    Etm none;
    none.f.version = ETMFeatures::V3_4;
    // No comparator pairs: no registers 6 and 7; register 9 keeps its decoder fields and 24, 25.
    none.f.memoryMapDecoders = 2;
    EXPECT_FALSE(none.has(6));
    EXPECT_FALSE(none.has(7));
    EXPECT_FALSE(none.has(16));
    EXPECT_EQ(fieldNames(none.fields(9)),
              (QStringList{"Include/Exclude memory map decode 1", "Include/Exclude memory map decode 2",
                           "Exclude not include", "Trace start/stop enable"}));
    unsigned mask = 0;
    none.fields(9, &mask);
    // Bits 8 and 9 stand for the two decoders, bits 24 and 25 for the last two fields: 0x300 +
    // 0x3000000.
    EXPECT_EQ(mask, 0x3000300u);
    none.fields(3, &mask);
    EXPECT_EQ(mask, 0xFFFFFFFFu) << "a register without fields covers every bit";

    Etm v10;
    v10.f.version = ETMFeatures::V1_0;
    EXPECT_FALSE(field(v10.fields(0), "ContextIDsize"));
    EXPECT_FALSE(field(v10.fields(0), "Port mode"));
    EXPECT_FALSE(v10.has(4));
    EXPECT_FALSE(v10.has(5));
    EXPECT_FALSE(v10.has(120));
    // A second width of 0 marks a field in one piece. The V3_4 case below finds a second part of
    // the same field at bit 21.
    EXPECT_EQ(field(v10.fields(0), "Port size")->width2, 0u);

    Etm v34;
    v34.f.version = ETMFeatures::V3_4;
    // The flags are changed step by step on one object, so each expectation depends on the
    // assignments before it. Register 120 is read-only with a fixed frequency and write-only
    // without; allRegistersReadable turns write-only into read/write, for register 2 as well.
    v34.f.syncFrequencyFixed = true;
    EXPECT_EQ(v34.access(120), ReadOnly);
    v34.f.syncFrequencyFixed = false;
    EXPECT_EQ(v34.access(120), WriteOnly);
    v34.f.allRegistersReadable = true;
    EXPECT_EQ(v34.access(120), ReadWrite);
    EXPECT_EQ(v34.access(2), ReadWrite);
    v34.f.allRegistersReadable = false;
    EXPECT_EQ(v34.access(2), WriteOnly);
    // Kept in a local because portSize points into it and is used in later statements; a temporary
    // would be gone by then.
    const auto controlFields = v34.fields(0);
    const DebugRegisterField *portSize = field(controlFields, "Port size");
    ASSERT_TRUE(portSize);
    EXPECT_EQ(portSize->offset2, 21u);
    EXPECT_EQ(v34.access(4), ReadWrite);
    EXPECT_EQ(v34.access(103), ReadWrite);

    // Units counted per register: comparators, counters, context ID comparators.
    Etm units;
    units.f.version = ETMFeatures::V2_0;
    units.f.addressComparatorPairs = 2;
    units.f.dataValueComparators = 1;
    units.f.counters = 2;
    units.f.contextIDComparators = 1;
    // Most rows sit at the edge of a resource count. Two pairs make four address comparators, so
    // 16 to 19 exist and 20 does not; two counters give 81 but not 82, and one context ID
    // comparator gives 108 but not 109.
    struct Presence
    {
        unsigned n;
        bool present;
    } table[] = {{16, true}, {19, true}, {20, false}, {35, true}, {36, false}, {48, true}, {50, false},
                 {64, true}, {81, true}, {82, false}, {93, true}, {108, true}, {109, false}, {128, false},
                 {192, false}};
    for (const Presence &p : table)
        EXPECT_EQ(units.has(p.n), p.present) << p.n;
    EXPECT_EQ(fieldNames(units.fields(6)).size(), 8) << "4 start and 4 stop comparators";
}

TEST(ETMRegisters, GroupsAndResourcesInMenuOrder)
{
    ETMFeatures f;
    f.version = ETMFeatures::V3_0;
    f.addressComparatorPairs = 1;
    f.counters = 1;
    f.sequencer = true;
    f.externalInputs = 2;
    const DebugRegisterSet set = ETMRegisters::registers(f, nullptr);
    QStringList groups;
    for (const DebugRegisterGroup &g : set)
        groups << g.name;
    EXPECT_EQ(groups, (QStringList{"ETM Trace", "TraceEnable", "Address Comparators", "Counters", "Sequencer",
                                   "Other ETM Trace"}));
    QStringList codes;
    for (const ETMResource &r : ETMRegisters::resources(f))
        codes << QStringLiteral("%1=%2").arg(r.code, 0, 16).arg(r.text);
    // The upper hex digit of a code is the kind of resource and the lower one its index from zero,
    // while the text counts from one: 52 is sequencer state 3.
    EXPECT_EQ(codes, (QStringList{"0=Single address comparator 1", "1=Single address comparator 2",
                                  "10=Address range comparator 1", "40=Counter 1 at zero",
                                  "50=Sequencer in state 1", "51=Sequencer in state 2", "52=Sequencer in state 3",
                                  "60=External input 1", "61=External input 2", "6d=Core is in non-secure state",
                                  "6e=Trace prohibited by core", "6f=Hard-wired input (always true)"}));
    const DebugRegisterGroup etb = ETMRegisters::etbRegisters();
    EXPECT_EQ(etb.registers.size(), 8u);
    for (const DebugRegister &r : etb.registers)
        EXPECT_NE(r.address, 4u) << "the RAM read data register is not shown";
}

TEST(ETMWrittenRegisters, DefaultsSaveLoadAndClear)
{
    // A new object already counts registers 0, 8 and 9 as written, so saving it untouched gives
    // three elements, with numbers in decimal and values in hex.
    ETMWrittenRegisters w;
    QDomDocument doc;
    QDomElement e = doc.createElement("ETMWindow");
    w.save(doc, e);
    QDomDocument expected;
    ASSERT_TRUE(expected.setContent(QStringLiteral("<ETMWindow><ETMRegister number=\"0\" value=\"800\"/>"
                                                   "<ETMRegister number=\"8\" value=\"6f\"/>"
                                                   "<ETMRegister number=\"9\" value=\"1000000\"/></ETMWindow>")));
    QDomDocument saved;
    // The element was never attached to its own document, and a node has to be imported before
    // another document can take it. The deep copy brings the register elements along.
    saved.appendChild(saved.importNode(e, true));
    EXPECT_EQ(saved.toString(-1), expected.toString(-1));

    // Register 8 is now missing from the saved element. The fresh copy below still holds it by
    // default, so finding it after the load shows that loading does not clear first.
    w.clear(8);
    // 0x3FF is the highest register number that is held; 0x400 is the first one past the end.
    w.set(0x3FF, 0xABC);
    w.set(0x400, 1); // beyond the registers: ignored
    QDomDocument doc2;
    QDomElement e2 = doc2.createElement("ETMWindow");
    w.save(doc2, e2);
    ETMWrittenRegisters back;
    // Without this, written(0) would be true from the default alone and would prove nothing about
    // the load.
    back.clear(0);
    back.clear(9);
    back.load(e2);
    EXPECT_TRUE(back.written(0));
    EXPECT_TRUE(back.written(8)) << "loading adds to what is held";
    EXPECT_EQ(back.value(0x3FF), 0xABCu);
    EXPECT_FALSE(back.written(0x400));
}
