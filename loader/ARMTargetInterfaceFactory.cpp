#include "loader/ARMTargetInterfaceFactory.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "target/LoaderTargetInterface.h"

#include <cstring>

namespace {
TargetInterfaceFactory *programFactory = nullptr;
}

ARMTargetInterfaceFactory::ARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *callbacks)
    : m_callbacks(callbacks)
{
    infos = {
        {"ARMSimulatorTargetInterface", "sim", "ARM Simulator", true},
        {"SerialLoaderTargetInterface", "serial", "Serial Loader", false},
        {"ARMUSBDravoConnectTargetInterface", "usb", "USB DravoConnect for ARM", true},
        {"OlimexARMUSBOCDTargetInterface", "olimex_arm_usb_ocd", "Olimex ARM-USB-OCD", true},
        {"OlimexARMUSBTinyTargetInterface", "olimex_arm_usb_tiny", "Olimex ARM-USB-TINY", true},
        {"AmontecJTAGkeyTargetInterface", "amontec_jtagkey", "Amontec JTAGkey", true},
        {"XverveSignalyzerHTargetInterface", "signalyzer_h", "Xverve Signalyzer H", true},
        {"GenericFT2232TargetInterface", "generic_ft2232", "Generic FT2232 Device", true},
        {"ARMGenericTargetInterface", "generic", "Generic", true},
    };
}

TargetInterface *ARMTargetInterfaceFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(m_callbacks);
    if (std::strcmp(classname, "SerialLoaderTargetInterface") == 0)
        return new SerialLoaderTargetInterface(m_callbacks);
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
