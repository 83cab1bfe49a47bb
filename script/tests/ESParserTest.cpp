// Syntax trees of the script parser, dumped as S-expressions, and its syntax errors; acorn
// (ECMAScript 3) is the oracle for operator precedence and the binding of new.
#include "script/ESCode.h"
#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/tests/ScriptTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The whole tree of a program.
QString program(ScriptContext &context, const QString &source)
{
    ESCompiler compiler(context.get());
    compiler.setSource(source);
    ESCode *code = nullptr;
    // Besides the tree, parseTree hands out a code object through its argument. The caller holds a
    // reference to it and has to give it up.
    std::unique_ptr<ESNode> root = compiler.parseTree(&code);
    const QString text = root->dump(code);
    // Frees the tree while the code it was parsed with is still held. Left to the end of the
    // scope, it would be freed only after the deref.
    root.reset();
    code->deref();
    return text;
}

// The tree of a program of one statement: the root is (; nil (; nil statement)).
QString statement(ScriptContext &context, const QString &source)
{
    // For "a + b" the whole dump is (; nil (; nil (+ a b))), and (+ a b) is returned.
    const QString text = program(context, source);
    const QString prefix = QStringLiteral("(; nil (; nil ");
    // A second statement or a hoisted function changes the beginning of the dump: two statements
    // start with (; nil (; (; nil and fail the test. The returned text matches no expected tree
    // and shows the whole dump in the failure.
    if (!text.startsWith(prefix) || !text.endsWith(QStringLiteral("))")))
        return QStringLiteral("not one statement: ") + text;
    // The 2 stands for the closing parentheses of the two lists that the prefix opened.
    return text.mid(prefix.size(), text.size() - prefix.size() - 2);
}

// The message of the syntax error that compiling the source raises, or "no error".
QString syntaxError(ScriptContext &context, const QString &source)
{
    // eval also runs what it compiles, so a source that unexpectedly has no syntax error is
    // executed here, and an error it throws while running would be described just the same.
    const ESCompletion completion = context->eval(source);
    if (completion.type == ESCompletion::Normal)
        return QStringLiteral("no error");
    return context.describe(completion);
}

// Shared by two tables that fill tree differently: expressionCases has the tree of the single
// statement, statementCases that of the whole program.
struct TreeCase {
    const char *name;
    const char *source;
    const char *tree;
};

// Lists show their order by nesting. Arguments link to the right, while array elements and object
// properties link to the left with the last one outermost: {a: 1, 'b c': 2, 3: x} gives (: 3
// (earlier properties) x). In arrays each comma without an element after it adds a hole, and so
// does a leading comma, so [,] has two.
const TreeCase expressionCases[] = {
    {"multiplication binds tighter", "a + b * d", "(+ a (* b d))"},
    {"subtraction is left associative", "a - b - d", "(- (- a b) d)"},
    {"assignment is right associative", "a = b = d", "(= a (= b d))"},
    {"and binds tighter than or", "a || b && d", "(|| a (&& b d))"},
    {"new with arguments binds before the member", "new F(1).x", "(. (new (call F (, 1))) x)"},
    {"new without arguments takes the member", "new a.b", "(new (. a b))"},
    {"new of a parenthesised call", "new (f())", "(new (call (call f)))"},
    {"index by string literal is a member", "a['x']", "(. a x)"},
    {"member by name", "a.x", "(. a x)"},
    {"index by number literal is a member named by the number", "a[0]", "(. a 0)"},
    {"computed index", "a[b + 1]", "([ a (+ b 1))"},
    {"arguments are linked to the right", "f(a, b, c)", "(call f (, a (, b (, c))))"},
    {"call without arguments", "f()", "(call f)"},
    {"unary minus and plus", "-a + +b", "(+ (neg a) (pos b))"},
    {"prefix operators nest", "!typeof -a", "(! (typeof (neg a)))"},
    {"postfix and prefix increments", "a++ - --b", "(- (post++ a) (-- b))"},
    {"conditional nests to the right", "a ? b : c ? d : e", "(? a b (? c d e))"},
    {"comma nests to the left", "a, b, c", "(, (, a b) c)"},
    {"compound assignments", "a <<= b >>>= c", "(<<= a (>>>= b c))"},
    {"literals", "x = [this, true, false, null, 'q', 2.5]",
     "(= x (array (, (, (, (, (, (, nil this) true) false) null) \"q\") 2.5)))"},
    {"array with a trailing comma gets a hole", "[1, 2,]", "(array (, (, (, nil 1) 2) hole))"},
    {"empty array", "[]", "(array)"},
    {"array of a single comma", "[,]", "(array (, (, nil hole) hole))"},
    {"elided element", "[1,,2]", "(array (, (, (, nil 1) hole) 2))"},
    {"object literal with trailing comma", "o = {a: 1, 'b c': 2, 3: x,}",
     "(= o (object (: 3 (: b c (: a nil 1) 2) x)))"},
    {"empty object literal", "o = {}", "(= o (object))"},
    {"named function expression assigns its name", "x = function f(a) { return a; }",
     "(= x (= f (function f (; nil (; nil (return a))))))"},
    {"anonymous function expression", "(function () {})", "(function - (; nil nil))"},
    {"delete and void", "delete a.b, void 0", "(, (delete (. a b)) (void 0))"},
};

