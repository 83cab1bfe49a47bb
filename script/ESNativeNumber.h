// The class of the built-in Number objects and the Number constants.
#pragma once

#include "script/ESClass.h"

#include <QString>

class ESContext;

class ESNativeNumber : public ESClass
{
public:
    // Dispatch ids of the rows (1 is unused).
    enum Id { Constructor = 0, ToString = 2, ToFixed = 3, ValueOf = 4 };

    ESNativeNumber() : ESClass("Number") {}
    // Defines the Number constructor, its constants and Number.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // Calls the constructor as a function and wraps the result.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // Fixed notation with digits (0 to 20) decimals, as printf "%.*f" in the C locale; NaN and
    // the infinities give their number texts.
    static QString toFixed(double value, int digits);
};
