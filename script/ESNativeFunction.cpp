#include "script/ESNativeFunction.h"

#include "script/ESContext.h"

void ESNativeFunction::install(ESContext *context)
{
    (void)context;
}
