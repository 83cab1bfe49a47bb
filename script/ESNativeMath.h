// The class of the built-in Math objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeMath : public ESClass
{
public:
    ESNativeMath() : ESClass("Math") {}
    // Defines the Math object (run by mkexec).
    void install(ESContext *context);
};
