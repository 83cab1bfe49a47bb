// The core simulators' own run loop (runSteps, stepWholeInstruction) against the halfword step
// that it replaces: two cores run the same exception-heavy program (an RTOS kernel with its
// timer interrupts and context switches), one by step(), one by runs of varying length; after
// every run the register file, the cycle count, the prefetch buffer and the run state agree,
// and at the end so do the execution counts, the trace and memory. With the board's devices
// the reference polls them before every instruction, the runs only when they are due.
#include "arm/isa/sim/SimulatorOverRAM.h"
#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything of a core that the next instruction or an observer can see.
template <class Core> std::string state(SimulatorOverRAM<Core> &sim)
{
    std::ostringstream out;
    out << locktest::coreStateText(sim) << std::hex;
    if constexpr (std::is_base_of_v<CM3Simulator, Core>)
        out << " | icsr " << sim.readSystemWord(CM3Simulator::ICSR) << " shcsr "
            << sim.readSystemWord(CM3Simulator::SHCSR) << " systick "
            << sim.readSystemWord(CM3Simulator::SYST_CVR) << " handler " << sim.m_handlerMode;
    else
        out << " | irq " << sim.m_irqPending << " fiq " << sim.m_fiqPending;
    return out.str();
}

struct Program {
    const char *name;
    bool cortexM;
    QStringList flags;
    QStringList sources;
    std::uint32_t ramStart, ramSize; // the memory the program writes
    unsigned steps;                  // whole instructions to compare
    unsigned interruptEvery;         // a polled interrupt every this many instructions (0: none)
    // The lock-step workload in Thumb-2 on a classic core, from its entry in System mode with
    // IRQs enabled and an IRQ handler that returns at once (instead of sources built from reset).
    bool classicThumb2 = false;
};

// A pair of cores on copies of the same memory: reference steps by step(), subject by runSteps.
template <class Core> struct Pair {
    Pair(const QByteArray &image, std::uint32_t at, ARM::ARMInstructionSetArchitecture architecture,
         ARM::ARMCoreType coreType, bool devices)
        : reference(&referenceRAM, architecture, coreType), subject(&subjectRAM, architecture, coreType)
    {
        referenceRAM.load(at, image.constData(), std::size_t(image.size()));
        subjectRAM.load(at, image.constData(), std::size_t(image.size()));
        if (devices) {
            reference.m_devices = &referenceDevices;
            reference.m_pollDevicesEveryInstruction = true;
            subject.m_devices = &subjectDevices;
        }
        for (SimulatorOverRAM<Core> *sim : {&reference, &subject}) {
            sim->reset();
            sim->m_running = true;
            sim->m_traceEnabled = true;
            sim->m_traceDepth = 64;
            sim->m_countEnabled = true;
        }
    }
    ARMSimulatorRAM referenceRAM, subjectRAM;
    ARMBoardDevices referenceDevices, subjectDevices;
    SimulatorOverRAM<Core> reference, subject;
};

