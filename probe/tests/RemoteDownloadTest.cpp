// A download through an emulated DravoConnect Pro (emulated libusb, remote protocol, emulated
// firmware on each protocol version) into an emulated ARM7TDMI: the image of a program built by
// arm-none-eabi-gcc is written and verified, the core runs from _start to a watchpoint on
// done(), and its registers and the program's variables then equal those of the same image run
// to the same address on Unicorn.
#include "probe/drivers/armd_dravoconnect_drivers.h"

#include "probe/tests/ArmProgramSupport.h"
#include "probe/usb/USBDevice.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <unicorn/unicorn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kData = 0x20000000;

struct Final {
    u32 r[16];
    u32 cpsr;
    std::vector<u8> data; // 64 bytes of .bss from kData
};

// The reference: the same image on Unicorn (ARMv4T), SVC mode, from _start until done.
Final runOnUnicorn(const BuiltArmProgram &b)
{
    Final f{};
    uc_engine *uc = nullptr;
    EXPECT_EQ(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc), UC_ERR_OK);
    uc_ctl_set_cpu_model(uc, UC_CPU_ARM_TI925T);
    uc_mem_map(uc, 0, 0x100000, UC_PROT_ALL);
    uc_mem_map(uc, kData, 0x10000, UC_PROT_ALL);
    uc_mem_write(uc, 0, b.image.constData(), size_t(b.image.size()));
    int cpsr = 0xD3;
    uc_reg_write(uc, UC_ARM_REG_CPSR, &cpsr);
    EXPECT_EQ(uc_emu_start(uc, b.symbols.at("_start"), b.symbols.at("done"), 0, 10000000), UC_ERR_OK);
    static constexpr int kRegisters[16] = {
        UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4, UC_ARM_REG_R5,
        UC_ARM_REG_R6, UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC};
    for (int i = 0; i < 16; ++i)
        uc_reg_read(uc, kRegisters[i], &f.r[i]);
    uc_reg_read(uc, UC_ARM_REG_CPSR, &f.cpsr);
    f.data.resize(64);
    uc_mem_read(uc, kData, f.data.data(), 64);
    uc_close(uc);
    return f;
}

class RemoteDownload : public testing::TestWithParam<std::pair<unsigned, unsigned>>
{
};

TEST_P(RemoteDownload, EndsInTheStateUnicornReaches)
{
    const BuiltArmProgram b = buildArmProgram({"-mcpu=arm7tdmi", "-marm"});
    ASSERT_FALSE(b.image.isEmpty());
    const Final reference = runOnUnicorn(b);
    ASSERT_EQ(reference.r[15], b.symbols.at("done"));

    // The emulated adapter and core; the core's memory starts empty.
    FakeUsb::clear();
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core(EmbeddedIceTarget::ARM7, &ram);
    core.m_instructionsPerClock = 20;
    core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    core.halt();
    JtagChain chain({&core});
    BitBangProbe probe(&chain);
    _armd_t inner;
    std::memset(&inner, 0, sizeof inner);
    probe.install(&inner);
    inner.trst(&inner);
    inner.runTestIdle(&inner);
    RemoteFirmware firmware(&inner);
    firmware.m_major = GetParam().first;
    firmware.m_minor = GetParam().second;
    firmware.m_pro = true;
    RemoteFirmwareUsb function(&firmware);
    FakeUsbDevice d;
    d.vendorId = ARMD_DRAVOCONNECT_VENDOR_ID;
    d.productId = ARMD_DRAVOCONNECT_PRO_PRODUCT_ID;
    d.serial = "PRO-7";
    d.function = &function;
    FakeUsb::attach(d);

    _armd_t a;
    std::memset(&a, 0, sizeof a);
    ARMD_findDravoConnectDriver(d.productId)->init(&a, USBDevice{d.vendorId, d.productId, d.serial, ""});
    _armd_params_t p{0, 0, 0, 0, 0};
    ASSERT_EQ(a.open(&a, nullptr, &p, nullptr), 1);
    ASSERT_EQ(a.setMaximumJTAGFrequency(&a, 4000000), 1);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);

    // Download in 1 KiB pieces, then verify the whole image.
    QByteArray image = b.image;
    image.append(QByteArray((4 - image.size() % 4) % 4, '\0'));
    const u8 *bytes = reinterpret_cast<const u8 *>(image.constData());
    for (int at = 0; at < image.size(); at += 1024)
        a.wordAlignedPokeBytes(&a, u32(at), std::min<int>(1024, int(image.size()) - at), bytes + at, 0);
    ASSERT_EQ(a.wordAlignedVerifyBytes(&a, 0, int(image.size()), bytes, 0), 1);

    // Run from _start to a watchpoint on done.
    std::fill(regs, regs + 15, 0u);
    regs[ARMD_REG_R13_SVC] = regs[ARMD_REG_R13_SVC + 1] = 0;
    regs[ARMD_REG_PC] = b.symbols.at("_start");
    regs[ARMD_REG_CPSR] = 0xD3;
    a.setICEBreakerRegister(&a, 8, b.symbols.at("done"));
    a.setICEBreakerRegister(&a, 9, 0);
    a.setICEBreakerRegister(&a, 12, 0x100);
    ASSERT_EQ(a.exitDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
    for (int i = 0; i < 2000 && !(a.getICEBreakerRegister(&a, 1) & 1); ++i) {
    }
    ASSERT_TRUE(core.inDebugState());
    ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);

    // The core stopped in SVC mode: its r13 and r14 are the banked SVC pair of the array.
    ASSERT_EQ(regs[ARMD_REG_CPSR] & 0x1F, 0x13u);
    for (int i = 0; i < 16; ++i) {
        const int slot = i == 13 ? ARMD_REG_R13_SVC : i == 14 ? ARMD_REG_R13_SVC + 1 : i;
        EXPECT_EQ(regs[slot], reference.r[i]) << "r" << i;
    }
    EXPECT_EQ(regs[ARMD_REG_CPSR], reference.cpsr);
    std::vector<u8> data(64);
    a.wordAlignedPeekBytes(&a, kData, 64, data.data(), 0);
    EXPECT_EQ(data, reference.data);
    std::vector<u32> result(8);
    std::memcpy(result.data(), data.data() + (b.symbols.at("result") - kData), 32);
    EXPECT_EQ(result, expectedProgramResult());
    EXPECT_TRUE(firmware.m_unknown.empty());
    EXPECT_TRUE(core.m_faults.empty()) << core.m_faults.front();
    EXPECT_EQ(a.close(&a), 1);
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

INSTANTIATE_TEST_SUITE_P(Firmware, RemoteDownload,
                         testing::Values(std::make_pair(1u, 9u), std::make_pair(2u, 1u), std::make_pair(2u, 5u),
                                         std::make_pair(2u, 8u), std::make_pair(2u, 10u),
                                         std::make_pair(2u, 13u), std::make_pair(2u, 14u)),
                         [](const auto &info) {
                             return "v" + std::to_string(info.param.first) + "_" + std::to_string(info.param.second);
                         });

} // namespace
