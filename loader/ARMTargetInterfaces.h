// The target kinds the command-line loader can name, in menu order (plain C data, read by the
// loader's factory and by the usage text).
#pragma once

#include "target/TargetInterfaceInfo.h"

inline constexpr TargetInterfaceInfo kARMTargetInterfaces[] = {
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
