#include "script/ESNativeObject.h"

#include "script/ESContext.h"

void ESNativeObject::install(ESContext *context)
{
    (void)context;
}
