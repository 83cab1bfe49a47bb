// Integer expressions against gdb's C evaluator and against gcc -fwrapv: the same randomly
// generated expressions (fixed seed) must give the same signed 64-bit results; hex display
// per size must match gdb's p/z.
#include "expr/SimpleExpressionParser.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace dravo::test;

namespace {

QString gdbProgram()
{
    if (!findTool(QStringLiteral("gdb")).isEmpty())
        return QStringLiteral("gdb");
    return QStringLiteral("gdb-multiarch");
}

// A generated expression in the two spellings: ours (plain literals) and C's (every literal
// cast to long long). The value, computed with C's rules and wrap-around, only steers the
// generator away from division by zero and INT64_MIN / -1.
struct Node {
    std::string ours, c;
    int64_t value = 0;
    bool isBool = false;
    int level = 11; // 11 primary, 10 unary, 0-9 the binary levels
};

class Generator
{
public:
    // suffixed: every literal carries a suffix that makes it 8 bytes in C on a 64-bit host (l,
    // ll, ul, llu...), spelt the same for gdb, the signed ones within the signed range.
    explicit Generator(uint64_t seed, bool suffixed = false) : m_rng(seed), m_suffixed(suffixed) {}

    Node expression(int depth)
    {
        if (depth == 0 || pick(5) == 0)
            return literal();
        switch (pick(6)) {
        case 0:
            return unary(depth);
        default:
            return binary(depth);
        }
    }

    // Two integer expressions compared (<, <=, >, >=, ==, !=).
    Node comparison(int depth)
    {
        static const char *const ops[] = {"<", "<=", ">", ">=", "==", "!="};
        Node l = integerNode(depth), r = integerNode(depth);
        return make(std::move(l), ops[pick(6)], std::move(r));
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    uint64_t bits() { return m_rng(); }

    static Node wrap(Node n)
    {
        n.ours = "(" + n.ours + ")";
        n.c = "(" + n.c + ")";
        n.level = 11;
        return n;
    }

    Node literal()
    {
        Node n;
        uint64_t v;
        std::string text;
        char buf[32];
        switch (pick(5)) {
        case 0:
            v = uint64_t(pick(21));
            text = std::to_string(v);
            break;
        case 1:
            v = bits() >> 1;
            text = std::to_string(v);
            break;
        case 2:
            v = bits();
            std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
            text = buf;
            break;
        case 3:
            v = bits() >> pick(64);
            std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
            text = buf;
            break;
        default:
            v = uint64_t(pick(4096));
            std::snprintf(buf, sizeof buf, "0%llo", static_cast<unsigned long long>(v));
            text = v == 0 ? "0" : buf;
            break;
        }
        if (m_suffixed) {
            static const char *const suffixes[] = {"l", "L", "ll", "LL", "ul", "lu", "uL", "Lu", "UL", "LU",
                                                   "ull", "llu", "ULL", "LLU", "uLL", "LLu"};
            const std::string suffix = suffixes[pick(16)];
            if (suffix.find_first_of("uU") == std::string::npos && v > uint64_t(INT64_MAX)) {
                v &= uint64_t(INT64_MAX); // a signed literal within the signed range, in its base
                if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
                    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
                    text = buf;
                } else {
                    text = std::to_string(v);
                }
            }
            text += suffix;
            n.ours = text;
            n.c = text;
        } else {
            n.ours = text;
            n.c = "(long long)" + text;
        }
        n.value = static_cast<int64_t>(v);
        return n;
    }

    Node integerNode(int depth)
    {
        for (;;) {
            Node n = expression(depth);
            if (!n.isBool)
                return n;
        }
    }

    Node boolNode(int depth)
    {
        for (int tries = 0; tries < 20; ++tries) {
            Node n = expression(depth);
            if (n.isBool)
                return n;
        }
        Node l = integerNode(0), r = integerNode(0);
        return make(std::move(l), "<", std::move(r));
    }