template <class Core>
void compareRuns(const Program &p, ARM::ARMInstructionSetArchitecture architecture,
                 ARM::ARMCoreType coreType, bool devices)
{
    QString error;
    QByteArray image;
    std::uint32_t entry = 0;
    if (p.classicThumb2) {
        std::vector<std::uint8_t> bytes;
        std::string failure;
        // A folder of its own: the build's file names are fixed, and other runs build at once.
        const QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(locktest::buildProgram(p.flags, dir.path(), bytes, entry, failure)) << failure;
        image = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    } else {
        image = locktest::buildFlatImage(p.flags, p.sources, error);
    }
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    Pair<Core> pair(image, p.classicThumb2 ? 0x1000 : 0, architecture, coreType, devices);
    SimulatorOverRAM<Core> &a = pair.reference, &b = pair.subject;
    if (const unsigned every = p.interruptEvery) {
        const int line = std::is_base_of_v<CM3Simulator, Core> ? 15 : 1; // SysTick, IRQ
        a.m_poll = b.m_poll = [every, line](unsigned count) { return count % every == 0 ? line : 0; };
    }
    if (p.classicThumb2) {
        constexpr std::uint32_t stack = 0x00F00000;
        for (ARMSimulatorRAM *ram : {&pair.referenceRAM, &pair.subjectRAM})
            ram->write(ARM::IRQVector, 0xE25EF004u, 4); // SUBS pc, lr, #4
        for (SimulatorOverRAM<Core> *sim : {&a, &b}) {
            ARMRegisters &r = sim->registers();
            r.setRegister(ARMRegisters::cpsr, 0x1F | 0x20); // System mode, Thumb, IRQs enabled
            r.setRegister(ARMRegisters::r13, stack);
            r.setRegister(ARMRegisters::r13_irq, stack - 0x1000);
            r.setRegister(ARMRegisters::r15, entry & ~1u);
        }
    }
    // Runs of 1 to 61 instructions in a fixed pseudo-random order, so that interrupts, exception
    // entries and returns fall at every position of a run.
    std::uint32_t seed = 12345;
    unsigned done = 0, runs = 0;
    while (done < p.steps && b.m_running) {
        seed = seed * 1103515245u + 12345u;
        const unsigned length = 1 + (seed >> 16) % 61;
        const unsigned made = runs % 7 == 6 ? (b.stepWholeInstruction(), 1u) : b.runSteps(length);
        for (unsigned i = 0; i < made; ++i)
            do
                a.step();
            while (a.m_thumb32Pending && a.m_running);
        done += made;
        ++runs;
        ASSERT_EQ(state(a), state(b)) << p.name << " after " << done << " instructions (run " << runs
                                      << " of " << made << ")";
    }
    // A program that ends (BKPT) stops both cores at the same place; none ends too soon.
    EXPECT_TRUE(done >= p.steps || !a.m_running) << p.name;
    EXPECT_GT(a.m_cycleCount, 5000u) << p.name;
    if constexpr (std::is_base_of_v<ARMSimulator, Core>) {
        EXPECT_GT(a.m_counts.value(ARM::IRQVector), 10u) << p.name << ": the timer's IRQs were taken";
    }
    EXPECT_EQ(a.m_counts.toMap(), b.m_counts.toMap()) << p.name;
    EXPECT_EQ(a.m_trace.toList(), b.m_trace.toList()) << p.name;
    for (std::uint32_t at = p.ramStart; at < p.ramStart + p.ramSize; at += 4)
        ASSERT_EQ(pair.referenceRAM.read(at, 4), pair.subjectRAM.read(at, 4))
            << p.name << " memory at 0x" << std::hex << at;
}

