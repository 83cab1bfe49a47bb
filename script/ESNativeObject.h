// The class of the built-in Object objects: the Object constructor and Object.prototype methods.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeObject : public ESClass
{
public:
    // Dispatch ids of the rows (1 is unused).
    enum Id { Constructor = 0, ToString = 2, ToLocaleString = 3, ValueOf = 4, HasOwnProperty = 5,
              IsPrototypeOf = 6, PropertyIsEnumerable = 7 };

    ESNativeObject() : ESClass("Object") {}
    // Defines the Object constructor and Object.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
};
