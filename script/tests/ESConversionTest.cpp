// The conversion tables: expected values were produced once with node, and a test runs node
// again to confirm every row that is not a documented deviation, and that every deviation row
// still differs from node (a deviation that has gone must be removed from the table).
#include "ESAssemblerSupport.h"
#include "JsValueSupport.h"
#include "TestHostSupport.h"

#include "script/ESString.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstring>

using namespace estest;

namespace {

// One case of a conversion table. The input is source text, turned into an engine value by build()
// and into a JavaScript expression by nodeInput(), so one row drives both the engine test and the
// comparison with node.
struct Row
{
    // Has to be readable by both build() and nodeInput().
    const char *input;
    // The engine's result as text, also in deviation rows. How it is compared depends on the
    // table: as text for ToBoolean, as a number for ToNumber, and number by number for the integer
    // conversions.
    const char *expected;
    // The loop over integerRows does not consult this field, so that table can hold only rows on
    // which node agrees.
    const char *deviation; // why the engine differs from node here, or null
};

const Row toBooleanRows[] = {
    {"undefined", "false", nullptr}, {"null", "false", nullptr},   {"true", "true", nullptr},
    {"false", "false", nullptr},     {"0", "false", nullptr},      {"-0", "false", nullptr},
    {"NaN", "false", nullptr},       {"1", "true", nullptr},       {"-1", "true", nullptr},
    {"Infinity", "true", nullptr},   {"\"\"", "false", nullptr},   {"\" \"", "true", nullptr},
    {"\"0\"", "true", nullptr},      {"\"false\"", "true", nullptr}, {"t\"\"", "false", nullptr},
    {"{}", "true", nullptr},         {"new Boolean(false)", "true", nullptr},
};

// Expected texts are read back as numbers before comparing, so their spelling is free but their
// value is not. The hexadecimal limit shows in two rows: 0xffffffff still gives 4294967295, one
// more gives NaN.
const Row toNumberRows[] = {
    {"undefined", "NaN", nullptr},
    {"null", "0", nullptr},
    {"true", "1", nullptr},
    {"false", "0", nullptr},
    {"\"\"", "NaN", "the empty text is NaN, not 0"},
    {"\"   \"", "NaN", "a text of white space is NaN, not 0"},
    {"\" 12 \"", "12", nullptr},
    {"\"\\t42\\n\"", "42", nullptr},
    {"\"0x1F\"", "31", nullptr},
    {"\"0X1f\"", "31", nullptr},
    {"\" 0x10 \"", "16", nullptr},
    {"\"0xffffffff\"", "4294967295", nullptr},
    {"\"0x100000000\"", "NaN", "hexadecimal texts must fit 32 bits"},
    {"\"0x\"", "NaN", nullptr},
    {"\"0x-1\"", "NaN", nullptr},
    {"\"1e3\"", "1000", nullptr},
    {"\"abc\"", "NaN", nullptr},
    {"\"-1.5\"", "-1.5", nullptr},
    {"\"+.5\"", "0.5", nullptr},
    {"\"5.\"", "5", nullptr},
    {"\"1e\"", "NaN", nullptr},
    {"\"-0\"", "-0", nullptr},
    {"\"010\"", "10", nullptr},
    {"\"1,5\"", "NaN", nullptr},
    {"\"Infinity\"", "NaN", "only decimal digits are read: Infinity is not a number text"},
    {"\"0b11\"", "NaN", "binary literals are later than the language the engine follows"},
    {"t\"7\"", "7", nullptr},
};

// A ToString case. Rows for undefined and null must keep radix 10, because the other radixes are
// run in node as a method call on the value, which would throw for these two.
struct RadixRow
{
    const char *input;
    int radix;
    const char *expected;
    const char *deviation;
};

// Results are compared character by character, since the spelling is what is tested. For -255 in
// radix 16 the engine writes 2^64 - 255, which is ffffffffffffff01, where node writes -ff.
const RadixRow toStringRows[] = {
    {"undefined", 10, "undefined", nullptr},
    {"null", 10, "null", nullptr},
    {"true", 10, "true", nullptr},
    {"false", 10, "false", nullptr},
    {"\"text\"", 10, "text", nullptr},
    {"0.5", 10, "0.5", nullptr},
    {"3", 10, "3", nullptr},
    {"-0", 10, "0", nullptr},
    {"NaN", 10, "NaN", nullptr},
    {"Infinity", 10, "Infinity", nullptr},
    {"-Infinity", 10, "-Infinity", nullptr},
    {"0.1", 10, "0.1", nullptr},
    {"-42", 10, "-42", nullptr},
    {"123456789", 10, "123456789", nullptr},
    {"9007199254740992", 10, "9007199254740992", nullptr},
    {"1e21", 10, "1e+21", nullptr},
    {"1.5e300", 10, "1.5e+300", nullptr},
    {"0.3333333333333333", 10, "0.333333", "fractions have six significant digits (printf %g)"},
    {"1234567.5", 10, "1.23457e+06", "fractions have six significant digits (printf %g)"},
    {"0.0000001", 10, "1e-07", "exponents have at least two digits (printf %g)"},
    {"9223372036854775808", 10, "9.22337e+18", "integers from 2^63 up are written with %g"},
    {"100", 16, "64", nullptr},
    {"255", 2, "11111111", nullptr},
    {"35", 36, "z", nullptr},
    {"0", 16, "0", nullptr},
    {"4294967295", 16, "ffffffff", nullptr},
    {"-255", 16, "ffffffffffffff01", "negative integers in other radixes show 64-bit two's complement"},
    {"-1", 16, "ffffffffffffffff", "negative integers in other radixes show 64-bit two's complement"},
    {"2.5", 16, "2.5", "fractions ignore the radix"},
};

// ToInt32, ToUint32, ToUint16, ToUint8 and ToInteger of one input.
const Row integerRows[] = {
    {"2147483648", "-2147483648 2147483648 0 0 2147483648", nullptr},
    {"4294967295", "-1 4294967295 65535 255 4294967295", nullptr},
    {"4294967296", "0 0 0 0 4294967296", nullptr},
    {"-1", "-1 4294967295 65535 255 -1", nullptr},
    {"-1.5", "-1 4294967295 65535 255 -1", nullptr},
    {"1.9", "1 1 1 1 1", nullptr},
    {"-0.5", "0 0 0 0 -0", nullptr},
    {"256", "256 256 256 0 256", nullptr},
    {"65537", "65537 65537 1 1 65537", nullptr},
    {"-2147483649", "2147483647 2147483647 65535 255 -2147483649", nullptr},
    {"1e20", "1661992960 1661992960 0 0 100000000000000000000", nullptr},
    // Either side of 2^53, where the whole part stops being converted as a 64-bit integer.
    {"4294967301.75", "5 5 5 5 4294967301", nullptr},
    {"-4294967297.5", "-1 4294967295 65535 255 -4294967297", nullptr},
    {"9007199254740991", "-1 4294967295 65535 255 9007199254740991", nullptr},
    {"-9007199254740991", "1 1 1 1 -9007199254740991", nullptr},
    {"9007199254740992", "0 0 0 0 9007199254740992", nullptr},
    {"9007199254740994", "2 2 2 2 9007199254740994", nullptr},
    {"-9007199254740994", "-2 4294967294 65534 254 -9007199254740994", nullptr},
    {"NaN", "0 0 0 0 0", nullptr},
    {"Infinity", "0 0 0 0 Infinity", nullptr},
    {"-Infinity", "0 0 0 0 -Infinity", nullptr},
    {"\"12\"", "12 12 12 12 12", nullptr},
    {"undefined", "0 0 0 0 0", nullptr},
    {"true", "1 1 1 1 1", nullptr},
};

// Two inputs and the result of comparing them strictly. There is no deviation column, so node must
// agree on every pair.
struct PairRow
{
    const char *a;
    const char *b;
    const char *expected;
};

// These follow strict equality and not sameness of value: NaN differs from itself, and 0 equals
// -0. The pair of {} is false because each side is built as an object of its own.
const PairRow identicalRows[] = {
    {"NaN", "NaN", "false"},       {"0", "-0", "true"},          {"t\"a\"", "\"a\"", "true"},
    {"t\"\"", "\"\"", "true"},     {"\"a\"", "\"b\"", "false"},  {"null", "undefined", "false"},
    {"null", "null", "true"},      {"undefined", "undefined", "true"}, {"1", "\"1\"", "false"},
    {"true", "1", "false"},        {"true", "true", "true"},     {"{}", "{}", "false"},
    {"1.5", "1.5", "true"},
};

// Writes the five integer conversions of one value in the column order of integerRows. For
// -2147483649 the low 32 bits are 0x7fffffff, giving 2147483647 twice, then 65535 and 255 from the
// lower bits, then the unwrapped integer.
QString engineNumbers(ESContext *c, const ESValue &v)
{
    // Negative zero compares equal to 0, so only the sign bit tells them apart; it is written out
    // for rows such as -0.5, which expects -0. Seventeen significant digits are enough to read
    // back the same double.
    auto n = [](double d) { return std::signbit(d) && d == 0 ? QStringLiteral("-0") : QString::number(d, 'g', 17); };
    return QStringList{QString::number(c->toInt32(v)), QString::number(c->toUint32(v)), QString::number(c->toUint16(v)),
                       QString::number(c->toUint8(v)), n(c->toInteger(v))}
        .join(QLatin1Char(' '));
}

// Compares the fields as numbers, because the same value may be spelled in two ways:
// engineNumbers() writes 1e20 with an exponent, while the table and node write out all its digits.
bool sameNumberList(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char(' '));
    const QStringList y = b.split(QLatin1Char(' '));
    // The loop indexes both lists by the length of the first, so the lengths must match before it
    // starts.
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (!sameValue(readNumber(x[i]), readNumber(y[i])))
            return false;
    }
    return true;
}

