// The debugger's DWARF lookups on the program set against gdb-multiarch over the same ELF file
// (no target): for every instruction of the program's functions, the line gdb's "list *address"
// names, and the function the ELF symbol table (readelf) holds it in (gdb's own function names
// come from the dropped functions' entries there, which start at 0 too).
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/dwarf/DwarfLookup.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/GdbProgramSetSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

class GdbProgramSetTest : public ::testing::TestWithParam<const char *> {};

// A --gc-sections link leaves the dropped functions' line sequences at address 0, over the
// vector table and the first live functions: none of their rows may name a live address. With
// a live function at 0 (c-zero), it is found there and the dropped ones are not.
TEST_P(GdbProgramSetTest, EveryInstructionHasGdbsFunctionAndLine)
{
    const QString elf = gdbset::program(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(elf.isEmpty());
    const auto loaded = fixtures::loadDwarf(elf);
    std::vector<unsigned> addresses = fixtures::instructionAddresses(elf);
    ASSERT_GT(addresses.size(), 50u);
    QStringList commands;
    for (unsigned a : addresses)
        commands << QStringLiteral("list *0x%1,*0x%1").arg(a, 0, 16);
    const QStringList answers = gdbset::askGdb(elf, commands);
    static const QRegularExpression where(R"re(^0x[0-9a-f]+ is in (\S+) \((\S+):(\d+)\)\.)re");
    const std::vector<fixtures::SymbolRow> symbols = fixtures::readelfSymbols(elf);
    auto functionAt = [&symbols](unsigned address) {
        for (const fixtures::SymbolRow &s : symbols)
            if (s.type == QLatin1String("FUNC") && address >= (s.value & ~1u) && address < (s.value & ~1u) + s.size)
                return s.name;
        return QString();
    };
    auto inObject = [&symbols](unsigned address) {
        for (const fixtures::SymbolRow &s : symbols)
            if (s.type == QLatin1String("OBJECT") && address >= s.value && address < s.value + s.size)
                return true;
        return false;
    };
    int compared = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const QRegularExpressionMatch m = where.match(answers.at(qsizetype(i)));
        // Only the program's own code: the C library's helpers carry alias symbols. Words of the
        // vector table read as instructions are data (with code at 0, gdb gives them the lines
        // of a dropped function's rows at 0; the map gives them none).
        if (!m.hasMatch() || !m.captured(2).endsWith(gdbset::source(QString::fromLatin1(GetParam())))
            || inObject(addresses[i]))
            continue;
        ++compared;
        QString function, type;
        Path file;
        int line = 0;
        unsigned start = 0, end = 0;
        const bool found = loaded->dwarf->mapAddress(addresses[i], function, type, file, line, start, end);
        const QString ours = QStringLiteral("%1 %2:%3").arg(function, file.fileName()).arg(line);
        const QString gdb = QStringLiteral("%1 %2:%3").arg(functionAt(addresses[i]), Path(m.captured(2)).fileName(),
                                                          m.captured(3));
        EXPECT_TRUE(found && ours == gdb) << "at 0x" << std::hex << addresses[i] << ": ours " << ours.toStdString()
                                          << ", gdb and readelf " << gdb.toStdString();
    }
    EXPECT_GT(compared, 40);
}

INSTANTIATE_TEST_SUITE_P(Programs, GdbProgramSetTest, ::testing::Values("c-gc", "c-O0", "c-zero"),
                         [](const auto &info) {
                             std::string s = info.param;
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return s;
                         });

} // namespace

