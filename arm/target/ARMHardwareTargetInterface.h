// The base of the ARM probe targets: an ARM target that reaches a real core through a debug
// probe over JTAG or SWD. While connected it owns exactly one ARMDebugInterface, made by the
// probe family for the project's debug interface type and core, and does every core-level
// action through it. Here: the connection sequence (make, connect and identify, power the ETM),
// the target's own properties and the project settings the debug interfaces use, reset and
// attach, the ETM and ETB bases and trace read-out, and the table of the 22 script methods
// (ids 49 to 70) that the hardware targets, their debug interfaces and the simulator offer target
// scripts: each class installs the rows it serves and serves those ids in its call.
//
// Failures are HException with fixed texts; a tracepoint that cannot be placed is
// DebuggerBreakpointFailure.
#pragma once

#include "arm/target/ARMETBInterface.h"
#include "arm/target/ARMETMInterface.h"
#include "arm/target/ARMTargetInterface.h"
#include "target/TargetJTAGInterface.h"

#include <vector>

class ARMDebugInterface;
class ARMRangedBreakpoint;
class ARMSoftwareBreakpoint;
class DebuggerBreakpointFailure;
class DravoTrace;
class PropertyClass;
class TargetInterfacePropertyValue;

class ARMHardwareTargetInterface : public ARMTargetInterface,
                                   public TargetJTAGInterface,
                                   public ARMETMInterface,
                                   public ARMETBInterface
{
public:
    // Script dispatch ids of the table.
    enum HardwareScriptMethod : int {
        ScriptSetICEBreakerBreakpoint = 49, ScriptSetICEBreakerRegister, ScriptGetICEBreakerRegister,
        ScriptWaitForDebugState, ScriptSetNSRST, ScriptSetNTRST, ScriptBeginDebugAccess, ScriptEndDebugAccess,
        ScriptResetDebugInterface, ScriptIdcode, ScriptSetDBGRQ, ScriptRunTestIdle, ScriptStopAndReset,
        ScriptResetAndStop, ScriptResetAndStopAtZero, ScriptDownloadDebugHandler, ScriptSetMaximumJTAGFrequency,
        ScriptSetDebugInterfaceProperty, ScriptExecuteMCR, ScriptExecuteMRC, ScriptGetDebugRegister,
        ScriptSetDebugRegister,
        FirstHardwareScriptMethod = ScriptSetICEBreakerBreakpoint,
        LastHardwareScriptMethod = ScriptSetDebugRegister,
    };

    // One row of the table.
    struct ScriptMethodRow
    {
        int id;
        const char *name;
        const char *fullName;
        int argumentCount;
        const char *help;
    };

    // The debug interface families, chosen by the project's "ARM Debug Interface" setting. The
    // numbers are those of the project property's choices: append only.
    enum DebugInterfaceType : int {
        ARM7DI = 0, ARM7TDI = 1, ARM9TDI = 2, XScale = 3, XScale7BitIR = 4, ADIv5 = 5, ARM11 = 6, Feroceon = 7,
    };
    // The type whose text equals text exactly; ARM7TDI for any other text.
    static DebugInterfaceType debugInterfaceTypeFromString(const QString &text);
    // The debug interface a core has: ADIv5 for a Cortex-M core (from the architecture when no
    // core is named), ARM9TDI for an ARM9 core, ARM11 for an ARM11 core; ARM7TDI for every
    // other core (the project's type stands).
    static DebugInterfaceType debugInterfaceTypeForCore(const QString &core, const QString &architecture);

    // The capability set 0xA97F.
    ARMHardwareTargetInterface(const char *name, const char *description, const char *shortName,
                               TargetInterfaceHelperFunctions *callbacks);
    // Deletes the five properties; does not disconnect (disconnect has deleted the debug interface).
    ~ARMHardwareTargetInterface() override;

    // The row of id, or null outside 49 to 70.
    static const ScriptMethodRow *scriptMethodRow(int id);
    // Installs the method of id on the script object (a host function of hostClass); an id
    // outside the table installs nothing.
    static void installScriptObjectMethod(ESContext *context, ESClass *hostClass, ESObject *object, int id);
    // All 22, in id order.
    static void installAllScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object);

    // ---- names both bases have, made unambiguous -------------------------------------------
    using ARMETBInterface::getTrace;

    // ---- operations this class adds --------------------------------------------------------
    virtual bool fastMemoryAccessesEnabled() const { return false; }
    bool supportsDeviceType(DeviceType type) override;
    virtual ARMTracepoint *addTracepoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                         int count, unsigned flags) override;
    virtual void removeTracepoint(ARMTracepoint *tracepoint) override;
    // Creates the debug interface's connection: the connect script, the interface's connect with
    // identification, the ETM's power-up. Probe families open their adapter first.
    virtual void connectDebugInterface(const QString &connection, bool identify);
    virtual void disconnectDebugInterface();
    // A new debug interface for the type and core, or null when the family has none.
    virtual ARMDebugInterface *createDebugInterface(const QString &connection, DebugInterfaceType type,
                                                    ARM::ARMCoreType coreType) = 0;
    virtual void flush() {}
    // HException "cannot set maximum JTAG frequency using this target interface".
    virtual void setMaximumJTAGFrequency(unsigned hz);
    // Whether the target offers the JTAG/SWD choice ("tif").
    virtual bool hasTIF() { return false; }
    // Hooks for a probe's own trace capture; nothing here.
    virtual void startTrace2() {}
    virtual void stopTrace2() {}
    virtual ARMETMTraceEntry *getETMv1Trace(ETMV1PortSize, unsigned &count)
    {
        count = 0;
        return nullptr;
    }
    virtual void releaseETMv1Trace(ARMETMTraceEntry *) {}
    // Hides the ETB's read-out of the same name, which getTrace calls by its full name.
    virtual unsigned char *getETMv3Trace(unsigned &count)
    {
        count = 0;
        return nullptr;
    }
    virtual void releaseETMv3Trace(unsigned char *) {}

    // ---- target layer ----------------------------------------------------------------------
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void getProperties(PropertyValueList &list) override;
    // HException "No ARM debug interface" when the family makes none; a failure while making or
    // connecting it disconnects again before it passes on.
    bool connect(const QString &connection, bool identify) override;
    void disconnect() override;
    bool isStopped() override { return targetStopped == 1; }
    bool debugBegin() override;
    void debugEnd() override;
    bool canBeExternallyDisconnected() const override;
    bool hasBeenExternallyDisconnected() override;
    unsigned cycleCount() const override;
    unsigned capabilities() const override;
    void reset(bool stop, bool forLoader) override;
    bool attach() override;
    // Throws "this can't occur" without the ARM build rules.
    void syncSettingsWithProject(ProjectElement *element, const QString &configuration) override;

    // ---- TargetJTAGInterface -----------------------------------------------------------------
    void resetTAP() override;
    unsigned getTargetInterfaceMaxScanChainBits() override { return 8192; }

    // ---- ARM target ------------------------------------------------------------------------
    void dump() override {}
    int readOnlySoftwareBreakpointMode() override { return readOnlyBreakpointMode; }
    int readWriteSoftwareBreakpointMode() override { return readWriteBreakpointMode; }
    QString targetInterfaceType() override;
    ExecutionCounts getCounts() override { return {}; }
    void setTraceEnabled(bool on) override { traceEnabled = on; }
    bool getTraceEnabled() override { return traceEnabled; }
    // The captured trace decoded into executed instruction addresses (0xFFFFFFFF: a break);
    // empty when nothing was captured.
    std::vector<unsigned> getTrace() override;
    bool hasTracepoints() override { return traceInterfacePresent; }
    int getNumTracepoints() override { return ARMETMInterface::getNumTracepoints(); }
    const char *getTracepointName(int n) override { return ARMETMInterface::getTracepointName(unsigned(n)); }
    void preGetRegister(unsigned reg) override;
    void postSetRegister(unsigned reg) override;
    int loaderTimeout() override;
    int loaderEraseAllTimeout() override;

    // ---- run control -------------------------------------------------------------------------
    // Steps over a breakpoint at the PC on the host (or by one hardware step), applies the
    // vector catch and the breakpoints, starts the trace and the core.
    void go() override;
    // Clears the pending flash writes; PC = address (0 unless setPC), then go.
    void start(bool setPC, unsigned address) override;
    // Stepping is the debugger's work (with go): nothing here.
    void step() override {}
    void stop() override;
    // A counted breakpoint below its pass count restarts the core and reports it running.
    void poll(bool &stopped, bool &commDataReady) override;
    bool gowait(unsigned timeout) override;
    // The end of debugging: every breakpoint out and deleted, the trace stopped.
    void clear() override;
    unsigned executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3, unsigned sp,
                             int timeout, unsigned *r1Out = nullptr) override;
    unsigned getVectorCatch() override { return vectorCatch; }
    // A stopped core gets the mask at the next go.
    void setVectorCatch(unsigned mask) override;
    bool hasVectorCatch() override;
    unsigned getVectorCaught() override;
    bool hasInterruptsEnabled() override;
    bool interruptsEnabled() override { return interruptsEnabledFlag; }
    void setInterruptsEnabled(bool on) override;
    void commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync) override;
    void commReadWords(unsigned count, unsigned long *words, unsigned timeout) override;
    bool commReadReady() override;

    // ---- breakpoints -------------------------------------------------------------------------
    bool hasChainedBreakPointPair() override;
    // hardware: a comparator of the debug interface (or a tracepoint); otherwise a software
    // breakpoint. DebuggerBreakpointFailure when it cannot be placed.
    ARMBreakpoint *addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                 int ignoreCount, unsigned flags, bool hardware) override;
    // A refusal for want of comparators becomes "no hardware breakpoint left: N in use", N the
    // units this target's breakpoints hold; any other refusal is left to go on as it is.
    void throwIfShortOfUnits(const DebuggerBreakpointFailure &failure);
    // HException "Cannot delete permanent breakpoint".
    void removeBreakpoint(ARMBreakpoint *breakpoint) override;
    void applyBreakpoints() override { setBreakpoints(); }
    // Inserts every software breakpoint (flash ones through the loader) and sets the others.
    void setBreakpoints();
    // Writes the pending flash writes through the flash loader, a sector at a time.
    void setReadOnlyBreakpoints();
    // Writes the software breakpoints into the program image before it is downloaded.
    void patchLoadFile(LoadFileInterface *file) override;
    void startupComplete() override;
    void createSoftwareBreakpoint();
    void deleteSoftwareBreakpoint();
    void enableSoftwareBreakpoints(bool on) override;
    unsigned softwareBreakpointUnitUseCount() const { return softwareBreakpointUnitUsers; }
    ARMRangedBreakpoint *sharedSoftwareBreakpointUnit() const { return softwareBreakpointUnit; }

    // ---- memory and debug access ---------------------------------------------------------------
    // Refused accesses (memory restriction on, outside the map) write nothing and read 0xFE;
    // reads show the program's instructions under the software breakpoints.
    void downloadBytes(unsigned address, unsigned count, const unsigned char *bytes) override;
    void pokeBytes(unsigned address, unsigned count, const unsigned char *bytes) override;
    void pokeMultUint16(unsigned address, unsigned count, const unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned count, const unsigned *values) override;
    void pokeWord(unsigned address, unsigned long long value) override;
    bool verifyBytes(unsigned address, unsigned count, const unsigned char *bytes) override;
    void peekBytes(unsigned address, unsigned count, unsigned char *bytes) override;
    void uploadBytes(unsigned address, unsigned count, unsigned char *bytes) override;
    void peekMultUint16(unsigned address, unsigned count, unsigned short *values) override;
    void peekMultUint32(unsigned address, unsigned count, unsigned *values) override;
    unsigned long long peekWord(unsigned address) override;
    void beginDebugAccess() override;
    void endDebugAccess(int flags) override;
    bool getCPRegister(unsigned coproc, unsigned op1, unsigned op2, unsigned crn, unsigned crm,
                       unsigned &value) override;
    bool setCPRegister(unsigned coproc, unsigned op1, unsigned op2, unsigned crn, unsigned crm,
                       unsigned value) override;
    bool getCPRegister(unsigned coproc, unsigned opc, unsigned crm, unsigned long long &value) override;
    bool setCPRegister(unsigned coproc, unsigned opc, unsigned crm, unsigned long long value) override;
    // Runs one ARM instruction in target RAM at the coprocessor execution address; false at
    // once when no address is set, else whether the core came back.
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0, unsigned long *r1);
    // Lays the saved instructions of the software breakpoints wholly inside the range over the
    // elements read (element size 1, 2 or 4 bytes).
    void overlayBreakpoints(unsigned address, unsigned count, unsigned elementSize, void *elements);
    // Keeps a write (a TargetReadCache::Write kind, length bytes of elements) for the target
    // worker when the calling thread keeps its writes; false when it is to be made here.
    bool keepForWorker(int kind, unsigned address, unsigned count, const void *elements, unsigned length);
    int debugAccessNesting() const { return debugAccessCount; }

    // ---- trace -------------------------------------------------------------------------------
    // The ETM, then the ETB (50 per cent after the trigger), the trace board or startTrace2.
    void startTrace();
    // The same parts in the same order, stopped.
    void stopTrace();
    void accessETMRegister(bool read, unsigned reg, unsigned &value) override;
    unsigned readETBRegister(unsigned reg) override;
    void writeETBRegister(unsigned reg, unsigned value) override;
    void readETBData(unsigned count, unsigned *words) override;
    // Runs the trace initialisation script when the core has an ETM and the project gives one.
    void executeTargetTraceInitializeScript();

    // ---- accessors ---------------------------------------------------------------------------
    DebugInterfaceType debugInterfaceType() const { return m_debugInterfaceType; }
    void setDebugInterfaceType(DebugInterfaceType type) { m_debugInterfaceType = type; }
    void setLoaderTimeout(int ms);
    void setLoaderEraseAllTimeout(int ms);
    int stopTimeout() const;
    void setStopTimeout(int ms);
    bool usingSWD() const;
    bool endianProperty() const;
    void setEndianProperty(int p);
    bool coreSupportsAdaptiveClocking() const;
    // -1 no vector catch, 0 the ARM exception vectors, 1 the Cortex-M vector catch.
    int vectorCatchSupport() const;
    unsigned getVectorCatchSupport() override { return unsigned(vectorCatchSupport()); }
    ARMDebugInterface *getDebugInterface() const { return debugInterface; }
    DravoTrace *getDravoTrace() const { return dravoTrace; }
    unsigned jtagPadPostIR() const { return padPostIR; }
    unsigned jtagPadPreIR() const { return padPreIR; }
    unsigned jtagPadPostDR() const { return padPostDR; }
    unsigned jtagPadPreDR() const { return padPreDR; }
    const QString &tapResetScriptText() const { return tapResetScript; }
    const QString &traceInitializeScriptText() const { return traceInitializeScript; }
    const QString &debugHandlerPath() const { return debugHandlerFilePath; }
    const QString &debugHandlerAddress() const { return debugHandlerLoadAddress; }
    const QString &coprocessorExecuteAddressText() const { return coprocessorExecuteAddress; }
    bool stopsCPUUsingDBGRQ() const { return stopCPUUsingDBGRQ; }
    int useDebugHandlerMode() const { return useDebugHandler; }
    bool monitorModeDebugEnabled() const { return monitorModeDebug; }
    bool monitorModeMemoryEnabled() const { return monitorModeMemory; }
    // Pattern breakpoints instead of BKPT: by setting, or on a v4T core with EmbeddedICE.
    bool doNotUseBkptInstruction() const;
    bool hasTraceInterface() const { return traceInterfacePresent; }
    bool hasETB() const { return etbPresent; }
    bool hasDravoTraceBoard() const { return dravoTracePresent; }
    const std::vector<unsigned> &lastTraceAddresses() const { return traceAddresses; }
    PropertyValue *tifProperty() const;
    PropertyValue *hasDravoTraceProperty() const;

