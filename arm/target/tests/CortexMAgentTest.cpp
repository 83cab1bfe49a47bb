// The Cortex-M debug interface over the debug agent on the emulated SWJ-DP and Cortex-M3
// system (SWD and JTAG at pin level): the ROM-table walk and component names, the access-port
// listing, identification, halt, step and run to an FPB breakpoint, the comparator allocation
// rules, stop reasons (DWTTRAP cleared after it is reported), the vector catch on HardFault,
// memory errors, byte order and head/tail transfers, and the floating-point accessors' refusal
// without an enabled FPU.
#include "ARMTargetTestSupport.h"

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/ARMSoftwareBreakpoint.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "arm/target/BrevaneARMv7MDebugInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "expr/loadfile/AddressRanges.h"
#include "foundation/HException.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/BitBangProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

// The agent-driven target on the emulated SWJ-DP: its handle drives the pins; the agent gets
// the target's parameter record when the interface connects, as an adapter's open does.
class CortexMProbeTarget : public BrevaneARMTargetInterface
{
public:
    CortexMProbeTarget(TargetInterfaceHelperFunctions *host, BitBangProbe *probe)
        : BrevaneARMTargetInterface("Emulated Cortex-M", host)
    {
        probe->install(&agent);
    }
    ~CortexMProbeTarget() override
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
    AddressRanges *addressRanges() override { return ranges ? ranges : BrevaneARMTargetInterface::addressRanges(); }
    BrevaneARMv7MDebugInterface *cortex() const { return static_cast<BrevaneARMv7MDebugInterface *>(debugInterface); }
    AddressRanges *ranges = nullptr;
};

// Thumb code at 0x100: a counting loop, and at 0x110 an undefined instruction (HardFault).
struct CortexMRig {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    BitBangProbe probe{&swj};
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<CortexMProbeTarget> target;

    explicit CortexMRig(const char *port)
    {
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        ram.write(0xC, 0x121, 4); // HardFault handler
        const u16 loop[] = {0x2000, 0x3001, 0x3001, 0xE7FC}; // movs r0,#0; adds; adds; b .-4
        ram.load(0x100, loop, sizeof loop);
        const u16 fault[] = {0xDE00};                 // udf
        ram.load(0x110, fault, sizeof fault);
        const u16 handler[] = {0xE7FE};               // b .
        ram.load(0x120, handler, sizeof handler);
        system.resetAndRun();
        project.set("arm_architecture", QStringLiteral("v7M"));
        project.set("arm_core_type", QStringLiteral("Cortex-M3"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ADIv5"));
        project.set("arm_target_interface_type", QLatin1String(port));
        target = std::make_unique<CortexMProbeTarget>(&host, &probe);
        target->syncSettingsWithProject(project.project(), "Debug");
    }
    bool connect() { return target->connect(QString(), true); }
    QStringList messages() const
    {
        QStringList out;
        for (const QString &line : host.lines)
            if (line.startsWith(QLatin1String("message ")))
                out << line.mid(8);
        return out;
    }
    bool waitForStop()
    {
        for (int i = 0; i < 2000; ++i) {
            bool stopped = false, comm = false;
            target->poll(stopped, comm);
            if (stopped)
                return true;
        }
        return false;
    }
};

class CortexMAgent : public testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(CortexMAgent, ConnectsWalksTheRomTableAndIdentifiesTheCore)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    BrevaneARMv7MDebugInterface *di = rig.target->cortex();
    ASSERT_NE(di, nullptr);
    EXPECT_STREQ(di->deviceName(), "Cortex-M3 r2p0");
    EXPECT_EQ(di->coreKind, int(CoreSightDebugInterface::CortexM3));
    EXPECT_EQ(di->debugBase, 0xE000E000u);
    EXPECT_EQ(di->numInstructionComparators, 6u);
    EXPECT_EQ(di->numDataComparators, 4u);
    EXPECT_EQ(di->apbApNo, 0u);
    const QStringList messages = rig.messages();
    for (const char *line : {"AP 0 0x24770011 AHB-AP for CM3 Rev 2 Little Endian", "ROM Table 0xe00ff000",
                             "SCS Rev 0 Base Address 0xe000e000", "DWT Rev 0 Base Address 0xe0001000",
                             "FPB Rev 0 Base Address 0xe0002000", "Cortex-M3 r2p0", "Num Breakpoints 6",
                             "Num Watchpoints 4"})
        EXPECT_TRUE(messages.contains(QLatin1String(line))) << line << "\n" << messages.join('\n').toStdString();
    EXPECT_LT(messages.indexOf("ROM Table 0xe00ff000"), messages.indexOf("SCS Rev 0 Base Address 0xe000e000"));
    EXPECT_FALSE(di->verifyByUpload) << "bit 16 of the debug port's code is clear";
    rig.target->disconnect();
}

TEST_P(CortexMAgent, HaltsStepsAndStopsAtAnFpbBreakpoint)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    ASSERT_TRUE(t.isStopped());
    ASSERT_TRUE(rig.system.halted());
    // The register file is the core's.
    EXPECT_EQ(t.registers2()->getPC(), rig.system.registers().getPC());
    EXPECT_EQ(t.registers2()->getRegister(ARMRegisters::r0), rig.system.registers().getRegister(ARMRegisters::r0));
    EXPECT_EQ(di.getStoppedReason(), 0);

