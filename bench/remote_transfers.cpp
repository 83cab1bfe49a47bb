// USB bulk transfers per KiB and per call through the remote driver, on an emulated
// DravoConnect Pro (emulated libusb and remote firmware) over an emulated ARM7TDMI and a
// Cortex-M3 behind a JTAG-DP. Anchors of the protocol: a request with data is two writes (its
// fixed part, then the data), a reply with a count is two reads, so a word-aligned 1 KiB block
// costs 2 transfers, an ADIv5 1 KiB word read or write 3, an EmbeddedICE register read 2.
// Prints counters; the time is the host's cost of the emulated bus, firmware and target.
#include "probe/drivers/armd_dravoconnect_drivers.h"

#include "probe/usb/USBDevice.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The Pro on the emulated bus with firmware 2.14, its agent driving `peer`.
struct Rig {
    BitBangProbe probe;
    _armd_t inner, a;
    RemoteFirmware firmware{&inner};
    RemoteFirmwareUsb function{&firmware};
    FakeUsbDevice *device;
    explicit Rig(PinPeer *peer, u32 flags) : probe(peer)
    {
        FakeUsb::clear();
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        inner.trst(&inner);
        inner.runTestIdle(&inner);
        firmware.m_pro = true;
        FakeUsbDevice d;
        d.vendorId = ARMD_DRAVOCONNECT_VENDOR_ID;
        d.productId = ARMD_DRAVOCONNECT_PRO_PRODUCT_ID;
        d.serial = "PRO-BENCH";
        d.function = &function;
        device = &FakeUsb::attach(d);
        std::memset(&a, 0, sizeof a);
        ARMD_findDravoConnectDriver(d.productId)->init(&a, USBDevice{d.vendorId, d.productId, d.serial, ""});
        _armd_params_t p{flags, 0, 0, 0, 0};
        a.open(&a, nullptr, &p, nullptr);
    }
    ~Rig()
    {
        a.close(&a);
        FakeUsb::clear();
    }
};

void count(benchmark::State &state, Rig &rig, const std::function<void(_armd_t &)> &call, double kibPerCall)
{
    call(rig.a); // warm: the version query and the first debug-state entry
    const unsigned long long transfers = rig.device->bulkTransfers();
    const size_t writes = rig.device->writes.size();
    unsigned long long calls = 0;
    for (auto _ : state) {
        call(rig.a);
        ++calls;
    }
    unsigned long long after = 0;
    for (size_t i = writes; i < rig.device->writes.size(); ++i)
        after += rig.device->writes[i].size();
    const double n = double(calls) * (kibPerCall > 0 ? kibPerCall : 1.0);
    state.counters[kibPerCall > 0 ? "usb_transfers_per_KiB" : "usb_transfers_per_call"] =
        double(rig.device->bulkTransfers() - transfers) / n;
    state.counters[kibPerCall > 0 ? "bytes_out_per_KiB" : "bytes_out_per_call"] = double(after) / n;
}

struct Arm7 {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    Arm7() { core.halt(); }
};

void arm7(benchmark::State &state, const std::function<void(_armd_t &)> &call, double kib)
{
    Arm7 target;
    Rig rig(&target.chain, ARMD_FLAG_FAST_MEMORY);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT);
    count(state, rig, call, kib);
}

struct CortexM {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    CortexM() { system.resetAndRun(); }
};

void cortexM(benchmark::State &state, const std::function<void(_armd_t &)> &call, double kib)
{
    CortexM target;
    Rig rig(&target.swj, 0);
    _armd_t &a = rig.a;
    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    a.ADIv5_setRegister(&a, 0x4, 0x50000000);
    a.ADIv5_setRegister(&a, 0x8, 0);
    a.ADIv5_setAPnotDP(&a, 1);
    u32 halt = 0xA05F0003;
    a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt);
    count(state, rig, call, kib);
}

std::vector<u8> g_block(1024, 0x5A);
std::vector<u32> g_words(256, 0xA5A5A5A5);

void BM_ARM7_WordAlignedPokeKiB(benchmark::State &s)
{
    arm7(s, [](_armd_t &a) { a.wordAlignedPokeBytes(&a, 0x20000, 1024, g_block.data(), 0); }, 1);
}
void BM_ARM7_WordAlignedPeekKiB(benchmark::State &s)
{
    arm7(s, [](_armd_t &a) { a.wordAlignedPeekBytes(&a, 0x20000, 1024, g_block.data(), 0); }, 1);
}
void BM_ARM7_GetICEBreakerRegister(benchmark::State &s)
{
    arm7(s, [](_armd_t &a) { benchmark::DoNotOptimize(a.getICEBreakerRegister(&a, 1)); }, 0);
}
void BM_ADIv5_PeekWordsKiB(benchmark::State &s)
{
    cortexM(s, [](_armd_t &a) { a.ADIv5_peekWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_ADIv5_PokeWordsKiB(benchmark::State &s)
{
    cortexM(s, [](_armd_t &a) { a.ADIv5_pokeWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_ADIv5_VerifyWordsKiB(benchmark::State &s)
{
    cortexM(s, [](_armd_t &a) { a.ADIv5_verifyWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}

} // namespace

BENCHMARK(BM_ARM7_WordAlignedPokeKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARM7_WordAlignedPeekKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARM7_GetICEBreakerRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_PeekWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_PokeWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_VerifyWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
