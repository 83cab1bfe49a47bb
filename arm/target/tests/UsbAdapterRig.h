// An emulated adapter of the USB DravoConnect family on the emulated libusb, for the tests of
// the USB adapter target: the generation's emulated firmware (the boot loader's for the first
// generation, the remote protocol's behind an FTDI chip or the adapter's own pipes for the
// others) in front of an emulated ARM7TDMI at pin level, looping at 0 until halted.
#pragma once

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <cstring>
#include <memory>
#include <string>

namespace usbrig {

// The chain whose TCK line the firmware's agent drives for the RTCK probe (the bit-bang driver
// only clocks): a level of 1 is a rising edge, 0 a falling one.
inline JtagChain *g_tckChain = nullptr;
inline void setTckLevel(_armd_t *, int level)
{
    if (!g_tckChain)
        return;
    if (level)
        g_tckChain->risingEdge();
    else
        g_tckChain->fallingEdge();
}

// One emulated adapter of a generation on the emulated bus, an ARM7TDMI behind its firmware.
struct Adapter {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    BitBangProbe probe{&chain};
    _armd_t inner;
    RemoteFirmware remote{&inner};
    DravoConnect2Firmware ancient{&inner};
    std::unique_ptr<UsbFunction> function;
    FakeUsbDevice *device = nullptr;

    Adapter(unsigned productId, const char *serial,
            unsigned short vendorId = ARMUSBDravoConnectTargetInterface::adapterVendorId)
    {
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        inner.setTCK = setTckLevel;
        core.m_instructionsPerClock = 20;
        const u32 loop = 0xEAFFFFFE;
        ram.load(0, &loop, 4);
        core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        core.registers().setRegister(ARMRegisters::r15, 0);
        core.resume();
        remote.m_pro = productId == ARMUSBDravoConnectTargetInterface::Pro;
        remote.m_versionText = std::string("emulated ") + serial;
        FakeUsbDevice d;
        d.vendorId = vendorId;
        d.productId = std::uint16_t(productId);
        d.serial = serial;
        UsbFunction *f = nullptr;
        if (productId == ARMUSBDravoConnectTargetInterface::Ancient) {
            f = &ancient;
            ancient.m_applicationInfo[3] = 0x0B00; // ARM7, ARM9, variable-rate clock
        } else if (productId == ARMUSBDravoConnectTargetInterface::Classic) {
            d.bcdDevice = 0x0500;
            function = std::make_unique<RemoteFirmwareFtdi>(&remote);
            f = function.get();
        } else {
            function = std::make_unique<RemoteFirmwareUsb>(&remote);
            f = function.get();
        }
        d.function = f;
        device = &FakeUsb::attach(d);
        ancient.m_device = device;
    }
};

} // namespace usbrig
