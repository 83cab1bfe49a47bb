// mkexec's environment, the host-call protocol, built-in function objects, attributes of the
// engine's own built-ins, error objects, script exceptions and the object conversions.
#include "ESAssemblerSupport.h"
#include "TestHostSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <memory>

using namespace estest;

namespace {

ESString *n(const char *text)
{
    return ESStringPool::intern(QLatin1String(text));
}

class HostBinding : public ::testing::Test
{
protected:
    HostBinding() { host.installAll(c()); }
    ESContext *c() { return holder.context; }
    ESObject *global(const char *name) { return c()->get(c()->global, n(name)).object; }
    ESObject *plain() { return c()->mkobj(c()->objectPrototype, c()->objectClass); }

    // Runs code that raises a script exception and returns "<name>: <message>".
    template<typename F>
    QString thrown(F f)
    {
        try {
            f();
        } catch (const ESException &e) {
            return showError(c(), e.value);
        }
        return QStringLiteral("(nothing thrown)");
    }

    // The names a for-in over the value visits, in order.
    QStringList forIn(const ESValue &v)
    {
        ESCode *code = assemble(QStringLiteral("GETW subject\nENUM\nloop:\nDUP\nNEXT body\nRET\nbody:\n"
                                               "STR ;\nADD\nGETW seen\nADD\nPUTW seen\nJ loop"));
        defineGlobal(c(), QStringLiteral("subject"), v, DontEnum);
        defineGlobal(c(), QStringLiteral("seen"), ESValue::fromString(n("")), DontEnum);
        c()->exec(code);
        code->deref();
        QString seen = c()->toString(c()->get(c()->global, n("seen")));
        QStringList names = seen.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        std::reverse(names.begin(), names.end());
        return names;
    }

    ContextHolder holder;
    TestHost host;
};

class NoConstruct : public ESClass
{
public:
    NoConstruct() : ESClass("NoConstruct") {}
};

} // namespace

TEST_F(HostBinding, MkexecBuildsThePrototypeGraph)
{
    ESContext *cx = c();
    EXPECT_EQ(cx->objectPrototype->prototype, nullptr);
    for (ESObject *p : {cx->functionPrototype, cx->arrayPrototype, cx->stringPrototype, cx->numberPrototype,
                        cx->booleanPrototype, cx->datePrototype, cx->global})
        EXPECT_EQ(p->prototype, cx->objectPrototype);
    EXPECT_EQ(cx->thisObject, cx->global);
    EXPECT_EQ(cx->global->esClass, cx->globalClass);
    EXPECT_EQ(cx->arrayPrototype->esClass, cx->arrayClass);
    EXPECT_EQ(cx->datePrototype->esClass, cx->dateClass);
    EXPECT_EQ(cx->stackLimit, 1024);
    EXPECT_EQ(cx->stackDepth, 0);
    EXPECT_EQ(cx->scopeChain, nullptr);
    EXPECT_EQ(cx->toString(ESValue::fromObject(cx->global)), QStringLiteral("[object global]"));
    EXPECT_EQ(cx->toString(cx->functionPrototype->value), QStringLiteral("Function.prototype"));
    // The Function class defines "length" 1 read-only first, so the later put of 0 leaves it.
    EXPECT_EQ(cx->get(cx->functionPrototype, g_lengthString).number, 1);
    // The function prototype is a function without code: calling it gives undefined.
    ESValue result = ESValue::fromNumber(1);
    cx->call(cx->functionPrototype, cx->global, 0, nullptr, result);
    EXPECT_EQ(result.kind, ESValue::Undefined);
    // The error constructors and their prototypes.
    ESObject *typeError = global("TypeError");
    ASSERT_NE(typeError, nullptr);
    EXPECT_EQ(cx->get(typeError, g_prototypeString).object, cx->typeErrorClass->prototype());
    EXPECT_EQ(cx->typeErrorClass->prototype()->prototype, cx->errorClass->prototype());
    EXPECT_EQ(cx->errorClass->prototype()->prototype, cx->objectPrototype);
    EXPECT_EQ(cx->get(typeError, g_lengthString).number, 1);
    EXPECT_EQ(cx->toString(typeError->value), QStringLiteral("Error"));
}

