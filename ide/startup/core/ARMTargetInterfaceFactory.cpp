#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "loader/ARMTargetInterfaces.h"
#include "target/LoaderTargetInterface.h"

#include <cstring>
#include <iterator>

IdeARMTargetInterfaceFactory::IdeARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *(*callbacks)())
    : m_callbacks(callbacks)
{
    infos.assign(std::begin(kARMTargetInterfaces), std::end(kARMTargetInterfaces));
}

TargetInterface *IdeARMTargetInterfaceFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    TargetInterfaceHelperFunctions *callbacks = m_callbacks ? m_callbacks() : nullptr;
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(callbacks);
    if (std::strcmp(classname, "SerialLoaderTargetInterface") == 0)
        return new SerialLoaderTargetInterface(callbacks);
    return TargetInterfaceFactory::create(classname);
}
