// The interface to the on-chip debug logic of one ARM core family, owned by a hardware target
// while it is connected: identification, halt, run, step, reset sequences, breakpoint units,
// memory and coprocessor access, the debug communications channel, ETM/ETB registers and script
// methods. An architecture layer (EmbeddedICE, ARM11, CoreSight, XScale) derives from it and a
// transport (the debug agent, a plug-in) supplies the pure operations that touch the wire.
//
// Run-control and communication failures are HException; breakpoint allocation failures are
// DebuggerBreakpointFailure. Register-level accessors answer false instead of throwing.
#pragma once

class ARMHardwareTargetInterface;
class ARMRangedBreakpoint;
class ESClass;
class ESContext;
class ESObject;
struct ESHostCall;
struct ESValue;
template <class Host>
struct ESHostMethod;

class ARMDebugInterface
{
public:
    // Stop reasons of getStoppedReason.
    enum StoppedReason : int { StoppedOther = 0, StoppedWatchpoint = 1, StoppedVectorCatch = 2 };

    explicit ARMDebugInterface(ARMHardwareTargetInterface *target);
    virtual ~ARMDebugInterface();
    ARMDebugInterface(const ARMDebugInterface &) = delete;
    ARMDebugInterface &operator=(const ARMDebugInterface &) = delete;

