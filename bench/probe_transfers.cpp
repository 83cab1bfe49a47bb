// Probe transfers per KiB through the agent's default entries into the emulated targets:
// debug-port transfers of ADIv5 word reads and writes (anchor: one TAR write, one posted read,
// one read per further word and one RDBUFF read per 1 KiB piece: 258 for reads, 257 for
// writes), the TCK clocks they cost over JTAG and SWD, and the system-speed instructions of
// ARM7 word-aligned blocks (anchor: at most 14 words each, so 19 per KiB). Prints counters;
// the time is the host's cost of driving the emulated pins.
#include "probe/armd/armd.h"

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Counts the debug-port transfers the agent asks for.
int (*g_set)(_armd_t *, u32, u32);
int (*g_get)(_armd_t *, u32, u32, u32 *);
unsigned long long g_transfers;

void countTransfers(_armd_t &a)
{
    g_set = a.ADIv5_setRegister;
    g_get = a.ADIv5_getRegister;
    a.ADIv5_setRegister = [](_armd_t *h, u32 r, u32 v) {
        ++g_transfers;
        return g_set(h, r, v);
    };
    a.ADIv5_getRegister = [](_armd_t *h, u32 r, u32 m, u32 *v) {
        g_transfers += (m & 1) ? 2 : 1;
        return g_get(h, r, m, v);
    };
}

void adiv5(benchmark::State &state, bool swd, bool write)
{
    ARMSimulatorRAM ram;
    CortexMSystem system(&ram);
    system.resetAndRun();
    SwjDpTarget swj(&system);
    BitBangProbe probe(&swj);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    probe.install(&a);
    _armd_params_t p{};
    p.flags = swd ? u32(ARMD_FLAG_SWD) : 0u;
    a.setParams(&a, &p);
    if (swd)
        a.ADIv5_enableSWD(&a, 1);
    a.ADIv5_resetDP(&a);
    a.ADIv5_setAPnotDP(&a, 0);
    a.ADIv5_setRegister(&a, 0x4, 0x50000000);
    a.ADIv5_setRegister(&a, 0x8, 0);
    a.ADIv5_setAPnotDP(&a, 1);
    u32 halt = 0xA05F0003;
    a.ADIv5_pokeWords(&a, CortexMSystem::DHCSR, 1, &halt);
    std::vector<u32> words(256, 0x5A5A5A5A);
    a.ADIv5_peekWords(&a, 0x20000, 1, words.data()); // access mode set once
    countTransfers(a);
    g_transfers = 0;
    const unsigned long long clocks0 = probe.m_clocks;
    unsigned long long kib = 0;
    for (auto _ : state) {
        const int n = write ? a.ADIv5_pokeWords(&a, 0x20000, 256, words.data())
                            : a.ADIv5_peekWords(&a, 0x20000, 256, words.data());
        benchmark::DoNotOptimize(n);
        ++kib;
    }
    // The sticky-error check of each block is two transfers of its own (CTRL/STAT twice).
    state.counters["transfers_per_KiB"] = double(g_transfers) / double(kib);
    state.counters["TCK_per_KiB"] = double(probe.m_clocks - clocks0) / double(kib);
}

void arm7Block(benchmark::State &state)
{
    ARMSimulatorRAM ram;
    EmbeddedIceTarget target(EmbeddedIceTarget::ARM7, &ram);
    target.halt();
    JtagChain chain({&target});
    BitBangProbe probe(&chain);
    _armd_t a;
    std::memset(&a, 0, sizeof a);
    probe.install(&a);
    _armd_params_t p{};
    p.flags = ARMD_FLAG_FAST_MEMORY;
    a.setParams(&a, &p);
    a.trst(&a);
    a.runTestIdle(&a);
    std::vector<u8> bytes(1024);
    const unsigned runs0 = target.systemSpeedRuns();
    const unsigned long long clocks0 = probe.m_clocks;
    unsigned long long kib = 0;
    for (auto _ : state) {
        a.wordAlignedPeekBytes(&a, 0x20000, 1024, bytes.data(), 0);
        ++kib;
    }
    state.counters["system_speed_per_KiB"] = double(target.systemSpeedRuns() - runs0) / double(kib);
    state.counters["TCK_per_KiB"] = double(probe.m_clocks - clocks0) / double(kib);
}

void BM_ADIv5_JTAG_ReadKiB(benchmark::State &s) { adiv5(s, false, false); }
void BM_ADIv5_JTAG_WriteKiB(benchmark::State &s) { adiv5(s, false, true); }
void BM_ADIv5_SWD_ReadKiB(benchmark::State &s) { adiv5(s, true, false); }
void BM_ADIv5_SWD_WriteKiB(benchmark::State &s) { adiv5(s, true, true); }
void BM_ARM7_WordAlignedReadKiB(benchmark::State &s) { arm7Block(s); }

} // namespace

BENCHMARK(BM_ADIv5_JTAG_ReadKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_JTAG_WriteKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_SWD_ReadKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADIv5_SWD_WriteKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ARM7_WordAlignedReadKiB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
