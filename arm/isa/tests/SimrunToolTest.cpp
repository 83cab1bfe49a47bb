// The simrun test tool: argument handling, the register dump and the exit status.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QString kSimrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/simrun/simrun");

struct ToolRun {
    int exitCode;
    QByteArray out, err;
};

ToolRun simrun(const QStringList &args)
{
    QProcess p;
    p.start(kSimrun, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString writeBinary(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("code.bin");
    FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
    std::fclose(f);
    return path;
}

// Assembles the source for the cpu and writes its flat binary in dir; its path, or an empty
// text with the tool's error in error.
QString assembleBinary(const QTemporaryDir &dir, const char *source, const char *cpu, QString &error)
{
    const QString path = dir.filePath("k.s"), object = dir.filePath("k.o"), bin = dir.filePath("k.bin");
    QFile s(path);
    if (!s.open(QIODevice::WriteOnly)) {
        error = "cannot write " + path;
        return QString();
    }
    s.write(source);
    s.close();
    QProcess as;
    as.start("arm-none-eabi-as", {QStringLiteral("-mcpu=") + cpu, path, "-o", object});
    if (!as.waitForFinished(30000) || as.exitCode() != 0) {
        error = "arm-none-eabi-as: " + as.readAllStandardError();
        return QString();
    }
    QProcess copy;
    copy.start("arm-none-eabi-objcopy", {"-O", "binary", object, bin});
    if (!copy.waitForFinished(30000) || copy.exitCode() != 0) {
        error = "arm-none-eabi-objcopy: " + copy.readAllStandardError();
        return QString();
    }
    return bin;
}

// A classic program's console and end through semihosting: its own SWI first (its handler
// runs), SYS_WRITE0 in ARM state, SYS_WRITEC and then the exit in Thumb state.
const char *const kSemihosted = R"(
        .arm
        b reset
        b .
        b swi
        b .
        b .
        nop
        b .
        b .
reset:  ldr sp, =0x5000
        mov r6, #0
        swi #1
        mov r0, #4
        adr r1, hello
        swi 0x123456
        adr r0, thumb + 1
        bx r0
        .thumb
        .thumb_func
thumb:  movs r0, #3
        adr r1, bang
        swi 0xAB
        movs r0, #0x18
        ldr r1, =REASON
        swi 0xAB
        b .
        .balign 4
bang:   .byte 0x21, 0x0A
        .arm
        .balign 4
swi:    add r6, r6, #1
        movs pc, lr
hello:  .asciz "hello from the classic core\n"
)";

} // namespace

// The end of a classic program is its semihosting exit, served where qemu-system-arm
// -semihosting serves it (the SWI vector is not entered): the same console text and exit
// status, the program's own SWI still taken by its handler.
TEST(SimrunTool, ServesAClassicProgramsSemihostingAsQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    for (const char *reason : {"0x20026", "0x20023"}) {
        SCOPED_TRACE(reason);
        QTemporaryDir dir;
        QString error;
        const QByteArray source = QByteArray(kSemihosted).replace("REASON", reason);
        const QString bin = assembleBinary(dir, source.constData(), "arm926ej-s", error);
        ASSERT_FALSE(bin.isEmpty()) << error.toStdString();
        QProcess link;
        link.start("arm-none-eabi-ld", {"-Ttext=0", dir.filePath("k.o"), "-o", dir.filePath("k.elf")});
        ASSERT_TRUE(link.waitForFinished(30000) && link.exitCode() == 0) << link.readAllStandardError().constData();
        QProcess qemu;
        qemu.setProcessEnvironment([] {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert("QEMU_AUDIO_DRV", "none");
            return e;
        }());
        qemu.start("qemu-system-arm", {"-M", "versatilepb", "-cpu", "arm926", "-nographic", "-monitor", "none",
                                       "-serial", "none", "-chardev", "stdio,id=console", "-semihosting-config",
                                       "enable=on,target=native,chardev=console", "-kernel", dir.filePath("k.elf")});
        ASSERT_TRUE(qemu.waitForFinished(30000));
        const QByteArray theirs = qemu.readAllStandardOutput();
        ASSERT_TRUE(theirs.startsWith("hello")) << theirs.constData() << qemu.readAllStandardError().constData();
        for (const char *core : {"ARM926EJ-S", "ARM7TDMI"}) {
            SCOPED_TRACE(core);
            for (const QStringList &extra : {QStringList{}, QStringList{"-trace"}}) {
                const ToolRun r = simrun(QStringList{"-core", core} + extra + QStringList{bin});
                EXPECT_EQ(r.exitCode, qemu.exitCode()) << r.err.constData();
                const QByteArray text = extra.isEmpty() ? r.out.left(theirs.size()) : r.out;
                if (extra.isEmpty()) {
                    EXPECT_EQ(text, theirs);
                    EXPECT_TRUE(r.out.contains("r6: 0x00000001\n")) << r.out.constData();
                } else {
                    // One exception entry: the program's own SWI; the calls enter nothing.
                    EXPECT_EQ(r.out.count("exception vector"), 1) << r.out.constData();
                }
            }
        }
    }
}

