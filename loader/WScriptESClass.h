// The script object "WScript" of the command-line loader: Echo prints its argument on standard
// output without a line end.
#pragma once

#include "script/ESClass.h"

class WScriptESClass : public ESClass
{
public:
    enum Id { Echo = 0 };

    WScriptESClass() : ESClass("WScript") {}
    ESObject *installScriptObject(ESContext *context) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
};
