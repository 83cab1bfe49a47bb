// Memory maps read from text: element types, address and size resolution (checked against the
// shell's arithmetic), attribute getters and queries.
#include "project/MemoryMap.h"
#include "project/tests/MemoryMapSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using memmaptest::dump;

namespace {

// Returns the first match in the order of getAllElements(), so a name used twice finds the earlier
// element. Elements without a name are passed over before strcmp, which must not get a null
// pointer. Callers assert the result, since an unknown name gives null.
const MemoryMapElement *named(const MemoryMap &map, const char *name)
{
    for (const MemoryMapElement *e : map.getAllElements())
        if (e->name() && std::strcmp(e->name(), name) == 0)
            return e;
    return nullptr;
}

// An element without a name still takes a place in the list, as "?", so positions and length match
// the element list.
QStringList names(const MemoryMapElementList &list)
{
    QStringList out;
    for (const MemoryMapElement *e : list)
        out.append(QString::fromUtf8(e->name() ? e->name() : "?"));
    return out;
}

TEST(MemoryMapElement, TypeFromTheExactTagName)
{
    // Besides the known tags, the table holds near misses: "registergroup" differs in case and
    // "Registers" has one letter more. Both must give Other, which rules out matching that ignores
    // case or looks at a prefix.
    const std::pair<const char *, MemoryMapElement::ElementType> cases[] = {
        {"MemorySegment", MemoryMapElement::MemorySegment}, {"Register", MemoryMapElement::Register},
        {"ProgramSection", MemoryMapElement::ProgramSection}, {"Root", MemoryMapElement::Root},
        {"RegisterGroup", MemoryMapElement::RegisterGroup}, {"BitField", MemoryMapElement::BitField},
        {"Enum", MemoryMapElement::Enum}, {"Processor", MemoryMapElement::Processor},
        {"Vector", MemoryMapElement::Vector}, {"Import", MemoryMapElement::Other},
        {"ImportSVD", MemoryMapElement::Other}, {"registergroup", MemoryMapElement::Other},
        {"Registers", MemoryMapElement::Other}, {"", MemoryMapElement::Other},
    };
    for (const auto &[tag, type] : cases)
        EXPECT_EQ(MemoryMapElement::typeOfTag(tag), type) << tag;
    // The numbers are the readers' contract.
    EXPECT_EQ(int(MemoryMapElement::RegisterGroup), 4);
    EXPECT_EQ(int(MemoryMapElement::Other), 9);

    MemoryMap map;
    ASSERT_TRUE(map.loadFromString("<Root><Vector name=\"v\"/><Import filename=\"x\"/></Root>"));
    const MemoryMapElementList all = map.getAllElements();
    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0]->elementType(), MemoryMapElement::Root);
    EXPECT_EQ(all[1]->elementType(), MemoryMapElement::Vector);
    EXPECT_EQ(all[2]->elementType(), MemoryMapElement::Other); // a failed import stays
}

// One element to check within a map. The element is looked up by name, so names have to be unique
// within a case's map.
struct Resolved
{
    const char *element;
    const char *shellAddress; // shell arithmetic for the expected address
    // The size after evaluation and the cut to 32 bits: a size of 0x100000010 is expected as 0x10.
    unsigned size;
};

// A map text with the elements to check in it. The name goes into the failure trace, and the
// case's own address serves as the key for its loaded map.
struct AddressCase
{
    const char *name;
    const char *map;
    std::vector<Resolved> expected;
};

