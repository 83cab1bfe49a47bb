// A program built with arm-none-eabi-gcc, downloaded through the EmbeddedICE debug interface
// into the emulated ARM7TDMI and run with software breakpoints (the pattern breakpoints that one
// watchpoint unit recognises): it stops at the same breakpoints in the same order, with the same
// registers, and ends in the same state as on the simulator target and under qemu-system-arm.
#include "EmbeddedIceSupport.h"
#include "SimulatorTargetSupport.h"

#include "arm/target/ARMSoftwareBreakpoint.h"
#include "tests/common/TestUtil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// The defaulted comparison covers all four fields, so two equal vectors of stops mean the same
// breakpoints, in the same order, with the same argument and link registers.
struct Stop
{
    unsigned pc, r0, r1, lr;
    bool operator==(const Stop &) const = default;
};

// gtest prints a failed comparison through this operator; eight zero-padded hex digits per
// register keep the stops of two runs easy to line up.
std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << QStringLiteral("pc=%1 r0=%2 r1=%3 lr=%4")
                     .arg(s.pc, 8, 16, QLatin1Char('0'))
                     .arg(s.r0, 8, 16, QLatin1Char('0'))
                     .arg(s.r1, 8, 16, QLatin1Char('0'))
                     .arg(s.lr, 8, 16, QLatin1Char('0'))
                     .toStdString();
}

// Registers are read through the mode the core stopped in, so lr is that mode's banked copy.
Stop stopOf(ARMRegisters &r)
{
    using C = ARMRegisters::CurrentModeRegister;
    return {r.getPC(), r.getCurrentModeRegister(C(0)), r.getCurrentModeRegister(C(1)),
            r.getCurrentModeRegister(ARMRegisters::CurrentLR)};
}

// r0-r15 and the CPSR of the current mode.
std::vector<unsigned> finalRegisters(ARMRegisters &r)
{
    std::vector<unsigned> v;
    // Index 16 is the CPSR, which makes 17 values in all.
    for (unsigned i = 0; i <= 16; ++i)
        v.push_back(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)));
    return v;
}

// Upper bound for both run loops. The expected run makes 23 stops, so 40 leaves room for surplus
// stops to show up in the comparison, while a program that never reaches its end still terminates
// the loop.
constexpr int kMaxStops = 40;

struct RunRecord
{
    std::vector<Stop> stops;
    std::vector<unsigned> registers;
    std::vector<unsigned> result;
};

// Functions whose entry is a breakpoint. The symbol "finished" is set apart from these because
// reaching it ends a run.
const char *const kBreakAt[] = {"fill", "fold", "mix"};

// Produces the reference record. Both run functions set the same four breakpoints and note a stop
// before testing for "finished", so that address is the last entry of a complete run.
RunRecord runOnSimulator(const SimProgram &program)
{
    RunRecord run;
    SimSession session(simCore("ARM7TDMI"));
    session.connect();
    session.download(program);
    // The emulated core starts with cleared registers after its download, so r0 to r12 are cleared
    // here too; otherwise leftovers in registers the program never writes could make the final
    // states differ.
    for (unsigned r = 0; r <= 12; ++r)
        session.registers().setCurrentModeRegister(ARMRegisters::CurrentModeRegister(r), 0);
    ARMSimulatorTargetInterface &t = *session.target;
    t.debugBegin();
    for (const char *name : kBreakAt)
        t.addBreakpoint(program.symbol(name), 1, 0, 0xFFFFFFFFu, 0,
                        ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, false);
    t.addBreakpoint(program.symbol("finished"), 1, 0, 0xFFFFFFFFu, 0,
                    ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, false);
    // A false return from gowait ends the loop early, which leaves a shorter list of stops rather
    // than an error here.
    for (int i = 0; i < kMaxStops && t.gowait(20000); ++i) {
        run.stops.push_back(stopOf(session.registers()));
        if (session.registers().getPC() == program.symbol("finished"))
            break;
    }
    run.registers = finalRegisters(session.registers());
    // Eight consecutive words, from result + 0 to result + 28.
    for (unsigned i = 0; i < 8; ++i)
        run.result.push_back(session.word(program.symbol("result") + 4 * i));
    return run;
}

// The session comes from the caller, because the test still inspects the core's faults, the
// breakpoint unit and the target memory after the run.
RunRecord runOnEmulatedCore(const SimProgram &program, EmbeddedIceSession &session)
{
    RunRecord run;
    session.connect();
    session.download(program.image);
    EmbeddedIceProbeTarget &t = *session.target;
    t.debugBegin();
    for (const char *name : kBreakAt)
        t.addBreakpoint(program.symbol(name), 1, 0, 0xFFFFFFFFu, 0,
                        ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, false);
    t.addBreakpoint(program.symbol("finished"), 1, 0, 0xFFFFFFFFu, 0,
                    ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, false);
    for (int i = 0; i < kMaxStops; ++i) {
        // Resuming and waiting are separate here: go() starts the core and waitForStop() polls
        // until the stop is seen. If the polls run out, the record ends with the stops made so
        // far.
        t.go();
        if (!session.waitForStop())
            break;
        run.stops.push_back(stopOf(session.registers()));
        if (session.registers().getPC() == program.symbol("finished"))
            break;
    }
    run.registers = finalRegisters(session.registers());
    for (unsigned i = 0; i < 8; ++i)
        run.result.push_back(unsigned(t.peekWord(program.symbol("result") + 4 * i)));
    return run;
}

} // namespace

