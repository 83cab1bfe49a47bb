// Debugging sessions on the USB adapter targets against the same session on the simulator
// target: the USB DravoConnect target through an emulated Pro adapter on the emulated libusb
// (the remote protocol down to an emulated ARM7TDMI at pin level), and the generic FT2232
// target through the emulated MPSSE chip over SWD to the emulated DAP of a Cortex-M3. The
// stepping program built by arm-none-eabi-gcc is downloaded, run to the first line of main,
// stepped through calls, returns, loops and a recursion, and at every stop the pc, function
// and line, the locals, arguments and globals of the stopped frame, and at the end every
// register and the program's RAM must agree. And the preemptive kernel program, built by the
// build engine, debugged in a task through the generic FT2232 target against gdb on qemu.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "arm/target/FT2232AdapterTargets.h"
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "arm/target/tests/UsbAdapterRig.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/MpsseEngine.h"
#include "debugger/TextVariableView.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace session;

namespace {

const QString steppingSource = QStringLiteral(DRAVO_TEST_DATA "/session/stepping.c");

QStringList commands()
{
    return QStringLiteral("step step next step finish next stepi stepi nexti step "
                          "step step next step finish next stepi stepi nexti step "
                          "step next step next step step step next next step")
        .split(QLatin1Char(' '));
}

// What a stop shows: where it is and the variables of the stopped frame.
struct StopView {
    unsigned pc = 0;
    QString function;
    int line = 0;
    QString locals, arguments, globals;
};

QString variables(ARMDebugger &debugger, int which)
{
    TextVariableView view(10, 100, false, true, true, false, "%g", true, false, true);
    Frame *f = debugger.getFrame(0);
    if (which == 0)
        debugger.getLocalVariables(f, &view);
    else if (which == 1)
        debugger.getParameters(f, &view);
    else
        debugger.getGlobalVariables(f, &view);
    return view.text;
}

StopView viewOf(ARMDebugger &debugger)
{
    StopView v;
    const std::vector<FrameRecord> frames = framesOf(debugger);
    if (frames.empty()) {
        ADD_FAILURE() << "no frames";
        return v;
    }
    v.pc = frames[0].pc;
    v.function = frames[0].function;
    v.line = frames[0].line;
    v.locals = variables(debugger, 0);
    v.arguments = variables(debugger, 1);
    v.globals = variables(debugger, 2);
    return v;
}

// Every register 0 and the status register given (Supervisor mode with interrupts off, or
// the Thumb bit of a Cortex-M): the same start on both targets.
void clearRegisters(ARMTargetInterface &target, unsigned status)
{
    ARMRegisters &r = *target.registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setRegister(ARMRegisters::Register(i), 0);
    r.setRegister(ARMRegisters::cpsr, status);
}

bool wait(ARMDebugger &debugger, bool stopped, int limit)
{
    for (int polls = 0; !stopped && polls < limit; ++polls)
        stopped = debugger.isStopped();
    return stopped;
}

bool run(ARMDebugger &debugger, const QString &command, int limit)
{
    if (command == QLatin1String("step"))
        debugger.stepinto(false);
    else if (command == QLatin1String("next"))
        debugger.stepover(false);
    else if (command == QLatin1String("stepi"))
        debugger.stepinto(true);
    else if (command == QLatin1String("nexti"))
        debugger.stepover(true);
    else if (command == QLatin1String("finish") && debugger.numcalls() > 1)
        debugger.stepout(debugger.getFrame(1));
    else
        ADD_FAILURE() << "cannot run " << command.toStdString();
    return wait(debugger, false, limit);
}

// The session on a connected, stopped target: download, breakpoint at main's first line,
// start, the commands; the view at each stop.
std::vector<StopView> runSession(ARMTargetInterface &target, const QString &elf, int pollLimit, unsigned status)
{
    std::vector<StopView> views;
    ElfFile file(true, false);
    file.load(Path(elf));
    for (const ElfProgram *program : file.programs)
        if (program->header->p_type == 1 /* PT_LOAD */ && program->header->p_filesz)
            target.downloadBytes(program->header->p_paddr, program->header->p_filesz, program->data);
    clearRegisters(target, status);
    target.debugBegin();
    RecordingDebuggerHelper helper;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    debugger.loadSymbols(Path(elf), 0);
    const int first = lineOf("stepping.c", "main-start");
    EXPECT_NE(debugger.setBreakpoint(QString(), Path(steppingSource), first, 0, false, false, "Stop", QString()),
              nullptr);
    if (!wait(debugger, debugger.start(QString(), false), pollLimit)) {
        ADD_FAILURE() << "did not reach main";
        return views;
    }
    views.push_back(viewOf(debugger));
    for (const QString &command : commands()) {
        if (!run(debugger, command, pollLimit)) {
            ADD_FAILURE() << "did not stop after " << command.toStdString();
            break;
        }
        views.push_back(viewOf(debugger));
    }
    debugger.setTargetInterface(nullptr);
    target.debugEnd();
    return views;
}

struct FinalState {
    std::vector<unsigned> registers;
    QByteArray ram;
};

// The registers of every mode and the RAM the program's data lies in.
FinalState finalState(ARMTargetInterface &target, unsigned ramStart, unsigned ramEnd)
{
    FinalState s;
    ARMRegisters &r = *target.registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        s.registers.push_back(unsigned(r.getRegister(ARMRegisters::Register(i))));
    s.ram.resize(int(ramEnd - ramStart));
    target.peekBytes(ramStart, ramEnd - ramStart, reinterpret_cast<unsigned char *>(s.ram.data()));
    return s;
}

// The generic FT2232 (an FT2232H, product id 0x6010) attached on the fake bus, over SWD to the
// emulated Cortex-M3's DAP, and its target interface with a project's settings for that core.
// dynamicBreakpoints: software breakpoints planted in RAM and read-only memory as needed.
struct Ft2232ToCortexM3
{
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    MpsseEngine chip{&swj, 512};
    ARMProject project;
    RecordingHost host;
    GenericFT2232TargetInterface ft{&host};