// In the first case S is at 0x800, G adds 0x40 and R adds 8, giving 0x848, while B and E keep
// their plain starts 3 and 2. E is written "0b10" in the map but 2 for the shell, as POSIX shell
// arithmetic has no binary literals. In the wrapping case 0xFFFFFFF0+0x20 becomes 0x10, and adding
// 0xFFFFFFFF to that gives 0xF. In the last case R2 is at 0x108, not 0x10C, because R's own start
// is not added; the size "010" is octal and reads as 8.
const AddressCase addressCases[] = {
    {"relative starts add the enclosing segment's and group's address",
     "<Root><MemorySegment name=\"S\" start=\"0x800\" size=\"0x400*2\">"
     "<RegisterGroup name=\"G\" start=\"+0x40\" size=\"0x100\">"
     "<Register name=\"R\" start=\"+0x8\" size=\"4\"><BitField name=\"B\" start=\"3\" size=\"2\">"
     "<Enum name=\"E\" start=\"0b10\"/></BitField></Register></RegisterGroup></MemorySegment></Root>",
     {{"S", "0x800", 0x800}, {"G", "0x800+0x40", 0x100}, {"R", "0x800+0x40+0x8", 4},
      {"B", "3", 2}, {"E", "2", 0}}},
    {"a group without start passes the segment's address on",
     "<Root><MemorySegment name=\"S\" start=\"0x800\"><RegisterGroup name=\"G\">"
     "<Register name=\"R\" start=\"+0x10\" size=\"0x10\"/></RegisterGroup></MemorySegment></Root>",
     {{"G", "0", 0}, {"R", "0x800+0x10", 16}}},
    {"root, processor, vector and other elements keep 0 and pass their base on",
     "<Root name=\"top\" start=\"0x100\"><MemorySegment name=\"S\" start=\"0x2000\">"
     "<Vector name=\"V\" start=\"0x50\"><Register name=\"R\" start=\"+4\"/></Vector>"
     "<Foo name=\"O\" start=\"7\"><RegisterGroup name=\"G\" start=\"+0x10\"/></Foo>"
     "<Processor name=\"P\" start=\"9\" size=\"9\"><Register name=\"Q\" start=\"+8\"/></Processor>"
     "</MemorySegment></Root>",
     {{"top", "0", 0}, {"V", "0", 0}, {"R", "0x2000+4", 0}, {"O", "0", 0}, {"G", "0x2000+0x10", 0},
      {"P", "0", 0}, {"Q", "0x2000+8", 0}}},
    {"addresses wrap at 32 bits",
     "<Root><MemorySegment name=\"S\" start=\"0xFFFFFFF0\"><RegisterGroup name=\"G\" start=\"+0x20\">"
     "<Register name=\"R\" start=\"+0xFFFFFFFF\"/></RegisterGroup></MemorySegment>"
     "<MemorySegment name=\"T\" start=\"0x123456789\" size=\"0x100000010\"/></Root>",
     {{"G", "(0xFFFFFFF0+0x20)&0xFFFFFFFF", 0}, {"R", "(((0xFFFFFFF0+0x20)&0xFFFFFFFF)+0xFFFFFFFF)&0xFFFFFFFF", 0},
      {"T", "0x123456789&0xFFFFFFFF", 0x10}}},
    {"expressions; what does not evaluate reads as 0",
     "<Root><MemorySegment name=\"S\" start=\"0x1000+0x20*2\" size=\"nonsense\">"
     "<ProgramSection name=\"P\" start=\"+(1&lt;&lt;4)\" size=\"0x10-1\"/>"
     "<ProgramSection name=\"Q\" start=\"junk\"/><ProgramSection name=\"Q2\" start=\"+junk\"/>"
     "<ProgramSection name=\"Q3\" start=\"\"/></MemorySegment></Root>",
     {{"S", "0x1000+0x20*2", 0}, {"P", "0x1000+0x20*2+(1<<4)", 15}, {"Q", "0", 0},
      {"Q2", "0x1000+0x20*2", 0}, {"Q3", "0", 0}}},
    {"a register's start is no base for what it holds; item sizes are literals",
     "<Root><RegisterGroup name=\"G\" start=\"0x100\"><Register name=\"R\" start=\"+4\" size=\"010\">"
     "<Register name=\"R2\" start=\"+8\" size=\"0b11\"/></Register></RegisterGroup></Root>",
     {{"R", "0x100+4", 8}, {"R2", "0x100+8", 3}}},
};