    Node unary(int depth)
    {
        static const char *const ops[] = {"-", "~", "!"};
        // With suffixed literals the operands stay integers (C's int results of !, && and ||
        // mix with the 8-byte types by rules of their own, which ours do not share).
        const std::string op = ops[pick(m_suffixed ? 2 : 3)];
        Node operand = op == "~" || m_suffixed ? integerNode(depth - 1) : expression(depth - 1);
        if (operand.level < 10 || (op == "-" && operand.ours[0] == '-'))
            operand = wrap(operand);
        Node n;
        n.ours = op + operand.ours;
        n.c = op + operand.c;
        n.level = 10;
        const uint64_t v = static_cast<uint64_t>(operand.value);
        if (op == "-") {
            n.value = static_cast<int64_t>(uint64_t(0) - v);
        } else if (op == "~") {
            n.value = static_cast<int64_t>(~v);
        } else {
            n.value = v == 0;
            n.isBool = true;
        }
        return n;
    }

    static int levelOf(const std::string &op)
    {
        static const std::map<std::string, int> levels = {
            {"||", 0}, {"&&", 1}, {"|", 2}, {"^", 3}, {"&", 4}, {"==", 5}, {"!=", 5},
            {"<", 6}, {"<=", 6}, {">", 6}, {">=", 6}, {"<<", 7}, {">>", 7},
            {"+", 8}, {"-", 8}, {"*", 9}, {"/", 9}, {"%", 9}};
        return levels.at(op);
    }

    // Joins two operands, adding the parentheses that C's (and our) precedences need and,
    // now and then, some that they do not.
    Node make(Node l, const std::string &op, Node r)
    {
        const int level = levelOf(op);
        if (l.level < level || pick(10) == 0)
            l = wrap(l);
        if (r.level <= level || pick(10) == 0)
            r = wrap(r);
        Node n;
        n.ours = l.ours + " " + op + " " + r.ours;
        n.c = l.c + " " + op + " " + r.c;
        n.level = level;
        const uint64_t a = static_cast<uint64_t>(l.value), b = static_cast<uint64_t>(r.value);
        const int64_t sa = l.value, sb = r.value;
        if (op == "+") n.value = static_cast<int64_t>(a + b);
        else if (op == "-") n.value = static_cast<int64_t>(a - b);
        else if (op == "*") n.value = static_cast<int64_t>(a * b);
        else if (op == "/") n.value = sa / sb;
        else if (op == "%") n.value = sa % sb;
        else if (op == "&") n.value = static_cast<int64_t>(a & b);
        else if (op == "|") n.value = static_cast<int64_t>(a | b);
        else if (op == "^") n.value = static_cast<int64_t>(a ^ b);
        else if (op == "<<") n.value = static_cast<int64_t>(a << (b & 63));
        else if (op == ">>") n.value = sa >> (b & 63);
        else {
            if (op == "==") n.value = sa == sb;
            else if (op == "!=") n.value = sa != sb;
            else if (op == "<") n.value = sa < sb;
            else if (op == "<=") n.value = sa <= sb;
            else if (op == ">") n.value = sa > sb;
            else if (op == ">=") n.value = sa >= sb;
            else if (op == "&&") n.value = sa && sb;
            else n.value = sa || sb;
            // Our && and || keep an integer left operand's kind; comparisons give booleans.
            n.isBool = (op != "&&" && op != "||") || l.isBool;
            // C gives these an int; widen it so that a shift of the result is 64-bit, as ours.
            n.c = (m_suffixed ? "(long)(" : "(long long)(") + n.c + ")";
        }
        return n;
    }

    // Our operators take the kind from the left operand, so booleans appear on the left only
    // where the boolean rules agree with C's: comparisons, && and || between booleans.
    Node binary(int depth)
    {
        static const char *const ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>",
                                          "==", "!=", "<", "<=", ">", ">=", "&&", "||"};
        const std::string op = ops[pick(m_suffixed ? 10 : 18)];
        if (op == "<<" || op == ">>") {
            Node l = integerNode(depth - 1);
            Node count = integerNode(depth - 1);
            Node mask;
            mask.ours = m_suffixed ? "63l" : "63";
            mask.c = m_suffixed ? "63l" : "(long long)63";
            mask.value = 63;
            return make(std::move(l), op, make(std::move(count), "&", std::move(mask)));
        }
        const bool relational = levelOf(op) == 5 || levelOf(op) == 6 || levelOf(op) <= 1;
        if (relational && pick(4) == 0) {
            Node l = boolNode(depth - 1);
            Node r = boolNode(depth - 1);
            return make(std::move(l), op, std::move(r));
        }
        Node l = integerNode(depth - 1);
        for (;;) {
            Node r = expression(depth - 1);
            if ((op == "/" || op == "%")
                && (r.value == 0 || (l.value == std::numeric_limits<int64_t>::min() && r.value == -1)))
                continue;
            return make(std::move(l), op, std::move(r));
        }
    }

