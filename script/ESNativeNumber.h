// The class of the built-in Number objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeNumber : public ESClass
{
public:
    ESNativeNumber() : ESClass("Number") {}
    // Defines the Number constructor, its constants and Number.prototype methods (run by mkexec).
    void install(ESContext *context);
};
