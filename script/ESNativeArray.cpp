/*
 * Implements script arrays: stores that raise "length" past a newly written index, and the
 * built-in methods, which enter through call and are told apart by builtinId. Elements are reached
 * by index when hasElements is set and otherwise live as ordinary properties named by their index;
 * small helpers hide that difference from the methods. A store to "length" itself removes the
 * elements beyond it. Results travel back in args[0], so args needs room for one value even when
 * argc is 0. The methods' loops over existing elements ask pollStop and end early when it says so.
 */
#include "script/ESNativeArray.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Sorts a store into three cases: the length, an index on an object with element storage, and the
// rest, which the base class stores. The length is recognised by comparing pointers, so name has
// to be the pooled ESString.
void ESNativeArray::put(ESContext *context, ESObject *object, ESString *name, const ESValue &value)
{
    // The class's function objects (Array and its methods) are no arrays: their "length" is
    // the declared count.
    if (object->isFunction()) {
        ESClass::put(context, object, name, value);
        return;
    }
    if (name == g_lengthString) {
        ESProperty *length = object->ownProperty(g_lengthString);
        // Read before value is converted, and the pointer is given up right after, so nothing
        // below depends on the property table staying where it is.
        const std::uint32_t oldLength = length ? context->toUint32(length->value) : 0;
        length = nullptr;
        const std::uint32_t newLength = context->toUint32(value);
        if (newLength < oldLength) {
            // Only the index properties that exist go, so a huge shrink costs nothing extra.
            if (object->elements.size() > newLength)
                object->elements.resize(newLength);
            if (object->sparse)
                object->sparse->eraseFrom(newLength, DontDelete);
            // Without element storage the index properties sit among the named ones, so each slot
            // is tested, and a slot can have a null name. Going from length 5 to 2 deletes the
            // names 2, 3 and 4 and leaves a property such as "foo" alone.
            for (int slot = 0; !object->hasElements && slot < object->properties.size(); ++slot) {
                ESString *n = object->properties[slot].name;
                if (n && n->elementIndex != ESString::NotIndex && n->elementIndex >= newLength)
                    context->deleteProperty(object, n);
            }
        }
        // Growing creates no elements: storing 100 as the length of an array of 3 changes just the
        // number.
        setLength(object, newLength);
        return;
    }
    if (name->elementIndex != ESString::NotIndex && object->hasElements) {
        context->putElement(object, name->elementIndex, value);
        raiseLength(context, object, name->elementIndex);
        return;
    }
    const ESProperty *length = object->ownProperty(g_lengthString);
    // Copied because the comparison after the store needs the length from before it. hadLength
    // keeps an object without a length apart from one whose stored length counts as 0.
    const ESValue oldLength = length ? length->value : ESValue();
    const bool hadLength = length != nullptr;
    length = nullptr; // the store below may move the table
    ESClass::put(context, object, name, value);
    const std::uint32_t index = name->elementIndex;
    if (index == ESString::NotIndex)
        return;
    // With length 3, a store to index 7 gives 8 and a store to index 1 leaves 3. The sum is made
    // in double, so the largest index cannot wrap round to 0.
    if (!hadLength || index >= context->toUint32(oldLength))
        setLength(object, double(index) + 1);
}

// The counterpart of put for callers that hold an index instead of a name. Without element storage
// it goes through put, which takes care of the length; otherwise the length is raised here.
void ESNativeArray::putElement(ESContext *context, ESObject *object, std::uint32_t index, const ESValue &value)
{
    if (!object->hasElements) {
        put(context, object, ESStringPool::number(index), value);
        return;
    }
    context->putElement(object, index, value);
    raiseLength(context, object, index);
}

// Never lowers the length: an index below it changes nothing.
void ESNativeArray::raiseLength(ESContext *context, ESObject *object, std::uint32_t index)
{
    int slot = object->properties.find(g_lengthString);
    if (slot < 0 || std::uint64_t(index) >= context->toUint32(object->properties[slot].value))
        setLength(object, double(index) + 1);
}

// Writes the property table directly, since put would treat the store as a script's change of
// length and call back here. A ReadOnly length keeps its value, and one that does not exist yet is
// created with DontEnum and DontDelete.
void ESNativeArray::setLength(ESObject *object, double length)
{
    int slot = object->properties.find(g_lengthString);
    if (slot < 0)
        object->properties.append(g_lengthString, DontEnum | DontDelete, ESValue::fromNumber(length));
    else if (!(object->properties[slot].attributes & ReadOnly))
        object->properties[slot].value = ESValue::fromNumber(length);
}

