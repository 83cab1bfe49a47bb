// USB bulk transfers per KiB on an FT2232 adapter (emulated libusb and MPSSE engine over the
// emulated targets), through the FT2232 driver and the shift-in/out remote layer. Anchors:
// fast ADIv5 reads cost one write and one read per 128-byte piece (16 per KiB) besides the
// overrun guard's few acknowledged transfers; fast writes read nothing but the guard's; an
// acknowledged SWD transfer is one round trip for its acknowledge (and one more for read data);
// ARM7 word-aligned reads go in two passes per 128-byte piece. Prints counters; the time is
// the host's cost of the emulated bus, engine and target.
#include "probe/drivers/armd_ftd2xx.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Rig {
    MpsseEngine chip;
    FakeUsbDevice *device;
    _armd_ftd2xx_t f;
    _armd_t &a = f.armd;
    Rig(PinPeer *peer, u32 flags) : chip(peer, 64)
    {
        FakeUsb::clear();
        FakeUsbDevice d;
        d.vendorId = 0x0403;
        d.productId = 0x6010;
        d.bcdDevice = 0x0500;
        d.serial = "FT-BENCH";
        d.function = &chip;
        device = &FakeUsb::attach(d);
        std::memset(&f, 0, sizeof f);
        _armd_params_t p{flags, 0, 0, 0, 0};
        armd_ftd2xx_pins_t pins{};
        pins.outputValue = 0x0008;
        pins.outputDirection = 0x001B;
        pins.trstMask = 0x0100;
        ARMD_initFtd2xxDriver(&f, &p, 0x0403, 0x6010, "", pins, 0);
        a.open(&a, nullptr, &p, nullptr);
        a.flush(&a);
    }
    ~Rig()
    {
        a.close(&a);
        FakeUsb::clear();
    }
};

void count(benchmark::State &state, Rig &rig, const std::function<void(_armd_t &)> &call, double kib)
{
    call(rig.a);
    const unsigned long long reads = rig.device->bulkReads, writes = rig.device->bulkWrites;
    unsigned long long calls = 0;
    for (auto _ : state) {
        call(rig.a);
        ++calls;
    }
    const double n = double(calls) * (kib > 0 ? kib : 1.0);
    const char *unit = kib > 0 ? "_per_KiB" : "_per_call";
    state.counters[std::string("usb_reads") + unit] = double(rig.device->bulkReads - reads) / n;
    state.counters[std::string("usb_writes") + unit] = double(rig.device->bulkWrites - writes) / n;
}

void cortexM(benchmark::State &state, bool swd, bool fastMemory, const std::function<void(_armd_t &)> &call, double kib)
{
    ARMSimulatorRAM ram;
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    Rig rig(&swj, (swd ? u32(ARMD_FLAG_SWD) : 0u) | (fastMemory ? u32(ARMD_FLAG_FAST_MEMORY) : 0u));
    _armd_t &a = rig.a;
    if (swd)
        a.ADIv5_enableSWD(&a, 1);
    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    a.ADIv5_setRegister(&a, 0x4, 0x50000000);
    a.ADIv5_setRegister(&a, 0x8, 0);
    a.ADIv5_setAPnotDP(&a, 1);
    u32 halt = 0xA05F0003;
    a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt);
    count(state, rig, call, kib);
}

std::vector<u32> g_words(256, 0x5A5A5A5A);
std::vector<u8> g_bytes(1024);

void BM_JTAG_FastPeekWordsKiB(benchmark::State &s)
{
    cortexM(s, false, true, [](_armd_t &a) { a.ADIv5_peekWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_JTAG_FastPokeWordsKiB(benchmark::State &s)
{
    cortexM(s, false, true, [](_armd_t &a) { a.ADIv5_pokeWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_SWD_FastPeekWordsKiB(benchmark::State &s)
{
    cortexM(s, true, true, [](_armd_t &a) { a.ADIv5_peekWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_SWD_FastPokeWordsKiB(benchmark::State &s)
{
    cortexM(s, true, true, [](_armd_t &a) { a.ADIv5_pokeWords(&a, 0x20000000, 256, g_words.data()); }, 1);
}
void BM_SWD_AcknowledgedWrite(benchmark::State &s)
{
    cortexM(s, true, false, [](_armd_t &a) { a.ADIv5_setRegister(&a, 0x4, 0x20000000); }, 0);
}
void BM_SWD_AcknowledgedRead(benchmark::State &s)
{
    u32 v;
    cortexM(s, true, false, [&v](_armd_t &a) { a.ADIv5_getRegister(&a, 0x4, 0, &v); }, 0);
}
void BM_ARM7_WordAlignedPeekKiB(benchmark::State &s)
{
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core(EmbeddedIceTarget::ARM7, &ram);
    core.halt();
    JtagChain chain({&core});
    Rig rig(&chain, ARMD_FLAG_FAST_MEMORY);
    rig.a.trst(&rig.a);
    rig.a.runTestIdle(&rig.a);
    u32 regs[ARMD_REGISTER_ARRAY_WORDS];
    rig.a.enterDebugState(&rig.a, regs, ARMD_DEBUG_STATE_FIND_OUT);
    count(s, rig, [](_armd_t &a) { a.wordAlignedPeekBytes(&a, 0x20000, 1024, g_bytes.data(), 0); }, 1);
}

} // namespace

BENCHMARK(BM_JTAG_FastPeekWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JTAG_FastPokeWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SWD_FastPeekWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SWD_FastPokeWordsKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SWD_AcknowledgedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SWD_AcknowledgedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARM7_WordAlignedPeekKiB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
