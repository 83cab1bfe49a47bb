// Speed of the instruction-set simulator on fixed workloads (an integer mix, CRC-32 over 1 MiB,
// memcpy of 1 MiB, built as ARMv7-A Thumb-2 code), in MIPS, with execution counts and trace on,
// counts alone on, and both off, beside Unicorn (without and with a per-instruction code hook) and qemu-arm
// (translated, and one instruction per block) on the same programs. MIPS count the time of the
// runs alone, not the set-up of memory and simulator (or Unicorn's opening and mapping) around
// them; qemu-arm is timed as a whole process. The core
// simulators (ARMSimulator, CM3Simulator) run the same programs with their whole exception
// model: an interrupt every 1000 instructions (IRQ, or SysTick on Cortex-M) entering a handler
// that returns at once, driven by runSteps as the simulator target's run loop drives them, with
// execution counts off and on (the trace off). Needs arm-none-eabi-gcc, libunicorn and qemu-arm.
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "bench/ScratchDirectory.h"

#include <benchmark/benchmark.h>
#include <unicorn/unicorn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBase = 0x10000;
constexpr std::uint32_t kStack = 0x00F00000;
// The program, its data (2 MiB of buffers for the CRC and copy workloads) and its stack are
// zeroed before the timed run, as a loader would, so that neither engine's run pays for first
// touching its memory.
constexpr std::uint32_t kProgramBytes = 4u << 20;
constexpr std::uint32_t kStackBytes = 64u << 10;

// Zeroes the program's and the stack's memory in the RAM model, then loads the image.
void prepare(ARMSimulatorRAM &ram, const std::vector<std::uint8_t> &image)
{
    for (std::uint32_t a = 0; a < kProgramBytes; a += 4)
        ram.write(kBase + a, 0, 4);
    for (std::uint32_t a = kStack - kStackBytes; a < kStack; a += 4)
        ram.write(a, 0, 4);
    ram.load(kBase, image.data(), image.size());
}
const char *const kNames[] = {"IntegerMix", "Crc32_1MiB", "Memcpy_1MiB"};

struct Workload {
    std::vector<std::uint8_t> image; // flat, at kBase
    std::uint32_t entry = 0;         // Thumb, bit 0 set
    std::uint32_t stopAddress = 0;   // the BKPT
    std::uint64_t instructions = 0;  // as our simulator counts them
    std::string linuxElf;            // for qemu-arm
    bool ok = false;
};

bool run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

const Workload &workload(int index)
{
    static std::map<int, Workload> cache;
    auto found = cache.find(index);
    if (found != cache.end())
        return found->second;
    Workload &w = cache[index];
    const std::string &dir = bench::scratchDirectory("dravo_bench_arm_sim_");
    const std::string src = DRAVO_BENCH_DATA "/arm_sim_workloads.c";
    const std::string flags = "-march=armv7-a -mthumb -O2 -nostdlib -ffreestanding -fno-builtin "
                              "-DWORKLOAD=" + std::to_string(index);
    const std::string elf = dir + "/w" + std::to_string(index) + ".elf";
    w.linuxElf = dir + "/w" + std::to_string(index) + "-linux.elf";
    if (!run("arm-none-eabi-gcc " + flags + " -Wl,-Ttext=0x10000 -Wl,-e,start -o " + elf + " " + src
             + " -lgcc")
        || !run("arm-none-eabi-gcc " + flags + " -DLINUX_EXIT -static -Wl,-Ttext=0x10000 -o "
                + w.linuxElf + " " + src + " -lgcc")
        || !run("arm-none-eabi-objcopy -O binary " + elf + " " + elf + ".bin")) {
        return w;
    }
    std::ifstream in(elf + ".bin", std::ios::binary);
    w.image.assign(std::istreambuf_iterator<char>(in), {});
    FILE *nm = popen(("arm-none-eabi-nm " + elf + " | grep ' T start$'").c_str(), "r");
    char line[128] = {};
    if (nm && std::fgets(line, sizeof line, nm))
        w.entry = std::uint32_t(std::strtoul(line, nullptr, 16)) | 1;
    if (nm)
        pclose(nm);
    // Count the instructions once and find the BKPT.
    ARMSimulatorRAM ram;
    ram.load(kBase, w.image.data(), w.image.size());
    ARMProgramSimulator sim(ARM::v7A, ARM::CortexA8, &ram);
    sim.start(w.entry, kStack);
    sim.m_traceEnabled = sim.m_countEnabled = false;
    sim.run(1000000000);
    w.instructions = sim.m_cycleCount;
    w.stopAddress = sim.m_thisInstructionAddress;
    w.ok = w.entry != 0 && sim.m_stopReason == ARMProgramSimulator::StoppedAtBreakpoint;
    return w;
}

