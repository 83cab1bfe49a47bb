#include "script/ESNativeMath.h"

#include "script/ESContext.h"

void ESNativeMath::install(ESContext *context)
{
    (void)context;
}
