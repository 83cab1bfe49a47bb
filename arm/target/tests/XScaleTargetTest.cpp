// The XScale debug interface over the debug agent against the emulated XScale core, whose
// simulator runs a debug handler assembled by the build from tests/emulated/xscale: the handler
// file's layout (load address, vector lines, version), memory and debug-register commands with
// the board's RAM as the judge, stop, vector traps and stop reasons, a program built with
// arm-none-eabi-gcc stopped at hardware breakpoints and at software ones (BKPT instructions), stepped, read and resumed to the end in the
// same states as on the simulator target, and the same over the USB adapter target that the
// program's target kinds make for the "XScale" debug interface.
#include "ARMTargetTestSupport.h"
#include "SimulatorTargetSupport.h"
#include "arm/isa/StepSimulator.h"
#include "UsbAdapterRig.h"

#include "arm/target/ARMTargetKinds.h"
#include "arm/target/ARMUSBDravoConnectTargetInterface.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "arm/target/BrevaneARMXScaleDebugInterface.h"
#include "tests/common/TestUtil.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/XScaleCore.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace dravo::test;

namespace {

const QString kHandler = QStringLiteral(DRAVO_XSCALE_HANDLER);

QByteArray handlerBytes()
{
    QFile file(kHandler);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The board: RAM behind the core, the TAP chain with the reset line, the bit-bang probe.
struct XScaleRig {
    explicit XScaleRig(int irLength) : core(irLength, &ram), chain({&core}, &core), probe(&chain) {}
    ARMSimulatorRAM ram;
    XScaleCore core;
    XScaleChain chain;
    BitBangProbe probe;
};

// An agent-driven probe target whose agent drives the rig's pins; the debug interface is the one
// the agent targets make for the project's type.
class XScaleProbeTarget : public BrevaneARMTargetInterface
{
public:
    XScaleProbeTarget(TargetInterfaceHelperFunctions *host, XScaleRig *rig)
        : BrevaneARMTargetInterface("Emulated XScale", host)
    {
        rig->probe.install(&agent);
    }
    ~XScaleProbeTarget() override
    {
        if (isConnected())
            disconnect();
    }
    void connectDebugInterface(const QString &connection, bool identify) override
    {
        _armd_params_t p{};
        getArmdParams(&p);
        agent.setParams(&agent, &p);
        BrevaneARMTargetInterface::connectDebugInterface(connection, identify);
    }
    BrevaneARMXScaleDebugInterface *xscale()
    {
        return dynamic_cast<BrevaneARMXScaleDebugInterface *>(getDebugInterface());
    }
};

void configure(ARMProject &project, const char *type)
{
    project.set("arm_architecture", QStringLiteral("v5TE"));
    project.set("arm_core_type", QStringLiteral("XScale"));
    project.set("arm_target_debug_interface_type", QLatin1String(type));
    project.set("arm_target_debug_handler_file_path", kHandler);
}

struct XScaleSession {
    explicit XScaleSession(int irLength = 5, const char *type = "XScale")
        : rig(irLength), target(std::make_unique<XScaleProbeTarget>(&host, &rig))
    {
        configure(project, type);
    }
    ~XScaleSession()
    {
        if (target->isConnected())
            target->disconnect();
    }
    // Connects, identifies and resets: the core halted in the handler.
    void connect()
    {
        target->syncSettingsWithProject(project.project(), "Debug");
        ASSERT_TRUE(target->connect(QString(), true));
        ASSERT_NE(target->xscale(), nullptr);
        target->xscale()->reset_delay = 0;
        target->xscale()->post_reset_delay = 0;
        target->reset(true, false);
    }
    BrevaneARMXScaleDebugInterface &xs() { return *target->xscale(); }
    ARMRegisters &registers() { return *target->registers2(); }
    bool waitForStop(int maxPolls = 200000)
    {
        for (int i = 0; i < maxPolls; ++i) {
            bool stopped = false, ready = false;
            target->poll(stopped, ready);
            if (stopped)
                return true;
        }
        return false;
    }

    XScaleRig rig;
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<XScaleProbeTarget> target;
};

std::string faultsOf(const XScaleCore &core)
{
    std::string all;
    for (const std::string &f : core.m_faults)
        all += f + "\n";
    return all;
}

} // namespace

// The reset loads the handler file's code and both vector lines into the mini instruction cache
// and leaves the core in the handler; both instruction-register lengths.
TEST(XScaleTarget, ResetLoadsTheHandlerAndTheVectorLines)
{
    const QByteArray file = handlerBytes();
    ASSERT_GT(file.size(), 64) << "the build did not make " << kHandler.toStdString();
    for (const auto &[ir, type] : {std::pair{5, "XScale"}, std::pair{7, "XScale7BitIR"}}) {
        SCOPED_TRACE(type);
        XScaleSession s(ir, type);
        s.connect();
        EXPECT_EQ(s.target->deviceId().contains(QStringLiteral("29265013"), Qt::CaseInsensitive), true)
            << s.target->deviceId().toStdString();
        EXPECT_TRUE(s.rig.core.inDebugState());
        EXPECT_TRUE(s.target->isStopped());
        EXPECT_EQ(s.xs().handlerVersion, 2u);
        const unsigned codeLines = unsigned((file.size() + 31) / 32) - 2;
        EXPECT_EQ(s.rig.core.linesLoaded(), codeLines + 2);
        // The default load address 0xFEFFFC20: the code's first word there, branches at the vectors.
        std::uint32_t word = 0;
        ASSERT_TRUE(s.rig.core.cachedWord(0xFEFFFC20, word));
        std::uint32_t first = 0;
        std::memcpy(&first, file.constData() + 64, 4);
        EXPECT_EQ(word, first);
        ASSERT_TRUE(s.rig.core.cachedWord(0, word));
        EXPECT_EQ(word, 0xEABFFF06u);
        ASSERT_TRUE(s.rig.core.cachedWord(0xFFFF0000, word));
        EXPECT_EQ(word, 0xEAC03F06u);
        EXPECT_EQ(s.xs().lowVectorLine[0], 0xEABFFF06u);
        EXPECT_EQ(s.xs().highVectorLine[0], 0xEAC03F06u);
        for (unsigned k = 1; k < 8; ++k) {
            std::uint32_t t = 0;
            std::memcpy(&t, file.constData() + 4 * k, 4);
            ASSERT_TRUE(s.rig.core.cachedWord(4 * k, word));
            EXPECT_EQ(word, t) << k;
        }
        // Halt mode and trap reset from JTAG, the global enable from the handler's command 12,
        // entered by the reset.
        EXPECT_EQ(s.rig.core.dcsr() & 0xC001001Cu, 0xC0010000u);
        EXPECT_EQ(s.xs().getDebugRegister(ARMXScaleDebugInterface::DCSR), 0x80000000u);
        EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
    }
}

// The handler's memory commands of each width and any alignment, with the RAM as the judge, the
// CRC verification, the debug registers and the control register.
TEST(XScaleTarget, MemoryAndDebugRegisterCommands)
{
    XScaleSession s;
    s.connect();
    BrevaneARMXScaleDebugInterface &xs = s.xs();
    ARMSimulatorRAM &ram = s.rig.ram;

    struct Case {
        unsigned address, count;
    };
    const Case byteCases[] = {{0x2001, 5}, {0x2100, 1}, {0x2203, 9}, {0x2300, 64}};
    unsigned seed = 1;
    for (const Case &c : byteCases) {
        SCOPED_TRACE(c.address);
        std::vector<unsigned char> bytes(c.count), back(c.count);
        for (unsigned char &b : bytes)
            b = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u >> 8);
        xs.pokeBytes(c.address, c.count, bytes.data());
        for (unsigned i = 0; i < c.count; ++i)
            ASSERT_EQ(ram.readByte(c.address + i), bytes[i]) << i;
        EXPECT_EQ(ram.readByte(c.address + c.count), 0u) << "written past the end";
        xs.peekBytes(c.address, c.count, back.data());
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(xs.verifyBytes(c.address, c.count, bytes.data()));
        ram.writeByte(c.address + c.count - 1, static_cast<std::uint8_t>(bytes.back() ^ 0x40));
        EXPECT_FALSE(xs.verifyBytes(c.address, c.count, bytes.data()));
    }
    const unsigned short halves[] = {0x1234, 0xBEEF, 0x0F0F};
    xs.pokeMultUint16(0x3002, 3, halves);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(ram.read(0x3002 + 2 * i, 2), halves[i]);
    EXPECT_EQ(ram.read(0x3008, 2), 0u);
    unsigned short halvesBack[3] = {};
    xs.peekMultUint16(0x3002, 3, halvesBack);
    EXPECT_TRUE(std::equal(halves, halves + 3, halvesBack));
    std::vector<unsigned> words(40);
    for (unsigned i = 0; i < words.size(); ++i)
        words[i] = 0x01010101u * i ^ 0x80000001u;
    xs.pokeMultUint32(0x4000, unsigned(words.size()), words.data());
    for (unsigned i = 0; i < words.size(); ++i)
        ASSERT_EQ(ram.read(0x4000 + 4 * i, 4), words[i]) << i;
    std::vector<unsigned> wordsBack(words.size());
    xs.peekMultUint32(0x4000, unsigned(words.size()), wordsBack.data());
    EXPECT_EQ(wordsBack, words);
    EXPECT_EQ(xs.peekWord(0x4004), words[1]);
    // A count of 0 sends nothing and the handler stays in step.
    xs.pokeBytes(0x5000, 0, nullptr);
    xs.peekMultUint32(0x5000, 0, nullptr);
    EXPECT_TRUE(xs.verifyBytes(0x5000, 0, nullptr));

