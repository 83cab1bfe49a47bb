// Programs built with link-time optimisation: the out-of-line functions of the link-time unit
// take their names from entries of the units compiled earlier (DW_AT_abstract_origin across
// units, DW_FORM_ref_addr), some of them later in .debug_info. Every function the debugger
// places is named as arm-none-eabi-addr2line names it and gdb-multiarch's "info functions"
// declares it, with the entry trees kept (the debugger) and with each tree dropped after
// indexing (dravodump).
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>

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
    // C++: namespaces, classes and templates, named from their linkage names.
    Fixture cxx{"lto-O2-cxx-cortex-m3", {"templates.cpp"},
                m3 + QStringList{"-O2", "-g", "-flto", "-fno-exceptions", "-fno-rtti"}};
    cxx.compiler = QStringLiteral("arm-none-eabi-g++");
    cxx.linkFlags << m3 << "-flto" << "-O2" << "-g" << "--specs=nosys.specs";
    list.push_back(cxx);
    return list;
}

// The declarations of the functions gdb has debugging information for ("info functions", the
// part before "Non-debugging symbols:"): "int main(void)", "float fixture::twice<float>(float)".
QStringList gdbFunctions(const QString &file)
{
    QStringList declarations;
    static const QRegularExpression declaration(R"re(^\d+:\s+(.*\));$)re");
    const QByteArray text = output("gdb-multiarch", {"-nx", "-batch", "-ex", "set width 0", "-ex", "info functions", file});
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(QLatin1String("Non-debugging symbols")))
            break;
        const QRegularExpressionMatch m = declaration.match(line);
        if (m.hasMatch())
            declarations << m.captured(1);
    }
    return declarations;
}

// The function's name in a declaration as addr2line -f -C prints it: without the return type
// and the parameters ("float fixture::twice<float>(float)" -> "fixture::twice<float>").
QString nameIn(const QString &declaration)
{
    int depth = 0;
    qsizetype start = 0, end = declaration.size();
    for (qsizetype i = 0; i < declaration.size(); ++i) {
        const QChar c = declaration.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0)
            start = i + 1;
        else if (c == QLatin1Char('(') && depth == 0) {
            end = i;
            break;
        }
    }
    QString name = declaration.mid(start, end - start);
    while (name.startsWith(QLatin1Char('*')) || name.startsWith(QLatin1Char('&')))
        name.remove(0, 1);
    return name;
}

class DwarfLtoNamesTest : public ::testing::TestWithParam<Fixture>
{
};

} // namespace

// Each function nm lists with code is named as addr2line names it from the debugging
// information (the outermost function at its address, past what is inlined there), and gdb has
// a declaration by that name.
TEST_P(DwarfLtoNamesTest, EveryFunctionIsNamedAsAddr2lineAndGdbNameIt)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const QStringList declarations = gdbFunctions(file);
    ASSERT_FALSE(declarations.isEmpty());

    std::map<unsigned, QString> functions; // address -> nm's name
    for (const NmRow &symbol : nm(file, {"-S", "--defined-only"}))
        if (symbol.hasSize && symbol.size && symbol.value && QChar(symbol.type).toLower() == QLatin1Char('t'))
            functions.emplace(symbol.value & ~1u, symbol.name);
    // addr2line -a -f -i: each address, then the functions inlined there innermost first, each
    // with its line; the last one is the function whose code it is.
    QByteArray input;
    for (const auto &[address, name] : functions)
        input += QByteArray::number(address, 16) + '\n';
    std::map<unsigned, QString> outermost;
    {
        unsigned at = 0;
        int row = 0;
        for (const QByteArray &raw : output("arm-none-eabi-addr2line", {"-a", "-f", "-i", "-C", "-e", file}, input).split('\n')) {
            if (raw.startsWith("0x")) {
                at = raw.mid(2).toUInt(nullptr, 16);
                row = 0;
            } else if (row++ % 2 == 0 && !raw.isEmpty()) {
                outermost[at] = nameIn(QString::fromLatin1(raw));
            }
        }
    }
    ASSERT_EQ(outermost.size(), functions.size());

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
    bool mainSeen = false;
    for (const auto &[address, symbol] : functions) {
        const QString expected = outermost[address];
        // Only the functions gdb knows from the debugging information: not the assembler
        // routines of the libraries (their units describe no functions gdb lists) nor the
        // compiler's static initialisers.
        bool declared = false;
        for (const QString &d : declarations)
            declared = declared || nameIn(d) == expected;
        if (!declared)
            continue;
        SCOPED_TRACE(QStringLiteral("%1 at 0x%2").arg(symbol).arg(address, 0, 16).toStdString());
        mainSeen = mainSeen || expected == QLatin1String("main");
        for (DwarfFile *dwarf : {&kept, &dropped}) {
            SCOPED_TRACE(dwarf == &kept ? "trees kept" : "trees dropped");
            DwarfDebuggingInformationSubprogram *s = dwarf->getSubprogram(address);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->lowAddress(), address);
            QString function, type;
            Path path;
            int line = 0;
            unsigned start = 0, end = 0;
            dwarf->mapAddress(address, function, type, path, line, start, end);
            // (A C++ function named from its linkage name shows its parameters too.)
            EXPECT_EQ(nameIn(function), expected);
            DwarfAttributeValue v;
            if (dwarf == &kept && !s->getAttribute2(Dwarf::DW_AT_name, v)) {
                DwarfDebuggingInformationEntry *origin = s->getAbstractOrigin();
                acrossUnits = acrossUnits || (origin && origin->unit != s->unit);
            }
        }
    }
    EXPECT_TRUE(mainSeen);
    EXPECT_TRUE(acrossUnits);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwarfLtoNamesTest, ::testing::ValuesIn(ltoFixtures()), testName);
