// One instruction of the program simulator as a block runs it: where the block handler choice
// gives the instruction a handler of its own (ARMSpecialiseForBlock), that handler runs on the
// register slots of the mode, under the IT state as the block runner gives it; every other
// instruction takes the simulator's step (whose cached handler a block also runs for it). So a
// test that compares state after every instruction covers the handlers that runs from blocks
// execute, one instruction at a time.
#pragma once

#include "arm/isa/sim/ARMProgramSimulator.h"

class ARMSimulatorRAM;

namespace blockstep {

// Steps sim, over its memory ram, by one instruction as described; returns whether it is still
// running. A block handler that faults is undone and the instruction taken by the step, which
// reports the fault as a run would.
bool stepAsBlock(ARMProgramSimulator &sim, ARMSimulatorRAM &ram);

// Whether the last stepAsBlock ran a block handler (for a test that wants to know the
// handlers were reached at all).
bool lastRanBlockHandler();

} // namespace blockstep
