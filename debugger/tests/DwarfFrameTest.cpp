// The call-frame rules of every fixture at every address its FDEs cover, against readelf's
// interpretation of the same section; the rules of small hand-made sections; and malformed
// sections, which end with one diagnostic and no crash.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfFrame.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/GdbProgramSetSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace fixtures;
using namespace sections;

namespace {

// ---------------------------------------------------------------------------------------------
// readelf --debug-dump=frames-interp

struct InterpRow {
    unsigned location;
    QString cfa;
    std::map<int, QString> registers; // column register -> cell
};
struct InterpFde {
    unsigned offset, low, high;
    std::vector<InterpRow> rows;
};

std::vector<InterpFde> readelfFrames(const QString &file)
{
    static const QRegularExpression cieLine(R"re(^([0-9a-f]{8}) [0-9a-f]+ ffffffff CIE .*ra=(\d+))re");
    static const QRegularExpression fdeLine(R"re(^([0-9a-f]{8}) [0-9a-f]+ ([0-9a-f]+) FDE cie=([0-9a-f]+) pc=([0-9a-f]+)\.\.([0-9a-f]+))re");
    static const QRegularExpression headerLine(R"re(^\s+LOC\s+CFA\s*(.*)$)re");
    static const QRegularExpression rowLine(R"re(^([0-9a-f]{8}) (.*)$)re");
    std::map<unsigned, int> returnColumn;
    std::map<unsigned, InterpRow> cieRow;
    std::vector<InterpFde> fdes;
    bool inFrame = false;
    unsigned currentCie = ~0u;
    bool inFde = false;
    std::vector<int> columns;
    for (const QByteArray &raw : output("arm-none-eabi-readelf", {"--debug-dump=frames-interp", "-W", file}).split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith("Contents of the ")) {
            inFrame = line.contains(".debug_frame");
            continue;
        }
        if (!inFrame)
            continue;
        QRegularExpressionMatch m;
        if ((m = cieLine.match(line)).hasMatch()) {
            currentCie = m.captured(1).toUInt(nullptr, 16);
            returnColumn[currentCie] = m.captured(2).toInt();
            inFde = false;
        } else if ((m = fdeLine.match(line)).hasMatch()) {
            const unsigned cie = m.captured(3).toUInt(nullptr, 16);
            fdes.push_back({m.captured(1).toUInt(nullptr, 16), m.captured(4).toUInt(nullptr, 16),
                            m.captured(5).toUInt(nullptr, 16), {}});
            currentCie = cie;
            inFde = true;
            // An FDE without instructions gets no table: the CIE's rules hold throughout.
            if (cieRow.count(cie)) {
                InterpRow r = cieRow[cie];
                r.location = fdes.back().low;
                fdes.back().rows.push_back(r);
            }
        } else if ((m = headerLine.match(line)).hasMatch()) {
            columns.clear();
            for (const QString &c : m.captured(1).split(' ', Qt::SkipEmptyParts))
                columns.push_back(c == "ra" ? returnColumn[currentCie] : c.mid(1).toInt());
            if (inFde)
                fdes.back().rows.clear();
        } else if ((m = rowLine.match(line)).hasMatch()) {
            const QStringList cells = m.captured(2).split(' ', Qt::SkipEmptyParts);
            InterpRow r{m.captured(1).toUInt(nullptr, 16), cells.value(0), {}};
            for (size_t i = 0; i < columns.size() && qsizetype(i + 1) < cells.size(); ++i)
                r.registers[columns[i]] = cells[qsizetype(i + 1)];
            if (inFde)
                fdes.back().rows.push_back(r);
            else
                cieRow[currentCie] = r;
        }
    }
    return fdes;
}

QString cfaText(const DwarfFrame::Rules &rules)
{
    auto it = rules.find(-1);
    if (it == rules.end() || it->second.kind != DwarfFrameRegister::RegisterOffset)
        return QStringLiteral("(none)");
    return QString("r%1%2%3").arg(it->second.reg).arg(it->second.offset < 0 ? "" : "+").arg(it->second.offset);
}

