// The loads and stores that blocks run on their own handlers (single transfers of every size
// and addressing form, the literal pool, LDRD/STRD, LDM/STM, PUSH/POP) and the Cortex-M core's
// exception frames, each in a loop whose addresses walk over 4 KiB grain and 64 KiB page ends,
// unaligned words, memory never written, the program's own code and (on Cortex-M) the system
// control space, on both core simulators (the classic one in modes with banked registers too):
// runs of blocks over the page pointers against single steps through the memory interface,
// compared after every run and, at the end, in memory.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "arm/isa/tests/LockStepSupport.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint32_t kEntry = 0x40;
constexpr std::uint32_t kStack = 0x20010; // 16 bytes above a 64 KiB page end

// The loop body between the loop's label and its count (r7, which the body leaves alone), as
// assembly, and the registers it starts with (r0..r6, r8..r12; SP sp); atCode: r1 and r2
// start at the data word in the code's chunk instead. SVC (Cortex-M only) enters a handler
// that counts in r6 and returns.
struct Case {
    const char *name;
    const char *body;
    std::uint32_t registers[13];
    bool atCode = false;
    std::uint32_t sp = kStack;
    bool cortexMOnly = false;
};

// entry: r7 = 100; loop: body; r0, r3..r6 added into r8..r12 (so that every value loaded
// shows); subs r7, #1; bne loop; bkpt. A data word (code_word) and a literal pool follow in the
// code's own 256-byte chunk.
QByteArray assemble(const char *body, QString &error)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("case.S"), elf = dir.filePath("case.elf"),
                  bin = dir.filePath("case.bin");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return error = "cannot write " + source, QByteArray();
    file.write(QByteArray(".syntax unified\n.thumb\n.text\n.global entry\n"
                          "vectors: .word 0x20010, entry + 1\n.space 36\n.word handler + 1\n"
                          ".balign 64\n"
                          "entry: movs r7, #100\nloop:\n")
               + body
               + "\nadd r8, r0\nadd r9, r3\nadd r10, r4\nadd r11, r5\nadd r12, r6\n"
                 "subs r7, #1\nbne loop\nbkpt #0\n.balign 4\ncode_word: .word 0x55AA55AA\n"
                 ".ltorg\nhandler: adds r6, #1\nbx lr\n");
    file.close();
    const auto run = [&error](const QString &tool, const QStringList &args) {
        const dravo::test::ToolResult r = dravo::test::runTool(tool, args);
        if (r.exitCode != 0)
            error = tool + " " + args.join(' ') + ": " + QString::fromLocal8Bit(r.err);
        return r.exitCode == 0;
    };
    if (!run("arm-none-eabi-gcc", {"-march=armv7-m", "-mthumb", "-nostdlib", "-Wl,-Ttext=0",
                                   "-Wl,-e,entry", "-o", elf, source})
        || !run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}))
        return {};
    QFile out(bin);
    if (!out.open(QIODevice::ReadOnly))
        return error = "cannot read " + bin, QByteArray();
    return out.readAll();
}

template <class Core> struct Machine {
    ARMSimulatorRAM ram;
    SimulatorOverRAM<Core> sim;
    // mode: the classic core's (its banked r13, r14 and, in FIQ mode, r8..r12 start apart
    // from the user bank's).
    Machine(const QByteArray &image, const Case &c, ARM::ARMInstructionSetArchitecture architecture,
            ARM::ARMCoreType coreType, unsigned mode)
        : sim(&ram, architecture, coreType)
    {
        // Memory the loops reach holds a pattern (the page at 0x500000 stays unwritten), the
        // RAM under the Cortex-M core's SysTick registers too (not under VTOR and the
        // priorities, which the core reads from that RAM).
        for (std::uint32_t page : {0x10000u, 0x20000u, 0x30000u})
            for (std::uint32_t a = page - 0x200; a < page + 0x1100; a += 4)
                ram.write(a, a * 0x9E3779B9u, 4);
        for (std::uint32_t a = 0xE000DE00u; a < 0xE000E100u; a += 4)
            ram.write(a, a * 0x9E3779B9u, 4);
        ram.load(0, image.constData(), std::size_t(image.size()));
        sim.reset();
        ARMRegisters &r = sim.registers();
        r.setRegister(ARMRegisters::r13, c.sp);
        if constexpr (std::is_same_v<Core, ARMSimulator>) {
            r.setRegister(ARMRegisters::cpsr, mode | 0x20); // Thumb
            r.setRegister(ARMRegisters::r15, kEntry);
            for (auto sp : {ARMRegisters::r13_fiq, ARMRegisters::r13_svc, ARMRegisters::r13_irq})
                r.setRegister(sp, c.sp);
            for (auto lr : {ARMRegisters::r14_fiq, ARMRegisters::r14_svc, ARMRegisters::r14_irq})
                r.setRegister(lr, 0x1400u + lr);
            for (unsigned n = 8; n < 13; ++n)
                r.setRegister(ARMRegisters::Register(ARMRegisters::r8_fiq + n - 8),
                              c.registers[n] + 0x100);
        }
        if constexpr (std::is_same_v<Core, CM3Simulator>)
            r.setRegister(ARMRegisters::sp_main, c.sp);
        for (unsigned n = 0; n < 13; ++n)
            if (n != 7)
                r.setRegister(ARMRegisters::Register(n), c.registers[n]);
        sim.m_traceEnabled = false; // blocks run with counts alone
        sim.m_countEnabled = true;
        sim.m_running = true;
    }
    std::string state()
    {
        std::string text = locktest::coreStateText(sim);
        if constexpr (std::is_same_v<Core, CM3Simulator>)
            text += " | CFSR " + std::to_string(sim.readSystemWord(CM3Simulator::CFSR)) + " CSR "
                    + std::to_string(sim.readSystemWord(CM3Simulator::SYST_CSR));
        return text;
    }
};

