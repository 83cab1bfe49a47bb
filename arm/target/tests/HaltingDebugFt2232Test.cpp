// The ARM11 and Cortex-A/R interfaces reached the way a user reaches them: the "generic_ft2232"
// target kind over the emulated libusb and FT2232 MPSSE engine, with the emulated ARM11 TAP or
// the emulated DAP and Cortex-A8 behind it, made by the kind from the project's debug interface
// type and core. Connect, halt, run to a hardware breakpoint, read memory and registers.
#include "ARMTargetTestSupport.h"

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/ARMTargetKinds.h"
#include "arm/target/BrevaneARM11DebugInterface.h"
#include "arm/target/BrevaneARMv7ARDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "tests/emulated/Arm11Tap.h"
#include "tests/emulated/CortexARSystem.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// At 0x100: mov r0, #0; add r0, r0, #1; add r0, r0, #1; b 0x104.
void loadCountingLoop(ARMSimulatorRAM &ram, ARMRegisters &core)
{
    const u32 code[] = {0xE3A00000u, 0xE2800001u, 0xE2800001u, 0xEAFFFFFCu};
    ram.load(0x100, code, sizeof code);
    core.setRegister(ARMRegisters::cpsr, 0xD3);
    core.setRegister(ARMRegisters::r15, 0x100);
    ram.write(0x3000, 0x600DF00Du, 4);
}

FakeUsbDevice &attach(MpsseEngine &chip)
{
    FakeUsbDevice d;
    d.vendorId = 0x0403;
    d.productId = 0x6010;
    d.bcdDevice = 0x0700;
    d.serial = "FT-11";
    d.interfaces = {{{0x81, 512}, {0x02, 512}}, {{0x83, 512}, {0x04, 512}}};
    d.function = &chip;
    return FakeUsb::attach(d);
}

struct KindRig {
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<ARMHardwareTargetInterface> target;

    KindRig(const char *architecture, const char *core, const char *type)
    {
        FakeUsb::clear();
        project.set("arm_architecture", QLatin1String(architecture));
        project.set("arm_core_type", QLatin1String(core));
        project.set("arm_target_debug_interface_type", QLatin1String(type));
        project.set("arm_target_interface_type", QStringLiteral("JTAG"));
        // The factory the command-line loader and the IDE make their targets with.
        target.reset(dynamic_cast<ARMHardwareTargetInterface *>(
            createARMTargetInterface("GenericFT2232TargetInterface", &host)));
        if (target)
            target->syncSettingsWithProject(project.project(), "Debug");
    }
    ~KindRig()
    {
        if (target && target->isConnected())
            target->disconnect();
        target.reset();
        FakeUsb::clear();
    }
    // Runs to a hardware breakpoint at address; the PC there.
    unsigned runTo(unsigned address)
    {
        ARMDebugInterface *di = target->getDebugInterface();
        target->registers2()->setPC(0x100);
        std::unique_ptr<ARMRangedBreakpoint> bp(di->createBreakpoint(address, 4, 0, 0xFFFFFFFFu, 0, 0x24));
        bp->set();
        target->go();
        bool stopped = false;
        for (int i = 0; i < 20000 && !stopped; ++i) {
            bool comm = false;
            target->poll(stopped, comm);
        }
        bp->clear();
        return stopped ? target->registers2()->getPC() : 0xFFFFFFFFu;
    }
};

} // namespace

TEST(HaltingDebugFt2232, TheGenericFt2232KindDebugsAnArm11)
{
    ARMSimulatorRAM ram;
    Arm11Tap tap(&ram);
    JtagChain chain({&tap});
    MpsseEngine chip(&chain, 512);
    loadCountingLoop(ram, tap.registers());
    KindRig rig("v6", "ARM1136J-S", "ARM11");
    ASSERT_NE(rig.target, nullptr);
    attach(chip);
    ASSERT_TRUE(rig.target->connect(QString(), true)) << rig.host.lines.join('\n').toStdString();
    ASSERT_NE(dynamic_cast<BrevaneARM11DebugInterface *>(rig.target->getDebugInterface()), nullptr);
    // A reset without a reset script stops the core (nSRST, then the reset vector catch or a
    // halt request), and a target reported stopped is halted.
    rig.target->reset(true, true);
    EXPECT_TRUE(tap.core().halted());
    EXPECT_TRUE(rig.target->isStopped());
    rig.target->stop();
    ASSERT_TRUE(tap.core().halted());
    EXPECT_EQ(rig.runTo(0x108), 0x108u);
    EXPECT_EQ(rig.target->registers2()->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0)),
              1u); // one pass from 0x100
    EXPECT_EQ(rig.target->peekWord(0x3000), 0x600DF00Du);
    EXPECT_TRUE(chip.m_unknown.empty());
    EXPECT_TRUE(tap.core().m_faults.empty());
}

TEST(HaltingDebugFt2232, TheGenericFt2232KindDebugsACortexA8)
{
    ARMSimulatorRAM ram;
    CortexARSystem system(&ram);
    SwjDpTarget swj(&system);
    swj.dap().m_apIdr = 0x24770001u;
    MpsseEngine chip(&swj, 512);
    loadCountingLoop(ram, system.registers());
    KindRig rig("v7A", "Cortex-A8", "ADIv5");
    ASSERT_NE(rig.target, nullptr);
    attach(chip);
    ASSERT_TRUE(rig.target->connect(QString(), true)) << rig.host.lines.join('\n').toStdString();
    auto *di = dynamic_cast<BrevaneARMv7ARDebugInterface *>(rig.target->getDebugInterface());
    ASSERT_NE(di, nullptr);
    EXPECT_STREQ(di->deviceName(), "Cortex-A8 r3p2");
    // The reset's TAP reset (TRST) must not leave the access port instruction unloaded.
    rig.target->reset(true, true);
    EXPECT_TRUE(system.core().halted());
    EXPECT_TRUE(rig.target->isStopped());
    rig.target->stop();
    ASSERT_TRUE(system.core().halted());
    EXPECT_EQ(rig.runTo(0x108), 0x108u);
    EXPECT_EQ(rig.target->registers2()->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(0)),
              1u); // one pass from 0x100
    EXPECT_EQ(rig.target->peekWord(0x3000), 0x600DF00Du);
    EXPECT_TRUE(chip.m_unknown.empty());
    EXPECT_TRUE(system.core().m_faults.empty());
}
