#include "script/ESNativeGlobal.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <QFile>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// White space and line terminators that parseInt and parseFloat skip.
bool isStrWhite(ushort c)
{
    switch (c) {
    case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20: case 0xa0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200a;
    }
}

int skipWhite(const QString &text)
{
    int i = 0;
    while (i < text.size() && isStrWhite(text.at(i).unicode()))
        ++i;
    return i;
}

int digitValue(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

double decimal(const QString &text)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = text.toLatin1();
    return strtod_l(bytes.constData(), nullptr, cLocale);
}

} // namespace

void ESNativeGlobal::install(ESContext *context)
{
    ESObject *g = context->global;
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("NaN")), ESValue::fromNumber(NaN));
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("Infinity")),
                        ESValue::fromNumber(Infinity));
    context->valinstant(g, DontEnum, ESStringPool::intern(QStringLiteral("undefined")), g_undefined);
    const struct {
        const char *name;
        int count;
        Id id;
    } rows[] = {
        {"eval", 1, Eval}, {"parseInt", 2, ParseInt}, {"parseFloat", 1, ParseFloat},
        {"isNaN", 1, IsNaN}, {"isFinite", 1, IsFinite}, {"load", 1, Load},
    };
    for (const auto &r : rows)
        biinst(context, g, Builtin(r.name, r.name, r.count, false, r.id), context->functionPrototype, this, DontEnum);
}

double ESNativeGlobal::parseInt(const QString &text, std::int32_t radix)
{
    int i = skipWhite(text);
    double sign = 1;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        if (text.at(i) == u'-')
            sign = -1;
        ++i;
    }
    bool stripPrefix = true;
    if (radix != 0) {
        if (radix < 2 || radix > 36)
            return NaN;
        if (radix != 16)
            stripPrefix = false;
    } else {
        radix = 10;
    }
    if (stripPrefix && i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        i += 2;
        radix = 16;
    }
    const int start = i;
    while (i < text.size() && digitValue(text.at(i).unicode()) < radix)
        ++i;
    if (i == start)
        return NaN;
    double value;
    if (radix == 10) {
        // Decimal digits are rounded once, as a decimal literal is.
        value = decimal(text.mid(start, i - start));
    } else {
        value = 0;
        for (int k = start; k < i; ++k)
            value = value * radix + digitValue(text.at(k).unicode());
    }
    return sign * value;
}

double ESNativeGlobal::parseFloat(const QString &text)
{
    int i = skipWhite(text);
    const int start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    if (QStringView(text).mid(i).startsWith(u"Infinity"))
        return text.at(start) == u'-' ? -Infinity : Infinity;
    auto isDigit = [&](int k) { return k < text.size() && text.at(k) >= u'0' && text.at(k) <= u'9'; };
    int digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == u'.') {
        int k = i + 1;
        int fraction = 0;
        while (isDigit(k)) {
            ++k;
            ++fraction;
        }
        if (digits > 0 || fraction > 0) {
            i = k;
            digits += fraction;
        }
    }
    if (digits == 0)
        return NaN;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        int k = i + 1;
        if (k < text.size() && (text.at(k) == u'+' || text.at(k) == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    return decimal(text.mid(start, i - start));
}

bool ESNativeGlobal::evalFromFile(ESContext *context, const QString &path, ESCompletion &completion)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    completion = context->eval(QString::fromLatin1(bytes));
    return true;
}

bool ESNativeGlobal::load(ESContext *context, const QString &file, ESCompletion &completion)
{
    if (evalFromFile(context, file, completion))
        return true;
    for (const QString &directory : std::as_const(m_loadPath)) {
        if (evalFromFile(context, directory + QLatin1Char('/') + file, completion))
            return true;
    }
    return false;
}

void ESNativeGlobal::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Eval: {
        const ESValue v = context->CoerceToVal(args[0]);
        if (!context->isstr(v)) {
            args[0] = v;
            return;
        }
        const ESCompletion completion = context->eval(v.stringText());
        args[0] = completion.type == ESCompletion::Normal ? completion.value : g_undefined;
        return;
    }
    case ParseInt: {
        const QString text = context->toString(args[0]);
        args[0] = ESValue::fromNumber(parseInt(text, context->toInt32(args[1])));
        return;
    }
    case ParseFloat:
        args[0] = ESValue::fromNumber(parseFloat(context->toString(args[0])));
        return;
    case IsNaN:
        args[0] = ESContext::boolean(std::isnan(context->ToNumber(args[0])));
        return;
    case IsFinite:
        args[0] = ESContext::boolean(ESContext::es_isfinite(context->ToNumber(args[0])));
        return;
    case Load: {
        ESCompletion completion;
        args[0] = ESContext::boolean(load(context, context->toString(args[0]), completion));
        return;
    }
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeGlobal::construct(ESContext *context, ESObject *, int, ESValue *)
{
    context->throwError(QStringLiteral("bad signature in builtin construct"));
}