    // One step moves the pc to the next instruction of the loop, as the simulator computes it.
    const unsigned before = t.registers2()->getPC();
    di.step();
    const unsigned after = t.registers2()->getPC();
    EXPECT_EQ(after, rig.system.registers().getPC());
    EXPECT_NE(after, before);
    EXPECT_TRUE(after >= 0x100 && after < 0x108) << std::hex << after;

    // An FPB breakpoint at the loop's branch.
    std::unique_ptr<ARMRangedBreakpoint> bp(di.createBreakpoint(0x106, 1, 0, 0xFFFFFFFF, 0, 0x4));
    ASSERT_NE(dynamic_cast<ARMv7MInstructionBreakpoint *>(bp.get()), nullptr);
    EXPECT_EQ(di.usedInstructionComparators, 1u);
    bp->set();
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::fpComp(0)), 0x80000105u);
    di.go();
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(t.registers2()->getPC(), 0x106u);
    bool counted = false;
    EXPECT_TRUE(bp->hasHit(0x106, counted));
    EXPECT_EQ(di.getStoppedReason(), 0);
    bp->clear();
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::fpComp(0)), 0u);
    bp.reset();
    EXPECT_EQ(di.usedInstructionComparators, 0u);

    // Run to an address through comparator 0, whose content comes back.
    di.pokeUint32(ARMv7MDebugInterface::fpComp(0), 0x40000111u);
    EXPECT_TRUE(di.goBreakAt(0x102, 1000));
    EXPECT_EQ(t.registers2()->getPC(), 0x102u);
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::fpComp(0)), 0x40000111u);
    di.pokeUint32(ARMv7MDebugInterface::fpComp(0), 0);
    t.disconnect();
}

// A watchpoint stop leaves DWTTRAP set in the hardware; once it has been reported the next
// halt must not be reported as a watchpoint again.
TEST_P(CortexMAgent, AWatchpointStopIsReportedOnce)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    // A DWT comparator on an instruction address (function 4) stops the loop.
    di.pokeUint32(ARMv7MDebugInterface::dwtComp(0), 0x104);
    di.pokeUint32(ARMv7MDebugInterface::dwtMask(0), 0);
    di.pokeUint32(ARMv7MDebugInterface::dwtFunction(0), 4);
    di.go();
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(di.getStoppedReason(), 1);
    di.pokeUint32(ARMv7MDebugInterface::dwtFunction(0), 0);
    di.go();
    t.stop();
    EXPECT_EQ(di.getStoppedReason(), 0) << "a halt request";
    t.disconnect();
}