    // The debug registers reach the debug unit through commands 7 to 12.
    xs.setDebugRegister(ARMXScaleDebugInterface::IBCR1, 0x1235);
    xs.setDebugRegister(ARMXScaleDebugInterface::DBR0, 0x2000);
    xs.setDebugRegister(ARMXScaleDebugInterface::DBCON, 0x9);
    EXPECT_EQ(s.rig.core.debugRegister(1), 0x1235u);
    EXPECT_EQ(s.rig.core.debugRegister(2), 0x2000u);
    EXPECT_EQ(s.rig.core.debugRegister(4), 0x9u);
    EXPECT_EQ(xs.getDebugRegister(ARMXScaleDebugInterface::IBCR1), 0x1235u);
    s.rig.core.simulator().m_cp15[1][0] = 0x2078;
    EXPECT_EQ(xs.getControlRegister(), 0x2078u);
    EXPECT_TRUE(s.rig.core.inDebugState());
    EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
}

// Stop by external break, resume, vector traps with their stop reasons, and the stop timeout of
// a core whose handler is gone.
TEST(XScaleTarget, StopVectorTrapsAndStopReasons)
{
    XScaleSession s;
    s.connect();
    s.target->debugBegin();
    // At 0x1000: mov r0, #5; add r1, r0, #1; b . ; at 0x1100: swi 0x12; at 8 (the SWI vector,
    // served from the cached line's template through RAM): the table word at 0x28.
    const std::uint32_t program[] = {0xE3A00005, 0xE2801001, 0xEAFFFFFE};
    s.target->pokeBytes(0x1000, sizeof program, reinterpret_cast<const unsigned char *>(program));
    const std::uint32_t swi[] = {0xEF000012, 0xEAFFFFFE};
    s.target->pokeBytes(0x1100, sizeof swi, reinterpret_cast<const unsigned char *>(swi));
    ARMRegisters &r = s.registers();
    r.setRegister(ARMRegisters::cpsr, 0xD3);
    r.setPC(0x1000);
    s.target->go();
    EXPECT_FALSE(s.target->isStopped());
    EXPECT_FALSE(s.rig.core.inDebugState());
    s.target->stop();
    EXPECT_TRUE(s.rig.core.inDebugState());
    EXPECT_EQ(r.getPC(), 0x1008u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r0), 5u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r1), 6u);
    EXPECT_EQ(r.getRegister(ARMRegisters::cpsr) & 0x1F, 0x13u);
    EXPECT_EQ(s.xs().getStoppedReason(), ARMDebugInterface::StoppedOther);

    // A trapped SWI stops in front of the vector in Supervisor mode, the return address banked.
    s.target->setVectorCatch(1u << 2);
    r.setPC(0x1100);
    s.target->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(r.getPC(), 8u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r14_svc), 0x1104u);
    EXPECT_EQ(s.xs().getStoppedReason(), ARMDebugInterface::StoppedVectorCatch);
    EXPECT_EQ(s.xs().getVectorCaught(), 1u << 2);
    EXPECT_EQ(s.rig.core.dcsr() & (7u << 2), 5u << 2);

    // Register writes reach the core on resume and read back at the next stop.
    r.setRegister(ARMRegisters::r13_und, 0xA5A5A5A5);
    r.setRegister(ARMRegisters::spsr_irq, 0x600000D2);
    r.setRegister(ARMRegisters::r10_fiq, 0x10F10F10);
    r.setPC(0x1008);
    s.target->go();
    s.target->stop();
    EXPECT_EQ(r.getRegister(ARMRegisters::r13_und), 0xA5A5A5A5u);
    EXPECT_EQ(r.getRegister(ARMRegisters::spsr_irq), 0x600000D2u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r10_fiq), 0x10F10F10u);
    EXPECT_EQ(r.getPC(), 0x1008u);

    // A hardware breakpoint: a stop for the breakpoint, method of entry 1.
    ARMBreakpoint *b = s.target->addBreakpoint(0x1004, 4, 0, 0xFFFFFFFFu, 0,
                                               ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction,
                                               true);
    ASSERT_NE(b, nullptr);
    r.setPC(0x1000);
    s.target->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(r.getPC(), 0x1004u);
    EXPECT_EQ(s.rig.core.dcsr() & (7u << 2), 1u << 2);
    EXPECT_EQ(s.xs().getStoppedReason(), ARMDebugInterface::StoppedOther);
    s.target->removeBreakpoint(b);

    // A data breakpoint for writes stops after the store: a watchpoint stop.
    const std::uint32_t store[] = {0xE3A01A02, 0xE3A00042, 0xE5810000, 0xE1A00000, 0xEAFFFFFE};
    s.target->pokeBytes(0x1400, sizeof store, reinterpret_cast<const unsigned char *>(store));
    ARMBreakpoint *w = s.target->addBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakDataWrite, true);
    ASSERT_NE(w, nullptr);
    r.setPC(0x1400);
    s.target->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(r.getPC(), 0x140Cu);
    EXPECT_EQ(s.rig.ram.read(0x2000, 4), 0x42u);
    EXPECT_EQ(s.xs().getStoppedReason(), ARMDebugInterface::StoppedWatchpoint);
    s.target->removeBreakpoint(w);

    // The debug channel with a running program: it sends 0x12 over TX, then takes a word from RX.
    const std::uint32_t channel[] = {0xE3A00012, 0xEE1EFE10, 0x6AFFFFFD, 0xEE080E10,
                                     0xEE1EFE10, 0x5AFFFFFD, 0xEE191E10, 0xEAFFFFFE};
    s.target->pokeBytes(0x1300, sizeof channel, reinterpret_cast<const unsigned char *>(channel));
    r.setPC(0x1300);
    s.target->go();
    unsigned long word = 0;
    s.target->commReadWords(1, &word, 1000);
    EXPECT_EQ(word, 0x12u);
    const unsigned long reply = 0x77;
    s.target->commWriteWords(1, &reply, 1000, false);
    s.target->stop();
    EXPECT_EQ(r.getPC(), 0x131Cu);
    EXPECT_EQ(r.getRegister(ARMRegisters::r1), 0x77u);
    EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
}

