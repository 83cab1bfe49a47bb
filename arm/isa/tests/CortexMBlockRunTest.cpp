// The Cortex-M core's blocks (straight-line runs of confirmed entries that runSteps dispatches
// as one) against single steps, over a program whose long straight-line runs hold, in their
// middle, stores to ICSR, STIR and SysTick, reads of SYST_CVR, a store that raises a line (each
// also through a 32-bit form that runs on a block's own load/store handler), and usage and bus
// faults (one of them in an LDM whose base write-back is undone), with SysTick
// reaching 0 every few dozen instructions, so that its deadline cuts runs short of a block.
// Over data reached inline too: loads in the middle of runs that reach a device (which raises
// a line or refuses them), the system control space or a page end.
// After every run of random length the whole state agrees; now and then so do the trace and
// the counts, and at the end counts, trace and memory.
#include "arm/isa/sim/ARMBlockHandlers.h"
#include "arm/isa/sim/CM3Simulator.h"
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/Sanitizers.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kCounts = 0x9000; // a word per exception number

// The core over a RAM whose code it may watch, with data through the memory interface: the
// words from kFaultStart refuse every access (a precise bus fault), and a store of a value
// whose low 3 bits are 0 to the doorbell word raises external interrupt 0. A deferring core is
// told of the line at once (requestInterruptPoll) and otherwise polled only at its deadline.
// The device at kDevice: its first two words read as the number of their reads so far, and
// every eighth such read raises external interrupt 0; the next four refuse every access, and
// so do the last four of its page; its page is its own memory, not the RAM's. With directData,
// runSteps reaches the RAM's first two 64 KiB pages and the one above the device's inline, for
// loads (and every allocated RAM page for stores); the device's page never, for stores neither.
class BlockCore final : private simdetail::OwnRegisterFile, public CM3Simulator
{
public:
    static constexpr std::uint32_t kDoorbell = 0x8004;
    static constexpr std::uint32_t kFaultStart = 0xA000, kFaultEnd = 0xA100;
    static constexpr std::uint32_t kDevice = 0x20000;
    static constexpr std::uint32_t kDevicePageEnd = 0x30000;

    BlockCore(ARMSimulatorRAM *ram, bool defers, bool directData = false)
        : simdetail::OwnRegisterFile(false), CM3Simulator(&m_file, ARM::v7M, ARM::CortexM3, false),
          m_ram(ram), m_defers(defers), m_directData(directData)
    {
        if (directData)
            m_readPages.assign(0x10000, nullptr);
    }
    ARMRegisters &registers() { return m_file; }
    const std::vector<std::uint8_t> &devicePage() const { return m_devicePage; }

    void step() override { stepAs(*this); }
    void stepWholeInstruction() override { stepWholeAs(*this); }
    unsigned runSteps(unsigned maxSteps) override
    {
        enableDirectFetch(m_ram);
        if (m_directData) {
            // The RAM's table holds pages as they are allocated.
            for (unsigned page : {0u, 1u, kDevicePageEnd >> ARMSimulatorRAM::kPageBits})
                m_readPages[page] = m_ram->pageTable()[page];
            enableDirectPages(m_readPages.data(), m_ram->writeTable());
        }
        return runStepsAs(*this, maxSteps);
    }

    // The SysTick-like timer of the poll: an interrupt every period instructions (0: none).
    unsigned m_period = 0;

    int executePollForInterrupt(unsigned count) override
    {
        if (m_line) {
            m_line = false;
            return 16;
        }
        if (m_period) {
            const unsigned phase = count % m_period;
            if (m_defers)
                pollAgainAt(phase == 0 ? count + m_period : count - phase + m_period);
            return phase == 0 ? 17 : 0;
        }
        if (m_defers)
            pollAgainAt(count + 0x1000000u);
        return 0;
    }
    void executePokeWord(unsigned a, unsigned v) override
    {
        check(a);
        write(a, v, 4);
        if (a == kDoorbell && (v & 7) == 0) {
            m_line = true;
            if (m_defers)
                requestInterruptPoll();
        }
    }
    void executePokeByte(unsigned a, unsigned v) override { check(a), write(a, v & 0xFF, 1); }
    void executePokeShort(unsigned a, unsigned v) override { check(a), write(a, v & 0xFFFF, 2); }
    unsigned executePeekByte(unsigned a) override { return check(a), read(a, 1); }
    unsigned executePeekShort(unsigned a) override { return check(a), read(a, 2); }
    unsigned executePeekWord(unsigned a) override
    {
        check(a);
        if (a == kDevice || a == kDevice + 4) {
            if (++m_deviceReads % 8 == 0) {
                m_line = true;
                if (m_defers)
                    requestInterruptPoll();
            }
            return m_deviceReads;
        }
        return read(a, 4);
    }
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
    // Data accesses: the device's page in its own memory, the rest in the RAM.
    std::uint32_t read(unsigned a, unsigned size) const
    {
        if (a - kDevice >= kDevicePageEnd - kDevice)
            return m_ram->read(a, size);
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= std::uint32_t(m_devicePage[a - kDevice + i]) << (8 * i);
        return v;
    }
    void write(unsigned a, std::uint32_t v, unsigned size)
    {
        if (a - kDevice >= kDevicePageEnd - kDevice)
            return m_ram->write(a, v, size);
        for (unsigned i = 0; i < size; ++i)
            m_devicePage[a - kDevice + i] = std::uint8_t(v >> (8 * i));
    }
    void check(unsigned a)
    {
        if (a - kFaultStart < kFaultEnd - kFaultStart || a - (kDevice + 16) < 16
            || a - (kDevicePageEnd - 16) < 16) {
            recordPreciseBusFault(a);
            throw MemoryError();
        }
    }
    ARMSimulatorRAM *m_ram;
    bool m_defers;
    bool m_directData;
    std::vector<std::uint8_t *> m_readPages; // directData: the table runSteps reads through
    std::vector<std::uint8_t> m_devicePage = std::vector<std::uint8_t>(kDevicePageEnd - kDevice);
    bool m_line = false;
    std::uint32_t m_deviceReads = 0;
};

