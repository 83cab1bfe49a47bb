// The classic core's run loop over the RAM model (runSteps from the decode cache, interrupt
// polls that their source defers) against single steps that fetch every instruction and poll
// before each one: a Thumb-2 loop that masks IRQs with CPSID and unmasks them with an MSR,
// rewrites code right after a store and further ahead, under interrupt sources of several
// kinds. After every run the whole state agrees; at the end so do counts, trace and memory.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using R = ARMRegisters;
using Core = SimulatorOverRAM<ARMSimulator>;

constexpr std::uint32_t kEntry = 0x40, kData = 0x8000;

std::string state(Core &sim)
{
    std::ostringstream out;
    out << locktest::coreStateText(sim) << std::hex << " | stop " << sim.m_stopReason;
    out << " | irq " << sim.m_irqPending << " fiq " << sim.m_fiqPending;
    return out.str();
}

// An interrupt source: answers the poll at a count; when the core is given, it also tells the
// core (pollAgainAt) when it next needs asking.
struct Source {
    virtual ~Source() = default;
    virtual int answer(unsigned count, unsigned cpsr, Core *deferTo) = 0;
    // Between runs: raise a line out of turn (with requestInterruptPoll on the deferring core).
    virtual void raise() {}
};

// A level line, high in the first 3 counts of some blocks of 4 (a fixed pseudo-random choice,
// so that its windows fall at every place of the loop), reported only while IRQs are unmasked
// (as the board's interrupt controller does): a deferral holds only while the masks stay.
struct WindowLine : Source {
    int answer(unsigned count, unsigned cpsr, Core *core) override
    {
        const unsigned phase = count % 4;
        const bool high = phase < 3 && ((count / 4) * 2654435761u) >> 29 == 0;
        const bool masked = cpsr & 0x80;
        if (core && !(high && !masked))
            core->pollAgainAt(count - phase + (high ? 3 : 4));
        return high && !masked ? 1 : 0;
    }
};

// A timer: an IRQ at every multiple of 97, latched by the core while masked.
struct Timer : Source {
    int answer(unsigned count, unsigned, Core *core) override
    {
        const unsigned phase = count % 97;
        if (core)
            core->pollAgainAt(phase == 0 ? count : count - phase + 97);
        return phase == 0 ? 1 : 0;
    }
};

// A line raised between runs and dropped once reported; idle otherwise, for a long time ahead.
struct RaisedLine : Source {
    bool high = false;
    int answer(unsigned count, unsigned cpsr, Core *core) override
    {
        if (high && !(cpsr & 0x80)) {
            high = false;
            return 1; // IRQ
        }
        if (core)
            core->pollAgainAt(count + 0x1000000u);
        return 0;
    }
    void raise() override { high = true; }
};

struct Case {
    const char *name;
    std::function<std::unique_ptr<Source>()> make;
    bool trace = true, counts = true; // the bookkeeping of both cores
    unsigned longestRun = 89; // the runs' budgets are 1 to this many instructions
    unsigned traceDepth = 64;
    unsigned irqs = 100;      // with the counts: IRQs taken at least
    bool readEachRun = false; // the trace and counts read after every run (else after some)
};

// The core both run on, and the state its loop starts in.
struct CoreKind {
    ARM::ARMInstructionSetArchitecture architecture = ARM::v7A;
    ARM::ARMCoreType coreType = ARM::CortexA8;
    unsigned cpsr = 0x1F | 0x20; // System mode, Thumb, IRQs enabled
    // Applied to both cores before the run (a memory observer, say).
    std::function<void(Core &)> prepare = {};
};