// Data watchpoints through the interface's comparators: each kind, size and value match stops
// the core once the instruction that made the access has completed (where gdb on qemu reports
// a watchpoint), with the comparator's MATCHED set; one that never matches leaves the loop
// running. Thumb code at 0x140 over the words at r1 = 0x20000010:
//   140 ldr r0,[r1]   142 str r0,[r1,#4]   144 ldrb r2,[r1,#9]   146 strh r0,[r1,#12]   148 b 140
TEST_P(CortexMAgent, DataWatchpointsStopAfterTheAccess)
{
    CortexMRig rig(GetParam());
    const u16 code[] = {0x6808, 0x6048, 0x7A4A, 0x8188, 0xE7FA};
    rig.ram.load(0x140, code, sizeof code);
    rig.ram.write(0x20000010, 0x11223344, 4);
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    di.attach();
    ASSERT_TRUE(di.dataMatchSupported);
    struct Case {
        const char *name;
        unsigned address, length, value, mask, flags;
        unsigned stop; // the pc at the stop, 0 for none
    };
    constexpr unsigned all = 0xFFFFFFFFu, read = 0x8, write = 0x10, access = 0x18;
    const Case cases[] = {
        {"read of a word", 0x20000010, 4, 0, all, read, 0x142},
        {"write of a word", 0x20000014, 4, 0, all, write, 0x144},
        {"write past the reads", 0x20000010, 16, 0, all, write, 0x144},
        {"a byte read inside a watched word", 0x20000018, 4, 0, all, read, 0x146},
        {"a watched byte inside a halfword write", 0x2000001D, 1, 0, all, access, 0x148},
        {"read watch on written memory", 0x20000014, 4, 0, all, read, 0},
        {"write watch on read memory", 0x20000018, 4, 0, all, write, 0},
        {"halfword value written", 0x2000001C, 2, 0x3344, 0, write, 0x148},
        {"word value written", 0x20000014, 4, 0x11223344, 0, write, 0x144},
        {"value never written", 0x20000014, 4, 0x3344, 0, write, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ARMRangedBreakpoint> bp(di.createBreakpoint(c.address, c.length, c.value, c.mask, 0, c.flags));
        bp->set();
        t.registers2()->setPC(0x140);
        t.registers2()->setRegister(ARMRegisters::r1, 0x20000010);
        di.go();
        bool counted = false;
        if (c.stop) {
            ASSERT_TRUE(rig.waitForStop());
            EXPECT_EQ(t.registers2()->getPC(), c.stop);
            EXPECT_EQ(di.getStoppedReason(), 1);
            EXPECT_TRUE(bp->hasHit(c.stop, counted));
        } else {
            EXPECT_FALSE(rig.waitForStop());
            t.stop();
            EXPECT_EQ(di.getStoppedReason(), 0);
            EXPECT_FALSE(bp->hasHit(t.registers2()->getPC(), counted));
        }
        bp->clear();
    }

    // After a watchpoint stop has been reported, a breakpoint stop is reported as one: DWTTRAP
    // was cleared.
    std::unique_ptr<ARMRangedBreakpoint> watch(di.createBreakpoint(0x20000014, 4, 0, all, 0, write));
    watch->set();
    t.registers2()->setPC(0x140);
    di.go();
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(di.getStoppedReason(), 1);
    watch->clear();
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::DFSR) & 0x4, 0u);
    std::unique_ptr<ARMRangedBreakpoint> at(di.createBreakpoint(0x146, 2, 0, all, 0, 0x4));
    at->set();
    di.go();
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(t.registers2()->getPC(), 0x146u);
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::DFSR) & 0x6, 0x2u) << "BKPT alone";
    EXPECT_EQ(di.getStoppedReason(), 0);
    at->clear();

    // The interface's vector-catch word keeps TRCENA, without which the DWT watches nothing.
    EXPECT_NE(di.peekUint32(ARMv7MDebugInterface::DEMCR) & (1u << 24), 0u);
    di.pokeUint32(ARMv7MDebugInterface::DEMCR, 0);
    watch->set();
    t.registers2()->setPC(0x140);
    di.go();
    EXPECT_FALSE(rig.waitForStop());
    t.stop();
    EXPECT_EQ(di.getStoppedReason(), 0);
    watch->clear();
    // The breakpoints go before the debug interface that disconnecting frees.
    watch.reset();
    at.reset();
    t.disconnect();
}

TEST_P(CortexMAgent, VectorCatchOnHardFault)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    di.setVectorCatch(1u << 10); // VC_HARDERR
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::DEMCR), 0x01000400u);
    t.registers2()->setPC(0x110);
    di.go();
    ASSERT_TRUE(rig.waitForStop());
    EXPECT_EQ(di.getStoppedReason(), 2);
    EXPECT_EQ(t.registers2()->getPC(), 0x120u) << "in front of the handler's first instruction";
    t.disconnect();
}

