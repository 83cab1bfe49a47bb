// Calls, construction, closures, activations and script exceptions.
#include "script/ESContext.h"

#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESCode.h"
#include "script/ESNativeError.h"
#include "script/ESNativeFunction.h"
#include "script/ESNativeObject.h"
#include "script/ESString.h"

#include <algorithm>

namespace {

// Restores the caller's frame registers and stack depth however a call ends.
struct FrameGuard
{
    ESContext *context;
    ESObject *thisObject;
    ESValue *frameArguments;
    std::int32_t frameCount;
    ESObject *scopeChain;
    ESObject **activationSlot;
    ESObject *activation;
    std::int32_t depth;
    std::int32_t line;

    ~FrameGuard()
    {
        // A later error in the caller then names the caller's line, not the last line run in the
        // called function.
        context->currentLine = line;
        context->thisObject = thisObject;
        context->frameArguments = frameArguments;
        context->frameCount = frameCount;
        context->scopeChain = scopeChain;
        *activationSlot = activation;
        context->stackDepth = depth;
    }
};

} // namespace

void ESContext::extendStack()
{
    // Stack exhaustion leaves as ESFatalError, a different type from the ESException that carries
    // script errors.
    throw ESFatalError(QStringLiteral("virtual machine stack too small"));
}

void ESContext::throwException(ESObject *constructor, const QString &text)
{
    const QString message = QStringLiteral("line %1: ").arg(currentLine) + text;
    if (!constructor)
        throw ESFatalError(message);
    ESValue argument = mktext(message);
    ESObject *error = construct(constructor, 1, &argument);
    throw ESException(ESValue::fromObject(error));
}

void ESContext::throwTypeError(const QString &text)
{
    throwException(typeErrorClass ? typeErrorClass->object() : nullptr, text);
}

void ESContext::throwError(const QString &text)
{
    throwException(errorClass ? errorClass->object() : nullptr, text);
}

// Calls a function whose n arguments are the top stack entries, and leaves the result in
// accumulator and the stack at base. Example: at depth 12 with n = 2, base is 10. Three parameters
// and two stack locals make missing 1 and need 3, so slots 10 to 12 hold the parameters, 13 and 14
// the locals, and the depth is 10 again on return.
void ESContext::call(ESObject *function, ESObject *callThis, int n)
{
    const std::int32_t base = stackDepth - n; // the depth once the arguments are gone
    ESClosure *closure = function ? function->callClosure : nullptr;
    if (!closure) {
        // The arguments are dropped before throwing, so whoever catches the error finds the stack
        // balanced.
        stackDepth = base;
        throwTypeError(QStringLiteral("can only call function objects"));
    }
    const int callerCount = n;
    const bool builtin = function->builtinId >= 0;
    // Surplus arguments stay on the stack: with n above the parameter count this is 0.
    const int missing = std::max(0, closure->parameterCount - n);
    int need = missing;
    if (builtin) {
        need += (n + missing == 0) ? 1 : 0; // a slot for the result
    } else if (closure->code) {
        // Locals of a function with an activation object live in that object and take no stack.
        if (!closure->code->needsActivation)
            need += closure->code->localCount;
        if (closure->code->needsArguments)
            need += 1;
    }
    // One check covers the pushes made here and in callScript before the code runs, which are not
    // tested one by one.
    if (stackDepth + need > stackLimit) {
        stackDepth = base;
        extendStack();
    }
    for (int i = 0; i < missing; ++i)
        stack[stackDepth++] = ESValue();
    n += missing;

    if (builtin) {
        if (n == 0)
            stack[stackDepth++] = ESValue(); // reserved, so nested calls cannot overwrite it
        ESValue *args = stack + base;
        try {
            if (!function->esClass)
                throwError(QStringLiteral("bad signature in builtin call"));
            // Host code gets the caller's own count, so it can tell a passed undefined from a
            // padded one, while slots up to the parameter count are readable either way.
            function->esClass->call(this, function, callThis, callerCount, args);
        } catch (...) {
            stackDepth = base;
            throw;
        }
        // The result is taken from the first slot, so a built-in that writes nothing there returns
        // its first argument.
        accumulator = stack[base];
        stackDepth = base;
        return;
    }
    // A closure without code acts as an empty function and yields undefined.
    if (!closure->code) {
        stackDepth = base;
        accumulator = ESValue();
        return;
    }
    callScript(function, closure, callThis, n, callerCount, base);
}