// Whether the model's rule is readelf's cell. readelf shows a register it has not seen set as
// "u"; the model's default for such a register is "same value".
bool sameRule(const DwarfFrame::Rules &rules, int reg, const QString &cell)
{
    auto it = rules.find(reg);
    const DwarfFrameRegister rule = it == rules.end() ? DwarfFrameRegister() : it->second;
    if (cell == "u")
        return rule.kind == DwarfFrameRegister::Undefined || rule.kind == DwarfFrameRegister::Same;
    if (cell == "s")
        return rule.kind == DwarfFrameRegister::Same;
    if (cell.startsWith('c'))
        return rule.kind == DwarfFrameRegister::Offset && rule.offset == cell.mid(1).toInt();
    if (cell.startsWith('r'))
        return rule.kind == DwarfFrameRegister::Register && rule.reg == cell.mid(1).toInt();
    return false; // expression and value rules are not carried out
}

// The first difference between the model's rules and readelf's over every address of an FDE,
// or empty; `addresses` counts the addresses compared.
QString fdeDifference(DwarfFile &dwarf, const InterpFde &fde, int &addresses)
{
    size_t row = 0;
    for (unsigned a = fde.low; a < fde.high; ++a) {
        while (row + 1 < fde.rows.size() && fde.rows[row + 1].location <= a)
            ++row;
        const InterpRow &expected = fde.rows[row];
        ++addresses;
        QString problem;
        if (!dwarf.frame.computeRegisters(a)) {
            problem = "no rules";
        } else {
            const DwarfFrame::Rules &rules = dwarf.frame.registers();
            if (cfaText(rules) != expected.cfa)
                problem = QString("CFA %1, readelf %2").arg(cfaText(rules), expected.cfa);
            for (const auto &[reg, cell] : expected.registers)
                if (problem.isEmpty() && !sameRule(rules, reg, cell))
                    problem = QString("r%1: readelf %2").arg(reg).arg(cell);
            for (const auto &[reg, rule] : rules)
                if (problem.isEmpty() && reg >= 0 && !expected.registers.count(reg)
                    && rule.kind != DwarfFrameRegister::Same && rule.kind != DwarfFrameRegister::Undefined)
                    problem = QString("r%1 has a rule readelf does not show").arg(reg);
        }
        if (!problem.isEmpty())
            return QString("FDE at 0x%1, address 0x%2: %3").arg(fde.offset, 0, 16).arg(a, 0, 16).arg(problem);
    }
    return QString();
}

class DwarfFrameFixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(DwarfFrameFixtureTest, RulesAtEveryAddressEqualReadelfInterpretation)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    auto loaded = loadDwarf(file);
    DwarfFile &dwarf = *loaded->dwarf;
    ASSERT_TRUE(dwarf.frame.hasSource());
    const std::vector<InterpFde> fdes = readelfFrames(file);
    ASSERT_FALSE(fdes.empty());
    int addresses = 0, differences = 0;
    std::string first;
    testing::internal::CaptureStderr();
    for (const InterpFde &fde : fdes) {
        if (fde.low == 0 || fde.rows.empty())
            continue; // code the linker dropped: no function symbol is at 0 in these fixtures
        const QString problem = fdeDifference(dwarf, fde, addresses);
        if (!problem.isEmpty() && ++differences == 1)
            first = problem.toStdString();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the fixture's frames are well formed";
    EXPECT_GT(addresses, 40);
    EXPECT_EQ(differences, 0) << "of " << addresses << " addresses; first: " << first;
}

// A function linked at 0 unwinds by its FDE there; the FDEs the linker left at 0 for the
// functions it dropped (longer than it) are not taken.
TEST(DwarfFrame, FunctionAtZeroHasItsRulesAndDroppedFunctionsFdesAreSkipped)
{
    const QString file = gdbset::program(QStringLiteral("c-zero"));
    ASSERT_FALSE(file.isEmpty());
    unsigned size = 0;
    for (const SymbolRow &s : readelfSymbols(file))
        if (s.name == QLatin1String("add") && s.type == QLatin1String("FUNC") && (s.value & ~1u) == 0)
            size = s.size;
    ASSERT_GT(size, 0u) << "add is linked at 0";
    auto loaded = loadDwarf(file);
    int atZero = 0, addresses = 0;
    for (const InterpFde &fde : readelfFrames(file)) {
        if (fde.low != 0 || fde.rows.empty())
            continue;
        ++atZero;
        if (fde.high == size)
            EXPECT_EQ(fdeDifference(*loaded->dwarf, fde, addresses), QString());
    }
    EXPECT_GE(atZero, 3) << "add's FDE and the two dropped functions'";
    EXPECT_EQ(addresses, int(size));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfFrameFixtureTest, ::testing::ValuesIn(dwarfFixtures()), testName);

// ---------------------------------------------------------------------------------------------
// Hand-made sections