namespace {

// An ARM7 program at -Os with DWARF 3 whose main is linked at address 0, beside the functions
// of its other file that --gc-sections dropped (their rows, ranges and entries at 0 as well):
// every instruction of main and of the kept function has gdb's line ("list *address") and
// readelf's function, the function there is main (the entry the scopes and the locals start
// from), and no dropped function of the other file names an address.
TEST(GdbProgramSetZero, MainAtZeroBesideAnotherFilesDroppedFunctions)
{
    fixtures::Fixture f;
    f.name = QStringLiteral("zerostart-arm7-Os");
    f.sources = {QStringLiteral("zerostart/start.c"), QStringLiteral("zerostart/feat.c")};
    f.flags = {"-mcpu=arm7tdmi", "-marm", "-Os", "-gdwarf-3", "-nostartfiles", "-ffunction-sections",
               "-fdata-sections"};
    f.linkFlags = {"-Wl,--gc-sections", "-T", QStringLiteral(DRAVO_TEST_DATA "/zerostart/zero.ld")};
    const QString elf = fixtures::build(f);
    ASSERT_FALSE(elf.isEmpty());
    const auto loaded = fixtures::loadDwarf(elf);
    const std::vector<unsigned> addresses = fixtures::instructionAddresses(elf);
    ASSERT_GT(addresses.size(), 10u);
    QStringList commands;
    for (unsigned a : addresses)
        commands << QStringLiteral("list *0x%1,*0x%1").arg(a, 0, 16);
    const QStringList answers = gdbset::askGdb(elf, commands);
    static const QRegularExpression where(R"re(^0x[0-9a-f]+ is in (\S+) \((\S+):(\d+)\)\.)re");
    int compared = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const QRegularExpressionMatch m = where.match(answers.at(qsizetype(i)));
        if (!m.hasMatch())
            continue;
        ++compared;
        QString function, type;
        Path file;
        int line = 0;
        unsigned start = 0, end = 0;
        const bool found = loaded->dwarf->mapAddress(addresses[i], function, type, file, line, start, end);
        const QString ours = QStringLiteral("%1 %2:%3").arg(function, file.fileName()).arg(line);
        const QString gdb = QStringLiteral("%1 %2:%3").arg(m.captured(1), Path(m.captured(2)).fileName(), m.captured(3));
        EXPECT_TRUE(found && ours == gdb) << "at 0x" << std::hex << addresses[i] << ": ours " << ours.toStdString()
                                          << ", gdb " << gdb.toStdString();
        DwarfDebuggingInformationSubprogram *s = loaded->dwarf->getSubprogram(addresses[i]);
        EXPECT_TRUE(s && QByteArray(s->getName()) == m.captured(1).toLatin1())
            << "at 0x" << std::hex << addresses[i] << ": the function is " << (s ? s->getName() : "none");
        // The scope the locals come from, and the call-frame entry the unwinding reads.
        DwarfLocator locator(loaded->dwarf.get());
        EXPECT_TRUE(locator.locate(addresses[i]) && locator.function && locator.function->getName()
                    && QByteArray(locator.function->getName()) == m.captured(1).toLatin1())
            << "at 0x" << std::hex << addresses[i];
        EXPECT_TRUE(loaded->dwarf->frame.computeRegisters(addresses[i])) << "at 0x" << std::hex << addresses[i];
    }
    EXPECT_GE(compared, int(addresses.size()) - 2);
    // main's own range starts at 0.
    DwarfDebuggingInformationSubprogram *main = loaded->dwarf->getSubprogram(0);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->lowAddress(), 0u);
    EXPECT_GT(main->highAddress(), 0x20u);
}

// Member functions of the C++ programs are named as addr2line -C -f names them: once with
// their namespace, class and template arguments.
TEST(GdbProgramSetNames, CxxFunctionsAreNamedAsAddr2lineNamesThem)
{
    for (const char *name : {"cxx-O0", "cxx-O2"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        const auto loaded = fixtures::loadDwarf(elf);
        std::vector<unsigned> entries;
        QByteArray input;
        for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(elf))
            if (s.type == QLatin1String("FUNC") && s.name.contains(QLatin1String("3geo"))) {
                entries.push_back(s.value & ~1u);
                input += QByteArray::number(s.value & ~1u, 16) + '\n';
            }
        const QList<QByteArray> answers = fixtures::output("arm-none-eabi-addr2line", {"-C", "-f", "-e", elf}, input)
                                              .split('\n');
        ASSERT_GE(answers.size(), qsizetype(2 * entries.size()));
        int members = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString theirs = QString::fromLatin1(answers[qsizetype(2 * i)]);
            // Member functions (free functions are named by their DW_AT_name alone).
            if (!answers[qsizetype(2 * i + 1)].contains("gdbset.cpp") || !theirs.startsWith(QLatin1String("geo::"))
                || std::count(entries.begin(), entries.end(), entries[i]) > 1)
                continue;
            QString function, type;
            Path file;
            int line = 0;
            unsigned start = 0, end = 0;
            loaded->dwarf->mapAddress(entries[i], function, type, file, line, start, end);
            EXPECT_EQ(function, theirs) << "at 0x" << std::hex << entries[i];
            members += theirs.startsWith(QLatin1String("geo::"));
        }
        EXPECT_GE(members, 3);
    }
}

} // namespace

