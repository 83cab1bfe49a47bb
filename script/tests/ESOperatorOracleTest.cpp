// The interpreter's operators on primitive values, against node: every row without a
// documented deviation must give node's result, and every deviation row must still differ.
#include "ESAssemblerSupport.h"
#include "JsValueSupport.h"
#include "ScriptTestSupport.h"

#include "script/ESString.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace estest;

namespace {

// Checks the script interpreter's operators against node. One table pairs primitive operands with
// the result the interpreter must give: the first test runs each operator as a single assembled
// instruction and compares it with the table, the second has node evaluate the same expressions
// and compares node with the table. The expected column is therefore the only link between the two
// engines there. A second table holds function bodies without expected results, which both engines
// run from source and whose printed results are compared directly. Node's output is matched to the
// rows by line position.
struct OperatorRow
{
    // Written in the notation that build() turns into an interpreter value and nodeInput() into
    // source for node, so both engines start from the same operand. The t before a quoted text, as
    // in t"a", belongs to that notation.
    const char *left;
    const char *op; // the script operator
    const char *right;
    const char *expected; // "<typeof>:<String(result)>", numbers as node writes them
    // Null where node must agree with expected. Otherwise it is the reason for the difference,
    // which is printed if node turns out to agree after all.
    const char *deviation;
};

// Expected is what the interpreter gives, also in deviation rows: null == undefined is listed as
// false although node says true. A row whose op has no entry in compiled fails in runOperator.
const OperatorRow rows[] = {
    // equality
    {"null", "==", "null", "boolean:true", nullptr},
    {"undefined", "==", "undefined", "boolean:true", nullptr},
    {"null", "==", "undefined", "boolean:false", "null and undefined are not equal"},
    {"null", "==", "0", "boolean:false", nullptr},
    {"undefined", "==", "0", "boolean:false", nullptr},
    {"\"1\"", "==", "1", "boolean:true", nullptr},
    {"1", "==", "\"1\"", "boolean:true", nullptr},
    {"true", "==", "1", "boolean:true", nullptr},
    {"\"1\"", "==", "true", "boolean:true", nullptr},
    {"false", "==", "\"\"", "boolean:false", "the empty text converts to NaN"},
    {"\"0x10\"", "==", "16", "boolean:true", nullptr},
    {"NaN", "==", "NaN", "boolean:false", nullptr},
    {"0", "==", "-0", "boolean:true", nullptr},
    {"t\"a\"", "==", "\"a\"", "boolean:true", nullptr},
    {"\"a\"", "!=", "\"b\"", "boolean:true", nullptr},
    {"NaN", "!=", "NaN", "boolean:true", nullptr},
    // relational
    {"\"10\"", "<", "\"9\"", "boolean:true", nullptr},
    {"10", "<", "\"9\"", "boolean:false", nullptr},
    {"\"10\"", "<", "9", "boolean:false", nullptr},
    {"NaN", "<", "1", "boolean:false", nullptr},
    {"1", "<", "NaN", "boolean:false", nullptr},
    {"-0", "<", "0", "boolean:false", nullptr},
    {"\"B\"", "<", "\"a\"", "boolean:true", nullptr},
    {"\"ab\"", "<", "\"abc\"", "boolean:true", nullptr},
    {"null", "<", "1", "boolean:true", nullptr},
    {"undefined", "<", "1", "boolean:false", nullptr},
    {"true", "<", "2", "boolean:true", nullptr},
    {"\" \"", "<", "1", "boolean:false", "a text of white space converts to NaN"},
    {"1", "<=", "NaN", "boolean:false", nullptr},
    {"NaN", "<=", "NaN", "boolean:false", nullptr},
    {"-0", "<=", "0", "boolean:true", nullptr},
    {"0", "<=", "-0", "boolean:true", nullptr},
    {"\"a\"", "<=", "\"a\"", "boolean:true", nullptr},
    {"null", "<=", "0", "boolean:true", nullptr},
    {"\"\"", "<=", "0", "boolean:false", "the empty text converts to NaN"},
    {"2", ">", "1", "boolean:true", nullptr},
    {"\"b\"", ">=", "\"b\"", "boolean:true", nullptr},
    // strict identity
    {"\"1\"", "===", "1", "boolean:false", nullptr},
    {"t\"ab\"", "===", "\"ab\"", "boolean:true", nullptr},
    {"NaN", "===", "NaN", "boolean:false", nullptr},
    // addition and concatenation
    {"1", "+", "2", "number:3", nullptr},
    {"0.1", "+", "0.2", "number:0.30000000000000004", nullptr},
    {"\"a\"", "+", "1", "string:a1", nullptr},
    {"1", "+", "\"a\"", "string:1a", nullptr},
    {"null", "+", "1", "number:1", nullptr},
    {"true", "+", "1", "number:2", nullptr},
    {"undefined", "+", "1", "number:NaN", nullptr},
    {"\"x\"", "+", "null", "string:xnull", nullptr},
    {"\"x\"", "+", "undefined", "string:xundefined", nullptr},
    {"\"x\"", "+", "true", "string:xtrue", nullptr},
    {"1.5", "+", "\"\"", "string:1.5", nullptr},
    {"-0", "+", "\"\"", "string:0", nullptr},
    {"1e21", "+", "\"\"", "string:1e+21", nullptr},
    {"0.3333333333333333", "+", "\"\"", "string:0.333333", "fractions have six significant digits"},
    {"0.0000001", "+", "\"\"", "string:1e-07", "exponents have at least two digits"},
    // other arithmetic
    {"\"5\"", "-", "\"2\"", "number:3", nullptr},
    {"\"a\"", "-", "1", "number:NaN", nullptr},
    {"0", "*", "-1", "number:-0", nullptr},
    {"1", "/", "0", "number:Infinity", nullptr},
    {"-1", "/", "0", "number:-Infinity", nullptr},
    {"1", "/", "-0", "number:-Infinity", nullptr},
    {"0", "/", "0", "number:NaN", nullptr},
    {"-1", "%", "2", "number:-1", nullptr},
    {"-5", "%", "5", "number:-0", nullptr},
    {"5.5", "%", "2", "number:1.5", nullptr},
    {"1", "%", "0", "number:NaN", nullptr},
    {"5", "%", "Infinity", "number:5", nullptr},
    {"-0", "%", "3", "number:-0", nullptr},
    {"-6", "%", "3", "number:-0", nullptr},
    {"7", "%", "-3", "number:1", nullptr},
    {"-7", "%", "-3", "number:-1", nullptr},
    {"2147483647", "%", "-2147483647", "number:0", nullptr},
    {"-2147483648", "%", "3", "number:-2", nullptr},
    {"4294967301", "%", "7", "number:2", nullptr},
    {"7", "%", "-0", "number:NaN", nullptr},
    // bit operations and shifts
    {"6", "&", "3", "number:2", nullptr},
    {"6", "|", "3", "number:7", nullptr},
    {"6", "^", "3", "number:5", nullptr},
    {"4294967295", "|", "0", "number:-1", nullptr},
    {"2.9", "|", "0", "number:2", nullptr},
    {"-2.9", "|", "0", "number:-2", nullptr},
    {"1", "<<", "31", "number:-2147483648", nullptr},
    {"1", "<<", "33", "number:2", nullptr},
    {"1", "<<", "-1", "number:-2147483648", nullptr},
    {"-1", ">>", "28", "number:-1", nullptr},
    {"\"8\"", ">>", "1", "number:4", nullptr},
    {"-1", ">>>", "28", "number:15", nullptr},
    {"-1", ">>>", "0", "number:4294967295", nullptr},
    {"NaN", ">>>", "0", "number:0", nullptr},
};

// The instructions of an operator (">" and ">=" swap their operands, as compiled).
struct Compiled
{
    // Matched as a whole text against OperatorRow::op, so each operator has one entry.
    const char *op;
    const char *insn;
    // Loads the right operand first. 2 > 1 then loads 1 and 2, and LT asks whether 1 < 2.
    bool swap;
    bool negate;
};

// ">=" is LE with swapped operands and not the opposite of LT, because the two differ on NaN: NaN
// >= 1 must be false, while "not NaN < 1" would be true.
const Compiled compiled[] = {
    {"==", "EQ", false, false},  {"!=", "NE", false, false},   {"<", "LT", false, false},
    {"<=", "LE", false, false},  {">", "LT", true, false},     {">=", "LE", true, false},
    {"===", "IDENTITY", false, false}, {"+", "ADD", false, false}, {"-", "SUB", false, false},
    {"*", "MUL", false, false},  {"/", "DIV", false, false},   {"%", "MOD", false, false},
    {"&", "BITAND", false, false}, {"|", "BITOR", false, false}, {"^", "BITXOR", false, false},
    {"<<", "SHL", false, false}, {">>", "SHR", false, false},  {">>>", "USHR", false, false},
};

// Brings a result into the form of OperatorRow::expected, with the type in front, so that the
// number 3 and the string "3" stay different.
QString typed(ESContext *c, const ESValue &v)
{
    switch (v.kind) {
    case ESValue::Boolean:
        return QStringLiteral("boolean:") + c->toString(v);
    case ESValue::Number:
        // v.number == 0 holds for both zeros, so the sign bit has to decide. Rows such as 0 * -1
        // and -5 % 5 expect -0.
        if (v.number == 0 && std::signbit(v.number))
            return QStringLiteral("number:-0");
        // Seventeen significant digits tell any two doubles apart, so 0.1 + 0.2 shows as
        // 0.30000000000000004. The interpreter's own conversion would not do, as the table lists
        // it with six significant digits for fractions.
        return QStringLiteral("number:") + QString::number(v.number, 'g', 17);
    case ESValue::String:
    // Both kinds are strings to a script, so a row can't tell which of them the interpreter
    // produced.
    case ESValue::Text:
        return QStringLiteral("string:") + v.stringText();
    // Undefined, null and objects end here. No row expects "other:", so such a result fails and
    // its text appears in the message.
    default:
        return QStringLiteral("other:") + show(c, v);
    }
}

// Compares numbers by value and everything else by text. The spelling of a number may differ
// between the sides: QString::number writes inf where the table and node have Infinity.
bool sameTyped(const QString &a, const QString &b)
{
    // Both sides must be numbers, otherwise the prefixes already differ and the text comparison
    // below gives false. The 7 is the length of "number:".
    if (a.startsWith(QLatin1String("number:")) && b.startsWith(QLatin1String("number:")))
        return sameValue(readNumber(a.mid(7)), readNumber(b.mid(7)));
    return a == b;
}

// Runs one row as a tiny program of two loads, the operator's instruction and RET, without going
// through the script compiler. The result comes back in the form that typed() gives.
QString runOperator(ESContext *c, const OperatorRow &row)
{
    const Compiled *k = nullptr;
    for (const Compiled &candidate : compiled) {
        if (QLatin1String(candidate.op) == QLatin1String(row.op))
            k = &candidate;
    }
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. The empty result returned below then matches no row either.
    EXPECT_NE(k, nullptr) << row.op;
    if (!k)
        return QString();
    // The operands go into global variables that the assembled code reads by name, so no operand
    // has to be written as an assembler literal. Each row overwrites the values of the one before.
    c->put(c->global, ESStringPool::intern(QStringLiteral("opLeft")), build(c, QString::fromUtf8(row.left)));
    c->put(c->global, ESStringPool::intern(QStringLiteral("opRight")), build(c, QString::fromUtf8(row.right)));
    // The operand loaded first is the left one for the instruction. For "<" that is opLeft, for
    // ">" it is opRight.
    const QString loads = k->swap ? QStringLiteral("GETW opRight\nGETW opLeft\n") : QStringLiteral("GETW opLeft\nGETW opRight\n");
    ESCode *code = assemble(loads + QLatin1String(k->insn) + QStringLiteral("\nRET"));
    const ESValue v = c->exec(code);
    // Gives up the reference that came with assemble(), now that exec has finished with the code.
    code->deref();
    return typed(c, v);
}

} // namespace

