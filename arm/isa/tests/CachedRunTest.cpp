// The program simulator runs Thumb-2 instructions from its decode cache without fetching them
// once an entry is known to hold what memory holds; a store into cached code must make it
// fetch again, with what the prefetch buffer would hand out. Self-modifying loops (built with
// arm-none-eabi-gcc) run through the cache, step by step and all at once, and give after every
// instruction the registers that the core simulator gives fetching through its own prefetch
// buffer.
#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/sim/SimulatorOverRAM.h"
#include "arm/isa/tests/BlockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using R = ARMRegisters;
constexpr std::uint32_t kBase = 0x1000;
constexpr std::uint32_t kStack = 0x8000;

// Each loop runs 40 times, so that its instructions run from the cache, and rewrites an
// instruction of its own each time, toggling between two encodings (r6 holds their difference):
// the one right after the store (already in the prefetch buffer: the old one runs), one further
// ahead, one behind (seen in the next pass), the second halfword of a 32-bit instruction right
// after the store, two instructions at once with a word store, and the next instruction where
// it starts a new 256-byte chunk. An IT block runs in the first loop.
const char *const kProgram = R"(
    movs r0, #0
    movs r7, #0
    @ 1: the very next halfword
    movs r3, #0
    ldr r2, =next1
    ldr r1, =0x3001          @ adds r0, #1
    movs r6, #3              @ 0x3001 ^ 0x3002
loop1:
    strh r1, [r2]
next1:
    adds r0, #2
    eors r1, r6
    adds r3, #1
    cmp r3, #20
    it lt
    addlt r7, #1
    cmp r3, #40
    bne loop1
    @ 2: two instructions ahead, and one behind
    movs r3, #0
    ldr r2, =ahead2
    ldr r4, =behind2
    ldr r1, =0x3004          @ adds r0, #4
    movs r6, #12             @ 0x3004 ^ 0x3008
loop2:
    adds r3, #1
behind2:
    adds r0, #8
    strh r1, [r2]
    strh r1, [r4]
    nop
ahead2:
    adds r0, #8
    eors r1, r6
    cmp r3, #40
    bne loop2
    @ 3: the second halfword of the 32-bit instruction right after the store
    movs r3, #0
    ldr r2, =wide3 + 2
    movs r1, #16
    movs r6, #48             @ 16 ^ 32
loop3:
    strh r1, [r2]
wide3:
    add.w r0, r0, #32
    eors r1, r6
    adds r3, #1
    cmp r3, #40
    bne loop3
    @ 4: a word store over the next two halfwords and the two after them
    movs r3, #0
    ldr r2, =pair4
    ldr r1, =0x30403080      @ adds r0, #128 ; adds r0, #64
    ldr r6, =0x00C000C0      @ to adds r0, #64 ; adds r0, #128 and back
loop4:
    str r1, [r2]
    str r1, [r2, #4]
pair4:
    adds r0, #1
    adds r0, #1
    adds r0, #1
    adds r0, #1
    eors r1, r6
    adds r3, #1
    cmp r3, #40
    bne loop4
    @ 5: as 1, with the store the last halfword of a 256-byte chunk and the next in the next
    movs r3, #0
    ldr r2, =next5
    ldr r1, =0x3010          @ adds r0, #16
    movs r6, #0x30           @ 0x3010 ^ 0x3020
    b loop5
    .balign 256
    .space 254               @ never executed
loop5:
    strh r1, [r2]
next5:
    adds r0, #32
    eors r1, r6
    adds r3, #1
    cmp r3, #40
    bne loop5
    bkpt #0
    .ltorg
)";

// Loops that run from the cache for many instructions at a time (an IT block, 32-bit
// instructions, a call and a return, loads and stores of data, flags set and read), whose store
// writes the halfword after it once, in the last pass: what runs next is what the prefetch
// buffer read before the store.
const char *const kCachedProgram = R"(
    movs r0, #0
    movs r3, #0
    ldr r4, =data
    ldr r5, =after
    ldr r1, =0x3040          @ adds r0, #64
loop:
    adds r3, #1
    cmp r3, #30
    ite eq
    moveq r2, r5
    movne r2, r4
    strh r1, [r2]
