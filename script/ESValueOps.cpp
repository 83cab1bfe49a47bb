// The value operations of the language: arithmetic, comparison, equality and the names of a
// for-in enumeration.
#include "script/ESContext.h"

#include "script/ESOpcodes.h"
#include "script/ESString.h"
#include "script/ESValueOps.h"

#include <QSet>

#include <algorithm>
#include <vector>

// Two-operand arithmetic and bit operations, and the X forms (op is the plain opcode).
ESValue ESContext::arithmetic(int op, ESValue l, ESValue r)
{
    switch (op) {
    // Objects become primitives before the kind of addition is chosen, so an object that converts
    // to a string concatenates. The right operand is converted first; conversions can run script
    // code, so swapping the two lines changes what scripts observe.
    case OP_ADD: {
        r = ToPrimitive(r, HintNone);
        l = ToPrimitive(l, HintNone);
        // One string operand is enough: 1 + "2" gives "12", while true + 2 adds as numbers and
        // gives 3.
        if (isstr(l) || isstr(r))
            return concatenate(l, r);
        // Held in a local because C++ leaves the evaluation order of the two sides of + open; this
        // keeps the right operand first.
        const double rn = ToNumber(r);
        return ESValue::fromNumber(ToNumber(l) + rn);
    }
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD: {
        const double rn = ToNumber(r);
        const double ln = ToNumber(l);
        switch (op) {
        case OP_SUB:
            return ESValue::fromNumber(ln - rn);
        case OP_MUL:
            return ESValue::fromNumber(ln * rn);
        case OP_DIV:
            return ESValue::fromNumber(ln / rn);
        default:
            // Only OP_MOD is left here. -4 % 2 gives -0, and a zero divisor reaches std::fmod,
            // which gives NaN.
            return ESValue::fromNumber(esRemainder(ln, rn));
        }
    }
    case OP_BITAND:
    case OP_BITOR:
    case OP_BITXOR: {
        const std::int32_t rn = toInt32(r);
        const std::int32_t ln = toInt32(l);
        const std::int32_t v = op == OP_BITAND ? (ln & rn) : op == OP_BITOR ? (ln | rn) : (ln ^ rn);
        return ESValue::fromNumber(v);
    }
    case OP_SHL: {
        const std::uint32_t ln = std::uint32_t(toInt32(l));
        // Only the low five bits count, so 33 shifts by 1 and -1 by 31. The left side is shifted
        // unsigned so that bits may move into the sign position: 1 << 31 gives -2147483648.
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(std::int32_t(ln << shift));
    }
    case OP_SHR: {
        const std::int32_t ln = toInt32(l);
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(ln >> shift);
    }
    case OP_USHR: {
        // The unsigned value goes into the double directly, so -1 >>> 0 gives 4294967295, whereas
        // >> above copies the sign: -8 >> 1 gives -4.
        const std::uint32_t ln = toUint32(l);
        const unsigned shift = unsigned(toInt32(r)) & 31u;
        return ESValue::fromNumber(ln >> shift);
    }
    default:
        throw ESFatalError(QStringLiteral("invalid arithmetic operation"));
    }
}

bool ESContext::lessThan(ESValue l, ESValue r, bool orEqual)
{
    if (r.kind == ESValue::Object)
        r = ToPrimitive(r, HintNumber);
    if (l.kind == ESValue::Object)
        l = ToPrimitive(l, HintNumber);
    // Two strings compare by UTF-16 code units, so "10" < "9" holds; with a number on one side
    // both become numbers, and "10" < 9 is false.
    if (isstr(l) && isstr(r)) {
        const int c = QString::compare(l.stringText(), r.stringText(), Qt::CaseSensitive);
        return orEqual ? c <= 0 : c < 0;
    }
    const double rn = ToNumber(r);
    const double ln = ToNumber(l);
    // NaN makes both forms false, so a >= b cannot be had by negating a < b.
    if (std::isnan(ln) || std::isnan(rn))
        return false;
    return orEqual ? ln <= rn : ln < rn;
}

