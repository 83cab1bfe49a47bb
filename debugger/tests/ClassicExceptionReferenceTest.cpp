// The ARM7TDMI session program's IRQ and data abort, on the simulator target against Unicorn
// (which, unlike qemu's board, refuses a load from an address nothing answers). Unicorn runs
// the same image; the test takes the exceptions the way the core does (the IRQ line raised at
// the same instruction, the abort on the refused load) and keeps a call stack of the calls and
// exception entries really executed. At each stop the debugger on the simulator must show the
// same pc, mode, banked lr and spsr, and the same frames (pc, function, file and line, named by
// addr2line), up to the caller in assembly code without call-frame information where its
// stack ends.
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <vector>

using namespace session;

namespace {

constexpr unsigned kRamSize = 0x100000; // arm7.ld's RAM; 0xF0000000 stays unmapped


// What a stop looks like on either side.
struct Stop {
    unsigned pc = 0;
    unsigned cpsr = 0;
    unsigned lr = 0;   // the current mode's
    unsigned spsr = 0; // the current mode's
    std::vector<FrameRecord> frames;
};

// The program on Unicorn, with a call stack kept from the instructions executed: a call (BL,
// BLX) pushes its address and return address, reaching the top return address pops it; an
// exception entry pushes the interrupted instruction and the address the handler returns to.
class UnicornReference
{
public:
    explicit UnicornReference(const QString &elf)
    {
        EXPECT_EQ(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc), UC_ERR_OK);
        uc_ctl_set_cpu_model(uc, UC_CPU_ARM_TI925T); // ARMv4T
        EXPECT_EQ(uc_mem_map(uc, 0, kRamSize, UC_PROT_ALL), UC_ERR_OK);
        ScriptedARMTarget image;
        loadImage(image, elf);
        for (const auto &[address, byte] : image.memory)
            uc_mem_write(uc, address, &byte, 1);
        unsigned cpsr = 0xD3; // Supervisor, IRQ and FIQ masked: the reset state
        uc_reg_write(uc, UC_ARM_REG_CPSR, &cpsr);
        uc_hook_add(uc, &codeHook, UC_HOOK_CODE, reinterpret_cast<void *>(&UnicornReference::onCode), this, 1, 0);
        uc_hook_add(uc, &refusedHook, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void *>(&UnicornReference::onRefused),
                    this, 1, 0);
    }
    ~UnicornReference() { uc_close(uc); }

    unsigned reg(int which)
    {
        unsigned v = 0;
        uc_reg_read(uc, which, &v);
        return v;
    }
    void setReg(int which, unsigned v) { uc_reg_write(uc, which, &v); }
    bool thumb() { return reg(UC_ARM_REG_CPSR) & 0x20; }

    // Runs from the current pc until `until` is about to execute; false when the run ended
    // anywhere else (a refused access, or the instruction budget).
    bool runTo(unsigned until)
    {
        const unsigned pc = reg(UC_ARM_REG_PC) | (thumb() ? 1 : 0);
        refused = false;
        if ((pc & ~1u) == (until & ~1u))
            return true; // already there (an exception entry's vector)
        const uc_err err = uc_emu_start(uc, pc, until & ~1u, 0, 2000000);
        // Stopped at a return address: the call it closes is over.
        if (!calls.empty() && calls.back().resume == (until & ~1u)) {
            calls.pop_back();
            poppedAt = until & ~1u;
        }
        return err == UC_ERR_OK && !refused && (reg(UC_ARM_REG_PC) & ~1u) == (until & ~1u);
    }

    // Runs until a load or store is refused, leaving pc at the refusing instruction.
    bool runToRefusal()
    {
        refused = false;
        const unsigned pc = reg(UC_ARM_REG_PC) | (thumb() ? 1 : 0);
        uc_emu_start(uc, pc, 0xFFFFFFFF, 0, 2000000);
        if (refused)
            setReg(UC_ARM_REG_PC, lastPc);
        return refused;
    }

