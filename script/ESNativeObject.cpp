#include "script/ESNativeObject.h"

#include "script/ESContext.h"
#include "script/ESString.h"

void ESNativeObject::install(ESContext *context)
{
    mkbiobj(context, Builtin("Object", "Object", 1, true, Constructor), context->objectPrototype, this);
    const Builtin rows[] = {
        {"toString", "Object.prototype.toString", 0, false, ToString},
        {"toLocaleString", "Object.prototype.toLocaleString", 0, false, ToLocaleString},
        {"valueOf", "Object.prototype.valueOf", 0, false, ValueOf},
        {"hasOwnProperty", "Object.prototype.hasOwnProperty", 1, false, HasOwnProperty},
        {"isPrototypeOf", "Object.prototype.isPrototypeOf", 1, false, IsPrototypeOf},
        {"propertyIsEnumerable", "Object.prototype.propertyIsEnumerable", 1, false, PropertyIsEnumerable},
    };
    for (const Builtin &row : rows)
        biinst(context, context->objectPrototype, row, context->functionPrototype, this, DontEnum);
}

void ESNativeObject::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    // A method taken out of its object and called plainly may get no this object.
    ESObject *self = thisObject ? thisObject : context->global;
    switch (function->builtinId) {
    case Constructor:
        if (args[0].isUndefined() || args[0].isNull())
            args[0] = ESValue::fromObject(context->newObject(function, 0, nullptr));
        else
            args[0] = context->ToObject(args[0]);
        return;
    case ToString:
    case ToLocaleString: {
        const char *name = self->esClass ? self->esClass->className() : "Object";
        args[0] = ESValue::fromString(
            ESStringPool::intern(QStringLiteral("[object ") + QLatin1String(name) + QLatin1Char(']')));
        return;
    }
    case ValueOf:
        args[0] = context->CoerceToVal(ESValue::fromObject(self));
        return;
    case HasOwnProperty:
        args[0] = ESContext::boolean(context->hasOwnProperty(self, context->toEString(args[0])));
        return;
    case IsPrototypeOf:
        args[0] = ESContext::boolean(context->isPrototypeOf(self, args[0]));
        return;
    case PropertyIsEnumerable:
        args[0] = ESContext::boolean(context->propertyIsEnumerable(self, context->toEString(args[0])));
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeObject::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    return context->newObject(function, argc, args);
}
