// C expressions over the initialised globals of -O0 programs (DWARF 2, 4 and 5, C and C++)
// evaluated over the program's download image, against what gdb prints for the same file with
// no target: values of `p/x` (enumerators by name from `p`) and type names of `whatis`. The
// expressions are the rows of the variable trees of every global (so every member, element and
// bit field the types hold), each also under `sizeof`, `&` and narrowing casts, and the
// followed pointers; then hand-written cases. Where this system's type names or values differ
// from gdb's on purpose, the difference is a row of the known-differences file, and a row that
// no longer differs fails.
#include "debugger/tests/ExprEvaluatorSupport.h"
#include "debugger/tests/GdbProgramSetSupport.h"
#include "debugger/TextVariableView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <optional>
#include <set>

using namespace exprtest;

namespace {

struct GdbAnswer {
    bool hasHex = false, hasType = false, hasNatural = false;
    QString hex, type, natural;
};

// One gdb run over all expressions: each command is preceded by an echoed marker, so a command
// that failed (its message goes to standard error) leaves its marker without a line.
std::vector<GdbAnswer> askGdb(const QString &elf, const QStringList &expressions)
{
    QStringList args = {"-batch", "-nx", "-ex", "set width 0", "-ex", "set print pretty off", "-ex",
                        "set print symbol off", "-ex", "set print address on"};
    for (int i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        for (const char *command : {"x p/x ", "t whatis ", "n p "}) {
            const QString c = QString::fromLatin1(command);
            args << "-ex" << QStringLiteral("echo @@%1 %2\\n").arg(i).arg(c.left(1)) << "-ex" << c.mid(2) + e;
        }
    }
    args << elf;
    const QByteArray out = fixtures::output("gdb-multiarch", args);
    std::vector<GdbAnswer> answers(size_t(expressions.size()));
    const QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'));
    static const QRegularExpression marker(QStringLiteral("^@@(\\d+) ([xtn])$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = marker.match(lines.at(i));
        if (!m.hasMatch() || i + 1 >= lines.size() || marker.match(lines.at(i + 1)).hasMatch())
            continue;
        GdbAnswer &a = answers[size_t(m.captured(1).toInt())];
        const QString line = lines.at(i + 1);
        const QString kind = m.captured(2);
        if (kind == QLatin1String("t") && line.startsWith(QLatin1String("type = "))) {
            a.hasType = true;
            a.type = line.mid(7);
        } else if (line.startsWith(QLatin1Char('$'))) {
            const QString value = line.mid(line.indexOf(QLatin1String(" = ")) + 3);
            if (kind == QLatin1String("x"))
                a.hasHex = true, a.hex = value;
            else
                a.hasNatural = true, a.natural = value;
        }
    }
    return answers;
}

// The known differences: "type<TAB>gdb's name<TAB>ours" and "value<TAB>expression<TAB>why".
struct KnownDifferences {
    std::set<std::pair<QString, QString>> types;
    std::map<QString, QString> values;
};

KnownDifferences knownDifferences()
{
    KnownDifferences k;
    QFile f(QStringLiteral(DRAVO_TEST_DATA "/exprvalues-known-differences.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "known-differences file missing";
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() >= 3 && cells[0] == QLatin1String("type"))
            k.types.insert({cells[1], cells[2]});
        else if (cells.size() >= 3 && cells[0] == QLatin1String("value"))
            k.values[cells[1]] = cells[2];
        else
            ADD_FAILURE() << "bad known-differences line: " << line.toStdString();
    }
    return k;
}

// The expressions of one program: the rows of every global's tree, followed pointers (one
// level), and for every scalar its size, its address and casts to narrower integer types.
QStringList generatedExpressions(TestEvaluator &ev)
{
    std::list<DwarfDebuggingInformationEntry *> globals;
    // The program's own unit: the C library's globals would only repeat the same kinds.
    for (DwarfCompilationUnit *unit : ev.dwarfFile()->units) {
        DwarfDebuggingInformationEntry *cu = unit->getfirst();
        if (cu && QByteArray(cu->getName()).contains("exprvalues"))
            ev.getVariables(cu, globals);
    }
    RecordingBuilder plain;
    RecordingBuilder followed;
    followed.pointerMode = [](const QString &expression, const QString &pointee, unsigned pointer, unsigned &) {
        // One level, to objects with data (not functions, not null, not strings).
        const bool nested = expression.contains(QLatin1String("->")) || expression.contains(QLatin1String("(*"));
        return !nested && pointer != 0 && pointee != QLatin1String("????") && !pointee.contains(QLatin1String("char"))
                   ? 1
                   : 0;
    };
    for (DwarfDebuggingInformationEntry *g : globals) {
        DwarfAttributeValue location;
        if (!g->getAttribute(0x02, location, false))
            continue;
        for (RecordingBuilder *b : {&plain, &followed}) {
            std::unique_ptr<VarInfo> marker(ev.getVarInfo(g, location));
            try {
                if (marker)
                    ev.formatVariable(QString::fromLatin1(g->getName()), QString::fromLatin1(g->getName()), marker.get(), b);
            } catch (const ParserException &e) {
                ADD_FAILURE() << g->getName() << ": " << e.getCause().toStdString();
            }
        }
    }
    QStringList out;
    std::set<QString> seen;
    auto add = [&](const QString &e) {
        if (seen.insert(e).second)
            out << e;
    };
    for (const RecordingBuilder *b : {&plain, &followed}) {
        for (const Row &r : b->rows) {
            if (r.type.isEmpty())
                continue; // a function's symbol row
            add(r.expression);
        }
    }
    for (const Row &r : plain.rows) {
        if (r.aggregate || r.type.isEmpty())
            continue;
        add(QStringLiteral("sizeof(%1)").arg(r.expression));
        const bool bitField = r.markerText.contains(QLatin1Char('<'));
        if (bitField)
            continue;
        add(QStringLiteral("&%1").arg(r.expression));
        const unsigned size = unsigned(r.value.getSizeInBytes());
        if (r.value.getType() == ExpressionType::Integer || r.value.getType() == ExpressionType::UInteger) {
            add(QStringLiteral("(unsigned char)%1").arg(r.expression));
            add(QStringLiteral("(char)%1").arg(r.expression));
            if (size >= 2) {
                add(QStringLiteral("(unsigned short)%1").arg(r.expression));
                add(QStringLiteral("(short)%1").arg(r.expression));
            }
            if (size >= 4)
                add(QStringLiteral("(unsigned int)%1").arg(r.expression));
        }
    }
    return out;
}

const QStringList handWrittenC = {
    "values[1] + values[2]", "values[9] * 3", "-values[1]", "u32 >> 3", "s32 / 1000", "s32 % 7", "~u8",
    "*pvalues", "pvalues[2]", "pvalues[-1]", "*pgrid", "pgrid[2]", "pgrid[-4]", "pin->z", "pin->y[2]", "(*pin).x",
    "pouter->arr[1].y[0]", "pouter->in.z", "pouter->flags.c", "head->next->value", "head->next->next->next->value",
    "nodes[2].next->value", "(*head->next).value", "grid[2][3]", "grid[1][0]", "cube[1][0][2]", "cube[0][1][1]",
    "&grid[1]", "&cube[1][1][2]", "&grid[2][3]", "sizeof(grid)", "sizeof(grid[1])", "sizeof(cube[1])",
    "sizeof(cube[1][0])", "sizeof(outer.arr)", "sizeof(outers)", "sizeof(outers[1].in)", "sizeof(bits)",
    "sizeof(head)", "sizeof(*head)", "sizeof(outer)", "(unsigned)&values[7] - (unsigned)&values[2]",
    "(unsigned)&outer.arr[1] - (unsigned)&outer", "(unsigned)&outer.flags - (unsigned)&outer",
    "(unsigned)&outers[2] - (unsigned)&outers[0]", "((struct inner*)pin)->z", "((struct outer*)pouter)->tag",
    "((struct inner*)&outer.arr[1])->x", "*(int*)&outer.in.z", "*(short*)&outer.u.w", "((short*)&outer.u)[1]",
    "(unsigned char)outer.u.w", "outer.u.h[1]", "outer.u.b[3]", "outer.u.parts.hi", "outer.flags.d",
    "outers[1].flags.c", "outers[2].flags.f", "bits.c", "bits.g", "fnp", "outer.fn", "outers[1].fn", "*greeting",
    "greeting[4]", "text[1]", "text[3]", "outer.name[2]", "outers[2].name[4]", "constant", "vreg", "mode", "colour",
    "odd_colour", "flag", "u64 >> 32", "s64 + 1", "ull", "ll", "(unsigned char)300", "(short)-1",
    "(unsigned short)-1", "(long long)-1", "(unsigned long long)-2", "(char)u16", "values[values[0] / 10]",
    "grid[1][2] + grid[2][1]", "outer.in.y[outer.in.y[0]]", "u8 == 200", "s8 < 0", "s16 & 0xff",
    "sizeof(values) / sizeof(values[0])", "*(unsigned char*)&u32", "((unsigned char*)&u32)[3]",
    "*(uint16_t*)&outer.u.h[1]", "(int)s32", "(long)lg", "(unsigned long)ulg", "nodes[1].next->next->value",
    "(*(node_t*)head).value", "&nodes[1].next", "&outers[1].in.y[2]", "&pvalues[2]", "&pin->z",
};

const QStringList handWrittenCxx = {
    "square.id", "square.weight", "square.kind", "square.sides[3]", "holder.shape.id", "holder.shape.sides[1]",
    "pholder->first", "pholder->second", "pholder->shape.kind", "pholder->shape.weight", "pshape->sides[2]",
    "pshape->id", "sizeof(square)", "sizeof(holder)", "sizeof(holder.shape.sides)", "numbers[4]", "second_number",
    "shapes::Shape::count", "shapes::limit", "square.Base::id", "holder.shape.Base::weight",
    "(unsigned)&holder.shape - (unsigned)&holder", "(unsigned)&square.kind - (unsigned)&square",
};

uint64_t mask(uint64_t x, int size)
{
    return size >= 8 || size <= 0 ? x : x & ((uint64_t(1) << (8 * size)) - 1);
}

struct Seen {
    std::set<std::pair<QString, QString>> types; // (gdb's, ours) that differed
    std::set<QString> values;                     // expressions whose values differed
};

void compareWithGdb(const fixtures::Fixture &fixture, const KnownDifferences &known, Seen &seen)
{
    const std::string program = fixture.name.toStdString();
    const QString elf = fixtures::build(fixture);
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    QStringList expressions = generatedExpressions(ev);
    const bool cxx = fixture.sources.first().endsWith(QLatin1String(".cpp"));
    expressions += cxx ? handWrittenCxx : handWrittenC;
    const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
    int compared = 0;
    for (int i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        const GdbAnswer &g = gdb[size_t(i)];
        QString ourText, ourType, problem;
        try {
            ourType = ev.typeOf(e);
            const ExpressionType v = ev.evaluate(e);
            switch (v.getType()) {
            case ExpressionType::String:
                ourText = v.getString();
                if (!g.hasNatural || !g.natural.endsWith(ourText))
                    problem = QStringLiteral("value %1, gdb %2").arg(ourText, g.natural);
                break;
            case ExpressionType::Boolean:
            case ExpressionType::Integer:
            case ExpressionType::UInteger: {
                const int size = v.getType() == ExpressionType::Boolean ? 1 : v.getSizeInBytes();
                const uint64_t ours = mask(v.getUInteger(), size);
                ourText = QStringLiteral("0x") + QString::number(ours, 16);
                bool ok = false;
                const QString hex = g.hex.section(QLatin1Char(' '), 0, 0);
                const uint64_t theirs = hex.startsWith(QLatin1String("0x")) ? hex.mid(2).toULongLong(&ok, 16) : 0;
                if (!g.hasHex || !ok || mask(theirs, size) != ours)
                    problem = QStringLiteral("value %1, gdb %2").arg(ourText, g.hasHex ? g.hex : "error");
                break;
            }
            case ExpressionType::None:
                // An aggregate: gdb prints its members; only its type is compared.
                if (!g.hasType)
                    problem = QStringLiteral("gdb gives no value");
                break;
            default:
                problem = QStringLiteral("unexpected value kind %1").arg(int(v.getType()));
            }
        } catch (const ParserException &x) {
            if (!g.hasHex && !g.hasType)
                continue; // both refuse the expression
            problem = QStringLiteral("error %1, gdb %2").arg(x.getCause(), g.hasHex ? g.hex : "error");
        }
        if (!problem.isEmpty()) {
            seen.values.insert(e);
            if (!known.values.count(e))
                ADD_FAILURE() << program << ": " << e.toStdString() << ": " << problem.toStdString();
            continue;
        }
        ++compared;
        if (!ourType.isEmpty() && g.hasType && ourType != g.type) {
            seen.types.insert({g.type, ourType});
            if (!known.types.count({g.type, ourType}))
                ADD_FAILURE() << program << ": " << e.toStdString() << ": type " << ourType.toStdString()
                              << ", gdb " << g.type.toStdString();
        }
    }
    EXPECT_GE(compared, 300) << program << ": too few expressions agree with gdb";
}

// One test over all programs, so that the known differences are checked against all of them.
TEST(ExprGdbOracle, ValuesAndTypeNamesMatchGdbAndListedDifferencesStillDiffer)
{
    const KnownDifferences known = knownDifferences();
    Seen seen;
    for (const fixtures::Fixture &f : expressionFixtures())
        compareWithGdb(f, known, seen);
    for (const auto &t : known.types)
        EXPECT_TRUE(seen.types.count(t)) << "listed type difference no longer seen: gdb '" << t.first.toStdString()
                                         << "', ours '" << t.second.toStdString() << "'";
    for (const auto &[e, why] : known.values)
        EXPECT_TRUE(seen.values.count(e)) << "listed value difference no longer seen: " << e.toStdString();
}

} // namespace

namespace {

// gdb's natural value as a number: an integer, a floating value, a character's code, a
// pointer's address; nullopt for what is none of them.
std::optional<double> gdbNumber(const QString &natural)
{
    static const QRegularExpression pointer(R"re(^\(.*\) (0x[0-9a-f]+)( <[^>]*>)?$)re");
    static const QRegularExpression code(R"re(^\{.*\} (0x[0-9a-f]+)( <[^>]*>)?$)re");
    static const QRegularExpression character(R"re(^(-?\d+) '.*'$)re");
    QRegularExpressionMatch m;
    if ((m = pointer.match(natural)).hasMatch() || (m = code.match(natural)).hasMatch())
        return double(m.captured(1).mid(2).toULongLong(nullptr, 16));
    if (natural == QLatin1String("inf") || natural == QLatin1String("-inf"))
        return natural.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    if ((m = character.match(natural)).hasMatch())
        return m.captured(1).toDouble();
    bool ok = false;
    const double d = natural.toDouble(&ok);
    if (ok)
        return d;
    if (natural.startsWith(QLatin1String("0x")))
        return double(natural.mid(2).toULongLong(&ok, 16));
    return std::nullopt;
}

// The number of an enumerator gdb prints by name: its p/x value.
std::optional<double> gdbNumber(const QString &natural, const QString &hex)
{
    static const QRegularExpression name(R"re(^[A-Za-z_]\w*$)re");
    if (name.match(natural).hasMatch() && natural != QLatin1String("inf") && hex.startsWith(QLatin1String("0x")))
        return double(hex.mid(2).toULongLong(nullptr, 16));
    return gdbNumber(natural);
}

// A C file of the test data built alone into a Cortex-M3 program at -O0 (DWARF 4); empty when
// the build fails.
QString cortexM3Program(const QString &name, const char *source)
{
    return fixtures::build({name, {source},
                            {"-mcpu=cortex-m3", "-mthumb", "-O0", "-gdwarf-4", "-nostartfiles"},
                            fixtures::Kind::Program, true, QStringLiteral("arm-none-eabi-gcc"),
                            {"-T", QStringLiteral(DRAVO_TEST_DATA "/session/cm3.ld")}});
}

// The data at its run address (the download image holds it at its load address in flash),
// as gdb reads it from the file.
void loadRunData(TestEvaluator &ev, const QString &elf)
{
    const QByteArray image = fixtures::readAll(elf);
    for (const fixtures::SectionRow &section : fixtures::readelfSections(elf))
        if (section.name == QLatin1String(".data"))
            for (uint32_t i = 0; i < section.size; ++i)
                ev.memory[section.addr + i] = uint8_t(image.at(qsizetype(section.offset + i)));
}

// Each expression either has gdb's value (integers and addresses exactly, floating values to 7
// digits, enumerators by their number, a floating value where gdb's is one) or, where gdb
// refuses it, an error that says what is wrong.
void expectGdbsValues(TestEvaluator &ev, const QString &elf, const QStringList &expressions)
{
    const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
    for (int i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        const GdbAnswer &g = gdb[size_t(i)];
        SCOPED_TRACE(e.toStdString());
        QString error;
        ExpressionType v;
        try {
            v = ev.evaluate(e);
        } catch (const ParserException &x) {
            error = x.getCause();
        }
        // A value gdb has not: its "<optimized out>" is our error of that text.
        if (g.hasNatural && g.natural == QLatin1String("<optimized out>")) {
            EXPECT_EQ(error, g.natural);
            continue;
        }
        if (!g.hasNatural) {
            EXPECT_FALSE(error.isEmpty()) << "gdb refuses it, ours has a value";
            // The message says what is wrong, not where the parser happened to stop.
            if (e.contains(QLatin1String("nosuch")))
                EXPECT_TRUE(error.contains(QLatin1String("nosuch")) || error.contains(QLatin1String("not found"))
                            || error.contains(QLatin1String("unknown")))
                    << error.toStdString();
            continue;
        }
        if (!error.isEmpty()) {
            ADD_FAILURE() << "error " << error.toStdString() << ", gdb " << g.natural.toStdString();
            continue;
        }
        // Enumerated values print by name, as gdb prints them.
        if (v.getType() == ExpressionType::String && !g.natural.startsWith(QLatin1Char('"'))) {
            EXPECT_EQ(v.getString(), g.natural);
            continue;
        }
        const std::optional<double> theirs = gdbNumber(g.natural, g.hex);
        if (!theirs) {
            // An aggregate or an array of characters: gdb prints its contents.
            EXPECT_TRUE(v.getType() == ExpressionType::None || v.getType() == ExpressionType::String)
                << "kind " << int(v.getType()) << ", gdb " << g.natural.toStdString();
            continue;
        }
        double ours = 0;
        switch (v.getType()) {
        case ExpressionType::Floating: ours = v.getFloating(); break;
        case ExpressionType::Integer: ours = double(v.getInteger()); break;
        case ExpressionType::Boolean:
        case ExpressionType::UInteger: ours = double(mask(v.getUInteger(), v.getSizeInBytes() ? v.getSizeInBytes() : 1)); break;
        default: ADD_FAILURE() << "kind " << int(v.getType()) << ", gdb " << g.natural.toStdString(); continue;
        }
        const bool floating = v.getType() == ExpressionType::Floating;
        static const QRegularExpression floatingType(QStringLiteral("^(float|double|long double)$"));
        EXPECT_EQ(floating, floatingType.match(g.type).hasMatch()) << "kind " << int(v.getType()) << ", gdb's type "
                                                                   << g.type.toStdString();
        if (std::isinf(*theirs))
            EXPECT_EQ(ours, *theirs) << "gdb " << g.natural.toStdString();
        else
            EXPECT_NEAR(ours, *theirs, floating ? std::abs(*theirs) * 1e-7 : 0.0) << "gdb " << g.natural.toStdString();
    }
}

// Operators, casts, sizeof, literals and names at the program set's globals, against gdb's
// print over the same file: each either has gdb's value (integers and addresses exactly,
// floating values to 7 digits, enumerators by their number) or, where gdb refuses it, an
// error that says what is wrong.
TEST(ExprGdbOracle, PointerFloatingSizeofAndLiteralExpressionsHaveGdbsValues)
{
    const QString elf = cortexM3Program(QStringLiteral("gdbset-expressions"), "gdbset/gdbset.c");
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    loadRunData(ev, elf);
    const QStringList expressions = {
        // pointer arithmetic scales by the pointed-to type
        "first + 1", "first + 3", "&stock[2] - first", "&stock[3] - &stock[1]", "*(first + 2)", "(first + 1)->count",
        "(first + 1)->name", "first[2].count", "(first + 2)->price", "stock[1].next - first", "1 + first", "&stock[3] - 1",
        // floating values in relations and arithmetic
        "ratio > 0.5", "value > 1.0", "ratio < value", "ratio == 0.75", "ratio != 0.75", "value >= 2.5", "(float)1/3",
        "ratio * 2", "value / 2", "ratio + value", "-ratio", "stock[3].price > 0.25", "stock[1].price * 8",
        // sizeof of expressions, with and without parentheses
        "sizeof ratio", "sizeof(ratio)", "sizeof stock", "sizeof stock[1]", "sizeof *first", "sizeof(stock) / sizeof stock[0]",
        "sizeof(struct item)", "sizeof(int)", "sizeof(double)", "sizeof(char)", "sizeof(struct item *)",
        "sizeof(unsigned short)",
        // character literals, enumerators, the conditional operator
        "'A'", "'A' + 1", "letter", "letter == 'B'", "'\\n'", "kind", "TOOL", "kind == TOOL", "HAMMER", "kind != SAW",
        "ratio > 0.5 ? 1 : 2", "kind == TOOL ? 10 : 20", "ratio < 0.5 ? 1 : value > 2.0 ? 3 : 4",
        // conversions between integer and floating types; exponents
        "(int)290.5", "(int)ratio", "(double)7 / 2", "(int)-2.75", "(unsigned char)300.0", "1.5e3 * 2", "2.5E-1",
        "1e2 + 1", "(float)2 / 8",
        // the vector table at address 0 is the program's own object
        "vectors[1]", "vectors[7]", "sizeof vectors", "sizeof vectors[0]", "vectors[2] == vectors[3]",
        // function addresses, enumerators in arithmetic
        "&main", "&add", "&main == &main", "&add != &main", "TOOL + 1", "SAW * 2", "kind + 1", "HAMMER - 1",
        "TOOL == 2", "-TOOL", "~SAW", "(int)kind", "kind * 3", "TOOL << 2", "SAW ? 5 : 6", "sizeof(enum tool)",
        "sizeof TOOL", "(enum tool)1", "stock[SAW].count", "&stock[TOOL]", "*&ratio", "!kind",
        // malformed and refused expressions
        "1 +", "(1", "stock[", "ratio % 2", "&3", "*ratio", "ratio[1]", "first.count", "kind->x",
        "1 / 0", "main + 1", "sizeof(struct nosuch)", "(struct nosuch *)first", "''",
        // unknown names
        "nosuchname", "nosuchname + 1", "stock[1].nosuchmember",
        "sizeof(stock)", // gdb's status is its last command's
    };
    expectGdbsValues(ev, elf, expressions);
    // The DWARF types of objects, gdb's whatis beside the names this system gives them (its
    // rules in the known-differences file: "????" for a subroutine type, "[]" without bounds).
    const std::vector<std::pair<QString, QStringList>> typed = {
        {"vectors", {"void (* const[16])(void)", "const ????*[]"}},
        {"vectors[1]", {"void (* const)(void)", "const ????*"}},
        {"first", {"struct item *", "item*"}},
    };
    QStringList typedExpressions;
    for (const auto &t : typed)
        typedExpressions << t.first;
    const std::vector<GdbAnswer> types = askGdb(elf, typedExpressions);
    for (size_t i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(typed[i].first.toStdString());
        ASSERT_TRUE(types[i].hasType);
        EXPECT_EQ(types[i].type, typed[i].second.at(0));
        QString ours;
        try {
            ours = ev.typeOf(typed[i].first);
        } catch (const ParserException &x) {
            ours = QStringLiteral("error ") + x.getCause();
        }
        EXPECT_EQ(ours, typed[i].second.at(1));
    }
}

// C's conversions: plain char is unsigned on ARM and a type apart from signed char; operands
// narrower than int (chars, shorts) are promoted to int before arithmetic, comparisons and
// shifts (a bit-field by its declared type, as gdb does); an integer with a floating operand
// converts to the floating type. Values at their largest, so that arithmetic in the narrow
// type would wrap.
TEST(ExprGdbOracle, CharSignednessPromotionsAndMixedFloatingHaveGdbsValues)
{
    const QString elf = cortexM3Program(QStringLiteral("conversions"), "conversions.c");
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    loadRunData(ev, elf);
    const QStringList expressions = {
        // plain, signed and unsigned char
        "c", "sc", "(char)x", "(signed char)x", "(unsigned char)x", "(char)-1", "(signed char)-1", "(char)x == 200",
        "(signed char)x == -56", "(char)-1 < 0", "(signed char)-1 < 0", "(char)sc", "(signed char)c",
        "sizeof(signed char)", "(char)300", "(signed char)300 + 0",
        // integer promotions before arithmetic, comparisons and shifts
        "uc + 1", "us + 1", "c + 1", "sc - 1", "ss - 1", "uc * uc", "us * 2", "uc << 8", "us << 16", "uc >> 1",
        "(unsigned char)255 + 1", "(unsigned short)65535 + 1", "-uc", "~uc", "-us", "~c", "uc > -1", "us > -1",
        "uc - 256", "sc < 0", "c > 127", "flags.lo + 1", "flags.hi + 1", "flags.lo - 8", "flags.s - 1",
        "flags.s < 0", "flags.wide + 1", "flags.hi * flags.hi", "1 << (us - 65530)", "uc >> flags.s + 9",
        "1 << uc - 250", "uc / 2 * 2 + 1", "us % 7 + us",
        // mixed integer and floating arithmetic
        "i * f", "f * i", "i + d", "i / f", "x * 0.5", "uc * f", "i - f", "3 * f", "i + f + d", "f * d",
        "i * f == 1", "i < f", "(i + 1) / 2.0", "c * 0.5", "flags.hi / 2.0", "us / 4.0",
    };
    expectGdbsValues(ev, elf, expressions);
}

// C's usual arithmetic conversions of 4- and 8-byte integers on the ARM EABI (int and long 32
// bits, long long 64), against gdb's value (p/x, exactly) and the size and signedness of the
// type gdb's whatis gives the result: literals typed by value, base and suffix; int, long and
// their unsigned types together (the signed operand converts to unsigned); long long with the
// 32-bit unsigned types (which it holds) and unsigned long long with everything; shifts of the
// promoted left operand whatever the count's type; results that wrapped at their size used
// again (in comparisons, divisions, shifts, tests); booleans, the results of && and ||, and
// enumerators (of a one-byte enumeration with a negative one) as ints.
TEST(ExprGdbOracle, IntegerConversionsOfFourAndEightBytesHaveGdbsValuesAndTypes)
{
    const QString elf = cortexM3Program(QStringLiteral("integers"), "integers.c");
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    loadRunData(ev, elf);
    const QStringList expressions = {
        // literals: decimal ones signed (int, long long), others also unsigned, by suffix
        "2147483647", "2147483648", "4294967295", "4294967296", "0x7fffffff", "0x80000000", "0xffffffff",
        "0x100000000", "017777777777", "020000000000", "0x8000000000000000", "18446744073709551615", "1u", "1l",
        "1ul", "1ll", "1ull", "0x80000000l", "2147483648u", "2147483648l", "4294967296u", "-2147483648", "-1", "-1u",
        "0x80000000 > 0", "-1 < 0u", "4294967295 == -1", "4294967295u == -1", "2147483648 > -1",
        // unsigned int with int
        "i + u", "u + i", "i < u", "u > i", "i / u", "u / i", "i % u", "u % i", "-1 < u", "u > -1", "i * u", "-u",
        "~u", "u >> 1", "i >> 1", "u - 3000000001u", "i == 4294967289u", "i / 2u", "-7 / 2u", "-7 % 3u",
        // unsigned long with int and long, long with unsigned int
        "ul / i", "i / ul", "ul % i", "l < ul", "ul > l", "l / ul", "ul + l", "ul * i", "l < u", "u + l", "l / u",
        "l % u", "i < ul",
        // long long with unsigned int and unsigned long (which it holds)
        "ll < u", "u > ll", "u + ll", "ll + u", "ll / u", "u / ll", "ll * ul", "ul + ll", "ll < ul", "wide + u",
        "u - wide", "ll % u", "u % ll", "ll < one", "ll / 2u",
        // unsigned long long with the signed types
        "ull > ll", "ll < ull", "ull + ll", "ll / ull", "ull / ll", "ull % ll", "i + ull", "ull / i", "i < ull",
        "ull >> 60", "ll * ull", "-ull", "ull % i", "l < ull", "ll == 18446744073709551613u",
        // narrow types with wide ones
        "s + u", "s < u", "us + ll", "sc * ull", "uc - ull", "s / ul", "sc < ul", "us / i", "sc / one", "uc / i",
        // shifts: the promoted left operand's type, whatever the count's
        "1 << one", "1u << 31", "1 << 31", "u << one", "ll << one", "ll >> one", "wide >> 4", "1ll << 40",
        "i >> one", "u >> one", "-1 >> 1u", "us << 16", "uc << 24", "sc >> one", "(1 << 31) >> 31", "1ull << 63",
        "ull >> one", "wide << 30", "i << 2ll",
        // results that wrapped at their size, used again
        "big + 1", "(big + 1) < 0", "(big + 1) / 2", "(big + 1) >> 1", "(big + 1) % 3", "u + 1294967296u",
        "(u + 1294967296u) == 0", "(u + 1294967296u) / 2", "(u + 1294967297u) >> 1", "!(u + 1294967296u)",
        "(u + 1294967296u) && 1", "(u + 1294967296u) || 0", "(u + 1294967296u) ? 1 : 2", "(big + 1) > i",
        "-(big + 1)", "~(big + 1) < 0", "(u * 2) / 2", "(big * 2) >> 1", "(big + 1) + ll",
        // booleans and enumerators are ints
        "flag + 1", "(i < u) + 1", "(1 < 2) + (2 < 3)", "-(1 < 2)", "~(1 < 2)", "level + 1", "level < u",
        "level * ull", "HIGH / 2u", "LOW < 0u", "(i < 0) << 31",
    };
    const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
    // The size and signedness of gdb's types of integer results.
    const std::map<QString, std::pair<int, bool>> types = {
        {"int", {4, false}},       {"unsigned int", {4, true}},       {"long", {4, false}},
        {"unsigned long", {4, true}}, {"long long", {8, false}}, {"unsigned long long", {8, true}},
    };
    for (int n = 0; n < expressions.size(); ++n) {
        const QString &e = expressions.at(n);
        const GdbAnswer &g = gdb[size_t(n)];
        SCOPED_TRACE(e.toStdString());
        ASSERT_TRUE(g.hasHex && g.hasType) << "gdb gives no value";
        const auto type = types.find(g.type);
        ASSERT_NE(type, types.end()) << "gdb's type " << g.type.toStdString();
        const auto [size, isUnsigned] = type->second;
        bool ok = false;
        const uint64_t theirs = g.hex.mid(2).toULongLong(&ok, 16);
        ASSERT_TRUE(ok && g.hex.startsWith(QLatin1String("0x"))) << g.hex.toStdString();
        try {
            const ExpressionType v = ev.evaluate(e);
            // A comparison's Boolean is C's int 0 or 1.
            const bool boolean = v.getType() == ExpressionType::Boolean;
            ASSERT_TRUE(boolean || v.getType() == ExpressionType::Integer || v.getType() == ExpressionType::UInteger)
                << "kind " << int(v.getType());
            EXPECT_EQ(boolean ? 4 : v.getSizeInBytes(), size) << "gdb's type " << g.type.toStdString();
            EXPECT_EQ(v.getType() == ExpressionType::UInteger, isUnsigned) << "gdb's type " << g.type.toStdString();
            EXPECT_EQ(mask(v.getUInteger(), size), theirs) << "gdb " << g.natural.toStdString();
        } catch (const ParserException &x) {
            ADD_FAILURE() << x.getCause().toStdString() << ", gdb " << g.natural.toStdString();
        }
    }
}

// Arrays of two and three dimensions (also inside structures) print one level of braces per
// dimension, as gdb's print does: the text view of Debug.print and dravoload's print (arrays
// in brackets, which the comparison takes as gdb's braces) against gdb's print of the same file.
TEST(ExprGdbOracle, ArraysOfSeveralDimensionsPrintNestedAsGdbDoes)
{
    const QString elf = cortexM3Program(QStringLiteral("conversions"), "conversions.c");
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    loadRunData(ev, elf);
    const QStringList expressions = {"grid", "grid[1]", "cube", "cube[1]", "cube[0][1]", "cells", "cells[1].row"};
    QStringList printed;
    for (const QString &e : expressions)
        printed << QStringLiteral("output /d ") + e;
    const QStringList gdb = gdbset::askGdb(elf, printed);
    ASSERT_EQ(gdb.size(), expressions.size());
    for (int i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        SCOPED_TRACE(e.toStdString());
        // The view Debug.print uses: values only, decimal, aggregates expanded.
        TextVariableView view(10, 100, false, false, true, false, "%g", true, false, false);
        try {
            const ExpressionType object = ev.parseAndEvaluate(e);
            auto *v = dynamic_cast<VarInfo *>(object.getMarker());
            ASSERT_TRUE(v) << "no object";
            ASSERT_TRUE(ev.formatVariable(e, e, v, &view));
        } catch (const ParserException &x) {
            FAIL() << x.getCause().toStdString();
        }
        QString ours = view.text;
        ours.replace(QLatin1Char('['), QLatin1Char('{')).replace(QLatin1Char(']'), QLatin1Char('}'));
        ours.remove(QLatin1Char(' '));
        QString theirs = gdb.at(i);
        theirs.remove(QLatin1Char(' '));
        EXPECT_EQ(ours, theirs);
    }
}

// The first example's program at -O2 (hellovalues: a vector table under an untyped assembler
// label, arrays the compiler removed or folded, no floating type in its debug information),
// against gdb's print over the same file: sizeof of a removed object by its type, plain char
// unsigned in character constants, bytes for arithmetic on an untyped label, C's base types
// for casts and sizeof, floating operands of && and ||, a floating division by zero, literals
// with two suffix letters in C's types, and a floating divisor that is not zero.
QString helloValuesProgram()
{
    return fixtures::build({QStringLiteral("hellovalues-O2"),
                            {"hellovalues/main.c", "hellovalues/startup.s"},
                            {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-4", "-nostartfiles", "-ffunction-sections",
                             "-fdata-sections"},
                            fixtures::Kind::Program, true, QStringLiteral("arm-none-eabi-gcc"),
                            {"-T", QStringLiteral(DRAVO_TEST_DATA "/hellovalues/hellovalues.ld")}});
}

TEST(ExprGdbOracle, OptimisedProgramWithoutFloatingTypesHasGdbsValues)
{
    const QString elf = helloValuesProgram();
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    loadRunData(ev, elf);
    const QStringList expressions = {
        // a removed array: its size from its type, its value refused
        "sizeof(zeroed)", "sizeof zeroed", "sizeof(zeroed[1])", "sizeof(zeroed) / sizeof(zeroed[0])", "zeroed",
        "sizeof(words)", "sizeof(words[2])",
        // character constants: plain char is unsigned on ARM
        "'\\xff'", "'\\377'", "'\\x80' > 0", "'\\xff' + 1", "'\\200' - 1", "'A'", "'\\n'",
        // an untyped label moves by bytes
        "_vectors", "_vectors + 8", "_vectors + 1", "8 + _vectors", "_code_start + 16",
        // C's base types, which the program's debug information lacks
        "(float)counter", "(double)counter", "(double)counter / 3", "(float)1 / 3", "sizeof(double)",
        "sizeof(float)", "sizeof(long double)", "(double)pts[1].y * 0.5", "(float)counter * 2 == 82",
        // floating operands of &&, || and ?:
        "1.5 && 1", "1 && 1.5", "0.0 && 1", "1.5 || 0", "0.0 || 0", "0.0 || 2.5", "!1.5", "!0.0",
        "1.5 ? 3 : 4", "0.0 ? 3 : 4", "(1.5 && 1) + 1",
        // a floating division by zero is an infinity; an integer one an error
        "1.0 / 0", "-1.0 / 0", "(double)counter / 0", "counter / 0.0", "1 / 0", "counter % 0",
        // literals with two suffix letters, and the usual arithmetic conversions
        "0x1llu > -4294967296", "021lu % 01070435357ll | ~0x80l", "1lu - 2", "1LU - 2", "1uL - 2", "1Lu - 2",
        "1ull - 2", "1llu - 2", "1LLU - 2", "1uLL - 2", "5llu > -1", "5lu > -1", "2lu * 3 - 7", "-1lu", "-1llu",
        "1LLU << 63", "0xffffffffu + 1", "0xffffffff + 1", "4294967295 + 1", "1ul << 31 >> 31",
        // floating divisors that are not zero
        "150 / ((1987180128 + 7.0e2) * (123868 * 1e-3))", "(1987180128 + 7.0e2) * (123868 * 1e-3)",
        "150 / (123868 * 1e-3)", "1 / 0.5", "7 % 3 / 2.0",
    };
    expectGdbsValues(ev, elf, expressions);
    // C's _Bool, which gdb knows only where the program has it: a conversion to 0 or 1.
    const std::vector<std::pair<QString, long long>> booleans = {
        {"(_Bool)counter", 1}, {"(_Bool)0", 0}, {"(_Bool)0.25", 1}, {"sizeof(_Bool)", 1}, {"(_Bool)counter + 1", 2}};
    for (const auto &[e, expected] : booleans) {
        SCOPED_TRACE(e.toStdString());
        try {
            const ExpressionType v = ev.evaluate(e);
            ASSERT_TRUE(v.getType() == ExpressionType::Boolean || v.isNumberType()) << int(v.getType());
            EXPECT_EQ(v.getType() == ExpressionType::Boolean ? (v.getBoolean() ? 1 : 0) : v.getInteger(), expected);
        } catch (const ParserException &x) {
            ADD_FAILURE() << x.getCause().toStdString();
        }
    }
}

// C++ functions named with their scopes have their addresses, as gdb prints them.
TEST(ExprGdbOracle, QualifiedFunctionNamesHaveGdbsAddresses)
{
    const QString elf = gdbset::program(QStringLiteral("cxx-O0"));
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    const QStringList expressions = {"&geo::Circle::area", "&main", "&fixture_done"};
    const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
    for (int i = 0; i < expressions.size(); ++i) {
        SCOPED_TRACE(expressions.at(i).toStdString());
        ASSERT_TRUE(gdb[size_t(i)].hasNatural);
        const std::optional<double> theirs = gdbNumber(gdb[size_t(i)].natural);
        ASSERT_TRUE(theirs.has_value()) << gdb[size_t(i)].natural.toStdString();
        try {
            const ExpressionType v = ev.evaluate(expressions.at(i));
            EXPECT_EQ(double(v.getUInteger()), *theirs) << gdb[size_t(i)].natural.toStdString();
        } catch (const ParserException &x) {
            ADD_FAILURE() << x.getCause().toStdString() << ", gdb " << gdb[size_t(i)].natural.toStdString();
        }
    }
}

// A function named bare stands for its code, as in C: its address in gdb's print
// ("{int (void)} 0x... <main>"), as an unsigned number (gdb's p/x of the cast) and in
// comparisons, where gdb has a value for them.
TEST(ExprGdbOracle, BareFunctionNamesAreTheirAddresses)
{
    const QString elf = gdbset::program(QStringLiteral("c-O0"));
    ASSERT_FALSE(elf.isEmpty());
    TestEvaluator ev;
    ASSERT_TRUE(ev.load(elf));
    static const QRegularExpression function(R"re(^\{.*\} (0x[0-9a-f]+) <(\w+)>$)re");
    const QStringList names = {"main", "add", "fold", "fixture_done"};
    QStringList expressions = names;
    for (const QString &n : names)
        expressions << QStringLiteral("(unsigned)%1").arg(n);
    const QStringList compared = {"main == main", "add != main", "main == add", "(unsigned)add < (unsigned)main",
                                  "(unsigned)main - (unsigned)add", "(unsigned)&main == (unsigned)main",
                                  "(unsigned)main + 4"};
    expressions += compared;
    const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
    for (int i = 0; i < expressions.size(); ++i) {
        const QString &e = expressions.at(i);
        const GdbAnswer &g = gdb[size_t(i)];
        SCOPED_TRACE(e.toStdString());
        ASSERT_TRUE(g.hasNatural && g.hasHex);
        uint64_t theirs = 0;
        if (i < names.size()) {
            const QRegularExpressionMatch m = function.match(g.natural);
            ASSERT_TRUE(m.hasMatch()) << g.natural.toStdString();
            EXPECT_EQ(m.captured(2), e);
            theirs = m.captured(1).mid(2).toULongLong(nullptr, 16);
            EXPECT_NE(theirs, 0u);
        } else {
            ASSERT_TRUE(g.hex.startsWith(QLatin1String("0x"))) << g.hex.toStdString();
            theirs = g.hex.mid(2).toULongLong(nullptr, 16);
        }
        try {
            ExpressionType v = ev.evaluate(e);
            ASSERT_TRUE(v.isNumberType() || v.getType() == ExpressionType::Boolean) << int(v.getType());
            const unsigned size = v.getType() == ExpressionType::Boolean ? 1 : v.getSizeInBytes();
            EXPECT_EQ(mask(v.getUInteger(), size ? int(size) : 4), theirs) << "gdb " << g.natural.toStdString();
            if (i < names.size())
                EXPECT_EQ(size, 4u);
        } catch (const ParserException &x) {
            ADD_FAILURE() << x.getCause().toStdString() << ", gdb " << g.natural.toStdString();
        }
    }
}

// Constants the compiler kept only in the debug information (clang: a double's 64 bits as
// DW_FORM_udata; gcc at -O0 keeps them in memory), against gdb's print.
TEST(ExprGdbOracle, ConstantsOfSixtyFourBitsHaveGdbsValues)
{
    for (const char *name : {"c-clang", "c-O0"}) {
        SCOPED_TRACE(name);
        const QString elf = gdbset::program(QString::fromLatin1(name));
        ASSERT_FALSE(elf.isEmpty());
        TestEvaluator ev;
        ASSERT_TRUE(ev.load(elf));
        const QStringList expressions = {"half", "half * 4", "half + 1.25"};
        const std::vector<GdbAnswer> gdb = askGdb(elf, expressions);
        for (int i = 0; i < expressions.size(); ++i) {
            SCOPED_TRACE(expressions.at(i).toStdString());
            ASSERT_TRUE(gdb[size_t(i)].hasNatural);
            bool ok = false;
            const double theirs = gdb[size_t(i)].natural.toDouble(&ok);
            ASSERT_TRUE(ok) << gdb[size_t(i)].natural.toStdString();
            try {
                const ExpressionType v = ev.evaluate(expressions.at(i));
                ASSERT_EQ(v.getType(), ExpressionType::Floating);
                EXPECT_EQ(v.getFloating(), theirs);
            } catch (const ParserException &x) {
                ADD_FAILURE() << x.getCause().toStdString();
            }
        }
    }
}

} // namespace