TEST_P(CortexMAgent, MemoryTransfersErrorsAndAlignment)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    // Head and tail by read-modify-write of their words.
    rig.ram.write(0x20000000, 0x44332211, 4);
    rig.ram.write(0x20000004, 0x88776655, 4);
    const unsigned char six[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
    di.downloadBytes(0x20000001, 6, six);
    EXPECT_EQ(rig.ram.read(0x20000000, 4), 0xA3A2A111u);
    EXPECT_EQ(rig.ram.read(0x20000004, 4), 0x88A6A5A4u);
    unsigned char back[6] = {};
    di.uploadBytes(0x20000001, 6, back);
    EXPECT_EQ(0, std::memcmp(back, six, 6));
    EXPECT_TRUE(di.verifyBytes(0x20000001, 6, six));
    const unsigned char other[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x00};
    EXPECT_FALSE(di.verifyBytes(0x20000001, 6, other));

    // The bus-error region: reads show 0xFE, writes fail loudly.
    unsigned words[2] = {};
    di.peekMultUint32(0x40000000, 2, words);
    EXPECT_EQ(words[0], 0xFEFEFEFEu);
    EXPECT_EQ(words[1], 0xFEFEFEFEu);
    const unsigned values[2] = {1, 2};
    EXPECT_EQ(messageOf([&] { di.pokeMultUint32(0x40000000, 2, values); }),
              QStringLiteral("Memory write operation failed"));
    const unsigned short halves[1] = {7};
    EXPECT_EQ(messageOf([&] { di.pokeMultUint16(0x40000010, 1, halves); }),
              QStringLiteral("Memory write operation failed"));
    EXPECT_EQ(messageOf([&] { di.pokeBytes(0x40000020, 2, six); }), QStringLiteral("Memory write operation failed"));
    EXPECT_EQ(messageOf([&] { t.downloadBytes(0x40000000, 8, six); }),
              QStringLiteral("Memory write operation failed"));

    // No enabled FPU: the floating-point accessors refuse.
    unsigned long v = 0;
    EXPECT_FALSE(di.executeMRC(10, 0, 1, 0, 4, v));
    EXPECT_FALSE(di.executeMCR(10, 7, 1, 0, 0, 5));
    unsigned long r0 = 0, r1 = 0;
    EXPECT_FALSE(di.executeInstruction(0xEC510B10, 0, 2, &r0, &r1));
    t.disconnect();
}

TEST_P(CortexMAgent, ComparatorAllocation)
{
    CortexMRig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    di.attach();
    EXPECT_TRUE(di.dataMatchSupported);
    AddressRanges ranges;
    ranges.add(0x20000000, 0x2000FFFF, AddressRange::readwrite, false);
    t.ranges = &ranges;

    // Six FPB comparators from the lowest up; the seventh fails although the DWT is free.
    std::vector<std::unique_ptr<ARMRangedBreakpoint>> code;
    for (unsigned i = 0; i < 6; ++i) {
        code.emplace_back(di.createBreakpoint(0x100 + 2 * i, 1, 0, 0xFFFFFFFF, 0, 0x4));
        EXPECT_EQ(static_cast<ARMv7MBreakpoint *>(code.back().get())->index, int(i));
    }
    EXPECT_EQ(messageOf([&] { delete di.createBreakpoint(0x200, 1, 0, 0xFFFFFFFF, 0, 0x4); }),
              QStringLiteral("Not enough hardware instruction breakpoints"));
    code.clear();
    EXPECT_EQ(di.usedInstructionComparators, 0u);

    // Above the code region: in read-write memory a software breakpoint, elsewhere a DWT
    // comparator on the instruction address.
    std::unique_ptr<ARMRangedBreakpoint> ramBreak(di.createBreakpoint(0x20000100, 1, 0, 0xFFFFFFFF, 0, 0x4));
    EXPECT_NE(dynamic_cast<ARMArch5SoftwareBreakpoint *>(ramBreak.get()), nullptr);
    std::unique_ptr<ARMRangedBreakpoint> devBreak(di.createBreakpoint(0x60000000, 2, 0, 0, 0, 0x4));
    auto *dev = dynamic_cast<ARMv7MDataBreakpoint *>(devBreak.get());
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->index, 3);
    EXPECT_EQ(dev->function, 4u);
    EXPECT_FALSE(dev->valueMatch()) << "the data value is not compared";
    devBreak.reset();

    struct Case {
        const char *name;
        unsigned address, length, value, mask, flags;
        const char *message;
    };
    const Case failures[] = {
        {"length 3", 0x20000000, 3, 0, 0xFFFFFFFF, 0x10, "Invalid ranged hardware breakpoint length"},
        {"length 0", 0x20000000, 0, 0, 0xFFFFFFFF, 0x10, "Invalid ranged hardware breakpoint length"},
        {"unaligned", 0x20000002, 4, 0, 0xFFFFFFFF, 0x10, "Invalid ranged hardware breakpoint address"},
        {"masked value", 0x20000000, 4, 5, 0xFF, 0x10, "Masked data values not supported"},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { delete di.createBreakpoint(c.address, c.length, c.value, c.mask, 0, c.flags); }),
                  QLatin1String(c.message));
        EXPECT_EQ(di.usedDataComparators, 0u) << "nothing claimed";
    }

    // DWT from the highest down; a value match skips and claims comparator 1.
    std::unique_ptr<ARMRangedBreakpoint> first(di.createBreakpoint(0x20000010, 4, 0, 0xFFFFFFFF, 0, 0x10));
    auto *w = static_cast<ARMv7MDataBreakpoint *>(first.get());
    EXPECT_EQ(w->index, 3);
    EXPECT_EQ(w->function, 6u);
    EXPECT_EQ(w->sizeCode, 2u);
    std::unique_ptr<ARMRangedBreakpoint> valued(di.createBreakpoint(0x20000020, 2, 0x1234, 0, 0, 0x18));
    auto *vw = static_cast<ARMv7MDataBreakpoint *>(valued.get());
    EXPECT_EQ(vw->index, 2);
    EXPECT_EQ(vw->function, 7u);
    EXPECT_EQ(di.usedDataComparators, 0xEu);
    vw->set();
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::dwtComp(1)), 0x1234u);
    EXPECT_EQ(di.peekUint32(ARMv7MDebugInterface::dwtFunction(1)) & 0xFFFFFF,
              (2u << 16) | (2u << 12) | (1u << 10) | 0x100u | 7u);
    EXPECT_EQ(messageOf([&] { delete di.createBreakpoint(0x20000030, 4, 1, 0, 0, 0x10); }),
              QStringLiteral("Not enough hardware data breakpoints"));
    std::unique_ptr<ARMRangedBreakpoint> last(di.createBreakpoint(0x20000040, 1, 0, 0xFFFFFFFF, 0, 0x8));
    EXPECT_EQ(static_cast<ARMv7MDataBreakpoint *>(last.get())->index, 0);
    EXPECT_EQ(static_cast<ARMv7MDataBreakpoint *>(last.get())->function, 5u);
    EXPECT_EQ(messageOf([&] { delete di.createBreakpoint(0x20000050, 4, 0, 0xFFFFFFFF, 0, 0x10); }),
              QStringLiteral("Not enough hardware data breakpoints"));
    valued.reset();
    EXPECT_EQ(di.usedDataComparators, 0x9u);
    di.resetAllocatedBreakpoints();
    EXPECT_EQ(di.usedDataComparators, 0u);
    first.reset();
    last.reset();
    t.ranges = nullptr;
    t.disconnect();
}

