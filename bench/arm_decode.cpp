// Classification speed of the encoding tables: the table lookup is the decoder's whole cost
// before a callback runs, so it bounds how fast the simulators can step.
#include "arm/isa/ARMEncodingTable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint32_t> randomWords(std::size_t n, std::uint32_t orMask)
{
    std::mt19937 random(1);
    std::vector<std::uint32_t> v(n);
    for (auto &w : v)
        w = random() | orMask;
    return v;
}

void ClassifyARM(benchmark::State &state)
{
    const auto words = randomWords(1 << 16, 0);
    for (auto _ : state)
        for (std::uint32_t w : words)
            benchmark::DoNotOptimize(ARM::classifyARM(ARM::v7A, w));
    state.SetItemsProcessed(state.iterations() * words.size());
}
BENCHMARK(ClassifyARM);

void ClassifyThumb16(benchmark::State &state)
{
    for (auto _ : state)
        for (std::uint32_t h = 0; h < 0x10000; ++h)
            benchmark::DoNotOptimize(ARM::classifyThumb16(ARM::v7M, h));
    state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(ClassifyThumb16);

void ClassifyThumb32(benchmark::State &state)
{
    const auto pairs = randomWords(1 << 16, 0xE8000000);
    for (auto _ : state)
        for (std::uint32_t x : pairs)
            benchmark::DoNotOptimize(ARM::classifyThumb32(ARM::v7M, x >> 16, x & 0xFFFF));
    state.SetItemsProcessed(state.iterations() * pairs.size());
}
BENCHMARK(ClassifyThumb32);

} // namespace

BENCHMARK_MAIN();