// The whole state compared after every run, as values (a failure prints it as text). The
// system words are read in this order each time: reading SYST_CSR clears its COUNTFLAG.
struct State {
    locktest::CoreState core;
    std::uint32_t stop, exception, handler, active, depth;
    std::uint32_t icsr, cvr, csr, cfsr, bfar, ispr;
    bool operator==(const State &) const = default;
};

State state(BlockCore &sim)
{
    return {locktest::coreState(sim),
            sim.m_stopReason,
            sim.m_pendingException,
            sim.m_handlerMode,
            sim.m_activeExceptions,
            sim.m_exceptionDepth,
            sim.readSystemWord(CM3Simulator::ICSR),
            sim.readSystemWord(CM3Simulator::SYST_CVR),
            sim.readSystemWord(CM3Simulator::SYST_CSR),
            sim.readSystemWord(CM3Simulator::CFSR),
            sim.readSystemWord(CM3Simulator::BFAR),
            sim.readSystemWord(CM3Simulator::NVIC_ISPR)};
}

std::ostream &operator<<(std::ostream &out, const State &s)
{
    const auto flags = out.flags();
    out << s.core << std::hex << " | stop " << s.stop << " | exception " << s.exception << " handler "
        << s.handler << " active " << s.active << " depth " << s.depth << " | ICSR " << s.icsr << " CVR "
        << s.cvr << " CSR " << s.csr << " CFSR " << s.cfsr << " BFAR " << s.bfar << " ISPR " << s.ispr;
    out.flags(flags);
    return out;
}

struct Case {
    const char *name;
    bool trace, counts;
    unsigned reload;  // SysTick's, so that it reaches 0 every reload + 1 instructions
    unsigned period;  // the poll's timer (0: none)
    unsigned longest; // the longest run asked for
    bool directData = false; // the subject's data reached inline (BlockCore)
};

// What a program's run must have done: its final r0, and how often at least each exception
// was taken.
struct Expected {
    std::uint32_t r0;
    struct Taken {
        unsigned number;
        std::uint32_t atLeast;
    };
    std::vector<Taken> taken;
};