INSTANTIATE_TEST_SUITE_P(Ports, CortexMAgent, testing::Values("SWD", "JTAG"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(CortexMRules, StopReasons)
{
    struct Case {
        const char *name;
        unsigned dfsr, cfsr;
        int reason;
        unsigned caught, cleared;
    };
    const Case cases[] = {
        {"undefined instruction", 0x8, 1u << 16, 2, 0x80, 0x1},
        {"invalid state and pc", 0x9, (1u << 17) | (1u << 18), 2, 0x80, 0x1},
        {"memory management", 0x8, 0x82, 2, 0x10, 0x1},
        {"bus fault", 0x8, 0x8200, 2, 0x100, 0x1},
        {"divide by zero", 0x8, 1u << 25, 2, 0x40, 0x1},
        {"unaligned", 0x8, 1u << 24, 2, 0x40, 0x1},
        {"no coprocessor", 0x8, 1u << 19, 2, 0x20, 0x1},
        {"several", 0x8, (1u << 19) | 0x1, 2, 0x30, 0x1},
        {"reset catch", 0x8, 0, 2, 0, 0x1},
        {"watchpoint", 0x4, 0, 1, 0, 0x4},
        {"watchpoint with halt", 0x5, 0, 1, 0, 0x4},
        {"bkpt", 0x2, 0, 0, 0, 0x2},
        {"halt", 0x1, 0, 0, 0, 0x1},
        {"nothing", 0x0, 0, 0, 0, 0x0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned caught = 0xDEAD, cleared = 0xDEAD;
        EXPECT_EQ(ARMv7MDebugInterface::stoppedReasonOf(c.dfsr, c.cfsr, caught, cleared), c.reason);
        EXPECT_EQ(caught, c.caught);
        EXPECT_EQ(cleared, c.cleared);
    }
}

TEST(CortexMRules, ComponentTexts)
{
    struct Case {
        const char *name;
        unsigned cid, pid, pid4, base;
        const char *text;
        int kind;
    };
    const Case cases[] = {
        {"SCS", 0xB105E00D, 0x000BB000, 4, 0xE000E000, "SCS Rev 0 Base Address 0xe000e000", 2},
        {"CM4-SCS", 0xB105E00D, 0x001BB00C, 4, 0xE000E000, "CM4-SCS Rev 1 Base Address 0xe000e000", 3},
        {"CM0-SCS", 0xB105E00D, 0x000BB008, 4, 0xE000E000, "CM0-SCS Rev 0 Base Address 0xe000e000", 1},
        {"Cortex-A9", 0xB105900D, 0x004BBC09, 4, 0x80110000, "Cortex-A9 Rev 4 Base Address 0x80110000", 4},
        {"ETM-M3", 0xB105900D, 0x003BB924, 4, 0xE0041000, "ETM-M3 Rev 3 Base Address 0xe0041000", 0},
        {"Cortex-A9 in two blocks", 0xB105900D, 0x004BBC09, 0x14, 0x80110000,
         "Debug Component ID 0xb105900d Base Address 0x80110000 Peripheral ID 0x14004bbc09 4KB Count = 2 "
         "JEP 106 code = 0x4 0x3b RevAnd 0x0 Customer Modified 0x0 Rev 4 Part Number 0xc09",
         0},
        {"another maker", 0xB105100D, 0x123A5456, 0x03, 0x40000000,
         "ROM Table ID 0xb105100d Base Address 0x40000000 Peripheral ID 0x03123a5456 4KB Count = 1 "
         "JEP 106 code = 0x3 0x25 RevAnd 0x1 Customer Modified 0x2 Rev 3 Part Number 0x456",
         0},
        {"no JEP 106", 0xB105F00D, 0x00000111, 0x00, 0x1000,
         "PrimeCell peripheral ID 0xb105f00d Base Address 0x00001000 Peripheral ID 0x0000000111 4KB Count = 1 "
         "JEP 106 code not used RevAnd 0x0 Customer Modified 0x0 Rev 0 Part Number 0x111",
         0},
        {"unknown class", 0xB105300D, 0x00000000, 0x00, 0x0, 
         "Unknown component class ID 0xb105300d Base Address 0x00000000 Peripheral ID 0x0000000000 4KB Count = 1 "
         "JEP 106 code not used RevAnd 0x0 Customer Modified 0x0 Rev 0 Part Number 0x000",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int kind = -1;
        EXPECT_EQ(CoreSightDebugInterface::componentText(c.cid, c.pid, c.pid4, c.base, kind), QLatin1String(c.text));
        EXPECT_EQ(kind, c.kind);
    }
}

// A ROM table the test lays out in the emulated RAM: skipped entries, an entry pointing below
// the table, more than ten entries, and two cores (the later one wins).
TEST(CortexMRules, RomTableWalk)
{
    CortexMRig rig("SWD");
    ASSERT_TRUE(rig.connect());
    BrevaneARMv7MDebugInterface &di = *rig.target->cortex();
    rig.target->stop();
    const auto component = [&](unsigned base, unsigned cidClass, unsigned part, unsigned pid4) {
        const unsigned cid = 0xB105000Du | (cidClass << 12), pid = 0x000BB000u | part;
        for (unsigned k = 0; k < 4; ++k) {
            rig.ram.write(base + 0xFF0 + 4 * k, (cid >> (8 * k)) & 0xFF, 4);
            rig.ram.write(base + 0xFE0 + 4 * k, (pid >> (8 * k)) & 0xFF, 4);
        }
        rig.ram.write(base + 0xFD0, pid4, 4);
    };
    const unsigned table = 0x20008000;
    component(0x20002000, 14, 0x000, 4); // an SCS below the table
    component(0x2000A000, 9, 0xC09, 4);  // a Cortex-A9 after it
    component(0x2000B000, 14, 0x002, 4); // a DWT
    const unsigned entries[] = {
        0xFFFFA003u,        // -0x6000: the SCS
        0x00002002u,        // not present: skipped
        0x00002003u,        // the Cortex-A9
        0x00003003u, 0x00003003u, 0x00003003u, 0x00003003u, 0x00003003u, 0x00003003u, 0x00003003u,
        0x00002003u,        // the eleventh: not read
    };
    for (unsigned i = 0; i < std::size(entries); ++i)
        rig.ram.write(table + 4 * i, entries[i], 4);
    rig.host.lines.clear();
    di.displayROMTable(table);
    const QStringList messages = rig.messages();
    ASSERT_EQ(messages.size(), 11) << messages.join('\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("ROM Table 0x20008000"));
    EXPECT_EQ(messages[1], QStringLiteral("SCS Rev 0 Base Address 0x20002000"));
    EXPECT_EQ(messages[2], QStringLiteral("Skipping ROM Table Entry 0x00002002"));
    EXPECT_EQ(messages[3], QStringLiteral("Cortex-A9 Rev 0 Base Address 0x2000a000"));
    EXPECT_EQ(messages[10], QStringLiteral("DWT Rev 0 Base Address 0x2000b000"));
    EXPECT_EQ(di.coreKind, int(CoreSightDebugInterface::CortexA9));
    EXPECT_EQ(di.debugBase, 0x2000A000u);

    // An empty table: only its line, and no core.
    rig.ram.write(table, 0, 4);
    rig.host.lines.clear();
    di.displayROMTable(table);
    EXPECT_EQ(rig.messages(), QStringList{"ROM Table 0x20008000"});
    EXPECT_EQ(di.coreKind, 0);
    EXPECT_EQ(di.debugBase, 0x2000A000u) << "kept";
    rig.target->disconnect();
}

namespace {

// The agent's core-register entries, recorded: selector and value of every call; CPACR reads
// answer the enable bits the test sets, every other read goes to the real entry.
struct CoreRegisterLog {
    static inline std::vector<std::pair<unsigned, unsigned>> gets, sets;
    static inline unsigned cpacr = 0;
    static inline int (*peekWords)(_armd_t *, u32, int, u32 *) = nullptr;
    static void install(_armd_t &a)
    {
        gets.clear();
        sets.clear();
        peekWords = a.ADIv5_peekWords;
        a.ADIv5_peekWords = [](_armd_t *h, u32 address, int count, u32 *data) {
            if (address == 0xE000ED88u && count == 1) {
                *data = cpacr;
                return 1;
            }
            return peekWords(h, address, count, data);
        };
        a.ADIv5_getCoreRegister = [](_armd_t *, u32 n, u32 *value) {
            *value = 0x1000 + n;
            gets.emplace_back(n, 0);
            return 1;
        };
        a.ADIv5_setCoreRegister = [](_armd_t *, u32 n, u32 value) {
            sets.emplace_back(n, value);
            return 1;
        };
    }
};

} // namespace

// The floating-point registers through the coprocessor operations: VMOV to and from single
// registers, VMSR/VMRS of FPSCR and VMOV of a doubleword, by DCRSR selector; nothing without
// an enabled FPU or for another coprocessor.
TEST(CortexMRules, FloatingPointRegisterSelectors)
{
    CortexMRig rig("SWD");
    ASSERT_TRUE(rig.connect());
    BrevaneARMv7MDebugInterface &di = *rig.target->cortex();
    rig.target->stop();
    CoreRegisterLog::install(rig.target->agentHandle());
    using Log = CoreRegisterLog;
    struct Case {
        unsigned coprocessor, op1, crn, op2;
        bool ok;
        unsigned selector;
    };
    const Case reads[] = {
        {10, 0, 1, 4, true, 0x43}, // VMOV Rt, S3
        {10, 0, 0, 0, true, 0x40}, // S0
        {10, 0, 15, 4, true, 0x5F}, // S31
        {10, 7, 1, 0, true, 0x21}, // VMRS Rt, FPSCR
        {11, 0, 1, 4, false, 0},
        {10, 7, 2, 0, false, 0},
        {10, 3, 1, 0, false, 0},
    };
    for (unsigned enable : {0u, 0x00100000u, 0x00F00000u}) {
        Log::cpacr = enable;
        for (const Case &c : reads) {
            SCOPED_TRACE(testing::Message() << "cpacr " << std::hex << enable << " cp" << std::dec << c.coprocessor
                                            << " op1 " << c.op1 << " crn " << c.crn << " op2 " << c.op2);
            Log::gets.clear();
            Log::sets.clear();
            unsigned long value = 7;
            const bool expected = c.ok && enable != 0;
            EXPECT_EQ(di.executeMRC(c.coprocessor, c.op1, c.crn, 0, c.op2, value), expected);
            EXPECT_EQ(di.executeMCR(c.coprocessor, c.op1, c.crn, 0, c.op2, 0x55), expected);
            if (expected) {
                EXPECT_EQ(value, 0x1000u + c.selector);
                ASSERT_EQ(Log::gets.size(), 1u);
                EXPECT_EQ(Log::gets[0].first, c.selector);
                ASSERT_EQ(Log::sets.size(), 1u);
                EXPECT_EQ(Log::sets[0], std::make_pair(c.selector, 0x55u));
            } else {
                EXPECT_EQ(value, 7u);
                EXPECT_TRUE(Log::gets.empty());
                EXPECT_TRUE(Log::sets.empty());
            }
        }
    }
    // VMOV r0, r1, D0 and D5; the other direction writes S10 and S11.
    Log::cpacr = 0x00F00000u;
    unsigned long r0 = 0, r1 = 0;
    EXPECT_TRUE(di.executeInstruction(0xEC510B10, 0, 2, &r0, &r1));
    EXPECT_EQ(r0, 0x1040u);
    EXPECT_EQ(r1, 0x1041u);
    Log::sets.clear();
    r0 = 0xAA;
    r1 = 0xBB;
    EXPECT_TRUE(di.executeInstruction(0xEC410B15, 2, 0, &r0, &r1));
    EXPECT_EQ(Log::sets, (std::vector<std::pair<unsigned, unsigned>>{{0x4A, 0xAA}, {0x4B, 0xBB}}));
    EXPECT_FALSE(di.executeInstruction(0xE1A00000, 0, 0, &r0, &r1)) << "not a VMOV";
    rig.target->disconnect();
}

// On a big-endian target the words of memory are reversed between the bus and the caller,
// except on the private peripheral bus; block transfers are never reversed.
TEST(CortexMRules, BigEndianWordsExceptOnThePrivatePeripheralBus)
{
    CortexMRig rig("SWD");
    ASSERT_TRUE(rig.connect());
    CortexMProbeTarget &t = *rig.target;
    BrevaneARMv7MDebugInterface &di = *t.cortex();
    t.stop();
    t.setEndianProperty(1);
    rig.ram.write(0x20000000, 0x11223344, 4);
    unsigned word = 0;
    di.peekMultUint32(0x20000000, 1, &word);
    EXPECT_EQ(word, 0x44332211u);
    di.peekMultUint32(ARMv7MDebugInterface::CPUID, 1, &word);
    EXPECT_EQ(word, 0x412FC230u);
    unsigned short half = 0;
    di.peekMultUint16(0x20000000, 1, &half);
    EXPECT_EQ(half, 0x4433u);
    const unsigned value = 0xA1B2C3D4;
    di.pokeMultUint32(0x20000004, 1, &value);
    EXPECT_EQ(rig.ram.read(0x20000004, 4), 0xD4C3B2A1u);
    unsigned char bytes[4] = {};
    di.uploadBytes(0x20000000, 4, bytes);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    t.setEndianProperty(0);
    di.peekMultUint32(0x20000000, 1, &word);
    EXPECT_EQ(word, 0x11223344u);
    t.disconnect();
}

TEST(CortexMRules, AccessPortListing)
{
    CortexMRig rig("SWD");
    ASSERT_TRUE(rig.connect());
    BrevaneARMv7MDebugInterface &di = *rig.target->cortex();
    struct Case {
        std::uint32_t idr;
        const char *line;
        unsigned apbApNo; // after the listing, starting from 5
    };
    const Case cases[] = {
        {0x24770011, "AP 0 0x24770011 AHB-AP for CM3 Rev 2 Little Endian", 0},
        {0x04770021, "AP 0 0x04770021 AHB-AP for CM0 Rev 0 Little Endian", 0},
        {0x44770002, "AP 0 0x44770002 APB-AP Rev 4 Little Endian", 1},
        {0x14770001, "AP 0 0x14770001 AHB-AP Rev 1 Little Endian", 5},
        {0x04770010, "AP 0 0x04770010 JTAG-AP Rev 0", 5},
        {0x14770005, "AP 0 0x14770005 JEP 106 code = 0x4 0x3b Class MEM-AP Variant 0 Type 5 Rev 1", 5},
        {0x2476E0A4, "AP 0 0x2476e0a4 JEP 106 code = 0x4 0x3b Class not a MEM-AP Variant 10 Type 4 Rev 2", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        rig.swj.dap().m_apIdr = c.idr;
        di.apbApNo = 5;
        rig.host.lines.clear();
        di.displayAccessPoints();
        EXPECT_EQ(rig.messages(), QStringList{QLatin1String(c.line)});
        EXPECT_EQ(di.apbApNo, c.apbApNo);
    }
    // No access port examined: nothing listed, nothing changed.
    rig.swj.dap().m_apIdr = 0x44770002;
    di.maxApNum = 0;
    di.apbApNo = 0;
    rig.host.lines.clear();
    di.displayAccessPoints();
    EXPECT_TRUE(rig.messages().isEmpty());
    EXPECT_EQ(di.apbApNo, 0u);
    rig.swj.dap().m_apIdr = 0x24770011;
    rig.target->disconnect();
}