struct Computed {
    bool found;
    QString cfa;
    DwarfFrame::Rules rules;
    std::string out;
};

Computed compute(DwarfFrame &frame, unsigned address)
{
    testing::internal::CaptureStderr();
    Computed c;
    c.found = frame.computeRegisters(address);
    c.cfa = cfaText(frame.registers());
    c.rules = frame.registers();
    c.out = testing::internal::GetCapturedStderr();
    return c;
}

DwarfFrame frameOver(const Bytes &section, bool ads = false)
{
    DwarfFrame f(Endian::Little, nullptr, 0, -1);
    f.fileName = "t";
    f.setSource(ads, section.b.data(), int(section.b.size()));
    return f;
}

TEST(DwarfFrame, RulesOfHandMadeSections)
{
    // FDE at 0x1000 of 0x20 bytes: advance 2 (4 bytes), CFA offset 8, r4 at CFA-8, r14 at
    // CFA-4; advance 4 (8 bytes), restore r4, CFA offset 2 (words for ADS).
    const Bytes section = Bytes().add(cie(1)).add(
        fde(0, 0x1000, 0x20, {0x42, 0x0e, 8, 0x84, 2, 0x8e, 1, 0x44, 0xc4, 0x0e, 2}));
    DwarfFrame f = frameOver(section);
    struct Case {
        unsigned address;
        QString cfa;
        DwarfFrameRegister r4;
    };
    DwarfFrameRegister same, at8;
    at8.setOffs(-8);
    const Case cases[] = {
        {0x1000, "r13+0", same},  // inside the first advance: the CIE's rules alone
        {0x1003, "r13+0", same},
        {0x1004, "r13+8", at8},   // an advance to the address itself moves on
        {0x100b, "r13+8", at8},
        {0x100c, "r13+2", same},  // DW_CFA_restore: the CIE set no rule for r4
        {0x101f, "r13+2", same},
    };
    for (const Case &c : cases) {
        const Computed r = compute(f, c.address);
        EXPECT_TRUE(r.found) << std::hex << c.address;
        EXPECT_EQ(r.cfa, c.cfa) << std::hex << c.address;
        const auto it = r.rules.find(4);
        EXPECT_EQ(it == r.rules.end() ? DwarfFrameRegister() : it->second, c.r4) << std::hex << c.address;
    }
    compute(f, 0x1004);
    testing::internal::CaptureStdout();
    f.dumpRegisters(stdout);
    f.dumpInitialRegisters(stdout);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "registers\nr-1: regoffs(13, 8)\nr4: offs(-8)\nr14: offs(-4)\ninitial registers\nr-1: regoffs(13, 0)\n");
    EXPECT_FALSE(compute(f, 0x1020).found) << "the FDE's end is outside it";
    EXPECT_FALSE(compute(f, 0xfff).found);

    DwarfFrame ads = frameOver(section, true);
    EXPECT_EQ(compute(ads, 0x100c).cfa, "r13+8") << "the ADS linker's DW_CFA_def_cfa_offset is in words";

    // The load offset is taken off the address.
    f.loadOffset = 0x100;
    EXPECT_EQ(compute(f, 0x1104).cfa, "r13+8");
}

// A version 4 CIE has the address and segment selector sizes before the alignment factors; a
// version 3 CIE its return address register as ULEB128.
TEST(DwarfFrame, CieIsReadByItsVersion)
{
    for (unsigned version : {1u, 3u, 4u}) {
        const Bytes section = Bytes().add(cie(version)).add(fde(0, 0x2000, 0x10, {0x41, 0x0e, 8, 0x84, 2}));
        DwarfFrame f = frameOver(section);
        const Computed r = compute(f, 0x2002);
        ASSERT_TRUE(r.found) << version;
        EXPECT_EQ(r.cfa, "r13+8") << version;
        DwarfFrameRegister at8;
        at8.setOffs(-8);
        EXPECT_EQ(r.rules.at(4), at8) << "data alignment -4, version " << version;
        EXPECT_EQ(r.out, "") << version;
    }
}