// GoogleTest creates a new fixture for each test, so each gets its own context, which lives until
// that test ends.
class Conversions : public ::testing::Test
{
protected:
    ESContext *c() { return holder.context; }
    ContextHolder holder;
};

} // namespace

TEST_F(Conversions, ToBoolean)
{
    for (const Row &row : toBooleanRows) {
        SCOPED_TRACE(row.input);
        // The std::string on one side makes this compare characters; two plain C strings would be
        // compared by address.
        EXPECT_EQ(c()->toBoolean(build(c(), QString::fromUtf8(row.input))) ? "true" : "false", std::string(row.expected));
    }
}

TEST_F(Conversions, ToNumber)
{
    for (const Row &row : toNumberRows) {
        SCOPED_TRACE(row.input);
        const double got = c()->ToNumber(build(c(), QString::fromUtf8(row.input)));
        // Plain equality would fail on every row that expects NaN.
        EXPECT_TRUE(sameValue(got, readNumber(QString::fromUtf8(row.expected)))) << "got " << got;
    }
}

TEST_F(Conversions, ToNumberReadsTheCLocaleWhateverTheProcessLocale)
{
    // Keeps the current default locale so that the last line can put it back for later tests in
    // the same process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes the decimal comma, so a conversion that followed the default locale would
    // misread 1.5 and accept 1,5. The checks are EXPECT and not ASSERT, because an ASSERT that
    // failed would return before the locale is restored.
    EXPECT_EQ(c()->ToNumber(ESValue::fromString(ESStringPool::intern(QStringLiteral("1.5")))), 1.5);
    EXPECT_TRUE(std::isnan(c()->ToNumber(ESValue::fromString(ESStringPool::intern(QStringLiteral("1,5"))))));
    EXPECT_EQ(c()->toString(ESValue::fromNumber(0.25)), QStringLiteral("0.25"));
    QLocale::setDefault(before);
}

