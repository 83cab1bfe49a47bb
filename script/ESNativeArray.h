// The class of Array objects: stores keep "length" one past the highest index.
#pragma once

#include "script/ESClass.h"

class ESContext;

class ESNativeArray : public ESClass
{
public:
    ESNativeArray() : ESClass("Array") {}
    // An index at or above "length" raises it; storing "length" deletes the index properties
    // at or above the new length. An array's own "length" is DontEnum and DontDelete.
    void put(ESContext *context, ESObject *object, ESString *name, const ESValue &value) override;
    // Defines the Array constructor and Array.prototype methods (run by mkexec).
    void install(ESContext *context);

private:
    static void setLength(ESObject *object, double length);
};
