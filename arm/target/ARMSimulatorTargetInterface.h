// The target "ARM Simulator": an ARM target whose core is one of the instruction-set simulators
// running on the GUI thread, over a memory system made by a memory-simulation plug-in that the
// project names. Execution and data breakpoints, vector catch, IRQ/FIQ and Cortex-M exceptions
// raised by hand, the debug communications channel, the trace and execution counts.
#pragma once

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/target/ARMHardwareTargetInterface.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <vector>

class ARMSimulatorMemoryInterface;
class BaseSimulator;
class CM3BaseSimulator;

// A breakpoint that the simulator checks itself: set and clear do nothing. The unit that sets
// the chain (flag 0x80) never stops; the unit that stops when the chain is set (flag 0x100)
// neither hits nor counts while the chain is clear.
class ARMSimulatorBreakpoint final : public ARMRangedBreakpoint
{
public:
    using ARMRangedBreakpoint::ARMRangedBreakpoint;
    void set() override {}
    void clear() override {}
    bool requireSingleStep(unsigned) override { return false; }
    bool hasHit(unsigned address, bool &counted) override;

    // The target's chain latch, for the unit that stops when it is set (else null).
    const bool *chainSet = nullptr;
};

class ARMSimulatorTargetInterface : public ARMTargetInterface
{
public:
    explicit ARMSimulatorTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    // Frees the target's own data; does not disconnect (the owner does that first).
    ~ARMSimulatorTargetInterface() override;

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    QString getObjectPixmap(bool selected) const override;

    // Loads the plug-in, makes its memory object and the core; HException with the fixed texts.
    bool connect(const QString &connection, bool flag) override;
    void disconnect() override;
    bool isStopped() override;
    unsigned cycleCount() const override;
    void reset(bool runFlag, bool forLoader) override;
    // Runs on the calling thread until a breakpoint, stop or the core stops the run.
    void go() override;
    void start(bool useAddress, unsigned address) override;
    void enterWithThumbBitClear(unsigned address) override;
    void step() override;
    void stop() override;
    void clear() override;
    void loadBeginInitial() override;
    void loadEndFinal() override;
    void eraseAll() override;
    int getNumInterrupts() override;
    void getInterruptInformation(unsigned index, unsigned &number, QString &name, QString &description) override;
    void syncSettingsWithProject(ProjectElement *element, const QString &configuration) override;
    // The settings syncSettingsWithProject reads, for programs that run a core without a
    // project (little-endian).
    void configure(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                   const QString &memorySimulationFilename, const QString &memorySimulationParameter);
    void raiseInterrupt(int number) override;