bool ESContext::equal(ESValue l, ESValue r)
{
    // Folds Text into String, so a computed text equals an interned name with the same characters.
    auto kindOf = [](const ESValue &v) {
        return v.kind == ESValue::Text ? std::int32_t(ESValue::String) : v.kind;
    };
    // Each pass returns or converts one side. For true == "1" the boolean becomes 1, the next pass
    // turns "1" into 1, and the third compares two numbers.
    for (;;) {
        const std::int32_t lk = kindOf(l);
        const std::int32_t rk = kindOf(r);
        if (lk == rk) {
            switch (lk) {
            case ESValue::Undefined:
            case ESValue::Null:
                return true;
            case ESValue::Boolean:
            case ESValue::Number:
                return l.number == r.number;
            case ESValue::String:
                return l.stringText() == r.stringText();
            case ESValue::Object:
                return l.object == r.object;
            default:
                throw ESFatalError(QStringLiteral("bad type in equality"));
            }
        }
        if (rk == ESValue::Number && lk == ESValue::String)
            l = ESValue::fromNumber(ToNumber(l));
        else if (rk == ESValue::String && lk == ESValue::Number)
            r = ESValue::fromNumber(ToNumber(r));
        else if (rk == ESValue::Boolean)
            r = ESValue::fromNumber(r.number);
        else if (lk == ESValue::Boolean)
            l = ESValue::fromNumber(l.number);
        else if (lk == ESValue::Object && (rk == ESValue::String || rk == ESValue::Number))
            l = ToPrimitive(l, HintNone);
        else if (rk == ESValue::Object && (lk == ESValue::String || lk == ESValue::Number))
            r = ToPrimitive(r, HintNone);
        else
            return false; // null == undefined included
    }
}

ESObject *ESContext::mkenumeration(ESObject *object)
{
    // Names in a fixed order, each once, skipping DontEnum and blank entries: element indexes
    // in increasing order first, then the other names by pool index.
    QSet<const ESString *> seen;
    // The set drops duplicates by pointer, which works because equal names are one interned
    // string; the vector holds the names for sorting.
    std::vector<ESString *> names;
    for (ESObject *o = object; o; o = o->prototype) {
        auto addIndex = [&](std::uint32_t i) {
            ESString *name = ESStringPool::number(i);
            if (!seen.contains(name)) {
                seen.insert(name);
                names.push_back(name);
            }
        };
        for (std::size_t i = 0; i < o->elements.size(); ++i) {
            if (o->elements[i].kind != ESValue::Hole)
                addIndex(std::uint32_t(i));
        }
        if (o->sparse) {
            o->sparse->forEach([&](const ESObject::Element &e) {
                if (!(e.attributes & DontEnum))
                    addIndex(e.index);
            });
        }
        for (const ESProperty &p : o->properties) {
            if (!p.name || (p.attributes & DontEnum))
                continue;
            if (!seen.contains(p.name)) {
                seen.insert(p.name);
                names.push_back(p.name);
            }
        }
    }
    // "10", "b" and "2" come out as "2", "10", "b". Pool indexes are unique, so no two names tie.
    std::sort(names.begin(), names.end(), [](const ESString *a, const ESString *b) {
        if (a->elementIndex != b->elementIndex)
            return a->elementIndex < b->elementIndex; // NotIndex is the largest
        return a->index < b->index;
    });
    // The names are the enumeration's dense elements (it is no array: the class is Object's).
    ESObject *enumeration = mkobj(objectPrototype, objectClass);
    enumeration->hasElements = true;
    enumeration->elements.reserve(names.size());
    countSlots(names.size(), sizeof(ESValue));
    for (ESString *name : names)
        enumeration->elements.push_back(ESValue::fromString(name));
    // The cursor starts at 0. The list is a snapshot: properties added to the object later do not
    // appear in it.
    put(enumeration, g_indexString, ESValue::fromNumber(0));
    put(enumeration, g_lengthString, ESValue::fromNumber(double(names.size())));
    return enumeration;
}