void compare(const Case &c, const QByteArray &image, const Expected &expected)
{
    ARMSimulatorRAM referenceRAM, subjectRAM;
    BlockCore reference(&referenceRAM, false), subject(&subjectRAM, true, c.directData);
    for (auto [sim, ram] : {std::pair{&reference, &referenceRAM}, std::pair{&subject, &subjectRAM}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_traceEnabled = c.trace;
        sim->m_traceDepth = 64;
        sim->m_countEnabled = c.counts;
        sim->m_period = c.period;
        sim->writeSystemWord(CM3Simulator::SYST_RVR, c.reload);
        sim->writeSystemWord(CM3Simulator::SYST_CSR, 7); // enabled, TICKINT
        sim->m_running = true;
    }
    std::uint32_t seed = 4711;
    unsigned done = 0, runs = 0;
    while (done < 2000000 && subject.m_running) {
        // The bus faults are exceptions through both cores' frames.
        dravo::test::collectFakeStack();
        seed = seed * 1103515245u + 12345u;
        const unsigned made = subject.runSteps(1 + (seed >> 16) % c.longest);
        for (unsigned i = 0; i < made; ++i)
            do
                reference.step();
            while (reference.m_thumb32Pending && reference.m_running);
        done += made;
        ++runs;
        ASSERT_EQ(state(reference), state(subject)) << c.name << " after " << done
                                                    << " instructions (run " << runs << " of "
                                                    << made << ")";
        // The trace and the counts as a reader sees them in the middle of the program (a read
        // writes out what the ring and the blocks' runs held back), now and then; once the counts
        // cleared in the middle, which forgets what the blocks held back too.
        if (c.trace && runs % 61 == 0) {
            ASSERT_EQ(reference.m_trace.toList(), subject.m_trace.toList())
                << c.name << " after " << done << " instructions";
        }
        if (c.counts && runs % 67 == 0) {
            ASSERT_EQ(reference.m_counts.toMap(), subject.m_counts.toMap())
                << c.name << " after " << done << " instructions";
        }
        if (runs == 300) {
            reference.m_counts.clear();
            subject.m_counts.clear();
        }
    }
    EXPECT_FALSE(subject.m_running) << c.name << ": the program reached its BKPT";
    EXPECT_EQ(reference.registers().getRegister(ARMRegisters::r0), expected.r0) << c.name;
    for (const Expected::Taken &e : expected.taken)
        EXPECT_GE(referenceRAM.read(kCounts + 4 * e.number, 4), e.atLeast)
            << c.name << ": exception " << e.number;
    locktest::expectSameCountsTraceAndMemory(reference, subject, referenceRAM, subjectRAM,
                                             kCounts + 0x100, c.name);
    EXPECT_TRUE(reference.devicePage() == subject.devicePage()) << c.name << ": the device's page";
}

// Each case compared on the program of cortexmrun/<source> beside the shared exception
// handlers, linked at 0 and entered at `entry`.
void compareWithHandlers(const char *source, std::span<const Case> cases, const Expected &expected)
{
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"},
        {"cortexmrun/handlers.S", QStringLiteral("cortexmrun/") + QLatin1String(source)}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    for (const Case &c : cases)
        compare(c, image, expected);
}

TEST(CortexMBlockRun, BlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"counts, SysTick every 37", false, true, 36, 0, 97},
        {"no bookkeeping, SysTick every 23, deferring timer", false, false, 22, 61, 500},
        {"counts, SysTick every 301, long runs", false, true, 300, 0, 4000},
        {"counts, SysTick every 1000, long runs", false, true, 999, 0, 4000},
        {"no bookkeeping, SysTick every 1000, deferring timer", false, false, 999, 997, 4000},
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
    };
    // Each event happened often enough to fall at many places of the runs: PendSV, SysTick,
    // the doorbell's and STIR's interrupts, usage and bus faults.
    const Expected expected{6000, {{14, 600}, {15, 500}, {16, 100}, {17, 90}, {6, 300}, {5, 200}}};
    compareWithHandlers("blocks.S", cases, expected);
}

// Short blocks that lead into one another run as a chain inside one run: SysTick's deadline,
// the poll's, PendSV pended by a store in mid-block and the end of the run's budget fall at
// every place of the chain, and each is met at the instruction a single step meets it.
TEST(CortexMBlockRun, ChainedBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = locktest::buildFlatImage(
        {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"}, {"cortexmrun/chains.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const Case cases[] = {
        {"counts, SysTick every 17, short runs", false, true, 16, 0, 13},
        {"counts, SysTick every 29", false, true, 28, 0, 97},
        {"no bookkeeping, SysTick every 53, deferring timer every 41", false, false, 52, 41, 300},
        {"counts, SysTick every 1000, long runs", false, true, 999, 0, 5000},
        {"counts, deferring timer every 19, SysTick every 211", false, true, 210, 19, 700},
    };
    // 5000 passes; PendSV on every fourth.
    const Expected expected{5000, {{14, 1200}, {15, 100}}};
    for (const Case &c : cases)
        compare(c, image, expected);
}

// IT blocks inside blocks that lead into one another, their conditions passing and failing both
// ways: under IT, PendSV pended in the middle of an IT block, a device load that raises a line,
// a bus fault stepped over back into the IT block, a store over the next block's code; each met
// at the instruction and with the IT state that single steps meet it with.
TEST(CortexMBlockRun, ITBlocksInChainsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"counts, SysTick every 17, short runs", false, true, 16, 0, 13},
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"no bookkeeping, SysTick every 53, deferring timer every 41", false, false, 52, 41, 300},
        {"counts, SysTick every 1000, long runs", false, true, 999, 0, 5000},
        {"inline data, trace and counts, SysTick every 301, long runs", true, true, 300, 0, 4000, true},
        {"inline data, no bookkeeping, SysTick every 1000, long runs", false, false, 999, 0, 5000, true},
    };
    // 4000 passes: PendSV on passes 3 mod 8, the device's line on every eighth of its reads (on
    // odd passes), a bus fault on passes 13 mod 32.
    const Expected expected{4000, {{14, 500}, {16, 250}, {5, 125}, {15, 100}}};
    compareWithHandlers("itchains.S", cases, expected);
}