void ESContext::callScript(ESObject *function, ESClosure *closure, ESObject *callThis, int n, int callerCount,
                           std::int32_t base)
{
    ESCode *code = closure->code;
    // Must be built before the registers below are changed, since it copies the caller's values.
    // It is given base as the depth, not the current one.
    FrameGuard guard{this,         thisObject,   frameArguments, frameCount, scopeChain,
                     &m_activation, m_activation, base,           currentLine};
    frameCount = n;
    frameArguments = stack + base;
    scopeChain = closure->scope;
    // Cleared so that the tests below see this call's activation object and not the caller's.
    m_activation = nullptr;

    const int p = closure->parameterCount;
    const int m = code->localCount;
    auto variable = [code](int i) -> const ESProperty * {
        return i >= 0 && std::size_t(i) < code->variables.size() ? &code->variables[std::size_t(i)] : nullptr;
    };
    if (code->needsActivation) {
        // Slots hold the n arguments first and then the m locals, while code->variables lists the
        // p parameters and then the locals. With two parameters, three arguments and one local,
        // slots 0 and 1 get the parameters' names, slot 2 has no name, and slot 3 is the local
        // described by variables[2].
        ESObject *activation = mkobj(nullptr, activationClass);
        activation->properties.keepSlots(); // compiled code names them
        activation->properties.reserve(n + m);
        countSlots(std::size_t(n + m), sizeof(ESProperty));
        for (int i = 0; i < n; ++i) {
            const ESProperty *v = i < p ? variable(i) : nullptr;
            if (v)
                activation->properties.append(v->name, v->attributes, frameArguments[i]);
            else
                activation->properties.append(nullptr, DontEnum, frameArguments[i]);
        }
        for (int k = 0; k < m; ++k) {
            const ESProperty *v = variable(p + k);
            activation->properties.append(v ? v->name : nullptr, v ? v->attributes : 0, ESValue());
        }
        // A scope chain link is a cell: value holds the activation object and prototype leads to
        // the enclosing scope.
        ESObject *cell = mkobj();
        cell->prototype = scopeChain;
        cell->value = ESValue::fromObject(activation);
        scopeChain = cell;
        m_activation = activation;
    } else {
        for (int k = 0; k < m; ++k)
            stack[stackDepth++] = ESValue();
    }
    // Declared after the frame guard: the arguments object takes the parameters' values
    // before the frame is released.
    struct Detach {
        ESArguments *arguments;
        ESObject *object = nullptr;
        ~Detach()
        {
            if (object)
                arguments->detach(object);
        }
    } detach{argumentsClass};
    if (code->needsArguments) {
        // The code begins by storing the accumulator into its arguments variable and popping.
        stack[stackDepth++] = accumulator;
        ESObject *arguments = mkarguments(function, callerCount, frameArguments);
        // Only indexes that were passed and also have a parameter are shared: with two parameters,
        // one argument shares index 0, and three arguments share 0 and 1 while index 2 stays the
        // object's own.
        argumentsClass->share(arguments, m_activation, frameArguments, std::min(callerCount, p));
        if (!m_activation)
            detach.object = arguments;
        accumulator = ESValue::fromObject(arguments);
    }
    thisObject = callThis;
    estmt(code);
    // The guard restores the caller's registers and removes the arguments, the locals and the
    // value the code left below its result; the result stays in the accumulator.
}