    std::mt19937_64 m_rng;
    bool m_suffixed;
};

std::vector<Node> generate(int count, bool suffixed = false)
{
    Generator generator(suffixed ? 20270101 : 20261221, suffixed);
    std::vector<Node> out;
    while (int(out.size()) < count)
        out.push_back(suffixed && out.size() % 3 == 2 ? generator.comparison(3) : generator.expression(4));
    return out;
}

// Runs "print" of each expression through gdb, a few hundred per run; the values by index,
// or the error text gdb printed for it.
std::vector<std::string> gdbValues(const std::vector<std::string> &expressions, const QString &format,
                                   const QString &architecture = QString())
{
    std::vector<std::string> values(expressions.size());
    const size_t perRun = 400;
    static const QRegularExpression line(QStringLiteral("@(\\d+)@\\s*\\$\\d+ = ([^\\n@]*)"));
    for (size_t first = 0; first < expressions.size(); first += perRun) {
        QStringList args{QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-ex"),
                         QStringLiteral("set language c")};
        if (!architecture.isEmpty())
            args << QStringLiteral("-ex") << QStringLiteral("set architecture ") + architecture;
        const size_t end = std::min(expressions.size(), first + perRun);
        for (size_t i = first; i < end; ++i) {
            args << QStringLiteral("-ex") << QStringLiteral("echo @%1@").arg(i);
            args << QStringLiteral("-ex") << QStringLiteral("print%1 %2").arg(format, QString::fromStdString(expressions[i]));
        }
        const ToolResult r = runTool(gdbProgram(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        auto it = line.globalMatch(QString::fromLatin1(r.out));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            values[m.captured(1).toULongLong()] = m.captured(2).trimmed().toStdString();
        }
    }
    return values;
}

std::string ours(const std::string &text)
{
    try {
        const ExpressionType v = SimpleExpressionParser::instance()->parseAndEvaluate(text.c_str(), nullptr);
        if (v.getType() == ExpressionType::UInteger)
            return std::to_string(v.getUInteger());
        if (v.getType() != ExpressionType::Integer && v.getType() != ExpressionType::Boolean)
            return std::string("kind ") + v.TypeToString(false);
        return std::to_string(v.getInteger());
    } catch (const ParserException &e) {
        return "error: " + e.getCause().toStdString();
    }
}

const int expressionCount = 2000;

TEST(OracleGdb, GeneratedIntegerExpressionsMatchGdb)
{
    if (findTool(QStringLiteral("gdb")).isEmpty())
        DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const std::vector<Node> nodes = generate(expressionCount);
    std::vector<std::string> texts;
    for (const Node &n : nodes)
        texts.push_back(n.c);
    const std::vector<std::string> expected = gdbValues(texts, QString());
    int mismatches = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string got = ours(nodes[i].ours);
        if (got != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << "#" << i << ": " << nodes[i].ours << "\n  ours " << got << ", gdb '"
                          << expected[i] << "' for " << nodes[i].c;
    }
    EXPECT_EQ(mismatches, 0);
}

// Literals with C's suffixes (l, ll, ul, lu, llu, LU...: 8 bytes on the 64-bit host gdb runs
// on): an unsigned one makes the operation unsigned, as C's usual arithmetic conversions do
// ("0x1llu > -4294967296" is 0, "021lu % 01070435357ll | ~0x80l" 18446744073709551487): the
// issue's rows and 1,000 generated expressions of such literals (integers throughout, compared
// at the top now and then). Where a divisor turns out 0 under the unsigned rules, both refuse.
TEST(OracleGdb, SuffixedLiteralsMatchGdb)
{
    if (findTool(QStringLiteral("gdb")).isEmpty())
        DRAVO_REQUIRE_TOOL("gdb-multiarch");
    std::vector<Node> nodes = generate(1000, true);
    for (const char *text : {"0x1llu > -4294967296", "021lu % 01070435357ll | ~0x80l", "1lu - 2", "-1 < 1ul",
                             "5llu / -1l", "-7l % 3ul", "~0ul >> 60", "0x8000000000000000ul / 3l",
                             "-1l / 2ul", "-1l % 7ul", "3ul - 5l", "-2l * 3ul", "2ul << 62l", "-8l >> 1ul",
                             "10ull - 11ll", "1ll - 2llu", "-1L == 0xFFFFFFFFFFFFFFFFul", "-3l <= 2uL",
                             "7LU ^ -1l", "12lu & -4l", "5lu | -8ll", "-5 < 3ULL", "-5l > 3LLU"}) {
        Node n;
        n.ours = n.c = text;
        nodes.push_back(n);
    }
    std::vector<std::string> texts;
    for (const Node &n : nodes)
        texts.push_back(n.c);
    // The 64-bit host's C types (long of 8 bytes), whatever gdb's default architecture is.
    const std::vector<std::string> expected = gdbValues(texts, QString(), QStringLiteral("i386:x86-64"));
    int mismatches = 0, compared = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string got = ours(nodes[i].ours);
        if (expected[i].empty() && got.rfind("error: ", 0) == 0)
            continue; // both refuse it (a division by zero)
        ++compared;
        if (got != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << "#" << i << ": " << nodes[i].ours << "\n  ours " << got << ", gdb '" << expected[i] << "'";
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, 900);
}

TEST(OracleGdb, GeneratedIntegerExpressionsMatchGccFolding)
{
    DRAVO_REQUIRE_TOOL("gcc");
    const std::vector<Node> nodes = generate(expressionCount);
    QByteArray source = "#include <stdio.h>\nint main(void)\n{\n    long long v[] = {\n";
    for (const Node &n : nodes)
        source += "        (long long)(" + QByteArray::fromStdString(n.c) + "),\n";
    source += "    };\n    for (unsigned i = 0; i < sizeof v / sizeof v[0]; ++i)\n"
              "        printf(\"%lld\\n\", v[i]);\n    return 0;\n}\n";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("fold.c")), source);
    const QString exe = dir.filePath(QStringLiteral("fold"));
    ToolResult r = runTool(QStringLiteral("gcc"), {QStringLiteral("-fwrapv"), QStringLiteral("-w"),
                                                   QStringLiteral("-O1"), dir.filePath(QStringLiteral("fold.c")),
                                                   QStringLiteral("-o"), exe});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runTool(exe, {});
    ASSERT_EQ(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_GE(lines.size(), qsizetype(nodes.size()));
    int mismatches = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string expected = lines[qsizetype(i)].toStdString();
        const std::string got = ours(nodes[i].ours);
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << "#" << i << ": " << nodes[i].ours << "\n  ours " << got << ", gcc " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(OracleGdb, HexDisplayMatchesPrintZPerSize)
{
    if (findTool(QStringLiteral("gdb")).isEmpty())
        DRAVO_REQUIRE_TOOL("gdb-multiarch");
    struct Type {
        const char *name;
        unsigned size;
        bool isUnsigned;
    };
    const Type types[] = {{"char", 1, false},  {"unsigned char", 1, true}, {"short", 2, false},
                          {"unsigned short", 2, true}, {"int", 4, false}, {"unsigned int", 4, true},
                          {"long long", 8, false}, {"unsigned long long", 8, true}};
    std::mt19937_64 rng(42);
    std::vector<std::string> texts;
    std::vector<ExpressionType> values;
    for (const Type &t : types) {
        std::vector<int64_t> samples = {0, 1, -1, -2, 127, 128, 255, 256, -32768,
                                        std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max()};
        for (int i = 0; i < 25; ++i)
            samples.push_back(static_cast<int64_t>(rng() >> (rng() % 64)) * ((i & 1) ? -1 : 1));
        for (int64_t v : samples) {
            texts.push_back("(" + std::string(t.name) + ")(long long)" + std::to_string(v));
            values.push_back(t.isUnsigned ? ExpressionType(static_cast<unsigned long long>(v), t.size)
                                          : ExpressionType(static_cast<long long>(v), t.size));
        }
    }
    const std::vector<std::string> expected = gdbValues(texts, QStringLiteral("/z"));
    int mismatches = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string got = values[i].toStr(16, false, false, nullptr).toStdString();
        if (got != expected[i] && ++mismatches <= 10)
            ADD_FAILURE() << texts[i] << ": ours " << got << ", gdb " << expected[i];
    }
    EXPECT_EQ(mismatches, 0);
}