// Builds the constructor and fills context->arrayPrototype, which must exist by now. The prototype
// gets a length of its own, starting at 0.
void ESNativeArray::install(ESContext *context)
{
    ESObject *prototype = context->arrayPrototype;
    mkbiobj(context, Builtin("Array", "Array", 0, true, Constructor), prototype, this);
    context->valinstant(prototype, DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(0));
    // The last column is the id that call switches on. call passes ids outside the range from
    // ToString to Sort to the base class, so the id of a new method has to lie within that range.
    const Builtin rows[] = {
        {"toString", "Array.prototype.toString", 0, false, ToString},
        {"toLocaleString", "Array.prototype.toLocaleString", 0, false, ToLocaleString},
        {"concat", "Array.prototype.concat", 0, false, Concat},
        {"join", "Array.prototype.join", 1, false, Join},
        {"pop", "Array.prototype.pop", 0, false, Pop},
        {"push", "Array.prototype.push", 0, false, Push},
        {"reverse", "Array.prototype.reverse", 0, false, Reverse},
        {"shift", "Array.prototype.shift", 0, false, Shift},
        {"slice", "Array.prototype.slice", 2, false, Slice},
        {"sort", "Array.prototype.sort", 1, false, Sort},
    };
    for (const Builtin &row : rows)
        biinst(context, prototype, row, context->functionPrototype, this, DontEnum);
}

namespace {

// Reads the length through get, so the methods can also work on an object of another class that
// has a "length".
std::uint32_t lengthOf(ESContext *context, ESObject *object)
{
    return context->toUint32(context->get(object, g_lengthString));
}

// Element access of the methods: arrays by index (the class's get is the ordinary one),
// other objects through their class by name.
ESValue element(ESContext *context, ESObject *object, std::uint32_t index)
{
    if (context->isarray(object))
        return ESContext::getElement(object, index);
    return context->get(object, ESStringPool::number(index));
}

// An array is stored to through arrayClass so that its length follows. Function objects are left
// out because their "length" means something else, as ESNativeArray::put explains.
void storeElement(ESContext *context, ESObject *object, std::uint32_t index, const ESValue &value)
{
    if (context->isarray(object) && !object->isFunction())
        context->arrayClass->putElement(context, object, index, value);
    else
        context->put(object, ESStringPool::number(index), value);
}

// Stores the value at the index; an undefined value deletes the element instead.
void storeOrDelete(ESContext *context, ESObject *object, std::uint32_t index, const ESValue &value)
{
    if (value.isUndefined())
        context->deleteProperty(object, index);
    else
        storeElement(context, object, index, value);
}

// A relative position (negative counts from the end) clamped into [0, length]; positions reach
// 2^32 - 1 as lengths do, and huge values and the infinities clamp by their sign.
std::int64_t relativePosition(ESContext *context, const ESValue &v, std::uint32_t length)
{
    const double d = context->toInteger(v);
    // For length 5, -2 becomes 3, -9 becomes 0 and 8 becomes 5. The clamp is done in double
    // because an infinity has no integer form to convert to first.
    const double p = d < 0 ? std::max(d + double(length), 0.0) : std::min(d, double(length));
    return std::int64_t(p);
}

} // namespace

// Undefined and null add no text but keep their separator, so 1, null, 3 joined with "," reads
// "1,,3". When pollStop asks to stop, the text built so far is returned.
QString ESNativeArray::join(ESContext *context, ESObject *object, const QString &separator)
{
    const std::uint32_t length = lengthOf(context, object);
    QString text;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (context->pollStop())
            break;
        if (i)
            text += separator;
        const ESValue v = element(context, object, i);
        if (!v.isUndefined() && !v.isNull())
            text += context->toString(v);
        // Tested in each round, so an overlong text is noticed at the element that passes the
        // limit and not after the whole array was appended.
        if (text.size() > ESContext::maxStringLength)
            context->checkStringLength(text.size());
    }
    return text;
}

