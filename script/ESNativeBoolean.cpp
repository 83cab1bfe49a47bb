#include "script/ESNativeBoolean.h"

#include "script/ESContext.h"

void ESNativeBoolean::install(ESContext *context)
{
    (void)context;
}
