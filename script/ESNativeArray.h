// The class of Array objects: the length rule, the Array constructor and Array.prototype methods.
#pragma once

#include "script/ESClass.h"

#include <QString>

#include <cstdint>

class ESContext;

class ESNativeArray : public ESClass
{
public:
    // Dispatch ids of the rows (1 is unused).
    enum Id { Constructor = 0, ToString = 2, ToLocaleString = 3, Concat = 4, Join = 5, Pop = 6, Push = 7,
              Reverse = 8, Shift = 9, Slice = 10, Sort = 11 };

    ESNativeArray() : ESClass("Array") {}
    // An index at or above "length" raises it; storing "length" deletes the index properties
    // at or above the new length. An array's own "length" is DontEnum and DontDelete.
    void put(ESContext *context, ESObject *object, ESString *name, const ESValue &value) override;
    // The store of an element by index: the same rule as put of the index's name, without
    // the name while the element lies in the array's dense vector.
    void putElement(ESContext *context, ESObject *object, std::uint32_t index, const ESValue &value);
    // Defines the Array constructor and Array.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // The constructor called as a function, its result as an object.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // The elements 0 to length - 1 as texts (empty for undefined and null) joined by separator.
    static QString join(ESContext *context, ESObject *object, const QString &separator);

private:
    static void setLength(ESObject *object, double length);
    // "length" becomes index + 1 when the index is at or above it.
    static void raiseLength(ESContext *context, ESObject *object, std::uint32_t index);
    static void sort(ESContext *context, ESObject *object, ESObject *comparator);
};