// Sorts in place through the element helpers, so it also takes objects that are no arrays. An
// undefined value that moves ends up as an absent element, because storeOrDelete deletes instead
// of storing it.
void ESNativeArray::sort(ESContext *context, ESObject *object, ESObject *comparator)
{
    const std::uint32_t n = lengthOf(context, object);
    if (n < 2)
        return;
    // Undefined sorts after everything else; a NaN result counts as greater.
    auto greater = [context, object, comparator](const ESValue &a, const ESValue &b) {
        // Two undefined values are not greater than each other, so the inner loop stops at them
        // instead of moving one past the other.
        if (a.isUndefined())
            return !b.isUndefined();
        if (b.isUndefined())
            return false;
        if (comparator) {
            const ESValue pair[2] = {a, b};
            ESValue result;
            context->call(comparator, object, 2, pair, result);
            const double c = context->ToNumber(result);
            return c > 0 || std::isnan(c);
        }
        // Without a comparator the texts are compared, so 10 sorts before 9.
        return context->toString(a) > context->toString(b);
    };
    // Shell sort with the gaps (n + 3) / 5, then (h + 1) / 3 down to 1; in 64 bits, as n + 3
    // and j + h pass 2^32 for the longest arrays.
    for (std::uint64_t h = (std::uint64_t(n) + 3) / 5; h >= 1; h = (h + 1) / 3) {
        // An insertion sort from the back: the values at e + h, e + 2h and so on are already in
        // order, and t moves up past those it is greater than. With h = 1 and the values 3, 1, 2,
        // the 1 stays, then the 3 lets 1 and 2 slide down and lands at index 2. e is signed so
        // that it can drop below 0. For 100 elements the gaps are 20, 7, 2 and 1.
        for (std::int64_t e = std::int64_t(n) - std::int64_t(h) - 1; e >= 0; --e) {
            if (context->pollStop())
                return;
            const ESValue t = element(context, object, std::uint32_t(e));
            std::uint64_t last = 0;
            bool moved = false;
            for (std::uint64_t j = std::uint64_t(e) + h; j < n; j += h) {
                if (context->pollStop())
                    return;
                const ESValue v = element(context, object, std::uint32_t(j));
                if (!greater(t, v))
                    break;
                storeOrDelete(context, object, std::uint32_t(j - h), v);
                last = j;
                moved = true;
            }
            // t is written once, to the place the last shifted value left. If nothing was shifted,
            // it already stands where it belongs.
            if (moved)
                storeOrDelete(context, object, std::uint32_t(last), t);
        }
        if (h == 1)
            break;
    }
}

