// USB bulk transfers per agent entry on the first adapter's driver, against its emulated
// firmware over an emulated ARM7TDMI (anchor: one 64-byte transfer per primitive, two when it
// returns data). Besides the primitives, the generic entries that the driver leaves to the
// pin-level defaults (runTestIdle, trst) and a halted-core register read show what a default
// built on primitives costs; a 1 KiB word read is one command and one reply. Prints counters;
// the time is the host's cost of the emulated bus and target.
#include "probe/drivers/armd_dravoconnect2_usb.h"

#include "probe/usb/USBDevice.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Rig {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    BitBangProbe probe{&chain};
    _armd_t inner, a;
    DravoConnect2Firmware firmware{&inner};
    FakeUsbDevice *device;
    Rig()
    {
        FakeUsb::clear();
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        _armd_params_t p{};
        inner.setParams(&inner, &p);
        core.halt();
        inner.trst(&inner);
        inner.runTestIdle(&inner);
        FakeUsbDevice d;
        d.vendorId = 0x131E;
        d.productId = 2;
        d.serial = "B1";
        d.function = &firmware;
        device = &FakeUsb::attach(d);
        firmware.m_device = device;
        std::memset(&a, 0, sizeof a);
        ARMD_initDravoConnect2USBDriver(&a);
        USBDevice usb{0x131E, 2, "B1", ""};
        a.open(&a, &usb, &p, nullptr);
    }
    ~Rig()
    {
        a.close(&a);
        FakeUsb::clear();
    }
};

void transfers(benchmark::State &state, const std::function<void(_armd_t &)> &call)
{
    Rig rig;
    call(rig.a); // warm: the first debug-state entry also scans the chain
    const unsigned long long before = rig.device->bulkTransfers();
    unsigned long long calls = 0;
    for (auto _ : state) {
        call(rig.a);
        ++calls;
    }
    state.counters["usb_transfers_per_call"] =
        double(rig.device->bulkTransfers() - before) / double(calls);
}

void BM_GetICEBreakerRegister(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) { benchmark::DoNotOptimize(a.getICEBreakerRegister(&a, 1)); });
}
void BM_SetICEBreakerRegister(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) { a.setICEBreakerRegister(&a, 8, 0x1234); });
}
void BM_RunTestIdleDefault(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) { a.runTestIdle(&a); });
}
void BM_TrstDefault(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) { a.trst(&a); });
}
void BM_EnterDebugStateArm(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) {
        u32 regs[ARMD_REGISTER_ARRAY_WORDS];
        benchmark::DoNotOptimize(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_ARM));
    });
}
void BM_PeekWords1KiB(benchmark::State &s)
{
    transfers(s, [](_armd_t &a) {
        u32 words[256];
        a.peekWords(&a, 0x20000, 256, words);
        benchmark::DoNotOptimize(words[0]);
    });
}

} // namespace

BENCHMARK(BM_GetICEBreakerRegister);
BENCHMARK(BM_SetICEBreakerRegister);
BENCHMARK(BM_RunTestIdleDefault);
BENCHMARK(BM_TrstDefault);
BENCHMARK(BM_EnterDebugStateArm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeekWords1KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