// loops: the loop iterations (r0) at least made in the run.
void compare(const Case &c, const QByteArray &image, unsigned loops = 2000, CoreKind kind = {})
{
    ARMSimulatorRAM referenceRAM, subjectRAM;
    Core reference(&referenceRAM, kind.architecture, kind.coreType);
    Core subject(&subjectRAM, kind.architecture, kind.coreType);
    std::unique_ptr<Source> referenceSource = c.make(), subjectSource = c.make();
    for (auto [sim, ram, source, defers] :
         {std::tuple{&reference, &referenceRAM, referenceSource.get(), false},
          std::tuple{&subject, &subjectRAM, subjectSource.get(), true}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_traceEnabled = c.trace;
        sim->m_traceDepth = c.traceDepth;
        sim->m_countEnabled = c.counts;
        R &r = sim->registers();
        r.setRegister(R::cpsr, kind.cpsr);
        r.setRegister(R::r13, 0x00F00000);
        r.setRegister(R::r13_irq, 0x00E00000);
        r.setRegister(R::r15, kEntry);
        Core *self = sim;
        Source *poller = source;
        const bool deferring = defers;
        sim->m_poll = [self, poller, deferring](unsigned count) {
            return poller->answer(count, self->registers().getRegister(R::cpsr),
                                  deferring ? self : nullptr);
        };
        sim->m_running = true;
        if (kind.prepare)
            kind.prepare(*sim);
    }
    std::uint32_t seed = 4711;
    unsigned done = 0, runs = 0;
    while (done < 150000 && subject.m_running) {
        seed = seed * 1103515245u + 12345u;
        const unsigned length = 1 + (seed >> 16) % c.longestRun;
        if (runs % 5 == 4) {
            referenceSource->raise();
            subjectSource->raise();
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
        // Now and then in the first half the counts are cleared between runs (as a reset
        // clears them), with runs of blocks not yet added to them.
        if (c.counts && runs % 13 == 7 && done < 75000) {
            reference.m_counts.clear();
            subject.m_counts.clear();
        }
        // The trace ring and the counts as a reader finds them between runs, after some runs
        // only (a read settles what the runs left pending, which the next runs build on).
        if ((c.trace || c.counts) && (c.readEachRun || (seed >> 24) % 8 == 0)) {
            ASSERT_EQ(reference.m_trace.toList(), subject.m_trace.toList())
                << c.name << ": the trace after " << done << " instructions (run " << runs << ")";
            ASSERT_EQ(reference.m_counts.toMap(), subject.m_counts.toMap())
                << c.name << ": the counts after " << done << " instructions (run " << runs << ")";
        }
    }
    EXPECT_GE(done, 150000u) << c.name;
    EXPECT_GT(reference.registers().getRegister(R::r0), loops) << c.name << ": the loop ran";
    if (c.counts && c.irqs != 0) {
        EXPECT_GT(reference.m_counts.value(ARM::IRQVector), c.irqs) << c.name << ": IRQs were taken";
    }
    locktest::expectSameCountsTraceAndMemory(reference, subject, referenceRAM, subjectRAM,
                                             kData + 0x1000, c.name);
}

TEST(ClassicRunLoop, CachedRunsAndDeferredPollsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/loop.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const Case cases[] = {
        {"level line reported while unmasked", [] { return std::make_unique<WindowLine>(); }},
        {"timer latched while masked", [] { return std::make_unique<Timer>(); }},
        {"line raised between runs", [] { return std::make_unique<RaisedLine>(); }},
        {"timer latched while masked, counts alone", [] { return std::make_unique<Timer>(); },
         false, true},
        {"level line, no bookkeeping", [] { return std::make_unique<WindowLine>(); }, false,
         false},
    };
    for (const Case &c : cases)
        compare(c, image);
}

// The timer, a level line and a line raised between runs over the image built from source, for
// at least loops iterations of its loop.
void compareWithEachLine(const char *source, unsigned loops, CoreKind kind = {})
{
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {source}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const Case cases[] = {
        {"timer, counts alone", [] { return std::make_unique<Timer>(); }, false, true},
        {"level line, no bookkeeping", [] { return std::make_unique<WindowLine>(); }, false,
         false},
        {"line raised between runs, counts alone", [] { return std::make_unique<RaisedLine>(); },
         false, true},
    };
    for (const Case &c : cases)
        compare(c, image, loops, kind);
}

// An observer of every data access that aborts those to 0x9000-0x90FF, counting them.
std::function<void(Core &)> abortingObserver(unsigned &aborts)
{
    return [&aborts](Core &sim) {
        sim.m_dataAccess = [&aborts](std::uint32_t address, unsigned, std::uint32_t, bool) {
            if (address >= 0x9000 && address < 0x9100) {
                ++aborts;
                throw MemoryError();
            }
        };
    };
}

// The ARM-state program source as a flat image from 0, with the timer's IRQs, its trace and
// counts on, then off (the blocks then run as their chains).
void compareARMWithTimer(const char *source, unsigned loops, const CoreKind &kind)
{
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {source}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    compare({"timer, trace and counts", [] { return std::make_unique<Timer>(); }}, image, loops,
            kind);
    compare({"timer, no bookkeeping", [] { return std::make_unique<Timer>(); }, false, false},
            image, loops, kind);
}

// Long straight runs (some longer than a block, with IT blocks and stores into code ahead) run as
// whole blocks between polls: every run length and interrupt place falls inside or at the end
// of one.
TEST(ClassicRunLoop, BlockHeavyRunsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    compareWithEachLine("classicrun/blocks.S", 1000);
}

// Short blocks that lead into one another run as a chain inside one run: the poll's deadline,
// a line raised between runs, IRQs masked for a few instructions and the end of the run's
// budget fall at every place of the chain, and each is met at the instruction a single step
// meets it.
TEST(ClassicRunLoop, ChainedBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    compareWithEachLine("classicrun/chains.S", 5000);
}

// On a core without Thumb-2 ARM instructions run from their decode cache entries: stores into
// the next instruction (already fetched) and into one further ahead, IRQs masked for a few
// instructions, a handler in ARM code, with the trace and counts on and off.
TEST(ClassicRunLoop, ARMStateRunsOnACoreWithoutThumb2MatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armloop.S", 2000, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armloop.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    compare({"timer, trace and counts", [] { return std::make_unique<Timer>(); }}, image, 2000,
            arm926);
}

// ARM-state blocks on a core without Thumb-2, each ending in a branch or a write of the PC:
// every condition code, the flag-setting forms, immediate and register shifts by 0, 32 and
// more, the PC as an operand and as the destination, loads into the PC, unaligned words and
// write-back forms, the FIQ bank, stores into the code ahead in the same block, a SWI and an
// undefined instruction, with plain memory reached inline; then again with every access seen
// by an observer that aborts those to 0x9000-0x90FF (each access then takes the memory
// interface, and the block ends at the abort as the step does). With and without the trace
// and counts (which run each entry on its own, not as the block's chain).
TEST(ClassicRunLoop, ARMStateBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armblocks.S", 300, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armblocks.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    compare({"timer, trace and counts", [] { return std::make_unique<Timer>(); }}, image, 300,
            arm926);
    // Without bookkeeping a block runs as one chain of its entries' handlers.
    compare({"timer, no bookkeeping", [] { return std::make_unique<Timer>(); }, false, false},
            image, 300, arm926);
    compare({"line raised between runs, no bookkeeping",
             [] { return std::make_unique<RaisedLine>(); }, false, false},
            image, 300, arm926);
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compare({"aborting observer, trace and counts", [] { return std::make_unique<Timer>(); }},
            image, 300, arm926);
    compare({"aborting observer, no bookkeeping", [] { return std::make_unique<Timer>(); },
             false, false},
            image, 300, arm926);
    compareWithEachLine("classicrun/armblocks.S", 300, arm926);
    EXPECT_GT(aborts, 1000u) << "the observer aborted accesses";
}

