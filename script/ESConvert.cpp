// Type conversions, strict identity and the kind predicates.
#include "script/ESContext.h"

#include "expr/NumberText.h"
#include "script/ESClass.h"
#include "script/ESNativeArray.h"
#include "script/ESNativeBoolean.h"
#include "script/ESNativeDate.h"
#include "script/ESNativeError.h"
#include "script/ESNativeNumber.h"
#include "script/ESNativeObject.h"
#include "script/ESNativeString.h"
#include "script/ESString.h"

#include <cmath>

namespace {

[[noreturn]] void badType(const char *text)
{
    throw ESFatalError(QLatin1String(text));
}

// A decimal floating-point number making up the whole text: optional sign, digits with an
// optional fraction (at least one digit in all), optional exponent.
bool isDecimalLiteral(const QString &s)
{
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

double stringToNumber(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return NaN;
    if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X"))) {
        // The rest must be hexadecimal digits of a value that fits 32 bits.
        if (s.size() == 2)
            return NaN;
        std::uint64_t value = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const QChar c = s[i];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - '0';
            else if (c >= u'a' && c <= u'f')
                d = c.unicode() - 'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c.unicode() - 'A' + 10;
            else
                return NaN;
            value = value * 16 + std::uint64_t(d);
            if (value > 0xffffffffULL)
                return NaN;
        }
        return double(value);
    }
    if (!isDecimalLiteral(s))
        return NaN;
    // Read in the C locale whatever the process locale is.
    return fromStringToDouble(s.toLatin1().constData());
}

QString numberToString(double d, int radix)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (d == 0)
        return QStringLiteral("0");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    constexpr double Two63 = 9223372036854775808.0;
    if (d == std::floor(d) && std::fabs(d) < Two63) {
        const auto i = static_cast<std::int64_t>(d);
        if (radix == 10)
            return QLatin1String(toStringFromint64(i, 10));
        return QLatin1String(toStringFromuint64(static_cast<std::uint64_t>(i), radix));
    }
    // Fractions (and integers beyond 64 bits) as printf "%g" in the C locale.
    return QLatin1String(toStringFromDouble(d, "%g"));
}

double toIntegerValue(double d)
{
    if (std::isnan(d))
        return 0;
    if (d == 0 || std::isinf(d))
        return d;
    return d < 0 ? -std::floor(-d) : std::floor(d);
}

std::uint32_t toUint32Value(double d)
{
    // Below 2^53 the whole part is an exact 64-bit integer (the conversion truncates toward
    // zero) and its low 32 bits are the remainder modulo 2^32. The library's fmod, for the
    // rest, is slower, and its first call costs the lookup of its symbol.
    if (std::fabs(d) < 9007199254740992.0)
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(d));
    if (std::isnan(d) || std::isinf(d) || d == 0)
        return 0;
    double i = d < 0 ? -std::floor(-d) : std::floor(d);
    double m = std::fmod(i, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

} // namespace

ESValue ESContext::boolean(bool b)
{
    return b ? g_true : g_false;
}

bool ESContext::toBoolean(const ESValue &v)
{
    switch (v.kind) {
    case ESValue::Undefined:
    case ESValue::Null:
        return false;
    case ESValue::Boolean:
    case ESValue::Number:
        return !(v.number == 0 || std::isnan(v.number));
    case ESValue::Text:
    case ESValue::String:
        return !v.stringText().isEmpty();
    case ESValue::Object:
        return true;
    default:
        badType("bad type in toBoolean");
    }
}

void ESContext::hardToNumber(ESValue &v)
{
    switch (v.kind) {
    case ESValue::Undefined:
        v = ESValue::fromNumber(NaN);
        return;
    case ESValue::Null:
        v = ESValue::fromNumber(0);
        return;
    case ESValue::Boolean:
        v.kind = ESValue::Number;
        return;
    case ESValue::Number:
        return;
    case ESValue::Text:
    case ESValue::String:
        v = ESValue::fromNumber(stringToNumber(v.stringText()));
        return;
    case ESValue::Object: {
        ESValue p = v;
        hardToPrimitive(p, HintNumber);
        hardToNumber(p);
        v = p;
        return;
    }
    default:
        badType("bad type in toNumber");
    }
}

QString ESContext::toString(const ESValue &v, int radix)
{
    switch (v.kind) {
    case ESValue::Undefined:
        return QStringLiteral("undefined");
    case ESValue::Null:
        return QStringLiteral("null");
    case ESValue::Boolean:
        return v.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case ESValue::Number:
        return numberToString(v.number, radix);
    case ESValue::Text:
    case ESValue::String:
        return v.stringText();
    case ESValue::Object: {
        ESValue p = v;
        hardToPrimitive(p, HintString);
        return toString(p, 10);
    }
    default:
        badType("unknown type in toString");
    }
}

