// A bare-metal Cortex-M3 program (newlib, its own vector table) runs on the Cortex-M simulator
// and on qemu-system-arm driven by gdb-multiarch; at every handler entry the stacked frame, LR
// (EXC_RETURN), xPSR (IPSR), SP, SHCSR and CFSR agree, and so does the program's result buffer.
#include "arm/isa/sim/SimulatorOverRAM.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

bool run(const QString &tool, const QStringList &args, QByteArray *out, QString &error,
         int timeoutMs = 60000)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        error = tool + ": timed out";
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tool + " " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    return true;
}

// The simulator's account in the gdb script's format: an ENTRY record at each listed handler
// and the END line with the result buffer's words.
// refused: the addresses [first, second) where no memory answers (none when equal), as below
// the board's SRAM.
QByteArray simulate(const QByteArray &image, const std::map<QByteArray, unsigned> &symbols,
                    const QList<const char *> &handlerNames, unsigned resultWords,
                    long maxSteps = 2000000, std::pair<unsigned, unsigned> refused = {0, 0})
{
    ARMSimulatorRAM ram;
    ram.load(0, image.constData(), std::size_t(image.size()));
    SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
    sim.m_faultStart = refused.first;
    sim.m_faultEnd = refused.second;
    sim.reset();
    sim.m_running = true;
    sim.m_traceEnabled = false;
    sim.m_countEnabled = false;
    ARMRegisters &r = sim.registers();
    std::map<unsigned, bool> handlers;
    for (const char *h : handlerNames)
        handlers[symbols.at(h) & ~1u] = true;
    const unsigned finished = symbols.at("finished") & ~1u;
    const unsigned result = symbols.at("result");
    QByteArray out;
    for (long steps = 0; steps < maxSteps && sim.m_running; ++steps) {
        const unsigned pc = r.getRegister(ARMRegisters::r15);
        if (!sim.m_thumb32Pending && pc == finished) {
            out += "END";
            for (unsigned i = 0; i < resultWords; ++i)
                out += QByteArray(" ") + QByteArray::number(ram.read(result + 4 * i, 4), 16)
                                             .rightJustified(8, '0');
            out += "\n";
            break;
        }
        if (!sim.m_thumb32Pending && handlers.count(pc)) {
            const unsigned sp = r.getRegister(ARMRegisters::r13);
            out += QString::asprintf("ENTRY pc=%08x lr=%08x xpsr=%08x sp=%08x\n", pc,
                                     r.getRegister(ARMRegisters::r14),
                                     r.getRegister(ARMRegisters::cpsr), sp)
                       .toLatin1();
            out += "frame";
            for (unsigned i = 0; i < 8; ++i)
                out += QString::asprintf(" %08x", ram.read(sp + 4 * i, 4)).toLatin1();
            out += QString::asprintf("\nshcsr %08x cfsr %08x\n",
                                     sim.readSystemWord(CM3Simulator::SHCSR),
                                     sim.readSystemWord(CM3Simulator::CFSR))
                       .toLatin1();
        }
        sim.step();
    }
    if (!out.contains("END"))
        out += QString::asprintf("STOPPED pc=%08x running=%d ipsr=%u\n",
                                 r.getRegister(ARMRegisters::r15), int(sim.m_running),
                                 r.getRegister(ARMRegisters::cpsr) & 0x1FF)
                   .toLatin1();
    return out;
}


// Builds a program of the test data for the lm3s6965evb board, runs it on the simulator and
// under qemu with the gdb script, and returns both accounts.
void compareWithQemu(const QStringList &sources, const QString &script,
                     const QList<const char *> &handlers, unsigned resultWords, QByteArray &ours,
                     QByteArray &theirs, long maxSteps = 2000000, const QStringList &extraFlags = {},
                     const std::function<void(const QByteArray &, const std::map<QByteArray, unsigned> &)>
                         &alsoRun = {})
{
    QTemporaryDir dir;
    const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    const QString data = QStringLiteral(DRAVO_TEST_DATA "/");
    QString error;
    QStringList args = {"-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-specs=nano.specs",
                        "-specs=nosys.specs", "-nostartfiles", "-T", data + "cortexm/link.ld",
                        "-o", elf};
    args << extraFlags;
    for (const QString &source : sources)
        args << data + source;
    ASSERT_TRUE(run("arm-none-eabi-gcc", args, nullptr, error)) << error.toStdString();
    ASSERT_TRUE(run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, nullptr, error))
        << error.toStdString();
    QByteArray nm;
    ASSERT_TRUE(run("arm-none-eabi-nm", {elf}, &nm, error)) << error.toStdString();
    std::map<QByteArray, unsigned> symbols;
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();
    ours = simulate(image, symbols, handlers, resultWords, maxSteps);
    if (alsoRun)
        alsoRun(image, symbols);

    QByteArray gdbOut;
    // -icount: qemu's clock (and so SysTick) follows the instructions run, not the host's time,
    // which a loaded machine stretches between two reads of the counter.
    ASSERT_TRUE(run("gdb-multiarch",
                    {"-q", "-batch", "-nx", "-ex", "set remotetimeout 60", "-ex",
                     dravo::test::qemuRemoteTarget("-M lm3s6965evb -icount shift=0 -kernel " + elf
                                                   + " -S -gdb stdio -nographic -monitor none -serial none"),
                     "-x", data + script, elf},
                    &gdbOut, error, 120000))
        << error.toStdString();
    for (const QByteArray &line : gdbOut.split('\n'))
        if (line.startsWith("ENTRY") || line.startsWith("frame") || line.startsWith("shcsr")
            || line.startsWith("END"))
            theirs += line + "\n";
    ASSERT_TRUE(theirs.contains("END")) << gdbOut.constData();
}

} // namespace

