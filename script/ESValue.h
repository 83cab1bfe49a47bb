// The tagged value that every script datum and every host-call argument is.
#pragma once

#include <QString>

#include <cstdint>

class ESString;
class ESObject;

// A kind tag and an 8-byte payload, copied by value. Text and String are both script strings:
// Text holds a computed, non-interned text owned by the context that made it; String an
// interned name. Boolean keeps its truth as a double 1.0 / 0.0.
struct ESValue
{
    // Stored tag numbers: append only. 6 is never a value's kind; it is the no-preference hint
    // of ToPrimitive.
    enum Kind : std::int32_t {
        Undefined = 0,
        Null = 1,
        Boolean = 2,
        Number = 3,
        Text = 4,
        Object = 5,
        NoHint = 6,
        String = 7,
        // Never a value either: marks a missing element in an object's dense elements.
        Hole = 8,
    };

    std::int32_t kind = Undefined;
    union {
        double number = 0.0; // Number, and Boolean's 1.0 / 0.0
        ESString *string;    // String
        QString *text;       // Text
        ESObject *object;    // Object
    };

    static constexpr ESValue fromNumber(double d)
    {
        ESValue v;
        v.kind = Number;
        v.number = d;
        return v;
    }
    static constexpr ESValue fromBool(bool b)
    {
        ESValue v;
        v.kind = Boolean;
        v.number = b ? 1.0 : 0.0;
        return v;
    }
    static constexpr ESValue fromString(ESString *s)
    {
        ESValue v;
        v.kind = String;
        v.string = s;
        return v;
    }
    static constexpr ESValue fromText(QString *t)
    {
        ESValue v;
        v.kind = Text;
        v.text = t;
        return v;
    }
    static constexpr ESValue fromObject(ESObject *o)
    {
        ESValue v;
        v.kind = Object;
        v.object = o;
        return v;
    }
    static constexpr ESValue null()
    {
        ESValue v;
        v.kind = Null;
        return v;
    }

    bool isUndefined() const { return kind == Undefined; }
    bool isNull() const { return kind == Null; }
    bool isBoolean() const { return kind == Boolean; }
    bool isNumber() const { return kind == Number; }
    bool isString() const { return kind == String || kind == Text; }
    bool isObject() const { return kind == Object; }
    // The text of either string kind; only valid when isString().
    const QString &stringText() const;
};

// Process-wide constants, set during static initialisation.
extern const ESValue g_undefined;
extern const ESValue g_null;
extern const ESValue g_true;
extern const ESValue g_false;
extern const double NaN;      // a quiet NaN
extern const double Infinity; // positive infinity
