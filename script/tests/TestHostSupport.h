// A host class for the engine's tests: a few methods that report what the call protocol gave
// them, a constructor, and a host object with plain and attributed properties.
#pragma once

#include "script/ESClass.h"
#include "script/ESContext.h"

#include <vector>

namespace estest {

class TestHost : public ESClass
{
public:
    enum Id { Maker = 0, Add = 1, Argc = 2, This = 3, Five = 4, Slots = 5, Silent = 6, X = 7, Frame = 8, Scope = 9, Fail = 10, OutOfMemory = 11, Foreign = 12, Unknown = 42 };
    TestHost() : ESClass("TestHost") {}

    // Installs on the global object: hostAdd (2 arguments), hostArgc (2), hostThis (0),
    // hostFive (0), hostSlots (2), hostSilent (0), hostX (0, returns 'x'), hostFrame (0, the
    // running frame's count), hostScope (0, the head scope object), hostFail (0, raises a
    // TypeError "host failure"), hostOutOfMemory (0, raises std::bad_alloc), hostForeign (0,
    // raises std::runtime_error "foreign"), hostUnknown (an id the class does not
    // handle), the constructor HostMaker, and the host object TestHost with a method add, "tag"
    // 'H', "count" 1 and "fixed" 7 (DontDelete).
    void installAll(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // What the last hostSlots call saw: the count and its first two slots.
    int lastArgc = -1;
    std::vector<ESValue> lastSlots;
};

} // namespace estest
