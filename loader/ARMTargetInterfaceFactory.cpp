#include "loader/ARMTargetInterfaceFactory.h"

#include "arm/target/ARMTargetKinds.h"
#include "loader/ARMTargetInterfaces.h"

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

TargetInterface *ARMTargetInterfaceFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    if (TargetInterface *target = createARMTargetInterface(classname, m_callbacks))
        return target;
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
