// Where a breakpoint on a function stops, against gdb-multiarch's "break <function>" on the same
// ELF file (batch mode, no target): every function of programs built by arm-none-eabi-gcc at
// -O0, -O1, -O2 and -Os, Thumb and ARM, with and without a frame pointer, at several DWARF
// versions, with link-time optimisation, and by clang (whose line tables mark the prologue's
// end) - the newlib functions linked in included. The address and the line gdb reports are both compared.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/GdbProgramSetSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace fixtures;

namespace {

const QStringList sources{"prologue.c", "prologue_plain.c", "prologue_asm.s"};

std::vector<Fixture> breakFixtures()
{
    std::vector<Fixture> list;
    const std::vector<std::pair<QString, QStringList>> targets = {
        {"cortex-m3", {"-mcpu=cortex-m3", "-mthumb"}},
        {"arm7tdmi-arm", {"-mcpu=arm7tdmi", "-marm"}},
        {"arm7tdmi-thumb", {"-mcpu=arm7tdmi", "-mthumb"}},
    };
    for (const auto &[target, flags] : targets)
        for (const char *level : {"-O0", "-O1", "-O2", "-Os"})
            for (const bool framePointer : {false, true}) {
                Fixture f{QStringLiteral("%1%2%3").arg(target, QString::fromLatin1(level), framePointer ? "-fp" : ""),
                          sources, flags + QStringList{QString::fromLatin1(level), "-g"}};
                if (framePointer)
                    f.flags << "-fno-omit-frame-pointer";
                list.push_back(f);
            }
    // Location lists in each DWARF version's form (data4 before version 4, sec_offset after).
    for (const char *version : {"-gdwarf-2", "-gdwarf-3", "-gdwarf-4"})
        list.push_back({QStringLiteral("cortex-m3-O2%1").arg(QString::fromLatin1(version)), sources,
                        {"-mcpu=cortex-m3", "-mthumb", "-O2", QString::fromLatin1(version)}});
    // Link-time optimised: the functions' code in the link-time unit, their names in the others.
    for (const char *level : {"-O0", "-O2"}) {
        Fixture lto{QStringLiteral("cortex-m3%1-lto").arg(QString::fromLatin1(level)), sources,
                    {"-mcpu=cortex-m3", "-mthumb", level, "-g", "-flto"}};
        list.push_back(lto);
    }
    for (const char *level : {"-O0", "-O2"}) {
        Fixture clang{QStringLiteral("clang-thumbv7m%1").arg(QString::fromLatin1(level)), sources,
                      {"--target=thumbv7m-none-eabi", "-mfloat-abi=soft", level, "-g"}};
        clang.compiler = QStringLiteral("clang");
        clang.linkFlags << "-mcpu=cortex-m3" << "-mthumb" << "--specs=nosys.specs";
        list.push_back(clang);
    }
    return list;
}

class FunctionBreakTest : public ::testing::TestWithParam<Fixture>
{
};

} // namespace

// For each function: gdb's location inside the function's own code (a function inlined
// elsewhere has more) is where ours stops, with gdb's line.
TEST_P(FunctionBreakTest, FunctionBreakpointsStopWhereGdbStops)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    std::map<QString, std::pair<unsigned, unsigned>> functions; // name -> (address, size)
    std::set<QString> twice;
    for (const NmRow &symbol : nm(file, {"-S", "--defined-only"})) {
        if (!symbol.hasSize || symbol.size == 0 || !symbol.value || QChar(symbol.type).toLower() != QLatin1Char('t')
            || symbol.name.contains(QLatin1Char('.')))
            continue;
        if (!functions.emplace(symbol.name, std::make_pair(symbol.value & ~1u, symbol.size)).second)
            twice.insert(symbol.name); // local functions of one name: gdb breaks at each
    }
    for (const QString &name : twice)
        functions.erase(name);
    // (Link-time optimisation at -O2 inlines or renames the small ones.)
    const bool whole = !GetParam().flags.contains("-flto") || !GetParam().flags.contains("-O2");
    for (const char *own : {"main", "leaf", "with_locals", "plain_total", "asm_add"})
        ASSERT_TRUE(functions.count(QString::fromLatin1(own)) || (!whole && std::strcmp(own, "main") != 0)) << own;
    QStringList names;
    for (const auto &[name, range] : functions)
        names << name;
    const auto gdb = gdbset::breakLocations(file, names);

    auto l = loadDwarf(file);
    for (const auto &[name, range] : functions) {
        const auto &[address, size] = range;
        SCOPED_TRACE(QStringLiteral("%1 at 0x%2").arg(name).arg(address, 0, 16).toStdString());
        const auto found = gdb.find(name);
        ASSERT_NE(found, gdb.end());
        const gdbset::BreakLocation *theirs = nullptr;
        for (const gdbset::BreakLocation &location : found->second)
            if (location.address >= address && location.address < address + size)
                theirs = &location;
        ASSERT_NE(theirs, nullptr);
        int line = 0;
        const unsigned ours = l->dwarf->functionBreakAddress(address, &line);
        EXPECT_EQ(QString::number(ours, 16), QString::number(theirs->address, 16));
        if (theirs->line)
            EXPECT_EQ(line, theirs->line);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FunctionBreakTest, ::testing::ValuesIn(breakFixtures()), testName);