TEST_F(HostBinding, HostMethodsSeeTheCallersCountAndPaddedSlots)
{
    ESObject *slotsMethod = global("hostSlots");
    const ESValue argValues[3] = {ESValue::fromNumber(1), ESValue::fromNumber(2), ESValue::fromNumber(3)};
    struct Case
    {
        int argc;
        const char *slot0;
        const char *slot1;
    } cases[] = {{0, "undefined", "undefined"}, {1, "1", "undefined"}, {3, "1", "2"}};
    for (const Case &k : cases) {
        ESValue result;
        const int depth = c()->stackDepth;
        c()->call(slotsMethod, c()->global, k.argc, argValues, result);
        EXPECT_EQ(c()->stackDepth, depth);
        EXPECT_EQ(host.lastArgc, k.argc);
        EXPECT_EQ(show(c(), host.lastSlots[0]).toStdString(), k.slot0);
        EXPECT_EQ(show(c(), host.lastSlots[1]).toStdString(), k.slot1);
    }
    // A 0-argument method that stores nothing gives undefined, also when called with none.
    ESValue result = ESValue::fromNumber(9);
    c()->call(global("hostSilent"), c()->global, 0, nullptr, result);
    EXPECT_EQ(result.kind, ESValue::Undefined);
    // biarg answers undefined at and beyond the count.
    EXPECT_EQ(biarg(2, argValues, 1).number, 2);
    EXPECT_EQ(biarg(2, argValues, 2).kind, ESValue::Undefined);
    EXPECT_EQ(biarg(2, argValues, -1).kind, ESValue::Undefined);
}

TEST_F(HostBinding, BadSignaturesAndFailedConstruction)
{
    c()->currentLine = 4;
    EXPECT_EQ(thrown([&] {
                  ESValue r;
                  c()->call(global("hostUnknown"), c()->global, 0, nullptr, r);
              }),
              QStringLiteral("Error: line 4: bad signature in builtin call"));
    EXPECT_EQ(thrown([&] { c()->construct(global("hostUnknown"), 0, nullptr); }),
              QStringLiteral("Error: line 4: bad signature in builtin construct"));

    // An error constructor given a foreign id.
    ESObject *foreign = c()->mkobj(c()->functionPrototype, c()->mkclosure(nullptr), nullptr, c()->rangeErrorClass);
    foreign->builtinId = 3;
    EXPECT_EQ(thrown([&] { c()->construct(foreign, 0, nullptr); }),
              QStringLiteral("Error: line 4: bad signature in builtin construct"));
    EXPECT_EQ(thrown([&] {
                  ESValue r;
                  c()->call(foreign, c()->global, 0, nullptr, r);
              }),
              QStringLiteral("Error: line 4: bad signature in builtin call"));

    // A class that constructs nothing.
    NoConstruct none;
    ESObject *maker = mkbiobj(c(), Builtin("NoMaker", "NoMaker", 0, true, 0), plain(), &none);
    EXPECT_EQ(thrown([&] { c()->construct(maker, 0, nullptr); }),
              QStringLiteral("Error: line 4: NoMaker failed to generate an object"));

    // Calling something that is not a function from host code.
    EXPECT_EQ(thrown([&] {
                  ESValue r;
                  c()->call(plain(), c()->global, 0, nullptr, r);
              }),
              QStringLiteral("TypeError: line 4: can only call function objects"));
    EXPECT_EQ(c()->stackDepth, 0);
}

TEST_F(HostBinding, BuiltinFunctionObjects)
{
    ESObject *add = global("hostAdd");
    EXPECT_EQ(c()->get(add, g_lengthString).number, 2);
    EXPECT_FALSE(c()->hasOwnProperty(add, n("help")));
    EXPECT_EQ(add->builtinId, TestHost::Add);
    EXPECT_EQ(add->prototype, c()->functionPrototype);
    EXPECT_EQ(add->constructClosure, nullptr);
    EXPECT_EQ(c()->toString(add->value), QStringLiteral("hostAdd"));
    ESObject *unknown = global("hostUnknown");
    EXPECT_EQ(c()->toString(c()->get(unknown, n("help"))), QStringLiteral("<p>Unknown.</p>"));
    // Host methods stay plain properties: they are enumerable.
    EXPECT_TRUE(c()->propertyIsEnumerable(c()->global, n("hostAdd")));

    ESObject *maker = global("HostMaker");
    ESObject *proto = c()->get(maker, g_prototypeString).object;
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(c()->get(proto, g_constructorString).object, maker);
    EXPECT_EQ(maker->constructClosure, maker->callClosure);

    // The default installScriptObject defines a plain object under the class name, DontEnum.
    ESObject *object = global("TestHost");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->esClass, c()->objectClass);
    EXPECT_EQ(object->prototype, c()->objectPrototype);
    EXPECT_FALSE(c()->propertyIsEnumerable(c()->global, n("TestHost")));
}