// Needs no node, so a change in the interpreter's results shows up even where only this test can
// run.
TEST(ESOperators, RowsGiveTheirResults)
{
    ContextHolder holder;
    for (const OperatorRow &row : rows) {
        SCOPED_TRACE(std::string(row.left) + " " + row.op + " " + row.right);
        const QString got = runOperator(holder.context, row);
        EXPECT_TRUE(sameTyped(got, QString::fromUtf8(row.expected))) << "got " << got.toStdString();
    }
}

// Judges the table and not the interpreter: a wrong expected value without a deviation fails here,
// and so does a deviation that node doesn't confirm.
TEST(ESOperators, RowsAgreeWithNode)
{
    DRAVO_REQUIRE_TOOL("node");
    QStringList lines;
    // String(-0) is "0" in JavaScript, so Object.is has to pick out the negative zero.
    lines << QStringLiteral("const show = v => typeof v + ':' + (Object.is(v, -0) ? '-0' : String(v));")
          << QStringLiteral("const out = [];");
    // Every row adds exactly one entry to out, in table order, and the entries are printed one per
    // line. A result containing a line break would shift all rows after it.
    for (const OperatorRow &row : rows)
        lines << QStringLiteral("out.push(show(%1 %2 %3));").arg(nodeInput(row.left), QLatin1String(row.op), nodeInput(row.right));
    lines << QStringLiteral("console.log(out.join('\\n'));");
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("node"), {QStringLiteral("-e"), lines.join('\n')});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList node = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // At least, not exactly, as many lines: console.log ends with a line break, so the split
    // leaves an empty last part. The check also keeps node[i] below within range.
    ASSERT_GE(node.size(), qsizetype(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const OperatorRow &row = rows[i];
        const bool same = sameTyped(node[qsizetype(i)], QString::fromUtf8(row.expected));
        const std::string what = std::string(row.left) + " " + row.op + " " + row.right;
        // Strings are compared by their text, so 0.0000001 + "" remains a deviation: the table has
        // 1e-07 and node writes 1e-7, although both name the same number.
        if (row.deviation)
            EXPECT_FALSE(same) << what << ": listed as a deviation (" << row.deviation << ") but node agrees";
        else
            EXPECT_TRUE(same) << what << ": node gives " << node[qsizetype(i)].toStdString() << ", table " << row.expected;
    }
}

