// Register groups from a program's debugging information (dravodump -mm): nested structures,
// arrays, typedef chains, bit fields, a list type that refers to itself, nesting deeper than the
// limit and names longer than any fixed buffer; the output read back by the memory-map loader.
#include "debugger/tests/FixtureSupport.h"
#include "project/MemoryMap.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <map>

using namespace fixtures;

namespace {

// The test runs the built program as a separate process, so it covers the command line and the
// printed text as well.
const QString kDump = QStringLiteral(DRAVO_BINARY_DIR "/programs/dravodump/dravodump");

// The same source is compiled with three DWARF versions for Thumb and once for ARM with
// optimisation. One set of expected groups serves them all, so the output must not depend on how
// the types are encoded.
std::vector<Fixture> programs()
{
    std::vector<Fixture> list;
    for (const char *dwarf : {"-gdwarf-2", "-gdwarf-4", "-gdwarf-5"})
        list.push_back({QStringLiteral("peripherals-cortex-m3") + QString::fromLatin1(dwarf).mid(2),
                        {"peripherals.c"},
                        {"-mcpu=cortex-m3", "-mthumb", "-O0", QString::fromLatin1(dwarf)}});
    list.push_back({"peripherals-arm7tdmi-dwarf4", {"peripherals.c"}, {"-mcpu=arm7tdmi", "-marm", "-O1", "-gdwarf-4"}});
    return list;
}

// The lines of each group by its name.
std::map<QString, QStringList> groups(const QByteArray &text)
{
    std::map<QString, QStringList> out;
    // The pattern is anchored and wants exactly eight lowercase hex digits. A start tag in another
    // format opens no group, and the test then finds that group absent.
    static const QRegularExpression start(R"re(^<RegisterGroup name="([^"]*)" start="0x[0-9a-f]{8}">$)re");
    QString current;
    for (const QString &line : QString::fromLatin1(text).split('\n')) {
        const auto m = start.match(line);
        if (m.hasMatch()) {
            current = m.captured(1);
            out[current] << line;
        } else if (!current.isEmpty()) {
            // The closing tag still belongs to the group; clearing the name after it makes the
            // loop skip lines outside groups, such as the root tags.
            out[current] << line;
            if (line == "</RegisterGroup>")
                current.clear();
        }
    }
    return out;
}

// Only carries the Fixture parameter for the test below.
class RegisterGroupsTest : public ::testing::TestWithParam<Fixture> {};

// The output is checked twice: as exact lines of text, then through the memory-map loader, which
// must arrive at the same addresses.
TEST_P(RegisterGroupsTest, GroupsFollowTheTypesTheGlobalsPointTo)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(kDump)) << "dravodump is not built";
    const fixtures::Run r = run(kDump, {"-mm", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("<Root>\n"));
    EXPECT_TRUE(r.out.endsWith("</Root>\n"));
    const std::map<QString, QStringList> all = groups(r.out);

    // Names join the path of members and array indices without separators. In TIMER a block holds
    // two counters of 4 bytes, so blocks1inner0COUNT lies at 1 * 8 + 0 * 4 = 0x0008. Single-byte
    // array elements become registers of size 1, one address apart.
    const std::map<QString, QStringList> expected = {
        {"UART0",
         {R"(<RegisterGroup name="UART0" start="0x4000c000">)",
          R"(  <Register name="DR" start="+0x0000" size="4" access="Read/Write"/>)",
          R"(  <Register name="FR" start="+0x0018" size="4" access="Read/Write"/>)",
          R"(  <Register name="ID" start="+0x001c" size="4" access="ReadOnly"/>)",
          R"(  <Register name="CTRL" start="+0x0020" size="4" access="Read/Write">)",
          R"(    <BitField name="EN" start="0" size="1"/>)",
          R"(    <BitField name="MODE" start="1" size="3"/>)",
          R"(    <BitField name="DIV" start="8" size="8"/>)",
          R"(  </Register>)",
          R"(  <Register name="BUF0" start="+0x0024" size="1" access="Read/Write"/>)",
          R"(  <Register name="BUF1" start="+0x0025" size="1" access="Read/Write"/>)",
          R"(  <Register name="BUF2" start="+0x0026" size="1" access="Read/Write"/>)",
          R"(  <Register name="BUF3" start="+0x0027" size="1" access="Read/Write"/>)",
          R"(  <Register name="reserved" start="+0x0028" size="4" access="Read/Write"/>)",
          R"(  <Register name="PAIRLO" start="+0x002c" size="4" access="Read/Write"/>)",
          R"(  <Register name="PAIRHI" start="+0x0030" size="4" access="Read/Write"/>)",
          R"(</RegisterGroup>)"}},
        // The list's own pointer is one register: the type is not entered again.
        {"LIST",
         {R"(<RegisterGroup name="LIST" start="0x20001000">)",
          R"(  <Register name="next" start="+0x0000" size="4" access="Read/Write"/>)",
          R"(  <Register name="value" start="+0x0004" size="4" access="Read/Write"/>)",
          R"(</RegisterGroup>)"}},
        {"TIMER",
         {R"(<RegisterGroup name="TIMER" start="0x40030000">)",
          R"(  <Register name="blocks0inner0COUNT" start="+0x0000" size="4" access="Read/Write"/>)",
          R"(  <Register name="blocks0inner1COUNT" start="+0x0004" size="4" access="Read/Write"/>)",
          R"(  <Register name="blocks1inner0COUNT" start="+0x0008" size="4" access="Read/Write"/>)",
          R"(  <Register name="blocks1inner1COUNT" start="+0x000c" size="4" access="Read/Write"/>)",
          R"(</RegisterGroup>)"}},
        // Twenty-one structures deep: below the depth limit nothing is written.
        {"DEEP", {R"(<RegisterGroup name="DEEP" start="0x40050000">)", R"(</RegisterGroup>)"}},
    };
    for (const auto &[name, lines] : expected) {
        // Without this check, the at call below would throw for an absent group and hide which
        // name was missing.
        ASSERT_TRUE(all.count(name)) << name.toStdString();
        EXPECT_EQ(all.at(name), lines) << name.toStdString();
    }
    // A name of some 1,500 characters, whole.
    QString longName;
    // Each of the four rounds adds one nesting level, L1_ to L4_, followed by 300 letters. The
    // register's name is the whole path, so a cut at any point makes the comparison fail.
    for (int i = 1; i < 5; ++i)
        longName += QString("L%1_").arg(i) + QString(300, QLatin1Char('x'));
    longName += "REG";
    ASSERT_TRUE(all.count("LONG"));
    // Start tag, one register and closing tag: this makes the index 1 below valid.
    ASSERT_EQ(all.at("LONG").size(), 3);
    EXPECT_EQ(all.at("LONG")[1],
              QString(R"(  <Register name="%1" start="+0x0000" size="4" access="Read/Write"/>)").arg(longName));
    // These names must not appear as groups at all, not even as empty ones like DEEP.
    for (const char *absent : {"__private", "zeroed", "fixed"})
        EXPECT_FALSE(all.count(QString::fromLatin1(absent))) << absent;

    // The memory-map loader reads the groups with their resolved addresses and sizes.
    MemoryMap map;
    // The loader gets the text exactly as it was printed, root element included, and its error
    // text explains a failure.
    ASSERT_TRUE(map.loadFromString(r.out.constData())) << map.errorText();
    std::map<QString, std::pair<uint32_t, uint32_t>> registers;
    QStringList fields;
    // The list is flat, so a register's group has to be found through its parent. Both the parent
    // and its name are checked for null before the name is compared.
    for (const MemoryMapElement *e : map.getAllElements()) {
        const MemoryMapElement *group = static_cast<const MemoryMapElement *>(e->parent());
        if (e->elementType() == MemoryMapElement::Register && group && group->name()
            && QLatin1String(group->name()) == QLatin1String("UART0"))
            registers[QString::fromLatin1(e->name())] = {e->address(), e->size()};
        // Bit fields are collected from all groups, so the comparison at the end also shows that
        // none but the three of CTRL exist.
        if (e->elementType() == MemoryMapElement::BitField)
            fields << QString("%1 %2 %3").arg(e->name(), e->addressAsString(), e->sizeAsString());
    }
    const std::map<QString, std::pair<uint32_t, uint32_t>> uart = {
        {"DR", {0x4000C000, 4}},   {"FR", {0x4000C018, 4}},   {"ID", {0x4000C01C, 4}},
        {"CTRL", {0x4000C020, 4}}, {"BUF0", {0x4000C024, 1}}, {"BUF1", {0x4000C025, 1}},
        {"BUF2", {0x4000C026, 1}}, {"BUF3", {0x4000C027, 1}}, {"reserved", {0x4000C028, 4}},
        {"PAIRLO", {0x4000C02C, 4}}, {"PAIRHI", {0x4000C030, 4}},
    };
    // Comparing whole maps catches a register too many as well as one that is absent or misplaced.
    EXPECT_EQ(registers, uart);
    // This comparison depends on order, so the loader must keep the fields in the order in which
    // they were written.
    EXPECT_EQ(fields, (QStringList{"EN 0 1", "MODE 1 3", "DIV 8 8"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, RegisterGroupsTest, ::testing::ValuesIn(programs()), fixtureLabel<::testing::TestParamInfo<Fixture>>);

} // namespace
