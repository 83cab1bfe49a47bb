// The Cortex-M core's run loop (runSteps, which runs confirmed decode-cache entries up to the
// next deadline) against single steps, over a program whose instructions change what must
// happen next: PendSV and external interrupts pended by stores to the system control space,
// PRIMASK holding one until CPSIE, SVC, usage faults raised inside 32-bit instructions, and
// SysTick reprogrammed so that its next zero moves. Execution counts and the trace are on,
// counts alone or neither, and the interrupt poll is idle, a timer that defers itself between
// its interrupts, or a line raised between runs (brought forward with requestInterruptPoll).
// After every run of random length the whole state agrees; at the end so do counts, trace
// and memory. A line raised by a store during a run is taken after that store.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using R = ARMRegisters;
using Core = SimulatorOverRAM<CM3Simulator>;

constexpr std::uint32_t kCounts = 0x9000; // a word per exception number

std::uint32_t entries(ARMSimulatorRAM &ram, unsigned number)
{
    return ram.read(kCounts + 4 * number, 4);
}

std::string state(Core &sim)
{
    std::ostringstream out;
    out << locktest::coreStateText(sim) << std::hex << " | stop " << sim.m_stopReason;
    out << " | exception " << sim.m_pendingException << " handler " << sim.m_handlerMode
        << " active " << sim.m_activeExceptions << " depth " << sim.m_exceptionDepth
        << " | ICSR " << sim.readSystemWord(CM3Simulator::ICSR) << " CVR "
        << sim.readSystemWord(CM3Simulator::SYST_CVR) << " CSR "
        << sim.readSystemWord(CM3Simulator::SYST_CSR) << " CFSR "
        << sim.readSystemWord(CM3Simulator::CFSR) << " ISPR "
        << sim.readSystemWord(CM3Simulator::NVIC_ISPR);
    return out.str();
}

enum class Poll { Idle, Timer, RaisedLine };

struct Case {
    const char *name;
    bool trace, counts;
    Poll poll;
};

