// Speed of the simulator target's run loop (go: the core runs decoded instructions from the
// plug-in's plain memory while it is unchanged and reads and writes it inline away from data
// breakpoints, the breakpoint checks after every instruction, the UI call every 300
// instructions) beside the bare Cortex-M core over the RAM model, on the same program (the
// CRC-32 workload of bench/data, built for Cortex-M3), with 0, 8 and 64 breakpoints (half
// execution breakpoints, half data-write breakpoints, none of them hit). Figures in MIPS; the
// goal is TargetGo/8 at 70% of BareCore or more. KitGo runs the kit workload of
// bench/dravoload_serve.py in process, the figure dravoload -serve is measured against. Needs
// arm-none-eabi-gcc and the memory plug-in of the build.
#include "arm/isa/sim/SimulatorOverRAM.h"
#include "bench/QuietTargetHost.h"
#include "arm/target/ARMSimulatorTargetInterface.h"

#include "bench/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBase = 0x10000;
constexpr std::uint32_t kStack = 0x00F00000;

struct Workload {
    std::vector<std::uint8_t> image; // at kBase
    std::uint32_t entry = 0;
    bool ok = false;
};

// Builds a Cortex-M3 program with the given compiler arguments into elf and reads its bytes as
// objcopy writes them; false when a tool fails.
bool buildImage(const std::string &elf, const std::string &arguments, std::vector<std::uint8_t> &image)
{
    const std::string command = "arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -nostdlib -ffreestanding " + arguments
                                + " -o " + elf + " && arm-none-eabi-objcopy -O binary " + elf + " " + elf + ".bin";
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return false;
    std::ifstream in(elf + ".bin", std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

const Workload &workload()
{
    static Workload w;
    static bool built = false;
    if (built)
        return w;
    built = true;
    const std::string elf = bench::scratchDirectory("dravo_bench_sim_") + "/w.elf";
    if (!buildImage(elf, "-O2 -fno-builtin -DWORKLOAD=1 -Wl,-Ttext=0x10000 -Wl,-e,start " DRAVO_BENCH_DATA
                         "/arm_sim_workloads.c -lgcc", w.image))
        return w;
    FILE *nm = popen(("arm-none-eabi-nm " + elf + " | grep ' T start$'").c_str(), "r");
    char line[128] = {};
    if (nm && std::fgets(line, sizeof line, nm))
        w.entry = std::uint32_t(std::strtoul(line, nullptr, 16)) | 1;
    if (nm)
        pclose(nm);
    w.ok = w.entry != 0 && !w.image.empty();
    return w;
}

// The vector table at 0 (stack, entry) and the program at kBase, as both runs see memory.
std::vector<std::uint8_t> memoryImage(const Workload &w)
{
    std::vector<std::uint8_t> bytes(kBase + w.image.size(), 0);
    for (unsigned i = 0; i < 4; ++i) {
        bytes[i] = std::uint8_t(kStack >> (8 * i));
        bytes[4 + i] = std::uint8_t(w.entry >> (8 * i));
    }
    std::copy(w.image.begin(), w.image.end(), bytes.begin() + kBase);
    return bytes;
}

class QuietHost final : public QuietTargetHost
{
public:
    void updateUI() override { ++updates; }
    unsigned updateUICallsToSkip() override { return skip; }
    long updates = 0;
    unsigned skip = 0; // the calls after each that the run leaves out
};

// A Cortex-M3 simulator target over the memory plug-in with the given map; false (and the
// benchmark skipped) when the plug-in does not load.
bool connectCortexM3(ARMSimulatorTargetInterface &target, const QString &map, benchmark::State &state)
{
    target.configure(ARM::v7M, ARM::CortexM3, QStringLiteral(DRAVO_BINARY_DIR "/plugins/libarmsimmemory.so"), map);
    try {
        target.connect(QString(), false);
    } catch (...) {
        state.SkipWithError("the memory plug-in did not load");
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

void BareCore(benchmark::State &state)
{
    const Workload &w = workload();
    if (!w.ok) {
        state.SkipWithError("workload did not build");
        return;
    }
    const std::vector<std::uint8_t> memory = memoryImage(w);
    double seconds = 0, instructions = 0;
    for (auto _ : state) {
        ARMSimulatorRAM ram;
        ram.load(0, memory.data(), memory.size());
        SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
        sim.reset();
        sim.m_traceEnabled = sim.m_countEnabled = false;
        sim.m_running = true;
        const auto t0 = Clock::now();
        while (sim.m_running)
            sim.runSteps(1u << 20);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        instructions += sim.m_cycleCount;
    }
    state.counters["MIPS"] = instructions / seconds / 1e6;
}

void TargetGo(benchmark::State &state)
{
    const Workload &w = workload();
    if (!w.ok) {
        state.SkipWithError("workload did not build");
        return;
    }
    const std::vector<std::uint8_t> memory = memoryImage(w);
    const int breakpoints = int(state.range(0));
    double seconds = 0, instructions = 0;
    for (auto _ : state) {
        QuietHost host;
        ARMSimulatorTargetInterface target(&host);
        if (!connectCortexM3(target, QStringLiteral("RAM 0 0x01000000"), state))
            return;
        target.pokeBytes(0, unsigned(memory.size()), memory.data());
        target.reset(true, false);
        target.setTraceEnabled(false);
        target.simulator()->m_countEnabled = false;
        for (int i = 0; i < breakpoints; ++i) {
            if (i % 2 == 0)
                target.addBreakpoint(0x00E00000u + 16u * unsigned(i), 2, 0, 0xFFFFFFFFu, 0,
                                     ARMTargetInterface::BreakExecution, false);
            else
                target.addBreakpoint(0x00E80000u + 16u * unsigned(i), 4, 0, 0xFFFFFFFFu, 0,
                                     ARMTargetInterface::BreakDataWrite, false);
        }
        const unsigned before = target.cycleCount();
        const auto t0 = Clock::now();
        target.go();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        instructions += target.cycleCount() - before;
        target.disconnect();
    }
    state.counters["MIPS"] = instructions / seconds / 1e6;
    // Per go, for host-instruction counts per simulated instruction.
    state.counters["instructions"] = instructions / double(state.iterations());
}

// The kit workload (bench/data/kit: sieve, matrix multiply, bitwise CRC-32 with SysTick
// running) as flash and RAM images, built for the Cortex-M3 with a BKPT at its end.
const Workload &kitWorkload()
{
    static Workload w;
    static bool built = false;
    if (built)
        return w;
    built = true;
    // DRAVO_KIT_IMAGE names a flat image to run instead (at 0, its vector table first), such as
    // the kit as dravobuild builds it for dravoload -serve, with a BKPT put at its
    // __do_debug_operation: the same code as the served run, without the loader.
    if (const char *image = std::getenv("DRAVO_KIT_IMAGE")) {
        std::ifstream in(image, std::ios::binary);
        w.image.assign(std::istreambuf_iterator<char>(in), {});
        w.entry = 1;
        w.ok = !w.image.empty();
        return w;
    }
    const std::string kit = DRAVO_BENCH_DATA "/kit/";
    // DRAVO_KIT_ROUNDS shortens the workload for a run under callgrind (600 rounds by default).
    std::string rounds;
    if (const char *r = std::getenv("DRAVO_KIT_ROUNDS"))
        rounds = " -DROUNDS=" + std::to_string(std::strtoul(r, nullptr, 10));
    if (!buildImage(bench::scratchDirectory("dravo_bench_sim_") + "/kit.elf",
                    "-O1" + rounds + " -T " + kit + "m3.ld " + kit + "m3_startup.s " + kit + "kit.c", w.image))
        return w;
    w.entry = 1;
    w.ok = !w.image.empty();
    return w;
}

// The UI calls KitGo/2 has the run leave out after each: 7, as the served loader's host does
// while the channel is idle, or DRAVO_KIT_SKIP (0 to 255, the most the run leaves out), so
// that the cost of the run's returns to the host can be seen apart from the host's own work.
unsigned kitCallsToSkip()
{
    const char *text = std::getenv("DRAVO_KIT_SKIP");
    if (!text || !*text)
        return 7;
    char *end = nullptr;
    const unsigned long skip = std::strtoul(text, &end, 10);
    return *end == '\0' && skip <= 255 ? unsigned(skip) : 7;
}

// The simulator target's go on the kit workload, as dravoload -serve runs it: flash at 0 and
// RAM at 0x20000000 in the memory plug-in; Arg 1 keeps the trace and the counts as the target
// has them after connect, Arg 0 turns both off; Arg 2 keeps them and has the run skip 7 of
// every 8 UI calls, as the served loader's host does while the program's channel is idle.
void KitGo(benchmark::State &state)
{
    const Workload &w = kitWorkload();
    if (!w.ok) {
        state.SkipWithError("workload did not build");
        return;
    }
    double seconds = 0, instructions = 0;
    for (auto _ : state) {
        QuietHost host;
        host.skip = state.range(0) == 2 ? kitCallsToSkip() : 0;
        ARMSimulatorTargetInterface target(&host);
        if (!connectCortexM3(target, QStringLiteral("ROM 0x00000000 0x40000;RAM 0x20000000 0x10000"), state))
            return;
        target.pokeBytes(0, unsigned(w.image.size()), w.image.data());
        target.reset(true, false);
        if (state.range(0) == 0) {
            target.setTraceEnabled(false);
            target.simulator()->m_countEnabled = false;
        }
        const unsigned before = target.cycleCount();
        const auto t0 = Clock::now();
        target.go();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        instructions += target.cycleCount() - before;
        target.disconnect();
    }
    state.counters["MIPS"] = instructions / seconds / 1e6;
    state.counters["instructions"] = instructions / double(state.iterations());
}

} // namespace

BENCHMARK(KitGo)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BareCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TargetGo)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
