// Deeply nested sources: up to the compiler's nesting limit they compile and give node's value;
// far beyond it they end in a SyntaxError naming the line instead of exhausting the stack.
#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESErrors.h"
#include "script/tests/ScriptTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// prefix repeated, then middle, then suffix repeated and tail; "x", "f", "F" and "o" are
// defined first, on a line of their own.
struct NestingCase {
    const char *name;
    const char *prefix;
    const char *middle;
    const char *suffix;
    int deepCount;   // as found in the wild: must give the syntax error
    int shallowCount; // well inside the limit: must run and match node
    const char *tail = "";
};

const char *const definitions =
    "var x = 0; function f(v) { return typeof v == 'undefined' ? f : v; } function F() { return F; } "
    "var o = { b: null }; o.b = o;\n";

const NestingCase nestingCases[] = {
    {"parentheses", "(", "1", ")", 20000, 900},
    {"array literals", "[", "1", "]", 20000, 300},
    {"object literals", "({a:", "1", "})", 20000, 400},
    {"function expressions", "(function () { return ", "1", "; })()", 10000, 300},
    {"logical not", "!", "1", "", 100000, 900},
    {"typeof", "typeof ", "1", "", 100000, 900},
    {"nested call arguments", "f(", "1", ")", 100000, 400},
    {"chained calls", "", "f", "()", 100000, 900, "(7)"},
    {"chained members", "", "o", ".b", 100000, 900},
    {"chained indexes", "", "o", "['b']", 100000, 900},
    {"new", "new ", "F", "", 100000, 900, " == F"},
    {"blocks", "{", "3;", "}", 100000, 900},
    {"assignments", "x = ", "4", "", 100000, 900},
    {"conditionals", "x ? 1 : ", "5", "", 100000, 900},
    {"greater-than chains", "", "1", " > 0", 100000, 900},
    {"while bodies", "while (x) ", "6;", "", 100000, 900},
};

QString build(const NestingCase &c, int count)
{
    return QString::fromLatin1(definitions) + QString::fromLatin1(c.prefix).repeated(count)
        + QString::fromLatin1(c.middle) + QString::fromLatin1(c.suffix).repeated(count)
        + QString::fromLatin1(c.tail);
}

TEST(ESNesting, DeepNestingIsASyntaxErrorNamingTheLine)
{
    ScriptContext context;
    const QString expected = QStringLiteral("throw SyntaxError: line 2: nesting too deep (more than %1 levels)")
                                 .arg(ESCompiler::maxNesting);
    for (const NestingCase &c : nestingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.run(build(c, c.deepCount)), expected);
    }
}

TEST(ESNesting, NestingWithinTheLimitRunsAsInNode)
{
    DRAVO_REQUIRE_TOOL("node");
    ScriptContext context;
    for (const NestingCase &c : nestingCases) {
        SCOPED_TRACE(c.name);
        const QString source = build(c, c.shallowCount);
        const dravo::test::ToolResult node = dravo::test::runTool(
            QStringLiteral("node"),
            {QStringLiteral("-e"), QStringLiteral("process.stdout.write(String(eval(require('fs').readFileSync(0, 'utf8'))))")},
            source.toUtf8());
        ASSERT_EQ(node.exitCode, 0) << node.err.toStdString();
        QString ours;
        try {
            ours = context.run(source);
        } catch (const ESFatalError &e) {
            ours = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(ours, QString::fromUtf8(node.out));
    }
}

// The line named is the one where the limit is passed, not the first or last line.
TEST(ESNesting, TheErrorNamesTheLineWhereTheLimitIsPassed)
{
    ScriptContext context;
    const QString source = QStringLiteral("x = 1;\n") + QStringLiteral("(\n").repeated(5000) + QStringLiteral("1")
        + QStringLiteral(")").repeated(5000);
    const QString message = context.run(source);
    // The statement's and the outer expression's levels come first, so the limit is passed
    // at the opening parenthesis of a line near maxNesting.
    const int line = message.section(QLatin1Char(' '), 3, 3).chopped(1).toInt();
    EXPECT_TRUE(message.startsWith(QStringLiteral("throw SyntaxError: line "))) << message.toStdString();
    EXPECT_GT(line, ESCompiler::maxNesting - 5);
    EXPECT_LT(line, ESCompiler::maxNesting + 5);
}

// Long lists are no nesting: they compile whatever their length.
TEST(ESNesting, LongListsAreNotLimited)
{
    ScriptContext context;
    QStringList names;
    for (int i = 0; i < 60000; ++i)
        names << QStringLiteral("v%1 = %2").arg(i).arg(i % 100);
    EXPECT_EQ(context.run(QStringLiteral("var ") + names.join(QStringLiteral(", ")) + QStringLiteral("; v59999")),
              QStringLiteral("99"));
    // As many locals in one function (kept in its activation object, as the inner function
    // uses one), found through the variable table's index; the repeated parameter a is the
    // later one.
    QStringList locals;
    for (int i = 0; i < 60000; ++i)
        locals << QStringLiteral("l%1").arg(i);
    EXPECT_EQ(context.run(QStringLiteral("function f(a, b, a) { var ") + locals.join(QStringLiteral(", "))
                          + QStringLiteral("; l0 = 1; l31337 = 20; l59999 = 300; b = 4000;"
                                           " return (function () { return l0 + l31337; })() + l59999 + b + a; }"
                                           " f(1, 2, 50000)")),
              QStringLiteral("54321"));
    // An else-if chain of 2,000 cases; one of 100,000 passes the 64 KB of one code object,
    // an engine limit, but is no nesting.
    QString chain = QStringLiteral("var x = 1999, r = -1;\n");
    for (int i = 0; i < 2000; ++i)
        chain += QStringLiteral("if (x == %1) r = %1;\nelse ").arg(i);
    EXPECT_EQ(context.run(chain + QStringLiteral("r = 'none';\nr")), QStringLiteral("1999"));
    EXPECT_THROW(context.run(QStringLiteral("if (x) 1; else ").repeated(100000) + QStringLiteral("2;")), ESFatalError);
    EXPECT_EQ(context.run(QStringLiteral("1") + QStringLiteral(" + 1").repeated(100000)), QStringLiteral("100001"));
    EXPECT_EQ(context.run(QStringLiteral("x = 0;") + QStringLiteral(" x++;").repeated(100000) + QStringLiteral(" x")),
              QStringLiteral("100000"));
    QStringList properties;
    for (int i = 0; i < 60000; ++i)
        properties << QStringLiteral("p%1: %2").arg(i).arg(i % 100);
    EXPECT_EQ(context.run(QStringLiteral("({") + properties.join(QStringLiteral(", ")) + QStringLiteral("}).p59999")),
              QStringLiteral("99"));
}

} // namespace