// Integer constants at the edges of 64 bits and octal constants: where gdb prints a value we
// give the same one, where gdb refuses the constant we report an error.
TEST(OracleGdb, IntegerConstantsAtTheirLimits)
{
    if (findTool(QStringLiteral("gdb")).isEmpty())
        DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const std::vector<std::string> texts = {
        "18446744073709551615", "18446744073709551616", "99999999999999999999", "9223372036854775808",
        "0xFFFFFFFFFFFFFFFF", "0x10000000000000000", "0x0000000000000000001",
        "01777777777777777777777", "02000000000000000000000", "017", "019", "08", "0", "00",
    };
    const std::vector<std::string> expected = gdbValues(texts, QStringLiteral("/x"));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        std::string got;
        try {
            const ExpressionType v = SimpleExpressionParser::instance()->parseAndEvaluate(texts[i].c_str(), nullptr);
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(v.getInteger()));
            got = hex;
        } catch (const ParserException &e) {
            got = "error";
            EXPECT_TRUE(e.getCause() == QLatin1String("numeric constant too large")
                        || e.getCause() == QLatin1String("invalid digit in octal constant"))
                << e.getCause().toStdString();
        }
        EXPECT_EQ(got, expected[i].empty() ? std::string("error") : expected[i]);
    }
}