TEST(ESParser, ExpressionTrees)
{
    // One context serves all cases. The sources are only parsed and never run, so names such as a,
    // b and F need not exist.
    ScriptContext context;
    for (const TreeCase &c : expressionCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statement(context, QString::fromUtf8(c.source)), QString::fromUtf8(c.tree));
    }
}

// Each statement list is a (; pair: the function declarations hoisted out of the list come first,
// nil if there are none, then the statements linked to the left. "x = 1\ny = 2" therefore gives
// nil and (; (; nil (= x 1)) (= y 2)). Function bodies and blocks have the same form. Switch
// clauses also link to the left, each holding the clauses before it, so the last clause in the
// source is the outermost.
const TreeCase statementCases[] = {
    {"if with else", "if (x) a(); else b();", "(; nil (; nil (if x (call a) (call b))))"},
    {"line break ends a statement", "x = 1\ny = 2", "(; nil (; (; nil (= x 1)) (= y 2)))"},
    {"line break before ++ applies it to the next line", "a\n++b", "(; nil (; (; nil a) (++ b)))"},
    {"break then a statement on the same line", "while (x) { break; f(); }",
     "(; nil (; nil (while x (; nil (; (; nil (break)) (call f))))))"},
    {"break and continue with labels", "l: while (1) { continue l; break l; }",
     "(; nil (; nil (label l (while 1 (; nil (; (; nil (continue l)) (break l)))))))"},
    {"var declarators nest to the right", "var a, b = 1, c;", "(; nil (; nil (, a (, (= b 1) c))))"},
    {"do while needs a block and no semicolon", "do { x++; } while (x < 3) y()",
     "(; nil (; (; nil (do (; nil (; nil (post++ x))) (< x 3))) (call y)))"},
    {"for with var", "for (var i = 0; i < n; i++) f(i);",
     "(; nil (; nil (for (= i 0) (< i n) (post++ i) (call f (, i)))))"},
    {"for with empty parts", "for (;;) ;", "(; nil (; nil (for)))"},
    {"for-in with var", "for (var k in o) f(k);", "(; nil (; nil (forin k o nil (call f (, k)))))"},
    {"for-in without var", "for (k in o) ;", "(; nil (; nil (forin k o)))"},
    {"switch clauses link backwards", "switch (x) { case 1: a(); default: b(); case 2: }",
     "(; nil (; nil (switch x #default (case (default (case nil 1 (; nil (call a))) nil (; nil (call b))) 2))))"},
    {"with", "with (o) x = 1;", "(; nil (; nil (with o (= x 1))))"},
    {"function declarations are hoisted in their list", "a(); function f() {} { b(); function g() {} }",
     "(; (; nil (= f (function f (; nil nil)))) (; (; nil (call a)) (; (; nil (= g (function g (; nil nil)))) (; nil (call b)))))"},
    {"a function directly under if is an expression statement", "if (x) function f() {}",
     "(; nil (; nil (if x (= f (function f (; nil nil))))))"},
    {"return without a value at a line break", "function f() { return\n1 }",
     "(; (; nil (= f (function f (; nil (; (; nil (return)) 1))))) nil)"},
    {"try with catch and finally", "try { a(); } catch (e) { b(e); } finally { c(); }",
     "(; nil (; nil (try e (; nil (; nil (call a))) (; nil (; nil (call b (, e)))) (; nil (; nil (call c))))))"},
    {"try with finally only", "try { a(); } finally { }", "(; nil (; nil (try (; nil (; nil (call a))) nil (; nil nil))))"},
    {"throw", "throw new E('x');", "(; nil (; nil (throw (new (call E (, \"x\"))))))"},
    {"empty statement", ";", "(; nil (; nil nil))"},
    {"empty program", "", "(; nil nil)"},
};