after:
    adds r0, #2
    ldr r6, [r4, #4]
    add.w r6, r6, r3, lsl #2
    str.w r6, [r4, #4]
    bl leaf
    subs r7, r3, #30
    cmp r3, #30
    bne loop
    bkpt #0
leaf:
    eor.w r0, r0, r3
    movs r7, #5
inner:
    subs r7, #1
    bne inner
    bx lr
    .ltorg
    .balign 4
data:
    .word 0, 0
)";

// Data accesses take the RAM's pages inline only when they are aligned and the page is
// allocated (and, for writes, unwatched); an unaligned access across a page end, one into a
// page never written, and a store into watched code take the full path. The same program runs
// on the program simulator (inline, and with its writes logged, which sends them through the
// memory interface) and on the core simulator with every access through the memory interface;
// all give the values the RAM model composes byte by byte.
// Three passes, so that the second and third run from the decode cache. The store in the last
// pass rewrites an instruction that ran from the cache in the passes before: its new form runs.
const char *const kDataPathProgram = R"(
    movs r10, #3
again:
    ldr r4, =0x1FFFE
    ldr r5, =0x20000
    ldr r7, =0x2FFFD
    ldr r6, =0x11223344
    str r6, [r7]          @ unaligned, across the end of a page into one never written
    ldr r0, [r7]
    ldr r1, [r4]          @ across a page end: two bytes, then two of a page never written
    ldr r2, [r5]          @ aligned, in a page never written
    ldrh r3, [r4, #1]     @ a halfword across the page end
    ldrb r9, [r7, #3]     @ the last byte of the split store
    ldr r8, =patched
    ldr r11, =0x2305      @ movs r3, #5
    cmp r10, #1
    bne skip
    strh r11, [r8]        @ into code that has run from the cache (watched)
skip:
    nop                   @ beyond what the prefetch buffer holds after the store
    nop
patched:
    movs r3, #7
    subs r10, #1
    bne again
    bkpt #0
    .ltorg
)";

struct Programme {
    std::vector<std::uint8_t> image;
    std::string error;
};

Programme build(const char *march, const char *program = kProgram)
{
    Programme p;
    QTemporaryDir dir;
    const QString s = dir.filePath("p.S"), elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    // Both programs start at start, in Thumb code.
    dravo::test::writeFile(s, QByteArray(".syntax unified\n.thumb\n.global start\n"
                                         ".type start, %function\nstart:\n")
                                  + program);
    const auto cc = dravo::test::runTool(
        "arm-none-eabi-gcc", {QString("-march=") + march, "-mthumb", "-nostdlib",
                              "-Wl,-Ttext=0x1000", "-Wl,-e,start", "-o", elf, s});
    const auto copy = cc.exitCode == 0
                          ? dravo::test::runTool("arm-none-eabi-objcopy", {"-O", "binary", elf, bin})
                          : cc;
    if (copy.exitCode != 0) {
        p.error = copy.err.toStdString();
        return p;
    }
    const QByteArray bytes = dravo::test::readFile(bin);
    p.image.assign(bytes.begin(), bytes.end());
    return p;
}

// The core simulator at the program's entry in Thumb state, fetching through its prefetch
// buffer (classic cores in Supervisor mode with IRQ and FIQ masked, as the program simulator
// starts; Cortex-M from its vector table).
template <class Core> struct Reference {
    ARMSimulatorRAM ram;
    SimulatorOverRAM<Core> sim;
    Reference(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType core,
              const std::vector<std::uint8_t> &image)
        : sim(&ram, architecture, core)
    {
        ram.write(0, kStack, 4);
        ram.write(4, kBase | 1, 4);
        ram.load(kBase, image.data(), image.size());
        sim.reset();
        if (ARM::isARMnotCM(architecture)) {
            sim.registers().setRegister(R::cpsr, 0xF3);
            sim.registers().setRegister(R::r15, kBase);
        }
        for (unsigned n = 0; n < 13; ++n) // as the program simulator starts
            sim.registers().setRegister(R::Register(n), 0);
        sim.m_running = true;
    }
    unsigned reg(unsigned n) { return sim.registers().getRegister(R::Register(n)); }
};

struct Case {
    const char *march;
    ARM::ARMInstructionSetArchitecture architecture;
    ARM::ARMCoreType core;
};

// Two program simulators over their own copies of the program, started at its entry with
// execution counts on.
struct TwoSimulators {
    ARMSimulatorRAM firstRam, secondRam;
    ARMProgramSimulator first, second;
    TwoSimulators(const Case &c, const std::vector<std::uint8_t> &image)
        : first(c.architecture, c.core, &firstRam), second(c.architecture, c.core, &secondRam)
    {
        for (ARMSimulatorRAM *m : {&firstRam, &secondRam})
            m->load(kBase, image.data(), image.size());
        for (ARMProgramSimulator *s : {&first, &second}) {
            s->start(kBase | 1, kStack);
            s->m_countEnabled = true;
        }
    }
};

template <class Core> void expectSameAsTheCore(const Case &c)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Programme p = build(c.march);
    ASSERT_TRUE(p.error.empty()) << p.error;

    Reference<Core> reference(c.architecture, c.core, p.image);
    TwoSimulators two(c, p.image);
    ARMProgramSimulator &stepped = two.first, &atOnce = two.second;

    unsigned steps = 0;
    for (; stepped.m_running && steps < 10000; ++steps) {
        do // the core steps a 32-bit instruction a halfword at a time
            reference.sim.step();
        while (reference.sim.m_thumb32Pending && reference.sim.m_running);
        stepped.stepInstruction();
        // The program uses neither SP nor LR.
        for (unsigned n : {15u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
            ASSERT_EQ(stepped.registers().getRegister(R::Register(n)), reference.reg(n))
                << c.march << ": r" << n << " after instruction " << steps << " at 0x" << std::hex
                << stepped.m_thisInstructionAddress;
    }
    EXPECT_EQ(stepped.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << c.march;
    // The loops ran, rewrote themselves as the prefetch buffer sees it, and ran the IT block.
    EXPECT_EQ(stepped.registers().getRegister(R::r7), 19u) << c.march;
    EXPECT_GT(steps, 1000u) << c.march;

    atOnce.run(100000);
    EXPECT_EQ(atOnce.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << c.march;
    EXPECT_EQ(atOnce.m_cycleCount, stepped.m_cycleCount) << c.march;
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_EQ(atOnce.registers().getRegister(R::Register(n)),
                  stepped.registers().getRegister(R::Register(n)))
            << c.march << ": r" << n;
    const auto times = [](const ARMExecutionCounts &counts, std::uint32_t key) {
        return counts.count(key) ? counts.at(key) : 0u;
    };
    for (std::uint32_t a = kBase; a < kBase + p.image.size(); a += 2)
        ASSERT_EQ(times(atOnce.m_counts, a + 1), times(stepped.m_counts, a + 1))
            << c.march << ": execution count at 0x" << std::hex << a;
}

// Runs of several lengths, each followed by one step, leave what stepping one instruction at a
// time leaves: registers, status, instruction count, the last instruction and its address, and
// what the prefetch buffer hands out next (the program rewrites the halfword after a store).
void expectRunsToStopAsSteps(const Case &c)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Programme p = build(c.march, kCachedProgram);
    ASSERT_TRUE(p.error.empty()) << p.error;
    TwoSimulators two(c, p.image);
    ARMProgramSimulator &stepped = two.first, &inRuns = two.second;
    for (ARMProgramSimulator *s : {&stepped, &inRuns}) {
        s->m_traceEnabled = true;
        s->m_traceDepth = 64;
    }
    static constexpr unsigned kLengths[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    for (unsigned chunk = 0; stepped.m_running && chunk < 2000; ++chunk) {
        const unsigned length = kLengths[chunk % std::size(kLengths)];
        for (unsigned i = 0; i < length && stepped.m_running; ++i)
            stepped.stepInstruction();
        const std::uint64_t done = inRuns.run(length);
        ASSERT_EQ(inRuns.m_cycleCount, stepped.m_cycleCount) << c.march << " run " << chunk;
        ASSERT_LE(done, length) << c.march;
        ASSERT_EQ(inRuns.m_instruction, stepped.m_instruction) << c.march << " run " << chunk;
        ASSERT_EQ(inRuns.m_thisInstructionAddress, stepped.m_thisInstructionAddress)
            << c.march << " run " << chunk;
        for (unsigned n = 0; n <= R::cpsr; ++n)
            ASSERT_EQ(inRuns.registers().getRegister(R::Register(n)),
                      stepped.registers().getRegister(R::Register(n)))
                << c.march << ": register " << n << " after run " << chunk;
        ASSERT_EQ(inRuns.m_trace.toList(), stepped.m_trace.toList()) << c.march << " run " << chunk;
        stepped.stepInstruction();
        inRuns.stepInstruction();
    }
    EXPECT_EQ(inRuns.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << c.march;
    EXPECT_EQ(inRuns.m_counts.toMap(), stepped.m_counts.toMap()) << c.march;
    // The last pass ran the old instruction after the store, the next one would run the new.
    EXPECT_EQ(inRuns.registers().getRegister(R::r3), 30u) << c.march;
}

void prepare(ARMSimulatorRAM &ram, const std::vector<std::uint8_t> &image)
{
    ram.load(kBase, image.data(), image.size());
    ram.write(0x1FFFC, 0xAABBCCDDu, 4);
}

struct Outcome {
    std::uint32_t r[12];
    std::uint32_t stored; // the word the split store wrote, read back from the RAM model
};

template <class Read> Outcome outcome(Read reg, const ARMSimulatorRAM &ram)
{
    Outcome o{};
    for (unsigned n = 0; n < 12; ++n)
        o.r[n] = reg(n);
    o.stored = ram.read(0x2FFFD, 4);
    return o;
}

// Every form that blocks run with their own handlers, in and outside IT blocks, over register
// values that an LCG changes each pass (r9 the data area, r10 the pass count).
const char *const kFormsProgram = R"(
    ldr r9, =0x30000
    movs r10, #0
    ldr r0, =0x9E3779B9
    ldr r1, =0x7F4A7C15
    movs r2, #3
    movs r3, #0
    movs r4, #1
    movs r5, #31
    movs r6, #0
    movs r7, #0
loop:
    movw r11, #0x4E6D
    movt r11, #0x41C6
    mla r0, r0, r11, r1
    eor.w r1, r1, r0, ror #7
    and r2, r0, #31
    lsr r3, r1, #30
    and.w r4, r0, r1, lsl #3
    ands.w r4, r4, r1, lsr #5
    bic.w r5, r1, r0, asr #2
    bics.w r5, r5, r0, rrx
    orr.w r6, r0, r1, lsl #1
    orrs.w r6, r6, #0x00FF00FF
    orn r7, r1, r0, lsr #9
    orns r7, r7, r0
    mov.w r8, r0, ror #3
    mvns.w r8, r1, lsl #2
    eors.w r8, r8, r0, asr #31
    adds.w r11, r0, r1, lsl #1
    adcs.w r11, r11, r1
    sbcs.w r11, r11, r0, lsr #1
    subs.w r12, r1, r0, ror #4
    rsbs.w r12, r12, r0, lsl #2
    adc.w r12, r12, #0x55
    sbc r12, r12, #0x1000
    mvn r11, #0
    cmp r0, r0               @ carry in: r0 + 0xFFFFFFFF + 1 carries out
    adcs.w r12, r0, r11
    adc r1, r1, r12
    movs r11, #0
    cmp r11, #1              @ borrow in: r0 - r0 - 1 borrows
    sbcs.w r12, r0, r0
    adc r1, r1, r12
    tst.w r0, r1, lsl #4
    teq.w r1, #0x80000000
    cmn.w r0, r1
    cmp.w r1, r0, lsr #3
    adc r1, r1, r12          @ every result (and the carry) into the LCG's state
    eor r1, r1, r4
    add r1, r1, r5
    eor r1, r1, r6
    add r1, r1, r7
    eor r1, r1, r8, ror #5
    add r1, r1, r11
    adds r4, #200
    subs r4, #7
    cmp r4, #100
    movs r4, #0
    lsls r4, r0, #5
    lsrs r5, r1, #1
    asrs r6, r0, #17
    adds r4, r5, r6
    subs r5, r4, r6
    adds r6, r5, #7
    subs r7, r6, #3
    ands r4, r5
    eors r5, r6
    lsls r6, r2
    lsrs r7, r2
    asrs r4, r2
    adcs r5, r4
    sbcs r6, r5
    rors r7, r2
    tst r4, r5
    negs r4, r6
    cmp r5, r6
    cmn r6, r7
    orrs r4, r7
    muls r5, r4
    bics r6, r5
    mvns r7, r6
    adc r1, r1, r12          @ every result (and the carry) into the LCG's state
    eor r1, r1, r4
    add r1, r1, r5
    eor r1, r1, r6
    add r1, r1, r7
    eor r1, r1, r8, ror #5
    add r1, r1, r11
    add r8, r0
    mov r11, r1
    cmp r11, r8
    sxth r4, r0
    sxtb r5, r1
    uxth r6, r0
    uxtb r7, r1
    uxtb.w r4, r0, ror #8
    sxtah r5, r1, r0
    uxtab16 r6, r0, r1, ror #16
    sxtb16 r7, r1
    orr r11, r0, #0xFF00
    orr r11, r11, #0xFF
    uxtab16 r8, r11, r1      @ the low half carries out of 16 bits: it must not reach the high
    sxtab r12, r11, r0, ror #24
    eor r1, r1, r4
    add r1, r1, r5
    eor r1, r1, r6
    add r1, r1, r7
    eor r1, r1, r8
    add r1, r1, r12
    umull r11, r12, r0, r1
    smull r4, r5, r1, r0
    mul r6, r0, r1
    addw r7, r0, #0x123
    subw r7, r7, #0x456
    adr r8, loop
    and r11, r0, #0xFC
    str r0, [r9, r11]
    str.w r1, [r9, #4]
    strh.w r0, [r9, #10]
    strb.w r1, [r9, #13]
    ldr.w r4, [r9, r11]
    ldrsh.w r5, [r9, #10]
    ldrsb.w r6, [r9, #13]
    ldrh.w r7, [r9, #4]
    add.w r12, r9, #0x100
    str r1, [r12, #-8]
    ldrb r4, [r12, #-8]
    ldr r5, [r12, #-8]!
    str r0, [r12], #4
    ldrsb r6, [r12, #-4]
    strd r0, r1, [r9, #16]
    ldrd r6, r7, [r9, #16]
    strd r4, r5, [r9, #32]!
    ldrd r4, r5, [r9], #-32
    ldr.w r6, [r9, r2, lsl #2]
    adc r1, r1, r12          @ every result (and the carry) into the LCG's state
    eor r1, r1, r4
    add r1, r1, r5
    eor r1, r1, r6
    add r1, r1, r7
    eor r1, r1, r8, ror #5
    add r1, r1, r11
    cmp r10, #100
    itete lt
    addlt r4, r5
    movge r4, #9
    eorlt.w r6, r6, r0, lsl #3
    subsge r7, r7, #1
    lsls r6, r0, #1
    ittt cs
    movcs r7, #5
    addcs r7, #1
    lslcs r6, r6, #1
    adc r1, r1, r12          @ every result (and the carry) into the LCG's state
    eor r1, r1, r4
    add r1, r1, r5
    eor r1, r1, r6
    add r1, r1, r7
    eor r1, r1, r8, ror #5
    add r1, r1, r11
    adds r10, #1
    cmp r10, #200
    bne loop
    bkpt #0
    .ltorg
)";

// Loops long enough to fill a block, with pad instructions before an ITETE so that the IT and
// its conditional instructions fall on either side of a block's end for some pads; after the
// loop, straight-line code with a BKPT in the middle of it.
std::string blockProgram(unsigned pad)
{
    std::string p = "    movs r0, #0\n    movs r3, #0\n    movs r5, #0\n    movs r6, #1\nloop:\n";
    for (unsigned i = 0; i < pad; ++i)
        p += i % 3 == 0 ? "    adds r0, #1\n"
             : i % 3 == 1 ? "    eor.w r6, r6, r0, lsl #1\n"
                          : "    lsls r4, r6, #3\n";
    p += R"(
    cmp r3, #20
    itete lt
    addlt r5, #1
    addge r5, #2
    addlt.w r5, r5, #3
    addge.w r5, r5, r6
    adds r3, #1
    cmp r3, #40
    bne loop
    movs r1, #1
    adds r1, #2
    bkpt #0
    adds r1, #3
    bkpt #1
)";
    return p;
}

// The program simulator's state that a run leaves and a step leaves alike.
void expectSameState(ARMProgramSimulator &a, ARMProgramSimulator &b, const std::string &what)
{
    ASSERT_EQ(a.m_cycleCount, b.m_cycleCount) << what;
    ASSERT_EQ(a.m_instruction, b.m_instruction) << what;
    ASSERT_EQ(a.m_thisInstructionAddress, b.m_thisInstructionAddress) << what;
    ASSERT_EQ(a.m_inITBlock, b.m_inITBlock) << what;
    ASSERT_EQ(a.m_trace.toList(), b.m_trace.toList()) << what;
    for (unsigned n = 0; n <= R::cpsr; ++n)
        ASSERT_EQ(a.registers().getRegister(R::Register(n)), b.registers().getRegister(R::Register(n)))
            << what << ": register " << n;
}

// Runs from blocks, of every length and all at once, leave after each run what single steps
// leave (registers, status and IT state, instruction count, the last instruction, trace and
// execution counts); the stepped program simulator follows the core simulator fetching
// through its prefetch buffer, instruction by instruction, to the program's BKPT, where the
// register result holds value.
void expectBlocksToRunAsSteps(const std::string &program, const std::string &name, unsigned result,
                              std::uint32_t value)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c{"armv7-a", ARM::v7A, ARM::CortexA8};
    const Programme p = build(c.march, program.c_str());
    ASSERT_TRUE(p.error.empty()) << p.error;

    Reference<ARMSimulator> reference(c.architecture, c.core, p.image);
    TwoSimulators two(c, p.image);
    ARMProgramSimulator &stepped = two.first, &inRuns = two.second;
    for (ARMProgramSimulator *s : {&stepped, &inRuns}) {
        s->m_traceEnabled = true;
        s->m_traceDepth = 48;
    }
    // Against the core, one instruction at a time, each as a block runs it (its block handler
    // where it has one).
    {
        ARMSimulatorRAM ram;
        ram.load(kBase, p.image.data(), p.image.size());
        ARMProgramSimulator single(c.architecture, c.core, &ram);
        single.start(kBase | 1, kStack);
        unsigned viaBlockHandlers = 0;
        for (unsigned i = 0; single.m_running && i < 100000; ++i) {
            do
                reference.sim.step();
            while (reference.sim.m_thumb32Pending && reference.sim.m_running);
            blockstep::stepAsBlock(single, ram);
            viaBlockHandlers += blockstep::lastRanBlockHandler() ? 1 : 0;
            for (unsigned n : {15u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
                ASSERT_EQ(single.registers().getRegister(R::Register(n)), reference.reg(n))
                    << name << ": r" << n << " after instruction " << i;
            ASSERT_EQ(single.registers().getRegister(R::cpsr) & 0xFE00FC00u,
                      reference.sim.registers().getRegister(R::cpsr) & 0xFE00FC00u)
                << name << ": flags and IT state after instruction " << i;
        }
        EXPECT_EQ(single.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << name;
        EXPECT_EQ(single.registers().getRegister(R::Register(result)), value) << name;
        EXPECT_GT(viaBlockHandlers, 0u) << name;
    }
    static constexpr unsigned kLengths[] = {1, 7, 2, 31, 3, 32, 5, 33, 13, 64, 21, 34, 250};
    for (unsigned chunk = 0; stepped.m_running && chunk < 4000; ++chunk) {
        const unsigned length = kLengths[chunk % std::size(kLengths)];
        for (unsigned i = 0; i < length && stepped.m_running; ++i)
            stepped.stepInstruction();
        inRuns.run(length);
        expectSameState(stepped, inRuns, name + " run " + std::to_string(chunk));
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(inRuns.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << name;
    EXPECT_EQ(inRuns.m_counts.toMap(), stepped.m_counts.toMap()) << name;

    // All at once: from the start to the BKPT in one run, with counts and trace.
    ARMSimulatorRAM ram;
    ram.load(kBase, p.image.data(), p.image.size());
    ARMProgramSimulator atOnce(c.architecture, c.core, &ram);
    atOnce.start(kBase | 1, kStack);
    atOnce.m_traceEnabled = atOnce.m_countEnabled = true;
    atOnce.m_traceDepth = 48;
    atOnce.run(100000);
    expectSameState(stepped, atOnce, name + " at once");
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(atOnce.m_counts.toMap(), stepped.m_counts.toMap()) << name;
}


} // namespace

TEST(CachedRun, RunsOfAnyLengthStopAsSingleSteps)
{
    expectRunsToStopAsSteps({"armv7-a", ARM::v7A, ARM::CortexA8});
    expectRunsToStopAsSteps({"armv7-m", ARM::v7M, ARM::CortexM3});
}

TEST(CachedRun, SelfModifyingLoopsRunAsTheCoreFetchingThemRuns)
{
    expectSameAsTheCore<ARMSimulator>({"armv7-a", ARM::v7A, ARM::CortexA8});
    expectSameAsTheCore<CM3Simulator>({"armv7-m", ARM::v7M, ARM::CortexM3});
}

TEST(CachedRun, DataAtPageEdgesInUnallocatedPagesAndInWatchedCodeGiveTheComposedValues)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Programme p = build("armv7-a", kDataPathProgram);
    ASSERT_TRUE(p.error.empty()) << p.error;
    const std::vector<std::uint8_t> &image = p.image;

    std::vector<Outcome> outcomes;
    for (const bool logged : {false, true}) {
        ARMSimulatorRAM ram;
        prepare(ram, image);
        ARMProgramSimulator sim(ARM::v7A, ARM::CortexA8, &ram);
        std::vector<ARMProgramSimulator::MemoryWrite> log;
        if (logged)
            sim.m_writeLog = &log;
        sim.start(kBase | 1, kStack);
        sim.run(1000);
        EXPECT_EQ(sim.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << logged;
        outcomes.push_back(outcome(
            [&](unsigned n) { return sim.registers().getRegister(R::Register(n)); }, ram));
    }
    {
        // The core simulator with a fault range that nothing reaches: every access through the
        // memory interface.
        ARMSimulatorRAM ram;
        prepare(ram, image);
        SimulatorOverRAM<ARMSimulator> core(&ram, ARM::v7A, ARM::CortexA8);
        core.m_faultStart = 0xFFFFFFF0u;
        core.m_faultEnd = 0xFFFFFFFFu;
        core.reset();
        core.registers().setRegister(R::cpsr, 0xF3 | 0x20);
        core.registers().setRegister(R::r15, kBase);
        core.m_running = true;
        for (unsigned i = 0; i < 2000 && core.m_running; ++i)
            core.step();
        outcomes.push_back(outcome(
            [&](unsigned n) { return core.registers().getRegister(R::Register(n)); }, ram));
    }

    const char *const names[] = {"inline", "logged", "core"};
    for (unsigned i = 0; i < outcomes.size(); ++i) {
        const Outcome &o = outcomes[i];
        EXPECT_EQ(o.r[0], 0x11223344u) << names[i];
        EXPECT_EQ(o.r[1], 0x0000AABBu) << names[i];
        EXPECT_EQ(o.r[2], 0u) << names[i];
        EXPECT_EQ(o.r[3], 5u) << names[i]; // the rewritten instruction ran
        EXPECT_EQ(o.r[9], 0x11u) << names[i];
        EXPECT_EQ(o.stored, 0x11223344u) << names[i];
        for (unsigned n = 0; n < 12; ++n)
            EXPECT_EQ(o.r[n], outcomes[0].r[n]) << names[i] << ": r" << n;
    }
}

// Runs from blocks, of every length and all at once, leave after each run what single steps
// leave (registers, status and IT state, instruction count, the last instruction, trace and
// execution counts), wherever the run's end, an IT block and a block's end fall; and the
// stepped program simulator follows the core simulator fetching through its prefetch buffer.
// Blocks ending inside an IT block (its IT and conditional instructions on either side of a
// block's end, for some pads), and at a BKPT in the middle of straight-line code.
TEST(CachedRun, BlocksEndingInsideAnITBlockOrAtABreakpointLeaveWhatStepsLeave)
{
    for (const unsigned pad : {0u, 24u, 26u, 27u, 28u, 29u, 30u, 31u, 33u}) {
        expectBlocksToRunAsSteps(blockProgram(pad), "pad " + std::to_string(pad), 1, 3);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A loop that runs from its block for 29 passes, its store going to data; in the last pass
// the store rewrites an instruction further on in the same block, beyond what the prefetch
// buffer holds: the rest of the block must not run, the new instruction runs.
TEST(CachedRun, AStoreIntoTheRunningBlockEndsItBeforeTheRewrittenInstruction)
{
    expectBlocksToRunAsSteps(R"(
    movs r0, #0
    movs r3, #0
    ldr r4, =target
    ldr r5, =0x30000
    ldr r1, =0x3040          @ adds r0, #64
loop:
    adds r3, #1
    cmp r3, #30
    ite eq
    moveq r2, r4
    movne r2, r5
    strh r1, [r2]
    adds r0, #1
    adds r0, #1
target:
    adds r0, #2
    adds r0, #1
    cmp r3, #30
    bne loop
    bkpt #0
    .ltorg
)", "store into the block", 0, 29 * 5 + 67);
}

// Code in two 4 KiB grains of one page, with data beside it: in the code's grain (a store there
// takes the slow path and changes no code), and in a grain without code (a plain store). The
// first loop's last instruction is the last halfword of its grain, and in pass 20 it rewrites
// the halfword just past it, the first of the next grain, which runs when the loop ends: what
// the prefetch read after the branch. The second loop ends a watch in the first grain (in pass
// 5), then rewrites an instruction of its own, ahead of the prefetch (in pass 15): its grain
// stays watched whatever ends in the other.
TEST(CachedRun, StoresBesideCodeInItsPageAndJustPastABlockAreSeenByGrain)
{
    expectBlocksToRunAsSteps(R"(
    movs r0, #0
    movs r3, #0
    ldr r4, =data            @ in the code's grain
    ldr r5, =0x3800          @ in the same page, a grain without code
    ldr r6, =after
    ldr r1, =0x3040          @ adds r0, #64
    b loop1
    .ltorg
data:
    .word 0
    .org 0x1000 - 24         @ loop1's 12 halfwords end the grain
loop1:
    adds r3, #1
    str r3, [r4]
    ldr r7, [r4]
    add r0, r7
    str r3, [r5]
    ldr r7, [r5]
    add r0, r7
    cmp r3, #20
    it eq
    strheq r1, [r6]
    cmp r3, #30
    bne loop1
after:
    adds r0, #1
    movs r3, #0
    ldr r4, =loop1
    ldr r6, =ahead2
    ldr r1, =0x3080          @ adds r0, #128
loop2:
    adds r3, #1
    cmp r3, #5
    it eq
    strheq r3, [r4]          @ into the first grain's code, which does not run again
    cmp r3, #15
    it eq
    strheq r1, [r6]
    nop
    nop
ahead2:
    adds r0, #2
    cmp r3, #25
    bne loop2
    bkpt #0
    .ltorg
)", "grains", 0, 2 * 465 + 64 + 14 * 2 + 11 * 128);
}

// Blocks that follow one another run as a chain, each found for the state the one before left.
// A block whose code a store rewrote is made anew, not run from the chain, where the chain
// reaches it before the run loop does: the block before it ends in a branch that went the
// other way in the pass after the store. A 32-bit store (whose block handler runs without the
// step state) into its own block ends the block before the rewritten instruction. A block made
// in one mode is not run in another (classic r13 is banked): the same loop and subroutine run
// in Supervisor mode and in System mode.
TEST(CachedRun, ChainedBlocksAreFoundForTheStateAndCodeThatFollow)
{
    struct Program {
        const char *name;
        const char *text;
        unsigned result;
        std::uint32_t value;
    };
    static const Program kPrograms[] = {
        {"target rewritten", R"(
    movs r0, #0
    movs r3, #0
    ldr r4, =target
    ldr r1, =0x3040          @ adds r0, #64
loop:
    adds r3, #1
    cmp r3, #30
    it eq
    strheq r1, [r4]          @ pass 30
    subs r2, r3, #30
    cmp r2, #1
    bls other                @ passes 30 and 31
target:
    adds r0, #2
    cmp r3, #40
    bne loop
    bkpt #0
other:
    adds r0, #4
    b loop
    .ltorg
)", 0, 29 * 2 + 2 * 4 + 9 * 64},
        {"wide store into its block", R"(
    movs r0, #0
    movs r3, #0
    ldr r4, =target
    ldr r5, =0x30000
    ldr r1, =0x3040          @ adds r0, #64
loop:
    adds r3, #1
    cmp r3, #30
    ite eq
    moveq r2, r4
    movne r2, r5
    nop
    strh.w r1, [r2]
    adds r0, #1
    adds r0, #1
target:
    adds r0, #2
    adds r0, #1
    cmp r3, #30
    bne loop
    bkpt #0
    .ltorg
)", 0, 29 * 5 + 67},
        {"mode changed", R"(
    ldr r0, =0x7000          @ Supervisor mode's r13
    mov sp, r0
    movs r6, #0
    movs r5, #2
again:
    movs r3, #0
loop:
    bl sub
    adds r3, #1
    cmp r3, #20
    bne loop
    subs r5, #1
    beq done
    cps #0x1f                @ System mode: the user bank's r13
    ldr r0, =0x6000
    mov sp, r0
    b again
done:
    bkpt #0
sub:
    mov r1, sp
    add r6, r1
    bx lr
    .ltorg
)", 6, 20 * 0x7000 + 20 * 0x6000},
    };
    for (const Program &program : kPrograms) {
        expectBlocksToRunAsSteps(program.text, program.name, program.result, program.value);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A run resumed after a BKPT (as a debugger resumes it, past the BKPT) stops at the BKPT again
// each pass, also where the BKPT is a block of its own that a stop leaves r15 at, so that a
// block is made for the address after the stop: run to run, what single steps give.
TEST(CachedRun, RunsResumedAfterABreakpointStopAtItAgain)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c{"armv7-a", ARM::v7A, ARM::CortexA8};
    const Programme p = build(c.march, R"(
    movs r0, #0
    movs r3, #0
loop:
    adds r3, #1
    adds r0, r3
    cmp r3, #30
    beq end
    b stop
stop:
    bkpt #0
    b loop
end:
    bkpt #1
)");
    ASSERT_TRUE(p.error.empty()) << p.error;
    TwoSimulators two(c, p.image);
    ARMProgramSimulator &stepped = two.first, &inRuns = two.second;
    for (unsigned pass = 0; pass < 40; ++pass) {
        while (stepped.m_running)
            stepped.stepInstruction();
        inRuns.run(100000);
        const std::string what = "pass " + std::to_string(pass);
        expectSameState(stepped, inRuns, what);
        ASSERT_EQ(inRuns.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << what;
        if (stepped.registers().getRegister(R::r3) == 30)
            break;
        for (ARMProgramSimulator *s : {&stepped, &inRuns}) { // on after the BKPT
            s->registers().setRegister(R::r15, s->m_thisInstructionAddress + 2);
            s->m_running = true;
        }
    }
    EXPECT_EQ(inRuns.registers().getRegister(R::r3), 30u);
    EXPECT_EQ(inRuns.registers().getRegister(R::r0), 465u);
    EXPECT_EQ(inRuns.m_counts.toMap(), stepped.m_counts.toMap());
}

namespace {

// A host for the block runner that records what the runner asks of it, faulting (throwing
// MemoryError) in the instruction at faultAt and advancing the code generation in the one at
// storeAt.
struct RecordingHost {
    std::uint32_t faultAt = 0, storeAt = 0;
    std::uint64_t codeGeneration = 1;
    std::vector<std::string> calls;
    static std::string at(const ARMPredecodedInstruction &e) { return std::to_string(e.address); }
    void enter(const ARMPredecodedInstruction &e) { calls.push_back("enter " + at(e)); }
    void leaveIT() { calls.push_back("leaveIT"); }
    void execute(const ARMPredecodedInstruction &e)
    {
        if (e.address == faultAt)
            throw MemoryError();
        if (e.address == storeAt)
            ++codeGeneration;
        calls.push_back("execute " + at(e));
    }
    void executeUnderIT(const ARMPredecodedInstruction &e, unsigned condition, std::uint32_t bits)
    {
        calls.push_back("underIT " + at(e) + " " + std::to_string(condition) + " "
                        + std::to_string(bits));
    }
    void record(const ARMPredecodedInstruction &e) { calls.push_back("record " + at(e)); }
    const std::uint64_t *generationPointer() const { return &codeGeneration; }
    // One block at a time: the caller's loop decides what runs after it.
    ARMInstructionBlock *next(const ARMInstructionBlock &) { return nullptr; }
    void ran(unsigned count, unsigned completed, const ARMPredecodedInstruction &last)
    {
        calls.push_back("ran " + std::to_string(count) + " " + std::to_string(completed) + " "
                        + at(last));
    }
};

} // namespace

// The runner's contract with a simulator: specialised entries in mid-block run without their
// step state, which is written for the last entry, for one after which a store advanced the
// code generation, and for one that faults; a faulting instruction counts as run but not
// completed and records nothing; IT conditions and states are the step's.
TEST(BlockRunner, FaultsStoresAndTheLastEntryLeaveTheStepState)
{
    // movs r0, #1; adds r0, #1; str r0, [r1]; cmp r0, #3; it eq; addeq r0, #1; b .
    const std::uint16_t code[] = {0x2001, 0x3001, 0x6008, 0x2803, 0xBF08, 0x3001, 0xE7FE};
    constexpr std::uint32_t base = 0x100;
    constexpr std::uint32_t mask = 63;
    std::vector<ARMPredecodedInstruction> cache(mask + 1);
    for (unsigned i = 0; i < std::size(code); ++i) {
        ARMPredecodedInstruction &e = cache[((base + 2 * i) >> 1) & mask];
        ARMPredecode(ARM::v7A, ARM::CortexA8, ARMPredecodedInstruction::Thumb16, code[i], e);
        e.address = base + 2 * i;
        e.opcode = code[i];
        e.kind = ARMPredecodedInstruction::Thumb16;
        e.generation = 1;
    }
    const auto a = [](unsigned i) { return std::to_string(base + 2 * i); };
    struct Case {
        const char *what;
        std::uint32_t faultAt, storeAt;
        std::vector<std::string> calls;
    };
    const std::string it = "underIT " + a(5) + " 0 0"; // EQ, and the IT state done after it
    const std::vector<Case> cases = {
        {"whole block", 0, 0,
         {"leaveIT", "execute " + a(0), "execute " + a(1), "execute " + a(2), "execute " + a(3),
          "execute " + a(4), it, "enter " + a(6), "leaveIT", "execute " + a(6),
          "ran 7 7 " + a(6)}},
        {"fault in the first", base, 0, {"leaveIT", "enter " + a(0), "ran 1 0 " + a(0)}},
        {"fault in mid-block", base + 4, 0,
         {"leaveIT", "execute " + a(0), "execute " + a(1), "enter " + a(2), "ran 3 2 " + a(2)}},
        {"fault in the last", base + 12, 0,
         {"leaveIT", "execute " + a(0), "execute " + a(1), "execute " + a(2), "execute " + a(3),
          "execute " + a(4), it, "enter " + a(6), "leaveIT", "ran 7 6 " + a(6)}},
        {"store into code", 0, base + 4,
         {"leaveIT", "execute " + a(0), "execute " + a(1), "execute " + a(2), "enter " + a(2),
          "ran 3 3 " + a(2)}},
    };
    for (const Case &c : cases) {
        ARMInstructionBlocks blocks;
        ARMInstructionBlock *block = blocks.make(base, 0x20, 1, cache.data(), mask, true,
                                                 [](ARMPredecodedInstruction &, bool) { return true; });
        ASSERT_NE(block, nullptr) << c.what;
        ASSERT_EQ(block->length, std::size(code)) << c.what;
        RecordingHost host;
        host.faultAt = c.faultAt;
        host.storeAt = c.storeAt;
        bool faulted = false;
        try {
            runARMInstructionBlockChain<false>(host, block);
        } catch (const MemoryError &) {
            faulted = true;
        }
        EXPECT_EQ(faulted, c.faultAt != 0) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
    }
    // A block is made only from confirmed entries: it stops before the first that is not, and
    // there is none where the first is not.
    cache[((base + 6) >> 1) & mask].generation = 0;
    ARMInstructionBlocks blocks;
    const auto keep = [](ARMPredecodedInstruction &, bool) { return true; };
    ARMInstructionBlock *block = blocks.make(base, 0x20, 1, cache.data(), mask, true, keep);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->length, 3u);
    EXPECT_EQ(blocks.make(base + 6, 0x20, 1, cache.data(), mask, true, keep), nullptr);
    // A block is found only for its address, status bits and generation.
    struct Lookup {
        std::uint32_t address, state;
        std::uint64_t generation;
        bool found;
    };
    static constexpr Lookup kLookups[] = {
        {base, 0x20, 1, true},
        {base, 0x20 | 0x0400, 1, false},     // in an IT block
        {base, 0x13, 1, false},              // ARM state
        {base, 0x20, 2, false},              // code written since
        {base, 0x20, 1ull << 32 | 1, false}, // the generation's low half the same
        {base + 2 * ARMInstructionBlocks::kBlocks, 0x20, 1, false}, // the same table slot
    };
    for (const Lookup &l : kLookups)
        EXPECT_EQ(blocks.find(l.address, l.state, l.generation) != nullptr, l.found)
            << std::hex << l.address << " " << l.state << " " << l.generation;
}

// Every form that blocks run with handlers of their own gives what the single step (the
// decoder's handlers) and the core simulator give, in and outside IT blocks.
TEST(CachedRun, EveryFormBlocksRunGivesWhatStepsGive)
{
    expectBlocksToRunAsSteps(kFormsProgram, "forms", 10, 200);
}

namespace {

// Two loops whose blocks share slots of the block table (their code lies 1024 bytes apart), run
// in turn, so that each block is made anew while its runs are still being counted; the first
// loop's body is longer than a block, and a store into the second loop rewrites an instruction
// in mid-block every pass.
const char *const kSharedSlotsProgram = R"(
    movs r0, #0
    movs r4, #0
    ldr r2, =patch
    ldr r1, =0x3501          @ adds r5, #1
    movs r6, #3              @ 0x3501 ^ 0x3502
outer:
    movs r3, #0
first:
    adds r0, #1
    adds r0, #2
    eors r0, r3
    adds r0, #3
    lsls r7, r0, #2
    adds r0, r7
    adds r0, #4
    subs r0, #1
    adds r0, #5
    eors r0, r4
    adds r0, #6
    lsrs r7, r0, #3
    adds r0, r7
    adds r0, #7
    adds r0, #8
    subs r0, #2
    adds r0, #9
    eors r0, r3
    adds r0, #10
    lsls r7, r0, #1
    adds r0, r7
    adds r0, #11
    adds r0, #12
    subs r0, #3
    adds r0, #13
    eors r0, r4
    adds r0, #14
    lsrs r7, r0, #2
    adds r0, r7
    adds r0, #15
    adds r0, #16
    subs r0, #4
    adds r0, #17
    adds r0, #18
    adds r3, #1
    cmp r3, #3
    bne first
    b second
    .ltorg
    .balign 1024
second:
    movs r3, #0
again:
    strh r1, [r2]
    eors r1, r6
    adds r0, #1
    adds r0, #2
patch:
    adds r5, #1
    adds r0, r5
    adds r3, #1
    cmp r3, #2
    bne again
    adds r4, #1
    cmp r4, #25
    bne outer
    bkpt #0
)";

} // namespace

// Execution counts and the trace of runs from blocks, whatever the trace's depth (none, less
// than a block, about a block, more than the trace has room for at first), are after every run
// what single steps give, where blocks are made anew in a slot while counted and a store ends a
// block in mid-block.
TEST(CachedRun, CountsAndTraceOfBlockRunsAreThoseOfSingleStepsAtEveryDepth)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c{"armv7-a", ARM::v7A, ARM::CortexA8};
    const Programme p = build(c.march, kSharedSlotsProgram);
    ASSERT_TRUE(p.error.empty()) << p.error;
    static constexpr unsigned kLengths[] = {1, 40, 3, 33, 200, 7, 64, 1000};
    for (const unsigned depth : {0u, 1u, 5u, 31u, 32u, 33u, 100u, 256u, 1000u}) {
        TwoSimulators two(c, p.image);
        ARMProgramSimulator &stepped = two.first, &inRuns = two.second;
        for (ARMProgramSimulator *s : {&stepped, &inRuns}) {
            s->m_traceEnabled = true;
            s->m_traceDepth = depth;
        }
        const std::string name = "depth " + std::to_string(depth);
        for (unsigned chunk = 0; stepped.m_running && chunk < 400; ++chunk) {
            const unsigned length = kLengths[chunk % std::size(kLengths)];
            for (unsigned i = 0; i < length && stepped.m_running; ++i)
                stepped.stepInstruction();
            inRuns.run(length);
            const std::string what = name + " run " + std::to_string(chunk);
            ASSERT_EQ(inRuns.m_cycleCount, stepped.m_cycleCount) << what;
            ASSERT_EQ(inRuns.m_trace.toList(), stepped.m_trace.toList()) << what;
            ASSERT_EQ(inRuns.m_counts.toMap(), stepped.m_counts.toMap()) << what;
        }
        EXPECT_EQ(inRuns.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint) << name;
        // The store rewrote the instruction in mid-block: r5 grew by 1 and 2 in turn.
        EXPECT_EQ(inRuns.registers().getRegister(R::r5), 75u) << name;
        EXPECT_EQ(inRuns.registers().getRegister(R::r0), stepped.registers().getRegister(R::r0))
            << name;

        // One run to the end, from the start again, gives the same counts and trace.
        ARMSimulatorRAM ram;
        ram.load(kBase, p.image.data(), p.image.size());
        ARMProgramSimulator atOnce(c.architecture, c.core, &ram);
        atOnce.start(kBase | 1, kStack);
        atOnce.m_traceEnabled = atOnce.m_countEnabled = true;
        atOnce.m_traceDepth = depth;
        atOnce.run(1000000);
        EXPECT_EQ(atOnce.m_trace.toList(), stepped.m_trace.toList()) << name << " at once";
        EXPECT_EQ(atOnce.m_counts.toMap(), stepped.m_counts.toMap()) << name << " at once";
    }
}

// LDRD and STRD in blocks, where both words lie in one page and where they do not (the end of
// a page, the next one unallocated; a 4 KiB boundary inside a page), with the base written back
// before and after, give what single steps give: registers and memory alike.
TEST(CachedRun, DoubleWordAccessesAcrossPageEndsGiveWhatStepsGive)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const Case c{"armv7-a", ARM::v7A, ARM::CortexA8};
    const Programme p = build(c.march, R"(
    movs r9, #0
loop:
    ldr r2, =0x1FFFC
    ldrd r0, r1, [r2]          @ the second word in the unallocated next page
    ldr r2, =0x2FFF8
    strd r0, r1, [r2, #4]      @ across the end of a page
    ldrd r3, r4, [r2, #4]
    ldr r2, =0x10FFC
    ldrd r5, r6, [r2]          @ across 4 KiB inside a page
    strd r5, r6, [r2, #-4]!
    ldrd r7, r8, [r2], #8
    ldr r2, =0x10800
    strd r9, r9, [r2, #8]!     @ both words in one page
    ldrd r10, r11, [r2, #-8]
    add r0, r1
    add r0, r3
    add r0, r4
    adds r9, #1
    cmp r9, #4
    bne loop
    bkpt #0
)");
    ASSERT_TRUE(p.error.empty()) << p.error;
    TwoSimulators two(c, p.image);
    for (ARMSimulatorRAM *ram : {&two.firstRam, &two.secondRam}) {
        ram->write(0x1FFFC, 0xAABBCCDDu, 4);
        ram->write(0x10000, 0x55555555u, 4); // what a read wrapping inside the page would give
        ram->write(0x10FFC, 0x01020304u, 4);
        ram->write(0x11000, 0x05060708u, 4);
        ram->write(0x10800, 0x0A0B0C0Du, 4);
        ram->write(0x10804, 0x0E0F1011u, 4);
    }
    ARMProgramSimulator &stepped = two.first, &inRuns = two.second;
    while (stepped.m_running)
        stepped.stepInstruction();
    inRuns.run(100000);
    EXPECT_EQ(inRuns.m_stopReason, ARMProgramSimulator::StoppedAtBreakpoint);
    for (unsigned n = 0; n <= R::cpsr; ++n)
        EXPECT_EQ(inRuns.registers().getRegister(R::Register(n)),
                  stepped.registers().getRegister(R::Register(n)))
            << "register " << n;
    for (std::uint32_t a : {0x10000u, 0x10FF8u, 0x10FFCu, 0x11000u, 0x10800u, 0x10804u, 0x10808u,
                            0x1080Cu, 0x1FFFCu, 0x20000u, 0x2FFFCu, 0x30000u})
        EXPECT_EQ(two.secondRam.read(a, 4), two.firstRam.read(a, 4)) << std::hex << a;
    EXPECT_EQ(stepped.registers().getRegister(R::r1), 0u); // the unallocated page reads 0
    EXPECT_EQ(stepped.registers().getRegister(R::r6), 0x05060708u);
}
