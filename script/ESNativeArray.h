// The class of Array objects: the length rule, the Array constructor and Array.prototype methods.
#pragma once

#include "script/ESClass.h"

#include <QString>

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
    // Defines the Array constructor and Array.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // The constructor called as a function, its result as an object.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // The elements 0 to length - 1 as texts (empty for undefined and null) joined by separator.
    static QString join(ESContext *context, ESObject *object, const QString &separator);

private:
    static void setLength(ESObject *object, double length);
    static void sort(ESContext *context, ESObject *object, ESObject *comparator);
};
