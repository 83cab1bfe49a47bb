/*
 * Takes expressions from text to value through a parser whose hooks keep a log, and compares both
 * the value and the exact sequence of hook calls. Values are compared as text, such as Integer:7/8
 * for kind, value and size in bytes, with a leading "!" for a ParserException. Nothing here clears
 * the log, so the table-driven tests build a new parser for each case. The last two tests exercise
 * the ownership of tree nodes.
 */
#include "expr/Expression.h"

#include "ExpressionRecordingSupport.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {

QStringList L(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromLatin1(item));
    return list;
}

TEST(ExpressionEvaluation, ConstantsNeedNoHooks)
{
    // One parser serves all the expressions, so the empty log at the end covers every one of them.
    RecordingParser parser;
    EXPECT_EQ(parser.valueOf("1+2*3"), "Integer:7/8");
    EXPECT_EQ(parser.valueOf("0xFFFFFFFFFFFFFFFF"), "Integer:-1/8");
    EXPECT_EQ(parser.valueOf("2.5*2"), "Floating:5/8");
    EXPECT_EQ(parser.valueOf("\"ab\" < \"b\""), "Boolean:true");
    EXPECT_EQ(parser.valueOf("1 < 2 == 1"), "Boolean:true"); // Boolean == Integer 1
    // Division binds tighter, so this is -9223372036854775807 - (-1). The next two lines need
    // their parentheses to reach the smallest integer before dividing.
    EXPECT_EQ(parser.valueOf("-9223372036854775807 - 1 / -1"), "Integer:-9223372036854775806/8");
    EXPECT_EQ(parser.valueOf("(-9223372036854775807 - 1) / -1"), "Integer:-9223372036854775808/8");
    EXPECT_EQ(parser.valueOf("(-9223372036854775807 - 1) % -1"), "Integer:0/8");
    EXPECT_TRUE(parser.log.isEmpty());
}

TEST(ExpressionEvaluation, HookCallsAndTheirOrder)
{
    struct Case {
        const char *text;
        const char *value;
        QStringList log;
    };
    // Names resolve right before left, but the values of a - b are then read left before right. x
    // += 2 resolves x twice because the target node is also an operand of the addition. Plain
    // assignment and index operands read a marker through getValue, logged as "value". A call
    // returns its argument count, so g() + f() is 0, and an index of -1 reaches the hook as the
    // unsigned 4294967295.
    const Case cases[] = {
        // Operands of binary operators: right before left.
        {"g() + f()", "Integer:0/4", L({"id f", "call f()", "id g", "call g()"})},
        {"a - b", "Integer:-2/4", L({"id b", "id a", "get a", "get b"})},
        {"*p", "Marker", L({"id p", "index p[0]"})},
        {"a[i]", "Marker", L({"id a", "id i", "value i", "index a[3]"})},
        {"a[2]", "Marker", L({"id a", "index a[2]"})},
        {"a[-1]", "Marker", L({"id a", "index a[4294967295]"})},
        {"s.m", "Marker", L({"id s", "member s.m"})},
        {"s->n::m", "Marker", L({"id s", "member s.n::m"})},
        {"x += 2", "Integer:7/4", L({"id x", "id x", "get x", "assign x=Integer:7/4"})},
        {"x = a", "Integer:1/4", L({"id x", "id a", "value a", "assign x=Integer:1/4"})},
        {"f(1, a)", "Integer:2/4", L({"id f", "id a", "call f(Integer:1/8;Marker;)"})},
        {"&a", "UInteger:0x1000/4", L({"id a", "addressof a"})},
        {"sizeof(a)", "UInteger:0x4/4", L({"id a", "sizeof a"})},
        {"addressof(\"main.c\", 10)", "UInteger:0x2000/4", L({"line main.c:10"})},
        {"@r0", "Marker", L({"reg r0"})},
        {"::g", "Marker", L({"scoped g"})},
        {"(T)a", "Marker", L({"id a", "cast T Marker"})},
        // A cast applies to the unary expression after it, as in C.
        {"(int)2 + 3", "Integer:5/8", L({"cast int Integer:2/8"})},
        {"-a", "Integer:-1/4", L({"id a", "get a"})},
    };
    for (const Case &c : cases) {
        RecordingParser parser;
        parser.define(QStringLiteral("a"), ExpressionType(1LL, 4u));
        parser.define(QStringLiteral("b"), ExpressionType(3LL, 4u));
        parser.define(QStringLiteral("i"), ExpressionType(3LL, 4u));
        parser.define(QStringLiteral("x"), ExpressionType(5LL, 4u));
        EXPECT_EQ(parser.valueOf(c.text), c.value) << c.text;
        EXPECT_EQ(parser.log, c.log) << c.text;
    }
}