    virtual bool canBeExternallyDisconnected() const { return false; }
    virtual bool hasBeenExternallyDisconnected() { return false; }
    // idcode points to the identification code, which the transport stores or reads; may be null.
    virtual void connect(unsigned long *idcode) = 0;
    virtual void disconnect() = 0;
    // A display name for the detected core, or null.
    virtual const char *deviceName() { return nullptr; }
    // The project's debug-interface reset script when there is one; otherwise the built-in
    // reset (resetDebugInterface2) unless it was switched off by script.
    virtual void resetDebugInterface();
    virtual unsigned long idcode() = 0;
    // false asserts reset (line low), true releases it.
    virtual void setNSRST(bool level) = 0;
    virtual void setNTRST(bool) {}
    virtual void runTestIdle() = 0;
    virtual void reset() = 0;
    virtual void reset2() {}
    // Resets the core by the nSRST line and stops it: at the reset vector where the core's
    // reset vector catch takes it, else by a halt request where it runs. HException "Cannot
    // halt target after reset" when it does not stop. False, doing nothing, where the interface
    // has no such reset (the target then keeps its own way).
    virtual bool resetAndStopCore(unsigned delayMs)
    {
        Q_UNUSED(delayMs);
        return false;
    }
    virtual void go() = 0;
    virtual void step() = 0;
    virtual void stop() = 0;
    // Runs to a temporary hardware breakpoint at address; true when stopped within timeoutMs.
    virtual bool goBreakAt(unsigned address, unsigned timeoutMs) = 0;
    virtual void attach() = 0;
    // Sets stopped when the core has stopped (callers initialise it to false) and
    // commDataReady to whether a target-to-host word waits.
    virtual void poll(bool &stopped, bool &commDataReady) = 0;
    virtual int getStoppedReason() { return StoppedOther; }
    // A new breakpoint owned by the caller; DebuggerBreakpointFailure when no unit is free.
    virtual ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue,
                                                  unsigned dataMask, int count, unsigned flags) = 0;
    virtual void resetAllocatedBreakpoints() = 0;
    // Each word within timeoutMs (0xFFFFFFFF: no limit); noSync: do not wait for each word.
    virtual void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) = 0;
    virtual void commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs) = 0;
    virtual bool commReadReady() = 0;
    virtual bool hasVectorCatch() = 0;
    virtual void setVectorCatch(unsigned mask) = 0;
    virtual unsigned getVectorCaught() = 0;
    virtual bool hasInterruptsEnabled() = 0;
    virtual void setInterruptsEnabled(bool on) = 0;
    virtual void debugBegin() {}
    virtual void debugEnd() {}
    virtual void pokeBytes(unsigned address, unsigned n, const unsigned char *data) = 0;
    virtual void peekBytes(unsigned address, unsigned n, unsigned char *data) = 0;
    virtual void downloadBytes(unsigned address, unsigned n, const unsigned char *data) = 0;
    virtual void uploadBytes(unsigned address, unsigned n, unsigned char *data) = 0;
    // Reads the range in pieces of at most kVerifyPiece bytes with uploadBytes; false at the
    // first piece that differs. Read failures pass on.
    virtual bool verifyBytes(unsigned address, unsigned n, const unsigned char *data);
    virtual void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) = 0;
    virtual void peekMultUint16(unsigned address, unsigned n, unsigned short *values) = 0;
    virtual void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) = 0;
    virtual void peekMultUint32(unsigned address, unsigned n, unsigned int *values) = 0;
    virtual void pokeUint32(unsigned address, unsigned value) { pokeMultUint32(address, 1, &value); }
    virtual unsigned peekUint32(unsigned address);
    virtual void pokeUint16(unsigned address, unsigned short value) { pokeMultUint16(address, 1, &value); }
    virtual unsigned short peekUint16(unsigned address);
    virtual unsigned char peekUint8(unsigned address);
    // One 32-bit word: the low half of value; read zero-extended.
    virtual void pokeWord(unsigned address, unsigned long long value) = 0;
    virtual unsigned long long peekWord(unsigned address) = 0;
    // A 32-bit ARM instruction, or the low 16 bits as one Thumb halfword.
    virtual void pokeInstruction(unsigned address, unsigned instruction, bool arm);
    virtual bool canExecuteFunction() { return false; }
    virtual unsigned long executeFunction(unsigned long, unsigned long, unsigned long, unsigned long, unsigned long,
                                          unsigned long, int, unsigned long *)
    {
        return 0;
    }
    // The methods of scriptMethods (ids 52, 53, 54, 57, 58, 60 and 66) through the hardware
    // target's table.
    virtual void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object);
    // Ids 52, 53, 54, 57, 58, 60 and 66; any other id does nothing. The result goes to args[0].
    virtual void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args);
    virtual bool canAttach() const = 0;
    virtual bool canCycleCount() const = 0;
    virtual unsigned cycleCount() { return 0; }
    virtual bool waitForDebugState(int timeoutMs) = 0;
    virtual bool hasDebugMode() const { return true; }
    virtual void clear() {}
    virtual bool executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned long) { return false; }
    virtual bool executeMRC(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned long &) { return false; }
    virtual bool executeInstruction(unsigned long, int, int, unsigned long *, unsigned long *) { return false; }
    virtual void startupComplete() {}
    virtual unsigned getETMRegister(unsigned) { return 0; }
    virtual void setETMRegister(unsigned, unsigned) {}
    virtual unsigned getETBRegister(unsigned) { return 0; }
    virtual void getETBData(unsigned, unsigned *) {}
    virtual void setETBRegister(unsigned, unsigned) {}
    virtual void preGetRegister(unsigned) {}
    virtual void postSetRegister(unsigned) {}
    virtual void resetDebugInterface2() = 0;

    ARMHardwareTargetInterface *owner() const { return target; }
    bool isStoppedState() const { return stoppedState; }
    // nSRST low for delayMs, then released for delayMs more (the target's progress shown).
    void pulseNSRST(unsigned delayMs);
    bool resetDebugInterfaceIsEnabled() const { return resetDebugInterfaceEnabled; }

    static constexpr unsigned kVerifyPiece = 16384;

protected:
    ARMHardwareTargetInterface *target;

    // The core is known to be halted by the debugger: poll reports stopped without the wire.
    bool stoppedState = false;
    bool resetDebugInterfaceEnabled = true;

private:
    // The script methods this interface serves, one function a row of scriptMethods.
    static const ESHostMethod<ARMDebugInterface> scriptMethods[];
    void scriptWaitForDebugState(const ESHostCall &call);
    void scriptSetNSRST(const ESHostCall &call);
    void scriptSetNTRST(const ESHostCall &call);
    void scriptResetDebugInterface(const ESHostCall &call);
    void scriptIdcode(const ESHostCall &call);
    void scriptRunTestIdle(const ESHostCall &call);
    void scriptSetDebugInterfaceProperty(const ESHostCall &call);
};
