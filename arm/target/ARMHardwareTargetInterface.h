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
    bool doNotUseBkptInstruction() const { return doNotUseBkpt; }
    bool hasTraceInterface() const { return traceInterfacePresent; }
    bool hasETB() const { return etbPresent; }
    bool hasDravoTraceBoard() const { return dravoTracePresent; }
    const std::vector<unsigned> &lastTraceAddresses() const { return traceAddresses; }
    PropertyValue *tifProperty() const;
    PropertyValue *hasDravoTraceProperty() const;

protected:
    // For targets with another capability set (tests).
    ARMHardwareTargetInterface(const char *name, const char *description, int capabilities, const char *shortName,
                               TargetInterfaceHelperFunctions *callbacks);

    ARMDebugInterface *debugInterface = nullptr;
    int targetStopped = 0;
    unsigned vectorCatch = 0;
    bool interruptsEnabledFlag = true;
    int debugAccessCount = 0;
    bool debugAccessWasStopped = false;
    std::vector<unsigned> traceAddresses;

private:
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