// args works both ways: the arguments come in and args[0] carries the result out. Some methods
// read their parameters without looking at argc (Slice reads args[1]), so the caller has to supply
// undefined for those that were not passed.
void ESNativeArray::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    const int id = function->builtinId;
    if (id == Constructor) {
        // A single number is a length, anything else is the list of elements: Array(3) has length
        // 3 and no elements, while Array("3") holds one string. 1.5, -1 and NaN differ from their
        // unsigned 32-bit form and raise the range error.
        if (argc == 1 && args[0].isNumber()) {
            const std::uint32_t length = context->toUint32(args[0]);
            if (double(length) != args[0].number)
                context->throwException(context->rangeErrorClass->object(), QStringLiteral("bad length in array constructor"));
            ESObject *array = context->newArray(0, nullptr);
            context->put(array, g_lengthString, ESValue::fromNumber(length));
            args[0] = ESValue::fromObject(array);
        } else {
            args[0] = ESValue::fromObject(context->newArray(argc, args));
        }
        return;
    }
    if (id < ToString || id > Sort) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }
    // A method taken out of its array and called plainly may get no this object.
    ESObject *self = thisObject ? thisObject : context->global;
    switch (id) {
    case ToString:
    case ToLocaleString:
        // These two insist on an array; the methods below accept other objects too.
        if (!context->isarray(self))
            context->throwTypeError(QStringLiteral("Array.prototype.toString requires an array"));
        args[0] = context->mktext(join(context, self, QStringLiteral(",")));
        return;
    case Join: {
        const QString separator = args[0].isUndefined() ? QStringLiteral(",") : context->toString(args[0]);
        args[0] = context->mktext(join(context, self, separator));
        return;
    }
    case Concat: {
        ESObject *result = context->newArray(0, nullptr);
        std::uint32_t n = 0;
        std::vector<ESValue> items;
        items.reserve(std::size_t(argc) + 1);
        // The receiver goes in as the first item, so one loop handles it and the arguments alike.
        // rooted is given the vector's data pointer, so items must not grow once it exists.
        items.push_back(ESValue::fromObject(self));
        items.insert(items.end(), args, args + argc);
        const ESContext::RootedValues rooted(context, items.data(), items.size());
        for (const ESValue &item : items) {
            // Arrays are opened one level deep: [1].concat([2, [3]]) has the three elements 1, 2
            // and [3].
            if (item.isObject() && context->isarray(item.object)) {
                const std::uint32_t length = lengthOf(context, item.object);
                for (std::uint32_t k = 0; k < length && !context->pollStop(); ++k) {
                    const ESValue v = element(context, item.object, k);
                    if (!v.isUndefined())
                        storeElement(context, result, n++, v);
                }
            } else {
                storeElement(context, result, n++, item);
            }
        }
        args[0] = ESValue::fromObject(result);
        return;
    }
    case Pop:
    case Shift: {
        const std::uint32_t length = lengthOf(context, self);
        if (length == 0) {
            // Stored even though the length already counts as 0, so an object without a "length"
            // has one afterwards.
            context->put(self, g_lengthString, ESValue::fromNumber(0));
            args[0] = ESValue();
            return;
        }
        ESValue result;
        if (id == Pop) {
            result = element(context, self, length - 1);
        } else {
            result = element(context, self, 0);
            // The ascending order matters: each value moves down into a place whose own value was
            // already read. Starting at the end would overwrite values before they were copied.
            for (std::uint32_t k = 1; k < length; ++k) {
                if (context->pollStop())
                    return;
                storeElement(context, self, k - 1, element(context, self, k));
            }
        }
        // For an array the length store below would drop the last element too, but for an object
        // of another class the element has to be deleted by itself.
        context->deleteProperty(self, length - 1);
        context->put(self, g_lengthString, ESValue::fromNumber(length - 1));
        args[0] = result;
        return;
    }
    case Push: {
        // Read once, because each store to an array raises it. With length 3 and two arguments the
        // indexes are 3 and 4 and the result is 5.
        const std::uint32_t length = lengthOf(context, self);
        for (int i = 0; i < argc; ++i)
            storeElement(context, self, std::uint32_t(length + std::uint32_t(i)), args[i]);
        args[0] = ESValue::fromNumber(double(length) + argc);
        return;
    }
    case Reverse: {
        const std::uint32_t length = lengthOf(context, self);
        // Swaps pairs from both ends: length 5 swaps 0 with 4 and 1 with 3 and leaves 2 in place.
        // Both values are read before either is written.
        for (std::uint32_t lower = 0; lower < length / 2 && !context->pollStop(); ++lower) {
            const std::uint32_t upper = length - 1 - lower;
            const ESValue lowerValue = element(context, self, lower);
            const ESValue upperValue = element(context, self, upper);
            storeOrDelete(context, self, lower, upperValue);
            storeOrDelete(context, self, upper, lowerValue);
        }
        args[0] = ESValue::fromObject(self);
        return;
    }
    case Slice: {
        const std::uint32_t length = lengthOf(context, self);
        // With length 4, slice(-3, -1) gives start 1 and end 3, so elements 1 and 2 are copied.
        // When start is not below end, the result stays empty.
        const std::int64_t start = relativePosition(context, args[0], length);
        const std::int64_t end = args[1].isUndefined() ? length : relativePosition(context, args[1], length);
        ESObject *result = context->newArray(0, nullptr);
        for (std::int64_t k = start; k < end && !context->pollStop(); ++k) {
            // The short way for a value in element storage. The pointer leads into self while the
            // store goes to the new array, so growing result does not move the value being copied.
            if (context->isarray(self) && self->denseElement(std::uint32_t(k))) {
                storeElement(context, result, std::uint32_t(k - start), *self->denseElement(std::uint32_t(k)));
                continue;
            }
            // An absent element is left out but keeps its place, since the target index is k -
            // start and not a running count.
            ESString *name = ESStringPool::number(std::uint32_t(k));
            if (context->hasProperty(self, name))
                storeElement(context, result, std::uint32_t(k - start), context->get(self, name));
        }
        args[0] = ESValue::fromObject(result);
        return;
    }
    case Sort: {
        ESObject *comparator = nullptr;
        if (!args[0].isUndefined()) {
            // Tested before the sort and not at the first comparison, which an array of fewer than
            // two elements would never reach.
            if (!args[0].isObject() || !args[0].object->callClosure)
                context->throwError(QStringLiteral("Array.prototype.sort argument is not a function"));
            comparator = args[0].object;
        }
        sort(context, self, comparator);
        args[0] = ESValue::fromObject(self);
        return;
    }
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}

// Makes new Array(...) and Array(...) build the same kind of object by running the constructor
// branch of call. The array methods share this class but cannot be constructed, so their ids raise
// an error.
ESObject *ESNativeArray::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    // No this object is needed, as the constructor branch returns before one is looked at.
    context->call(function, nullptr, argc, args, result);
    return context->CoerceToObj(result).object;
}
