#include "script/ESNativeBoolean.h"

#include "script/ESContext.h"
#include "script/ESString.h"

void ESNativeBoolean::install(ESContext *context)
{
    ESObject *prototype = context->booleanPrototype;
    prototype->value = g_false;
    mkbiobj(context, Builtin("Boolean", "Boolean", 1, true, Constructor), prototype, this);
    biinst(context, prototype, Builtin("toString", "Boolean.prototype.toString", 0, false, ToString),
           context->functionPrototype, this, DontEnum);
    biinst(context, prototype, Builtin("valueOf", "Boolean.prototype.valueOf", 0, false, ValueOf),
           context->functionPrototype, this, DontEnum);
    context->valinstant(prototype, ReadOnly | DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(1));
}

void ESNativeBoolean::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Constructor:
        args[0] = ESContext::boolean(context->toBoolean(args[0]));
        return;
    case ToString:
        if (!context->isboolobj(thisObject))
            context->throwTypeError(QStringLiteral("Boolean.prototype.toString called on non-Boolean object"));
        args[0] = ESValue::fromString(context->toBoolean(thisObject->value) ? g_trueString : g_falseString);
        return;
    case ValueOf:
        if (!context->isboolobj(thisObject))
            context->throwTypeError(QStringLiteral("Boolean.prototype.valueOf called on non-Boolean object"));
        args[0] = thisObject->value;
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeBoolean::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    context->call(function, nullptr, argc, args, result);
    return context->CoerceToObj(result).object;
}