TEST(ESParser, StatementTrees)
{
    ScriptContext context;
    for (const TreeCase &c : statementCases) {
        SCOPED_TRACE(c.name);
        // Compares whole programs, because several cases have more than one statement, a hoisted
        // function or no statement at all, which statement() would reject.
        EXPECT_EQ(program(context, QString::fromUtf8(c.source)), QString::fromUtf8(c.tree));
    }
}

struct ErrorCase {
    const char *name;
    const char *source;
    // Without the "throw SyntaxError: " that the test puts in front, but with the line number,
    // which is the line where the error is noticed.
    const char *message;
};

// Every message of the lexer, the parser and the code generator, as a script sees it.
const ErrorCase errorCases[] = {
    {"identity operator", "a === b;", "line 1: expected ; found ==="},
    {"two statements on one line", "x = 1 y = 2", "line 1: expected ; found an identifier"},
    {"do body without braces", "do x++; while (x < 3)", "line 1: expected { found an identifier"},
    {"missing closing parenthesis", "f(a b", "line 1: expected ) found an identifier"},
    {"missing closing brace", "{ a();", "line 1: expected } found end of input"},
    {"anonymous function declaration", "function () {}", "line 1: expected an identifier found ("},
    {"stray closing brace", "}", "line 1: expected an expression, found }"},
    {"stray else", "else x;", "line 1: expected an expression, found else"},
    {"in is no operator", "a in b;", "line 1: expected ; found in"},
    {"array without comma", "[1 2]", "line 1: ']' or ',' expected, found a number"},
    {"keyword as property name", "o = {if: 1}", "line 1: number, string, or identifier expected in object initialiser"},
    {"return at top level", "return 1;", "line 1: return not in a function"},
    {"two variables in for-in", "for (var i = 0, j = 1 in o);", "line 1: too many variables in for-in expression"},
    {"statement before the first case", "switch (x) { y(); }", "line 1: expected 'case' or 'default' but found 'an identifier'"},
    {"two defaults", "switch (x) { default: default: }", "line 1: default case already defined"},
    {"try without clauses", "try { a(); }", "line 1: 'catch' or 'finally' clause expected after 'try'"},
    {"reserved word", "class", "line 1: expected an expression, found class"},
    {"a function under if ends with the statement end", "if (x) function f() {} g()", "line 1: expected ; found an identifier"},
    {"error on line 3", "a;\nb;\n(", "line 3: expected an expression, found end of input"},
    {"unknown character", "x = #", "line 1: unknown character '#'"},
    {"newline in string", "x = 'a\nb'", "line 1: newline in string constant"},
    {"unterminated string", "x = 'a", "line 1: end of file in string constant"},
    {"malformed hex escape", "x = '\\x4'", "line 1: malformed hex escape sequence"},
    {"break outside a loop", "break;", "line 1: 'break' not in a 'for' or 'while' loop"},
    {"labelled continue of a block", "b: { while (1) continue b; }", "line 1: labeled 'continue' doesn't mark a loop"},
    {"unknown label", "while (1) break nope;", "line 1: can't find label nope"},
    {"assignment to a call", "f() = 1;", "line 1: only left-hand-side expressions allowed"},
    {"delete of a number", "delete 1;", "line 1: only left-hand-side expressions allowed"},
    {"increment of a literal", "1++;", "line 1: only left-hand-side expressions allowed"},
    {"compound assignment to a call", "f() += 1;", "line 1: only left-hand-side expressions allowed"},
    {"for-in over a call", "for (f() in o);", "line 1: only left-hand-side expressions allowed"},
};

TEST(ESParser, SyntaxErrors)
{
    // The same context takes every case, so an error must also leave it fit to compile the next
    // source.
    ScriptContext context;
    for (const ErrorCase &c : errorCases) {
        SCOPED_TRACE(c.name);
        // The whole text has to match, which checks the error type and the line number along with
        // the wording.
        EXPECT_EQ(syntaxError(context, QString::fromUtf8(c.source)),
                  QStringLiteral("throw SyntaxError: ") + QString::fromUtf8(c.message));
    }
}