void compare(const Case &c, const QByteArray &image)
{
    ARMSimulatorRAM referenceRAM, subjectRAM;
    Core reference(&referenceRAM, ARM::v7M, ARM::CortexM3);
    Core subject(&subjectRAM, ARM::v7M, ARM::CortexM3);
    bool raised[2] = {false, false}; // the raised line of each core
    for (auto [sim, ram, line] : {std::tuple{&reference, &referenceRAM, &raised[0]},
                                  std::tuple{&subject, &subjectRAM, &raised[1]}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_traceEnabled = c.trace;
        sim->m_traceDepth = 64;
        sim->m_countEnabled = c.counts;
        sim->writeSystemWord(CM3Simulator::SYST_RVR, 36);
        sim->writeSystemWord(CM3Simulator::SYST_CSR, 7); // enabled, TICKINT
        // The reference is asked before every instruction; the subject is told when next.
        Core *self = sim == &subject ? sim : nullptr;
        bool *high = line;
        if (c.poll == Poll::Timer) {
            sim->m_poll = [self](unsigned count) {
                const unsigned phase = count % 97;
                if (self)
                    self->pollAgainAt(phase == 0 ? count + 97 : count - phase + 97);
                return phase == 0 ? 16 : 0;
            };
        } else if (c.poll == Poll::RaisedLine) {
            sim->m_poll = [self, high](unsigned count) {
                if (*high) {
                    *high = false;
                    return 16;
                }
                if (self)
                    self->pollAgainAt(count + 0x1000000u);
                return 0;
            };
        }
        sim->m_running = true;
    }
    std::uint32_t seed = 4711;
    unsigned done = 0, runs = 0;
    while (done < 1000000 && subject.m_running) {
        seed = seed * 1103515245u + 12345u;
        const unsigned length = 1 + (seed >> 16) % 97;
        if (c.poll == Poll::RaisedLine && runs % 5 == 4) {
            raised[0] = raised[1] = true;
            subject.requestInterruptPoll();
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
    EXPECT_FALSE(subject.m_running) << c.name << ": the program reached its BKPT";
    EXPECT_EQ(reference.registers().getRegister(R::r0), 8000u) << c.name << ": the loop ran";
    // Each event happened often enough to fall at many places of the runs.
    const struct {
        unsigned number;
        std::uint32_t atLeast;
    } expected[] = {{14, 1000}, {11, 100}, {6, 200}, {15, 200}, {17, 100}};
    for (const auto &e : expected)
        EXPECT_GE(entries(referenceRAM, e.number), e.atLeast) << c.name << ": exception " << e.number;
    if (c.poll != Poll::Idle) {
        EXPECT_GT(entries(referenceRAM, 16), 50u) << c.name << ": the poll's interrupt";
    }
    locktest::expectSameCountsTraceAndMemory(reference, subject, referenceRAM, subjectRAM,
                                             kCounts + 0x100, c.name);
}

// The core over a RAM whose code it may watch, with data through the memory interface: a store
// that the program makes to the doorbell word raises a line (external interrupt 0) when the
// stored value's low 3 bits are 0. A deferring core is told at once (requestInterruptPoll)
// and otherwise asked again only much later; the reference is asked before every instruction.
class DoorbellCore final : private simdetail::OwnRegisterFile, public CM3Simulator
{
public:
    static constexpr std::uint32_t kDoorbell = 0x8004;

    DoorbellCore(ARMSimulatorRAM *ram, bool defers)
        : simdetail::OwnRegisterFile(false), CM3Simulator(&m_file, ARM::v7M, ARM::CortexM3, false),
          m_ram(ram), m_defers(defers)
    {
    }
    ARMRegisters &registers() { return m_file; }

    void step() override { stepAs(*this); }
    void stepWholeInstruction() override { stepWholeAs(*this); }
    unsigned runSteps(unsigned maxSteps) override
    {
        enableDirectFetch(m_ram);
        return runStepsAs(*this, maxSteps);
    }

    int executePollForInterrupt(unsigned count) override
    {
        if (m_line) {
            m_line = false;
            return 16;
        }
        if (m_defers)
            pollAgainAt(count + 0x1000000u);
        return 0;
    }
    void executePokeWord(unsigned a, unsigned v) override
    {
        m_ram->write(a, v, 4);
        if (a == kDoorbell && (v & 7) == 0) {
            m_line = true;
            if (m_defers)
                requestInterruptPoll();
        }
    }
    void executePokeByte(unsigned a, unsigned v) override { m_ram->write(a, v & 0xFF, 1); }
    void executePokeShort(unsigned a, unsigned v) override { m_ram->write(a, v & 0xFFFF, 2); }
    unsigned executePeekByte(unsigned a) override { return m_ram->read(a, 1); }
    unsigned executePeekShort(unsigned a) override { return m_ram->read(a, 2); }
    unsigned executePeekWord(unsigned a) override { return m_ram->read(a, 4); }
    bool executeFetchWord(unsigned a, std::uint32_t &w) override
    {
        w = m_ram->read(a, 4);
        return true;
    }
    bool executeFetchShort(unsigned a, std::uint16_t &h) override
    {
        h = std::uint16_t(m_ram->read(a, 2));
        return true;
    }

private:
    ARMSimulatorRAM *m_ram;
    bool m_defers;
    bool m_line = false;
};

TEST(CortexMRunEvents, LineRaisedByAStoreIsTakenAfterIt)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"},
        {"cortexmrun/handlers.S", "cortexmrun/events.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    ARMSimulatorRAM referenceRAM, subjectRAM;
    DoorbellCore reference(&referenceRAM, false), subject(&subjectRAM, true);
    for (auto [sim, ram] : {std::pair{&reference, &referenceRAM}, std::pair{&subject, &subjectRAM}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_countEnabled = true;
        sim->m_running = true;
    }
    std::uint32_t seed = 4711;
    unsigned done = 0, runs = 0;
    while (done < 1000000 && subject.m_running) {
        seed = seed * 1103515245u + 12345u;
        const unsigned made = subject.runSteps(1 + (seed >> 16) % 97);
        for (unsigned i = 0; i < made; ++i)
            do
                reference.step();
            while (reference.m_thumb32Pending && reference.m_running);
        done += made;
        ++runs;
        ASSERT_EQ(locktest::coreStateText(reference), locktest::coreStateText(subject))
            << "after " << done << " instructions (run " << runs << " of " << made << ")";
    }
    EXPECT_FALSE(subject.m_running) << "the program reached its BKPT";
    EXPECT_GT(entries(referenceRAM, 16), 500u) << "the doorbell's interrupt";
    locktest::expectSameCountsTraceAndMemory(reference, subject, referenceRAM, subjectRAM,
                                             kCounts + 0x100, "doorbell");
}

TEST(CortexMRunEvents, RunsToTheNextDeadlineMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"},
        {"cortexmrun/handlers.S", "cortexmrun/events.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const Case cases[] = {
        {"trace and counts, idle poll", true, true, Poll::Idle},
        {"counts alone, idle poll", false, true, Poll::Idle},
        {"no bookkeeping, idle poll", false, false, Poll::Idle},
        {"counts alone, deferring timer", false, true, Poll::Timer},
        {"trace and counts, line raised between runs", true, true, Poll::RaisedLine},
    };
    for (const Case &c : cases)
        compare(c, image);
}

} // namespace