    Ft2232ToCortexM3(const char *serial, int instructionsPerClock, bool dynamicBreakpoints)
    {
        system.m_instructionsPerClock = instructionsPerClock;
        FakeUsbDevice d;
        d.vendorId = 0x0403;
        d.productId = 0x6010;
        d.bcdDevice = 0x0700;
        d.serial = serial;
        d.interfaces = {{{0x81, 512}, {0x02, 512}}, {{0x83, 512}, {0x04, 512}}};
        d.function = &chip;
        FakeUsb::attach(d);
        project.set("arm_architecture", QStringLiteral("v7M"));
        project.set("arm_core_type", QStringLiteral("Cortex-M3"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ADIv5"));
        project.set("arm_target_interface_type", QStringLiteral("SWD"));
        if (dynamicBreakpoints) {
            project.set("arm_target_read_write_software_breakpoints", QStringLiteral("Dynamic"));
            project.set("arm_target_read_only_software_breakpoints", QStringLiteral("Dynamic"));
        }
        ft.syncSettingsWithProject(project.project(), "Debug");
    }
};

} // namespace

TEST(UsbTargetSession, SteppingThroughAnEmulatedProAgreesWithTheSimulator)
{
    RegisterModel model(true);
    const QString elf = program("stepping-arm7");
    ASSERT_FALSE(elf.isEmpty());
    ElfFile file(true, false);
    file.load(Path(elf));
    const unsigned dataStart = file.findSymbol("results")->value() & ~0xFFFu;
    const unsigned dataEnd = file.findSymbol("_ebss")->value();
    ASSERT_LT(dataStart, dataEnd);

    // One project world at a time: the simulator's session ends before the adapter's begins.
    std::vector<StopView> reference;
    FinalState simulated;
    {
        SimSession sim(simCore("ARM7TDMI"));
        sim.connect();
        sim.target->reset(true, false);
        reference = runSession(*sim.target, elf, 100, 0xD3);
        simulated = finalState(*sim.target, dataStart, dataEnd);
        sim.target->disconnect();
    }
    ASSERT_EQ(reference.size(), size_t(commands().size()) + 1);

    // The same session through the emulated Pro.
    FakeUsb::clear();
    {
        usbrig::Adapter pro(ARMUSBDravoConnectTargetInterface::Pro, "PRO-E2E");
        usbrig::g_tckChain = &pro.chain;
        ARMProject project;
        project.set("arm_architecture", QStringLiteral("v4T"));
        project.set("arm_core_type", QStringLiteral("ARM7TDMI"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ARM7TDI"));
        project.set("arm_target_read_write_software_breakpoints", QStringLiteral("Dynamic"));
        RecordingHost host;
        ARMUSBDravoConnectTargetInterface usb(&host);
        usb.syncSettingsWithProject(project.project(), "Debug");
        ASSERT_TRUE(usb.connect(QStringLiteral("PRO-E2E"), true));
        EXPECT_EQ(usb.modelInformationProperty()->toString(), QStringLiteral("DravoConnect Pro"));
        EXPECT_EQ(usb.targetVoltageProperty()->toString(), QStringLiteral("3.300 V"));
        usb.stop();
        ASSERT_TRUE(usb.isStopped());
        const std::vector<StopView> ours = runSession(usb, elf, 20000, 0xD3);
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t n = 0; n < ours.size(); ++n) {
            SCOPED_TRACE(QStringLiteral("stop %1 (%2)").arg(n).arg(n ? commands()[int(n) - 1] : "start").toStdString());
            EXPECT_EQ(ours[n].pc, reference[n].pc);
            EXPECT_EQ(ours[n].function, reference[n].function);
            EXPECT_EQ(ours[n].line, reference[n].line);
            EXPECT_EQ(ours[n].locals, reference[n].locals);
            EXPECT_EQ(ours[n].arguments, reference[n].arguments);
            EXPECT_EQ(ours[n].globals, reference[n].globals);
        }
        const FinalState hardware = finalState(usb, dataStart, dataEnd);
        EXPECT_EQ(hardware.registers, simulated.registers);
        EXPECT_EQ(hardware.ram, simulated.ram);
        EXPECT_TRUE(pro.remote.m_unknown.empty());
        EXPECT_TRUE(pro.core.m_faults.empty());
        usb.disconnect();
        usbrig::g_tckChain = nullptr;
    }
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

TEST(UsbTargetSession, SteppingThroughAGenericFt2232AgreesWithTheSimulator)
{
    RegisterModel model(false);
    const QString elf = program("stepping-cm3");
    ASSERT_FALSE(elf.isEmpty());
    ElfFile file(true, false);
    file.load(Path(elf));
    const unsigned dataStart = file.findSymbol("_data_start")->value();
    const unsigned dataEnd = file.findSymbol("_bss_end")->value();
    ASSERT_LT(dataStart, dataEnd);
    constexpr unsigned thumb = 0x01000000;

    // One project world at a time: the simulator's session ends before the adapter's begins.
    std::vector<StopView> reference;
    FinalState simulated;
    {
        SimSession sim(simCore("CortexM3"));
        sim.connect();
        sim.target->reset(true, false);
        reference = runSession(*sim.target, elf, 100, thumb);
        simulated = finalState(*sim.target, dataStart, dataEnd);
        sim.target->disconnect();
    }
    ASSERT_EQ(reference.size(), size_t(commands().size()) + 1);

    // "generic_ft2232": an FT2232H with product id 0x6010, SWD to the Cortex-M3's DAP.
    FakeUsb::clear();
    {
        Ft2232ToCortexM3 rig("FT-E2E", 4, true);
        MpsseEngine &chip = rig.chip;
        RecordingHost &host = rig.host;
        GenericFT2232TargetInterface &ft = rig.ft;
        ASSERT_TRUE(ft.connect(QString(), true)) << host.lines.join('\n').toStdString();
        EXPECT_TRUE(host.lines.contains(QStringLiteral("message Cortex-M3 r2p0")));
        EXPECT_EQ(ft.property("connectedSerialNumber")->toString(), QStringLiteral("FT-E2E"));
        ft.stop();
        ASSERT_TRUE(ft.isStopped());
        const std::vector<StopView> ours = runSession(ft, elf, 20000, thumb);
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t n = 0; n < ours.size(); ++n) {
            SCOPED_TRACE(QStringLiteral("stop %1 (%2)").arg(n).arg(n ? commands()[int(n) - 1] : "start").toStdString());
            EXPECT_EQ(ours[n].pc, reference[n].pc);
            EXPECT_EQ(ours[n].function, reference[n].function);
            EXPECT_EQ(ours[n].line, reference[n].line);
            EXPECT_EQ(ours[n].locals, reference[n].locals);
            EXPECT_EQ(ours[n].arguments, reference[n].arguments);
            EXPECT_EQ(ours[n].globals, reference[n].globals);
        }
        const FinalState hardware = finalState(ft, dataStart, dataEnd);
        for (unsigned r = 0; r <= ARMRegisters::cfbp; ++r)
            EXPECT_EQ(hardware.registers[r], simulated.registers[r]) << "register " << r;
        EXPECT_EQ(hardware.ram, simulated.ram);
        EXPECT_TRUE(chip.m_unknown.empty());
        ft.disconnect();
    }
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

// Over the generic FT2232 to the emulated Cortex-M3: the core halts at a breakpoint in square
// while the program runs, and the breakpoint is taken out before the debugger's poll sees the
// halt (a row deleted, a condition typed again, while the program runs). The debugger's poll
// then finds the core halted at no breakpoint: the program goes on, and stops at the next
// breakpoint (the line before long_loop), not in square.
TEST(UsbTargetSession, AHaltAtABreakpointTakenOutBeforeThePollSawItGoesOn)
{
    RegisterModel model(false);
    const QString elf = program("stepping-cm3");
    ASSERT_FALSE(elf.isEmpty());
    FakeUsb::clear();
    {
        Ft2232ToCortexM3 rig("FT-RACE", 4, true);
        RecordingHost &host = rig.host;
        GenericFT2232TargetInterface &ft = rig.ft;
        ASSERT_TRUE(ft.connect(QString(), true)) << host.lines.join('\n').toStdString();
        ft.stop();
        ElfFile file(true, false);
        file.load(Path(elf));
        for (const ElfProgram *segment : file.programs)
            if (segment->header->p_type == 1 /* PT_LOAD */ && segment->header->p_filesz)
                ft.downloadBytes(segment->header->p_paddr, segment->header->p_filesz, segment->data);
        clearRegisters(ft, 0x01000000);
        ft.debugBegin();
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&ft);
        debugger.loadSymbols(Path(elf), 0);
        const auto breakAt = [&](const char *mark) {
            return debugger.setBreakpoint(QString(), Path(steppingSource), lineOf("stepping.c", mark), 0, false, false,
                                          "Stop", QString());
        };
        DebuggerBreakpoint *start = breakAt("main-start");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(wait(debugger, debugger.start(QString(), false), 20000));
        debugger.clearBreakpoint(start);
        DebuggerBreakpoint *square = breakAt("square-body");
        ASSERT_NE(square, nullptr);
        ASSERT_NE(breakAt("main-long-loop"), nullptr);
        debugger.go();
        // The target sees the halt (its poll), but the debugger's poll comes after the
        // breakpoint went.
        bool halt = false, ready = false;
        for (int polls = 0; !halt && polls < 20000; ++polls)
            ft.poll(halt, ready);
        ASSERT_TRUE(halt) << "the core never reached square";
        debugger.clearBreakpoint(square);
        ASSERT_TRUE(wait(debugger, false, 20000));
        const StopView stop = viewOf(debugger);
        EXPECT_EQ(stop.line, lineOf("stepping.c", "main-long-loop")) << stop.function.toStdString();
        debugger.setTargetInterface(nullptr);
        ft.debugEnd();
        ft.disconnect();
    }
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}

// "generic_ft2232" (an FT2232H with product id 0x6010) over SWD to the emulated DAP of a
// Cortex-M3: the kernel program as dravobuild builds its project is downloaded, stops at a line
// breakpoint in the consumer task, steps over a line, and a write watchpoint on the queue's
// count (a DWT comparator) stops where gdb's watch on qemu stops, with the count gdb shows.
TEST(UsbTargetSession, AKernelTaskThroughAGenericFt2232BreaksStepsAndWatchesAsGdb)
{
    RegisterModel model(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elf = buildRtosProject(dir);
    ASSERT_FALSE(elf.isEmpty());
    const QString app = dir.filePath("app.c");
    const int line = lineIn(app, QStringLiteral("sum += v;"));
    ASSERT_GT(line, 0);
    const std::vector<StopRecord> gdb =
        recordWithGdb(elf, cortexM3Board(), {QStringLiteral("break app.c:%1").arg(line)}, 1,
                      {"next", "watch queue.count", "continue", "print queue.count", "print (unsigned)&queue.count"});
    ASSERT_EQ(gdb.size(), 3u);
    ASSERT_EQ(gdb[2].values.size(), 2);
    ASSERT_FALSE(gdb[2].frames.empty());
    EXPECT_EQ(gdb[2].frames.front().file, QStringLiteral("kernel.c")) << "the queue's code writes the count";
    const unsigned count = gdb[2].values[1].toUInt();
    ASSERT_NE(count, 0u) << gdb[2].values[1].toStdString();

    FakeUsb::clear();
    {
        Ft2232ToCortexM3 rig("FT-RTOS", 32, false);
        CortexMSystem &system = rig.system;
        MpsseEngine &chip = rig.chip;
        RecordingHost &host = rig.host;
        GenericFT2232TargetInterface &ft = rig.ft;
        ASSERT_TRUE(ft.connect(QString(), true)) << host.lines.join('\n').toStdString();
        EXPECT_TRUE(host.lines.contains(QStringLiteral("message Cortex-M3 r2p0")));
        ft.stop();
        ASSERT_TRUE(ft.isStopped());

        ElfFile file(true, false);
        file.load(Path(elf));
        for (const ElfProgram *program : file.programs)
            if (program->header->p_type == 1 /* PT_LOAD */ && program->header->p_filesz)
                ft.downloadBytes(program->header->p_paddr, program->header->p_filesz, program->data);
        clearRegisters(ft, 0x01000000);
        ft.debugBegin();
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&ft);
        debugger.loadSymbols(Path(elf), 0);
        const auto where = [](const FrameRecord &f) {
            return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
        };

        DebuggerBreakpoint *inTask =
            debugger.setBreakpoint(QString(), Path(app), line, 0, false, false, "Stop", QString());
        ASSERT_NE(inTask, nullptr);
        ASSERT_TRUE(wait(debugger, debugger.start(QString(), false), 20000)) << "did not reach the task";
        std::vector<FrameRecord> frames = framesOf(debugger);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(where(frames.front()), where(gdb[0].frames.front()));
        EXPECT_EQ(frames.front().function, QStringLiteral("consumer"));
        EXPECT_EQ(debugger.lastMatchedBreakpoints(), std::set<DebuggerBreakpoint *>{inTask});

        ASSERT_TRUE(run(debugger, "next", 20000));
        frames = framesOf(debugger);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(where(frames.front()), where(gdb[1].frames.front()));

        ExpressionContext here;
        here.frame = debugger.getFrame(0);
        DebuggerBreakpoint *watch =
            debugger.setBreakpoint(here, QStringLiteral("queue.count"), QStringLiteral("Write"), 0, false, false,
                                   "Stop", QString());
        ASSERT_NE(watch, nullptr);
        debugger.go();
        ASSERT_TRUE(wait(debugger, false, 20000)) << "the watchpoint did not fire";
        EXPECT_EQ(ft.registers2()->getPC(), gdb[2].pc);
        frames = framesOf(debugger);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(where(frames.front()), where(gdb[2].frames.front()));
        EXPECT_EQ(debugger.lastMatchedBreakpoints(), std::set<DebuggerBreakpoint *>{watch});
        EXPECT_EQ(QString::number(ft.peekUint32(count)), gdb[2].values[0]);
        EXPECT_EQ(system.registers().getRegister(ARMRegisters::r15), gdb[2].pc) << "the core itself stopped there";

        debugger.setTargetInterface(nullptr);
        ft.debugEnd();
        EXPECT_TRUE(chip.m_unknown.empty());
        ft.disconnect();
    }
    EXPECT_EQ(FakeUsb::openHandles(), 0);
    FakeUsb::clear();
}
