// The evaluator over a program's download image: assignments through the memory interface,
// every error text, variable trees with the builder's modes, and the text renderer.
#include "debugger/TextVariableView.h"
#include "debugger/tests/ExprEvaluatorSupport.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {

const fixtures::Fixture treeFixture{"exprtree-cortex-m3", {"exprtree.c", "exprother.c"},
                                    {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4"}};

class ExprEvaluator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        elf = fixtures::build(treeFixture);
        ASSERT_FALSE(elf.isEmpty());
        ASSERT_TRUE(ev.load(elf));
        for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(elf))
            if (s.type == QLatin1String("OBJECT"))
                symbols[s.name] = s.value;
    }

    // The address of a global as readelf lists it.
    uint32_t at(const char *name)
    {
        EXPECT_TRUE(symbols.count(QString::fromLatin1(name))) << name;
        return symbols[QString::fromLatin1(name)];
    }
    uint32_t word(uint32_t address)
    {
        return uint32_t(ev.memory[address]) | uint32_t(ev.memory[address + 1]) << 8
               | uint32_t(ev.memory[address + 2]) << 16 | uint32_t(ev.memory[address + 3]) << 24;
    }
    QString addressText(uint32_t address) { return QStringLiteral("\"@0x%1\"").arg(address, 8, 16, QLatin1Char('0')); }

    // The rows of a global's tree.
    QStringList tree(const char *name, RecordingBuilder &builder)
    {
        auto *marker = dynamic_cast<VarInfo *>(ev.getIdentifier(name));
        EXPECT_TRUE(marker);
        if (marker) {
            EXPECT_TRUE(ev.formatVariable(QString::fromLatin1(name), QString::fromLatin1(name), marker, &builder));
        }
        EXPECT_EQ(builder.opened, builder.closed);
        EXPECT_EQ(ev.blockDepth(), 0);
        return builder.lines();
    }

    QString elf;
    TestEvaluator ev;
    std::map<QString, uint32_t> symbols;
};

TEST_F(ExprEvaluator, AssignmentsWriteThroughTheMemoryInterfaceAndReturnTheValueReadBack)
{
    struct Case {
        const char *expression;
        QString readBack;
    };
    const uint32_t ring2 = at("ring") + 16;
    const uint32_t corners = at("shape") + 8;
    const std::vector<Case> cases = {
        {"narrow = 300", "44"},
        {"narrow = 0x1FF", "255"},
        {"level = \"HIGH\"", "\"HIGH\""},
        {"level = 3", "3"},
        {"first = &ring[2]", QString::number(ring2)},
        {"spare = shape.corners", QString::number(corners)},
        {"samples[998] = -5", "-5"},
        {"shape.frame.origin.y = 40000", "-25536"},
    };
    for (const Case &c : cases) {
        ev.writes.clear();
        EXPECT_EQ(valueText(ev.parseAndEvaluate(c.expression)), c.readBack) << c.expression;
        EXPECT_FALSE(ev.writes.isEmpty()) << c.expression << ": nothing was written";
        EXPECT_EQ(ev.blockDepth(), 0);
    }
    EXPECT_EQ(ev.memory[at("narrow")], 255);
    EXPECT_EQ(ev.memory[at("level")], 3);
    EXPECT_EQ(word(at("first")), ring2);
    EXPECT_EQ(word(at("spare")), corners);
    EXPECT_EQ(word(at("samples") + 998 * 4), 0xFFFFFFFBu);
    EXPECT_EQ(valueText(ev.evaluate("*first")), "none"); // a structure has no scalar value
    EXPECT_EQ(valueText(ev.evaluate("first->value")), "3");

    // A structure takes no number: its bytes are written back unchanged.
    const uint32_t before = word(at("where"));
    ev.parseAndEvaluate("where = 5");
    EXPECT_EQ(word(at("where")), before);

    ev.parseAndEvaluate("@r3 = 0x1234");
    EXPECT_EQ(ev.registers[3], 0x1234u);
}

