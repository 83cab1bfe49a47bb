// The class of the built-in Date objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeDate : public ESClass
{
public:
    ESNativeDate() : ESClass("Date") {}
    // Defines the Date constructor and Date.prototype methods (run by mkexec).
    void install(ESContext *context);
};
