// Programs built with link-time optimisation: the out-of-line functions of the link-time unit
// take their names from entries of the units compiled earlier (DW_AT_abstract_origin across
// units, DW_FORM_ref_addr), some of them later in .debug_info. Every function the debugger
// places is named as arm-none-eabi-nm and gdb-multiarch's "info functions" name it, with the
// entry trees kept (the debugger) and with each tree dropped after indexing (dravodump).
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <set>

using namespace fixtures;

namespace {

std::vector<Fixture> ltoFixtures()
{
    std::vector<Fixture> list;
    auto add = [&list](const QString &name, const QStringList &target, const QString &level, QStringList extra = {},
                       QStringList link = {}) {
        Fixture f{name, {"program.c", "helpers.c"}, target + QStringList{level, "-g", "-flto"} + extra};
        f.linkFlags << "-flto" << level << "-g" << link;
        list.push_back(f);
    };
    const QStringList m3{"-mcpu=cortex-m3", "-mthumb"}, arm{"-mcpu=arm7tdmi", "-marm"};
    add("lto-O2-cortex-m3", m3, "-O2");
    add("lto-O1-cortex-m3", m3, "-O1");
    add("lto-Os-arm7tdmi", arm, "-Os");
    add("lto-O2-dwarf4-arm7tdmi", arm, "-O2", {"-gdwarf-4"}, {"-gdwarf-4"});
    add("lto-O2-gc-sections-cortex-m3", m3, "-O2", {"-ffunction-sections"}, {"-Wl,--gc-sections"});
    return list;
}

// The names of the functions gdb has debugging information for ("info functions", the part
// before "Non-debugging symbols:").
std::set<QString> gdbFunctions(const QString &file)
{
    std::set<QString> names;
    static const QRegularExpression declaration(R"re(^\d+:\s+(?:.*?[\s*&])?([A-Za-z_]\w*)\()re");
    const QByteArray text = output("gdb-multiarch", {"-nx", "-batch", "-ex", "info functions", file});
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(QLatin1String("Non-debugging symbols")))
            break;
        const QRegularExpressionMatch m = declaration.match(line);
        if (m.hasMatch())
            names.insert(m.captured(1));
    }
    return names;
}

// nm's name without the suffixes of gcc's clones and link-time privatised copies
// (".part.0", ".isra.0", ".constprop.0", ".lto_priv.0"): the function's own name.
QString baseName(const QString &symbol)
{
    const qsizetype dot = symbol.indexOf(QLatin1Char('.'));
    return dot > 0 ? symbol.left(dot) : symbol;
}

class DwarfLtoNamesTest : public ::testing::TestWithParam<Fixture>
{
};

} // namespace

TEST_P(DwarfLtoNamesTest, EveryFunctionIsNamedAsNmAndGdbNameIt)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const std::set<QString> debugged = gdbFunctions(file);
    ASSERT_TRUE(debugged.count("main"));

    ElfFile elf(true, true);
    elf.load(Path(file));
    DwarfFile kept(elf.endian()), dropped(elf.endian());
    dropped.keepEntryTrees = false;
    testing::internal::CaptureStderr();
    kept.loadDebugInformation(&elf, 0);
    dropped.loadDebugInformation(&elf, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // At least one function of the link-time unit takes its name from another unit: else the
    // fixture shows nothing.
    bool acrossUnits = false;
    int checked = 0;
    for (const NmRow &symbol : nm(file, {"-S", "--defined-only"})) {
        if (!symbol.hasSize || symbol.size == 0 || !symbol.value || QChar(symbol.type).toLower() != QLatin1Char('t'))
            continue;
        const QString name = baseName(symbol.name);
        if (!debugged.count(name))
            continue;
        const unsigned address = symbol.value & ~1u;
        SCOPED_TRACE(QStringLiteral("%1 at 0x%2").arg(symbol.name).arg(address, 0, 16).toStdString());
        for (DwarfFile *dwarf : {&kept, &dropped}) {
            SCOPED_TRACE(dwarf == &kept ? "trees kept" : "trees dropped");
            DwarfDebuggingInformationSubprogram *s = dwarf->getSubprogram(address);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->lowAddress(), address);
            EXPECT_EQ(QString::fromLatin1(s->getName()), name);
            QString function, type;
            Path path;
            int line = 0;
            unsigned start = 0, end = 0;
            dwarf->mapAddress(address, function, type, path, line, start, end);
            EXPECT_EQ(function, name);
            DwarfAttributeValue v;
            if (dwarf == &kept && !s->getAttribute2(Dwarf::DW_AT_name, v)) {
                DwarfDebuggingInformationEntry *origin = s->getAbstractOrigin();
                acrossUnits = acrossUnits || (origin && origin->unit != s->unit);
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, 3);
    EXPECT_TRUE(acrossUnits);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfLtoNamesTest, ::testing::ValuesIn(ltoFixtures()), testName);