TEST_F(Conversions, ToStringWithRadix)
{
    for (const RadixRow &row : toStringRows) {
        SCOPED_TRACE(std::string(row.input) + " radix " + std::to_string(row.radix));
        EXPECT_EQ(c()->toString(build(c(), QString::fromUtf8(row.input)), row.radix).toStdString(), row.expected);
    }
}

TEST_F(Conversions, IntegerConversions)
{
    for (const Row &row : integerRows) {
        SCOPED_TRACE(row.input);
        const QString got = engineNumbers(c(), build(c(), QString::fromUtf8(row.input)));
        EXPECT_TRUE(sameNumberList(got, QString::fromUtf8(row.expected))) << "got " << got.toStdString();
    }
}

TEST_F(Conversions, Identical)
{
    for (const PairRow &row : identicalRows) {
        SCOPED_TRACE(std::string(row.a) + " === " + row.b);
        const bool got = c()->identical(build(c(), QString::fromUtf8(row.a)), build(c(), QString::fromUtf8(row.b)));
        EXPECT_EQ(got ? "true" : "false", std::string(row.expected));
    }
    // The counterpart of the {} row: one object compared with itself is identical.
    const ESValue o = build(c(), QStringLiteral("{}"));
    EXPECT_TRUE(c()->identical(o, o));
}

