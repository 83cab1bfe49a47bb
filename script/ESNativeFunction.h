// The class of the built-in Function objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeFunction : public ESClass
{
public:
    ESNativeFunction() : ESClass("Function") {}
    // Defines the Function constructor and Function.prototype methods (run by mkexec).
    void install(ESContext *context);
};
