// The class of the built-in Boolean objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeBoolean : public ESClass
{
public:
    ESNativeBoolean() : ESClass("Boolean") {}
    // Defines the Boolean constructor and Boolean.prototype methods (run by mkexec).
    void install(ESContext *context);
};
