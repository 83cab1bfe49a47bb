// The gdb side of the session comparisons: runs gdb-multiarch on qemu-system-arm with the
// recording script over a program and a list of breakpoints and parses what it prints; and the
// debugger's own account of a stop in the same form.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <set>
#include <vector>

class ARMDebugger;
class QTemporaryDir;
class ARMSimulatorTargetInterface;

namespace session {

struct FrameRecord {
    unsigned pc = 0;
    QString function; // without its type
    QString file;     // base name
    int line = 0;
    bool signal = false; // gdb's frame for an exception entry
    bool tailCall = false; // gdb's frame of a function that left by a tail call
};

struct StopRecord {
    unsigned pc = 0;
    std::map<QString, unsigned> registers;
    std::vector<FrameRecord> frames;
    QByteArray ram; // the RAM at the stop
    QStringList values; // of the call and print commands run at the stop, in order
    QStringList lists;  // of the info locals / info args commands: "name = value" joined by "|"
};

struct Board {
    QString machine;     // qemu -M
    QString cpu;         // qemu -cpu, may be empty
    unsigned ramStart;
    unsigned ramLength;
    QString registerNames; // for the recording script
};
Board cortexM3Board();
// The ARM926 of qemu's versatilepb, standing in for an ARM7TDMI.
Board arm7Board();

// A program of the session test data built by the fixtures: sources below the test data
// folder, for the Cortex-M3 (Thumb, cm3.ld) or the ARM7TDMI (ARM with interworking, arm7.ld),
// at the optimisation level, with no start files. Empty when it cannot be built.
enum class Core { CortexM3, Arm7 };
QString sessionProgram(const QString &name, const QStringList &sources, Core core, const char *level);

// True once the debugger has stopped (or when already known to be), after at most 1000 polls.
bool waitStopped(ARMDebugger &debugger, bool stopped = false);

// The stops gdb reports for the program with the breakpoints ("break <location>", "watch
// <expr>", "rwatch <expr>"), after `stops` continues, then one stop after each of the step
// commands (next, step, stepi, nexti, finish, continue; "call <expr>" and "print <expr>" add
// their value to the stop's values instead, "info locals" and "info args" their list to its
// lists, "watch <expr>" and "rwatch <expr>" set a watchpoint there); fails the calling test on
// a missing tool or a failed run.
std::vector<StopRecord> recordWithGdb(const QString &elf, const Board &board, const QStringList &breaks, int stops,
                                      const QStringList &steps = {});

// The debugger's frames after a locate, in the record form.
std::vector<FrameRecord> framesOf(ARMDebugger &debugger);

// A function name without the type locate puts in front of it ("int fib" -> "fib").
QString bareName(const QString &function);

// Compares the debugger's frames at a stop with gdb's, adding to `seen` the known-difference
// rows met: "caller-pc" (a caller's pc is its call instruction), "signal-frame" (gdb's frame for
// an exception entry), and, when `functionBreakpoint` names the function the stop is at the
// entry of, "function-breakpoint <name>", and "no-cfi-caller" (gdb's outermost frames in
// assembly code without call-frame information, where the debugger's stack ends) (ours at the symbol, gdb after the prologue: frame 0's
// pc and line are then not compared). Fails the calling test on any other difference.
void compareFrames(const StopRecord &theirs, const std::vector<FrameRecord> &ours, std::set<QString> &seen,
                   const QString &functionBreakpoint = QString());

// The debugger bound to a simulator target of the core ("CortexM3", "ARM7TDMI"), the program's
// loadable segments written through the target, the core reset and the symbols loaded.
class SimulatorDebugSession
{
public:
    SimulatorDebugSession(const char *core, const QString &elf);

    unsigned symbol(const char *name);
    // Starts the program at `start` (empty: its entry) or, with `first` false, lets it go on;
    // then polls the debugger a few times. Whether it stopped.
    bool resume(bool first, const QString &start = QString());

    SimSession sim;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger{&helper};
};

// The preemptive kernel program of the simulator tests (tasks switched by SysTick and PendSV)
// as its project (loader/tests/data/rtos/rtos.wzp) builds it with dravobuild in dir: the ELF
// file's path, or empty after failing the calling test.
QString buildRtosProject(const QTemporaryDir &dir);

// The rows of a known-differences file: "<kind> <subject>: <reason>"; '#' starts a comment.
std::map<QString, QString> knownDifferences(const QString &path);

// Writes the program's loadable segments through the target, then resets the core.
void download(ARMSimulatorTargetInterface &target, const QString &elf);

// Fails the calling test for each row of the known-differences file not in `seen` and each
// entry of `seen` the file does not hold.
void checkDifferences(const QString &file, const std::set<QString> &seen);

} // namespace session
