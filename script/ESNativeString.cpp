#include "script/ESNativeString.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

void ESNativeString::install(ESContext *context)
{
    ESObject *prototype = context->stringPrototype;
    prototype->value = ESValue::fromString(ESStringPool::intern(QString()));
    ESObject *constructor = mkbiobj(context, Builtin("String", "String", 1, true, Constructor), prototype, this);
    biinst(context, constructor, Builtin("fromCharCode", "String.fromCharCode", 0, false, FromCharCode),
           context->functionPrototype, this, DontEnum);
    const Builtin rows[] = {
        {"toString", "String.prototype.toString", 0, false, ToString},
        {"valueOf", "String.prototype.valueOf", 0, false, ValueOf},
        {"charAt", "String.prototype.charAt", 1, false, CharAt},
        {"charCodeAt", "String.prototype.charCodeAt", 1, false, CharCodeAt},
        {"concat", "String.prototype.concat", 0, false, Concat},
        {"indexOf", "String.prototype.indexOf", 2, false, IndexOf},
        {"lastIndexOf", "String.prototype.lastIndexOf", 2, false, LastIndexOf},
        {"localeCompare", "String.prototype.localeCompare", 1, false, LocaleCompare},
        {"match", "String.prototype.match", 1, false, Match},
        {"replace", "String.prototype.replace", 2, false, Replace},
        {"search", "String.prototype.search", 1, false, Search},
        {"slice", "String.prototype.slice", 2, false, Slice},
        {"split", "String.prototype.split", 2, false, Split},
        {"substring", "String.prototype.substring", 2, false, Substring},
        {"toLowerCase", "String.prototype.toLowerCase", 0, false, ToLowerCase},
        {"toLocaleLowerCase", "String.prototype.toLocaleLowerCase", 0, false, ToLocaleLowerCase},
        {"toUpperCase", "String.prototype.toUpperCase", 0, false, ToUpperCase},
        {"toLocaleUpperCase", "String.prototype.toLocaleUpperCase", 0, false, ToLocaleUpperCase},
    };
    for (const Builtin &row : rows) {
        ESObject *method = biinst(context, prototype, row, context->functionPrototype, this, DontEnum);
        if (row.id == ToString)
            m_toString = method;
    }
    // Ignored by put: the prototype's length is that of its empty value.
    context->valinstant(prototype, ReadOnly | DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(1));
}

// A String object's "length" is that of its value. The class's function objects (String and
// its methods), whose value is their help name, keep their own "length", the declared count.
ESValue ESNativeString::get(ESContext *context, ESObject *object, ESString *name)
{
    if (name == g_lengthString && !object->isFunction())
        return ESValue::fromNumber(object->value.isString() ? double(object->value.stringText().size()) : 0.0);
    return ESClass::get(context, object, name);
}

void ESNativeString::put(ESContext *context, ESObject *object, ESString *name, const ESValue &value)
{
    if (name == g_lengthString && !object->isFunction())
        return;
    ESClass::put(context, object, name, value);
}

std::int32_t ESNativeString::clamp(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483648;
    return std::int32_t(value);
}

QString ESNativeString::thisString(ESContext *context, ESObject *thisObject)
{
    if (!thisObject)
        return QStringLiteral("undefined");
    // A String object whose toString is still the built-in one converts to its value without a
    // call; any other object converts as ToString gives it.
    if (thisObject->esClass == this && thisObject->value.isString()) {
        static ESString *const toStringName = ESStringPool::intern(QStringLiteral("toString"));
        const ESValue method = context->get(thisObject, toStringName);
        if (method.isObject() && method.object == m_toString)
            return thisObject->value.stringText();
    }
    return context->toString(ESValue::fromObject(thisObject));
}

namespace {

// Results are texts of the context (the collector reclaims them), not pool strings.
ESValue computed(ESContext *context, const QString &text)
{
    return context->mktext(text);
}

// A one-character result: an ASCII character is the pool's string of it, made once.
ESValue character(ESContext *context, char16_t c)
{
    if (c < 128)
        return ESValue::fromString(ESStringPool::character(c));
    return computed(context, QString(QChar(c)));
}

// The text in upper or lower case. A text of ASCII characters alone is mapped here: Qt's
// mapping reads its Unicode tables, whose pages a script working in ASCII need not touch. The
// unchanged text comes back shared, as from QString::toUpper and toLower.
QString changedCase(const QString &s, bool upper)
{
    const char16_t first = upper ? u'a' : u'A';
    const char16_t last = upper ? u'z' : u'Z';
    const char16_t *const begin = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    qsizetype change = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (begin[i] >= 0x80)
            return upper ? s.toUpper() : s.toLower();
        if (change < 0 && begin[i] >= first && begin[i] <= last)
            change = i;
    }
    if (change < 0)
        return s;
    QString mapped(s.constData(), n);
    char16_t *out = reinterpret_cast<char16_t *>(mapped.data());
    for (qsizetype i = change; i < n; ++i) {
        if (out[i] >= first && out[i] <= last)
            out[i] = char16_t(out[i] ^ 0x20);
    }
    return mapped;
}

} // namespace

