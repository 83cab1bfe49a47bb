// ARM7 and ARM9 cores with EmbeddedICE logic (debug interface types ARM7DI, ARM7TDI, ARM9TDI and
// Feroceon): halting-mode debug through the debug control and status registers and the two
// watchpoint units, or through a debug handler in target memory that the debugger talks to over
// the debug communications channel (downloaded from a file, linked into the application, or in
// monitor mode, where the core is never halted). Everything that touches the scan chains is left
// to a transport (the debug agent, a plug-in), which supplies the pure operations.
//
// ARMDIHardwareBreakpoint maps one breakpoint or watchpoint request onto one watchpoint unit.
// Failures are HException with fixed texts; breakpoint requests that cannot be met are
// DebuggerBreakpointFailure.
#pragma once

#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"

class ARMRegisters;

// A watchpoint unit's six registers, in register order.
struct ARMDIDebugInterfaceWatchpointRegisters
{
    unsigned addressValue = 0;
    unsigned addressMask = 0;
    unsigned dataValue = 0;
    unsigned dataMask = 0;
    unsigned controlValue = 0;
    unsigned controlMask = 0;
    bool operator==(const ARMDIDebugInterfaceWatchpointRegisters &) const = default;
};

class ARMDIDebugInterface : public ARMDebugInterface
{
public:
    enum DebugRegisters : unsigned {
        DebugControl = 0, DebugStatus = 1, VectorCatchRegister = 2, CommsControl = 4, CommsData = 5,
        Watchpoint0AddressValue = 8, Watchpoint0AddressMask, Watchpoint0DataValue, Watchpoint0DataMask,
        Watchpoint0ControlValue, Watchpoint0ControlMask,
        Watchpoint1AddressValue = 16, Watchpoint1AddressMask, Watchpoint1DataValue, Watchpoint1DataMask,
        Watchpoint1ControlValue, Watchpoint1ControlMask,
    };
    // What the core's state is known to be when its registers are read or written: 0 find out
    // (every mode), 1 ARM state, 2 Thumb state (the current mode only).
    enum DebugStateHint : int { HintFindOut = 0, HintARM = 1, HintThumb = 2 };
    // Debug control bits.
    enum : unsigned { ControlDBGRQ = 0x2, ControlINTDIS = 0x4, ControlMonitorEnable = 0x10 };
    // Watchpoint control bits.
    enum : unsigned { WatchWrite = 0x1, WatchData = 0x8, WatchChain = 0x40, WatchRange = 0x80, WatchEnable = 0x100 };
    // The word a debug handler sends over the channel when it starts and when it stops the
    // program; the handler programs use the same value.
    static constexpr unsigned kHandlerIdentification = 0xD0B6A4D1;
    // The register block exchanged with a handler: the register file in slot order.
    static constexpr unsigned kHandlerRegisterWords = 37;

    explicit ARMDIDebugInterface(ARMHardwareTargetInterface *target);
    ~ARMDIDebugInterface() override;