    // Exception entry as the core makes it: the mode's lr and spsr, ARM state, IRQs masked
    // (`masks`: FIQs too for an FIQ), the vector. `lrOffset` is 4 for an IRQ or FIQ (from the
    // next instruction), 8 for a data abort (from the aborting one); `resume` is where the
    // handler returns to.
    void enter(unsigned mode, unsigned vector, unsigned lrOffset, unsigned resume, unsigned masks = 0x80)
    {
        const unsigned cpsr = reg(UC_ARM_REG_CPSR);
        const unsigned pc = reg(UC_ARM_REG_PC) & ~1u;
        setReg(UC_ARM_REG_CPSR, (cpsr & ~0x3Fu) | masks | mode);
        setReg(UC_ARM_REG_SPSR, cpsr);
        setReg(UC_ARM_REG_LR, pc + lrOffset);
        setReg(UC_ARM_REG_PC, vector);
        calls.push_back({pc, resume});
    }

    // The stop in the debugger's form: frame 0 at pc, then each open call or exception from
    // the newest, named by addr2line.
    Stop stop(const QString &elf)
    {
        Stop s;
        s.pc = reg(UC_ARM_REG_PC) & ~1u;
        s.cpsr = reg(UC_ARM_REG_CPSR);
        s.lr = reg(UC_ARM_REG_LR);
        s.spsr = reg(UC_ARM_REG_SPSR);
        std::vector<unsigned> pcs{s.pc};
        for (auto c = calls.rbegin(); c != calls.rend(); ++c)
            pcs.push_back(c->at);
        QByteArray input;
        for (unsigned pc : pcs)
            input += QByteArray::number(pc, 16) + '\n';
        const QList<QByteArray> answers = fixtures::output("arm-none-eabi-addr2line", {"-f", "-e", elf}, input).split('\n');
        for (size_t i = 0; i < pcs.size(); ++i) {
            FrameRecord f;
            f.pc = pcs[i];
            f.function = QString::fromLatin1(answers.value(qsizetype(2 * i)));
            const QByteArray where = answers.value(qsizetype(2 * i + 1));
            const qsizetype colon = where.lastIndexOf(':');
            f.file = QFileInfo(QString::fromLatin1(where.left(colon))).fileName();
            f.line = where.mid(colon + 1).split(' ').value(0).toInt();
            s.frames.push_back(f);
        }
        return s;
    }

    struct Call {
        unsigned at;     // the call instruction, or the interrupted one
        unsigned resume; // where it returns to
    };
    std::vector<Call> calls;

private:
    static void onCode(uc_engine *uc, uint64_t address, uint32_t size, void *self)
    {
        auto *r = static_cast<UnicornReference *>(self);
        const unsigned pc = unsigned(address);
        r->lastPc = pc;
        const bool popped = pc == r->poppedAt;
        r->poppedAt = ~0u;
        if (!popped && !r->calls.empty() && r->calls.back().resume == pc)
            r->calls.pop_back();
        unsigned insn = 0;
        uc_mem_read(uc, address, &insn, size);
        unsigned resume = 0;
        if (size == 4 && !r->thumb()) {
            const bool bl = (insn & 0x0F000000u) == 0x0B000000u && (insn >> 28) != 0xF;
            const bool blxImmediate = (insn >> 25) == 0x7D;
            const bool blxRegister = (insn & 0x0FFFFFF0u) == 0x012FFF30u;
            if (bl || blxImmediate || blxRegister)
                resume = pc + 4;
        } else if (size == 4) { // Thumb-2 BL/BLX pair, as one instruction
            if ((insn & 0xF800u) == 0xF000u && ((insn >> 16) & 0xE800u) == 0xE800u)
                resume = pc + 4;
        } else if ((insn & 0xF800u) == 0xF000u) { // first half of an ARMv4T BL pair
            resume = pc + 4;
        } else if ((insn & 0xFF87u) == 0x4780u) { // BLX register
            resume = pc + 2;
        }
        // Pushed before the call runs (a conditional call that does not is not in the program).
        if (resume)
            r->calls.push_back({pc, resume});
    }

