// The Cortex-M core's SysTick against a timer clocked by hand once per executed instruction: a
// program reprograms the reload value, clears the counter, switches TICKINT and the enable on
// and off, reads the counter, and masks SysTick with PRIMASK (CPSID/CPSIE and MSR) while it is
// pending. Each instruction is stepped (by step() and by runSteps(1)); after each the counter
// and the pending state equal those of the hand-clocked timer, every read of the counter gets
// its value, and SysTick is entered exactly at the steps where the timer pends it unmasked.
// Midway the run state is cleared, which sets the instruction count back to 0.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

constexpr unsigned kHandler = 0x800, kCount = 0x20000000;

// SYST_CSR, SYST_RVR, SYST_CVR as the architecture defines them, clocked by the test: writes
// take effect at once, the clock comes after the instruction that executed.
struct HandClockedTimer {
    unsigned csr = 0, rvr = 0, cvr = 0;
    bool pending = false;
    void write(unsigned address, unsigned value)
    {
        if (address == CM3Simulator::SYST_CSR)
            csr = (csr & ~7u) | (value & 7);
        else if (address == CM3Simulator::SYST_RVR)
            rvr = value & 0xFFFFFF;
        else if (address == CM3Simulator::SYST_CVR) {
            cvr = 0;
            csr &= ~(1u << 16);
        }
    }
    void clock()
    {
        if (!(csr & 1))
            return;
        if (cvr == 0) {
            cvr = rvr;
        } else if (--cvr == 0) {
            csr |= 1u << 16;
            if (csr & 2)
                pending = true;
        }
    }
};

// The core over a RAM with the SysTick writes and reads of the program observed.
class ObservedCore final : private simdetail::OwnRegisterFile, public CM3Simulator
{
public:
    ObservedCore(ARMSimulatorRAM *ram, HandClockedTimer *timer)
        : simdetail::OwnRegisterFile(false), CM3Simulator(&m_file, ARM::v7M, ARM::CortexM3, false),
          m_ram(ram), m_timer(timer)
    {
    }
    ARMRegisters &registers() { return m_file; }

    void step() override { stepAs(*this); }
    void stepWholeInstruction() override { stepWholeAs(*this); }
    unsigned runSteps(unsigned maxSteps) override { return runStepsAs(*this, maxSteps); }

    void systemSpaceWrite(unsigned address, unsigned value, unsigned size) override
    {
        if (address >= SYST_CSR && address <= SYST_CVR && size == 4)
            m_timer->write(address, value);
        CM3Simulator::systemSpaceWrite(address, value, size);
    }
    unsigned systemSpaceRead(unsigned address, unsigned size) override
    {
        const unsigned value = CM3Simulator::systemSpaceRead(address, size);
        if (address == SYST_CVR) {
            EXPECT_EQ(value, m_timer->cvr) << "read of the counter at count " << m_cycleCount;
            ++reads;
        }
        return value;
    }

    void executePokeByte(unsigned a, unsigned v) override { m_ram->write(a, v & 0xFF, 1); }
    void executePokeShort(unsigned a, unsigned v) override { m_ram->write(a, v & 0xFFFF, 2); }
    void executePokeWord(unsigned a, unsigned v) override { m_ram->write(a, v, 4); }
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

    unsigned reads = 0;

private:
    ARMSimulatorRAM *m_ram;
    HandClockedTimer *m_timer;
};

// Reprograms SysTick while it runs; the handler counts its entries.
const char *const kProgram = R"(
    .syntax unified
    .cpu cortex-m3
    .thumb
    .text
    .word 0x20001000, reset + 1
    .fill 13, 4, 0
    .word handler + 1
    .thumb_func