    // ---- the contract ------------------------------------------------------------------------
    // "Target not responding." when the EmbeddedICE registers do not read back (with idcode).
    void connect(unsigned long *idcode) override;
    void reset() override;
    void go() override;
    void step() override;
    void stop() override;
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    void attach() override { handlerMode = 0; }
    void poll(bool &stopped, bool &commDataReady) override;
    int getStoppedReason() override;
    ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue, unsigned dataMask,
                                          int count, unsigned flags) override;
    void resetAllocatedBreakpoints() override { usedUnits = 0; }
    void commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs) override;
    bool hasVectorCatch() override;
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return vectorCaughtMask; }
    bool hasInterruptsEnabled() override { return true; }
    void setInterruptsEnabled(bool enabled) override;
    void debugBegin() override;
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override;
    bool verifyBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override;
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    void pokeInstruction(unsigned address, unsigned instruction, bool arm) override;
    bool canExecuteFunction() override { return handlerMode != 0; }
    unsigned long executeFunction(unsigned long address, unsigned long r0, unsigned long r1, unsigned long r2,
                                  unsigned long r3, unsigned long sp, int timeout, unsigned long *r1Out) override;
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool canAttach() const override { return true; }
    bool canCycleCount() const override { return false; }
    bool waitForDebugState(int timeoutMs) override;
    bool hasDebugMode() const override { return handlerMode != 2; }
    void clear() override;
    void startupComplete() override;
    // The TAP's reset; both units' hardware copies unknown and their requests cleared.
    void resetDebugInterface2() override;

    // ---- what this layer adds ----------------------------------------------------------------
    virtual void setDebugRegister(DebugRegisters reg, unsigned long value) = 0;
    virtual unsigned long getDebugRegister(DebugRegisters reg) = 0;
    virtual void stopAndReset(unsigned delayMs);
    virtual void resetAndStop(unsigned delayMs);
    virtual void resetAndStopAtZero(unsigned delayMs);
    virtual void setStoppedState(bool on) { stoppedState = on; }
    virtual void trst() = 0;
    virtual void shiftIR(unsigned instruction) = 0;
    virtual void setScanChain(unsigned chain) = 0;
    // Reads the halted core's register file into the target's registers / writes it back and
    // restarts the core.
    virtual void enterDebugState2(DebugStateHint hint) = 0;
    virtual void exitDebugState2(DebugStateHint hint) = 0;
    virtual void pokeBytesDirect(unsigned address, unsigned n, const unsigned char *data) = 0;
    virtual void peekBytesDirect(unsigned address, unsigned n, unsigned char *data) = 0;
    virtual void downloadBytesDirect(unsigned address, unsigned n, const unsigned char *data) = 0;
    virtual void uploadBytesDirect(unsigned address, unsigned n, unsigned char *data) = 0;
    virtual bool verifyBytesDirect(unsigned address, unsigned n, const unsigned char *data)
    {
        return ARMDebugInterface::verifyBytes(address, n, data);
    }
    virtual void pokeMultUint16Direct(unsigned address, unsigned n, const unsigned short *values) = 0;
    virtual void peekMultUint16Direct(unsigned address, unsigned n, unsigned short *values) = 0;
    virtual void pokeMultUint32Direct(unsigned address, unsigned n, const unsigned int *values) = 0;
    virtual void peekMultUint32Direct(unsigned address, unsigned n, unsigned int *values) = 0;
    virtual bool peekCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *value) = 0;
    virtual bool pokeCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long value) = 0;
    virtual void pokeInstruction2(unsigned address, unsigned instruction, bool arm)
    {
        ARMDebugInterface::pokeInstruction(address, instruction, arm);
    }
    virtual void commReadWords2(unsigned n, unsigned long *words, unsigned timeoutMs) = 0;
    virtual bool currentWatchpointRegistersInvalid(int unit) const { return currentWatchpointsInvalid[unit & 1]; }

    // Programs a unit from registers: only what changed when differential (ARM7DI: the control
    // words in the older layout).
    void setBreakpoint2(int unit, const ARMDIDebugInterfaceWatchpointRegisters &registers, bool differential);
    // Stores a unit's request and programs it at once unless the core is stopped.
    void requestWatchpoint(int unit, const ARMDIDebugInterfaceWatchpointRegisters &registers);
    // A DBGRQ pulse.
    void assertDBGRQ();
    void downloadDebugHandler();
    void startDebugHandler();

    int handlerModeValue() const { return handlerMode; }
    unsigned usedUnitMask() const { return usedUnits; }
    const ARMDIDebugInterfaceWatchpointRegisters &requestedWatchpoint(int unit) const
    {
        return requestedWatchpoints[unit & 1];
    }
    const ARMDIDebugInterfaceWatchpointRegisters &currentWatchpoint(int unit) const
    {
        return currentWatchpoints[unit & 1];
    }
    ARMHardwareTargetInterface::DebugInterfaceType type() const;

protected:
    // Marks both hardware copies unknown and clears both requests (a reset of the debug logic).
    void forgetWatchpoints();
    // Entering and leaving debug state, through the handler or by hardware.
    void enterDebugState(bool viaHandler);
    void exitDebugState();
    // Reads the handler's register save area and stop address when not known yet.
    void requireMonitorAddresses();
    bool handlerMemoryAccess() const;
    // One handler request: the command word alone, then the rest (noSync for the writes).
    void handlerCommand(unsigned command, const unsigned long *rest, unsigned count, bool restNoSync = false);
    void setControlBit(unsigned bit, bool on);

    unsigned vectorCaughtMask = 0;
    int handlerMode = 0;
    bool handlerDownloaded = false;
    bool applicationHandler = false;
    unsigned handlerAddress = 0;
    bool interruptsEnabled = true;
    ARMDIDebugInterfaceWatchpointRegisters currentWatchpoints[2];
    ARMDIDebugInterfaceWatchpointRegisters requestedWatchpoints[2];
    bool currentWatchpointsInvalid[2] = {true, true};
    unsigned pendingCommWord = 0;
    bool pendingCommWordTaken = true;
    bool pendingCommWordUsable = true;
    unsigned monitorAddresses[2] = {0, 0};
    bool monitorAddressesKnown = false;
    int handlerStopCause = 0;
    unsigned usedUnits = 0;

    friend class ARMDIHardwareBreakpoint;
};

class ARMDIHardwareBreakpoint final : public ARMRangedBreakpoint
{
public:
    ARMDIHardwareBreakpoint(int unit, unsigned addressMask, ARMDIDebugInterface *owner, unsigned address,
                            unsigned length, unsigned dataValue, unsigned dataMask, int count, unsigned flags);
    ~ARMDIHardwareBreakpoint() override;

    void clear() override;
    void set() override;
    bool requireSingleStep(unsigned address) override;

    int unit() const { return m_unit; }
    const ARMDIDebugInterfaceWatchpointRegisters &registers() const { return m_registers; }

private:
    ARMDIDebugInterface *m_owner;
    int m_unit;
    ARMDIDebugInterfaceWatchpointRegisters m_registers;
};
