// The class of the Math functions; the Math object itself is a plain object.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeMath : public ESClass
{
public:
    // Dispatch ids of the rows (0 is unused).
    enum Id { Abs = 1, Acos, Asin, Atan, Atan2, Ceil, Cos, Exp, Floor, Log, Max, Min, Pow, Random, Round, Sin, Sqrt, Tan };

    ESNativeMath() : ESClass("Math") {}
    // Defines the Math object with its functions and constants (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // Math functions are no constructors.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // The pairwise rules of max and min: NaN when unordered; of two zeros, max prefers +0 and
    // min -0.
    static double max(double a, double b);
    static double min(double a, double b);
    // A number in [0, 1) made of the low bytes of eight successive rand() values.
    static double random();
};