TEST_F(ExprEvaluator, BitFieldWritesLeaveTheirNeighboursUnchanged)
{
    // struct flags { unsigned low : 3; unsigned mid : 6; signed neg : 5; unsigned high : 18; }
    // laid out from bit 0 up in one little-endian word, as the ARM ABI places bit fields.
    struct Field {
        const char *name;
        unsigned shift, width;
        bool isSigned;
    };
    const std::vector<Field> fields = {{"low", 0, 3, false}, {"mid", 3, 6, false}, {"neg", 9, 5, true},
                                       {"high", 14, 18, false}};
    const uint32_t address = at("flags");
    uint32_t expected = 5u | 33u << 3 | (uint32_t(-7) & 0x1F) << 9 | 0x2AAAAu << 14;
    ASSERT_EQ(word(address), expected);
    const std::vector<long long> written = {6, 0x3F, -1, 3, 0, 70, 12, 0x3FFFF};
    for (const Field &f : fields) {
        for (long long value : written) {
            const QString text = QStringLiteral("flags.%1 = %2").arg(f.name).arg(value);
            const ExpressionType back = ev.parseAndEvaluate(text);
            const uint32_t fieldMask = (f.width == 32 ? 0xFFFFFFFFu : ((1u << f.width) - 1)) << f.shift;
            expected = (expected & ~fieldMask) | ((uint32_t(value) << f.shift) & fieldMask);
            EXPECT_EQ(word(address), expected) << text.toStdString();
            long long stored = (uint32_t(value) & ((1u << f.width) - 1));
            if (f.isSigned && (stored >> (f.width - 1)))
                stored -= 1LL << f.width;
            EXPECT_EQ(valueText(back), QString::number(stored)) << text.toStdString();
            EXPECT_EQ(valueText(ev.evaluate(QStringLiteral("flags.%1").arg(f.name))), QString::number(stored));
        }
    }
}

TEST_F(ExprEvaluator, EveryErrorTextComesFromItsOwnCase)
{
    struct Case {
        const char *expression;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"nosuch + 1", "No symbol \"nosuch\" in current context."},
        {"nosuch::thing", "No symbol \"nosuch::thing\" in current context."},
        {"point::z", "No symbol \"point::z\" in current context."},
        {"@r99", "unknown register"},
        {"addressof(\"nosuch.c\", 10)", "filename not found"},
        {"addressof(\"exprtree.c\", 100000)", "linenumber not found"},
        {"narrow.x", "not a structure type"},
        {"first->value.x", "not a structure type"},
        {"shape.nosuch", "unknown field"},
        {"first->nosuch", "unknown field"},
        {"narrow[1]", "not an array type"},
        {"shape.frame[0]", "not an array type"},
        {"&@r1", "can't take the address of a register/constant"},
        {"&(int)5", "can't take the address of a register/constant"},
        {"(int[1.5])0", "bad index type"},
    };
    for (const Case &c : cases) {
        try {
            ev.parseAndEvaluate(c.expression);
            ADD_FAILURE() << c.expression << ": no error";
        } catch (const ParserException &e) {
            EXPECT_EQ(e.getCause().toStdString(), c.message) << c.expression;
        }
        EXPECT_EQ(ev.blockDepth(), 0) << c.expression;
    }

    // A member of a class used outside any method of it has no `this` to belong to.
    DwarfDebuggingInformationEntry *point = ev.dwarfFile()->getGlobalType("point");
    ASSERT_TRUE(point);
    DwarfDebuggingInformationEntry *member = ev.findMember(point, "x", true);
    ASSERT_TRUE(member);
    try {
        ev.getValue(ev.getMarker(member));
        ADD_FAILURE() << "unbound member read";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.getCause().toStdString(), "this symbol not found");
    }

    // A location that stands for no expression at the program counter.
    DwarfDebuggingInformationEntry *variable = ev.mkDwarfDebuggingInformationEntry(0x34);
    DwarfAttributeValue location;
    location.attribute = 0x02;
    location.form = 0x17; // DW_FORM_sec_offset: a location list, and there is none
    location.kind = DwarfAttributeValue::Reference;
    variable->addAttribute(location);
    try {
        ev.getMarker(variable);
        ADD_FAILURE() << "a marker without a location";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.getCause().toStdString(), "<optimized out>");
    }
}