// C's literal forms against gdb's print/d: octal and hex character escapes, suffixes after
// integer and exponent literals, and the expression going on after a suffix; text that cannot
// continue an expression is an error for both, never dropped.
TEST(OracleGdb, LiteralSuffixesEscapesAndTrailingText)
{
    if (findTool(QStringLiteral("gdb")).isEmpty())
        DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const std::vector<std::string> texts = {
        "'\\7'", "'\\101'", "'\\x41'", "'\\xff'", "'\\200'", "'\\377'", "'\\0'", "'\\n'", "'\\\\'", "'z'",
        "2.5e2f == 2", "0x9565ul >= 0x100", "1.5f == 2", "0x100000000lu + (~(03 + 024))", "10u + 5",
        "7LL * 3", "0x10UL - 1", "1.5e1f == 15", "2.5e2f > 249", "017u | 0b1", "'\\x41' + 1",
    };
    const std::vector<std::string> expected = gdbValues(texts, QStringLiteral("/d"));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ours(texts[i]), expected[i]) << texts[i];

    // gdb refuses each of these ("A syntax error in expression, near `2'.", "Junk after end of
    // expression."), and so do we, saying where the text stops making sense.
    const std::vector<std::string> refused = {"1 2", "1 +", "0x10 zz", "2.5e2f )", "12 34", "'\\101' 5"};
    for (const std::string &text : refused) {
        SCOPED_TRACE(text);
        const ToolResult r = runTool(gdbProgram(), {QStringLiteral("-nx"), QStringLiteral("-batch"),
                                                    QStringLiteral("-ex"), QStringLiteral("print/d %1").arg(QString::fromStdString(text))});
        EXPECT_FALSE(r.out.contains("$1 =")) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        const std::string got = ours(text);
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << got;
        if (text != "1 +") {
            EXPECT_NE(got.find("A syntax error in expression, near `"), std::string::npos) << got;
        }
    }
}

} // namespace
