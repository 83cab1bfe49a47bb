// The class of activation objects, which hold the parameters and locals of functions that
// need them by name (closures over outer locals, with, arguments).
#pragma once

#include "script/ESClass.h"

class ESActivation : public ESClass
{
public:
    ESActivation() : ESClass("activation") {}
};