reset:
    ldr r0, =0xE000E010
    movs r1, #50
    str r1, [r0, #4]       @ reload 50
    movs r1, #7
    str r1, [r0]           @ enable with TICKINT
    movs r5, #200
1:  ldr r2, [r0, #8]       @ the counter as it runs
    subs r5, #1
    bne 1b
    movs r5, #40
8:  subs r5, #1            @ past a reload, with no read since
    bne 8b
    movs r1, #13
    str r1, [r0, #4]       @ a shorter reload mid-run
    movs r5, #90
2:  ldr.w r2, [r0, #8]
    subs r5, #1
    bne 2b
    str r1, [r0, #8]       @ clear the counter
    movs r1, #5
    str r1, [r0]           @ TICKINT off: counts, pends nothing
    movs r5, #60
3:  subs r5, #1
    bne 3b
    movs r1, #0
    str r1, [r0]           @ stopped
    movs r5, #40
4:  ldr r2, [r0, #8]
    subs r5, #1
    bne 4b
    movs r1, #7
    str r1, [r0]           @ running again, where it stopped
    cpsid i                @ pending SysTick waits for CPSIE
    movs r5, #80
5:  subs r5, #1
    bne 5b
    cpsie i
    movs r3, #1
    msr primask, r3        @ and for an MSR that clears PRIMASK
    movs r5, #80
6:  subs r5, #1
    bne 6b
    movs r3, #0
    msr primask, r3
    nop
    movs r1, #0
    str r1, [r0, #4]       @ reload 0: stops after reaching 0
    movs r5, #200
7:  subs r5, #1
    bne 7b
    bkpt #0
    .ltorg
    .org 0x800
    .thumb_func
handler:
    ldr r3, =0x20000000
    ldr r4, [r3]
    adds r4, #1
    str r4, [r3]
    bx lr
    .ltorg
)";

QByteArray buildProgram(QString &error)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("p.S"), elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly) || f.write(kProgram) < 0) {
        error = "cannot write " + source;
        return {};
    }
    f.close();
    for (const auto &[tool, args] :
         {std::pair<QString, QStringList>{"arm-none-eabi-gcc",
                                          {"-nostdlib", "-Wl,-Ttext=0", "-Wl,-e,reset", "-o", elf, source}},
          {"arm-none-eabi-objcopy", {"-O", "binary", "-j", ".text", elf, bin}}}) {
        const dravo::test::ToolResult r = dravo::test::runTool(tool, args);
        if (r.exitCode != 0) {
            error = tool + ": " + QString::fromLocal8Bit(r.err);
            return {};
        }
    }
    QFile out(bin);
    if (!out.open(QIODevice::ReadOnly)) {
        error = "cannot read " + bin;
        return {};
    }
    return out.readAll();
}

// Stepped by runSteps(1) or step(); the counter read after every step (which brings it up to
// date each time) or only by the program.
class SysTickDeadline : public testing::TestWithParam<std::tuple<bool, bool>>
{
};

TEST_P(SysTickDeadline, AgreesWithATimerClockedEachInstruction)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QString error;
    const QByteArray image = buildProgram(error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    ARMSimulatorRAM ram;
    ram.load(0, image.constData(), std::size_t(image.size()));
    HandClockedTimer timer;
    ObservedCore core(&ram, &timer);
    core.reset();
    core.m_running = true;
    const auto [runs, readEachStep] = GetParam();

    unsigned entries = 0, maskedWhilePending = 0, total = 0;
    bool cleared = false;
    while (core.m_running && total < 20000) {
        if (!cleared && core.m_cycleCount == 1500) {
            // A target's clear sets the instruction count back to 0; the timer goes on.
            core.ARMInstructionSetSimulatorWithRegisters::clear();
            core.m_running = true;
            cleared = true;
        }
        const unsigned before = core.m_cycleCount;
        if (runs)
            core.runSteps(1);
        else
            core.step();
        if (core.m_cycleCount != before) {
            timer.clock();
            ++total;
        }
        const unsigned xpsr = core.registers().getRegister(ARMRegisters::cpsr);
        const bool entered = (xpsr & 0x1FF) == 15 && (core.storedPC() & ~1u) == kHandler;
        const bool masked = core.registers().getRegister(ARMRegisters::cfbp) & 1;
        // An entry takes what the timer pended; without one, nothing pended may be takeable
        // (unmasked in thread mode).
        if (entered) {
            ASSERT_TRUE(timer.pending) << "entry without a pended SysTick at count " << core.m_cycleCount;
            timer.pending = false;
            ++entries;
        } else {
            ASSERT_FALSE(timer.pending && !masked && core.m_handlerMode == 0)
                << "pended SysTick not taken at count " << core.m_cycleCount;
            maskedWhilePending += timer.pending && masked;
        }
        if (readEachStep) {
            ASSERT_EQ(core.CM3Simulator::systemSpaceRead(CM3Simulator::SYST_CVR, 4), timer.cvr)
                << "count " << core.m_cycleCount;
        }
        ASSERT_EQ(bool(core.readSystemWord(CM3Simulator::ICSR) & (1u << 26)), timer.pending)
            << "count " << core.m_cycleCount;
    }
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(core.m_running) << "the program reached its BKPT";
    EXPECT_EQ(ram.read(kCount, 4), entries);
    EXPECT_GT(entries, 20u);
    EXPECT_GT(maskedWhilePending, 0u) << "SysTick was pending while masked";
    EXPECT_GT(core.reads, 300u);
}

INSTANTIATE_TEST_SUITE_P(Steps, SysTickDeadline, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>> &info) {
                             return std::string(std::get<0>(info.param) ? "RunSteps" : "Step")
                                    + (std::get<1>(info.param) ? "_ReadEachStep" : "_ProgramReads");
                         });

} // namespace