template <class Core>
void compare(const Case &c, const QByteArray &image,
             ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
             unsigned mode, const char *core)
{
    const std::string name = std::string(core) + ", " + c.name;
    Machine<Core> reference(image, c, architecture, coreType, mode),
        subject(image, c, architecture, coreType, mode);
    // The reference reaches memory through the memory interface alone (a range that faults,
    // far away, turns the direct paths off).
    reference.sim.m_faultStart = 0xF0000000u;
    reference.sim.m_faultEnd = 0xF0000004u;
    if constexpr (std::is_same_v<Core, CM3Simulator>) {
        // SysTick counts so that reading its control register (COUNTFLAG) tells when it was read.
        for (Machine<Core> *m : {&reference, &subject}) {
            m->sim.writeSystemWord(CM3Simulator::SYST_RVR, 150);
            m->sim.writeSystemWord(CM3Simulator::SYST_CSR, 5); // enabled, no interrupt
        }
    }
    std::uint32_t seed = 99;
    unsigned done = 0, runs = 0;
    while (done < 100000 && subject.sim.m_running) {
        seed = seed * 1103515245u + 12345u;
        const unsigned made = subject.sim.runSteps(1 + (seed >> 16) % 97);
        for (unsigned i = 0; i < made; ++i)
            do
                reference.sim.step();
            while (reference.sim.m_thumb32Pending && reference.sim.m_running);
        done += made;
        ++runs;
        ASSERT_EQ(reference.state(), subject.state())
            << name << " after " << done << " instructions (run " << runs << ")";
    }
    EXPECT_FALSE(subject.sim.m_running) << name << ": the loop reached its BKPT";
    EXPECT_GT(done, 100u * 8) << name;
    EXPECT_EQ(reference.sim.m_counts.toMap(), subject.sim.m_counts.toMap()) << name;
    for (std::uint32_t page : {0u, 0x10000u, 0x20000u, 0x30000u, 0x500000u, 0xE000E000u})
        for (std::uint32_t a = page == 0 ? 0 : page - 0x200; a < page + 0x1100; a += 4)
            ASSERT_EQ(reference.ram.read(a, 4), subject.ram.read(a, 4))
                << name << " at 0x" << std::hex << a;
}

