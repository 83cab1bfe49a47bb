#include "script/BuiltinScript.h"

#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/ScriptConsole.h"

#include <vector>

ESObject *BuiltinScript::install(ESContext *context, int argc, const char *const *argv)
{
    ESObject *object = context->mkobj(context->objectPrototype, context->objectClass);
    for (const char *name : {"Script", "WScript"})
        context->valinstant(context->global, DontEnum, ESStringPool::intern(QLatin1String(name)),
                            ESValue::fromObject(object));
    biinst(context, object,
           Builtin("Echo", "Script.prototype.Echo", 0, false, Echo,
                   "<b>WScript.Echo(s)</b> echos string <i>s</i> to the output terminal."),
           context->functionPrototype, this);
    std::vector<ESValue> values;
    for (int i = 0; i < argc; ++i)
        values.push_back(ESValue::fromString(ESStringPool::intern(QString::fromLatin1(argv[i]))));
    m_arguments = context->newArray(argc, values.data());
    context->put(object, ESStringPool::intern(QStringLiteral("Arguments")), ESValue::fromObject(m_arguments));
    return object;
}

void BuiltinScript::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    (void)thisObject;
    if (function->builtinId != Echo)
        context->throwError(QStringLiteral("bad signature in BuiltinScript::call"));
    const QString text = context->toString(biarg(argc, args, 0));
    if (scriptConsole)
        scriptConsole->append(text);
    args[0] = ESValue();
}
