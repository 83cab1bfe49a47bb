// What the tests of the cores with halting debug share: a program built with arm-none-eabi-gcc
// run to breakpoints on its functions, single-stepped at one stop and read at its end, the same
// way on the simulator target and on a hardware target.
#pragma once

#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct Stop {
    unsigned pc, r0, r1, lr;
    bool operator==(const Stop &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Stop &s);
// The PC, r0, r1 and lr of the current mode.
Stop stopOf(ARMRegisters &r);
// r0-r15 and the CPSR of the current mode.
std::vector<unsigned> currentRegisters(ARMRegisters &r);

struct ProgramRun {
    std::vector<Stop> stops;
    std::vector<Stop> steps;
    std::vector<unsigned> registers;
    std::vector<unsigned> result;
};

inline const char *const kBreakAt[] = {"fill", "fold", "mix", "finished"};
inline constexpr int kMaxStops = 40, kSteps = 12;

template <class Target, class Go, class Step, class Regs, class Word>
ProgramRun runProgram(const SimProgram &program, Target &t, Go go, Step step, Regs regs, Word word)
{
    ProgramRun run;
    std::vector<ARMBreakpoint *> made;
    t.debugBegin();
    for (const char *name : kBreakAt)
        made.push_back(t.addBreakpoint(program.symbol(name), 4, 0, 0xFFFFFFFFu, 0,
                                       ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, true));
    for (int i = 0; i < kMaxStops && go(); ++i) {
        run.stops.push_back(stopOf(regs()));
        if (regs().getPC() == program.symbol("finished"))
            break;
        // Single steps from the second stop in "fold" on.
        if (run.stops.size() == 4)
            for (int k = 0; k < kSteps; ++k) {
                step();
                run.steps.push_back(stopOf(regs()));
            }
    }
    run.registers = currentRegisters(regs());
    for (unsigned i = 0; i < 8; ++i)
        run.result.push_back(word(program.symbol("result") + 4 * i));
    for (ARMBreakpoint *b : made)
        t.removeBreakpoint(b);
    return run;
}


// The stops of watch.c from main on (the start-up's clearing writes zeros over zeros, which
// gdb does not report) under a write watch on buffer[2], a read watch on buffer[5] and a
// breakpoint at "finished": each stop's PC, as hexadecimal text.
template <class Target, class Go, class Regs>
QStringList watchStops(const SimProgram &program, Target &t, Go go, Regs regs)
{
    QStringList stops;
    const unsigned any = 0xFFFFFFFFu, buffer = program.symbol("buffer"), finished = program.symbol("finished");
    t.debugBegin();
    ARMBreakpoint *toMain = t.addBreakpoint(program.symbol("main"), 4, 0, any, 0,
                                            ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, true);
    const bool atMain = go() && regs().getPC() == program.symbol("main");
    t.removeBreakpoint(toMain);
    if (!atMain)
        return {QStringLiteral("main not reached")};
    const std::vector<ARMBreakpoint *> made = {
        t.addBreakpoint(finished, 4, 0, any, 0, ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction, true),
        t.addBreakpoint(buffer + 8, 4, 0, any, 0, ARMTargetInterface::BreakDataWrite, true),
        t.addBreakpoint(buffer + 20, 4, 0, any, 0, ARMTargetInterface::BreakDataRead, true)};
    for (int i = 0; i < kMaxStops && go(); ++i) {
        const unsigned pc = regs().getPC();
        stops << QStringLiteral("%1").arg(pc, 8, 16, QLatin1Char('0'));
        if (pc == finished)
            break;
    }
    for (ARMBreakpoint *b : made)
        t.removeBreakpoint(b);
    return stops;
}

// The same stops of gdb's watch and rwatch under qemu (empty, with the error set, when it fails).
QStringList qemuWatchStops(const QTemporaryDir &dir, const SimCore &core, const SimProgram &program, QString &error);

// Where trap.c stops with the supervisor call's vector caught: "pc lr cpsr" of the mode it is
// in, as hexadecimal text.
QString caughtStop(ARMRegisters &r);
// The same under qemu, with a breakpoint on the vector.
QString qemuCaughtStop(const SimCore &core, const SimProgram &program, QString &error);

// The watchpoint pairs and vector catch of a core with halting debug against gdb on qemu's
// ARM1136: the stops of a write watch and a read watch (after the access, before the next
// instruction), and the stop at a caught supervisor call's vector with the mode's link register
// and status. Session is a connected session's type (target, registers, waitForStop); faults
// gives its emulated core's faults and reason the debug interface's stop reason.
template <class Session, class Faults, class Reason>
void watchpointsAndVectorCatchAgainstGdb(Faults faults, Reason reason)
{
    using R = ARMRegisters::Register;
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    const SimCore &core = simCore("ARM1136JS");
    QTemporaryDir dir;
    const SimProgram watch = buildSimProgram(dir, core, {"watch.c"}, QStringLiteral("watch"));
    ASSERT_TRUE(watch.ok) << watch.error.toStdString();
    const SimProgram trap = buildSimProgram(dir, core, {"trap.c"}, QStringLiteral("trap"));
    ASSERT_TRUE(trap.ok) << trap.error.toStdString();
    const auto start = [](auto &s, const SimProgram &program) {
        s.target->downloadBytes(0, unsigned(program.image.size()), reinterpret_cast<const unsigned char *>(program.image.constData()));
        ARMRegisters &file = s.registers();
        (void)file.getRegister(ARMRegisters::r13_und);
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            file.setRegister(R(i), 0);
        file.setRegister(ARMRegisters::cpsr, 0xD3);
        file.setPC(0);
    };

    QString error;
    const QStringList expected = qemuWatchStops(dir, core, watch, error);
    ASSERT_FALSE(expected.isEmpty()) << error.toStdString();
    {
        Session s;
        s.connect();
        start(s, watch);
        const QStringList ours = watchStops(watch, *s.target, [&] { s.target->go(); return s.waitForStop(); },
                                            [&]() -> ARMRegisters & { return s.registers(); });
        EXPECT_EQ(ours.join(' ').toStdString(), expected.join(' ').toStdString());
        EXPECT_TRUE(faults(s).empty());
    }

    const QString caught = qemuCaughtStop(core, trap, error);
    ASSERT_FALSE(caught.isEmpty()) << error.toStdString();
    Session s;
    s.connect();
    start(s, trap);
    s.target->debugBegin();
    s.target->setVectorCatch(1u << 2);
    s.target->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(reason(s), int(ARMDebugInterface::StoppedVectorCatch));
    const QStringList ours = caughtStop(s.registers()).split(' '), gdbs = caught.split(' ');
    ASSERT_EQ(ours.size(), 3);
    ASSERT_EQ(gdbs.size(), 3);
    // pc and lr as they are; of the status the mode, state and interrupt masks.
    EXPECT_EQ(ours.mid(0, 2), gdbs.mid(0, 2));
    EXPECT_EQ(ours[2].toUInt(nullptr, 16) & 0xFF, gdbs[2].toUInt(nullptr, 16) & 0xFF);}