// Gathers the address expressions of all cases into one shell command, then compares the output
// line by line with the addresses the maps resolve. A single shell run serves the whole table.
TEST(MemoryMap, ResolvesAddressesAsTheShellAddsThem)
{
    DRAVO_REQUIRE_TOOL("sh");
    std::vector<std::pair<const AddressCase *, const Resolved *>> all;
    // printf repeats its format for each further argument, so one format yields one line per
    // expression. The doubled backslash leaves \n for printf itself to interpret, and # adds the
    // 0x prefix that the parsing below relies on.
    QString script = QStringLiteral("printf '%#x\\n'");
    for (const AddressCase &c : addressCases)
        for (const Resolved &r : c.expected) {
            // Filled in the same step as the script, so entry i belongs to output line i. The
            // pointers refer to the constant table, which outlives the test.
            all.emplace_back(&c, &r);
            script += QStringLiteral(" $((%1))").arg(QString::fromLatin1(r.shellAddress));
        }
    const auto shell = dravo::test::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    ASSERT_EQ(shell.exitCode, 0) << shell.err.constData();
    // Without trimmed() the final newline would add an empty last entry and the count below would
    // be off by one.
    const QList<QByteArray> lines = shell.out.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), all.size());

    // Each case's map is loaded when its first element comes up and reused for the rest.
    std::map<const AddressCase *, std::unique_ptr<MemoryMap>> maps;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto [c, r] = all[i];
        SCOPED_TRACE(c->name);
        // The subscript inserts a null pointer for a case not met before, which is what the check
        // below tests.
        auto &map = maps[c];
        if (!map) {
            map = std::make_unique<MemoryMap>();
            ASSERT_TRUE(map->loadFromString(c->map));
        }
        const MemoryMapElement *e = named(*map, r->element);
        ASSERT_TRUE(e) << r->element;
        bool ok = false;
        // Base 0 reads the number by its prefix, so both "0x848" and the bare "0" that printf
        // writes for zero are understood. The ok flag separates a real zero from a line that
        // failed to parse.
        EXPECT_EQ(e->address(), lines[qsizetype(i)].toULongLong(&ok, 0)) << r->element << " " << r->shellAddress;
        EXPECT_TRUE(ok);
        EXPECT_EQ(e->size(), r->size) << r->element;
    }
}