// Instructions per second of the timed part only (the runs, not the set-up of memory and
// simulator around them), in millions.
void report(benchmark::State &state, double instructions, double seconds)
{
    state.counters["MIPS"] = seconds > 0 ? instructions / seconds / 1e6 : 0.0;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Ours(benchmark::State &state, int index, bool counts, bool trace)
{
    const Workload &w = workload(int(index));
    if (!w.ok) {
        state.SkipWithError("workload did not build or run");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        ARMSimulatorRAM ram;
        prepare(ram, w.image);
        ARMProgramSimulator sim(ARM::v7A, ARM::CortexA8, &ram);
        sim.start(w.entry, kStack);
        sim.m_countEnabled = counts;
        sim.m_traceEnabled = trace;
        const auto t0 = Clock::now();
        sim.run(w.instructions + 1);
        seconds += since(t0);
        if (sim.m_cycleCount != w.instructions)
            state.SkipWithError("instruction count changed");
    }
    report(state, double(w.instructions) * double(state.iterations()), seconds);
    // The simulated instructions of one run, to turn a profiler's host instruction count into
    // host instructions per simulated instruction.
    state.counters["Instructions"] = double(w.instructions);
}

constexpr unsigned kInterruptEvery = 1000;

// The timed run of a core simulator, as the simulator target's run loop drives it; kept out of
// line so that a profiler can collect it alone (callgrind --toggle-collect='*runCore*').
template <class Sim> [[gnu::noinline]] void runCore(Sim &sim, std::uint64_t limit)
{
    while (sim.m_running && sim.m_cycleCount < limit)
        sim.runSteps(unsigned(limit - sim.m_cycleCount));
}

// The ARM core in Thumb state at the workload's entry; IRQs every kInterruptEvery instructions
// go to a handler at the IRQ vector that returns with SUBS pc, lr, #4.
void OursARMCore(benchmark::State &state, int index, bool counts)
{
    const Workload &w = workload(int(index));
    if (!w.ok) {
        state.SkipWithError("workload did not build or run");
        return;
    }
    std::uint64_t executed = 0;
    double seconds = 0;
    for (auto _ : state) {
        ARMSimulatorRAM ram;
        prepare(ram, w.image);
        ram.write(0x18, 0xE25EF004u, 4); // SUBS pc, lr, #4
        SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v7A, ARM::CortexA8);
        sim.reset();
        sim.m_traceEnabled = false;
        sim.m_countEnabled = counts;
        ARMRegisters &r = sim.registers();
        r.setRegister(ARMRegisters::cpsr, 0x1F | 0x20); // System mode, Thumb, IRQs enabled
        r.setRegister(ARMRegisters::r13, kStack);
        r.setRegister(ARMRegisters::r13_irq, kStack - 0x1000);
        r.setRegister(ARMRegisters::r15, w.entry & ~1u);
        // A timer: between its interrupts it tells the core when it next needs asking.
        sim.m_poll = [&sim](unsigned count) {
            const unsigned due = count % kInterruptEvery;
            sim.pollAgainAt(due == 0 ? count : count - due + kInterruptEvery);
            return due == 0 ? 1 : 0;
        };
        sim.m_running = true;
        const auto t0 = Clock::now();
        runCore(sim, 4 * w.instructions);
        seconds += since(t0);
        executed = sim.m_cycleCount;
    }
    report(state, double(executed) * double(state.iterations()), seconds);
    state.counters["Instructions"] = double(executed);
}