TEST(SimrunTool, RunsToTheBreakpointAndPrintsTheRegisters)
{
    QTemporaryDir dir;
    // Cortex-M3 at 0x2000: MOVS r0, #5; ADDS r0, #3; BKPT #0.
    const QString bin = writeBinary(dir, QByteArray::fromHex("0520" "0330" "00be"));
    const ToolRun r = simrun({"-base", "0x2000", "-entry", "0x2001", "-sp", "0x20001000", bin});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("r0: 0x00000008\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("r13: 0x20001000\n"));
    EXPECT_TRUE(r.out.contains("r15: 0x00002004\n")); // set back to the BKPT
    EXPECT_TRUE(r.out.contains("cpsr: 0x01000000\n"));
    EXPECT_TRUE(r.out.contains("instructions 3\n"));
    EXPECT_TRUE(r.out.contains("\nmips "));

    // ARM core, default entry at the base: MOV r1, #7; BKPT.
    const QString arm = writeBinary(dir, QByteArray::fromHex("0710a0e3" "700020e1"));
    const ToolRun a = simrun({"-core", "ARM926EJ-S", "-base", "0x8000", arm});
    EXPECT_EQ(a.exitCode, 0) << a.err.constData();
    EXPECT_TRUE(a.out.contains("r1: 0x00000007\n")) << a.out.constData();
}

TEST(SimrunTool, StopsAtUndefinedOrTheLimitAndRejectsBadArguments)
{
    QTemporaryDir dir;
    const QString undef = writeBinary(dir, QByteArray::fromHex("00de"));
    const ToolRun u = simrun({"-entry", "1", undef});
    EXPECT_EQ(u.exitCode, 1);
    EXPECT_TRUE(u.err.contains("undefined instruction")) << u.err.constData();

    const QString loop = writeBinary(dir, QByteArray::fromHex("fee7")); // B .
    const ToolRun l = simrun({"-entry", "1", "-max", "1000", loop});
    EXPECT_EQ(l.exitCode, 1);
    EXPECT_TRUE(l.out.contains("instructions 1000\n"));

    const ToolRun t = simrun({"-entry", "1", "-max", "2", "-trace", loop});
    EXPECT_TRUE(t.out.startsWith("trace 0x00000000\ntrace 0x00000000\n")) << t.out.constData();

    EXPECT_EQ(simrun({"-core", "NoSuchCore", loop}).exitCode, 2);
    EXPECT_EQ(simrun({"-max", "lots", loop}).exitCode, 2);
    EXPECT_EQ(simrun({dir.filePath("missing.bin")}).exitCode, 2);
}

TEST(SimrunTool, StartsACortexMCoreFromTheVectorTableAtTheBase)
{
    QTemporaryDir dir;
    // At 0x2000: SP 0x20001000, reset 0x2031, SVCall (vector 11) 0x2035. Reset code: SVC #0;
    // BKPT. Handler: MOVS r4, #9; BX LR.
    QByteArray image(0x30, '\0');
    auto put = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = char(v >> (8 * i));
    };
    put(0, 0x20001000);
    put(4, 0x2031);
    put(44, 0x2035);
    image += QByteArray::fromHex("00df" "00be" "0924" "7047");
    const QString bin = writeBinary(dir, image);
    const ToolRun r = simrun({"-base", "0x2000", bin});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("r4: 0x00000009\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("r13: 0x20001000\n"));
    EXPECT_TRUE(r.out.contains("r15: 0x00002032\n"));
    EXPECT_TRUE(r.out.contains("cpsr: 0x01000000\n"));
}

// A classic core runs from its reset vector with the whole core: modes, SWI and the board
// timer's IRQ. The program counts three timer interrupts and one SWI, then stops at a BKPT.
TEST(SimrunTool, RunsAClassicCoreFromResetWithTimerInterrupts)
{
    QTemporaryDir dir;
    QString error;
    const QString bin = assembleBinary(dir, R"(
        .arm
        b reset
        b .
        b swi
        b .
        b .
        nop
        b irq
        b .
reset:  msr cpsr_c, #0xD2           @ IRQ mode: its stack
        ldr sp, =0x4000
        msr cpsr_c, #0xD3
        ldr sp, =0x5000
        mov r5, #0
        mov r6, #0
        ldr r0, =0x101E2000         @ timer 0: 200 clocks, periodic, interrupt, 32-bit
        mov r1, #200
        str r1, [r0]
        mov r1, #0xE2
        str r1, [r0, #8]
        ldr r0, =0x10140000         @ VIC: line 4
        mov r1, #0x10
        str r1, [r0, #0x10]
        swi #1
        msr cpsr_c, #0x13           @ IRQ on
wait:   cmp r5, #3
        blt wait
        msr cpsr_c, #0xD3
        bkpt #0
irq:    push {r0, r1}
        ldr r0, =0x101E2000
        str r0, [r0, #0xC]          @ IntClr
        add r5, r5, #1
        pop {r0, r1}
        subs pc, lr, #4
swi:    add r6, r6, #1
        movs pc, lr
)", "arm926ej-s", error);
    ASSERT_FALSE(bin.isEmpty()) << error.toStdString();
    for (const QStringList &extra : {QStringList{}, QStringList{"-counts", "-tracering"}}) {
        const ToolRun r = simrun(QStringList{"-core", "ARM926EJ-S"} + extra + QStringList{bin});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(r.out.contains("r5: 0x00000003\n")) << r.out.constData();
        EXPECT_TRUE(r.out.contains("r6: 0x00000001\n")) << r.out.constData();
    }
}

// -trace on the whole-program modes: one line per executed instruction (a 32-bit Thumb-2
// instruction is one), every exception entry listed with its vector where it happens (an SVC's
// after the SVC, an IRQ's before the vector's instruction), the line count equal to the
// instruction count; the same run loop as without -trace.
TEST(SimrunTool, TraceListsExecutedInstructionsAndExceptionEntries)
{
    QTemporaryDir dir;
    QString error;
    const QString bin = assembleBinary(dir, R"(
        .syntax unified
        .arm
        b reset
        b .
        b swi
        b .
        b .
        nop
        b irq
        b .
reset:  msr cpsr_c, #0xD2
        ldr sp, =0x4000
        msr cpsr_c, #0xD3
        ldr sp, =0x5000
        mov r5, #0
        ldr r0, =0x101E2000         @ timer 0: 20 clocks, periodic, interrupt, 32-bit
        mov r1, #20
        str r1, [r0]
        mov r1, #0xE2
        str r1, [r0, #8]
        ldr r0, =0x10140000         @ VIC: line 4
        mov r1, #0x10
        str r1, [r0, #0x10]
        adr r0, thumb + 1
        bx r0
        .thumb
thumb:  svc #1                      @ at 0x5C
        cpsie i
wait:   cmp r5, #1
        blt wait
        cpsid i
        add.w r6, r5, #0x100        @ at 0x66
        bkpt #0
        .arm
irq:    push {r0, r1}
        ldr r0, =0x101E2000
        str r0, [r0, #0xC]
        add r5, r5, #1
        pop {r0, r1}
        subs pc, lr, #4
swi:    movs pc, lr
)", "cortex-a8", error);
    ASSERT_FALSE(bin.isEmpty()) << error.toStdString();
    const ToolRun r = simrun({"-core", "Cortex-A8", "-trace", bin});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("trace 0x0000005C\nexception vector 0x00000008\ntrace 0x00000008\n"))
        << r.out.constData();
    EXPECT_TRUE(r.out.contains("exception vector 0x00000018\ntrace 0x00000018\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("trace 0x00000066\ntrace 0x0000006A\n")) << r.out.constData();
    EXPECT_FALSE(r.out.contains("trace 0x00000068\n")) << r.out.constData();
    const qsizetype lines = r.out.count("trace 0x");
    EXPECT_TRUE(r.out.contains("instructions " + QByteArray::number(lines) + "\n")) << r.out.constData();
    const ToolRun plain = simrun({"-core", "Cortex-A8", bin});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.contains("r6: 0x00000101\n")) << plain.out.constData();
    EXPECT_TRUE(plain.out.contains("instructions " + QByteArray::number(lines) + "\n")) << plain.out.constData();

    // Cortex-M: the SVC's entry with its number and handler.
    QByteArray image(0x30, '\0');
    auto put = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = char(v >> (8 * i));
    };
    put(0, 0x20001000);
    put(4, 0x2031);
    put(44, 0x2035);
    image += QByteArray::fromHex("00df" "00be" "0924" "7047");
    const ToolRun m = simrun({"-base", "0x2000", "-trace", writeBinary(dir, image)});
    EXPECT_EQ(m.exitCode, 0) << m.err.constData();
    EXPECT_TRUE(m.out.startsWith("trace 0x00002030\nexception 11 vector 0x00002034\ntrace 0x00002034\n"
                                 "trace 0x00002036\ntrace 0x00002032\n"))
        << m.out.constData();
}

namespace {

// Unicorn's count of the instructions from the start to the BKPT that ends a flat image (its
// register r0 too): a Cortex-M3 from the vector table at 0 (flash 256 KiB, RAM at 0x20000000, the
// system control space mapped), or an ARM926EJ-S in ARM state from 0 with 8 MiB of RAM.
// Unicorn's code hook does not see the instructions of an IT block whose condition fails, which
// the core executes (as no operations): each IT counts the instructions of its block, and the
// hook's calls for them are not counted again.
struct UnicornRun {
    bool thumb = false;
    bool stopped = false;
    std::uint64_t instructions = 0;
    std::uint32_t r0 = 0;
    std::vector<std::uint32_t> itBlock; // the addresses of the IT block under way
};

void countOnUnicorn(uc_engine *uc, std::uint32_t address, UnicornRun &run)
{
    for (auto at = run.itBlock.begin(); at != run.itBlock.end(); ++at)
        if (*at == address) {
            run.itBlock.erase(run.itBlock.begin(), at + 1);
            return;
        }
    run.itBlock.clear();
    ++run.instructions;
    std::uint16_t first = 0;
    uc_mem_read(uc, address, &first, sizeof first);
    if ((first & 0xFF00) != 0xBF00 || (first & 0xF) == 0)
        return; // not an IT
    std::uint32_t next = address + 2;
    for (unsigned n = 4 - unsigned(std::countr_zero(first & 0xFu)); n > 0; --n) {
        run.itBlock.push_back(next);
        std::uint16_t h = 0;
        uc_mem_read(uc, next, &h, sizeof h);
        next += (h >> 11) >= 0x1D ? 4 : 2;
        ++run.instructions;
    }
}

UnicornRun runOnUnicornToBreakpoint(const QByteArray &image, bool m3)
{
    UnicornRun run;
    run.thumb = m3;
    uc_engine *uc = nullptr;
    if (uc_open(UC_ARCH_ARM, m3 ? uc_mode(UC_MODE_THUMB | UC_MODE_MCLASS) : UC_MODE_ARM, &uc) != UC_ERR_OK)
        return run;
    uc_ctl_set_cpu_model(uc, m3 ? UC_CPU_ARM_CORTEX_M3 : UC_CPU_ARM_926);
    std::uint64_t start = 0;
    if (m3) {
        uc_mem_map(uc, 0, 0x40000, UC_PROT_ALL);
        uc_mem_map(uc, 0x20000000, 0x10000, UC_PROT_ALL);
        uc_mem_map(uc, 0xE000E000, 0x1000, UC_PROT_ALL);
        std::uint32_t vectors[2];
        std::memcpy(vectors, image.constData(), sizeof vectors);
        uc_reg_write(uc, UC_ARM_REG_SP, &vectors[0]);
        start = vectors[1] | 1;
    } else {
        uc_mem_map(uc, 0, 0x800000, UC_PROT_ALL);
    }
    uc_mem_write(uc, 0, image.constData(), std::size_t(image.size()));
    uc_hook code, interrupt;
    uc_hook_add(
        uc, &code, UC_HOOK_CODE,
        reinterpret_cast<void *>(+[](uc_engine *engine, std::uint64_t address, std::uint32_t, void *user) {
            UnicornRun &run = *static_cast<UnicornRun *>(user);
            if (run.thumb)
                countOnUnicorn(engine, std::uint32_t(address), run);
            else
                ++run.instructions;
        }),
        &run, 1, 0);
    uc_hook_add(
        uc, &interrupt, UC_HOOK_INTR,
        reinterpret_cast<void *>(+[](uc_engine *engine, std::uint32_t, void *user) {
            static_cast<UnicornRun *>(user)->stopped = true;
            uc_emu_stop(engine);
        }),
        &run, 1, 0);
    uc_emu_start(uc, start, 0xFFFFFFFFu, 0, 0);
    uc_reg_read(uc, UC_ARM_REG_R0, &run.r0);
    uc_close(uc);
    return run;
}

} // namespace

// The simulator benchmark's workloads (the kit and the varied code beside it, bench/data/kit),
// shortened, with SysTick left off (Unicorn runs none): on both cores the instructions that simrun
// counts to the program's BKPT and the result are Unicorn's.
TEST(SimrunTool, BenchmarkWorkloadsCountAsUnicorn)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    const QString kit = dravo::test::sourcePath("bench/data/kit/");
    for (const bool m3 : {true, false}) {
        for (int workload = 0; workload <= 4; ++workload) {
            SCOPED_TRACE((m3 ? "Cortex-M3, workload " : "ARM926EJ-S, workload ") + std::to_string(workload));
            QTemporaryDir dir;
            const QString elf = dir.filePath("w.elf"), bin = dir.filePath("w.bin");
            QStringList flags = {"-O1", "-nostdlib", "-ffreestanding", "-DKIT_NO_SYSTICK", "-DKIT_SHORT=2",
                                 "-DKIT_WORKLOAD=" + QString::number(workload)};
            flags << (m3 ? QStringList{"-mcpu=cortex-m3", "-mthumb", "-T", kit + "m3.ld", kit + "m3_startup.s"}
                         : QStringList{"-mcpu=arm926ej-s", "-marm", "-T", kit + "arm.ld", kit + "arm_startup.s"});
            flags << kit + "kit.c" << "-o" << elf << "-lgcc";
            QProcess gcc;
            gcc.start("arm-none-eabi-gcc", flags);
            ASSERT_TRUE(gcc.waitForFinished(60000) && gcc.exitCode() == 0) << gcc.readAllStandardError().constData();
            QProcess copy;
            copy.start("arm-none-eabi-objcopy", {"-O", "binary", elf, bin});
            ASSERT_TRUE(copy.waitForFinished(30000) && copy.exitCode() == 0);
            QFile file(bin);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray image = file.readAll();
            const UnicornRun theirs = runOnUnicornToBreakpoint(image, m3);
            ASSERT_TRUE(theirs.stopped);
            const ToolRun ours = simrun({"-core", m3 ? "Cortex-M3" : "ARM926EJ-S", bin});
            EXPECT_EQ(ours.exitCode, 0) << ours.err.constData();
            char r0[32];
            std::snprintf(r0, sizeof r0, "r0: 0x%08X\n", theirs.r0);
            EXPECT_TRUE(ours.out.contains(r0)) << ours.out.constData();
            EXPECT_TRUE(ours.out.contains("instructions " + QByteArray::number(qulonglong(theirs.instructions)) + "\n"))
                << "Unicorn: " << theirs.instructions << "\n" << ours.out.constData();
            EXPECT_GT(theirs.instructions, 100000u);
        }
    }
}