namespace {

const SimCore kXScaleCore = {"XScale", "v5TE", "XScale", "xscale", false, nullptr, nullptr};

struct Stop {
    unsigned pc, r0, r1, lr;
    bool operator==(const Stop &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << QStringLiteral("pc=%1 r0=%2 r1=%3 lr=%4")
                     .arg(s.pc, 8, 16, QLatin1Char('0')).arg(s.r0, 8, 16, QLatin1Char('0'))
                     .arg(s.r1, 8, 16, QLatin1Char('0')).arg(s.lr, 8, 16, QLatin1Char('0'))
                     .toStdString();
}

Stop stopOf(ARMRegisters &r)
{
    using C = ARMRegisters::CurrentModeRegister;
    return {r.getPC(), r.getCurrentModeRegister(C(0)), r.getCurrentModeRegister(C(1)),
            r.getCurrentModeRegister(ARMRegisters::CurrentLR)};
}

struct RunRecord {
    std::vector<Stop> stops; // at each breakpoint, then after each of two steps there
    std::vector<unsigned> registers;
    std::vector<unsigned> result;
};

std::vector<unsigned> allRegisters(ARMRegisters &r)
{
    std::vector<unsigned> v;
    for (unsigned i = 0; i <= 16; ++i)
        v.push_back(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)));
    return v;
}

