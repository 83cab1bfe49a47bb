// The IDE's answers to the shared code's per-program hooks: the target kinds and the
// call-backs every target gets.
#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/targetviews/TargetProgressHost.h"

#include <QProgressDialog>

TargetInterfaceHelperFunctions *targetInterfaceHelperFunctions()
{
    // Long target operations show their progress over the main window.
    static TargetProgressHost *host = nullptr;
    if (!host && ombrelWindow)
        host = new TargetProgressHost(ombrelWindow);
    return host;
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    static TargetInterfaceFactory *factory = new IdeARMTargetInterfaceFactory(targetInterfaceHelperFunctions);
    return factory;
}
