/*
 * Gives the engine tests native functions that expose the call protocol from the inside.
 * installAll registers each function with an id and this object as its class; a script call then
 * arrives in call, which picks the behaviour by that id, and new arrives in construct. Results
 * travel back through args[0], and hostSlots also leaves what it saw in the object's fields.
 */
#include "TestHostSupport.h"

#include "script/ESString.h"

#include <new>
#include <stdexcept>

namespace estest {

namespace {

ESString *name(const char *text)
{
    return ESStringPool::intern(QLatin1String(text));
}

} // namespace

// The functions are installed with this as their class, so the TestHost must outlive the context.
void TestHost::installAll(ESContext *context)
{
    ESObject *g = context->global;
    ESObject *fp = context->functionPrototype;
    biinst(context, g, Builtin("hostAdd", "hostAdd", 2, false, Add), fp, this);
    biinst(context, g, Builtin("hostArgc", "hostArgc", 2, false, Argc), fp, this);
    biinst(context, g, Builtin("hostThis", "hostThis", 0, false, This), fp, this);
    biinst(context, g, Builtin("hostFive", "hostFive", 0, false, Five), fp, this);
    biinst(context, g, Builtin("hostSlots", "hostSlots", 2, false, Slots), fp, this);
    biinst(context, g, Builtin("hostSilent", "hostSilent", 0, false, Silent), fp, this);
    biinst(context, g, Builtin("hostX", "hostX", 0, false, X), fp, this);
    biinst(context, g, Builtin("hostFrame", "hostFrame", 0, false, Frame), fp, this);
    biinst(context, g, Builtin("hostScope", "hostScope", 0, false, Scope), fp, this);
    biinst(context, g, Builtin("hostFail", "hostFail", 0, false, Fail), fp, this);
    biinst(context, g, Builtin("hostOutOfMemory", "hostOutOfMemory", 0, false, OutOfMemory), fp, this);
    biinst(context, g, Builtin("hostForeign", "hostForeign", 0, false, Foreign), fp, this);
    // Id 42 has no case in call, so calling hostUnknown ends in the default branch and the base
    // class.
    biinst(context, g, Builtin("hostUnknown", "hostUnknown", 1, false, Unknown, "<p>Unknown.</p>"), fp, this);
    ESObject *makerPrototype = context->mkobj(context->objectPrototype, context->objectClass);
    // Maker is handled by construct alone; a plain call HostMaker() finds no case in call and also
    // goes to the base class.
    mkbiobj(context, Builtin("HostMaker", "HostMaker", 1, true, Maker), makerPrototype, this);

    ESObject *object = installScriptObject(context);
    // Shares the id Add with hostAdd, so the method and the global function run the same code.
    biinst(context, object, Builtin("add", "TestHost.prototype.add", 2, false, Add), fp, this);
    context->put(object, name("tag"), ESValue::fromString(name("H")));
    context->put(object, name("count"), ESValue::fromNumber(1));
    // Unlike the two plain puts above, this one needs an attribute, which valinstant takes.
    context->valinstant(object, DontDelete, name("fixed"), ESValue::fromNumber(7));
}

void TestHost::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    // The result replaces args[0], so that slot must exist even when argc is 0, as for hostFive().
    // Add and Slots touch two slots whatever argc says and rely on the caller to provide the two
    // they are declared with.
    switch (function->builtinId) {
    case Add:
        args[0] = ESValue::fromNumber(context->ToNumber(args[0]) + context->ToNumber(args[1]));
        return;
    case Argc:
        args[0] = ESValue::fromNumber(argc);
        return;
    case This:
        args[0] = ESValue::fromObject(thisObject);
        return;
    case Five:
        args[0] = ESValue::fromNumber(5);
        return;
    // Writes no result: args[0] stays as it came in, as it does for Silent, so a test can see what
    // the engine makes of that.
    case Slots:
        lastArgc = argc;
        lastSlots.assign(args, args + 2);
        return;
    case Silent:
        return;
    case Frame:
        args[0] = ESValue::fromNumber(context->frameCount);
        return;
    case Scope:
        args[0] = context->scopeChain ? context->scopeChain->value : ESValue();
        return;
    case Fail:
        // This call must not return, since the next case would throw bad_alloc instead.
        context->throwTypeError(QStringLiteral("host failure"));
    case OutOfMemory:
        // This and the next case throw C++ exceptions that are not script errors, to exercise how
        // the engine treats them.
        throw std::bad_alloc();
    case Foreign:
        throw std::runtime_error("foreign");
    case X:
        args[0] = ESValue::fromString(name("x"));
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *TestHost::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    (void)args;
    if (function->builtinId != Maker)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    ESObject *o = context->mkobj(context->objectPrototype, context->objectClass);
    // Records how many arguments new was given: new HostMaker(1, 2) yields an object whose made is
    // 2.
    context->put(o, name("made"), ESValue::fromNumber(argc));
    return o;
}

} // namespace estest
