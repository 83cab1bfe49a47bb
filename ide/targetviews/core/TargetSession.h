// The rules of the IDE's target side that need no widget: what a target interface's
// capability bits allow, the facts the command enabling reads of the target, the target
// indicator's text, what a debug start does for its flags, where the program is started, when
// the initial breakpoint is set, how the debugger's stop is handled while start-up is
// incomplete, and the small text conversions the debug start uses.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace targetsession {

// Capability bits of a target interface.
enum Capability : unsigned {
    MemoryRead = 0x1,
    MemoryWrite = 0x2,
    Load = 0x4,
    Verify = 0x8,
    Reset = 0x10,
    Debug = 0x20,
    Execute = 0x40,
    Interrupts = 0x80,
    CycleCount = 0x200,
    Attach = 0x400,
    InstructionCount = 0x1000,
    NoVerify = 0x20000,
};

// What the capability queries answer. held: a target interface is current; capabilities are
// its own, or the remembered ones of the last connected target when none is held.
struct Capabilities {
    bool canDebug = false;
    bool canAttach = false;
    bool canExecute = false;
    bool canLoad = false;
    bool canVerify = false;
    bool canAccessMemory = false;
    bool canReset = false;
    bool countsCycles = false;
    bool hasInterrupts = false;
};
Capabilities capabilitiesOf(bool held, unsigned capabilities);

// The facts the command enabling reads of the target.
struct TargetFacts
{
    bool connected = false;
    bool connecting = false; // the target is current and its connect is under way on the worker
    bool canAutoConnect = false;
    bool canDebug = false;
    bool canAttach = false;
    bool canExecute = false;
    bool canLoad = false;
    bool canAccessMemory = false;
    bool canVerify = false;
    bool interfaceExists = false;
    unsigned capabilities = 0; // of the target interface; read only when it exists
    bool canAccessInterruptsEnables = false;
    bool interruptsEnabled = false;
};
TargetFacts targetFacts(bool held, bool connected, unsigned capabilities, const QString &autoConnectTarget);

// The target indicator: " Disconnected " without a target; " <device> on <name> " with a
// device identification, else " <name> ".
QString indicatorText(bool held, const QString &deviceId, const QString &name);

// The debug-start flags.
enum StartFlag : int { ResetFlag = 0x1, LoadFlag = 0x2, StopAtEntryFlag = 0x4 };

struct StartPlan {
    bool attach = false;      // neither reset nor load: the debugger attaches
    bool resetLoading = false; // the reset's second argument
    bool load = false;         // an executable is required and the load files are downloaded
    bool stopAtEntry = false;  // the debugger's start stops at the entry point
};
StartPlan startPlan(int flags);

// Where the debugger starts the program: the project's entry symbol when set; else "0x" and
// the main load file's entry point in lower-case hexadecimal when it has one; else null.
QString entryPoint(const QString &entrySymbol, bool haveMainLoadFile, bool hasEntryPoint, uint32_t entry);

// Whether the initial breakpoint is wanted: an expression, not an attach, and the mode
// "Always", or "Only With No Breakpoints Set" with none set.
bool wantInitialBreakpoint(const QString &expression, bool attach, const QString &mode, int breakpointsSet);

// What the debugger poll does once the debugger reports the program stopped.
struct StopDecision {
    bool completeStartup = false; // clear the completion breakpoint and mark start-up complete
    bool resume = false;          // let the program go on; the poll keeps running
    bool report = true;           // stop polling and report the stop
};
// startupComplete: the debugger's flag; completionMatched: the startup-completion breakpoint
// is among the breakpoints matched at the stop, of matchedCount in all.
StopDecision stopDecision(bool startupComplete, bool completionMatched, int matchedCount, bool resumeAfterStartup);

// The program's argument words: split at blanks, empty words dropped.
QStringList commandArguments(const QString &text);

// An unsigned C literal as strtoul(text, 0, 0) reads it: 0x hexadecimal, leading 0 octal,
// else decimal; parsing stops at the first character that does not fit (no digits: 0; a value
// beyond 32 bits: 0xFFFFFFFF).
uint32_t unsignedFromText(const QString &text);

// The numbers the JTAG device choice writes into the project: decimal, "0" for zero.
QString paddingText(unsigned count);

} // namespace targetsession
