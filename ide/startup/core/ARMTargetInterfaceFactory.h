// The IDE's target kinds, in the order of the targets window's "&New Target Interface" menu,
// made by class name.
#pragma once

#include "target/TargetInterfaceFactory.h"

class TargetInterfaceHelperFunctions;

class IdeARMTargetInterfaceFactory : public TargetInterfaceFactory
{
public:
    // Every target made gets the call-backs returned by the function at the time it is made
    // (the main window's, once it exists).
    explicit IdeARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *(*callbacks)() = nullptr);

    // Exact, case-sensitive class names only (a short name makes nothing). The simulator and
    // the serial loader are made; the probe kinds are listed but have no target in this build
    // yet (null).
    TargetInterface *create(const char *classname) override;

private:
    TargetInterfaceHelperFunctions *(*m_callbacks)();
};
