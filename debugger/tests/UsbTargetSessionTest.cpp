// A debugging session on the USB DravoConnect target, through an emulated Pro adapter on the
// emulated libusb (the remote protocol down to an emulated ARM7TDMI at pin level), against the
// same session on the simulator target: the stepping program built by arm-none-eabi-gcc is
// downloaded, run to the first line of main, stepped through calls, returns, loops and a
// recursion, and at every stop the pc, function and line, the locals, arguments and globals of
// the stopped frame, and at the end every register and the program's RAM must agree.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "arm/target/tests/UsbAdapterRig.h"
#include "debugger/TextVariableView.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/SessionSupport.h"

#include <gtest/gtest.h>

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

// Every register 0, Supervisor mode with interrupts off: the same start on both targets.
void clearRegisters(ARMTargetInterface &target)
{
    ARMRegisters &r = *target.registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setRegister(ARMRegisters::Register(i), 0);
    r.setRegister(ARMRegisters::cpsr, 0xD3);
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
std::vector<StopView> runSession(ARMTargetInterface &target, const QString &elf, int pollLimit)
{
    std::vector<StopView> views;
    ElfFile file(true, false);
    file.load(Path(elf));
    for (const ElfProgram *program : file.programs)
        if (program->header->p_type == 1 /* PT_LOAD */ && program->header->p_filesz)
            target.downloadBytes(program->header->p_paddr, program->header->p_filesz, program->data);
    clearRegisters(target);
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

    // The simulator's session.
    SimSession sim(simCore("ARM7TDMI"));
    sim.connect();
    sim.target->reset(true, false);
    const std::vector<StopView> reference = runSession(*sim.target, elf, 100);
    ASSERT_EQ(reference.size(), size_t(commands().size()) + 1);
    const FinalState simulated = finalState(*sim.target, dataStart, dataEnd);
    sim.target->disconnect();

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
        const std::vector<StopView> ours = runSession(usb, elf, 20000);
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
