// The Cortex-M core's run loop over the RAM model (runSteps, which runs confirmed decode-cache
// entries without fetching them) against single steps that fetch every halfword: a Thumb-2 loop
// under SysTick that rewrites the instruction right after a store, one further ahead and the
// second half of a 32-bit instruction, while the test plants and removes BKPT instructions
// between runs (some of them into the unit the prefetch buffer already holds), and the
// instruction after a branch that ends a 256-byte block of code. After every run
// the whole state agrees; at the end so do counts, trace and memory.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using R = ARMRegisters;
using Core = SimulatorOverRAM<CM3Simulator>;

// The loop's first instruction, the program's BKPT after it, the handler's count.
constexpr std::uint32_t kLoop = 0x4E, kProgramBkpt = 0xCC, kTicks = 0x9000;
constexpr std::uint32_t kPatchNext = 0x72, kPatchFar = 0x8A; // the rewritten instructions
constexpr std::uint16_t kBkpt = 0xBE00;

std::string state(Core &sim)
{
    std::ostringstream out;
    out << locktest::coreStateText(sim) << std::hex << " | stop " << sim.m_stopReason;
    out << " | exception " << sim.m_pendingException << " handler " << sim.m_handlerMode
        << " active " << sim.m_activeExceptions << " depth " << sim.m_exceptionDepth
        << " | ICSR " << sim.readSystemWord(CM3Simulator::ICSR) << " CVR "
        << sim.readSystemWord(CM3Simulator::SYST_CVR);
    return out.str();
}

struct Case {
    const char *name;
    std::uint32_t reload; // SysTick's reload value; 0 leaves SysTick off
    unsigned plantEvery;  // runs between BKPT plantings; 0 for none
};

void compare(const Case &c, const QByteArray &image)
{
    ARMSimulatorRAM referenceRAM, subjectRAM;
    Core reference(&referenceRAM, ARM::v7M, ARM::CortexM3);
    Core subject(&subjectRAM, ARM::v7M, ARM::CortexM3);
    for (auto [sim, ram] : {std::pair{&reference, &referenceRAM}, std::pair{&subject, &subjectRAM}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_traceEnabled = true;
        sim->m_traceDepth = 64;
        sim->m_countEnabled = true;
        if (c.reload) {
            sim->writeSystemWord(CM3Simulator::SYST_RVR, c.reload);
            sim->writeSystemWord(CM3Simulator::SYST_CSR, 7); // enabled, TICKINT
        }
        sim->m_running = true;
    }
    // The loop's instructions, where a BKPT replaces one.
    std::vector<std::uint32_t> starts;
    // Not the two the program rewrites by reading, changing and storing them (it would store
    // the BKPT back).
    for (std::uint32_t at = kLoop; at < kProgramBkpt; at += referenceRAM.read(at, 2) >= 0xE800 ? 4 : 2)
        if (at != kPatchNext && at != kPatchFar)
            starts.push_back(at);
    ASSERT_EQ(referenceRAM.read(kPatchNext, 2), 0x3701u); // adds r7, #1
    ASSERT_EQ(referenceRAM.read(kPatchFar, 2), 0x3701u);
    ASSERT_EQ(referenceRAM.read(kProgramBkpt, 2), kBkpt);
    std::uint32_t seed = 4711;
    unsigned done = 0, runs = 0, stops = 0;
    // A planted BKPT: where, and the halfword it replaced.
    std::uint32_t planted = 0;
    std::uint16_t saved = 0;
    auto poke = [&](std::uint32_t at, std::uint16_t value) {
        referenceRAM.write(at, value, 2);
        subjectRAM.write(at, value, 2);
    };
    while (done < 200000) {
        seed = seed * 1103515245u + 12345u;
        const unsigned length = 1 + (seed >> 16) % 97;
        if (!subject.m_running) {
            // Stopped at a BKPT: the program's own ends the case. A planted one (or one that
            // was removed while the prefetch buffer held it) is removed and the run resumes at
            // it, as a debugger resumes at a breakpoint, unless an exception was entered at the
            // end of the step: then the handler runs and returns past it.
            const std::uint32_t at = subject.m_thisInstructionAddress;
            if (at == kProgramBkpt)
                break;
            ++stops;
            if (at == planted) {
                poke(planted, saved);
                planted = 0;
            }
            for (Core *sim : {&reference, &subject}) {
                if ((sim->registers().getRegister(R::r15) & ~1u) == at + 2) {
                    sim->registers().setRegister(R::r15, at);
                    sim->flushPipeline();
                }
                sim->m_running = true;
            }
        } else if (c.plantEvery && runs % c.plantEvery == c.plantEvery - 1) {
            if (planted)
                poke(planted, saved);
            // Into the code that the core is about to run: often the unit the prefetch buffer
            // holds already (which runs as it was read), or one a few instructions ahead.
            const std::uint32_t pc = subject.registers().getRegister(R::r15) & ~1u;
            std::size_t at = 0;
            while (at + 1 < starts.size() && starts[at] < pc)
                ++at;
            planted = starts[std::min(starts.size() - 1, at + (seed >> 8) % 3)];
            saved = std::uint16_t(subjectRAM.read(planted, 2));
            poke(planted, kBkpt);
        }
        const unsigned made = subject.runSteps(length);
        for (unsigned i = 0; i < made; ++i)
            do
                reference.step();
            while (reference.m_thumb32Pending && reference.m_running);
        done += made;
        ++runs;
        ASSERT_EQ(state(reference), state(subject)) << c.name << " after " << done
                                                    << " instructions (run " << runs << " of "
                                                    << made << ")";
    }
    EXPECT_GT(reference.registers().getRegister(R::r0), 100u) << c.name << ": the loop ran";
    EXPECT_GT(reference.registers().getRegister(R::r7), 1000u) << c.name << ": the patches ran";
    if (c.reload) {
        EXPECT_GT(referenceRAM.read(kTicks, 4), 100u) << c.name << ": SysTick was taken";
    }
    if (c.plantEvery) {
        EXPECT_GT(stops, 20u) << c.name << ": planted breakpoints were hit";
    }
    locktest::expectSameCountsTraceAndMemory(reference, subject, referenceRAM, subjectRAM,
                                             kTicks + 0x10, c.name);
}

TEST(CortexMCachedRun, RunsFromTheDecodeCacheMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"cortexmrun/loop.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const Case cases[] = {
        {"SysTick every 37 instructions", 36, 0},
        {"SysTick every 23 instructions, breakpoints planted", 22, 7},
        {"no SysTick, breakpoints planted", 0, 5},
        {"SysTick every 211 instructions, breakpoints planted", 210, 11},
    };
    for (const Case &c : cases)
        compare(c, image);
}

} // namespace
