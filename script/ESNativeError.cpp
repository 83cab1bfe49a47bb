#include "script/ESNativeError.h"

#include "script/ESContext.h"
#include "script/ESString.h"

namespace {

ESString *nameString()
{
    static ESString *s = ESStringPool::intern(QStringLiteral("name"));
    return s;
}

ESString *messageString()
{
    static ESString *s = ESStringPool::intern(QStringLiteral("message"));
    return s;
}

} // namespace

void ESNativeError::install(ESContext *context)
{
    m_prototype = context->mkobj(context->objectPrototype, context->errorClass);
    context->valinstant(m_prototype, DontEnum | DontDelete, nameString(),
                        ESValue::fromString(ESStringPool::intern(QStringLiteral("Error"))));
    context->valinstant(m_prototype, DontEnum | DontDelete, messageString(),
                        ESValue::fromString(ESStringPool::intern(QString())));
    m_object = mkbiobj(context, Builtin("Error", "Error", 1, true, 0), m_prototype, this);
    installFunctions(context);
}

void ESNativeError::installFunctions(ESContext *context)
{
    (void)context;
}

void ESNativeError::installKind(ESContext *context, const char *kindName, ESObject *errorPrototype)
{
    m_prototype = context->mkobj(errorPrototype, this);
    context->valinstant(m_prototype, DontEnum | DontDelete, nameString(),
                        ESValue::fromString(ESStringPool::intern(QLatin1String(kindName))));
    m_object = mkbiobj(context, Builtin(kindName, "Error", 1, true, 0), m_prototype, this);
}

ESObject *ESNativeError::makeError(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    // The kind's prototype is the constructor's "prototype" link made by installKind: the
    // function object's class is the kind class, whose m_prototype it is.
    auto *kind = static_cast<ESNativeError *>(function->esClass);
    ESObject *error = context->mkobj(kind->m_prototype, context->errorClass);
    if (argc >= 1 && args[0].kind != ESValue::Undefined)
        context->put(error, messageString(), args[0]);
    return error;
}

ESObject *ESNativeError::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != 0)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    return makeError(context, function, argc, args);
}

void ESNativeError::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    if (function->builtinId != 0) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }
    args[0] = ESValue::fromObject(makeError(context, function, argc, args));
}

#define ES_ERROR_KIND_INSTALL(Cls)                                                     \
    void Cls::install(ESContext *context)                                              \
    {                                                                                  \
        installKind(context, kindName, context->errorClass->prototype());              \
    }

ES_ERROR_KIND_INSTALL(ESNativeEvalError)
ES_ERROR_KIND_INSTALL(ESNativeRangeError)
ES_ERROR_KIND_INSTALL(ESNativeReferenceError)
ES_ERROR_KIND_INSTALL(ESNativeSyntaxError)
ES_ERROR_KIND_INSTALL(ESNativeTypeError)
