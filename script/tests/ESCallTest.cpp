// Calls, frames, activation objects, closures, construction, the stack bound, the stop poll
// and the state a context keeps after an exception.
#include "ESAssemblerSupport.h"
#include "TestHostSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

using namespace estest;

namespace {

ESString *n(const char *text)
{
    return ESStringPool::intern(QLatin1String(text));
}

const QStringList none;

class Calls : public ::testing::Test
{
protected:
    Calls() { host.installAll(c()); }
    ESContext *c() { return holder.context; }

    // A function object over code (the code keeps its own reference; the object takes one).
    ESObject *function(ESCode *code)
    {
        ESObject *f = c()->mkobj(c()->functionPrototype, c()->mkclosure(code), nullptr, c()->functionClass);
        f->constructClosure = f->callClosure;
        code->deref();
        return f;
    }

    ESValue call(ESObject *f, std::initializer_list<ESValue> args)
    {
        ESValue result;
        const std::vector<ESValue> a(args);
        c()->call(f, c()->global, int(a.size()), a.data(), result);
        return result;
    }

    ESValue run(const QString &text, const std::vector<ESCode *> &functions = {})
    {
        ESCode *code = assemble(text, functions);
        const ESValue v = c()->exec(code);
        code->deref();
        return v;
    }

    ESCompletion evaluate(const QString &text, const std::vector<ESCode *> &functions = {})
    {
        return c()->evaluate([&] { return assemble(text, functions); });
    }

    ContextHolder holder;
    TestHost host;
};

ESValue num(double d)
{
    return ESValue::fromNumber(d);
}

} // namespace

TEST_F(Calls, MissingArgumentsAreUndefinedAndCounted)
{
    ESObject *typeOfB = function(assembleFunction({"a", "b"}, none, "GETA 1\nTYPEOF\nRET"));
    ESObject *frame = function(assembleFunction({"a", "b"}, none, "CALLW hostFrame, 0\nRET"));
    EXPECT_EQ(show(c(), call(typeOfB, {num(1)})), QStringLiteral("'undefined'"));
    EXPECT_EQ(call(frame, {num(1)}).number, 2);
    EXPECT_EQ(call(frame, {num(1), num(2), num(3)}).number, 3);
    EXPECT_EQ(c()->stackDepth, 0);
}

TEST_F(Calls, ExtraArgumentsStayBelowTheLocals)
{
    // function (a, b) { var l; l = 4; return [l, a, b]; } called with three arguments: the local
    // lies after all three, so it neither reads nor overwrites the extra one.
    ESObject *f = function(assembleFunction({"a", "b"}, {"l"},
                                            "GETL 0\nTYPEOF\nNUM_4\nPUTL 0\nGETL 0\nGETA 0\nGETA 1\nMKARRAY 4\nRET"));
    EXPECT_EQ(show(c(), call(f, {num(1), num(2), num(3)})), QStringLiteral("['undefined',4,1,2]"));

    // With an activation object the extra argument is an entry without a name, DontEnum.
    ESObject *g = function(assembleFunction({"a", "b"}, {"l"}, "CALLW hostScope, 0\nRET", true));
    const ESValue activation = call(g, {num(1), num(2), num(3)});
    ASSERT_EQ(activation.kind, ESValue::Object);
    const ESPropertyTable &t = activation.object->properties;
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0].name, n("a"));
    EXPECT_EQ(t[1].name, n("b"));
    EXPECT_EQ(t[2].name, nullptr);
    EXPECT_EQ(t[2].attributes, DontEnum);
    EXPECT_EQ(t[2].value.number, 3);
    EXPECT_EQ(t[3].name, n("l"));
    EXPECT_EQ(t[3].attributes, DontDelete);
    EXPECT_EQ(activation.object->prototype, nullptr);
    EXPECT_EQ(activation.object->esClass, c()->activationClass);
}

