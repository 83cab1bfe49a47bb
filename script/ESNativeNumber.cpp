#include "script/ESNativeNumber.h"

#include "script/ESContext.h"

void ESNativeNumber::install(ESContext *context)
{
    (void)context;
}
