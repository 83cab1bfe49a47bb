// 10 million allocations of 24 bytes from a pool (then one clear) against malloc and free.
#include "foundation/Pool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Times ten million 24-byte allocations per iteration, once from a pool and once from the C heap,
// and reports both as items per second.
constexpr int count = 10'000'000;
constexpr uint32_t size = 24;

void BM_PoolAllocate(benchmark::State &state)
{
    Pool pool;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(pool.allocate(size));
        // Timed along with the allocations, as the frees are in BM_MallocFree.
        pool.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PoolAllocate)->Unit(benchmark::kMillisecond);

void BM_MallocFree(benchmark::State &state)
{
    // Made before the loop, so its own allocation (80 MB with 8-byte pointers) is not timed.
    std::vector<void *> pointers(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            pointers[i] = std::malloc(size);
        benchmark::DoNotOptimize(pointers.data());
        for (int i = 0; i < count; ++i)
            std::free(pointers[i]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