TEST_F(Calls, ClosuresReadOuterLocalsByName)
{
    // function outer(p) { var x = p + 1; return function () { return x + p; }; }
    ESCode *inner = assembleFunction(none, none, "GETW x\nGETW p\nADD\nRET");
    ESCode *outer = assembleFunction({"p"}, {"x"}, "GETAM 0\nNUM_1\nADD\nPUTLM 0\nCLOSURE 0\nRET", true, false, {inner});
    inner->deref();
    ESObject *f = function(outer);
    const ESValue made = call(f, {num(4), num(100)}); // an extra argument shifts the local's entry
    ASSERT_EQ(made.kind, ESValue::Object);
    EXPECT_EQ(call(made.object, {}).number, 9);
    // Each call of outer makes its own activation.
    const ESValue other = call(f, {num(10)});
    EXPECT_EQ(call(other.object, {}).number, 21);
    EXPECT_EQ(call(made.object, {}).number, 9);
}

TEST_F(Calls, ClosureLengthIsTheFunctionsOwnParameterCount)
{
    ESCode *inner = assembleFunction({"a", "b", "c"}, none, "RETU");
    ESObject *outer = function(assembleFunction({"p"}, none, "CLOSURE 0\nRET", false, false, {inner}));
    inner->deref();
    const ESValue made = call(outer, {num(1)});
    EXPECT_EQ(c()->get(made.object, g_lengthString).number, 3);
    const int slot = made.object->findOwn(g_lengthString);
    EXPECT_EQ(made.object->properties[slot].attributes, ReadOnly | DontEnum | DontDelete);
    ESObject *prototype = c()->get(made.object, g_prototypeString).object;
    EXPECT_EQ(prototype->prototype, c()->objectPrototype);
    EXPECT_EQ(c()->get(prototype, g_constructorString).object, made.object);
}

TEST_F(Calls, ConstructionOfScriptFunctions)
{
    // function K(v) { this.v = v; return <result>; }
    struct Case
    {
        const char *returns;
        bool objectPrototype;
        const char *expected;
    } cases[] = {
        {"NUM_3", false, "{v:7}"},        // a number result: the new object
        {"NEWOBJ\nNUM_1\nINITF own", false, "{own:1}"}, // an object result replaces it
        {"NUM_3", true, "{v:7}"},         // "prototype" not an object: Object.prototype
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.returns);
        ESObject *K = function(assembleFunction({"v"}, none, QStringLiteral("GETA 0\nTHIS\nPUTF v\n") + k.returns + "\nRET"));
        ESObject *proto = c()->mkobj(c()->objectPrototype, c()->objectClass);
        c()->put(K, g_prototypeString, k.objectPrototype ? num(1) : ESValue::fromObject(proto));
        const ESValue seven = num(7);
        ESObject *o = c()->construct(K, 1, &seven);
        EXPECT_EQ(show(c(), ESValue::fromObject(o)).toStdString(), k.expected);
        if (QLatin1String(k.returns) == QLatin1String("NUM_3")) {
            EXPECT_EQ(o->prototype, k.objectPrototype ? c()->objectPrototype : proto);
        }
        EXPECT_EQ(c()->stackDepth, 0);
    }
}

TEST_F(Calls, ArgumentsObject)
{
    // function (a) { var arguments; ... } whose code begins by storing its arguments value.
    ESObject *length = function(assembleFunction({"a"}, {"arguments"}, "PUTL 0\nGETL 0\nGETF length\nRET", false, true));
    EXPECT_EQ(call(length, {num(1), num(2), num(3)}).number, 3);
    EXPECT_EQ(call(length, {}).number, 0);
    EXPECT_EQ(c()->stackDepth, 0);
    ESObject *callee = function(assembleFunction({"a"}, {"arguments"}, "PUTLM 0\nGETLM 0\nGETF callee\nRET", true, true));
    EXPECT_EQ(call(callee, {}).object, callee);
    ESObject *second = function(assembleFunction(none, {"arguments"}, "PUTL 0\nGETL 0\nNUM_1\nGETX\nRET", false, true));
    EXPECT_EQ(call(second, {num(5), num(6)}).number, 6);
    EXPECT_EQ(c()->stackDepth, 0);
}