void ESNativeString::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    switch (function->builtinId) {
    case Constructor:
        args[0] = computed(context, context->toString(args[0]));
        return;
    case FromCharCode: {
        if (argc == 1) {
            args[0] = character(context, context->toUint16(args[0]));
            return;
        }
        QString text(argc, Qt::Uninitialized);
        for (int i = 0; i < argc; ++i)
            text[i] = QChar(context->toUint16(args[i]));
        args[0] = computed(context, text);
        return;
    }
    case ToString:
    case ValueOf:
        if (!context->isstrobj(thisObject))
            context->throwTypeError(function->builtinId == ToString
                                        ? QStringLiteral("String.prototype.toString called on non-String object")
                                        : QStringLiteral("String.prototype.valueOf called on non-String object"));
        args[0] = thisObject->value;
        return;
    case Match:
    case Replace:
    case Search:
        args[0] = ESValue();
        return;
    default:
        break;
    }
    if (function->builtinId < CharAt || function->builtinId > ToLocaleUpperCase) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }

    const QString s = thisString(context, thisObject);
    const qsizetype len = s.size();
    switch (function->builtinId) {
    case CharAt:
    case CharCodeAt: {
        const double p = context->toInteger(args[0]);
        const bool inside = p >= 0 && p < double(len);
        if (function->builtinId == CharAt)
            args[0] = inside ? character(context, s[qsizetype(p)].unicode()) : computed(context, QString());
        else
            args[0] = ESValue::fromNumber(inside ? double(s[qsizetype(p)].unicode()) : NaN);
        return;
    }
    case Concat: {
        QString text = s;
        for (int i = 0; i < argc; ++i) {
            const QString more = context->toString(args[i]);
            context->checkStringLength(qint64(text.size()) + more.size());
            text += more;
        }
        args[0] = computed(context, text);
        return;
    }
    case IndexOf: {
        const QString pattern = context->toString(args[0]);
        std::int64_t start = args[1].isUndefined() ? 0 : clamp(context->toInteger(args[1]));
        if (start < 0)
            start = 0;
        double result = -1;
        if (start + pattern.size() <= len)
            result = double(s.indexOf(pattern, qsizetype(start)));
        args[0] = ESValue::fromNumber(result);
        return;
    }
    case LastIndexOf: {
        const QString pattern = context->toString(args[0]);
        std::int64_t start = args[1].isUndefined() ? 2147483647 : clamp(context->toInteger(args[1]));
        if (start < 0)
            start = 0;
        double result = -1;
        if (pattern.size() <= len) {
            if (start > len - pattern.size())
                start = len - pattern.size();
            result = double(s.lastIndexOf(pattern, qsizetype(start)));
        }
        args[0] = ESValue::fromNumber(result);
        return;
    }
    case LocaleCompare: {
        const QByteArray a = s.toLocal8Bit();
        const QByteArray b = context->toString(args[0]).toLocal8Bit();
        args[0] = ESValue::fromNumber(std::strcoll(a.constData(), b.constData()));
        return;
    }
    case Slice: {
        auto position = [len](std::int64_t p) { return p < 0 ? std::max<std::int64_t>(len + p, 0) : std::min<std::int64_t>(p, len); };
        const std::int64_t start = position(clamp(context->toInteger(args[0])));
        const std::int64_t end = args[1].isUndefined() ? len : position(clamp(context->toInteger(args[1])));
        args[0] = computed(context, end > start ? s.mid(qsizetype(start), qsizetype(end - start)) : QString());
        return;
    }
    case Split: {
        const QString separator = context->toString(args[0]);
        // The pieces go straight into the array, which the collector sees from here.
        ESObject *array = context->newArray(0, nullptr);
        std::vector<ESValue> &pieces = array->elements;
        if (separator.isEmpty()) {
            for (QChar c : s)
                pieces.push_back(computed(context, QString(c)));
        } else {
            qsizetype from = 0;
            while (from <= len) {
                qsizetype at = s.indexOf(separator, from);
                if (at < 0)
                    at = len;
                if (at > from)
                    pieces.push_back(computed(context, s.mid(from, at - from)));
                from = at + separator.size();
            }
        }
        context->put(array, g_lengthString, ESValue::fromNumber(double(pieces.size())));
        args[0] = ESValue::fromObject(array);
        return;
    }
    case Substring: {
        auto position = [len](double p) { return p <= 0 ? qsizetype(0) : p >= double(len) ? len : qsizetype(p); };
        const qsizetype a = position(context->toInteger(args[0]));
        const qsizetype b = args[1].isUndefined() ? len : position(context->toInteger(args[1]));
        args[0] = computed(context, s.mid(std::min(a, b), std::max(a, b) - std::min(a, b)));
        return;
    }
    case ToLowerCase:
    case ToLocaleLowerCase:
        args[0] = computed(context, changedCase(s, false));
        return;
    case ToUpperCase:
    case ToLocaleUpperCase:
        args[0] = computed(context, changedCase(s, true));
        return;
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

ESObject *ESNativeString::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    // No argument gives the text of undefined, not the empty string.
    const QString text = context->toString(argc >= 1 ? args[0] : ESValue());
    return context->mkobj(context->stringPrototype, this, computed(context, text));
}