// Calls through a table of eight functions, the call's tail leading into another block almost
// every time, with two of the functions written over now and then (one by the caller, one by
// itself): each call runs the function's code as it is, SysTick's deadline and the budget's end
// falling anywhere in the calls.
TEST(CortexMBlockRun, CallsThroughATableMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"counts, SysTick every 17, short runs", false, true, 16, 0, 13},
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"no bookkeeping, SysTick every 53, deferring timer every 41", false, false, 52, 41, 300},
        {"counts, SysTick every 1000, long runs", false, true, 999, 0, 5000},
        {"inline data, trace and counts, SysTick every 301, long runs", true, true, 300, 0, 4000, true},
        {"inline data, no bookkeeping, SysTick every 1000, long runs", false, false, 999, 0, 5000, true},
    };
    const Expected expected{5000, {{15, 50}}};
    compareWithHandlers("indirect.S", cases, expected);
}

// Loads that run unchecked in the middle of a block over data reached inline: where one
// reaches the device (and raises a line there, or faults), the system control space or a page
// end, the block ends, or goes on, exactly where single steps do, and no load is run twice (the
// device counts its reads).
TEST(CortexMBlockRun, LoadsInMidBlockMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, counts, SysTick every 37", false, true, 36, 0, 97, true},
        {"inline data, no bookkeeping, SysTick every 1000, deferring timer", false, false, 999,
         997, 4000, true},
        {"inline data, counts, SysTick every 1000, long runs", false, true, 999, 0, 4000, true},
        {"inline data, trace and counts, SysTick every 29", true, true, 28, 0, 97, true},
        {"data through the interface, counts, SysTick every 301", false, true, 300, 0, 4000},
    };
    // 6000 passes of three or four device reads: its line about every third pass; bus faults on
    // four passes of every sixteen.
    const Expected expected{6000, {{16, 1000}, {5, 1400}, {15, 100}}};
    compareWithHandlers("loads.S", cases, expected);
}

// Blocks that branch back to their own start run again and again inside one run: stores in
// them (to plain memory, to ICSR pending PendSV, over their own code), an IT block in one, bit
// field extracts on a block's handlers; the deadlines and the end of the budget fall at every
// turn, and the trace read in the middle of a run agrees.
TEST(CortexMBlockRun, LoopBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"trace, SysTick every 1000, long runs", true, false, 999, 0, 4000},
        {"no bookkeeping, SysTick every 23, deferring timer every 41", false, false, 22, 41, 300},
        {"counts, SysTick every 301, short runs", false, true, 300, 0, 13},
        {"inline data, trace and counts, SysTick every 53", true, true, 52, 0, 700, true},
    };
    // 3000 passes, PendSV on one in eight.
    const Expected expected{3000, {{14, 370}, {15, 300}}};
    compareWithHandlers("selfloops.S", cases, expected);
}

// Loops whose blocks end in a compare and a branch of every form (CBZ and CBNZ; CMP, CMN and
// TST of registers and immediates, 16- and 32-bit, before 16- and 32-bit branches; arithmetic
// and a multiply before a branch; an addition before an unconditional branch), each taken and
// not taken at changing turns, among stores and byte loads: the deadlines and the end of the
// budget fall between the compare and its branch too, and the run agrees with single steps.
TEST(CortexMBlockRun, CompareAndBranchBlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"no bookkeeping, SysTick every 23, deferring timer every 41", false, false, 22, 41, 300},
        {"counts, SysTick every 301, short runs", false, true, 300, 0, 13},
        {"trace, SysTick every 1000, long runs", true, false, 999, 0, 4000},
        {"inline data, trace and counts, SysTick every 53", true, true, 52, 0, 700, true},
    };
    // 1000 passes of about 350 instructions.
    const Expected expected{1000, {{15, 300}}};
    compareWithHandlers("branches.S", cases, expected);
}

// Blocks whose last instruction stores over the code that runs next, the next block (which
// follows a block of the longest length) or the loop's own start: the next run of that code
// runs the instruction as just written, as single steps do.
TEST(CortexMBlockRun, StoresOverTheNextBlockMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"no bookkeeping, SysTick every 1000, long runs", false, false, 999, 0, 4000},
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"counts, SysTick every 301, short runs", false, true, 300, 0, 13},
        {"inline data, trace and counts, SysTick every 1000, long runs", true, true, 999, 0, 4000,
         true},
    };
    // 1000 passes, ADDS r0 by 2 or 1 as last written.
    const Expected expected{1875, {{15, 30}}};
    compareWithHandlers("tailstore.S", cases, expected);
}