TEST_F(ExprEvaluator, NestedAggregatesFormatAsTheirTree)
{
    RecordingBuilder builder;
    const uint32_t s = at("shape");
    const QStringList expected = {
        "shape|shape|shape|" + addressText(s),
        "  name|shape.name|char[8]|" + addressText(s),
        "    [0]|shape.name[0]|char|98",
        "    [1]|shape.name[1]|char|111",
        "    [2]|shape.name[2]|char|120",
        "    [3]|shape.name[3]|char|0",
        "    [4]|shape.name[4]|char|0",
        "    [5]|shape.name[5]|char|0",
        "    [6]|shape.name[6]|char|0",
        "    [7]|shape.name[7]|char|0",
        "  corners|shape.corners|point[2]|" + addressText(s + 8),
        "    [0]|shape.corners[0]|point|" + addressText(s + 8),
        "      x|shape.corners[0].x|int16_t|1",
        "      y|shape.corners[0].y|int16_t|2",
        "    [1]|shape.corners[1]|point|" + addressText(s + 12),
        "      x|shape.corners[1].x|int16_t|-3",
        "      y|shape.corners[1].y|int16_t|-4",
        "  colour|shape.colour|union|" + addressText(s + 16),
        "    word|shape.colour.word|uint32_t|287454020",
        "    bytes|shape.colour.bytes|uint8_t[4]|" + addressText(s + 16),
        "      [0]|shape.colour.bytes[0]|uint8_t|68",
        "      [1]|shape.colour.bytes[1]|uint8_t|51",
        "      [2]|shape.colour.bytes[2]|uint8_t|34",
        "      [3]|shape.colour.bytes[3]|uint8_t|17",
        "  frame|shape.frame|struct|" + addressText(s + 20),
        "    depth|shape.frame.depth|uint8_t|7",
        "    origin|shape.frame.origin|point|" + addressText(s + 22),
        "      x|shape.frame.origin.x|int16_t|100",
        "      y|shape.frame.origin.y|int16_t|-100",
    };
    EXPECT_EQ(tree("shape", builder), expected);

    // The builder's modes: the name as a C string, the corners collapsed, the frame closed.
    RecordingBuilder modes;
    modes.arrayMode = [](const QString &expression, const QString &, unsigned &) {
        return expression == QLatin1String("shape.name") ? 3 : 0;
    };
    modes.structMode = [](const QString &expression, const QString &) {
        return expression == QLatin1String("shape.frame") ? 0 : 1;
    };
    const QStringList collapsed = {
        "shape|shape|shape|" + addressText(s),
        "  name|shape.name|char *|\"box\"",
        "  corners|shape.corners|point[2]|" + addressText(s + 8),
        "  colour|shape.colour|union|" + addressText(s + 16),
        "    word|shape.colour.word|uint32_t|287454020",
        "    bytes|shape.colour.bytes|uint8_t[4]|" + addressText(s + 16),
    };
    QStringList lines = tree("shape", modes);
    // A structure collapsed in place is not walked: the frame is listed by formatVariable
    // only at the top level, so inside it follows the walk.
    EXPECT_EQ(lines.mid(0, collapsed.size()), collapsed);

    RecordingBuilder typedefs;
    EXPECT_EQ(tree("where", typedefs),
              (QStringList{"where|where|point_t|" + addressText(at("where")), "  x|where.x|int16_t|12",
                           "  y|where.y|int16_t|34"}));
}

TEST_F(ExprEvaluator, AVariableIsReadOnceAndEachFollowedPointerOnceMore)
{
    RecordingBuilder plain;
    ev.reads = 0;
    tree("shape", plain);
    EXPECT_EQ(ev.reads, 1);
    RecordingBuilder followed;
    followed.pointerMode = [](const QString &expression, const QString &, unsigned, unsigned &) {
        return expression == QLatin1String("first") ? 1 : 0;
    };
    ev.reads = 0;
    tree("first", followed);
    EXPECT_EQ(ev.reads, 2);
}

