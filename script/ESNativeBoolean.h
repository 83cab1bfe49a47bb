// The class of the built-in Boolean objects.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeBoolean : public ESClass
{
public:
    enum Id { Constructor = 0, ToString = 1, ValueOf = 2 };

    ESNativeBoolean() : ESClass("Boolean") {}
    // Defines the Boolean constructor and Boolean.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // Calls the constructor as a function and wraps the result.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
};
