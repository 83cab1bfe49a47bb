/*
 * Lists the ARM target kinds from the shared kARMTargetInterfaces table, keeping its order, and
 * makes a target by asking the loader's maker first and the base factory second.
 */
#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "arm/target/ARMTargetKinds.h"
#include "loader/ARMTargetInterfaces.h"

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
    // The IDE makes the kinds the command-line loader makes, with the window's call-backs.
    if (TargetInterface *target = createARMTargetInterface(classname, m_callbacks ? m_callbacks() : nullptr))
        return target;
    // Reached when the loader's maker returned null, so the base factory decides about such a
    // name.
    return TargetInterfaceFactory::create(classname);
}
