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