// Four sections spread present, empty, missing and differently cased values over the getters.
// Values compare with case: "Yes" loads but "yes" does not, though hasLoad() holds for both. An
// empty value is not treated alike everywhere: an empty address_symbol or runin counts as present,
// while an empty start, size, load or inputsections counts as absent.
TEST(MemoryMapElement, AttributeGettersCompareExactly)
{
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(
        "<Root>"
        "<ProgramSection name=\"a\" load=\"Yes\" access=\"ReadOnly\" start=\"\" address_symbol=\"\" alignment=\"0x10\" inputsections=\"*(.text)\"/>"
        "<ProgramSection name=\"b\" load=\"yes\" access=\"readonly\" size=\"\" alignment=\"010\" inputsections=\"\"/>"
        "<ProgramSection name=\"c\" access=\"WriteOnly\" runin=\"\" fill=\"0xff\" endian=\"little\" addressSpace=\"io\"/>"
        "<ProgramSection name=\"d\" access=\"None\" load=\"\" start=\"8\" size=\"4\" end_symbol=\"e\" size_symbol=\"s\"/>"
        "</Root>"));
    const MemoryMapElement *a = named(map, "a"), *b = named(map, "b"), *c = named(map, "c"), *d = named(map, "d");
    ASSERT_TRUE(a && b && c && d);
    // The four flags are the results expected for the sections a to d, in that order. They share
    // the names of the element pointers outside, so t.a is an expectation and a is an element.
    const struct
    {
        const char *what;
        bool a, b, c, d;
        // A pointer to a const member function lets one loop call every getter in the table.
        bool (MemoryMapElement::*test)() const;
    } tests[] = {
        {"load", true, false, false, false, &MemoryMapElement::load},
        {"hasLoad", true, true, false, false, &MemoryMapElement::hasLoad},
        {"isReadOnly", true, false, false, false, &MemoryMapElement::isReadOnly},
        {"isWriteOnly", false, false, true, false, &MemoryMapElement::isWriteOnly},
        {"isNone", false, false, false, true, &MemoryMapElement::isNone},
        {"hasAddress", false, false, false, true, &MemoryMapElement::hasAddress},
        {"hasSize", false, false, false, true, &MemoryMapElement::hasSize},
        {"hasAddressSymbol", true, false, false, false, &MemoryMapElement::hasAddressSymbol},
        {"hasEndSymbol", false, false, false, true, &MemoryMapElement::hasEndSymbol},
        {"hasSizeSymbol", false, false, false, true, &MemoryMapElement::hasSizeSymbol},
        {"hasAlignment", true, true, false, false, &MemoryMapElement::hasAlignment},
        {"hasInputSections", true, false, false, false, &MemoryMapElement::hasInputSections},
        {"hasRunIn", false, false, true, false, &MemoryMapElement::hasRunIn},
        {"hasFill", false, false, true, false, &MemoryMapElement::hasFill},
        {"hasEndian", false, false, true, false, &MemoryMapElement::hasEndian},
        {"hasAddressSpace", false, false, true, false, &MemoryMapElement::hasAddressSpace},
        {"hasAccessType", true, true, true, true, &MemoryMapElement::hasAccessType},
    };
    for (const auto &t : tests) {
        // The parentheses around a->*t.test are needed because the call operator binds tighter
        // than ->*.
        EXPECT_EQ((a->*t.test)(), t.a) << t.what << " a";
        EXPECT_EQ((b->*t.test)(), t.b) << t.what << " b";
        EXPECT_EQ((c->*t.test)(), t.c) << t.what << " c";
        EXPECT_EQ((d->*t.test)(), t.d) << t.what << " d";
    }
    EXPECT_EQ(a->alignment(), 16u);
    EXPECT_EQ(b->alignment(), 8u); // a leading zero is octal
    EXPECT_STREQ(a->inputSections(), "*(.text)");
    EXPECT_STREQ(c->fill(), "0xff");
    // Section c has no start attribute, and the getter reports that with a null pointer instead of
    // an empty string.
    EXPECT_EQ(c->addressAsString(), nullptr);
    // d starts at 8 and a, whose start is empty, at 0, yet d compares as the lesser. An ascending
    // sort by cmp() would therefore put d first. Sections a and b compare as equal.
    EXPECT_EQ(d->cmp(*a), -1);
    EXPECT_EQ(a->cmp(*d), 1);
    EXPECT_EQ(a->cmp(*b), 0);
}