// Remembered states belong to the computation that pushed them: an unbalanced
// DW_CFA_restore_state in another FDE finds none.
TEST(DwarfFrame, RememberedStatesDoNotCarryOverBetweenComputations)
{
    const Bytes section = Bytes()
                              .add(cie(3))
                              .add(fde(0, 0x1000, 0x10, {0x0a, 0x0a, 0x42, 0x0e, 24}))
                              .add(fde(0, 0x2000, 0x10, {0x0e, 16, 0x41, 0x0b, 0x41}));
    DwarfFrame fresh = frameOver(section);
    const Computed alone = compute(fresh, 0x2006);
    DwarfFrame f = frameOver(section);
    EXPECT_EQ(compute(f, 0x1008).cfa, "r13+24");
    const Computed after = compute(f, 0x2006);
    EXPECT_EQ(after.cfa, "r13+16");
    EXPECT_EQ(after.cfa, alone.cfa);
    EXPECT_EQ(after.rules, alone.rules);
}

TEST(DwarfFrame, MalformedSectionsEndWithOneDiagnostic)
{
    Bytes deep = Bytes().add(cie(3));
    {
        Bytes body;
        body.u32(0).u32(0x1000).u32(0x10);
        for (int i = 0; i < 10000; ++i)
            body.u8(0x0a);
        deep.u32(unsigned(body.b.size())).add(body);
    }
    struct Case {
        const char *name;
        Bytes section;
        unsigned address;
        bool found;
        std::string message;
    };
    const Case cases[] = {
        // A zero length is an empty entry (readelf and gdb go on after it), not a fault.
        {"zero-length entry before a good one", Bytes().add(cie(1)).u32(0).add(fde(0, 0x1000, 0x10, {})), 0x1000, true,
         ""},
        // As the first entry it is the producer's fault: said, and the entries after it read.
        {"zero-length first entry", Bytes().u32(0).add(cie(1)).add(fde(4, 0x1000, 0x10, {})), 0x1000, true,
         "'t': call-frame entry at offset 0x0: empty entry (length 0) at the start of the section; the entries after it are read\n"},
        {"CIE length past the section", Bytes().u32(0x100).u32(0xFFFFFFFFu).raw({1, 0}), 0x1000, false,
         "'t': call-frame entry at offset 0x0: length 0x100 runs past the end of the section; the rest of the section is not read\n"},
        {"FDE length past the section", Bytes().add(cie(1)).u32(0x40).u32(0).u32(0x1000).u32(0x10), 0x1000, false,
         "'t': call-frame entry at offset 0x10: length 0x40 runs past the end of the section; the rest of the section is not read\n"},
        {"CIE pointer outside the section", Bytes().add(fde(0x400, 0x1000, 0x10, {})), 0x1000, false,
         "'t': call-frame entry at offset 0x0: CIE pointer 0x400 lies outside the section\n"},
        {"CIE pointer to an FDE", Bytes().add(cie(1)).add(fde(0x10, 0x1000, 0x10, {})), 0x1000, false,
         "'t': call-frame entry at offset 0x10: CIE pointer 0x10 does not lead to a CIE\n"},
        {"unknown CIE version", Bytes().add(cie(2)).add(fde(0, 0x1000, 0x10, {})), 0x1000, false,
         "'t': call-frame entry at offset 0x0: CIE version 2 is not read\n"},
        {"unbalanced DW_CFA_restore_state", Bytes().add(cie(3)).add(fde(0, 0x1000, 0x10, {0x0e, 8, 0x0b})), 0x1004, true,
         "'t': call-frame entry at offset 0x10: DW_CFA_restore_state at offset 0x22 without a remembered state; the rules are kept\n"},
        {"instruction past its FDE", Bytes().add(cie(3)).add(fde(0, 0x1000, 0x10, {0, 0, 0x0c, 0x8d})), 0x1004, true,
         "'t': call-frame entry at offset 0x10: call-frame instruction at offset 0x22 runs past the end of its entry\n"},
        {"unknown instruction", Bytes().add(cie(3)).add(fde(0, 0x1000, 0x10, {0x1d, 0x0e, 8})), 0x1004, true,
         "'t': call-frame entry at offset 0x10: unknown call-frame instruction 0x1d at offset 0x20; the rules before it are used\n"},
        {"10,000 DW_CFA_remember_state", deep, 0x1004, true,
         "'t': call-frame entry at offset 0x10: DW_CFA_remember_state nested deeper than 64; the state is not kept\n"},
    };
    for (const Case &c : cases) {
        DwarfFrame f = frameOver(c.section);
        const Computed r = compute(f, c.address);
        EXPECT_EQ(r.found, c.found) << c.name;
        EXPECT_EQ(r.out, c.message) << c.name;
        // Reported once, however often the entry is read.
        EXPECT_EQ(compute(f, c.address).out, "") << c.name;
        testing::internal::CaptureStdout();
        f.dump(stdout);
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
