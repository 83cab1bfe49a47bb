/*
 * Adds the native functions Delay and SetError to a script object and carries out their calls.
 * Both are registered with this object, and call picks the action by the function's builtinId,
 * leaving other ids to ESClass.
 */
#include "script/gui/OmbrelScriptObject.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "script/ESContext.h"

ESObject *OmbrelScriptObject::installScriptObject(ESContext *context)
{
    ESObject *object = ESClass::installScriptObject(context);
    biinst(context, object, Builtin("Delay", "Ombrel.prototype.Delay", 1, false, Delay), context->functionPrototype,
           this);
    biinst(context, object, Builtin("SetError", "Ombrel.prototype.SetError", 1, false, SetError),
           context->functionPrototype, this);
    context->globalClass->addToLoadPath(QTx::rootDirectory());
    return object;
}

bool OmbrelScriptObject::delay(ESContext *, quint32 milliseconds)
{
    QTx::sleep(milliseconds);
    return false;
}

void OmbrelScriptObject::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Delay:
        // A missing argument means a delay of 0. Only a true result enters the loop, and the delay
        // above returns false.
        if (delay(context, argc > 0 ? context->toUint32(args[0]) : 0)) {
            // The engine asks its stop check only every 256 polls: make it ask now.
            for (int i = 0; i < 256 && !context->pollStop(); ++i) {
            }
        }
        return;
    case SetError:
        // The exception leaves call as C++ control flow, with the script's argument as its
        // message.
        throw HException(context->toString(args[0]));
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}