TEST_F(Calls, ThisOfNameCallsIsNeverAnActivationObject)
{
    // function outer() { function inner() { return this; } return inner(); } with inner found
    // by name in outer's activation.
    ESCode *inner = assembleFunction(none, none, "THIS\nRET");
    ESObject *outer = function(assembleFunction(none, {"inner"}, "CLOSURE 0\nPUTLM 0\nCALLW inner, 0\nRET", true, false, {inner}));
    inner->deref();
    EXPECT_EQ(call(outer, {}).object, c()->global);
}

TEST_F(Calls, TheStackBoundIsFatalAndNotCaught)
{
    QString pushes;
    for (int i = 0; i < 1024; ++i)
        pushes += QStringLiteral("NUM_1\n");
    // 1024 pushes fit exactly; the 1025th does not.
    EXPECT_EQ(evaluate(pushes + "RET").type, ESCompletion::Normal);
    try {
        evaluate(pushes + "NUM_2\nRET");
        ADD_FAILURE() << "no fatal error";
    } catch (const ESFatalError &e) {
        EXPECT_EQ(e.message, QStringLiteral("virtual machine stack too small"));
    }
    EXPECT_EQ(c()->stackDepth, 0);

    // Unbounded recursion ends the same way, and the context stays usable.
    ESCode *self = assembleFunction({"a"}, {"l"}, "GETA 0\nCALLW recurse, 1\nRET");
    c()->put(c()->global, n("recurse"), ESValue::fromObject(function(self)));
    EXPECT_THROW(evaluate("NUM_1\nCALLW recurse, 1\nRET"), ESFatalError);
    EXPECT_EQ(c()->stackDepth, 0);
    EXPECT_EQ(c()->frameArguments, nullptr);
    EXPECT_EQ(evaluate("NUM_2\nRET").value.number, 2);
}

namespace {

// Answers false at the poll numbered stopAt (counting from 1) and counts the polls.
class StoppingContext : public ESContext
{
public:
    bool carryOnExecuting() override { return ++polls != stopAt; }
    int polls = 0;
    int stopAt = 0;
};

} // namespace

TEST(ESStopPoll, AStopEndsEveryRunOfTheEvaluationWithTheStackBalanced)
{
    // A loop that calls a script function: k counts the calls made; "done" is set only when the
    // loop ends on its own.
    ESCode *body = assembleFunction({"a"}, {"l"}, "GETA 0\nNUM_1\nADD\nPUTL 0\nGETL 0\nRET");
    const QString loop = QStringLiteral("NUM_0\nPUTW k\nloop:\nGETW k\nCALLW step, 1\nPUTW k\nGETW k\nNUM 1000\nJLT loop\n"
                                        "TRUE\nPUTW done\nGETW k\nRET");
    for (int stopAt : {1, 2, 3}) {
        SCOPED_TRACE(stopAt);
        StoppingContext context;
        mkexec(nullptr, &context);
        body->ref();
        ESObject *step = context.mkobj(context.functionPrototype, context.mkclosure(body), nullptr, context.functionClass);
        body->deref();
        context.put(context.global, n("step"), ESValue::fromObject(step));
        context.stopAt = stopAt;
        context.accumulator = ESValue::fromNumber(-5);
        const ESCompletion done = context.evaluate([&] { return assemble(loop); });
        EXPECT_EQ(done.type, ESCompletion::Normal);
        EXPECT_EQ(context.stackDepth, 0);
        EXPECT_EQ(context.scopeChain, nullptr);
        EXPECT_EQ(context.frameArguments, nullptr);
        EXPECT_EQ(context.thisObject, context.global);
        EXPECT_EQ(context.accumulator.number, -5);
        EXPECT_EQ(context.get(context.global, n("done")).kind, ESValue::Undefined);
        const double k = context.ToNumber(context.get(context.global, n("k")));
        if (stopAt == 1)
            EXPECT_TRUE(std::isnan(k)); // stopped before the first instruction
        else
            EXPECT_GT(k, 0);
        // The next evaluation runs again from a fresh poll count.
        context.stopAt = -1;
        EXPECT_EQ(context.evaluate([&] { return assemble("NUM_3\nRET"); }).value.number, 3);
    }
    body->deref();
}