ESString *ESContext::toEString(const ESValue &v)
{
    switch (v.kind) {
    case ESValue::String:
        return v.string;
    case ESValue::Text:
        return ESStringPool::intern(*v.text);
    case ESValue::Number:
        // Whole numbers in index range come from the pool's table of index names.
        if (v.number >= 0 && v.number < 4294967296.0 && v.number == std::floor(v.number))
            return ESStringPool::number(std::uint32_t(v.number));
        break;
    default:
        break;
    }
    return ESStringPool::intern(toString(v, 10));
}

void ESContext::hardToPrimitive(ESValue &v, int hint)
{
    if (v.kind != ESValue::Object)
        badType("bad type in toPrimitive");
    if (v.object == global) {
        v = mktext(QStringLiteral("[object global]"));
        return;
    }
    ESValue out;
    defaultValue(v.object, hint, out);
    v = out;
}

void ESContext::defaultValue(ESObject *object, int hint, ESValue &out)
{
    static ESString *const valueOfName = ESStringPool::intern(QStringLiteral("valueOf"));
    static ESString *const toStringName = ESStringPool::intern(QStringLiteral("toString"));
    const bool stringFirst = hint == HintString
                             || (hint == HintNone && object->esClass == static_cast<ESClass *>(dateClass));
    ESString *const order[2] = {stringFirst ? toStringName : valueOfName,
                                stringFirst ? valueOfName : toStringName};
    for (ESString *name : order) {
        ESValue method = get(object, name);
        if (method.kind != ESValue::Object || !method.object->callClosure)
            continue;
        ESValue result;
        call(method.object, object, 0, nullptr, result);
        if (result.kind != ESValue::Undefined && result.kind != ESValue::Object) {
            out = result;
            return;
        }
    }
    throwTypeError(QStringLiteral("type error: no default value"));
}

void ESContext::hardToObject(ESValue &v)
{
    switch (v.kind) {
    case ESValue::Undefined:
        throwTypeError(QStringLiteral("can't convert undefined to an object"));
    case ESValue::Null:
        throwTypeError(QStringLiteral("can't convert null to an object"));
    case ESValue::Boolean:
        v = ESValue::fromObject(mkobj(booleanPrototype, static_cast<ESClass *>(booleanClass),
                                      boolean(v.number != 0)));
        return;
    case ESValue::Number:
        v = ESValue::fromObject(mkobj(numberPrototype, static_cast<ESClass *>(numberClass), v));
        return;
    case ESValue::Text:
    case ESValue::String:
        v = ESValue::fromObject(
            mkobj(stringPrototype, static_cast<ESClass *>(stringClass), ESValue::fromString(toEString(v))));
        return;
    case ESValue::Object:
        return;
    default:
        badType("unknown type in toObject");
    }
}

void ESContext::coerceToObj(ESValue &v)
{
    switch (v.kind) {
    case ESValue::Boolean:
        v = ESValue::fromObject(mkobj(booleanPrototype, static_cast<ESClass *>(booleanClass), v));
        return;
    case ESValue::Number:
        v = ESValue::fromObject(mkobj(numberPrototype, static_cast<ESClass *>(numberClass), v));
        return;
    case ESValue::Text:
    case ESValue::String:
        v = ESValue::fromObject(mkobj(stringPrototype, static_cast<ESClass *>(stringClass), v));
        return;
    default:
        return;
    }
}

ESValue ESContext::CoerceToObj(const ESValue &v)
{
    ESValue copy = v;
    coerceToObj(copy);
    return copy;
}

void ESContext::coerceToVal(ESValue &v)
{
    if (v.kind != ESValue::Object)
        return;
    const ESClass *c = v.object->esClass;
    if (c && (c == static_cast<ESClass *>(stringClass) || c == static_cast<ESClass *>(numberClass)
              || c == static_cast<ESClass *>(booleanClass)))
        v = v.object->value;
}

ESValue ESContext::CoerceToVal(const ESValue &v)
{
    ESValue copy = v;
    coerceToVal(copy);
    return copy;
}

ESObject *ESContext::newObject(ESObject *, int argc, const ESValue *args)
{
    const ESValue v = argc >= 1 ? args[0] : ESValue();
    switch (v.kind) {
    case ESValue::Undefined:
    case ESValue::Null:
        return mkobj(objectPrototype, static_cast<ESClass *>(objectClass));
    case ESValue::Boolean:
    case ESValue::Number:
    case ESValue::Text:
    case ESValue::String:
        return CoerceToObj(v).object;
    case ESValue::Object:
        return v.object;
    default:
        badType("unknown type in Object constructor");
    }
}

double ESContext::toInteger(const ESValue &v)
{
    return toIntegerValue(ToNumber(v));
}

std::int32_t ESContext::toInt32(const ESValue &v)
{
    return static_cast<std::int32_t>(toUint32Value(ToNumber(v)));
}

std::uint32_t ESContext::toUint32(const ESValue &v)
{
    return toUint32Value(ToNumber(v));
}

std::uint16_t ESContext::toUint16(const ESValue &v)
{
    return static_cast<std::uint16_t>(toInt32(v) & 0xffff);
}

