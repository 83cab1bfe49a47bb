/*
 * Adds a native Echo method to the script object the base class installs, then picks out calls to
 * it by builtin id and leaves the rest to the base class.
 */
#include "loader/WScriptESClass.h"

#include "script/ESContext.h"
#include "script/ESObject.h"
#include "script/ESValue.h"

#include <cstdio>

ESObject *WScriptESClass::installScriptObject(ESContext *context)
{
    ESObject *object = ESClass::installScriptObject(context);
    biinst(context, object, Builtin("Echo", "WScript.prototype.Echo", 1, false, Echo), context->functionPrototype,
           this);
    return object;
}

void WScriptESClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    if (function->builtinId != Echo) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }
    // A number is converted first, so Echo(1.5) prints 1.5; without an argument nothing is
    // printed.
    const QString text = argc > 0 ? context->toString(args[0]) : QString();
    std::printf("%s", text.toLocal8Bit().constData());
    // The text carries no line end, so a line-buffered stdout could hold it back without this
    // flush.
    std::fflush(stdout);
    args[0] = ESValue();
}