// Bases near the ends: 0x10FF0 (a 4 KiB grain), 0x1FFF0 (a 64 KiB page), 0x30FFC.
const Case kCases[] = {
    {"16-bit word, byte and halfword with immediate offsets",
     "ldr r0, [r1, #4]\nstr r0, [r2, #8]\nldrb r3, [r1, #3]\nstrb r3, [r2, #1]\n"
     "ldrh r4, [r1, #6]\nstrh r4, [r2, #2]\nadds r1, #4\nadds r2, #4",
     {0, 0x1FFE0, 0x10FE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"16-bit register offsets, signed loads",
     "ldrsb r0, [r1, r5]\nadd r8, r0\nldrsh r3, [r1, r5]\nadd r9, r3\nldr r4, [r1, r5]\n"
     "str r4, [r2, r5]\nstrh r3, [r2, r6]\nstrb r0, [r2, r5]\nldrh r4, [r1, r6]\n"
     "ldrb r0, [r1, r6]\nadds r5, #4\nadds r6, #2",
     {0, 0x1FF00, 0x30F00, 0, 0, 0xC0, 0xC6, 0, 0, 0, 0, 0, 0}},
    {"16-bit word accesses at unaligned addresses",
     "ldr r0, [r1]\nstr r0, [r2]\nldrh r3, [r1, #2]\nstrh r3, [r2, #4]\nadds r1, #3\nadds r2, #5",
     {0, 0x1FFC1, 0x10FC3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"SP-relative and literal loads, memory never written",
     "str r0, [sp, #8]\nldr r3, [sp, #4]\nldr r4, =0x12345678\nldr.w r5, code_word\n"
     "ldr r6, [r1]\nldrb r0, [r1, #5]\nadds r0, r3\nsub sp, #4\nadds r1, #4",
     {0x77, 0x500000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"32-bit offsets, pre- and post-indexed, register-shifted",
     "ldr.w r0, [r1, #-4]\nstr.w r0, [r2, #4]!\nldrb.w r3, [r1], #1\nstrb.w r3, [r2, #1]!\n"
     "ldr.w r4, [r5, r6, lsl #2]\nstrh.w r4, [r2, #-2]\nldrsh.w r8, [r1, #2]\nadds r6, #1",
     {0, 0x1FFF0, 0x10FF0, 0, 0, 0x30E00, 0x60, 0, 0, 0, 0, 0, 0}},
    {"LDRD and STRD across grain and page ends",
     "ldrd r0, r3, [r1, #-8]\nstrd r0, r3, [r2, #-24]\nldrd r4, r5, [r1], #4\n"
     "strd r4, r5, [r2, #4]!\nadds r1, #4",
     {0, 0x1FFC4, 0x30FE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"LDM and STM, 16-bit and 32-bit, with the base listed",
     "stmia r1!, {r0, r3, r4}\nldmia r2!, {r3, r4, r5}\nldm r6, {r0, r6}\nmov r6, r1\n"
     "stmdb r2!, {r0, r3, r8, r12, lr}\nldmia.w r1, {r3-r5, r9, lr}\nstm.w r6, {r0, r5}\n"
     "adds r2, #12",
     {1, 0x10FD0, 0x1FFC0, 3, 4, 0x30F00, 0x10FD0, 0, 8, 9, 10, 11, 12}},
    {"PUSH and POP, 16-bit and 32-bit, the stack crossing a page end",
     "push {r0, r1, r4, lr}\npop {r3, r5, r6}\npush.w {r1-r4, r8-r11, lr}\npop.w {r0-r4, r8-r11}\n"
     "add sp, #4\nsub sp, #4\npush {r0}\nadds r0, #9",
     {5, 6, 7, 8, 9, 10, 11, 0, 12, 13, 14, 15, 16}},
    {"stores into the program's own code",
     "str r0, [r1]\nldr r3, [r1]\nstm r2!, {r0, r3}\nsubs r2, #8\nstrd r0, r3, [r2]\n"
     "push {r0}\npop {r4}\nadds r0, #1",
     {0x55AA55AA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     true},
    {"loads and stores under IT",
     "cmp r7, #50\nite hi\nldrhi r0, [r1, #4]\nstrls r0, [r2, #4]\nit ls\npushls {r0, r3}\n"
     "it ls\npopls {r4, r5}\nadds r1, #4\nadds r2, #4",
     {0, 0x1FFE0, 0x10FE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"the system control space and the word below it",
     "ldm r1, {r0, r3, r4}\nldr r5, [r1]\nldr.w r6, [r1, #8]\nldrd r3, r4, [r2, #-8]\n"
     "ldr r0, [r2, #-4]\nstr r7, [r1, #8]\nadds r5, r3",
     {0, 0xE000E010, 0xE000E000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Exception frames stacked and unstacked where they lie in one page, across a grain's and
    // a page's end, with the pad word, and in the program's own code's grain.
    {"SVC frames within a page", "svc #0\nadds r0, #1\nstr r0, [sp, #-4]", {}, false,
     0x20800, true},
    {"SVC frames across a grain's end", "svc #0\npush {r0}\nsvc #0\npop {r3}", {}, false,
     0x21010, true},
    {"SVC frames across a page's end, with the pad word", "svc #0\nadds r0, #1", {}, false,
     0x20014, true},
    {"SVC frames in the code's grain", "svc #0\nadds r0, #1", {}, false, 0x800, true},
};

TEST(BlockMemoryOps, BlocksMatchSingleSteps)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    for (const Case &c : kCases) {
        QString error;
        QByteArray image = assemble(c.body, error);
        ASSERT_FALSE(image.isEmpty()) << c.name << ": " << error.toStdString();
        Case withCode = c;
        if (c.atCode) {
            const int at = image.indexOf(QByteArray("\xAA\x55\xAA\x55", 4), int(kEntry));
            ASSERT_GT(at, 0) << c.name;
            withCode.registers[1] = withCode.registers[2] = std::uint32_t(at);
        }
        compare<CM3Simulator>(withCode, image, ARM::v7M, ARM::CortexM3, 0, "Cortex-M3");
        if (c.cortexMOnly)
            continue;
        const struct {
            unsigned mode;
            const char *name;
        } modes[] = {{ARMRegisters::System, "Cortex-A8 in System mode"},
                     {ARMRegisters::Supervisor, "Cortex-A8 in Supervisor mode"},
                     {ARMRegisters::FIQ, "Cortex-A8 in FIQ mode"}};
        for (const auto &m : modes)
            compare<ARMSimulator>(withCode, image, ARM::v7A, ARM::CortexA8, m.mode, m.name);
    }
}

} // namespace