std::uint8_t ESContext::toUint8(const ESValue &v)
{
    return static_cast<std::uint8_t>(toInt32(v) & 0xff);
}

bool ESContext::identical(const ESValue &a, const ESValue &b)
{
    auto kindOf = [](const ESValue &v) {
        if (v.kind == ESValue::NoHint || v.kind < 0 || v.kind > ESValue::String)
            throw ESFatalError(QStringLiteral("bad type in identical"));
        return v.kind == ESValue::Text ? std::int32_t(ESValue::String) : v.kind;
    };
    const std::int32_t ka = kindOf(a);
    const std::int32_t kb = kindOf(b);
    if (ka != kb)
        return false;
    switch (ka) {
    case ESValue::Undefined:
    case ESValue::Null:
        return true;
    case ESValue::Boolean:
    case ESValue::Number:
        return a.number == b.number; // false for NaN, true for +0 and -0
    case ESValue::String:
        return (a.kind == ESValue::String && b.kind == ESValue::String && a.string == b.string)
               || a.stringText() == b.stringText();
    default:
        return a.object == b.object;
    }
}

bool ESContext::es_isfinite(double d)
{
    return std::isfinite(d);
}

double ESContext::es_copysign(double x, double y)
{
    return std::copysign(x, y);
}

bool ESContext::isarray(const ESObject *o) const { return hasClass(o, arrayClass); }

bool ESContext::isstrobj(const ESObject *o) const { return hasClass(o, stringClass); }

bool ESContext::isnumobj(const ESObject *o) const { return hasClass(o, numberClass); }

bool ESContext::isboolobj(const ESObject *o) const { return hasClass(o, booleanClass); }

bool ESContext::isdateobj(const ESObject *o) const { return hasClass(o, dateClass); }

bool ESContext::iserrorobj(const ESObject *o) const { return hasClass(o, errorClass); }

bool ESContext::isPrototypeOf(const ESObject *object, const ESValue &v) const
{
    if (v.kind != ESValue::Object)
        return false;
    for (const ESObject *p = v.object->prototype; p; p = p->prototype) {
        if (p == object)
            return true;
    }
    return false;
}

ESObject *ESContext::newArray(int count, const ESValue *values)
{
    ESObject *array = mkobj(arrayPrototype, static_cast<ESClass *>(arrayClass));
    put(array, g_lengthString, ESValue::fromNumber(count));
    if (count > 0) {
        array->elements.assign(values, values + count);
        countSlots(std::size_t(count), sizeof(ESValue));
    }
    return array;
}

namespace {

template<typename T>
ESValue fromNative(ESContext *context, const T *data, int count)
{
    std::vector<ESValue> values(std::size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        values[std::size_t(i)] = ESValue::fromNumber(double(data[i]));
    return ESValue::fromObject(context->newArray(count, values.data()));
}

} // namespace

ESValue ESContext::fromWordArray(const std::uint32_t *data, int count)
{
    return fromNative(this, data, count);
}

ESValue ESContext::fromUint32Array(const std::uint32_t *data, int count)
{
    return fromNative(this, data, count);
}

ESValue ESContext::fromUint16Array(const std::uint16_t *data, int count)
{
    return fromNative(this, data, count);
}

ESValue ESContext::fromByteArray(const std::uint8_t *data, int count)
{
    return fromNative(this, data, count);
}

namespace {

template<typename T, typename Convert>
T *toNative(ESContext *context, const ESValue &v, int &count, Convert convert)
{
    if (v.kind != ESValue::Object || !context->isarray(v.object))
        context->throwError(QStringLiteral("array argument expected"));
    const std::uint32_t n = context->toUint32(context->get(v.object, g_lengthString));
    if (n > ESContext::maxHostArrayLength)
        context->throwError(QStringLiteral("array too long: %1 elements, at most %2")
                                .arg(n)
                                .arg(ESContext::maxHostArrayLength));
    count = static_cast<int>(n);
    if (n == 0)
        return nullptr;
    std::unique_ptr<T[]> out(new T[n]);
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = static_cast<T>(convert(context->get(v.object, ESStringPool::number(i))));
    return out.release();
}

} // namespace

std::uint32_t *ESContext::toWordArray(const ESValue &v, int &count)
{
    return toNative<std::uint32_t>(this, v, count, [this](const ESValue &e) { return std::uint32_t(toInt32(e)); });
}

std::uint32_t *ESContext::toUint32Array(const ESValue &v, int &count)
{
    return toNative<std::uint32_t>(this, v, count, [this](const ESValue &e) { return toUint32(e); });
}

std::uint16_t *ESContext::toUint16Array(const ESValue &v, int &count)
{
    return toNative<std::uint16_t>(this, v, count, [this](const ESValue &e) { return std::uint16_t(toInt32(e)); });
}

std::uint8_t *ESContext::toByteArray(const ESValue &v, int &count)
{
    return toNative<std::uint8_t>(this, v, count, [this](const ESValue &e) { return std::uint8_t(toInt32(e)); });
}
