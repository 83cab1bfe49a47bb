// The class of the built-in Object objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeObject : public ESClass
{
public:
    ESNativeObject() : ESClass("Object") {}
    // Defines the Object constructor and Object.prototype methods (run by mkexec).
    void install(ESContext *context);
};
