// The source-address map of each DWARF fixture: row for row the line tables of llvm-dwarfdump
// after the one-row-per-address rule, inverted by getAddresses, and for every instruction
// address (objdump -d) the file and line addr2line gives.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfOracleSupport.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QRegularExpression>

#include <set>

using namespace fixtures;

namespace {

class DwarfLineFixtureTest : public ::testing::TestWithParam<Fixture> {};

std::string label(const ::testing::TestParamInfo<Fixture> &info)
{
    std::string s = info.param.name.toStdString();
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

struct Loaded {
    ElfFile elf{true, true};
    DwarfFile *dwarf = nullptr;
    ~Loaded() { delete dwarf; }
};

void load(Loaded &l, const QString &file)
{
    l.elf.load(Path(file));
    l.dwarf = new DwarfFile(l.elf.endian());
    testing::internal::CaptureStderr();
    l.dwarf->loadDebugInformation(&l.elf, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_P(DwarfLineFixtureTest, MapEqualsTheLineTablesOneRowPerAddress)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    Loaded l;
    load(l, file);
    const std::vector<oracle::MapRow> expected = oracle::expectedMap(file);
    const std::vector<AddressInfo *> &rows = l.dwarf->sourceAddressMap.rows();
    ASSERT_GT(expected.size(), 5u);
    for (size_t i = 0; i < std::max(rows.size(), expected.size()); ++i) {
        const QString m = i < rows.size() ? QString("0x%1 %2 %3").arg(rows[i]->address, 0, 16).arg(rows[i]->line)
                                                .arg(rows[i]->file->path.osPathQString())
                                          : QString("(none)");
        const QString e = i < expected.size() ? QString("0x%1 %2 %3").arg(expected[i].address, 0, 16).arg(expected[i].line)
                                                    .arg(Path(expected[i].path).osPathQString())
                                              : QString("(none)");
        if (m != e) {
            ADD_FAILURE() << "row " << i << "\n  model:  " << m.toStdString() << "\n  oracle: " << e.toStdString();
            break;
        }
    }
    EXPECT_EQ(rows.size(), expected.size());

    // getAddresses is the inverse: every row is found under its file and line, and besides
    // them only the line's own statement rows at addresses another line's row took (a line's
    // breakpoint goes to each), each once.
    std::map<std::pair<QString, int>, std::set<unsigned long>> byLine;
    for (const AddressInfo *r : rows)
        byLine[{r->file->path.osPathQString(), r->line}].insert(r->address);
    std::map<unsigned, std::vector<oracle::LineRow>> tableRows;
    for (const auto &[offset, table] : oracle::oracleLineTables(file, {}))
        for (const oracle::LineRow &r : table)
            if (!r.endSequence)
                tableRows[r.address].push_back(r);
    for (const auto &entry : byLine) {
        const auto &key = entry.first;
        const auto &addresses = entry.second;
        std::vector<unsigned long> found;
        ASSERT_TRUE(l.dwarf->sourceAddressMap.getAddresses(Path(key.first), key.second, found));
        const std::set<unsigned long> distinct(found.begin(), found.end());
        EXPECT_EQ(distinct.size(), found.size());
        for (unsigned long a : addresses)
            EXPECT_TRUE(distinct.count(a)) << key.first.toStdString() << ":" << key.second;
        for (unsigned long a : distinct) {
            if (addresses.count(a))
                continue;
            const auto &at = tableRows[unsigned(a)];
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const oracle::LineRow &r) {
                return r.statement && r.line == key.second && Path(r.path).fileName() == Path(key.first).fileName();
            })) << key.first.toStdString() << ":" << key.second << " at 0x" << std::hex << a;
        }
        unsigned long lowest = 0;
        ASSERT_TRUE(l.dwarf->sourceAddressMap.getAddress(Path(key.first), key.second, lowest));
        EXPECT_EQ(lowest, *distinct.begin());
    }
}

// Every instruction of the program's own code and newlib's: the statement getSource reports
// is the one addr2line reports.
TEST_P(DwarfLineFixtureTest, EveryInstructionAddressMapsAsAddr2lineSays)
{
    if (GetParam().kind != Kind::Program)
        GTEST_SKIP() << "an object's code has no final addresses";
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    Loaded l;
    load(l, file);
    const std::vector<unsigned> addresses = instructionAddresses(file);
    ASSERT_GT(addresses.size(), 10u);
    QByteArray input;
    for (unsigned a : addresses)
        input += QByteArray::number(a, 16) + '\n';
    const QList<QByteArray> answers = output("arm-none-eabi-addr2line", {"-e", file}, input).split('\n');
    ASSERT_GE(answers.size(), qsizetype(addresses.size()));
    const std::vector<AddressInfo *> &rows = l.dwarf->sourceAddressMap.rows();
    // Every (file, line) the line tables give an address. Where an address has several rows
    // the map keeps the last statement row of the first file and addr2line the last row: both
    // must then be among the address's rows; where it has one, they must be that row.
    std::map<unsigned, std::set<std::pair<QString, int>>> candidates;
    for (const auto &[offset, table] : oracle::oracleLineTables(file, {}))
        for (const oracle::LineRow &r : table)
            if (!r.endSequence)
                candidates[r.address].insert({Path(r.path).fileName(), r.line});
    int compared = 0, differences = 0, ambiguous = 0;
    std::string first;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const QString answer = QString::fromLatin1(answers[qsizetype(i)]);
        // "path:line" or "path:line (discriminator n)"; "??:0" / "??:?" where nothing is known.
        const QString where = answer.section(' ', 0, 0);
        const QString path = where.section(':', 0, -2);
        const int line = where.section(':', -1).toInt();
        // The statement holding the address: the last row at or below it (addr2line's rule
        // within a sequence; getSource with the address as its own function range would need
        // the function bounds).
        auto it = std::upper_bound(rows.begin(), rows.end(), (unsigned long)addresses[i],
                                   [](unsigned long a, const AddressInfo *r) { return a < r->address; });
        const bool known = path != "??" && line > 0;
        if (!known)
            continue;
        ++compared;
        if (it == rows.begin()) {
            ++differences;
            if (first.empty())
                first = answer.toStdString() + " at 0x" + QString::number(addresses[i], 16).toStdString() + ": no row";
            continue;
        }
        const AddressInfo *row = *(it - 1);
        const QString modelPath = row->file->path.osPathQString();
        const auto &here = candidates[unsigned(row->address)];
        if (here.size() > 1 && here.count({Path(path).fileName(), line}) && here.count({row->file->path.fileName(), row->line})) {
            ++ambiguous;
            continue;
        }
        if (Path(path) != row->file->path || line != row->line) {
            ++differences;
            if (first.empty())
                first = QString("0x%1: addr2line %2, map %3:%4").arg(addresses[i], 0, 16).arg(answer, modelPath)
                            .arg(row->line).toStdString();
        }
    }
    EXPECT_GT(compared - ambiguous, 5);
    EXPECT_EQ(differences, 0) << "first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfLineFixtureTest, ::testing::ValuesIn(dwarfFixtures()), label);

} // namespace
