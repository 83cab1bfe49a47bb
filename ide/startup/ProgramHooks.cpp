// The IDE's answers to the shared code's per-program hooks: the target kinds and the
// call-backs every target gets.
#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "ide/targetviews/TargetCallbacks.h"

TargetInterfaceHelperFunctions *targetInterfaceHelperFunctions()
{
    // The target views answer the target layer over the main window (the host the start-up
    // installs).
    return ide::targetviews::targetCallbacks();
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    static TargetInterfaceFactory *factory = new IdeARMTargetInterfaceFactory(targetInterfaceHelperFunctions);
    return factory;
}