TEST(ESStopPoll, PollsEvery256Instructions)
{
    StoppingContext context;
    mkexec(nullptr, &context);
    context.stopAt = -1;
    QString text;
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("NUM_1\nDROP\n");
    context.evaluate([&] { return assemble(text + "UNDEFINED\nRET"); }); // 1202 instructions
    EXPECT_EQ(context.polls, 5);
}

// Built-in methods whose loops run over the whole length of a huge sparse array reach the stop
// poll, so a stop ends them (and the run) as it ends a loop of instructions.
TEST(ESStopPoll, LongBuiltinLoopsReachThePoll)
{
    const char *const calls[] = {
        "a.join()", "String(a)", "var t = a + ''", "a.reverse()", "a.shift()", "a.concat()", "a.slice(0)", "a.sort()",
        "a.sort(function (x, y) { return x - y; })",
        // The gaps of the sort of the longest arrays pass 2^32.
        "a.length = 4294967294; a.sort()", "a.length = 4294967293; a.sort()",
    };
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        StoppingContext context;
        mkexec(nullptr, &context);
        context.stopAt = 2; // the first poll comes before the first instruction
        const ESCompletion completion = context.eval(QStringLiteral("var a = [3, 1, 2]; a.length = 4294967295; ")
                                                     + QString::fromLatin1(call) + QStringLiteral("; after = 1;"));
        EXPECT_EQ(completion.type, ESCompletion::Normal);
        EXPECT_EQ(context.polls, 2);
        EXPECT_EQ(context.get(context.global, n("after")).kind, ESValue::Undefined);
    }
}