// The map reuses the name S1 for a segment and a register group and nests one segment and one
// section, so the queries differ in how deep they look and whether they mind the type.
TEST(MemoryMap, QueriesWalkInDocumentOrder)
{
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(
        "<Root><MemorySegment name=\"S1\"><ProgramSection name=\"p1\"/><ProgramSection name=\"p2\">"
        "<ProgramSection name=\"inner\"/></ProgramSection><ProgramSection name=\"p3\"/></MemorySegment>"
        "<MemorySegment name=\"S2\"><MemorySegment name=\"nested\"/></MemorySegment>"
        "<RegisterGroup name=\"S1\"/><MemorySegment name=\"S3\"/></Root>"));
    // True gives the segments in reverse document order. The list holds direct children of the
    // root, so "nested" is not in it.
    EXPECT_EQ(names(map.getSegments(true)), QStringList({"S3", "S2", "S1"}));
    EXPECT_EQ(names(map.getSegments(false)), QStringList({"S1", "S2", "S3"}));
    const MemoryMapElement *s1 = map.getSegment("S1");
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->elementType(), MemoryMapElement::MemorySegment);
    // Here the flag works the other way round from getSegments(): true gives document order.
    // "inner" is left out because it lies inside p2, not directly in S1.
    EXPECT_EQ(names(MemoryMap::getSections(s1, true)), QStringList({"p1", "p2", "p3"}));
    EXPECT_EQ(names(MemoryMap::getSections(s1, false)), QStringList({"p3", "p2", "p1"}));
    // Unlike getSegments(), the lookup by name also descends into segments. Comparing with a
    // std::string checks the characters, not the pointers.
    EXPECT_EQ(map.getSegment("nested")->name(), std::string("nested"));
    EXPECT_EQ(map.getSegment("missing"), nullptr);
    // The same name with another type finds the group, which stands later in the document than the
    // segment S1.
    EXPECT_EQ(MemoryMap::getNamedElementOfType(map.getRoot(), "S1", MemoryMapElement::RegisterGroup)->elementType(),
              MemoryMapElement::RegisterGroup);
    // An element comes before its children, and those come before its next sibling, so "inner"
    // stands between p2 and p3. The leading "?" is the unnamed root.
    EXPECT_EQ(names(map.getAllElements()),
              QStringList({"?", "S1", "p1", "p2", "inner", "p3", "S2", "nested", "S1", "S3"}));
}

// Checks that clone() copies the whole subtree but none of the links that tie it to its
// surroundings.
TEST(MemoryMap, CloneCopiesTheSubtreeDetached)
{
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString(
        "<Root><MemorySegment name=\"S\" start=\"0x100\"><RegisterGroup name=\"G\" start=\"+4\">"
        "<Register name=\"R\" start=\"+8\" size=\"4\"/></RegisterGroup></MemorySegment></Root>"));
    const MemoryMapElement *s = map.getSegment("S");
    MemoryMapElement *copy = map.clone(s);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, s);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->nextSibling(), nullptr);
    // The texts include resolved addresses: S at 0x100, G at 0x104 and R at 0x10c. They agree for
    // the detached copy because S has an absolute start and needs nothing from a parent.
    EXPECT_EQ(dump(copy), dump(s));
    EXPECT_EQ(copy->importLink(), nullptr);
    EXPECT_FALSE(copy->fileTime().isValid());
    // The copy is independent of the original.
    map.setAttribute(copy, "name", "T");
    EXPECT_STREQ(s->name(), "S");
    // The children are separate elements as well, so the copy does not share nodes with the
    // original below its top.
    EXPECT_NE(copy->firstChildMemoryMapElement(), s->firstChildMemoryMapElement());
    // clearLinks detaches a node without touching the tree it was in.
    MemoryMapElement *group = map.getSegment("S")->firstChildMemoryMapElement();
    // The cut is one-sided: the group forgets its parent and children, while S still has it as
    // first child. Code that walks down from S afterwards reaches the group but not the register
    // below it.
    group->clearLinks();
    EXPECT_EQ(group->parent(), nullptr);
    EXPECT_EQ(group->firstChild(), nullptr);
    EXPECT_EQ(map.getSegment("S")->firstChildMemoryMapElement(), group);
}

TEST(MemoryMap, TextThatIsNoMapFailsTheLoad)
{
    // Covers no text at all, text without an element, and tags left open. Each gets a fresh map,
    // so no state carries over from the load before.
    for (const char *text : {"", "just text", "<Root><MemorySegment>"}) {
        MemoryMap map;
        EXPECT_FALSE(map.loadFromString(text)) << text;
        EXPECT_EQ(map.getRoot(), nullptr);
        EXPECT_FALSE(map.isReadOnly());
    }
    MemoryMap map;
    // A file that can't be read is reported through the return value and errorText(), whose
    // message repeats the path as it was passed.
    EXPECT_FALSE(map.load(QStringLiteral("/nonexistent/map.xml"), QString(), false));
    EXPECT_STREQ(map.errorText(), "couldn't read /nonexistent/map.xml");
    EXPECT_EQ(map.getRoot(), nullptr);
}

} // namespace
