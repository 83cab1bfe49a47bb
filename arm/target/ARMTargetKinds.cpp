#include "arm/target/ARMTargetKinds.h"

#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "arm/target/FT2232AdapterTargets.h"
#include "target/LoaderTargetInterface.h"

#include <cstring>

TargetInterface *createARMTargetInterface(const char *classname, TargetInterfaceHelperFunctions *callbacks)
{
    if (!classname)
        return nullptr;
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(callbacks);
    if (std::strcmp(classname, "SerialLoaderTargetInterface") == 0)
        return new SerialLoaderTargetInterface(callbacks);
    if (std::strcmp(classname, "ARMGenericTargetInterface") == 0)
        return new ARMGenericTargetInterface(callbacks);
    if (std::strcmp(classname, "ARMUSBDravoConnectTargetInterface") == 0)
        return new ARMUSBDravoConnectTargetInterface(callbacks);
    return createFT2232Target(classname, callbacks);
}