// The values are copied into the object's own entries under their index names, and indexes that
// are not shared afterwards live on these copies.
ESObject *ESContext::mkarguments(ESObject *function, int count, const ESValue *args)
{
    ESObject *arguments = mkobj(objectPrototype, argumentsClass);
    valinstant(arguments, DontEnum, g_calleeString, ESValue::fromObject(function));
    valinstant(arguments, DontEnum, g_lengthString, ESValue::fromNumber(count));
    for (int i = 0; i < count; ++i)
        valinstant(arguments, DontEnum, ESStringPool::number(std::int32_t(i)), args[i]);
    return arguments;
}

// Entry for host code, with the arguments in C++ memory. accumulator and the stack depth are as
// before on return and on a throw, and result is written only on success.
void ESContext::call(ESObject *function, ESObject *callThis, int n, const ESValue *args, ESValue &result)
{
    if (stackDepth + n + 1 > stackLimit)
        extendStack();
    const ESValue saved = accumulator;
    const std::int32_t depth = stackDepth;
    // Only the outermost call resets the stop flag and the poll counter; a nested call leaves them
    // as the run around it has them.
    if (m_evalDepth++ == 0) {
        m_stopped = false;
        m_pollCounter = 0;
    }
    struct Leave
    {
        ESContext *context;
        ~Leave()
        {
            if (--context->m_evalDepth == 0)
                context->m_stopped = false;
        }
    } leave{this};
    // This slot is the extra one in the limit check. It lies below the arguments, so the inner
    // call ends one above depth and the depth is set back here.
    stack[stackDepth++] = accumulator;
    for (int i = 0; i < n; ++i)
        stack[stackDepth++] = args[i];
    try {
        call(function, callThis, n);
    } catch (...) {
        stackDepth = depth;
        accumulator = saved;
        throw;
    }
    result = accumulator;
    accumulator = saved;
    stackDepth = depth;
}

ESObject *ESContext::construct(ESObject *constructor, int n, const ESValue *args)
{
    if (constructor->builtinId >= 0) {
        // Host constructors may read every slot up to their declared count and write args[0].
        const int declared = constructor->constructClosure ? constructor->constructClosure->parameterCount : 0;
        // There is at least one slot, as args[0] may be written. With n = 0 and two declared
        // parameters there are two undefined slots, but the constructor still receives n as the
        // count.
        std::vector<ESValue> argumentSlots(std::size_t(std::max({n, declared, 1})));
        std::copy(args, args + n, argumentSlots.begin());
        const RootedValues rooted(this, argumentSlots.data(), argumentSlots.size());
        ESObject *object = constructor->esClass
                               ? constructor->esClass->construct(this, constructor, n, argumentSlots.data())
                               : nullptr;
        if (!object)
            throwError(toString(constructor->value) + QStringLiteral(" failed to generate an object"));
        return object;
    }
    // Read at each construction, so assigning a new prototype affects later objects. A value that
    // is not an object gives way to objectPrototype.
    const ESValue prototype = get(constructor, g_prototypeString);
    ESObject *object = mkobj(prototype.kind == ESValue::Object ? prototype.object : objectPrototype, objectClass);
    if (stackDepth + n + 1 > stackLimit)
        extendStack();
    ESValue result;
    call(constructor, object, n, args, result);
    // An object returned by the constructor replaces the new one; any other result is ignored.
    return result.kind == ESValue::Object ? result.object : object;
}

ESObject *ESContext::mkfunction(ESCode *code)
{
    ESClosure *closure = mkclosure(code);
    // The same closure is passed twice, for calling and for construction, so the function works
    // with and without new.
    ESObject *function = mkobj(functionPrototype, closure, closure, functionClass);
    // The links are DontEnum, and "length" also ReadOnly and DontDelete, as ES3 gives them.
    valinstant(function, ReadOnly | DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(code->parameterCount));
    ESObject *prototype = newObject(nullptr, 0, nullptr);
    valinstant(function, DontEnum, g_prototypeString, ESValue::fromObject(prototype));
    // Closes the loop between the two objects, so an object made with new finds its function as
    // constructor through the prototype.
    valinstant(prototype, DontEnum, g_constructorString, ESValue::fromObject(function));
    return function;
}
