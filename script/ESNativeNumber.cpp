#include "script/ESNativeNumber.h"

#include "expr/NumberText.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <cmath>
#include <limits>

void ESNativeNumber::install(ESContext *context)
{
    ESObject *prototype = context->numberPrototype;
    prototype->value = ESValue::fromNumber(0);
    ESObject *constructor = mkbiobj(context, Builtin("Number", "Number", 1, true, Constructor), prototype, this);
    const Builtin rows[] = {
        {"toString", "Number.prototype.toString", 1, false, ToString},
        {"toFixed", "Number.prototype.toFixed", 1, false, ToFixed},
        {"valueOf", "Number.prototype.valueOf", 0, false, ValueOf},
    };
    for (const Builtin &row : rows)
        biinst(context, prototype, row, context->functionPrototype, this, DontEnum);
    const struct {
        const char *name;
        double value;
    } constants[] = {
        {"MAX_VALUE", std::numeric_limits<double>::max()},
        {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
        {"NaN", NaN},
        {"NEGATIVE_INFINITY", -Infinity},
        {"POSITIVE_INFINITY", Infinity},
    };
    for (const auto &c : constants)
        context->valinstant(constructor, ReadOnly | DontEnum | DontDelete, ESStringPool::intern(QLatin1String(c.name)),
                            ESValue::fromNumber(c.value));
}

QString ESNativeNumber::toFixed(double value, int digits)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Fixed notation throughout, large values written out in full; the field width of 40 only
    // pads, and the padding is trimmed.
    char format[16];
    std::snprintf(format, sizeof format, "%%40.%df", digits);
    return QString::fromLatin1(toStringFromDouble(value, format)).trimmed();
}

void ESNativeNumber::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Constructor:
        args[0] = ESValue::fromNumber(argc == 0 ? 0.0 : context->ToNumber(args[0]));
        return;
    case ToString: {
        if (!context->isnumobj(thisObject))
            context->throwTypeError(QStringLiteral("Number.prototype.toString called on non-Number object"));
        std::int32_t radix = context->toInt32(args[0]);
        if (radix == 0)
            radix = 10;
        if (radix < 2 || radix > 36)
            context->throwException(context->rangeErrorClass->object(),
                                    QStringLiteral("toString() radix must be between 2 and 36"));
        const double value = context->ToNumber(thisObject->value);
        // The conversion writes digits of a magnitude; the sign is put in front here so that a
        // negative value in another radix is not shown as its two's complement.
        QString text = value < 0 && radix != 10 ? QStringLiteral("-") + context->toString(ESValue::fromNumber(-value), radix)
                                                : context->toString(ESValue::fromNumber(value), radix);
        args[0] = context->mktext(text);
        return;
    }
    case ToFixed: {
        double digits = args[0].isUndefined() ? 0.0 : context->ToNumber(args[0]);
        if (digits < 0 || digits > 20)
            context->throwException(context->rangeErrorClass->object(), QStringLiteral("fraction digits should 0 through 20"));
        // A NaN count passes the range test and means no decimals, as ToInteger gives it.
        if (std::isnan(digits))
            digits = 0;
        const double value = context->ToNumber(thisObject ? thisObject->value : ESValue());
        args[0] = context->mktext(toFixed(value, int(digits)));
        return;
    }
    case ValueOf:
        if (!context->isnumobj(thisObject))
            context->throwTypeError(QStringLiteral("Number.prototype.valueOf called on non-Number object"));
        args[0] = thisObject->value;
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeNumber::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    context->call(function, nullptr, argc, args, result);
    return context->CoerceToObj(result).object;
}