// A fault escalated to HardFault whose frame cannot be stacked: the derived BusFault (STKERR)
// is that HardFault's, whose handler runs on the frame address; no lockup.
TEST(CortexMQemu, StackingFaultOnHardFaultEntry)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QByteArray ours, theirs;
    compareWithQemu({"cortexm/stacking.S"}, "cortexm/stacking.gdb", {"HardFault_Handler"}, 3, ours, theirs, 1000,
                    {}, [&](const QByteArray &image, const std::map<QByteArray, unsigned> &symbols) {
                        ours = simulate(image, symbols, {"HardFault_Handler"}, 3, 1000, {0x1FFFF000u, 0x20000000u});
                    });
    // gdb cannot read the frame: it is no memory.
    QByteArray compared;
    for (const QByteArray &line : ours.split('\n'))
        if (!line.isEmpty() && !line.startsWith("frame"))
            compared += line + "\n";
    EXPECT_TRUE(theirs.contains("END 00011000 40000000 1fffffe0")) << theirs.constData();
    EXPECT_EQ(compared.toStdString(), theirs.toStdString());
}

TEST(CortexMQemu, ExceptionEntriesAndResultMatchQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QByteArray ours, theirs;
    compareWithQemu({"cortexm/program.c"}, "cortexm/exceptions.gdb",
                    {"SVC_Handler", "PendSV_Handler", "SysTick_Handler", "UsageFault_Handler",
                     "HardFault_Handler"},
                    24, ours, theirs);
    EXPECT_EQ(theirs.count("ENTRY"), 8);
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}

// ICSR's set/clear bits and VECTACTIVE, CFSR/HFSR write-one-to-clear and FORCED, SysTick,
// SVC escalation, BASEPRI_MAX, the aligned frame, APSR without GE bits, NVIC priority order
// and the exclusive monitor, observed by the program itself.
TEST(CortexMQemu, SystemControlSpaceMatchesQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QByteArray ours, theirs;
    compareWithQemu({"cortexm/system.c"}, "cortexm/system.gdb", {}, 48, ours, theirs, 50000000);
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}

// A preemptive kernel of our own (tasks, a queue, a mutex held across a delay, a software timer,
// delays; SysTick, PendSV, SVC, PSP and BASEPRI) runs unmodified to the same results.
TEST(CortexMQemu, RtosKernelRunsAsOnQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QByteArray ours, theirs;
    compareWithQemu({"rtos/app.c", "rtos/kernel.c", "rtos/port_cm3.c"}, "rtos/rtos.gdb", {}, 16,
                    ours, theirs, 50000000);
    // The sum of the squares 1..50, 50 items, 70 increments, 8 timer expiries, an empty queue,
    // a free mutex, ticks counted.
    EXPECT_TRUE(ours.startsWith("END 0000a7ad 00000032 00000046 00000008 00000000 00000001 "
                                "00000001"))
        << ours.constData();
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
}

// Table branches as -O2 dispatches dense switches (TBB and TBH through PC-relative tables, signed
// and out-of-range indices) and hand-written ones (inside IT blocks whose condition passes and
// fails, register bases, indices below and past the table) reach the same cases.
TEST(CortexMQemu, TableBranchesMatchQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    QByteArray ours, theirs;
    // Also as a debugger leaves the core: its status register written with the Thumb bit
    // clear (a Cortex-M executes Thumb all the same), and through the run loop that targets use
    // rather than single steps.
    std::vector<std::pair<std::string, QByteArray>> variants;
    const auto alsoRun = [&](const QByteArray &image, const std::map<QByteArray, unsigned> &symbols) {
        for (const bool stateBitCleared : {false, true})
            for (const bool runLoop : {false, true}) {
                if (!stateBitCleared && !runLoop)
                    continue; // the plain account
                ARMSimulatorRAM ram;
                ram.load(0, image.constData(), std::size_t(image.size()));
                SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
                sim.reset();
                sim.m_running = true;
                ARMRegisters &r = sim.registers();
                if (stateBitCleared)
                    sim.setRegister(16, r.getRegister(ARMRegisters::cpsr) & ~(1u << 24), true);
                const unsigned finished = symbols.at("finished") & ~1u;
                for (long steps = 0; steps < 2000000 && sim.m_running
                                     && (sim.m_thumb32Pending || r.getRegister(ARMRegisters::r15) != finished);) {
                    if (runLoop) {
                        sim.runSteps(1000);
                        steps += 1000;
                    } else {
                        sim.step();
                        ++steps;
                    }
                }
                QByteArray out = "END";
                for (unsigned i = 0; i < 48; ++i)
                    out += " " + QByteArray::number(ram.read(symbols.at("result") + 4 * i, 4), 16)
                                     .rightJustified(8, '0');
                variants.emplace_back(std::string(stateBitCleared ? "state bit cleared, " : "")
                                          + (runLoop ? "run loop" : "steps"),
                                      out + "\n");
            }
    };
    compareWithQemu({"cortexm/switches.c", "cortexm/switches_tables.S"}, "cortexm/system.gdb", {},
                    48, ours, theirs, 2000000, {"-O2"}, alsoRun);
    EXPECT_EQ(ours.toStdString(), theirs.toStdString());
    for (const auto &[name, account] : variants)
        EXPECT_EQ(account.toStdString(), theirs.toStdString()) << name;
}