    static bool onRefused(uc_engine *, uc_mem_type, uint64_t, int, int64_t, void *self)
    {
        static_cast<UnicornReference *>(self)->refused = true;
        return false;
    }

    uc_engine *uc = nullptr;
    uc_hook codeHook{}, refusedHook{};
    unsigned lastPc = 0;
    unsigned poppedAt = ~0u; // the return address a run stopped at, its call already closed
    bool refused = false;
};

// The debugger on the simulator target, stopping at breakpoints.
class SimulatorSide : public SimulatorDebugSession
{
public:
    explicit SimulatorSide(const QString &elf) : SimulatorDebugSession("ARM7TDMI", elf) {}

    // Runs (or starts) to a single breakpoint at `address`.
    bool runTo(unsigned address, bool first)
    {
        debugger.clearBreakpoint(nullptr);
        if (!debugger.createBreakpoint(false, ARMDebugger::Execute, address & ~1u, 1, 0, 0xFFFFFFFF, false, 0, false,
                                       "Stop"))
            return false;
        return resume(first, QStringLiteral("0x0")) && !debugger.lastMatchedBreakpoints().empty();
    }

    Stop stop()
    {
        ARMRegisters *r = sim.target->registers2();
        Stop s;
        s.pc = r->getPC();
        s.cpsr = r->getRegister(ARMRegisters::cpsr);
        s.lr = r->getCurrentModeRegister(ARMRegisters::CurrentLR);
        s.spsr = r->getCurrentModeRegister(ARMRegisters::CurrentSPSR);
        s.frames = framesOf(debugger);
        return s;
    }
};

QString frameText(const FrameRecord &f)
{
    return QStringLiteral("0x%1 %2 %3:%4").arg(f.pc, 0, 16).arg(f.function, f.file).arg(f.line);
}

// The two sides agree on the registers and on every frame; the reference's outermost frames in
// the assembly start-up code (no call-frame information) are beyond the debugger's stack. With
// `shown`, the debugger's stack ends after that many frames (at an assembly handler that made a
// call, whose saved lr only call-frame information could find).
void expectSameStop(const Stop &ours, Stop theirs, size_t shown = 0)
{
    EXPECT_EQ(ours.pc, theirs.pc);
    EXPECT_EQ(ours.cpsr, theirs.cpsr) << ARMRegisters::getModeString(ours.cpsr).toStdString();
    EXPECT_EQ(ours.lr, theirs.lr);
    // Supervisor mode's spsr is unknown from reset; the exception modes' are the entry's.
    const unsigned mode = ARMRegisters::getMode(theirs.cpsr);
    if (mode == ARMRegisters::IRQ || mode == ARMRegisters::FIQ || mode == ARMRegisters::Abort) {
        EXPECT_EQ(ours.spsr, theirs.spsr);
    }
    bool dropped = false;
    if (shown && theirs.frames.size() > shown) {
        theirs.frames.resize(shown);
        dropped = true;
    }
    while (theirs.frames.size() > ours.frames.size() && theirs.frames.back().file.endsWith(QLatin1String(".S"))) {
        theirs.frames.pop_back();
        dropped = true;
    }
    EXPECT_TRUE(dropped) << "the reference's stack no longer reaches the start-up code";
    QStringList oursText, theirsText;
    for (const FrameRecord &f : ours.frames)
        oursText << frameText(f);
    for (const FrameRecord &f : theirs.frames)
        theirsText << frameText(f);
    EXPECT_EQ(oursText, theirsText);
}

// Both sides at thumb_leaf's first instruction, where the tests raise the IRQ line.
class ClassicExceptionReference : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(elf.isEmpty());
        leaf = ours.symbol("thumb_leaf");
        ASSERT_TRUE(ours.runTo(leaf, true));
        ASSERT_TRUE(theirs.runTo(leaf));
    }

    RegisterModel model{true};
    const QString elf = program("arm7");
    SimulatorSide ours{elf};
    UnicornReference theirs{elf};
    unsigned leaf = 0;
};

