#include "script/ESNativeDate.h"

#include "script/ESContext.h"

void ESNativeDate::install(ESContext *context)
{
    (void)context;
}