// Runs of logical operations with immediates on one register, which a fast block runs as one
// operation: every place where a run folds, and where it must not (another register, flags, a
// read between, another operation, the branch), gives the registers, flags, trace and counts
// that single steps give, with the deadlines and the budget's end falling inside the runs.
TEST(CortexMBlockRun, LogicalRunsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"trace and counts, SysTick every 37", true, true, 36, 0, 97},
        {"no bookkeeping, SysTick every 1000, long runs", false, false, 999, 0, 4000},
        {"counts, SysTick every 301, short runs", false, true, 300, 0, 13},
        {"inline data, trace and counts, SysTick every 53", true, true, 52, 0, 700, true},
    };
    // 1000 passes of about 140 instructions.
    const Expected expected{1000, {{15, 100}}};
    compareWithHandlers("logicruns.S", cases, expected);
}

// Blocks whose tail leads into the next block by itself: loops of one block turning again, of
// two blocks leading into each other, and of three blocks two of which are their tail alone.
// A device read that raises a line, or a bus fault, ends the block after or at its entry in
// whichever turn and block it falls, with the instruction count, trace and counts of the runs
// before it as single steps give them; so do the deadlines and the budget's end, a tail that is
// a branch alone (a load before it) and a logical run folded into the tail.
TEST(CortexMBlockRun, BlocksLedIntoFromTheirTailMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 1000, long runs", true, true, 999, 0, 4000,
         true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 37", true, true, 36, 0, 97},
    };
    // 1500 passes: four bus faults in each (taken as HardFault: BusFault is not enabled), a
    // device line about every eighth read (some 65 a pass).
    const Expected expected{1500, {{3, 6000}, {16, 5000}, {15, 50}}};
    compareWithHandlers("chainloops.S", cases, expected);
}

// Blocks whose conditional tail goes both ways in turn (a sieve's loop over its flags): each
// leads by itself into the block after it and into the one it branches to, the runs of blocks
// in a row longer than the runner's trail of them holds and than the trace's depth, with a
// device line or a bus fault in the side block, SysTick's deadline, the poll's and the budget's
// end falling all over them; registers, trace and counts as single steps give them.
TEST(CortexMBlockRun, BlocksLedIntoBothWaysMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"data through the interface, trace, SysTick every 1000, long runs", true, false, 999, 0,
         4000},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
    };
    // 200 passes: five bus faults in each (HardFault), a device line every eighth read (some
    // nine a pass).
    const Expected expected{200, {{3, 1000}, {16, 1500}, {15, 20}}};
    compareWithHandlers("twoway.S", cases, expected);
}

// Blocks that go on after forward conditional branches (B<c> of both widths, CBZ, CBNZ, one
// right before an unconditional tail and one right before a compare fused with its branch),
// taken seldom or on most turns (where the block is made again without them), on flags written
// several instructions back; a store pending PendSV, a device line and a bus fault in a block
// after such a branch. Where a run leaves at one, or the deadlines and the budget's end fall
// around them, registers, trace and counts are as single steps give them.
TEST(CortexMBlockRun, BlocksThatGoOnAfterABranchMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, trace and counts, SysTick every 37", true, true, 36, 0, 97, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 1000", true, true, 999, 0,
         4000},
    };
    // 2000 passes: PendSV, a bus fault and a device line each on about one in eight.
    const Expected expected{2000, {{14, 250}, {5, 250}, {16, 200}, {15, 20}}};
    compareWithHandlers("sideexits.S", cases, expected);
}

// Blocks that go on after conditional branches back to code before them: an insertion sort's
// inner loop leaving back to its outer loop's code (fused with a compare, and 32-bit on flags
// written two instructions back), after long runs or short; a block that leaves back on most
// visits (its side exits given up and given back again after a while, over and over); a branch
// back into its own block; a CBZ that leaves a block between two operations that write all the
// flags (the flags where it leaves are the first's); a compare before a back exit that leaves
// its flags to a later subtraction, with a device read between whose line stacks them (written
// first); PendSV pended by a store, a device line, a bus fault and a folded IT block in a block
// that leaves back. Registers, trace and counts as
// single steps give them, with SysTick's deadline, the poll's and the budget's end all over.
TEST(CortexMBlockRun, BlocksThatGoOnAfterABranchBackMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, trace and counts, SysTick every 37", true, true, 36, 0, 97, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 1000", true, true, 999, 0,
         4000},
    };
    // 400 passes of about 2,900 instructions: PendSV and a bus fault each on one in eight, some
    // five device reads a pass (a line on every eighth).
    const Expected expected{400, {{14, 50}, {5, 50}, {16, 200}, {15, 20}}};
    compareWithHandlers("backexits.S", cases, expected);
}