TEST_F(ClassicExceptionReference, IrqAndDataAbortStopsAgreeWithUnicorn)
{
    const unsigned irqHandler = ours.symbol("irq_handler");
    const unsigned irqWork = ours.symbol("irq_work");
    const unsigned abortHandler = ours.symbol("dabort_handler");

    // The IRQ line is raised before thumb_leaf's first instruction runs.
    expectSameStop(ours.stop(), theirs.stop(elf));
    ours.sim.target->raiseInterrupt(0);
    theirs.enter(ARMRegisters::IRQ, 0x18, 4, leaf & ~1u);

    // In the IRQ handler: at its entry, after its first two instructions (lr made the return
    // address, the registers stacked), and in the C function it calls.
    struct Step {
        const char *what;
        unsigned address;
        size_t shown = 0;
    };
    const Step irqSteps[] = {
        {"irq handler", irqHandler},
        {"irq handler + 4", irqHandler + 4},
        {"irq handler + 8", irqHandler + 8},
        {"irq work", irqWork, 2},
    };
    for (const Step &s : irqSteps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(ours.runTo(s.address, false));
        ASSERT_TRUE(theirs.runTo(s.address));
        expectSameStop(ours.stop(), theirs.stop(elf), s.shown);
    }

    // Back in main after the handler's return to thumb_leaf, then on to the refused load: the
    // abort handler's caller is the load.
    {
        SCOPED_TRACE("after the irq");
        const unsigned after = ours.symbol("raise_irq");
        ASSERT_TRUE(ours.runTo(after, false));
        ASSERT_TRUE(theirs.runTo(after));
        expectSameStop(ours.stop(), theirs.stop(elf));
    }
    ASSERT_TRUE(theirs.runToRefusal());
    const unsigned load = theirs.reg(UC_ARM_REG_PC);
    EXPECT_EQ(theirs.stop(elf).frames.front().line, lineOf("arm7.c", "abort-load"));
    theirs.enter(ARMRegisters::Abort, 0x10, 8, load + 4);
    const Step abortSteps[] = {
        {"abort handler", abortHandler},
        {"abort handler + 4", abortHandler + 4},
        {"abort handler's return", abortHandler + 24},
    };
    for (const Step &s : abortSteps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(ours.runTo(s.address, false));
        ASSERT_TRUE(theirs.runTo(s.address));
        expectSameStop(ours.stop(), theirs.stop(elf));
    }
    // Past the load, and the second round's IRQ-free way to the next abort.
    {
        SCOPED_TRACE("after the abort");
        ASSERT_TRUE(ours.runTo(load + 4, false));
        ASSERT_TRUE(theirs.runTo(load + 4));
        expectSameStop(ours.stop(), theirs.stop(elf));
        EXPECT_EQ(ours.sim.target->peekUint32(ours.symbol("aborts")), 1u);
    }
}

// Vector catch of the classic exceptions on the simulator: each enabled exception the program
// takes stops at its vector, before the vector's instruction runs, under its name, in the state
// Unicorn's core is in after the same entry.
TEST_F(ClassicExceptionReference, VectorCatchStopsAtEachVectorByName)
{
    ours.debugger.clearBreakpoint(nullptr);
    for (const auto &[name, byDefault] : ours.debugger.getExceptionTypes(0))
        ours.debugger.setExceptionEnabled(name, name != QLatin1String("Reset"));

    // Stops from go: the IRQ raised at thumb_leaf, the abort of the refused load in each of
    // the three rounds (no more IRQs: the line is raised once).
    auto caught = [&](const char *name, unsigned vector) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ours.resume(false));
        EXPECT_EQ(ours.debugger.lastMatchedException(), name);
        ASSERT_TRUE(theirs.runTo(vector));
        // At the vector nothing names a handler yet: the stack is the vector alone. No sized
        // symbol holds the vectors (addr2line names the nearest one before them).
        Stop mine = ours.stop(), reference = theirs.stop(elf);
        mine.frames.front().function = reference.frames.front().function = QString();
        expectSameStop(mine, reference, 1);
    };
    ours.sim.target->raiseInterrupt(0);
    theirs.enter(ARMRegisters::IRQ, 0x18, 4, leaf & ~1u);
    caught("IRQ", 0x18);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(theirs.runToRefusal()) << std::hex << theirs.reg(UC_ARM_REG_PC);
        const unsigned load = theirs.reg(UC_ARM_REG_PC);
        theirs.enter(ARMRegisters::Abort, 0x10, 8, load + 4);
        caught("D_Abort", 0x10);
    }
}

} // namespace

