// Compiling and running scripts end to end: eval, the Function constructor's back end, the
// statements that the compiler makes run (try, throw, calls of any callee) and load.
#include "script/ESCode.h"
#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESNativeError.h"
#include "script/ESNativeGlobal.h"
#include "script/ESString.h"
#include "script/tests/ScriptTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QTemporaryDir>

namespace {

struct EvalCase {
    const char *name;
    const char *source;
    const char *expected;
};

const EvalCase evalCases[] = {
    {"addition", "1 + 2", "3"},
    {"empty text", "", "undefined"},
    {"blank text", " \n\t", "undefined"},
    {"last statement of a trailing block", "var a = 1; { a = 2; a + 5 }", "7"},
    {"last statement not an expression", "var b = 3; if (b) b = 4;", "undefined"},
    {"inner function compiled before the outer one",
     "function outer() { function inner(x) { return x * 3; } return inner(4); } outer()", "12"},
    {"closure over an outer local", "function mk() { var n = 0; return function() { n++; return n; }; } var c = mk(); c(); c()", "2"},
    {"arguments object", "function f() { return arguments.length + ':' + arguments[1]; } f('a', 'b', 'c')", "3:b"},
    // try/catch/finally and throw run (they used to be parsed and dropped).
    {"throw and catch", "var r; try { throw 7; r = 0; } catch (e) { r = e * 2; } r", "14"},
    {"finally runs on the normal path", "var s = ''; try { s += 'a'; } finally { s += 'f'; } s", "af"},
    {"finally runs and the exception goes on", "var s = ''; try { try { throw 'x'; } finally { s += 'f'; } } catch (e) { s += e; } s", "fx"},
    {"host errors are catchable", "var n; try { n = undefined.p; } catch (e) { n = e.name; } n", "TypeError"},
    {"thrown from a nested call", "function f(d) { if (d == 0) throw 'deep'; return f(d - 1); } var r; try { f(10); } catch (e) { r = e; } r", "deep"},
    {"uncaught throw", "throw 5;", "throw 5"},
    {"uncaught error object", "throw new RangeError('r');", "throw RangeError: r"},
    {"break out of try runs finally", "var s = ''; while (1) { try { break; } finally { s = 'f'; } } s", "f"},
    {"catch variable is scoped to the catch block", "var e = 'outer'; try { throw 'inner'; } catch (e) { } e", "outer"},
    // new F(args).m binds as (new F(args)).m.
    {"new with arguments then a method",
     "function K(v) { this.v = v; } K.prototype.run = function () { return 'run ' + this.v; }; new K(1).run()", "run 1"},
    {"new without arguments as a statement runs the constructor", "var made = 0; function K() { made++; } new K; void new K; made", "2"},
    {"new with arguments then a member", "function P(x) { this.x = x; } new P(9).x", "9"},
    // A break or continue leaving a with takes the object off the scope chain.
    {"break out of with", "var z = 'global'; var o = { z: 'object' }; while (1) { with (o) { break; } } z = 'set'; z + ' ' + o.z", "set object"},
    {"continue out of with", "var y = 0; var o = { y: 5 }; for (var i = 0; i < 2; i++) { with (o) { continue; } } y", "0"},
    // Calls of any callee happen.
    {"immediately invoked function", "(function (v) { return v + 1; })(41)", "42"},
    {"call of a call's result", "function f() { return function () { return 'inner'; }; } f()()", "inner"},
    {"continue in for-in goes on with the next name",
     "var s = 0, seen = 0; for (var k in {a: 1, b: 2, c: 3}) { seen++; if (k == 'b') continue; s++; } s + ' of ' + seen", "2 of 3"},
    {"default clause in a function with an activation object",
     "function f(x) { var r; switch (x) { case 1: r = 'one'; break; default: r = 'dflt'; } return (function () { return r; })(); } f(1) + f(2)",
     "onedflt"},
    {"this in a computed call is the global object", "var self = this; (function () { return this == self; })()", "true"},
    // A declaration completes empty: a console shows nothing for it.
    {"declaration completes undefined", "var v = 4", "undefined"},
    {"declarations of several names", "var p = 1, q = p + 1", "undefined"},
    {"declaration in a loop body at the top level", "var n = 0; for (var i = 0; i < 3; i++) { var t = i; n += t; } n", "3"},
    {"declaration inside a function keeps its value", "function f() { var w = 5; return w; } f()", "5"},
};

TEST(ESEval, RunsScripts)
{
    ScriptContext context;
    for (const EvalCase &c : evalCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

TEST(ESEval, ContextStaysUsableAfterExceptions)
{
    ScriptContext context;
    const int depth = context->stackDepth;
    EXPECT_EQ(context.run(QStringLiteral("var kept = 1; function f() { with ({}) { var v = undefined.x; } } f();")),
              QStringLiteral("throw TypeError: line 1: can't convert undefined to an object"));
    EXPECT_EQ(context->stackDepth, depth);
    EXPECT_EQ(context->scopeChain, nullptr);
    EXPECT_EQ(context.run(QStringLiteral("var r = 0; for (var i = 0; i < 3; i++) { try { var q = null.p; } catch (e) { r++; } } r + kept")),
              QStringLiteral("4"));
    EXPECT_EQ(context->stackDepth, depth);
}

TEST(ESEval, SyntaxErrorsComeBackAsThrownSyntaxErrors)
{
    ScriptContext context;
    const ESCompletion completion = context->eval(QStringLiteral("a = 1;\nb = 2;\nc = ;"));
    ASSERT_EQ(completion.type, ESCompletion::Throw);
    ASSERT_TRUE(completion.value.isObject());
    EXPECT_TRUE(context->isPrototypeOf(context->syntaxErrorClass->prototype(), completion.value));
    EXPECT_EQ(context.describe(completion), QStringLiteral("throw SyntaxError: line 3: expected an expression, found ;"));
}

QString callFunction(ScriptContext &context, ESObject *function, std::initializer_list<double> args)
{
    std::vector<ESValue> values;
    for (double d : args)
        values.push_back(ESValue::fromNumber(d));
    ESValue result;
    context->call(function, context->global, int(values.size()), values.data(), result);
    return context->toString(result);
}

TEST(ESEval, FunctionConstructorBackEnd)
{
    ScriptContext context;
    {
        ESCompiler compiler(context.get());
        ESObject *add = compiler.parseFunction(QStringLiteral("a, b"), QStringLiteral("return a + b"));
        EXPECT_EQ(context->toString(context->get(add, g_lengthString)), QStringLiteral("2"));
        EXPECT_EQ(callFunction(context, add, {2, 3}), QStringLiteral("5"));
        EXPECT_TRUE(context->get(add, g_prototypeString).isObject());
    }
    {
        ESCompiler compiler(context.get());
        ESObject *f = compiler.parseFunction(QString(), QStringLiteral(
            "var n = 0; function step() { n += 2; return n; } step(); "
            "for (var i = 0; i < 3; i++) { if (i == 2) break; step(); } return step();"));
        EXPECT_EQ(context->toString(context->get(f, g_lengthString)), QStringLiteral("0"));
        EXPECT_EQ(callFunction(context, f, {}), QStringLiteral("8"));
    }
    {
        ESCompiler compiler(context.get());
        try {
            compiler.parseFunction(QStringLiteral("a b"), QStringLiteral("return a"));
            ADD_FAILURE() << "no error";
        } catch (const ESException &e) {
            ESCompletion c;
            c.type = ESCompletion::Throw;
            c.value = e.value;
            EXPECT_EQ(context.describe(c), QStringLiteral("throw SyntaxError: line 1: expected , found an identifier"));
        }
    }
}

// The Function constructor always generates its body twice; the result equals the single
// generation of the same body inside a function compiled from a script.
TEST(ESEval, FunctionConstructorBodyCompilesLikeAScriptFunction)
{
    ScriptContext context;
    const QString body = QStringLiteral("var s = 0; for (var i = 0; i < 9; i++) { if (i == n) break; s += i; } return s;");
    ESCompiler compiler(context.get());
    ESObject *made = compiler.parseFunction(QStringLiteral("n"), body);
    EXPECT_EQ(callFunction(context, made, {4}), QStringLiteral("6"));
    ESCompiler script(context.get());
    script.setSource(QStringLiteral("function f(n) {") + body + QStringLiteral("}"));
    ESCode *top = script.parse();
    ASSERT_EQ(top->functions.size(), 1u);
    const ESCode *fromScript = top->functions[0];
    const ESCode *fromConstructor = made->callClosure->code;
    ASSERT_EQ(fromConstructor->length, fromScript->length);
    EXPECT_TRUE(std::equal(fromScript->code.begin(), fromScript->code.begin() + fromScript->length,
                           fromConstructor->code.begin()));
    top->deref();
}

TEST(ESEval, GlobalEval)
{
    ScriptContext context;
    const EvalCase cases[] = {
        {"text", "eval('1 + 2')", "3"},
        {"number", "eval(5)", "5"},
        {"no argument", "eval()", "undefined"},
        {"text that throws", "eval('throw 1')", "undefined"},
        {"syntax error", "eval('1 +')", "undefined"},
        {"declarations are global", "eval('var fromEval = 4'); fromEval", "4"},
    };
    for (const EvalCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

TEST(ESEval, LoadSearchesTheWorkingDirectoryThenTheLoadPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    const QString cwd = dir.filePath(QStringLiteral("cwd"));
    dravo::test::writeFile(second + QStringLiteral("/lib.js"), "loaded = 'second';");
    dravo::test::writeFile(second + QStringLiteral("/both.js"), "loaded = 'second both';");
    dravo::test::writeFile(first + QStringLiteral("/both.js"), "loaded = 'first both';");
    dravo::test::writeFile(cwd + QStringLiteral("/both.js"), "loaded = 'cwd both';");
    dravo::test::writeFile(second + QStringLiteral("/nul.js"), QByteArray("loaded = 'ab'\0 + 'cd';", 23));
    dravo::test::writeFile(second + QStringLiteral("/throws.js"), "loaded = 'before'; throw 1; loaded = 'after';");
    dravo::test::writeFile(second + QStringLiteral("/bad.js"), "loaded = ;");

    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    ScriptContext context;
    context->globalClass->addToLoadPath(first);
    context->globalClass->addToLoadPath(second);
    const EvalCase cases[] = {
        {"second directory", "var loaded; load('lib.js') + ' ' + loaded", "true second"},
        {"working directory first", "load('both.js') + ' ' + loaded", "true cwd both"},
        {"missing file", "loaded = 'x'; load('missing.js') + ' ' + loaded", "false x"},
        {"text up to the first NUL byte", "load('nul.js') + ' ' + loaded", "true ab"},
        {"exception inside the file is contained", "load('throws.js') + ' ' + loaded", "true before"},
        {"syntax error inside the file is contained", "load('bad.js')", "true"},
    };
    for (const EvalCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
    ESCompletion completion;
    EXPECT_TRUE(context->globalClass->load(context.get(), QStringLiteral("throws.js"), completion));
    EXPECT_EQ(completion.type, ESCompletion::Throw);
    EXPECT_FALSE(context->globalClass->evalFromFile(context.get(), QStringLiteral("lib.js"), completion));
    QDir::setCurrent(saved);
}

} // namespace