// A block whose last instruction stores over the block that runs after it, and a loop block
// that stores over its own first instruction: the next run executes the code as just written,
// with and without the bookkeeping (without it the block runs as its chain).
TEST(ClassicRunLoop, ARMStoresOverTheNextBlockMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armtailstore.S", 300, arm926);
    compareARMWithTimer("classicrun/armtailstore.S", 300, arm926);
}

// Loops of one ARM-state block run turn after turn without the loop between their runs: the
// run's budget, the poll's deadline and a line raised between runs fall at every turn, and an
// abort of a load falls in every turn in turn (the turns before it counted and traced, the
// exception taken at the load as its step takes it), with and without the bookkeeping.
TEST(ClassicRunLoop, ARMLoopsOfOneBlockMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compareWithEachLine("classicrun/armturns.S", 300, arm926);
    compareARMWithTimer("classicrun/armturns.S", 300, arm926);
    EXPECT_GT(aborts, 1000u) << "the observer aborted loads";
    // Without the observer the loads reach plain memory inline.
    arm926.prepare = {};
    compareARMWithTimer("classicrun/armturns.S", 300, arm926);
}

// ARM-state blocks that end in a BX or BLX of a register: returns by BX LR (unconditional,
// and conditional on flags set just before, taken and not), calls through a table by BLX, a
// routine in Thumb state entered by BLX and by BX and left by BX LR, a routine that stores
// over its caller's return block and one over its own block ahead of its BX; the timer's IRQs,
// a level line and a line raised between runs fall at every place, with the trace and counts
// (the blocks as their chains, recorded after them) and without.
TEST(ClassicRunLoop, ARMReturnsAndCallsByBXMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armexchange.S", 1000, arm926);
    compareARMWithTimer("classicrun/armexchange.S", 1000, arm926);
    // Long runs between lines raised now and then (too few IRQs to check their count): chains
    // of many blocks without a return to the runner between them, with the trace and without.
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armexchange.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 1000, arm926);
    // Trace rings deeper than a long run's records (the pending runs written whole), and one
    // of a single entry, with the counts, under the timer.
    for (const unsigned depth : {1u, 256u, 700u})
        compare({"timer, a deep or shallow trace ring", [] { return std::make_unique<Timer>(); },
                 true, true, 400, depth},
                image, 1000, arm926);
}