namespace {

// Execution breakpoints on the IRQ and FIQ vectors: the interrupt raised at thumb_leaf stops
// the program at the vector, before the vector's instruction runs (no cycle passes), in the
// state Unicorn's core is in after the same entry. The program masks FIQs: both sides unmask
// them at thumb_leaf. The IRQ's handler then runs from the vector as before.
TEST(ClassicExceptionVectors, BreakpointsOnTheInterruptVectorsStopAtTheEntry)
{
    RegisterModel model(true);
    const QString elf = program("arm7");
    ASSERT_FALSE(elf.isEmpty());
    struct Case {
        const char *name;
        int line; // raiseInterrupt's number
        unsigned mode;
        unsigned vector;
        unsigned masks;
    };
    const Case cases[] = {
        {"IRQ", 0, ARMRegisters::IRQ, 0x18, 0x80},
        {"FIQ", 1, ARMRegisters::FIQ, 0x1C, 0xC0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorSide ours(elf);
        UnicornReference theirs(elf);
        const unsigned leaf = ours.symbol("thumb_leaf");
        ASSERT_TRUE(ours.runTo(leaf, true));
        ASSERT_TRUE(theirs.runTo(leaf));
        ARMRegisters *r = ours.sim.target->registers2();
        r->setRegister(ARMRegisters::cpsr, r->getRegister(ARMRegisters::cpsr) & ~0x40u);
        theirs.setReg(UC_ARM_REG_CPSR, theirs.reg(UC_ARM_REG_CPSR) & ~0x40u);
        const unsigned cycles = ours.sim.target->cycleCount();

        // A breakpoint at the vector, and one where the program ends should the vector be passed.
        ours.debugger.clearBreakpoint(nullptr);
        ASSERT_NE(ours.debugger.createBreakpoint(false, ARMDebugger::Execute, c.vector, 1, 0, 0xFFFFFFFF, false, 0,
                                                 false, "Stop"),
                  nullptr);
        ASSERT_NE(ours.debugger.createBreakpoint(false, ARMDebugger::Execute, ours.symbol("finished"), 1, 0,
                                                 0xFFFFFFFF, false, 0, false, "Stop"),
                  nullptr);
        ours.sim.target->raiseInterrupt(c.line);
        theirs.enter(c.mode, c.vector, 4, leaf & ~1u, c.masks);
        ASSERT_TRUE(ours.resume(false));
        ASSERT_EQ(r->getPC(), c.vector);
        EXPECT_EQ(ours.sim.target->cycleCount(), cycles) << "the vector's instruction ran";
        EXPECT_EQ(ours.debugger.lastMatchedBreakpoints().size(), 1u);
        Stop mine = ours.stop(), reference = theirs.stop(elf);
        mine.frames.front().function = reference.frames.front().function = QString();
        expectSameStop(mine, reference, 1);
        if (c.line == 0) {
            SCOPED_TRACE("the handler");
            const unsigned handler = ours.symbol("irq_handler");
            ASSERT_TRUE(ours.runTo(handler, false));
            ASSERT_TRUE(theirs.runTo(handler));
            expectSameStop(ours.stop(), theirs.stop(elf));
        }
    }
}

} // namespace