// A stop holds until the outermost evaluation ends and no longer: a host's later call of a
// script function (outside any evaluation) runs it, whichever way the stopped run was entered.
TEST(ESStopPoll, AStopIsClearedWhenTheEvaluationEnds)
{
    const struct
    {
        const char *name;
        std::function<void(StoppingContext &)> stoppedRun;
    } cases[] = {
        {"eval", [](StoppingContext &c) { c.eval(QStringLiteral("while (true) ;")); }},
        {"eval inside eval", [](StoppingContext &c) { c.eval(QStringLiteral("eval('while (true) ;'); after = 1;")); }},
        {"exec",
         [](StoppingContext &c) {
             ESCode *code = assemble(QStringLiteral("loop:\nJ loop"));
             c.exec(code);
             code->deref();
         }},
        {"host call",
         [](StoppingContext &c) {
             ESValue result;
             c.call(c.get(c.global, n("spin")).object, c.global, 0, nullptr, result);
         }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        StoppingContext context;
        mkexec(nullptr, &context);
        context.stopAt = -1;
        ASSERT_EQ(context.eval(QStringLiteral("function seven() { return 7; } function spin() { while (true) ; }")).type,
                  ESCompletion::Normal);
        context.polls = 0;
        context.stopAt = 2;
        row.stoppedRun(context);
        EXPECT_EQ(context.polls, 2);
        EXPECT_EQ(context.get(context.global, n("after")).kind, ESValue::Undefined);
        context.stopAt = -1;
        ESValue result;
        context.call(context.get(context.global, n("seven")).object, context.global, 0, nullptr, result);
        EXPECT_EQ(result.kind, ESValue::Number);
        EXPECT_EQ(result.number, 7);
    }
}

namespace {

// Records currentLine at every poll.
class LineRecordingContext : public ESContext
{
public:
    bool carryOnExecuting() override
    {
        lines.push_back(currentLine);
        return true;
    }
    std::vector<std::int32_t> lines;
};

} // namespace

TEST(ESStopPoll, ThePollSeesTheLineOfTheInstructionBeforeIt)
{
    // Groups of three instructions on lines 5, 6 and 7 (NEG taking the general path between
    // two that do not): the polls before instructions 256, 512, 768 and 1024 follow
    // instructions 255, 511, 767 and 1023, which lie on lines 5, 6, 7 and 5.
    LineRecordingContext context;
    mkexec(nullptr, &context);
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("@5\nNUM_1\n@6\nNEG\n@7\nDROP\n");
    context.currentLine = 99;
    const ESCompletion done = context.evaluate([&] { return assemble(text + "UNDEFINED\nRET"); });
    EXPECT_EQ(done.type, ESCompletion::Normal);
    ASSERT_EQ(context.lines.size(), 5u);
    EXPECT_EQ(std::vector<std::int32_t>(context.lines.begin() + 1, context.lines.end()),
              (std::vector<std::int32_t>{5, 6, 7, 5}));
}

TEST_F(Calls, AfterAnExceptionTheContextRunsOnWithItsGlobals)
{
    // Sets a global, enters a with block and a function call, and fails inside the host.
    ESCode *failing = assembleFunction({"a"}, {"l"}, "NUM_1\nPUTL 0\nCALLW hostFail, 0\nRET");
    c()->put(c()->global, n("failing"), ESValue::fromObject(function(failing)));
    c()->accumulator = num(42);
    const ESCompletion thrown =
        evaluate("NUM_4\nPUTW kept\nNEWOBJ\nWITH\nNUM_1\nNUM_2\nCALLW failing, 2\nENDWITH\nNUM_0\nPUTW kept\nUNDEFINED\nRET");
    ASSERT_EQ(thrown.type, ESCompletion::Throw);
    EXPECT_EQ(showError(c(), thrown.value), QStringLiteral("TypeError: line 1: host failure"));
    EXPECT_EQ(c()->stackDepth, 0);
    EXPECT_EQ(c()->scopeChain, nullptr);
    EXPECT_EQ(c()->thisObject, c()->global);
    EXPECT_EQ(c()->frameArguments, nullptr);
    EXPECT_EQ(c()->accumulator.number, 42);
    const ESCompletion next = evaluate("GETW kept\nCALLW hostScope, 0\nMKARRAY 2\nRET");
    EXPECT_EQ(next.type, ESCompletion::Normal);
    EXPECT_EQ(show(c(), next.value), QStringLiteral("[4,undefined]"));
}

TEST_F(Calls, ScriptErrorsCarryTheLineOfTheFailingInstruction)
{
    const ESCompletion r = evaluate("@3\nNUM_1\n@12\nCALLW notThere, 0\nRET");
    ASSERT_EQ(r.type, ESCompletion::Throw);
    EXPECT_EQ(showError(c(), r.value), QStringLiteral("TypeError: line 12: not a function object"));
}

TEST_F(Calls, ErrorsAfterACallReturnNameTheCallersLine)
{
    // valueOf runs on line 40; the failure that follows in the caller's instruction is on line 7.
    ESObject *valueOf = function(assembleFunction(none, none, "@40\nUNDEFINED\nRET"));
    // No prototype, so no Object.prototype.toString to fall back on.
    ESObject *o = c()->mkobj(nullptr, c()->objectClass);
    c()->put(o, n("valueOf"), ESValue::fromObject(valueOf));
    c()->put(c()->global, n("noDefault"), ESValue::fromObject(o));
    const ESCompletion r = evaluate("@7\nGETW noDefault\nPOS\nRET");
    ASSERT_EQ(r.type, ESCompletion::Throw);
    EXPECT_EQ(showError(c(), r.value), QStringLiteral("TypeError: line 7: type error: no default value"));
}

TEST_F(Calls, HostCodeCallsScriptFunctions)
{
    ESObject *add = function(assembleFunction({"a", "b"}, none, "GETA 0\nGETA 1\nADD\nRET"));
    c()->accumulator = num(11);
    EXPECT_EQ(call(add, {num(2), num(3)}).number, 5);
    EXPECT_EQ(c()->accumulator.number, 11);
    EXPECT_EQ(c()->stackDepth, 0);
    // A script exception leaves host code with the stack as it was.
    ESObject *fails = function(assembleFunction(none, {"l"}, "CALLW hostFail, 0\nRET"));
    EXPECT_THROW(call(fails, {num(1)}), ESException);
    EXPECT_EQ(c()->stackDepth, 0);
    EXPECT_EQ(c()->accumulator.number, 11);
}