// ARM-state blocks that lead into one another for thousands of blocks in a run (calls by BL and
// returns by BX LR, loops of one block led into, branches both ways, a routine's code written
// anew now and then): runs of up to 30,000 instructions, more blocks each than a run keeps
// before it records them, the trace and the counts read after every run, in trace rings of
// every depth from none to deeper than a run, with the counts and without; then under the
// timer and the other lines, and with an observer that refuses a load now and then.
TEST(ClassicRunLoop, ARMLongChainsOfBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armlongchains.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const unsigned depth : {0u, 1u, 256u, 700u, 40000u})
        for (const bool counts : {true, false})
            compare({"long runs", [] { return std::make_unique<RaisedLine>(); }, true, counts, 30000,
                     depth, 0, true},
                    image, 1000, arm926);
    compare({"long runs, counts alone", [] { return std::make_unique<RaisedLine>(); }, false, true,
             30000, 64, 0, true},
            image, 1000, arm926);
    compareWithEachLine("classicrun/armlongchains.S", 1000, arm926);
    compareARMWithTimer("classicrun/armlongchains.S", 1000, arm926);
    // The loads refused in the middle of long chains, the exception taken there.
    CoreKind aborting = arm926;
    unsigned aborts = 0;
    aborting.prepare = abortingObserver(aborts);
    for (const unsigned depth : {1u, 700u})
        compare({"long runs, aborting observer", [] { return std::make_unique<RaisedLine>(); }, true, true,
                 30000, depth, 0, true},
                image, 1000, aborting);
    compareARMWithTimer("classicrun/armlongchains.S", 1000, aborting);
    EXPECT_GT(aborts, 100u) << "the observer refused loads";
}

// The shift-and-subtract division step (CMP, SUBCS, ORRCS with the same shift) in a loop of
// one block and in straight code, with every shift kind, the compare passing and failing, and
// near misses of it; steps in a row, from two to five, with the last one's flags read and
// written again, and near misses of a row; under the timer, a level line and a line raised
// between runs, with the trace and counts and without.
TEST(ClassicRunLoop, ARMDivisionStepsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armdivide.S", 400, arm926);
    compareARMWithTimer("classicrun/armdivide.S", 400, arm926);
    // Steps in a row on one dividend and quotient (the two kept in hand between them), and near
    // misses that end a row or keep it from starting.
    compareWithEachLine("classicrun/armdividerun.S", 200, arm926);
    compareARMWithTimer("classicrun/armdividerun.S", 200, arm926);
}

// Loads and stores of several registers and long multiplies inside ARM-state blocks: PUSH and
// POP around calls, every address mode with and without write-back, listed bases, conditional
// forms both ways on flags set in the block, a store over the block's own code ahead, words
// across a page, an unaligned base, the IRQ handler's banked stack and FIQ mode's banked r8 to
// r12, under the timer, a level line and a line raised between runs, with the trace and counts
// and without; then with an observer that aborts the accesses to 0x9000-0x90FF (the words
// across the page abort after the first ones), where every access takes the memory interface.
TEST(ClassicRunLoop, ARMMultipleTransfersAndLongMultipliesMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armmultiple.S", 800, arm926);
    compareARMWithTimer("classicrun/armmultiple.S", 800, arm926);
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compareARMWithTimer("classicrun/armmultiple.S", 800, arm926);
    EXPECT_GT(aborts, 100u) << "the observer aborted accesses";
}

// Conditional operations without flags right after a bit test (TST, TEQ, ANDS, MOVS with the
// shifter's carry, and others) on pseudo-random data, each condition passing and failing in
// turn: every operation with an immediate and a shifted register (RRX, and those that read the
// carry), several under one test, one after an unconditional operation, beside those under a
// compare and in a loop of one block, under the timer, a level line and a line raised between
// runs, with the trace and counts and without.
TEST(ClassicRunLoop, ARMConditionalOperationsAfterBitTestsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armselect.S", 800, arm926);
    compareARMWithTimer("classicrun/armselect.S", 800, arm926);
}