// The Cortex-M3 core with a vector table in RAM; its SysTick timer reaches 0 every
// kInterruptEvery instructions and enters a handler that returns with BX LR.
void OursCortexM(benchmark::State &state, int index, bool counts)
{
    const Workload &w = workload(int(index));
    if (!w.ok) {
        state.SkipWithError("workload did not build or run");
        return;
    }
    std::uint64_t executed = 0;
    double seconds = 0;
    for (auto _ : state) {
        ARMSimulatorRAM ram;
        prepare(ram, w.image);
        constexpr std::uint32_t table = 0x1000, handler = 0x2000;
        ram.write(table, kStack, 4);
        ram.write(table + 4, w.entry, 4);
        ram.write(table + 4 * 15, handler | 1, 4);
        ram.write(handler, 0x4770, 2); // BX LR
        ram.write(CM3Simulator::VTOR, table, 4);
        ram.write(0, kStack, 4);
        ram.write(4, w.entry, 4);
        SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
        sim.reset();
        sim.m_traceEnabled = false;
        sim.m_countEnabled = counts;
        // The core's own SysTick: reload kInterruptEvery - 1, so that it reaches 0 every
        // kInterruptEvery instructions, with TICKINT.
        sim.writeSystemWord(CM3Simulator::SYST_RVR, kInterruptEvery - 1);
        sim.writeSystemWord(CM3Simulator::SYST_CSR, 7);
        sim.m_running = true;
        const auto t0 = Clock::now();
        runCore(sim, 4 * w.instructions);
        seconds += since(t0);
        executed = sim.m_cycleCount;
    }
    report(state, double(executed) * double(state.iterations()), seconds);
    state.counters["Instructions"] = double(executed);
}

void onCode(uc_engine *, std::uint64_t, std::uint32_t, void *counter)
{
    ++*static_cast<std::uint64_t *>(counter);
}

void Unicorn(benchmark::State &state, int index, bool hook)
{
    const Workload &w = workload(index);
    if (!w.ok) {
        state.SkipWithError("workload did not build or run");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        uc_engine *uc = nullptr;
        uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc);
        uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_A8);
        uc_mem_map(uc, 0, 0x01000000, UC_PROT_ALL);
        static const std::vector<std::uint8_t> zeros(kProgramBytes);
        uc_mem_write(uc, kBase, zeros.data(), kProgramBytes);
        uc_mem_write(uc, kStack - kStackBytes, zeros.data(), kStackBytes);
        uc_mem_write(uc, kBase, w.image.data(), w.image.size());
        std::uint32_t sp = kStack;
        uc_reg_write(uc, UC_ARM_REG_SP, &sp);
        std::uint64_t executed = 0;
        uc_hook h{};
        if (hook)
            uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void *>(&onCode), &executed, 1, 0);
        const auto t0 = Clock::now();
        if (uc_emu_start(uc, w.entry, w.stopAddress, 0, 0) != UC_ERR_OK)
            state.SkipWithError("unicorn failed");
        seconds += since(t0);
        uc_close(uc);
    }
    report(state, double(w.instructions) * double(state.iterations()), seconds);
}

void Qemu(benchmark::State &state, int index, bool singleStep)
{
    const Workload &w = workload(index);
    if (!w.ok) {
        state.SkipWithError("workload did not build or run");
        return;
    }
    const std::string command = std::string("qemu-arm -cpu cortex-a8 ")
                                + (singleStep ? "-singlestep " : "") + w.linuxElf;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!run(command))
            state.SkipWithError("qemu-arm failed");
        const double s = since(t0);
        state.SetIterationTime(s);
        seconds += s;
    }
    // The whole process: qemu-arm's start-up and translation are part of its run.
    report(state, double(w.instructions) * double(state.iterations()), seconds);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 0; i < 3; ++i) {
        const std::string n = kNames[i];
        benchmark::RegisterBenchmark(("Ours_CountsTraceOn/" + n).c_str(), Ours, i, true, true)
            ->Unit(benchmark::kMillisecond);
        // Counts on and the trace off: as the core simulators below run with counts on.
        benchmark::RegisterBenchmark(("Ours_CountsOn/" + n).c_str(), Ours, i, true, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Ours_CountsTraceOff/" + n).c_str(), Ours, i, false, false)
            ->Unit(benchmark::kMillisecond);
        for (const bool counts : {false, true}) {
            const std::string suffix = counts ? "_CountsOn/" : "/";
            benchmark::RegisterBenchmark(("OursARMCore_IRQs" + suffix + n).c_str(), OursARMCore,
                                         i, counts)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("OursCortexM3_SysTick" + suffix + n).c_str(),
                                         OursCortexM, i, counts)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("Unicorn_NoHook/" + n).c_str(), Unicorn, i, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Unicorn_CodeHook/" + n).c_str(), Unicorn, i, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QemuArm/" + n).c_str(), Qemu, i, false)
            ->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QemuArm_Singlestep/" + n).c_str(), Qemu, i, true)
            ->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