// A block's side exits, given up where they are taken often, come back once the wait for them
// is over, within the run under way: a loop left at once on its first visits and after long
// runs on the rest, run in one call to its end after the call in which they were given up. The
// state as single steps leave it.
TEST(CortexMBlockRun, SideExitsGivenUpComeBackWithinARun)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image =
        locktest::buildFlatImage({"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,entry"},
                                 {"cortexmrun/handlers.S", "cortexmrun/exitsback.S"}, error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    ARMSimulatorRAM referenceRAM, subjectRAM;
    BlockCore reference(&referenceRAM, false), subject(&subjectRAM, true); // polled at its deadline
    for (auto [sim, ram] : {std::pair{&reference, &referenceRAM}, std::pair{&subject, &subjectRAM}}) {
        ram->load(0, image.constData(), std::size_t(image.size()));
        sim->reset();
        sim->m_running = true;
    }
    unsigned done = subject.runSteps(2000);
    EXPECT_TRUE(subject.waitsForSideExits()) << "after the loop's first visits";
    done += subject.runSteps(1000000);
    EXPECT_FALSE(subject.m_running) << "the program reached its BKPT";
    EXPECT_FALSE(subject.waitsForSideExits()) << "at the end of the run";
    for (unsigned i = 0; i < done; ++i)
        do
            reference.step();
        while (reference.m_thumb32Pending && reference.m_running);
    EXPECT_EQ(state(reference), state(subject));
    EXPECT_EQ(subject.registers().getRegister(ARMRegisters::r0), 64u + 336u * 19900u);
}

// Blocks that take remainders as a compiler does (a UDIV or SDIV and the MLS that takes the
// divisor times the quotient from the dividend, one link of the chain for both), among them one
// right before the tail, beside near misses of the pair: divisors of 0 with and without the
// divide-by-zero trap, SDIV's overflow, a device read that raises a line between two pairs and
// an MLS written over between passes. Registers, the fault status, trace and counts as single
// steps give them, with SysTick's deadline, the poll's and the budget's end all over.
TEST(CortexMBlockRun, RemaindersAfterTheirDivideMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 37", true, true, 36, 0, 97},
    };
    // 200 passes of 16 turns: a divisor of 0 on about one turn in 16 (trapped on one pass in
    // four), a device line on every eighth turn.
    const Expected expected{200, {{6, 100}, {16, 300}, {15, 20}}};
    compareWithHandlers("remainders.S", cases, expected);
}

// Blocks that build a mask from a bit field and use it at once (SBFX or UBFX, an AND with an
// immediate or a folded run of BICs, then an operation on the mask, one link of the chain for
// the three): every operation and shift the link takes, over the mask, over the field's source
// or elsewhere, one right before the tail, beside near misses, and an AND written over between
// passes. Registers, trace and counts as single steps give them, with SysTick's deadline, the
// poll's and the budget's end all over.
TEST(CortexMBlockRun, MasksFromABitFieldMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"data through the interface, counts, SysTick every 37, short runs", false, true, 36, 0, 29},
    };
    // 400 passes of about 900 instructions.
    const Expected expected{400, {{15, 20}}};
    compareWithHandlers("masks.S", cases, expected);
}

// Loops of one block that store through an index and step it (a sieve's marking), turned in one
// call while they go on: every store form, limits immediate and in a register, several
// conditions, from one turn to thousands, the last compare's flags read after the loop, stores
// that leave plain memory (the system control space, unaligned halfwords, a second turn's that
// pends PendSV, whose entry stacks the first turn's flags, code run next and written over on some
// passes), beside near misses. Registers, trace and counts as single steps
// give them, with SysTick's deadline, the poll's and the budget's end all over the loops.
TEST(CortexMBlockRun, LoopsThatStoreThroughAnIndexMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 1000", true, true, 999, 0,
         4000},
    };
    // 200 passes of some 2,500 instructions, PendSV on each.
    const Expected expected{200, {{14, 200}, {15, 40}}};
    compareWithHandlers("storeloops.S", cases, expected);
}

// Loops of one block turned in one call while they go on: a bitwise CRC's bit loop and its kin
// (every field sign, several operations and shifts, SUBS and SUBS.W counts to NE, HI, PL and CS),
// a sieve's scan with its exit out of the block and its kin (byte, halfword, signed byte and word
// loads; the exit under EQ, CS and GE; the branch back under NE, HI, GE and EQ), loads that leave
// plain memory (the system control space, a range that faults on every access, a device that
// raises a line), an insertion sort's inner loop with its two exits out of the block and its kin
// (each exit taken and not, under CS and EQ, GE and CC, walked over a device's words and into
// words that fault), the flags the loops leave read after them, beside near misses. Registers, the
// fault status, trace and counts as single steps give them, with SysTick's deadline, the poll's
// and the budget's end all over the loops.
TEST(CortexMBlockRun, LoopsTurnedInOneCallMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 1000", true, true, 999, 0,
         4000},
    };
    // 100 passes of some 10,000 instructions; 16 bus faults on each (HardFault: BusFault is not
    // enabled), a device line on some.
    const Expected expected{100, {{3, 1600}, {16, 20}, {15, 20}}};
    compareWithHandlers("turnedloops.S", cases, expected);
}

