/*
 * Supplies the default behaviour of script object classes and turns descriptive rows into callable
 * function objects. Property reads and writes go to the context's ordinary lookups, while the
 * other hooks answer with fixed defaults. biinst builds one function object from a row and stores
 * it on a target; mkbiobj uses it to put a constructor on the global object and ties that to its
 * prototype object. A class's global object has to exist before methods are stored on it, so
 * installScriptObject comes before the biinst calls.
 */
#include "script/ESClass.h"

#include "script/ESContext.h"
#include "script/ESNativeObject.h"
#include "script/ESString.h"

ESValue ESClass::get(ESContext *, ESObject *object, ESString *name)
{
    return ESContext::getProperty(object, name);
}

void ESClass::put(ESContext *context, ESObject *object, ESString *name, const ESValue &value)
{
    context->putProperty(object, name, value);
}

bool ESClass::canPut(ESContext *, ESObject *, ESString *)
{
    return false;
}

bool ESClass::hasProperty(ESContext *, ESObject *, ESString *)
{
    return false;
}

bool ESClass::deleteProperty(ESContext *, ESObject *, ESString *)
{
    return false;
}

void ESClass::defaultValue(ESContext *, ESObject *, int, ESValue &out)
{
    out = g_undefined;
}

void ESClass::call(ESContext *context, ESObject *, ESObject *, int, ESValue *)
{
    context->throwError(QStringLiteral("bad signature in builtin call"));
}

ESObject *ESClass::construct(ESContext *, ESObject *, int, ESValue *)
{
    return nullptr;
}

ESObject *ESClass::installScriptObject(ESContext *context)
{
    ESObject *object = context->mkobj(context->objectPrototype, context->objectClass);
    context->valinstant(context->global, DontEnum, ESStringPool::intern(QLatin1String(m_name)),
                        ESValue::fromObject(object));
    return object;
}

// Both names are read as Latin-1 here, while the help text is decoded as UTF-8 when biinst stores
// it.
Builtin::Builtin(const char *name, const char *helpName, std::int32_t argumentCount, bool flag,
                 std::int32_t id, const char *help)
    : Builtin(QLatin1String(name), QLatin1String(helpName), argumentCount, flag, id, help)
{
}

// The help pointer is kept as given, so its characters must outlive the row.
Builtin::Builtin(const QString &name, const QString &helpName, std::int32_t argumentCount, bool flag,
                 std::int32_t id, const char *help)
    : name(ESStringPool::intern(name)),
      helpName(ESStringPool::intern(helpName)),
      argumentCount(argumentCount),
      flag(flag),
      id(id),
      help(help)
{
}

ESObject *biinst(ESContext *context, ESObject *target, const Builtin &row, ESObject *prototype,
                 ESClass *esClass, std::int32_t attributes)
{
    // The closure has no code object: a call reaches the class, which dispatches on builtinId.
    ESClosure *closure = context->mkclosure(nullptr);
    closure->parameterCount = row.argumentCount;
    closure->scope = nullptr;
    ESObject *function = context->mkobj(prototype, closure, nullptr, esClass);
    function->value = ESValue::fromString(row.helpName);
    function->builtinId = row.id;
    // The engine's own built-ins are DontEnum throughout, as ES3 gives them; host methods keep
    // plain properties.
    const std::int32_t lengthAttributes = attributes ? (ReadOnly | DontEnum | DontDelete) : 0;
    context->valinstant(function, lengthAttributes, g_lengthString ? g_lengthString : ESStringPool::intern(QStringLiteral("length")),
                        ESValue::fromNumber(row.argumentCount));
    context->valinstant(target, attributes, row.name, ESValue::fromObject(function));
    if (row.help) {
        context->valinstant(function, attributes, ESStringPool::intern(QStringLiteral("help")),
                            ESValue::fromString(ESStringPool::intern(QString::fromUtf8(row.help))));
    }
    return function;
}

ESObject *mkbiobj(ESContext *context, const Builtin &row, ESObject *prototypeObject, ESClass *esClass)
{
    ESObject *function = biinst(context, context->global, row, context->functionPrototype, esClass, DontEnum);
    // Call and construct closure are one shared object, so a change made through either shows in
    // both.
    function->constructClosure = function->callClosure;
    context->valinstant(function, DontEnum, g_prototypeString, ESValue::fromObject(prototypeObject));
    context->valinstant(prototypeObject, DontEnum, g_constructorString, ESValue::fromObject(function));
    return function;
}