namespace {

// Whether an inlined subroutine inside the entry covers the address (gdb's scope there is the
// inlined function's own).
bool inInlined(DwarfDebuggingInformationEntry *e, unsigned address, int depth = 0)
{
    for (DwarfDebuggingInformationEntry *c = e->child; c && depth < 64; c = c->next) {
        std::vector<std::pair<unsigned, unsigned>> ranges;
        if (unsigned(c->tag) == 0x1d && dwarfRanges(c, ranges))
            for (const auto &[low, high] : ranges)
                if (address >= low && address < high)
                    return true;
        if (inInlined(c, address, depth + 1))
            return true;
    }
    return false;
}

// Whether a block of the entry with a low and high address ends at the address: the locator
// counts a block's high bound as inside it (a return address after the block's last call),
// gdb does not.
bool atBlockEnd(DwarfDebuggingInformationEntry *e, unsigned address, int depth = 0)
{
    for (DwarfDebuggingInformationEntry *c = e->child; c && depth < 64; c = c->next) {
        unsigned low = 0, high = 0;
        if (unsigned(c->tag) == 0x0b && c->getPcRange(low, high) && high == address)
            return true;
        if (atBlockEnd(c, address, depth + 1))
            return true;
    }
    return false;
}

// The names visible at every instruction of fold (its loop's blocks and the blocks in them are
// address ranges at -O2) and of the out-of-line copy of the inlined counted (its static local
// belongs to the abstract instance), against gdb's "info scope" at the address.
TEST(GdbProgramSetScopes, LocalsAtEveryInstructionAreGdbsInfoScope)
{
    for (const char *name : {"c-O2", "c-O0"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        const auto loaded = fixtures::loadDwarf(elf);
        std::vector<unsigned> addresses;
        for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(elf))
            if (s.type == QLatin1String("FUNC") && (s.name == QLatin1String("fold") || s.name == QLatin1String("counted")))
                for (unsigned a : fixtures::instructionAddresses(elf))
                    if (a >= (s.value & ~1u) && a < (s.value & ~1u) + s.size)
                        addresses.push_back(a);
        ASSERT_GT(addresses.size(), 10u);
        QStringList commands;
        for (unsigned a : addresses)
            commands << QStringLiteral("info scope *0x%1").arg(a, 0, 16);
        const QStringList answers = gdbset::askGdb(elf, commands);
        static const QRegularExpression symbol(QStringLiteral("^Symbol (\\S+) is (.*)$"), QRegularExpression::MultilineOption);
        int compared = 0;
        bool sawStatic = false, sawNested = false;
        for (size_t i = 0; i < addresses.size(); ++i) {
            DwarfLocator locator(loaded->dwarf.get());
            locator.locate(addresses[i]);
            ASSERT_NE(locator.function, nullptr) << std::hex << addresses[i];
            if (inInlined(locator.function, addresses[i]) || atBlockEnd(locator.function, addresses[i]))
                continue;
            QStringList theirs;
            for (auto it = symbol.globalMatch(answers.at(qsizetype(i))); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (!m.captured(2).startsWith(QLatin1String("a function")))
                    theirs << m.captured(1);
            }
            std::list<DwarfDebuggingInformationEntry *> entries;
            locator.getParameters(entries);
            locator.getLocals(entries);
            DwarfDebuggingInformationEntry *origin = locator.function->getAbstractOrigin();
            QStringList ours;
            for (DwarfDebuggingInformationEntry *e : entries) {
                DwarfDebuggingInformationEntry *p = e->parent;
                while (p && p != locator.function && p != origin)
                    p = p->parent;
                if (p && !ours.contains(QString::fromLatin1(e->getName())))
                    ours << QString::fromLatin1(e->getName());
            }
            theirs.removeDuplicates();
            theirs.sort();
            ours.sort();
            sawStatic = sawStatic || theirs.contains(QLatin1String("calls"));
            sawNested = sawNested || theirs.contains(QLatin1String("scaled"));
            ++compared;
            EXPECT_EQ(ours.join(' '), theirs.join(' ')) << "at 0x" << std::hex << addresses[i];
        }
        EXPECT_GT(compared, 10);
        EXPECT_TRUE(sawStatic && sawNested);
    }
}

} // namespace