TEST_F(ExprEvaluator, ArraysListTheirElementsWithRowMajorIndexes)
{
    RecordingBuilder matrix;
    const uint32_t m = at("matrix");
    // A two-dimensional array is an array of its rows, as gdb prints it ({{1, 2, 3}, {4, 5, 6}}).
    EXPECT_EQ(tree("matrix", matrix),
              (QStringList{"matrix|matrix|int[2][3]|" + addressText(m), "  [0]|matrix[0]|int[3]|" + addressText(m),
                           "    [0]|matrix[0][0]|int|1", "    [1]|matrix[0][1]|int|2", "    [2]|matrix[0][2]|int|3",
                           "  [1]|matrix[1]|int[3]|" + addressText(m + 12), "    [0]|matrix[1][0]|int|4",
                           "    [1]|matrix[1][1]|int|5", "    [2]|matrix[1][2]|int|6"}));

    RecordingBuilder samples;
    const QStringList rows = tree("samples", samples);
    ASSERT_EQ(rows.size(), 1001);
    EXPECT_EQ(rows.first(), "samples|samples|int[1000]|" + addressText(at("samples")));
    EXPECT_EQ(rows.at(3), "  [2]|samples[2]|int|3");
    EXPECT_EQ(rows.at(500), "  [499]|samples[499]|int|0");
    EXPECT_EQ(rows.last(), "  [999]|samples[999]|int|999");

    // The builder lowers the count: only the elements it asked for are read and listed.
    RecordingBuilder fewer;
    fewer.arrayMode = [](const QString &, const QString &, unsigned &count) {
        count = 4;
        return 2;
    };
    EXPECT_EQ(tree("samples", fewer).size(), 5);
}

TEST_F(ExprEvaluator, ACircularListIsShownOnceAtEachLevelTheUserOpens)
{
    const uint32_t ring = at("ring");
    QStringList opened;
    RecordingBuilder builder;
    builder.pointerMode = [&opened](const QString &expression, const QString &, unsigned, unsigned &) {
        return opened.contains(expression) ? 1 : 0;
    };
    EXPECT_EQ(tree("first", builder), (QStringList{"first|first|item_t*|" + QString::number(ring)}));

    opened << "first";
    RecordingBuilder one;
    one.pointerMode = builder.pointerMode;
    EXPECT_EQ(tree("first", one), (QStringList{"first|first|item_t|" + addressText(ring), "  value|first->value|int|1",
                                               "  next|first->next|item*|" + QString::number(ring + 8)}));

    opened << "first->next" << "first->next->next" << "first->next->next->next";
    RecordingBuilder four;
    four.pointerMode = builder.pointerMode;
    const QStringList rows = tree("first", four);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.at(7), "        value|first->next->next->next->value|int|1");
    EXPECT_EQ(rows.at(8), "        next|first->next->next->next->next|item*|" + QString::number(ring + 8));

    // A view that follows every pointer still ends: the walk stops at a fixed depth.
    RecordingBuilder greedy;
    greedy.pointerMode = [](const QString &, const QString &, unsigned, unsigned &) { return 1; };
    const QStringList all = tree("first", greedy);
    EXPECT_GT(all.size(), 9);
    EXPECT_LT(all.size(), 3 * DwarfExpressionEvaluator::maxTypeDepth);
}

