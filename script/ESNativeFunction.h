// The class of the built-in Function objects: the Function constructor and
// Function.prototype.toString. Script functions are called through the context's call mechanism.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeFunction : public ESClass
{
public:
    enum Id { Constructor = 0, ToString = 1 };

    ESNativeFunction() : ESClass("Function") {}
    // Defines the Function constructor and Function.prototype.toString (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

private:
    // Compiles the arguments (parameters..., body) into a new function object; compile errors
    // leave as the compiler raises them.
    static ESObject *makeFunction(ESContext *context, int argc, const ESValue *args);
};
