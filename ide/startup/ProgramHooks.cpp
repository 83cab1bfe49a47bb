// The IDE's answers to the shared code's per-program hooks: the target kinds and the
// call-backs every target gets.
#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "ide/mainwindow/OmbrelWindow.h"

TargetInterfaceHelperFunctions *targetInterfaceHelperFunctions()
{
    // The main window's target side answers the target layer; none before it exists.
    return dravoOmbrelWindow;
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    static TargetInterfaceFactory *factory = new IdeARMTargetInterfaceFactory(targetInterfaceHelperFunctions);
    return factory;
}