TEST_F(ExprEvaluator, MalformedTypesThatContainThemselvesEndTheWalk)
{
    // struct loop { struct loop a; struct loop b; } by value: no compiler writes it, a damaged
    // file may. Each member refers to the structure itself.
    DwarfDebuggingInformationEntry *loop = ev.mkDwarfDebuggingInformationEntry(0x13);
    DwarfAttributeValue size;
    size.attribute = 0x0b;
    size.form = 0x0b;
    size.value = 8;
    loop->addAttribute(size);
    DwarfAttributeValue self = ev.typeReferenceTo(loop);
    ev.getTypeReference(self)->child = nullptr;
    DwarfDebuggingInformationEntry *clone = ev.getTypeReference(self);
    for (const char *memberName : {"a", "b"}) {
        DwarfDebuggingInformationEntry *member = ev.mkDwarfDebuggingInformationEntry(0x0d);
        DwarfAttributeValue n;
        n.attribute = 0x03;
        n.form = 0x08;
        n.kind = DwarfAttributeValue::String;
        n.data = memberName;
        n.value = 2;
        member->addAttribute(n);
        member->addAttribute(self);
        member->parent = loop;
        member->next = loop->child;
        loop->child = member;
    }
    clone->child = loop->child; // the clone is the same structure
    VarInfo v(&ev, memoryMarker, at("samples"), loop, 0, 8, 0, 0, true, 4);
    RecordingBuilder builder;
    EXPECT_TRUE(ev.formatVariable("x", "x", &v, &builder));
    EXPECT_LE(builder.rows.size(), 8u) << builder.lines().join('\n').toStdString();
    EXPECT_EQ(builder.opened, builder.closed);
    EXPECT_EQ(ev.blockDepth(), 0);
    EXPECT_FALSE(ev.findMember(&v, loop->child, "nosuch", nullptr, 0));
    EXPECT_EQ(ev.findMember(loop, "nosuch", true), nullptr);
}

