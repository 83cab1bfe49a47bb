// The class of the built-in String objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeString : public ESClass
{
public:
    ESNativeString() : ESClass("String") {}
    // Defines the String constructor and String.prototype methods (run by mkexec).
    void install(ESContext *context);
};