// Bit tests with an immediate (ANDS, TST) and the conditional operation after them that selects
// its result: the CRC's bit loop with the test's flags written again before anything reads them
// (turned inside one handler: its forms, hundreds of turns and near misses) and the same with
// them read, every condition on Z, N and C with immediates that set, clear and
// keep C, second operations of shifted registers reading the carry, the test's result read by
// the second, and a test before a B leaving the block; under the timer, a level line and a line
// raised between short and long runs, with the trace and counts and without.
TEST(ClassicRunLoop, ARMBitTestsAndSelectedOperationsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armbitselect.S", 40, arm926);
    compareARMWithTimer("classicrun/armbitselect.S", 40, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armbitselect.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 40, arm926);
}

// Loops of one block that store a register over an array (a sieve's marking): bytes and words,
// strides of registers and immediates, several conditions, hundreds of turns, stores aborted
// by an observer, an unaligned base, stores over instructions run after them, and near misses;
// under the timer, a level line and a line raised between short and long runs, with the trace
// and counts and without, and with an observer that aborts the accesses to 0x9000-0x90FF.
TEST(ClassicRunLoop, ARMStoreLoopsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armstoreloop.S", 20, arm926);
    compareARMWithTimer("classicrun/armstoreloop.S", 20, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armstoreloop.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 20, arm926);
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compareARMWithTimer("classicrun/armstoreloop.S", 20, arm926);
    EXPECT_GT(aborts, 100u) << "the observer aborted accesses";
}

// Loops of one block that scan bytes for a zero one while counting (a sieve's look for its
// next prime): the count's way out taken and a byte found, several conditions, hundreds of
// turns, loads aborted by an observer, and near misses; under the timer, a level line and a line
// raised between short and long runs, with the trace and counts and without, and with an
// observer that aborts the accesses to 0x9000-0x90FF.
TEST(ClassicRunLoop, ARMScanLoopsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armscanloop.S", 6, arm926);
    compareARMWithTimer("classicrun/armscanloop.S", 6, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armscanloop.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 6, arm926);
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compareARMWithTimer("classicrun/armscanloop.S", 6, arm926);
    EXPECT_GT(aborts, 100u) << "the observer aborted accesses";
}

// Blocks that end in a compare (CMP with an immediate and of a register shifted left, SUBS with
// an immediate) and a conditional B: every condition code taken and not, on pseudo-random
// operands and edge values (equal, one apart, signed overflow), the B leaving the block and
// the B back to the start of a loop of one block, the flags read after the loops, under the
// timer, a level line and a line raised between runs, with the trace and counts and without.
TEST(ClassicRunLoop, ARMComparesAndBranchesMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armcomparebranch.S", 100, arm926);
    compareARMWithTimer("classicrun/armcomparebranch.S", 100, arm926);
}

// A compare and a conditional compare after it (as conditions joined by && or || are built):
// every condition code, immediates and registers shifted left, edge values, the flags read
// after them, before a B leaving the block and in the loops of one block that shift a divisor
// up, and near misses; under the timer, a level line and a line raised between runs, with the
// trace and counts and without.
TEST(ClassicRunLoop, ARMComparesAfterComparesMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armcomparecompare.S", 60, arm926);
    compareARMWithTimer("classicrun/armcomparecompare.S", 60, arm926);
}

// A CMP of an immediate and a conditional MOV or MOVS of a shifted register after it (the
// division loops' end): every condition code, every shift type with and without S, edge values,
// the flags and registers read after them, before a B leaving the block, in loops of one block
// left by either, a second conditional MOV after the move, and near misses; under the timer, a level line and a line raised between
// runs, with the trace and counts and without.
TEST(ClassicRunLoop, ARMMovesAfterComparesMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armcomparemove.S", 30, arm926);
    compareARMWithTimer("classicrun/armcomparemove.S", 30, arm926);
}

// Loops of one block that turn inside one handler: libgcc's loops that shift a divisor up and its
// division loop on pseudo-random operands of every size, the same shapes under other
// conditions, with other step counts and shifts and in a loop of several hundred turns, and
// near misses of each; the flags and registers read after each loop; under the timer, a level
// line and a line raised between runs, with the trace and counts and without, and in long runs
// between raised lines (more turns than one call of a chain makes).
TEST(ClassicRunLoop, ARMLoopsTurnedInOneHandlerMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armloops.S", 20, arm926);
    compareARMWithTimer("classicrun/armloops.S", 20, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armloops.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 20, arm926);
}