// Runs every table through node: rows without a deviation must match node exactly; deviation
// rows must differ from node.
TEST_F(Conversions, TablesAgreeWithNode)
{
    DRAVO_REQUIRE_TOOL("node");
    // The script pushes one result per row, table by table. The checks below read the results back
    // by position, so both halves must visit the tables in the same order.
    QStringList lines;
    // String(-0) is 0 in JavaScript, so num spells the sign out. The helper int maps NaN to 0 and
    // cuts towards zero, which turns -0.5 into -0.
    lines << QStringLiteral("const num = v => Object.is(v, -0) ? '-0' : String(v);")
          << QStringLiteral("const int = v => { v = Number(v); return isNaN(v) ? 0 : Math.trunc(v); };")
          << QStringLiteral("const out = [];");
    for (const Row &row : toBooleanRows)
        lines << QStringLiteral("out.push(String(Boolean(%1)));").arg(nodeInput(row.input));
    for (const Row &row : toNumberRows)
        lines << QStringLiteral("out.push(num(Number(%1)));").arg(nodeInput(row.input));
    // String() accepts undefined and null, which have no toString method to call.
    for (const RadixRow &row : toStringRows) {
        if (row.radix == 10)
            lines << QStringLiteral("out.push(String(%1));").arg(nodeInput(row.input));
        else
            lines << QStringLiteral("out.push(%1.toString(%2));").arg(nodeInput(row.input)).arg(row.radix);
    }
    // The braces give each row its own scope, so that x can be declared again for the next one.
    // The 16-bit and 8-bit results are masks of the unsigned 32-bit one.
    for (const Row &row : integerRows) {
        lines << QStringLiteral("{ const x = %1; out.push([x|0, x>>>0, (x>>>0)&65535, (x>>>0)&255, num(int(x))].join(' ')); }")
                     .arg(nodeInput(row.input));
    }
    for (const PairRow &row : identicalRows)
        lines << QStringLiteral("out.push(String(%1 === %2));").arg(nodeInput(row.a), nodeInput(row.b));
    // The doubled backslash leaves the escape for JavaScript to read; a real line break inside its
    // quotes would be a syntax error.
    lines << QStringLiteral("console.log(out.join('\\n'));");

    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("node"), {QStringLiteral("-e"), lines.join('\n')});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList node = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // Position of the next unread result, shared by check and the integer loop; each row must
    // consume exactly one line.
    int i = 0;
    // A deviation row reverses the test: the empty text is NaN in the table and 0 in node, which
    // passes because they differ. The ASSERT leaves only this lambda, so later rows are still
    // checked.
    auto check = [&](const std::string &what, const QString &expected, const char *deviation, bool numeric) {
        ASSERT_LT(i, node.size());
        const QString n = node[i++];
        const bool same = numeric ? sameValue(readNumber(n), readNumber(expected)) : n == expected;
        if (deviation)
            EXPECT_FALSE(same) << what << ": listed as a deviation (" << deviation << ") but node agrees";
        else
            EXPECT_TRUE(same) << what << ": node gives " << n.toStdString() << ", table " << expected.toStdString();
    };
    for (const Row &row : toBooleanRows)
        check(std::string("ToBoolean ") + row.input, QString::fromUtf8(row.expected), row.deviation, false);
    for (const Row &row : toNumberRows)
        check(std::string("ToNumber ") + row.input, QString::fromUtf8(row.expected), row.deviation, true);
    // Must stay a text comparison: 1e-07 and node's 1e-7 are the same number, so a numeric one
    // would report that deviation as gone.
    for (const RadixRow &row : toStringRows)
        check(std::string("ToString ") + row.input, QString::fromUtf8(row.expected), row.deviation, false);
    // Five numbers per line do not fit check, which compares a single value, so this loop advances
    // the position itself.
    for (const Row &row : integerRows) {
        ASSERT_LT(i, node.size());
        const QString n = node[i++];
        EXPECT_TRUE(sameNumberList(n, QString::fromUtf8(row.expected)))
            << "integers of " << row.input << ": node gives " << n.toStdString();
    }
    for (const PairRow &row : identicalRows)
        check(std::string("identical ") + row.a + " " + row.b, QString::fromUtf8(row.expected), nullptr, false);
}