// Loops whose blocks divide before the compare at their tail writes the flags, nothing reading
// them before: a divide by zero that traps (DIV_0_TRP on odd passes) enters the usage fault with
// the flags the last turn's compare left, which the program's handler folds from the stacked
// xPSR into memory; SDIV's overflow and divisors of 0 without the trap beside it, and a near
// miss, a TST before the divides, with one right before its tail. Registers, memory, trace and
// counts as single steps give them, with SysTick's deadline, the poll's and the budget's end all
// over the loops.
TEST(CortexMBlockRun, DividesBeforeTheFlagsAreWrittenMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 37", true, true, 36, 0, 97},
    };
    // 400 passes; the usage fault taken a few times on each odd one.
    const Expected expected{400, {{6, 1200}, {15, 15}}};
    compareWithHandlers("divideflags.S", cases, expected);
}

// Blocks that divide by constants as a compiler does for a signed divisor (SMULL of the magic
// number, the dividend's sign by ASR #31, RSB of it from the high word shifted right: one link of
// the chain for the three), with registers taken over within a group, one right before the tail,
// beside near misses (another shift of the sign, ASR #32, LSR, UMULL, RSBS, SUB, an instruction
// between). Registers, trace and counts as single steps give them, with SysTick's deadline, the
// poll's and the budget's end all over.
TEST(CortexMBlockRun, DividesByConstantsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case cases[] = {
        {"inline data, trace and counts, SysTick every 8000, long runs", true, true, 7999, 0,
         20000, true},
        {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false,
         52, 41, 700, true},
        {"inline data, counts, SysTick every 301, short runs", false, true, 300, 0, 13, true},
        {"data through the interface, trace and counts, SysTick every 37", true, true, 36, 0, 97},
    };
    // 300 passes of 12 turns.
    const Expected expected{300, {{15, 20}}};
    compareWithHandlers("constdivides.S", cases, expected);
}

// A register operation's link that recurs in a block's chain jumps from a site of its own each
// time: the second, third and fourth ADD of six on one handler take three other links (copies
// the compiler kept apart), the fifth the first's again; a link that has no copies (a divide's) is
// left as it was. Each copy runs the operation and goes on along the chain as the first does.
TEST(CortexMBlockRun, RecurringLinksJumpFromSitesOfTheirOwn)
{
    using Entry = ARMPredecodedInstruction;
    Entry entries[8];
    for (unsigned i = 0; i < 6; ++i) {
        entries[i].handler = &ARMBlockHandlers::special<0>; // ADD r(i), r(i + 1)
        entries[i].args[0] = i;
        entries[i].args[2] = i + 1;
    }
    entries[6].handler = &ARMBlockHandlers::divide<0>; // UDIV r7, r7, r8
    entries[6].args[0] = 7;
    entries[6].args[1] = 7;
    entries[6].args[2] = 8;
    entries[7].handler = &ARMBlockHandlers::done; // the tail
    ASSERT_TRUE(ARMChainEntries(entries, 7, 0x100));
    const Entry::Handler divideLink = ARMBlockHandlers::chainOf(entries[6]);
    ARMSpreadJumpSites(entries, 7);
    Entry::Handler links[6];
    for (unsigned i = 0; i < 6; ++i)
        links[i] = ARMBlockHandlers::chainOf(entries[i]);
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned k = 0; k < i; ++k)
            EXPECT_NE(links[i], links[k]) << "entries " << k << " and " << i;
    EXPECT_EQ(links[4], links[0]);
    EXPECT_EQ(links[5], links[1]);
    EXPECT_EQ(ARMBlockHandlers::chainOf(entries[6]), divideLink);
    // The chain from the first entry over the six ADDs and the divide to the tail.
    ARMSimulatorRAM ram;
    BlockCore core(&ram, false);
    core.reset();
    unsigned *r = ARMBlockHandlers::fileSlots(core);
    ASSERT_NE(r, nullptr);
    for (unsigned i = 0; i <= 8; ++i)
        r[i] = 10 * i + 1;
    unsigned expected[9];
    std::copy(r, r + 9, expected);
    for (unsigned i = 0; i < 6; ++i)
        expected[i] += expected[i + 1];
    expected[7] /= expected[8];
    ARMBlockHandlers::chainOf(entries[0])(core, entries[0]);
    for (unsigned i = 0; i <= 8; ++i)
        EXPECT_EQ(r[i], expected[i]) << "r" << i;
    EXPECT_EQ(r[15], 0x100u);
}