protected:
    // True once the probe has left the bus or stopped answering: nothing is sent to it any more
    // on the way out (a subclass that reaches the probe through a link answers).
    virtual bool probeLost() { return false; }
    // For targets with another capability set (tests).
    ARMHardwareTargetInterface(const char *name, const char *description, int capabilities, const char *shortName,
                               TargetInterfaceHelperFunctions *callbacks);

    ARMDebugInterface *debugInterface = nullptr;
    int targetStopped = 0;
    unsigned vectorCatch = 0;
    bool interruptsEnabledFlag = true;
    int debugAccessCount = 0;
    bool debugAccessWasStopped = false;
    // The outermost access halted the running core (resumed after it, not run).
    bool debugAccessHalted = false;
    std::vector<unsigned> traceAddresses;
    // The watchpoint unit that all pattern breakpoints share, and its number of users.
    ARMRangedBreakpoint *softwareBreakpointUnit = nullptr;
    unsigned softwareBreakpointUnitUsers = 0;

private:
    // Takes the breakpoint at the PC out, steps the core once and puts it back.
    void hardwareStepOver(ARMBreakpoint *breakpoint);
    // The halt of a running core for an access (beginDebugAccess) and its resumption after the
    // outermost one: a pause of the program, not a stop. The stop and run scripts run only
    // where the program really stops and is run; the temporary breakpoints (a Run To Cursor's)
    // stay; and the core goes on from the pc without stepping over a breakpoint there (the
    // instruction has not run yet).
    void haltForAccess();
    void resumeAfterAccess();
    void makeProperties();
    // The debug interface; HException "No ARM debug interface" on a target that is not connected.
    ARMDebugInterface &connectedInterface() const;

    PropertyClass *loaderEraseAllTimeoutClass;
    TargetInterfacePropertyValue *loaderEraseAllTimeoutValue;
    PropertyClass *loaderTimeoutClass;
    TargetInterfacePropertyValue *loaderTimeoutValue;
    PropertyClass *stopTimeoutClass;
    TargetInterfacePropertyValue *stopTimeoutValue;
    PropertyClass *tifClass;
    TargetInterfacePropertyValue *tifValue;
    PropertyClass *hasDravoTraceClass;
    TargetInterfacePropertyValue *hasDravoTraceValue;
    QString tapResetScript;
    DebugInterfaceType m_debugInterfaceType = ARM7TDI;
    unsigned padPostIR = 0;
    unsigned padPreIR = 0;
    unsigned padPostDR = 0;
    unsigned padPreDR = 0;
    QString debugHandlerFilePath;
    QString debugHandlerLoadAddress;
    QString coprocessorExecuteAddress;
    bool stopCPUUsingDBGRQ = false;
    int readOnlyBreakpointMode = 0;
    int readWriteBreakpointMode = 2;
    int useDebugHandler = 0;
    bool monitorModeDebug = false;
    bool monitorModeMemory = false;
    bool doNotUseBkpt = false;
    bool traceInterfacePresent = false;
    bool etbPresent = false;
    bool dravoTracePresent = false;
    DravoTrace *dravoTrace = nullptr;
    bool traceEnabled = false;
    QString traceInitializeScript;
};