// The engine's own built-ins and the links it makes are DontEnum, as in ES3; a for-in sees only
// what scripts made.
TEST_F(HostBinding, ForInSkipsTheEnginesOwnProperties)
{
    ESObject *o = plain();
    c()->put(o, n("a"), ESValue::fromNumber(1));
    EXPECT_EQ(forIn(ESValue::fromObject(o)), QStringList{QStringLiteral("a")});

    // Own names b and a, one deleted, inherited enumerable names once each; the order is the
    // pool's (by index), whatever the order of creation.
    ESObject *proto = plain();
    c()->put(proto, n("forInInherited"), ESValue::fromNumber(1));
    c()->put(proto, n("forInB"), ESValue::fromNumber(1)); // shadowed below, listed once
    c()->valinstant(proto, DontEnum, n("forInHidden"), ESValue::fromNumber(1));
    ESObject *child = c()->mkobj(proto, c()->objectClass);
    ESString *deleted = n("forInDeleted");
    ESString *a = n("forInA");
    c()->put(child, n("forInB"), ESValue::fromNumber(2));
    c()->put(child, a, ESValue::fromNumber(3));
    c()->put(child, deleted, ESValue::fromNumber(4));
    c()->deleteProperty(child, deleted);
    QStringList expected{QStringLiteral("forInInherited"), QStringLiteral("forInB"), QStringLiteral("forInA")};
    std::sort(expected.begin(), expected.end(), [](const QString &x, const QString &y) {
        return ESStringPool::intern(x)->index < ESStringPool::intern(y)->index;
    });
    EXPECT_EQ(forIn(ESValue::fromObject(child)), expected);

    // Constructors on the global object, the error prototypes' name and message.
    const QStringList globals = forIn(ESValue::fromObject(c()->global));
    for (const char *builtin : {"Error", "TypeError", "RangeError", "NaN", "undefined", "Infinity", "TestHost"})
        EXPECT_FALSE(globals.contains(QLatin1String(builtin))) << builtin;
    EXPECT_TRUE(globals.contains(QStringLiteral("hostAdd"))); // host methods stay enumerable
    EXPECT_EQ(forIn(ESValue::fromObject(c()->typeErrorClass->prototype())), QStringList());

    // A closure's length, prototype and constructor links.
    ESCode *f = assembleFunction({QStringLiteral("a")}, {}, QStringLiteral("RETU"));
    ESCode *top = assemble(QStringLiteral("CLOSURE 0\nRET"), {f});
    f->deref();
    const ESValue function = c()->exec(top);
    top->deref();
    EXPECT_EQ(forIn(function), QStringList());
    EXPECT_EQ(forIn(c()->get(function.object, g_prototypeString)), QStringList());

    // An array's own length is DontEnum and DontDelete.
    const ESValue items[2] = {ESValue::fromNumber(1), ESValue::fromNumber(2)};
    ESObject *array = c()->newArray(2, items);
    EXPECT_EQ(forIn(ESValue::fromObject(array)), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_FALSE(c()->deleteProperty(array, g_lengthString));
}

TEST_F(HostBinding, AttributedPropertiesSeenByScripts)
{
    // DontEnum: skipped by for-in, read and written normally; ReadOnly: an assignment keeps it.
    ESObject *g = c()->global;
    c()->valinstant(g, DontEnum, n("quiet"), ESValue::fromNumber(1));
    c()->valinstant(g, ReadOnly, n("fixedValue"), ESValue::fromNumber(2));
    ESCode *code = assemble(QStringLiteral("NUM_3\nPUTW quiet\nNUM_4\nPUTW fixedValue\nGETW quiet\nGETW fixedValue\nADD\nRET"));
    EXPECT_EQ(c()->exec(code).number, 5);
    code->deref();
    EXPECT_FALSE(forIn(ESValue::fromObject(g)).contains(QStringLiteral("quiet")));
    EXPECT_TRUE(forIn(ESValue::fromObject(g)).contains(QStringLiteral("fixedValue")));
}

TEST_F(HostBinding, ErrorObjects)
{
    ESObject *error = global("Error");
    ESObject *typeError = global("TypeError");
    ESString *message = n("message");
    struct Case
    {
        const char *what;
        int argc;
        ESValue argument;
        const char *message;
        bool own;
    } cases[] = {
        {"text", 1, ESValue::fromString(n("x")), "'x'", true},
        {"none", 0, ESValue(), "''", false},
        {"undefined", 1, ESValue(), "''", false},
        {"number", 1, ESValue::fromNumber(5), "5", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ESObject *e = c()->construct(error, k.argc, &k.argument);
        EXPECT_EQ(c()->hasOwnProperty(e, message), k.own);
        EXPECT_EQ(show(c(), c()->get(e, message)).toStdString(), k.message);
        EXPECT_TRUE(c()->iserrorobj(e));
    }
    ESObject *t = c()->construct(typeError, 0, nullptr);
    EXPECT_EQ(c()->toString(c()->get(t, n("name"))), QStringLiteral("TypeError"));
    EXPECT_EQ(t->prototype->prototype, c()->errorClass->prototype());
    EXPECT_TRUE(c()->iserrorobj(t));
    EXPECT_TRUE(c()->isPrototypeOf(c()->errorClass->prototype(), ESValue::fromObject(t)));

    // Calling a constructor without new gives an error object too.
    ESValue argument = ESValue::fromString(n("y")), result;
    c()->call(global("RangeError"), c()->global, 1, &argument, result);
    ASSERT_EQ(result.kind, ESValue::Object);
    EXPECT_EQ(showError(c(), result), QStringLiteral("RangeError: y"));

    // The engine's exceptions carry "line N: ".
    c()->currentLine = 12;
    EXPECT_EQ(thrown([&] { c()->throwException(c()->syntaxErrorClass->object(), QStringLiteral("text")); }),
              QStringLiteral("SyntaxError: line 12: text"));
}

TEST_F(HostBinding, ObjectConversions)
{
    ESObject *hostSilent = global("hostSilent");
    ESObject *hostX = global("hostX");
    ESObject *hostFive = global("hostFive");
    // valueOf answers undefined, so even with a number hint toString's "x" is taken.
    ESObject *o = plain();
    c()->put(o, n("valueOf"), ESValue::fromObject(hostSilent));
    c()->put(o, n("toString"), ESValue::fromObject(hostX));
    ESValue v = ESValue::fromObject(o);
    c()->hardToPrimitive(v, HintNumber);
    EXPECT_EQ(show(c(), v), QStringLiteral("'x'"));
    EXPECT_EQ(c()->toString(ESValue::fromObject(o)), QStringLiteral("x"));
    EXPECT_TRUE(std::isnan(c()->ToNumber(ESValue::fromObject(o))));

    // A Date without hint asks toString first; other objects valueOf.
    ESObject *date = c()->mkobj(c()->datePrototype, c()->dateClass);
    c()->put(date, n("valueOf"), ESValue::fromObject(hostFive));
    c()->put(date, n("toString"), ESValue::fromObject(hostX));
    ESObject *other = c()->mkobj(c()->objectPrototype, c()->objectClass);
    c()->put(other, n("valueOf"), ESValue::fromObject(hostFive));
    c()->put(other, n("toString"), ESValue::fromObject(hostX));
    EXPECT_EQ(show(c(), c()->ToPrimitive(ESValue::fromObject(date), HintNone)), QStringLiteral("'x'"));
    EXPECT_EQ(show(c(), c()->ToPrimitive(ESValue::fromObject(other), HintNone)), QStringLiteral("5"));
    EXPECT_EQ(show(c(), c()->ToPrimitive(ESValue::fromObject(other), HintString)), QStringLiteral("'x'"));

    const int depth = c()->stackDepth;
    c()->accumulator = ESValue::fromNumber(77);
    // Without a prototype there is neither Object.prototype.valueOf nor toString.
    EXPECT_EQ(thrown([&] { c()->ToNumber(ESValue::fromObject(c()->mkobj(nullptr, c()->objectClass))); }),
              QStringLiteral("TypeError: line 0: type error: no default value"));
    EXPECT_EQ(c()->stackDepth, depth);
    c()->ToNumber(ESValue::fromObject(other));
    EXPECT_EQ(c()->accumulator.number, 77); // the accumulator survives the method call
    EXPECT_EQ(c()->stackDepth, depth);

    EXPECT_EQ(thrown([&] { c()->ToObject(ESValue()); }),
              QStringLiteral("TypeError: line 0: can't convert undefined to an object"));
    EXPECT_EQ(thrown([&] { c()->ToObject(g_null); }), QStringLiteral("TypeError: line 0: can't convert null to an object"));

    // Wrappers: ToObject interns a text; coerceToObj keeps it; coerceToVal unwraps.
    ESValue text = c()->mktext(QStringLiteral("abc"));
    ESValue wrapped = c()->ToObject(text);
    EXPECT_TRUE(c()->isstrobj(wrapped.object));
    EXPECT_EQ(wrapped.object->value.kind, ESValue::String);
    EXPECT_EQ(wrapped.object->prototype, c()->stringPrototype);
    EXPECT_EQ(c()->CoerceToObj(text).object->value.kind, ESValue::Text);
    EXPECT_TRUE(c()->isboolobj(c()->ToObject(g_true).object));
    EXPECT_TRUE(c()->isnumobj(c()->ToObject(ESValue::fromNumber(1)).object));
    EXPECT_EQ(show(c(), c()->CoerceToVal(wrapped)), QStringLiteral("'abc'"));
    EXPECT_EQ(c()->CoerceToVal(ESValue::fromObject(o)).object, o);

    // newObject: undefined and null make a plain object, primitives a wrapper, objects themselves.
    ESObject *fresh = c()->newObject(nullptr, 0, nullptr);
    EXPECT_EQ(fresh->esClass, c()->objectClass);
    EXPECT_EQ(c()->newObject(nullptr, 1, &g_null)->esClass, c()->objectClass);
    const ESValue five = ESValue::fromNumber(5);
    EXPECT_TRUE(c()->isnumobj(c()->newObject(nullptr, 1, &five)));
    const ESValue self = ESValue::fromObject(o);
    EXPECT_EQ(c()->newObject(nullptr, 1, &self), o);

    // isPrototypeOf starts at the value's prototype.
    EXPECT_FALSE(c()->isPrototypeOf(o, ESValue::fromObject(o)));
    EXPECT_TRUE(c()->isPrototypeOf(c()->objectPrototype, ESValue::fromObject(o)));
    EXPECT_FALSE(c()->isPrototypeOf(c()->objectPrototype, ESValue::fromNumber(1)));
}

TEST_F(HostBinding, NativeArrays)
{
    int count = -1;
    const ESValue empty = c()->fromByteArray(nullptr, 0);
    EXPECT_EQ(c()->toByteArray(empty, count), nullptr);
    EXPECT_EQ(count, 0);

    const ESValue items[3] = {ESValue::fromNumber(1), ESValue::fromNumber(256), ESValue::fromNumber(-1)};
    const ESValue array = ESValue::fromObject(c()->newArray(3, items));
    std::unique_ptr<std::uint8_t[]> bytes(c()->toByteArray(array, count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 255);
    std::unique_ptr<std::uint16_t[]> halves(c()->toUint16Array(array, count));
    EXPECT_EQ(halves[2], 65535);
    std::unique_ptr<std::uint32_t[]> words(c()->toUint32Array(array, count));
    EXPECT_EQ(words[1], 256u);
    EXPECT_EQ(words[2], 4294967295u);

    const std::uint32_t native[2] = {4294967295u, 7};
    const ESValue back = c()->fromUint32Array(native, 2);
    EXPECT_EQ(show(c(), back), QStringLiteral("[4294967295,7]"));
    const std::uint16_t shorts[1] = {65535};
    EXPECT_EQ(show(c(), c()->fromUint16Array(shorts, 1)), QStringLiteral("[65535]"));

    EXPECT_EQ(thrown([&] { c()->toByteArray(ESValue::fromString(n("abc")), count); }),
              QStringLiteral("Error: line 0: array argument expected"));
}

TEST_F(HostBinding, ArrayLengthRules)
{
    const ESValue items[3] = {ESValue::fromNumber(1), ESValue::fromNumber(2), ESValue::fromNumber(3)};
    ESObject *a = c()->newArray(3, items);
    c()->put(a, ESStringPool::number(std::int32_t(9)), ESValue::fromNumber(10));
    EXPECT_EQ(c()->get(a, g_lengthString).number, 10);
    c()->put(a, n("notIndex"), ESValue::fromNumber(1));
    c()->put(a, n("05"), ESValue::fromNumber(1));
    EXPECT_EQ(c()->get(a, g_lengthString).number, 10);
    // Shrinking deletes only the index properties at or above the new length.
    c()->put(a, g_lengthString, ESValue::fromNumber(2));
    EXPECT_EQ(show(c(), ESValue::fromObject(a)), QStringLiteral("[1,2]"));
    EXPECT_FALSE(c()->hasOwnProperty(a, ESStringPool::number(std::int32_t(9))));
    EXPECT_TRUE(c()->hasOwnProperty(a, n("notIndex")));
    EXPECT_TRUE(c()->hasOwnProperty(a, n("05")));
    // A shrink from a huge length costs only the existing elements.
    c()->put(a, g_lengthString, ESValue::fromNumber(4294967295.0));
    c()->put(a, g_lengthString, ESValue::fromNumber(1));
    EXPECT_EQ(show(c(), ESValue::fromObject(a)), QStringLiteral("[1]"));
}

TEST_F(HostBinding, ValuesOfNoKindAreFatal)
{
    ESValue bad;
    bad.kind = ESValue::NoHint;
    struct Case
    {
        const char *message;
        std::function<void()> run;
    } cases[] = {
        {"bad type in toBoolean", [&] { c()->toBoolean(bad); }},
        {"bad type in toNumber", [&] { c()->ToNumber(bad); }},
        {"unknown type in toString", [&] { c()->toString(bad); }},
        {"unknown type in toObject", [&] { c()->ToObject(bad); }},
        {"unknown type in Object constructor", [&] { c()->newObject(nullptr, 1, &bad); }},
        {"bad type in identical", [&] { c()->identical(bad, ESValue()); }},
        {"bad type in identical", [&] { c()->identical(ESValue(), bad); }},
    };
    for (const Case &k : cases) {
        try {
            k.run();
            ADD_FAILURE() << "no error for " << k.message;
        } catch (const ESFatalError &e) {
            EXPECT_EQ(e.message.toStdString(), k.message);
        }
    }
}

namespace {

// C++ exceptions that are not the engine's end the evaluation with a script error, and the
// context stays usable.
TEST_F(HostBinding, ForeignExceptionsBecomeScriptErrors)
{
    const struct
    {
        const char *source;
        const char *error;
    } cases[] = {
        {"hostOutOfMemory()", "Error: line 1: out of memory"},
        {"var a = 1;\nhostForeign()", "Error: line 2: internal error: foreign"},
        // A script's own handler does not see it: the evaluation ends.
        {"var r = 'not run'; try { hostOutOfMemory(); } catch (e) { r = 'caught'; } r", "Error: line 1: out of memory"},
        {"function f() { return hostOutOfMemory(); }\n[1, 2].sort(f)", "Error: line 2: out of memory"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.source);
        const std::int32_t depth = c()->stackDepth;
        const ESCompletion completion = c()->eval(QString::fromLatin1(row.source));
        ASSERT_EQ(completion.type, ESCompletion::Throw);
        EXPECT_EQ(showError(c(), completion.value), QString::fromLatin1(row.error));
        EXPECT_EQ(c()->stackDepth, depth);
        EXPECT_EQ(c()->toString(c()->eval(QStringLiteral("6 * 7")).value), QStringLiteral("42"));
    }
}

} // namespace
