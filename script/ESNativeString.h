// The class of the built-in String objects: "length" of the internal value, the String
// constructor with fromCharCode, and String.prototype methods.
#pragma once

#include "script/ESClass.h"

#include <QString>

#include <cstdint>

class ESContext;

class ESNativeString : public ESClass
{
public:
    enum Id {
        Constructor = 0, FromCharCode = 1, ToString = 2, ValueOf = 3, CharAt = 4, CharCodeAt = 5,
        Concat = 6, IndexOf = 7, LastIndexOf = 8, LocaleCompare = 9, Match = 10, Replace = 11,
        Search = 12, Slice = 13, Split = 14, Substring = 15, ToLowerCase = 16, ToLocaleLowerCase = 17,
        ToUpperCase = 18, ToLocaleUpperCase = 19,
    };

    ESNativeString() : ESClass("String") {}
    // Defines the String constructor, fromCharCode and String.prototype methods (run by mkexec).
    void install(ESContext *context);

    // "length" reads the number of UTF-16 code units of the internal value.
    ESValue get(ESContext *context, ESObject *object, ESString *name) override;
    // A store of "length" is ignored.
    void put(ESContext *context, ESObject *object, ESString *name, const ESValue &value) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // A position as a 32-bit integer: truncated toward zero, values beyond the range (the
    // infinities included) saturate to -2147483648 or 2147483647, NaN gives 0.
    static std::int32_t clamp(double value);
    // The String.prototype.toString function object (a root of the collector).
    ESObject *toStringMethod() const { return m_toString; }

private:
    QString thisString(ESContext *context, ESObject *thisObject);
    ESObject *m_toString = nullptr;
};
