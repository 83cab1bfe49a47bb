// The target kinds the command-line loader can name, and the program's factory hook.
#pragma once

#include "target/TargetInterfaceFactory.h"

class TargetInterfaceHelperFunctions;

class ARMTargetInterfaceFactory : public TargetInterfaceFactory
{
public:
    // The call-backs every made target gets (the loader's).
    explicit ARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *callbacks = nullptr);
    // The simulator and the serial loader are made; the probe kinds are listed but this build
    // has no target for them yet (null).
    TargetInterface *create(const char *classname) override;
    void setCallbacks(TargetInterfaceHelperFunctions *callbacks) { m_callbacks = callbacks; }

private:
    TargetInterfaceHelperFunctions *m_callbacks;
};

// Installs the factory that TargetInterfaceFactory::instance() returns in this program.
void setTargetInterfaceFactory(TargetInterfaceFactory *factory);