TEST_F(ExprEvaluator, BitFieldRowsCarryTheirBitRangeAndSignedFieldsReadSigned)
{
    RecordingBuilder builder;
    tree("flags", builder);
    ASSERT_EQ(builder.rows.size(), 5u);
    const uint32_t f = at("flags");
    const QString base = QStringLiteral("0x%1").arg(f, 8, 16, QLatin1Char('0'));
    const std::vector<std::pair<QString, QString>> expected = {
        {"5", base + " <0-2>"}, {"33", base + " <3-8>"}, {"-7", base + " <9-13>"}, {"174762", base + " <14-31>"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(valueText(builder.rows[i + 1].value), expected[i].first) << i;
        EXPECT_EQ(builder.rows[i + 1].markerText, expected[i].second) << i;
    }
}

TEST_F(ExprEvaluator, NamesKnownOnlyToTheSymbolTableAreTheirAddresses)
{
    // Linker-defined symbols have no debug information: each is a value, its address.
    int seen = 0;
    for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(elf)) {
        if (s.name != QLatin1String("__bss_start__") && s.name != QLatin1String("__data_start"))
            continue;
        ++seen;
        EXPECT_EQ(valueText(ev.evaluate(s.name)), QString::number(s.value)) << s.name.toStdString();
        EXPECT_EQ(ev.typeOf(s.name), "unsigned int");
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(ExprEvaluator, AStructureKnownByItsDeclarationIsReadByItsDefinition)
{
    EXPECT_EQ(valueText(ev.evaluate("opaque->h")), "4");
    EXPECT_EQ(valueText(ev.evaluate("(*opaque).w")), "3");
    EXPECT_EQ(valueText(ev.evaluate("sizeof(*opaque)")), "8");
    EXPECT_EQ(ev.typeOf("opaque"), "hidden_box*");
}

TEST_F(ExprEvaluator, GlobalsAreTheExternalVariablesOnly)
{
    RecordingBuilder builder;
    ev.build(DwarfExpressionEvaluator::Globals, &builder);
    QStringList names;
    for (const Row &r : builder.rows)
        if (r.depth == 0)
            names << r.name;
    for (const char *name : {"shape", "samples", "ring", "first", "flags", "ab", "where", "matrix", "narrow", "level",
                             "message", "spare"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains("hidden")) << "a file-scope static is no global";
}

TEST_F(ExprEvaluator, TextViewRendersValuesAsOneLine)
{
    auto render = [this](const char *name, TextVariableView &view) {
        auto *v = dynamic_cast<VarInfo *>(ev.getIdentifier(name));
        EXPECT_TRUE(v);
        if (v)
            ev.formatVariable(QString::fromLatin1(name), QString::fromLatin1(name), v, &view);
        return view.text;
    };
    TextVariableView immediate(10, 100, false, false, true, true, "%g", true, false, true);
    EXPECT_EQ(render("ab", immediate), "{a=5, b=[120, 121, 122]}");
    TextVariableView cut(10, 2, false, false, true, true, "%g", true, false, true);
    EXPECT_EQ(render("ab", cut), "{a=5, b=[120, 121,...]}");
    TextVariableView strings(10, 2, true, true, true, true, "%g", true, false, false);
    EXPECT_EQ(render("message", strings), "char * message=a C string");
    TextVariableView hex(16, 0, false, true, true, false, "%g", false, false, false);
    EXPECT_EQ(render("narrow", hex), "narrow=0x07");
    // Closed aggregates: an object's nested array still writes its name and brackets.
    EXPECT_EQ(render("ab", hex), "narrow=0x07, ab={...}b=[...]");

    TextVariableView parameters(10, 0, false, true, true, false, "%g", true, false, false);
    parameters.addPrimitive("x", "x", ExpressionType(1LL, 4u), "int", nullptr);
    parameters.addPrimitive("y", "y", ExpressionType(2LL, 4u), "int", nullptr);
    EXPECT_EQ(parameters.text, "x=1, y=2");
    ExpressionType last;
    EXPECT_TRUE(parameters.getExpressionType(last));
    EXPECT_EQ(valueText(last), "2");
}

TEST_F(ExprEvaluator, CastsRetypeObjectsAndMakeObjectsOfNumbers)
{
    const uint32_t m = at("matrix");
    EXPECT_EQ(valueText(ev.evaluate(QStringLiteral("((int[4])%1)[2]").arg(m))), "3");
    EXPECT_EQ(valueText(ev.evaluate(QStringLiteral("((int[4])%1)[3]").arg(m))), "4");
    EXPECT_EQ(valueText(ev.evaluate(QStringLiteral("*(short*)%1").arg(m + 4))), "2");
    EXPECT_EQ(valueText(ev.evaluate("(long long)-1")), "-1");
    EXPECT_EQ(valueText(ev.evaluate("(unsigned long long)0x123456789")), "4886718345");
    EXPECT_EQ(valueText(ev.evaluate("sizeof(shape)")), "28");
    EXPECT_EQ(valueText(ev.evaluate("sizeof(matrix[1])")), "12");
    EXPECT_EQ(valueText(ev.evaluate("(unsigned)&matrix[1][2] - (unsigned)&matrix")), "20");

    // A register described by its fields: bits 3..0 and 7..4 of a 4-byte register.
    ev.registers[1] = 0xA5;
    ev.registerStructure = false;
    EXPECT_EQ(valueText(ev.evaluate("((register 4 lo 0 4 hi 4 4;)@r1).hi")), "10");
    EXPECT_TRUE(ev.registerStructure);
    const ExpressionType cast = ev.parseAndEvaluate("(register 4 lo 0 4 hi 4 4;)@r1");
    auto *v = dynamic_cast<VarInfo *>(cast.getMarker());
    ASSERT_TRUE(v && v->type && v->type->child && v->type->child->next);
    DwarfAttributeValue a;
    ASSERT_TRUE(v->type->child->getAttribute(0x0c, a, false));
    EXPECT_EQ(a.value, 28u);
    ASSERT_TRUE(v->type->child->next->getAttribute(0x0c, a, false));
    EXPECT_EQ(a.value, 24u);
    ASSERT_TRUE(v->type->child->next->getAttribute(0x0d, a, false));
    EXPECT_EQ(a.value, 4u);
    // While the flag is set a structure takes a number as its bytes.
    EXPECT_EQ(valueText(ev.parseAndEvaluate("((register 4 lo 0 4 hi 4 4;)@r1) = 0x5A")), "none");
    EXPECT_EQ(ev.registers[1], 0x5Au);
}

} // namespace

namespace {

// The line of a fixture source that holds the marker text.
unsigned markedLine(const char *source)
{
    const QStringList lines =
        QString::fromUtf8(fixtures::readAll(QStringLiteral(DRAVO_TEST_DATA "/") + QString::fromLatin1(source)))
            .split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1String("the frame tests stop here")))
            return unsigned(i + 1);
    ADD_FAILURE() << "no marked line in " << source;
    return 0;
}

// Stops the program at the marked line: every register points into the middle of a stack
// region whose words all hold `word`, so that whatever the frame's layout, each stack slot
// reads as that word.
void stopAtMarkedLine(TestEvaluator &ev, const char *source, uint32_t word)
{
    const ExpressionType address = ev.getAddressofLine(QString::fromLatin1(source), markedLine(source));
    ev.pc = unsigned(address.getUInteger());
    ev.locatable = true;
    constexpr uint32_t low = 0x20010000, size = 0x1000;
    for (uint32_t a = low; a < low + size; ++a)
        ev.memory[a] = uint8_t(word >> (8 * (a % 4)));
    for (uint32_t &r : ev.registers)
        r = low + size / 2;
}

TEST(ExprEvaluatorFrames, AParameterShadowsTheGlobalOfItsName)
{
    const QString elf = fixtures::build(treeFixture);
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    EXPECT_EQ(valueText(ev.evaluate("counter")), "1");
    stopAtMarkedLine(ev, "exprtree.c", 0x01020304);
    EXPECT_EQ(valueText(ev.evaluate("counter")), "16909060");
    EXPECT_EQ(valueText(ev.evaluate("local")), "16909060");
    EXPECT_EQ(valueText(ev.evaluate("::counter")), "1") << "a scoped name is looked up as a global";
    EXPECT_EQ(valueText(ev.evaluate("narrow")), "7") << "globals stay visible";

    RecordingBuilder parameters, locals;
    ev.build(DwarfExpressionEvaluator::Parameters, &parameters);
    ev.build(DwarfExpressionEvaluator::Locals, &locals);
    EXPECT_EQ(parameters.lines(), QStringList{"counter|counter|int|16909060"});
    EXPECT_TRUE(locals.lines().contains("local|local|int|16909060")) << locals.lines().join('\n').toStdString();
}

TEST(ExprEvaluatorFrames, InsideAMethodAMemberAndThisMemberReadTheSameObject)
{
    const fixtures::Fixture &cxx = expressionFixtures().back();
    const QString elf = fixtures::build(cxx);
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    uint32_t holder = 0;
    for (const fixtures::SymbolRow &s : fixtures::readelfSymbols(elf))
        if (s.name == QLatin1String("holder"))
            holder = s.value;
    ASSERT_NE(holder, 0u);
    EXPECT_THROW(ev.evaluate("first"), ParserException) << "no method, no member";
    stopAtMarkedLine(ev, "exprvalues.cpp", holder);
    EXPECT_EQ(valueText(ev.evaluate("this->first")), "-1");
    EXPECT_EQ(valueText(ev.evaluate("first")), "-1");
    EXPECT_EQ(valueText(ev.evaluate("second")), "2");
    EXPECT_EQ(valueText(ev.evaluate("shape.sides[2]")), "7");
    EXPECT_EQ(valueText(ev.evaluate("first = 41")), "41");
    EXPECT_EQ(valueText(ev.evaluate("holder.first")), "41");
    EXPECT_EQ(valueText(ev.evaluate("sizeof(first)")), "4");
    EXPECT_EQ(valueText(ev.evaluate("(unsigned)&second - (unsigned)&first")), "4");

    RecordingBuilder members;
    auto *v = dynamic_cast<VarInfo *>(ev.getIdentifier("first"));
    ASSERT_TRUE(v);
    ev.formatVariable("first", "first", v, &members);
    EXPECT_EQ(members.lines(), QStringList{"first|this->first|int|41"});
}

} // namespace
