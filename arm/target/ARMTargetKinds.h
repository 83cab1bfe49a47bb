// The ARM target kinds a program makes by class name: the simulator, the serial loader, the
// maker's USB adapters, the FT2232 adapters and any adapter through a plug-in. The command-line loader's factory and the IDE's
// both make their targets here.
#pragma once

#include "target/TargetInterfaceInfo.h"

class TargetInterface;
class TargetInterfaceHelperFunctions;

// A new target of the named class with these call-backs (the caller owns it); null for a class
// this build does not make.
TargetInterface *createARMTargetInterface(const char *classname, TargetInterfaceHelperFunctions *callbacks);

// The kinds, in menu order: the one list behind the command-line loader's factory and usage
// text, the IDE's factory and the IDE's default targets file (targets.xml holds one target
// of every kind).
inline constexpr TargetInterfaceInfo kARMTargetKinds[] = {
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
