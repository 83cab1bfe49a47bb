// What the tests of the cores with halting debug share: a program built with arm-none-eabi-gcc
// run to breakpoints on its functions, single-stepped at one stop and read at its end, the same
// way on the simulator target and on a hardware target.
#pragma once

#include "SimulatorTargetSupport.h"

#include <ostream>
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
