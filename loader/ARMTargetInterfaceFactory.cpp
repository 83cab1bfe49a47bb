/*
 * Makes target interfaces from class names and holds the factory that the whole program shares. A
 * factory has to be installed before the first instance() call, or that call makes a default one
 * without call-backs.
 */
#include "loader/ARMTargetInterfaceFactory.h"

#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "loader/ARMTargetInterfaces.h"
#include "target/LoaderTargetInterface.h"

#include <cstring>
#include <iterator>

namespace {
TargetInterfaceFactory *programFactory = nullptr;
}

ARMTargetInterfaceFactory::ARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *callbacks)
    : m_callbacks(callbacks)
{
    infos.assign(std::begin(kARMTargetInterfaces), std::end(kARMTargetInterfaces));
}

// The caller owns the result. The call-backs are read at this moment, so a later setCallbacks()
// does not reach targets already made. Names not matched here go to the base class.
TargetInterface *ARMTargetInterfaceFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(m_callbacks);
    if (std::strcmp(classname, "SerialLoaderTargetInterface") == 0)
        return new SerialLoaderTargetInterface(m_callbacks);
    if (std::strcmp(classname, "ARMGenericTargetInterface") == 0)
        return new ARMGenericTargetInterface(m_callbacks);
    return TargetInterfaceFactory::create(classname);
}

void setTargetInterfaceFactory(TargetInterfaceFactory *factory)
{
    programFactory = factory;
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    if (!programFactory)
        programFactory = new ARMTargetInterfaceFactory();
    return programFactory;
}