TEST(CoreRunLoop, RunsOfStepsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Program programs[] = {
        {"Cortex-M3 RTOS (SysTick, PendSV, SVC)", true,
         {"-mcpu=cortex-m3", "-mthumb", "-O1", "-specs=nano.specs", "-specs=nosys.specs",
          "-nostartfiles", "-T", DRAVO_TEST_DATA "/cortexm/link.ld"},
         {"rtos/app.c", "rtos/kernel.c", "rtos/port_cm3.c"},
         0x20000000u, 0x10000u, 400000, 997},
        {"Cortex-M3 exception program", true,
         {"-mcpu=cortex-m3", "-mthumb", "-O1", "-specs=nano.specs", "-specs=nosys.specs",
          "-nostartfiles", "-T", DRAVO_TEST_DATA "/cortexm/link.ld"},
         {"cortexm/program.c"},
         0x20000000u, 0x10000u, 200000, 0},
        {"Cortex-M3 system control space program (NVIC, BASEPRI, faults)", true,
         {"-mcpu=cortex-m3", "-mthumb", "-O1", "-specs=nano.specs", "-specs=nosys.specs",
          "-nostartfiles", "-T", DRAVO_TEST_DATA "/cortexm/link.ld"},
         {"cortexm/system.c"},
         0x20000000u, 0x10000u, 400000, 0},
        {"ARM7TDMI RTOS (timer IRQs)", false,
         {"-mcpu=arm7tdmi", "-marm", "-O1", "-nostartfiles", "-nostdlib", "-ffreestanding",
          "-T", DRAVO_TEST_DATA "/rtos/link_arm7.ld"},
         {"rtos/app.c", "rtos/kernel.c", "rtos/port_arm7.c", "rtos/port_arm7_asm.S"},
         0, 0x40000u, 400000, 0},
        {"ARMv7-A Thumb-2 workload (IRQs)", false, {"-march=armv7-a", "-mthumb", "-O2"}, {},
         0, 0x40000u, 400000, 293, true},
    };
    for (const Program &p : programs) {
        SCOPED_TRACE(p.name);
        if (p.cortexM)
            compareRuns<CM3Simulator>(p, ARM::v7M, ARM::CortexM3, false);
        else if (p.classicThumb2)
            compareRuns<ARMSimulator>(p, ARM::v7A, ARM::CortexA8, false);
        else
            compareRuns<ARMSimulator>(p, ARM::v4T, ARM::ARM7TDMI, true);
    }
}

// With the board's devices attached, data accesses reach the RAM inline only while it holds no
// page in the devices' 64 KiB: RAM next to the timer's registers, written by the program or
// before the run, leaves the timer's and the controller's registers answering. The program
// stores to 0x101E0000 (RAM), loads the timer (Load = 100) and reads back its Value, the RAM
// word and the controller's PeriphID0 (0x90).
TEST(CoreRunLoop, DevicesAnswerBesideRamInTheirPages)
{
    const std::uint32_t program[] = {
        0xE59F1020, // ldr r1, =0x101E0000
        0xE5811000, // str r1, [r1]
        0xE59F201C, // ldr r2, =0x101E2000
        0xE3A03064, // mov r3, #100
        0xE5823000, // str r3, [r2]        timer 0 Load
        0xE5920004, // ldr r0, [r2, #4]    timer 0 Value
        0xE5914000, // ldr r4, [r1]
        0xE59F500C, // ldr r5, =0x10140FE0
        0xE5955000, // ldr r5, [r5]        VIC PeriphID0
        0xE1200070, // bkpt #0
        0x101E0000, 0x101E2000, 0x10140FE0};
    const struct {
        const char *name;
        bool ramBeforeRun; // the RAM word next to the timer written before the run
        bool wholeRun;     // runSteps, else single steps
    } cases[] = {{"written by the program, run", false, true},
                 {"written by the program, steps", false, false},
                 {"written before the run", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ARMSimulatorRAM ram;
        ram.load(0, program, sizeof program);
        if (c.ramBeforeRun)
            ram.write(0x101E0000u, 0x101E0000u, 4);
        ARMBoardDevices devices;
        SimulatorOverRAM<ARMSimulator> sim(&ram, ARM::v5TE, ARM::ARM926EJ_S);
        sim.m_devices = &devices;
        sim.reset();
        sim.m_running = true;
        for (int i = 0; i < 20 && sim.m_running; ++i) {
            if (c.wholeRun)
                sim.runSteps(100);
            else
                sim.stepWholeInstruction();
        }
        ARMRegisters &r = sim.registers();
        EXPECT_FALSE(sim.m_running);
        EXPECT_EQ(r.getRegister(ARMRegisters::r0), 100u);
        EXPECT_EQ(r.getRegister(ARMRegisters::r4), 0x101E0000u);
        EXPECT_EQ(r.getRegister(ARMRegisters::r5), 0x90u);
        EXPECT_EQ(ram.read(0x101E2000u, 4), 0u) << "the timer's Load reached the RAM";
    }
}

} // namespace
