#include "script/ESNativeString.h"

#include "script/ESContext.h"

void ESNativeString::install(ESContext *context)
{
    (void)context;
}