constexpr unsigned kFlags = ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction;

RunRecord runOnSimulator(const SimProgram &program)
{
    RunRecord run;
    SimSession session(kXScaleCore);
    session.connect();
    session.download(program);
    ARMSimulatorTargetInterface &t = *session.target;
    ARMRegisters &r = session.registers();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setRegister(ARMRegisters::Register(i), 0);
    r.setRegister(ARMRegisters::cpsr, 0xD3);
    t.debugBegin();
    t.addBreakpoint(program.symbol("fold"), 4, 0, 0xFFFFFFFFu, 0, kFlags, true);
    t.addBreakpoint(program.symbol("finished"), 4, 0, 0xFFFFFFFFu, 0, kFlags, true);
    for (int i = 0; i < 10 && t.gowait(20000); ++i) {
        run.stops.push_back(stopOf(r));
        if (r.getPC() == program.symbol("finished"))
            break;
        for (int k = 0; k < 2; ++k) {
            t.step();
            run.stops.push_back(stopOf(r));
        }
    }
    run.registers = allRegisters(r);
    for (unsigned i = 0; i < 8; ++i)
        run.result.push_back(session.word(program.symbol("result") + 4 * i));
    return run;
}

// The same run on a connected and reset XScale target: the image through the handler, the two
// instruction breakpoint registers at fold and finished, steps through the debug interface.
RunRecord runOnXScale(const SimProgram &program, ARMHardwareTargetInterface &t,
                      const std::function<bool()> &waitForStop, bool hardware = true)
{
    RunRecord run;
    t.downloadBytes(0, unsigned(program.image.size()), reinterpret_cast<const unsigned char *>(program.image.constData()));
    EXPECT_TRUE(t.verifyBytes(0, unsigned(program.image.size()),
                              reinterpret_cast<const unsigned char *>(program.image.constData())));
    ARMRegisters &r = *t.registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        r.setRegister(ARMRegisters::Register(i), 0);
    r.setRegister(ARMRegisters::cpsr, 0xD3);
    r.setPC(0);
    t.debugBegin();
    EXPECT_NE(t.addBreakpoint(program.symbol("fold"), hardware ? 4 : 1, 0, 0xFFFFFFFFu, 0, kFlags, hardware), nullptr);
    EXPECT_NE(t.addBreakpoint(program.symbol("finished"), hardware ? 4 : 1, 0, 0xFFFFFFFFu, 0, kFlags, hardware), nullptr);
    for (int i = 0; i < 10; ++i) {
        t.go();
        if (!waitForStop())
            break;
        run.stops.push_back(stopOf(r));
        if (r.getPC() == program.symbol("finished"))
            break;
        for (int k = 0; k < 2; ++k) {
            if (hardware) {
                t.getDebugInterface()->step();
            } else {
                // Off a breakpoint instruction as the debugger steps a hardware target: the
                // instruction under it runs on the host over the target's registers and memory.
                StepSimulator stepper(&t, t.registers2(), t.architecture(), t.coreType());
                EXPECT_TRUE(stepper.executeInstruction());
            }
            run.stops.push_back(stopOf(r));
        }
    }
    run.registers = allRegisters(r);
    for (unsigned i = 0; i < 8; ++i)
        run.result.push_back(unsigned(t.peekWord(program.symbol("result") + 4 * i)));
    return run;
}

} // namespace