TEST(EmbeddedIceRun, ConnectChecksTheUnitAndHaltsTheCoreWhereItRuns)
{
    EmbeddedIceSession session;
    session.connect();
    EXPECT_TRUE(session.target->isStopped());
    EXPECT_TRUE(session.rig.core.inDebugState());
    EXPECT_EQ(session.registers().getPC(), session.rig.core.haltAddress());
    // The low five bits of the CPSR are the mode; the rig starts the core with 0xD3, and 0xD3 &
    // 0x1F is 0x13, supervisor mode.
    EXPECT_EQ(session.registers().getRegister(ARMRegisters::cpsr) & 0x1F, 0x13u);
    EXPECT_TRUE(session.rig.core.m_faults.empty());
}

// A chain whose only device is a bypass register: the EmbeddedICE registers do not read back.
TEST(EmbeddedIceRun, ConnectRefusesAChainWithoutEmbeddedIce)
{
    // The last argument, false, puts the bypass device on the chain in place of the core.
    EmbeddedIceSession session(EmbeddedIceTarget::ARM7, "ARM7TDI", false);
    // The settings are passed on by hand because this test calls the target's connect() directly
    // instead of going through the session.
    session.target->syncSettingsWithProject(session.project.project(), "Debug");
    QString message;
    try {
        session.target->connect(QString(), true);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Target not responding."));
    // A refused connection must leave nothing behind: no connected state and no debug interface
    // object.
    EXPECT_FALSE(session.target->isConnected());
    EXPECT_EQ(session.target->getDebugInterface(), nullptr);
}

TEST(EmbeddedIceRun, StopsAtTheSameBreakpointsInTheSameOrderAsTheSimulatorAndQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore("ARM7TDMI");
    QTemporaryDir dir;
    const SimProgram program = buildSimProgram(dir, core, {"hwstops.c"});
    ASSERT_TRUE(program.ok) << program.error.toStdString();

    const RunRecord sim = runOnSimulator(program);
    EmbeddedIceSession session;
    const RunRecord ours = runOnEmulatedCore(program, session);
    // The streamed front() is evaluated only when the expectation fails, so it is not reached with
    // an empty list.
    EXPECT_TRUE(session.rig.core.m_faults.empty()) << session.rig.core.m_faults.front();

    // 2 x fill, 2 x fold, 18 x mix, then the exit trap.
    ASSERT_EQ(sim.stops.size(), 23u);
    EXPECT_EQ(ours.stops, sim.stops);
    EXPECT_EQ(ours.registers, sim.registers);
    EXPECT_EQ(ours.result, sim.result);
    // Only the shared unit was used, and the program's code reads back as built.
    EXPECT_EQ(session.target->softwareBreakpointUnitUseCount(), 4u);
    // The first instruction of mix carried a breakpoint during the run, so these 64 bytes include
    // a place the debugger had patched. The image is loaded at address 0, so a symbol's address is
    // also its offset in the image.
    std::vector<unsigned char> code(64);
    session.target->peekBytes(program.symbol("mix"), 64, code.data());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(code.data()), 64),
              program.image.mid(int(program.symbol("mix")), 64));

    // qemu (its ARM926 runs the ARMv4T code) with gdb: the same stops in the same order.
    QStringList commands;
    // The star makes gdb break at the exact address; given a function name it could move past the
    // prologue, and r0, r1 and lr might then differ from the other runs.
    for (const char *name : kBreakAt)
        commands << QStringLiteral("break *0x%1").arg(program.symbol(name), 0, 16);
    commands << QStringLiteral("break *0x%1").arg(program.symbol("finished"), 0, 16);
    // One continue and one print for each stop of the simulator run, so the length of the gdb
    // script follows from that record. The doubled backslash leaves the newline escape for gdb's
    // own printf.
    for (size_t i = 0; i < sim.stops.size(); ++i)
        commands << "continue" << "printf \"STOP %08x %08x %08x %08x\\n\", $pc, $r0, $r1, $lr";
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    std::vector<Stop> qemu;
    // Anchored at both ends, so other gdb output is skipped; trimming each line first removes a
    // trailing carriage return that would defeat the match.
    static const QRegularExpression line(
        QStringLiteral("^STOP ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8}) ([0-9a-f]{8})$"));
    for (const QByteArray &l : out.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(l).trimmed());
        if (m.hasMatch())
            qemu.push_back({m.captured(1).toUInt(nullptr, 16), m.captured(2).toUInt(nullptr, 16),
                            m.captured(3).toUInt(nullptr, 16), m.captured(4).toUInt(nullptr, 16)});
    }
    EXPECT_EQ(ours.stops, qemu);
}