// passesAfterSubtract<condition>(a, b, a - b), for a condition known at run time.
template <std::size_t... C>
bool passesAfterSubtract(unsigned condition, unsigned a, unsigned b, std::index_sequence<C...>)
{
    bool passes = false;
    ((condition == C ? (passes = ARMBlockHandlers::passesAfterSubtract<C>(a, b, a - b)) : false), ...);
    return passes;
}

// A compare fused with its branch takes the branch from its operands: for every condition and
// pairs of operands at the edges of each, as the condition passes on the flags the operation's
// body writes (flagsAfterSub) when the fused branch tests them.
TEST(CortexMBlockRun, BranchFromTheOperandsOfACompareAsFromItsFlags)
{
    const unsigned edges[] = {0u,          1u,          2u,          6u,          7u,
                              8u,          0xFFu,       0x100u,      0x101u,      0x7FFFFFFEu,
                              0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                              0x12345678u, 0xC0000000u, 0x40000000u};
    for (const unsigned a : edges)
        for (const unsigned b : edges)
            for (unsigned condition = 0; condition <= 14; ++condition) {
                unsigned file[17] = {};
                file[16] = 0x01000000u; // the T bit, kept
                ARMRegisterSlots view{file, 0xFFFFFFFFu};
                ARMInstructionSetSimulator::flagsAfterSub(view, a, b, a - b);
                // As the fused branch tests the flags (thenBranch).
                const bool expected = (ARMBlockHandlers::kPassesOrAlways[condition] >> (file[16] >> 28)) & 1;
                ASSERT_EQ(passesAfterSubtract(condition, a, b, std::make_index_sequence<15>()), expected)
                    << "condition " << condition << std::hex << " of 0x" << a << " - 0x" << b;
            }
}

// The runs both flag tests compare: long ones with every kind of bookkeeping, short ones under
// frequent deadlines, and the data reached through the interface.
const Case kFlagRunCases[] = {
    {"inline data, trace and counts, SysTick every 1000, long runs", true, true, 999, 0, 4000, true},
    {"inline data, no bookkeeping, SysTick every 53, deferring timer every 41", false, false, 52,
     41, 700, true},
    {"data through the interface, counts, SysTick every 37, short runs", false, true, 36, 0, 29},
};

// Blocks whose tail is a compare or a subtraction fused with its branch, of every condition and
// form, on operands at each condition's edges: where the tail leads by itself into a block that
// writes all the flags before reading any it leaves its own out (and a device read before that
// write, which may raise a line whose entry stacks them, writes them first), elsewhere (a block
// that reads one first, the runner's end of the chain) it writes them; registers, the status
// register, trace and counts as single steps give them, with SysTick's deadline, the poll's and
// the budget's end all over.
TEST(CortexMBlockRun, CompareTailsMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // 240 passes, a device line about every eighth read of it.
    const Expected expected{240, {{16, 500}, {15, 100}}};
    compareWithHandlers("compareflags.S", kFlagRunCases, expected);
}

// Flag-setting operations whose flags a later one writes again before anything reads them
// (a fast block leaves them out) beside ones whose flags are read: by a partial writer that
// keeps some, a carry reader, MRS, a conditional branch, an IT block, and an exception taken
// between the writer and the next one (a bus fault, a device line, PendSV pended by a store),
// each stacking the flags; SysTick's deadline and the budget's end fall all over the blocks.
TEST(CortexMBlockRun, FlagsWrittenAgainInTheirBlockMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // 1200 passes: two bus faults each (HardFault), a device line every fourth pass, PendSV
    // every eighth.
    const Expected expected{1200, {{3, 2400}, {16, 290}, {14, 150}}};
    compareWithHandlers("deadflags.S", kFlagRunCases, expected);
}

// Blocks that leave the flags alone (register operations without flags, then B) between a
// compare fused with its branch and the block that uses its flags, one or two in a row: the
// compare's tail owes them to the first, whose tail passes them on or writes them
// where the chain ends there (the budget, the trail, a block it cannot lead into), into a
// conditional branch, MRS, ADC, an IT block, a device read whose line's entry stacks them, or a
// block that writes them all first; registers, the status register, trace and counts as single
// steps give them, with SysTick's deadline, the poll's and the budget's end all over.
TEST(CortexMBlockRun, FlagsPassedThroughBlocksThatLeaveThemAloneMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // 160 passes, a device line about every eighth read of it.
    const Expected expected{160, {{16, 50}, {15, 20}}};
    compareWithHandlers("passflags.S", kFlagRunCases, expected);
}

} // namespace