TEST(XScaleTarget, AProgramStoppedSteppedAndResumedEndsAsOnTheSimulator)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, kXScaleCore, {"hwstops.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const RunRecord sim = runOnSimulator(program);
    // fold twice (two steps after each), then the exit trap.
    ASSERT_EQ(sim.stops.size(), 7u);

    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "hardware breakpoints" : "software breakpoints");
        XScaleSession s;
        s.connect();
        // Software breakpoints are BKPT instructions in memory: the core enters debug state
        // through them, and the program's code reads back unpatched at the end.
        unsigned bkptEntries = 0;
        const RunRecord ours = runOnXScale(program, *s.target, [&] {
            const bool stopped = s.waitForStop();
            if (stopped && ((s.rig.core.dcsr() >> 2) & 7) == 3)
                ++bkptEntries;
            return stopped;
        }, hardware);
        EXPECT_EQ(bkptEntries, hardware ? 0u : unsigned(sim.stops.size() / 3 + 1));
        if (!hardware) {
            s.target->debugEnd();
            std::vector<unsigned char> code(program.image.size());
            s.target->uploadBytes(0, unsigned(code.size()), code.data());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), int(code.size())), program.image);
        }
        EXPECT_EQ(ours.stops, sim.stops);
        EXPECT_EQ(ours.registers, sim.registers);
        EXPECT_EQ(ours.result, sim.result);
        EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
    }
}

