// Compiling and running scripts end to end through ESContext::eval.
#include "script/ESContext.h"
#include "script/tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct EvalCase {
    const char *name;
    const char *source;
    const char *expected;
};

const EvalCase smokeCases[] = {
    {"addition", "1 + 2", "3"},
    {"empty text", "", "undefined"},
    {"global variable", "var x = 5; x * 2", "10"},
    {"function call", "function f(a, b) { return a + b; } f(2, 3)", "5"},
    {"closure over an outer local", "function mk() { var n = 0; return function() { n++; return n; }; } var c = mk(); c(); c()", "2"},
    {"recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(10)", "55"},
    {"for loop", "var s = 0; for (var i = 0; i < 5; i++) s += i; s", "10"},
    {"try and catch", "var r; try { throw 7; } catch (e) { r = e * 2; } r", "14"},
};

TEST(ESEval, Smoke)
{
    ScriptContext context;
    for (const EvalCase &c : smokeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

} // namespace