// Unlike break, which is an error outside a loop, a stray continue is accepted, and the statement
// after it still runs and gives the program's value.
TEST(ESParser, ContinueOutsideALoopCompilesToNothing)
{
    ScriptContext context;
    EXPECT_EQ(context.run(QStringLiteral("continue; 5")), QStringLiteral("5"));
}

// The source fails at "x = ;", so none of it runs. The two names can only have reached the global
// object while the source was being compiled.
TEST(ESParser, DeclarationsMadeBeforeAnErrorStay)
{
    ScriptContext context;
    // The first 24 characters are exactly "throw SyntaxError: line ", so neither the line number
    // nor the wording matters here.
    EXPECT_EQ(syntaxError(context, QStringLiteral("var keptName; function kept() {} x = ;")).left(24),
              QStringLiteral("throw SyntaxError: line "));
    ESObject *global = context->global;
    // findOwn gives a position, where 0 is a valid one, so the test is for at least 0. Only the
    // presence of the names is checked, not their values.
    EXPECT_GE(global->findOwn(ESStringPool::intern(QStringLiteral("keptName"))), 0);
    EXPECT_GE(global->findOwn(ESStringPool::intern(QStringLiteral("kept"))), 0);
}

// Looks at the rule from two sides: what a script gets when it reads the name, and how the
// compiled function lists its variables.
TEST(ESParser, RepeatedParameterRenamesTheFirst)
{
    ScriptContext context;
    EXPECT_EQ(context.run(QStringLiteral("function f(a, a) { return a; } f(1, 2)")), QStringLiteral("2"));
    // A run can't show the name that the first parameter received, so a similar function is parsed
    // again and its variables are read directly.
    ESCompiler compiler(context.get());
    compiler.setSource(QStringLiteral("function g(a, a) { return a; }"));
    ESCode *code = nullptr;
    std::unique_ptr<ESNode> root = compiler.parseTree(&code);
    // Fatal, because functions[0] is read next. The size of variables is checked in the same way
    // before it is indexed.
    ASSERT_EQ(code->functions.size(), 1u);
    // Owned by code, so g must not be used after the deref at the end.
    const ESCode *g = code->functions[0];
    // The renamed parameter keeps its place and still counts. In f(1, 2) above, the 1 goes to the
    // first parameter, which no longer answers to a, and the 2 to the second, which does.
    EXPECT_EQ(g->parameterCount, 2);
    ASSERT_EQ(g->variables.size(), 2u);
    // Only the beginning of the replacement name is fixed, so the rest of it may change without
    // breaking this test.
    EXPECT_TRUE(g->variables[0].name->text.startsWith(QStringLiteral("CG")));
    EXPECT_EQ(g->variables[1].name->text, QStringLiteral("a"));
    root.reset();
    code->deref();
}

// The precedence and new-binding cases of tests/data/precedence.txt parse as acorn parses them.
TEST(ESParser, PrecedenceMatchesAcorn)
{
    DRAVO_REQUIRE_TOOL("node");
    const QString modules = dravo::test::sourcePath(QStringLiteral("tests/node_modules"));
    // A missing acorn folder is a failure and not a skip, and the message says how to install it.
    ASSERT_TRUE(QFileInfo::exists(modules + QStringLiteral("/acorn"))) << "scripts/install-deps installs acorn";
    // The same bytes go to the acorn script and, split into lines below, to this parser, so both
    // read identical sources.
    const QByteArray input = dravo::test::readFile(dravo::test::dataPath(QStringLiteral("precedence.txt")));
    const dravo::test::ToolResult acorn = dravo::test::runTool(
        QStringLiteral("node"), {dravo::test::dataPath(QStringLiteral("acorn-sexpr.js")), modules}, input);
    ASSERT_EQ(acorn.exitCode, 0) << acorn.err.toStdString();
    // Dropping empty lines from both lists keeps them in step. This relies on the acorn script
    // printing one tree for each source line that isn't empty, in the same order.
    const QStringList expected = QString::fromUtf8(acorn.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList sources = QString::fromUtf8(input).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fatal, because the loop takes expected[i] for every source, and lists of different length
    // would pair sources with the wrong trees.
    ASSERT_EQ(expected.size(), sources.size());
    ScriptContext context;
    // Each line has to be one statement by itself, since statement() returns a "not one statement"
    // text for anything else.
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(statement(context, sources[i]), expected[i]) << sources[i].toStdString();
}

} // namespace