// The "usb" target that the program's target kinds make, with an emulated Pro in front of the
// XScale core: the project's "XScale" debug interface type gives the XScale interface over the
// adapter's agent, and the same program ends as on the simulator.
TEST(XScaleTarget, TheUsbAdapterTargetDebugsAnXScaleCore)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, kXScaleCore, {"hwstops.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const RunRecord sim = runOnSimulator(program);

    FakeUsb::clear();
    {
        XScaleRig rig(5);
        _armd_t inner;
        std::memset(&inner, 0, sizeof inner);
        rig.probe.install(&inner);
        // RTCK follows TCK, which the firmware's agent drives for the Pro's adaptive clocking.
        inner.setTCK = usbrig::setTckLevel;
        usbrig::g_tckChain = &rig.chain;
        RemoteFirmware remote(&inner);
        remote.m_pro = true;
        RemoteFirmwareUsb function(&remote);
        FakeUsbDevice d;
        d.vendorId = ARMUSBDravoConnectTargetInterface::adapterVendorId;
        d.productId = std::uint16_t(ARMUSBDravoConnectTargetInterface::Pro);
        d.serial = "PRO-XS";
        d.function = &function;
        FakeUsb::attach(d);

        ARMProject project;
        configure(project, "XScale");
        RecordingHost host;
        std::unique_ptr<TargetInterface> made(createARMTargetInterface("ARMUSBDravoConnectTargetInterface", &host));
        auto *t = dynamic_cast<ARMUSBDravoConnectTargetInterface *>(made.get());
        ASSERT_NE(t, nullptr);
        t->syncSettingsWithProject(project.project(), "Debug");
        ASSERT_TRUE(t->connect(QStringLiteral("PRO-XS"), true));
        auto *xs = dynamic_cast<BrevaneARMXScaleDebugInterface *>(t->getDebugInterface());
        ASSERT_NE(xs, nullptr);
        xs->reset_delay = 0;
        xs->post_reset_delay = 0;
        t->reset(true, false);
        EXPECT_TRUE(rig.core.inDebugState());
        const RunRecord ours = runOnXScale(program, *t, [&] {
            for (int i = 0; i < 20000; ++i) {
                bool stopped = false, ready = false;
                t->poll(stopped, ready);
                if (stopped)
                    return true;
            }
            return false;
        });
        EXPECT_EQ(ours.stops, sim.stops);
        EXPECT_EQ(ours.registers, sim.registers);
        EXPECT_EQ(ours.result, sim.result);
        t->disconnect();
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        EXPECT_TRUE(rig.core.m_faults.empty()) << faultsOf(rig.core);
        usbrig::g_tckChain = nullptr;
    }
    FakeUsb::clear();
}