// ARM-state blocks that go on past conditional branches forward (a branch taken leaves the
// block after it): every condition code taken and not on pseudo-random operands, flags set by
// compares, a bit test, an addition and a move several instructions before their branch, a
// block that runs its entries one by one with the bookkeeping (CLZ, LDRH among them), stores
// over the block's own code after such a branch, a loop of one block whose branch out is taken
// at every turn in turn and after long runs (more turns than one call of its chain makes), a
// routine called by BL and left by BX LR; under the timer, a level line and a line raised
// between runs, with the trace and counts and without, and in long runs between raised lines.
TEST(ClassicRunLoop, ARMSideExitsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armsideexits.S", 300, arm926);
    compareARMWithTimer("classicrun/armsideexits.S", 300, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armsideexits.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 300, arm926);
}

// Flags set and written again by a compare or an arithmetic operation later in the same block
// before anything reads them, which the chain leaves unwritten: every kind of operation that
// sets them, with operations and multiplies between, the writer at the block's end and before
// it, in a loop of one block; and near misses whose flags are seen (an ADC, SBC or RRX, a
// conditional operation, a CLZ, a side exit, a load and a store, a store over the instruction
// ahead, writers that read the carry, set only some flags or are conditional), each followed by
// an MRS; under the timer, a level line and a line raised between runs, with the trace and counts
// and without, in long runs, and with an observer that aborts the accesses between them.
TEST(ClassicRunLoop, ARMFlagsWrittenAgainMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    CoreKind arm926{ARM::v5TE, ARM::ARM926EJ_S, 0x1F}; // System mode, ARM state
    compareWithEachLine("classicrun/armdeadflags.S", 200, arm926);
    compareARMWithTimer("classicrun/armdeadflags.S", 200, arm926);
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"classicrun/armdeadflags.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const bool trace : {true, false})
        compare({"line raised between long runs", [] { return std::make_unique<RaisedLine>(); },
                 trace, false, 5000},
                image, 200, arm926);
    unsigned aborts = 0;
    arm926.prepare = abortingObserver(aborts);
    compareARMWithTimer("classicrun/armdeadflags.S", 200, arm926);
    EXPECT_GT(aborts, 100u) << "the observer aborted accesses";
}

// An abort or an undefined instruction inside a 32-bit Thumb instruction ends it: the core goes
// on at the vector in ARM state, one instruction a step, with no half left pending.
TEST(ClassicRunLoop, ExceptionInA32BitThumbInstructionEndsIt)
{
    const struct {
        const char *name;
        std::uint16_t first, second;
        std::uint32_t vector;
    } cases[] = {
        {"LDR.W from a faulting address", 0xF8D1, 0x0000, ARM::DataAbortVector},
        {"MRC p15 of CRn 4 (undefined)", 0xEE14, 0x0F10, ARM::UndefinedInstructionVector},
    };
    for (const auto &c : cases) {
        ARMSimulatorRAM ram;
        Core sim(&ram, ARM::v7A, ARM::CortexA8);
        sim.reset();
        ram.write(0x1000, c.first, 2);
        ram.write(0x1002, c.second, 2);
        for (std::uint32_t at = 0; at < 0x20; at += 4)
            ram.write(at, 0xE1A00000, 4); // MOV r0, r0 at every vector
        sim.registers().setRegister(R::cpsr, 0xD3 | 0x20);
        sim.registers().setRegister(R::r1, 0x80000000u);
        sim.registers().setRegister(R::r15, 0x1000);
        sim.m_faultStart = 0x80000000u;
        sim.m_faultEnd = 0x80001000u;
        unsigned polls = 0;
        sim.m_poll = [&polls](unsigned) { return ++polls, 0; };
        sim.m_running = true;
        sim.step(); // the first half
        sim.step(); // the second: the exception
        EXPECT_EQ(sim.registers().getRegister(R::r15), c.vector) << c.name;
        EXPECT_FALSE(sim.m_thumb32Pending) << c.name;
        EXPECT_EQ(polls, 1u) << c.name;
        sim.step(); // the vector's instruction, after a poll
        EXPECT_EQ(polls, 2u) << c.name;
        EXPECT_EQ(sim.registers().getRegister(R::r15), c.vector + 4) << c.name;
        EXPECT_EQ(sim.runSteps(2), 2u) << c.name;
        EXPECT_EQ(sim.registers().getRegister(R::r15), c.vector + 12) << c.name;
    }
}

} // namespace
