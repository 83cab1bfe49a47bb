#include "script/ESNativeGlobal.h"

#include "script/ESContext.h"
#include "script/ESString.h"

void ESNativeGlobal::install(ESContext *context)
{
    ESObject *g = context->global;
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("NaN")), ESValue::fromNumber(NaN));
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("Infinity")),
                        ESValue::fromNumber(Infinity));
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("undefined")), g_undefined);
}