namespace {

// A copy of the built handler with words changed (byte offset, value), cut to size when given.
QString handlerVariant(const QTemporaryDir &dir, const char *name, std::vector<std::pair<int, std::uint32_t>> words,
                       int size = -1)
{
    QByteArray bytes = handlerBytes();
    if (size >= 0)
        bytes.resize(size);
    for (const auto &[offset, value] : words) {
        if (offset + 4 > bytes.size())
            bytes.resize(offset + 4, '\0');
        std::memcpy(bytes.data() + offset, &value, 4);
    }
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString resetFailure(XScaleSession &s)
{
    try {
        s.target->reset(true, false);
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// What a reset does with each kind of handler file and load address.
TEST(XScaleTarget, ResetWithEachHandlerFileAndLoadAddress)
{
    QTemporaryDir dir;
    const unsigned codeLines = unsigned((handlerBytes().size() + 31) / 32) - 2;
    ASSERT_GT(codeLines, 30u);
    struct Case {
        const char *name;
        QString file;
        const char *address;
        QString failure;
        unsigned linesLoaded; // code lines + vector lines
        unsigned version;
        bool highLine;
    };
    const std::vector<Case> cases = {
        {"missing", dir.filePath("none.bin"), "", "Cannot open file: " + dir.filePath("none.bin"), 0, 0, false},
        {"two lines", handlerVariant(dir, "short.bin", {}, 64), "", "XScale debug handler too small", 0, 0, false},
        {"out of range of 0", kHandler, "0x02000000", "Debug handler load address out of range", codeLines, 2,
         false},
        {"out of range of the high vectors", kHandler, "0x01FFF000", "Debug handler load address out of range",
         codeLines + 1, 2, false},
        {"no high vector line", handlerVariant(dir, "v0.bin", {{1056, 0x5A5A5A5A}}), "0x01FFF000", "",
         codeLines + 1, 0, false},
        {"version 1", handlerVariant(dir, "v1.bin", {{56, 1}, {60, 0}}), "", "", codeLines + 2, 1, true},
        {"not a number", kHandler, "high", "Debug handler load address \"high\" is not a number", 0, 0, false},
        {"a handler that never answers", handlerVariant(dir, "mute.bin", {{64, 0xEAFFFFFE}}, 96), "",
         "Debug monitor not responding", 3, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XScaleSession s;
        s.project.set("arm_target_debug_handler_file_path", c.file);
        s.project.set("arm_target_debug_handler_load_address", QLatin1String(c.address));
        s.target->syncSettingsWithProject(s.project.project(), "Debug");
        ASSERT_TRUE(s.target->connect(QString(), true));
        s.target->setStopTimeout(100);
        s.xs().reset_delay = 0;
        s.xs().post_reset_delay = 0;
        EXPECT_EQ(resetFailure(s), c.failure);
        EXPECT_EQ(s.rig.core.linesLoaded(), c.linesLoaded);
        EXPECT_EQ(s.xs().handlerVersion, c.version);
        std::uint32_t word = 0;
        EXPECT_EQ(s.rig.core.cachedWord(0xFFFF0000, word), c.highLine);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(s.rig.core.inDebugState());
            EXPECT_TRUE(s.xs().isStoppedState());
            const unsigned char bytes[] = {9, 8, 7};
            s.target->pokeBytes(0x100, 3, bytes);
            EXPECT_EQ(s.rig.ram.read(0x100, 4), 0x00070809u);
            if (c.version < 2)
                EXPECT_EQ(errorOf([&] { s.xs().getControlRegister(); }),
                          "cannot get control register (incorrect debug handler version)");
        } else {
            EXPECT_FALSE(s.xs().isStoppedState());
        }
        if (c.linesLoaded == codeLines + 1 || std::string(c.name) == "no high vector line") {
            ASSERT_TRUE(s.rig.core.cachedWord(0, word));
            EXPECT_EQ(word, 0xEA7FFC06u);
        }
    }
}

// With vector synchronisation on, a resume first brings the cached vector line (low or high,
// by the control register) up to date with the program's vectors in memory, so that exceptions
// reach the program's handlers; the reset vector's instruction runs on the host.
TEST(XScaleTarget, VectorLinesFollowTheProgramsVectors)
{
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high vectors" : "low vectors");
        XScaleSession s;
        s.connect();
        s.xs().sync_exception_vectors = true;
        const std::uint32_t base = high ? 0xFFFF0000u : 0;
        // The program: SWI at 0x1100, its handler at 0x1200 (r5 = 7, then a loop), reached by a
        // branch at the SWI vector.
        std::uint32_t toHandler = 0;
        ASSERT_TRUE(BrevaneARMXScaleDebugInterface::branchWord(base + 8, 0x1200, toHandler));
        const std::uint32_t swi[] = {0xEF000000, 0xEAFFFFFE};
        const std::uint32_t handler[] = {0xE3A05007, 0xEAFFFFFE};
        s.target->pokeBytes(0x1100, 8, reinterpret_cast<const unsigned char *>(swi));
        s.target->pokeBytes(0x1200, 8, reinterpret_cast<const unsigned char *>(handler));
        s.target->pokeWord(base + 8, toHandler);
        if (high)
            s.rig.core.simulator().m_cp15[1][0] |= 0x2000;
        ARMRegisters &r = s.registers();
        r.setRegister(ARMRegisters::cpsr, 0xD3);
        r.setPC(0x1100);
        const unsigned lines = s.rig.core.linesLoaded();
        s.target->go();
        EXPECT_EQ(s.rig.core.linesLoaded(), lines + 1);
        std::uint32_t word = 0;
        ASSERT_TRUE(s.rig.core.cachedWord(base + 8, word));
        EXPECT_EQ(word, toHandler);
        EXPECT_EQ((high ? s.xs().highVectorLine : s.xs().lowVectorLine)[2], toHandler);
        s.target->stop();
        EXPECT_EQ(r.getPC(), 0x1204u);
        EXPECT_EQ(r.getRegister(ARMRegisters::r5), 7u);
        // Nothing changed since: the next resume reloads nothing.
        s.target->go();
        EXPECT_EQ(s.rig.core.linesLoaded(), lines + 1);
        s.target->stop();
        EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
    }

    // PC 0: the program's first instruction (a branch to 0x1000) runs on the host, since the
    // cached line at 0 holds the branch to the handler; one the host cannot run is refused and
    // the core stays halted.
    XScaleSession s;
    s.connect();
    const std::uint32_t loop[] = {0xE3A00005, 0xEAFFFFFE};
    s.target->pokeBytes(0x1000, 8, reinterpret_cast<const unsigned char *>(loop));
    s.target->pokeWord(0, 0xEA0003FE); // b 0x1000
    ARMRegisters &r = s.registers();
    r.setRegister(ARMRegisters::cpsr, 0xD3);
    r.setPC(0);
    s.target->go();
    s.target->stop();
    EXPECT_EQ(r.getPC(), 0x1004u);
    EXPECT_EQ(r.getRegister(ARMRegisters::r0), 5u);
    s.target->pokeWord(0, 0xEE070F15); // mcr p15, 0, r0, c7, c5, 0
    r.setPC(0);
    EXPECT_EQ(errorOf([&] { s.xs().go(); }), "cannot step over reset vector");
    EXPECT_TRUE(s.rig.core.inDebugState());
    EXPECT_TRUE(s.xs().isStoppedState());
    EXPECT_TRUE(s.rig.core.m_faults.empty()) << faultsOf(s.rig.core);
}