    void dump() override {}
    void enableSoftwareBreakpoints(bool on) override;
    ARMBreakpoint *addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                 int ignoreCount, unsigned flags, bool hardware) override;
    void removeBreakpoint(ARMBreakpoint *breakpoint) override;
    void clearTemporaryBreakpoints() override;
    // One chained pair, as on the ARM7/ARM9 cores: a breakpoint with flag 0x80 ("Set Chain")
    // sets the chain when it matches (after its ignore count) and never stops the program; a
    // breakpoint with flag 0x100 ("Stop (When Chain Set)") stops only while the chain is set,
    // its ignore count counting only those matches. The chain stays set, as the hardware's
    // latch does, until a unit of the pair is added or removed, or the core is reset. When both
    // units match the same access or address, the chain is set first. A second unit of either
    // kind throws DebuggerBreakpointFailure ("Watchpoint 1 in use" / "Watchpoint 0 in use").
    bool hasChainedBreakPointPair() override { return true; }
    bool chainIsSet() const { return m_chainSet; }
    // Whether an execution breakpoint's range holds pc (the core's look before it runs the
    // first instruction of an exception's vector or handler).
    bool hasExecutionBreakpointAt(unsigned pc) const { return executionBreakpointAt(pc); }
    void commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync) override;
    void commReadWords(unsigned count, unsigned long *words, unsigned timeout) override;
    bool commReadReady() override;
    void poll(bool &stopped, bool &commDataReady) override;
    // Runs at most timeout x 1000 - 1 instructions; false when they ran out.
    bool gowait(unsigned timeout) override;
    bool hasInterruptsEnabled() override { return true; }
    bool interruptsEnabled() override;
    void setInterruptsEnabled(bool on) override;
    unsigned getVectorCatchSupport() override;
    bool hasVectorCatch() override { return true; }
    unsigned getVectorCatch() override;
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override;
    void setRegisterSet(int index) override;
    bool getCPRegister(unsigned coprocessor, unsigned opcode1, unsigned opcode2, unsigned CRn, unsigned CRm,
                       unsigned &value) override;
    bool setCPRegister(unsigned coprocessor, unsigned opcode1, unsigned opcode2, unsigned CRn, unsigned CRm,
                       unsigned value) override;
    bool getCPRegister(unsigned coprocessor, unsigned opcode1, unsigned CRm, unsigned long long &value) override;
    bool setCPRegister(unsigned coprocessor, unsigned opcode1, unsigned CRm, unsigned long long value) override;
    QString targetInterfaceImplementation() override { return QStringLiteral("dravoworks_simulator"); }
    QString targetInterfaceType() override { return QStringLiteral("simulator"); }
    // Fills counts from the core's execution counts, in ascending address order, and returns them.
    ExecutionCounts getCounts() override;
    void resetTrace() override;
    void setTraceEnabled(bool on) override;
    bool getTraceEnabled() override;
    std::vector<unsigned> getTrace() override;
    // Whether the core keeps the trace and the execution counts, as it does by default: each
    // connect and reset turns both on again where they are kept, and leaves them off where not
    // (for a host that never reads them, which then runs without their cost).
    void setExecutionRecordsKept(bool kept);
    bool executionRecordsKept() const { return m_recordsKept; }
    void beginDebugAccess() override;
    void endDebugAccess(int alwaysRun) override;
    int loaderTimeout() override { return 1000; }
    int loaderEraseAllTimeout() override { return 1000; }

    // ---- Debugger memory access ----------------------------------------------------------
    void eraseBytes(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    void pokeMultUint16(unsigned address, unsigned count, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned count, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned count, const unsigned *values) override;
    void peekMultUint32(unsigned address, unsigned count, unsigned *values) override;

    // Records the data breakpoints that an execution access hits in the matched set.
    // Returns whether a breakpoint is matched now (this access's or an earlier one's).
    bool matchDataBreakpoints(unsigned address, unsigned value, unsigned size, bool read);
    bool hasDataBreakpoints() const { return !m_dataBreakpoints.empty(); }

    // ---- State as read -------------------------------------------------------------------
    ARMInstructionSetSimulatorWithRegisters *simulator() const { return m_simulator; }
    const QString &memorySimulationFilename() const { return m_memorySimulationFilename; }
    const QString &memorySimulationParameter() const { return m_memorySimulationParameter; }
    bool runTargetLoader() const { return m_runTargetLoader; }
    const QList<QPair<std::uint32_t, std::uint32_t>> &counts() const { return m_counts; }
    const QList<unsigned> &trace() const { return m_trace; }
    int debugAccessDepth() const { return m_debugAccessDepth; }
    // True while go's loop runs (also while a debug access has paused it).
    bool runLoopActive() const { return m_runLoopDepth > 0; }
    // The stored plug-in name with ".dll" mapped to this platform's shared-library suffix.
    static QString platformLibraryName(const QString &name);

    // After each instruction of a run: stops the core at a matched data breakpoint or an
    // execution breakpoint at the new PC, and answers whether the run goes on. Inline where
    // nothing matched and no execution breakpoint lies in the PC's 4 KiB page.
    bool continueAfterStep()
    {
        if (!mayStopAfterStepAt(m_simulator->storedPC())) [[likely]]
            return m_simulator->m_running;
        return checkBreakpointsAfterStep();
    }
    // False when nothing matched and pc lies outside the span of the execution breakpoints or
    // in a page none of them holds: the run then goes on unless the core stopped. The span test
    // keeps a loop that shares a page with a breakpoint out of the full test.
    [[gnu::always_inline]] bool mayStopAfterStepAt(unsigned pc)
    {
        return !breakpoints.matchedBreakpoints().empty()
            || (pc >= m_executionLow && pc < m_executionHigh && executionPageMarked(pc));
    }
    // mayStopAfterStepAt for any pc in [low, high], a span of less than a page (so on at most
    // two pages). On a marked page the ranges themselves are looked at: a block of a small
    // program shares its page with the debug I/O breakpoint and still runs whole.
    bool mayStopAfterStepIn(unsigned low, unsigned high)
    {
        return !breakpoints.matchedBreakpoints().empty()
            || (high >= m_executionLow && low < m_executionHigh
                && (executionPageMarked(low) || executionPageMarked(high))
                && executionRangeMeets(low, high));
    }
    // continueAfterStep's look at the breakpoints.
    bool checkBreakpointsAfterStep();
    // Whether mayStopAfterStepIn answers for every span as it did when seen was taken: no
    // breakpoint is matched and the breakpoint lists are the ones built then (seen is 0 before
    // any). seen becomes the lists' serial now.
    bool stopTestsHoldSince(std::uint64_t &seen)
    {
        const bool same = seen == m_breakpointListsSerial && seen != 0;
        seen = m_breakpointListsSerial;
        return same && breakpoints.matchedBreakpoints().empty();
    }

private:
    // Forgets the vector caught by the last run or step (getVectorCaught), as each starts.
    void clearStopReason();
    // Throws the core's lockup as a general error ("core locked up at 0x...: ...").
    void reportLockup() const;
    // go's loop: runs until the core stops, the UI polled every 300 instructions.
    void runUntilStopped();
    // Steps one instruction and answers whether the run goes on (no breakpoint, no stop).
    bool runStep();
    // Up to count instructions of a run (each as runStep), through the core's own loop; false
    // once the run has stopped.
    bool runSteps(unsigned count);
    bool executionBreakpointAt(unsigned pc) const;
    // Whether an execution breakpoint's range holds an address in [low, high] (low <= high).
    bool executionRangeMeets(unsigned low, unsigned high) const;
    // Sets the chain when the unit that sets it is an execution breakpoint holding pc.
    void matchChainAt(unsigned pc);
    // The pages that hold (part of) an execution breakpoint's range, a bit per 4 KiB page;
    // every page while a range is inverted or empty (it holds nearly everything).
    static constexpr unsigned kExecutionPageBits = 12;
    [[gnu::always_inline]] bool executionPageMarked(unsigned pc) const
    {
        const unsigned page = pc >> kExecutionPageBits;
        return m_executionEverywhere || ((m_executionPages[page >> 6] >> (page & 63)) & 1);
    }
    void markExecutionPages();
    void rebuildBreakpointLists();
    // Unloads the plug-in after releasing its memory object.
    void releaseMemory();
    void requireSimulator(const char *operation) const;
    bool classic() const;

    struct DataBreakpoint
    {
        ARMSimulatorBreakpoint *breakpoint;
        std::uint32_t address;
        std::uint32_t size;
        std::uint32_t flags;
        bool isInverted() const { return flags & BreakInverted; }
    };
    struct ExecutionRange
    {
        std::uint32_t address;
        std::uint32_t size;
        bool inverted;
        bool isInverted() const { return inverted; }
    };

    ARMInstructionSetSimulatorWithRegisters *m_simulator = nullptr;
    BaseSimulator *m_core = nullptr; // the same object as m_simulator, as its memory side
    CM3BaseSimulator *m_cortexCore = nullptr; // the same, when it is a Cortex-M core
    QString m_memorySimulationFilename;
    QString m_projectName; // named in the message of a missing plug-in
    QString m_memorySimulationParameter;
    ARMSimulatorMemoryInterface *m_memory = nullptr;
    void *m_library = nullptr;
    bool m_runTargetLoader = false;
    QList<QPair<std::uint32_t, std::uint32_t>> m_counts;
    QList<unsigned> m_trace;
    bool m_recordsKept = true; // setExecutionRecordsKept
    // After the core's clear (which turns the trace and the counts on): off where not kept.
    void applyRecordsKept();
    int m_debugAccessDepth = 0;
    int m_runLoopDepth = 0;
    std::vector<DataBreakpoint> m_dataBreakpoints;
    std::vector<ExecutionRange> m_executionRanges;
    std::uint64_t m_breakpointListsSerial = 0; // raised each time they are built
    // The span [low, high) of all ranges of each list, when none is inverted (else everything):
    // an address outside it needs no look at the list.
    std::uint64_t m_executionLow = 0, m_executionHigh = 0;
    std::vector<std::uint64_t> m_executionPages = std::vector<std::uint64_t>((1u << (32 - kExecutionPageBits)) / 64);
    std::vector<unsigned> m_markedPageWords; // the words of m_executionPages not zero
    bool m_executionEverywhere = false;
    std::uint64_t m_dataLow = 0, m_dataHigh = 0;
    // The chained pair: the unit that sets the chain, the one that stops on it, and the latch.
    ARMSimulatorBreakpoint *m_chainSetter = nullptr;
    ARMSimulatorBreakpoint *m_chainStopper = nullptr;
    bool m_chainSet = false;
};
