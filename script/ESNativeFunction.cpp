#include "script/ESNativeFunction.h"

#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESString.h"

void ESNativeFunction::install(ESContext *context)
{
    mkbiobj(context, Builtin("Function", "Function", 1, true, Constructor), context->functionPrototype, this);
    biinst(context, context->functionPrototype, Builtin("toString", "Function.prototype.toString", 0, false, ToString),
           context->functionPrototype, this, DontEnum);
    context->valinstant(context->functionPrototype, ReadOnly | DontEnum | DontDelete, g_lengthString,
                        ESValue::fromNumber(1));
}

ESObject *ESNativeFunction::makeFunction(ESContext *context, int argc, const ESValue *args)
{
    QString parameters;
    for (int i = 0; i + 1 < argc; ++i) {
        if (!parameters.isEmpty())
            parameters += QLatin1Char(',');
        parameters += context->toString(args[i]);
    }
    // No argument at all compiles the body text "undefined".
    const QString body = context->toString(argc > 0 ? args[argc - 1] : ESValue());
    ESCompiler compiler(context);
    return compiler.parseFunction(parameters, body);
}

void ESNativeFunction::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Constructor:
        args[0] = ESValue::fromObject(makeFunction(context, argc, args));
        return;
    case ToString:
        args[0] = ESValue::fromString(ESStringPool::intern(QStringLiteral("<<function>>")));
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeFunction::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    return makeFunction(context, argc, args);
}
