#include "script/ESNativeMath.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

void ESNativeMath::install(ESContext *context)
{
    // A plain object of the Object class; only the functions belong to this class.
    ESObject *math = installScriptObject(context);
    const Builtin rows[] = {
        {"abs", "Math.abs", 1, false, Abs},       {"acos", "Math.acos", 1, false, Acos},
        {"asin", "Math.asin", 1, false, Asin},    {"atan", "Math.atan", 1, false, Atan},
        {"atan2", "Math.atan2", 2, false, Atan2}, {"ceil", "Math.ceil", 1, false, Ceil},
        {"cos", "Math.cos", 1, false, Cos},       {"exp", "Math.exp", 1, false, Exp},
        {"floor", "Math.floor", 1, false, Floor}, {"log", "Math.log", 1, false, Log},
        {"max", "Math.max", 0, false, Max},       {"min", "Math.min", 0, false, Min},
        {"pow", "Math.pow", 2, false, Pow},       {"random", "Math.random", 0, false, Random},
        {"round", "Math.round", 1, false, Round}, {"sin", "Math.sin", 1, false, Sin},
        {"sqrt", "Math.sqrt", 1, false, Sqrt},    {"tan", "Math.tan", 1, false, Tan},
    };
    for (const Builtin &row : rows)
        biinst(context, math, row, context->functionPrototype, this, DontEnum);
    const struct {
        const char *name;
        double value;
    } constants[] = {
        {"E", 2.718281828459045},
        {"LN10", std::log(10.0)},
        {"LN2", std::log(2.0)},
        {"LOG2E", 1 / std::log(2.0)},
        {"LOG10E", 1 / std::log(10.0)},
        {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476},
        {"SQRT2", 1.4142135623730951},
    };
    for (const auto &c : constants)
        context->valinstant(math, ReadOnly | DontEnum | DontDelete, ESStringPool::intern(QLatin1String(c.name)),
                            ESValue::fromNumber(c.value));
}

double ESNativeMath::max(double a, double b)
{
    if (a > b)
        return a;
    if (a < b)
        return b;
    if (a != b)
        return NaN;
    if (a == 0 && std::signbit(a) && !std::signbit(b))
        return b;
    return a;
}

double ESNativeMath::min(double a, double b)
{
    if (b > a)
        return a;
    if (b < a)
        return b;
    if (a != b)
        return NaN;
    if (a == 0 && !std::signbit(a) && std::signbit(b))
        return b;
    return a;
}

double ESNativeMath::random()
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | std::uint64_t(std::rand() & 0xff);
    // The top 53 bits as a binary fraction: exactly representable, below 1.
    return double(bits >> 11) * 0x1p-53;
}

void ESNativeMath::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    const int id = function->builtinId;
    if (id == Max || id == Min) {
        double result = id == Max ? -Infinity : Infinity;
        for (int i = 0; i < argc; ++i) {
            const double v = context->ToNumber(args[i]);
            if (std::isnan(v)) {
                result = NaN; // the remaining arguments are not converted
                break;
            }
            result = id == Max ? max(result, v) : min(result, v);
        }
        args[0] = ESValue::fromNumber(result);
        return;
    }
    if (id == Random) {
        args[0] = ESValue::fromNumber(random());
        return;
    }
    if (id < Abs || id > Tan) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }
    const double x = context->ToNumber(args[0]);
    double r;
    switch (id) {
    case Abs:
        r = x < 0 ? -x : x == 0 ? 0.0 : x;
        break;
    case Acos: r = std::acos(x); break;
    case Asin: r = std::asin(x); break;
    case Atan: r = std::atan(x); break;
    case Atan2: r = std::atan2(x, context->ToNumber(args[1])); break;
    case Ceil: r = std::ceil(x); break;
    case Cos: r = std::cos(x); break;
    case Exp: r = std::exp(x); break;
    case Floor: r = std::floor(x); break;
    case Log: r = std::log(x); break;
    case Pow: r = std::pow(x, context->ToNumber(args[1])); break;
    case Round:
        if (x == 0)
            r = x;
        else if (x >= -0.5 && x < 0)
            r = -0.0;
        else
            r = std::floor(x + 0.5);
        break;
    case Sin: r = std::sin(x); break;
    case Sqrt: r = std::sqrt(x); break;
    default: r = std::tan(x); break;
    }
    args[0] = ESValue::fromNumber(r);
}

ESObject *ESNativeMath::construct(ESContext *context, ESObject *, int, ESValue *)
{
    context->throwError(QStringLiteral("bad signature in builtin construct"));
}