namespace {

// Arithmetic and loop bounds on locals, parameters and constants, in the shapes that compile to
// single instructions (and beside them the ones that do not), on the values where a fast path
// on numbers could go wrong. Each body is that of a function t(p) called with the argument.
struct ShapeRow
{
    // Has to return its result, since only the value of t(p) is compared.
    const char *body;
    // Script source that is pasted into the call, so "'5'" passes a string and "NaN" the number.
    const char *argument;
};

// Many rows turn on the type of an operand. With i = '1', k = '10' and i += '0', the test '1' <
// '10' compares texts and holds, then '10' < '10' does not, giving 1:10. With i = 0 and the same k
// the comparison is numeric and the loop runs ten times.
const ShapeRow shapes[] = {
    {"var s = 9007199254740992, u = 1; return s + u;", "0"},
    {"var s = 1.7976931348623157e308, u = 1e308; return s + u;", "0"},
    {"var s = 1e308; return s * 10;", "0"},
    {"var s = -1; return s * 0;", "0"},
    {"var s = 0; return -1 / s;", "0"},
    {"var s = -5, u = 5; return s % u;", "0"},
    {"var s = 5, z = -0; return s % z;", "0"},
    {"var s = -7; return s % 2;", "0"},
    {"var s = 2147483647; return s + 1;", "0"},
    {"var s = 0.1, u = 0.2; return s + u == 0.3;", "0"},
    {"var n = NaN, s = 1; return s - n;", "0"},
    {"var a = '1', b = 2; return a + b;", "0"},
    {"var a = '1', b = 2; return b + a;", "0"},
    {"var a = '10', b = '3'; return a - b;", "0"},
    {"var a = '10', b = '3'; return a % b;", "0"},
    {"var a = 'x'; return a + 1;", "0"},
    {"var a = 'x'; return a * 1;", "0"},
    {"var u; return u + 1;", "0"},
    {"var n = null, s = 4; return s / n;", "0"},
    {"var t = true, s = 4; return s - t;", "0"},
    {"var o = {valueOf: function () { return 7; }}, n = 1; return n + o;", "0"},
    {"var o = {toString: function () { return 'o'; }}, n = 1; return n + o;", "0"},
    {"var a = {valueOf: function () { return 1; }}, b = {valueOf: function () { return 2; }}; return a - b;", "0"},
    {"var s = 0; for (var i = 0; i < 3; i++) s = s + i; s = 'a'; return s + i;", "0"},
    {"var c = 0; for (var i = 0; i < p; i++) c = (c + i) % 7; return c;", "100"},
    {"var c = 0; for (var i = 0; i < p; i++) c = c + i; return c;", "'5'"},
    {"var c = 0; for (var i = 0; i < p; i++) c = c + i; return c;", "undefined"},
    {"var c = 0; for (var i = 0; i < p; i++) c = c + i; return c;", "NaN"},
    {"var c = 0; for (var i = 0; i < p; i++) c = c + i; return c;", "{valueOf: function () { return 4; }}"},
    {"var c = 0, n = NaN; for (var i = 0; i < n; i++) c++; return c;", "0"},
    {"var c = 0, k = '10'; for (var i = '1'; i < k; i += '0') c++; return c + ':' + i;", "0"},
    {"var c = 0, k = '10'; for (var i = 0; i < k; i++) c++; return c;", "0"},
    {"var c = 0; for (var i = 0.5; i < 3; i++) c++; return c;", "0"},
    {"var c = 0, m = -0; for (; m < 0; m++) c++; return c;", "0"},
    {"var c = 0; for (var i = -0; i < 0; i++) c++; return c;", "0"},
    {"var c = 0; for (var i = 0; i < 1e300; i = i * 2 + 1) c++; return c;", "0"},
    {"var c = 0; for (var i = 'b'; i < 'ba'; i = i + 'a') c++; return c + i;", "0"},
    {"var s = 1; var g = function () { s = s + 10; }; g(); return s + s;", "0"},
    {"var s = 1, c = 0; var g = function () { return s; }; for (var i = 0; i < s + 2; i++) c = c + s;"
     " return c + g();", "0"},
    {"var a = 1e308, b = -1e308; return (a * b) + ' ' + (a / b) + ' ' + (b / 0) + ' ' + (a - b);", "0"},
    {"var z = -0; return p * z;", "1"},
    {"var z = -0; return p / z;", "1"},
    {"var x = 5; return (p + x) + ' ' + (p - x) + ' ' + (p * x) + ' ' + (p / x) + ' ' + (p % x);", "'7'"},
    {"var x = 5; return (p + x) + ' ' + (p - x) + ' ' + (p * x) + ' ' + (p / x) + ' ' + (p % x);", "NaN"},
    {"var x = 'y'; return (p + x) + ' ' + (p - x) + ' ' + (p % 3) + ' ' + (p - 0.5) + ' ' + (p / 4);", "-7"},
    {"var c = 0, k = 3; for (var o = {n: 0}; o.n < k; o.n++) c++; return c;", "0"},
    {"var c = 0; for (var o = {n: 0}; o.n < p; o.n++) c++; return c;", "'4'"},
    {"var c = 0; for (var o = {n: '0'}; o.n < 2.5; o.n++) c++; return c;", "0"},
    {"var c = 0, k = NaN; for (var o = {n: 0}; o.n < k; o.n++) c++; return c;", "0"},
    {"var s = p; return s % p + s * p - s / p;", "-0"},
};

// The program that shows t(argument) for a row as typeof ':' value, -0 shown as "-0".
QString shapeProgram(const ShapeRow &row)
{
    // Both engines run this same text, so show() finds -0 by dividing: 1 / -0 is -Infinity, which
    // is below zero. The call comes last because its value is the value of the whole program. One
    // arg() call fills both places, so a % inside a body is not taken for a place marker.
    return QStringLiteral("function show(v) { return typeof v + ':' + (typeof v == 'number' && v == 0 && 1 / v < 0 ? '-0' : String(v)); }\n"
                          "function t(p) { %1 }\n"
                          "show(t(%2))")
        .arg(QString::fromUtf8(row.body), QString::fromUtf8(row.argument));
}

} // namespace

TEST(ESOperators, FusedShapesAgreeWithNode)
{
    DRAVO_REQUIRE_TOOL("node");
    QStringList programs;
    // JSON does the quoting of the program for eval. QJsonDocument holds an array or an object but
    // no bare string, hence the array of one element and the [0] that takes it out again in node.
    for (const ShapeRow &row : shapes)
        programs << QStringLiteral("console.log(eval(%1));")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{shapeProgram(row)}).toJson(QJsonDocument::Compact))
                             + QStringLiteral("[0]"));
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("node"), {QStringLiteral("-e"), programs.join('\n')});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList node = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    ASSERT_GE(node.size(), qsizetype(std::size(shapes)));
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(std::string(shapes[i].body) + " with " + shapes[i].argument);
        // A new context for each shape, so that no global variable or function of an earlier
        // program can influence the next.
        ScriptContext context;
        // This compares texts, without the numeric comparison of sameTyped. A new shape should not
        // end in a long fraction such as 1 / 3, because the two engines write those differently.
        EXPECT_EQ(context.run(shapeProgram(shapes[i])), node[qsizetype(i)]);
    }
}