// && and || evaluate left first and skip the right operand once the result is decided.
TEST(ExpressionEvaluation, LogicalOperatorsShortCircuit)
{
    struct Case {
        const char *text;
        long long p;
        const char *value;
        QStringList log;
    };
    // The result has the left operand's kind and size: a 4-byte Integer stays one, and a
    // comparison gives Boolean. With p = 1 the member value 7 is reduced to 1. A floating left
    // operand fails before f is looked up, which leaves the log empty.
    const Case cases[] = {
        {"p && p->x", 0, "Integer:0/4", L({"id p", "get p"})},
        {"p && p->x", 1, "Integer:1/4", L({"id p", "get p", "id p", "member p.x", "get p.x"})},
        {"p || f()", 1, "Integer:1/4", L({"id p", "get p"})},
        {"p || f()", 0, "Integer:0/4", L({"id p", "get p", "id f", "call f()"})},
        {"p == 0 || f()", 0, "Boolean:true", L({"id p", "get p"})},
        {"p == 0 && f()", 1, "Boolean:false", L({"id p", "get p"})},
        {"2.5 && f()", 0, "!unsupported binary numeric operation", L({})},
    };
    for (const Case &c : cases) {
        RecordingParser parser;
        parser.define(QStringLiteral("p"), ExpressionType(c.p, 4u));
        // The member hook names its object "p.x", so this is the value that p->x reads.
        parser.define(QStringLiteral("p.x"), ExpressionType(7LL, 4u));
        EXPECT_EQ(parser.valueOf(c.text), c.value) << c.text << " p=" << c.p;
        EXPECT_EQ(parser.log, c.log) << c.text << " p=" << c.p;
    }
}

TEST(ExpressionEvaluation, EvaluationErrors)
{
    struct Case {
        const char *text;
        const char *message;
        // True runs the case with the base class's optional hooks, which throw the message.
        bool defaults;
    };
    const Case cases[] = {
        {"&5", "cannot take address of a constant", false},
        {"sizeof(5)", "cannot determine sizeof of a constant", false},
        {"a[1.5]", "bad index type", false},
        {"a[\"x\"]", "bad index type", false},
        {"a[1 < 2]", "bad index type", false},
        {"a[f2]", "bad index type", false}, // a marker index read through getValue
        {"3 = x", "bad expression type", false},
        {"5[1]", "bad expression type", false},
        {"(a+1).x", "bad expression type", false},
        {"x++ = 1", "bad expression type", false}, // the hook's result is a plain value
        {"3(1)", "function expected", false},
        {"&a", "addressof not implemented", true},
        {"sizeof(a)", "sizeof not implemented", true},
        {"addressof(\"m.c\", 1)", "addressof not implemented", true},
        {"f(1)", "function calling not implemented", true},
        {"1/0", "divide by zero", false},
    };
    for (const Case &c : cases) {
        RecordingParser parser;
        parser.define(QStringLiteral("f2"), ExpressionType(2.0, 8u));
        parser.answerOptionalHooks = !c.defaults;
        EXPECT_EQ(parser.valueOf(c.text), std::string("!") + c.message) << c.text;
    }
}

TEST(ExpressionEvaluation, SharedAssignmentTargetIsDestroyedOnce)
{
    // Each of these builds a node that two parents refer to; destroying the tree (in
    // parseAndEvaluate and here) must free it exactly once, which a sanitizer or the
    // allocator's double-free check would catch.
    for (const char *text : {"x += 2", "x++", "--x", "a[1] *= b", "x -= y -= 1"}) {
        RecordingParser parser;
        std::unique_ptr<Expression> tree(parser.parse(text, nullptr));
        ASSERT_TRUE(tree) << text;
        // The second pass evaluates the same nodes again, after the first may have assigned
        // through them.
        for (int i = 0; i < 2; ++i) {
            try {
                tree->evaluate();
            } catch (const ParserException &) {
                // (x -= y) -= 1 assigns to a plain value; only the destruction matters here
            }
        }
        // Frees this tree before valueOf builds and destroys another from the same text.
        tree.reset();
        parser.valueOf(text);
    }
}

TEST(ExpressionEvaluation, FailedParsesFreeWhatTheyBuilt)
{
    RecordingParser parser;
    // Each text goes wrong at a different place: nested operands, a struct type, an argument list,
    // an array size, the right side of an assignment. Only the "!" is checked, so the wording of
    // the message is free.
    for (const char *text : {"a + (b * (c", "(struct { int a; char", "f(1, 2", "(int[3)x", "x += ("}) {
        EXPECT_EQ(parser.dumpOf(text).substr(0, 1), "!") << text;
    }
}

} // namespace
