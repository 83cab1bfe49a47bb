#pragma once
// The program's end through a semihosting call, as a debugger stop shows it: a bkpt 0xab on a
// Cortex-M (or Thumb) core, a SWI 0x123456 (ARM) or 0xab (Thumb) caught at the SWI vector of a
// classic core. dravoload's run and the IDE's debugging session both serve it through these
// functions, so that a program ends with the same status under either.

#include <optional>

class DebuggerBreakpoint;
class SymbolicDebuggerInterface;
class TargetInterface;

namespace semihosting {

// The SWI vector of a classic core.
constexpr unsigned kSWIVector = 8;

// Semihosting operation numbers (r0 at the call).
constexpr unsigned kSysExit = 0x18;
constexpr unsigned kSysExitExtended = 0x20;

struct Call {
    unsigned operation = 0;
    // r1 at the call; for an exit, the program's exit status derived from it: SYS_EXIT's
    // reason 0x20026 ("application exit") gives 0 and any other reason 1; SYS_EXIT_EXTENDED's
    // block of reason and status gives the status after 0x20026 and 1 after any other reason.
    unsigned argument = 0;
    bool isExit() const { return operation == kSysExit || operation == kSysExitExtended; }
};

// The semihosting call the stopped target is at: the debugger caught the SWI exception, or
// (swiByBreakpoint) the core stopped on the SWI vector by a breakpoint there, and the
// instruction before the exception's return address is a semihosting SWI; or the pc is at a
// bkpt 0xab. Nothing when the stop is elsewhere, the target is not an ARM one or cannot be
// read. Without a debugger (a run without one) no exception was caught: only the stop's own
// instruction, or the SWI vector by a breakpoint, is looked at.
std::optional<Call> callAtStop(SymbolicDebuggerInterface *debugger, TargetInterface *target, bool swiByBreakpoint);

// Whether the core is a classic one (ARM7, ARM9, ARM11: its semihosting call is a SWI).
bool classicCore(TargetInterface *target);

// Whether the stopped target's pc is the SWI vector.
bool atSWIVector(TargetInterface *target);

// A breakpoint on the SWI vector that catches a classic core's semihosting call where the
// session does not catch the SWI exception itself; not visible in the user's views. The ARM
// debugger resumes a stop that is only this breakpoint's for a SWI of the program's own by
// itself (ARMDebugger::isSWIExitCatchOnlyStop), so the user's temporary breakpoints and a step
// under way outlive the handler's run. The catch takes no hardware unit another breakpoint
// needs (ARMDebugger::catchSWIExit): where none is free it waits for one. False for a core that
// is not a classic one or a debugger that is not the ARM one; throws the target's
// DebuggerBreakpointFailure (or HException) when the breakpoint cannot be set at all.
bool catchSWIByBreakpoint(SymbolicDebuggerInterface *debugger, TargetInterface *target);

} // namespace semihosting
