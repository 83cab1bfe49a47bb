// Shared pieces of the symbolic debugger's tests: a scripted ARM target (a sparse byte memory,
// a register file, breakpoints recorded as lines, stops scripted per go), a recording call-back
// client, and the session fixture programs built from tests/data/session with the GNU ARM
// toolchain.
#pragma once

#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/symdbgif.h"
#include "target/tests/TargetTestSupport.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <ostream>

// A breakpoint of the scripted target; planting and removing it does nothing.
class ScriptedBreakpoint : public ARMRangedBreakpoint
{
public:
    using ARMRangedBreakpoint::ARMRangedBreakpoint;
    void clear() override {}
    void set() override {}
    bool requireSingleStep(unsigned) override { return false; }
};

// An ARM target whose run control follows a script: each go() takes the next step of `onGo`
// (which changes registers, memory and the matched set) and the poll after it reports the
// stop. Memory is sparse (unwritten bytes read 0) unless `faultFrom` bounds it. Requests are
// recorded in `events`: "go", "stop", "step", "add <address hex> <size> <flags hex> hw|sw",
// "remove <address hex>", "removeAll", "applyBreakpoints", "clear", "vectorCatch <hex>".
class ScriptedARMTarget : public ARMTargetInterface
{
public:
    ScriptedARMTarget();
    ~ScriptedARMTarget() override;

    bool connect(const QString &, bool) override { setConnected(true); return true; }
    void disconnect() override { setConnected(false); }
    bool isStopped() override { return !running; }
    void reset(bool, bool) override {}
    void go() override;
    void start(bool, unsigned) override {}
    void step() override;
    void stop() override;
    void clear() override;

    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;

    void dump() override {}
    void enableSoftwareBreakpoints(bool on) override { events << QStringLiteral("softwareBreakpoints %1").arg(on); }
    bool hasChainedBreakPointPair() override { return chained; }
    ARMBreakpoint *addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                 int ignoreCount, unsigned flags, bool hardware) override;
    void removeBreakpoint(ARMBreakpoint *breakpoint) override;
    void removeBreakpoints() override;
    void applyBreakpoints() override { events << QStringLiteral("applyBreakpoints"); }
    bool hardwareBreakpointTypeRequired(unsigned address, bool softwareAllowed, bool &permanent) override;
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override {}
    void commReadWords(unsigned count, unsigned long *words, unsigned) override;
    bool commReadReady() override { return false; }
    void poll(bool &stopped, bool &commDataReady) override;
    bool gowait(unsigned) override { return true; }
    bool hasInterruptsEnabled() override { return true; }
    bool interruptsEnabled() override { return interrupts; }
    void setInterruptsEnabled(bool on) override { interrupts = on; }
    unsigned getVectorCatchSupport() override { return vectorCatchSupport; }
    bool hasVectorCatch() override { return vectorCatchSupport <= 1; }
    unsigned getVectorCatch() override { return vectorCatch; }
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return vectorCaught; }
    QString targetInterfaceImplementation() override { return QStringLiteral("scripted"); }
    QString targetInterfaceType() override { return QStringLiteral("scripted"); }
    ExecutionCounts getCounts() override { return counts; }
    void setTraceEnabled(bool on) override { traceEnabled = on; }
    bool getTraceEnabled() override { return traceEnabled; }
    std::vector<unsigned> getTrace() override { return trace; }
    bool hasTracepoints() override { return !tracepointNames.isEmpty(); }
    int getNumTracepoints() override { return int(tracepointNames.size()); }
    const char *getTracepointName(int index) override;
    void beginDebugAccess() override {}
    void endDebugAccess(int) override {}
    int loaderTimeout() override { return 1000; }
    int loaderEraseAllTimeout() override { return 1000; }

    // Writes a 32-bit little-endian word / a block.
    void setWord(unsigned address, unsigned value);
    void setBytes(unsigned address, const QByteArray &bytes);
    // The breakpoint planted at address (the first one), or null.
    ARMBreakpoint *breakpointAt(unsigned address);
    // Marks the breakpoints at address as the matched set of the next stop.
    void matchAt(unsigned address);

    std::map<unsigned, unsigned char> memory;
    unsigned faultFrom = 0xFFFFFFFF; // accesses at or above fault (HException)
    QStringList events;
    std::deque<std::function<void(ScriptedARMTarget &)>> onGo;
    bool running = false;
    bool interrupts = true;
    bool chained = false;
    bool hardwareRequired = false;
    bool permanentWanted = false;
    bool traceEnabled = false;
    unsigned vectorCatchSupport = 0;
    unsigned vectorCatch = 0;
    unsigned vectorCaught = 0;
    ExecutionCounts counts;
    std::vector<unsigned> trace;
    QStringList tracepointNames;
    QByteArray tracepointName;
    // addBreakpoint throws DebuggerBreakpointFailure with this text from the n-th call on.
    int failAfter = -1;
    QString failText = QStringLiteral("No hardware breakpoints available");
    int added = 0;
    std::deque<unsigned long> commWords;
};

// Records displayError and message boxes as lines "error <text>" and "box <heading>: <text>".
class RecordingDebuggerHelper : public DebuggerHelperFunctions
{
public:
    bool debuggerDisassemblyShowLabels() override { return true; }
    bool debuggerDisassemblyShowSource() override { return false; }
    void displayError(const QString &text) override { lines << QStringLiteral("error ") + text; }
    Path getDebugSourcePath(const Path &file) override { return file; }
    QString getDebugSourceText(const Path &, int) override { return QString(); }
    void debuggerMessageBox(int, const QString &, const QString &heading, const QString &text) override
    {
        lines << QStringLiteral("box ") + heading + QStringLiteral(": ") + text;
    }
    QStringList lines;
};

// Sets the process-wide register model for one test and puts the classic one back after.
class RegisterModel
{
public:
    explicit RegisterModel(bool classic);
    ~RegisterModel();

private:
    bool saved;
};

namespace session {

// The session programs, built once into the build tree: "cm3" (Cortex-M3, lm3s6965evb),
// "cm3faults" (its faults), "arm7" (ARM7TDMI with Thumb interworking, versatilepb), and the
// stepping program for either board, "stepping-cm3" and "stepping-arm7" (-O0; with "-O2"
// appended, optimised). Fails the calling test and returns an
// empty text when the toolchain is missing or the build fails.
QString program(const QString &name);

// Loads the ELF file's PT_LOAD contents into the target's memory.
void loadImage(ScriptedARMTarget &target, const QString &elf);

// The line of the source whose text holds `marker` (1-based), or 0.
int lineOf(const QString &sourceName, const QString &marker);
// The same for a file given by its path.
int lineIn(const QString &path, const QString &marker);

} // namespace session
