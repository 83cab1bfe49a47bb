// The architecture layer for Cortex-M cores (ARMv7-M, and ARMv6-M treated the same way): every
// action is a read or write of the memory-mapped debug registers through the interface's own
// word access - halt and resume through DHCSR, vector catch through DEMCR, stop reasons from
// DFSR and CFSR, reset through AIRCR and the reset line, instruction breakpoints on the FPB
// and data watchpoints on the DWT. A transport supplies the word access, the debug-port
// registers and the two operations that move the core into and out of debug state.
//
// Run-control failures are HException; breakpoint requests that cannot be met are
// DebuggerBreakpointFailure and claim no comparator.
#pragma once

#include "arm/target/CoreSightDebugInterface.h"

#include "arm/isa/ARMBreakpoints.h"

class ARMv7MDebugInterface;

// A breakpoint on one comparator of the FPB or the DWT.
class ARMv7MBreakpoint : public ARMRangedBreakpoint
{
public:
    ARMv7MBreakpoint(int index, ARMv7MDebugInterface *debugInterface, unsigned address, int count, unsigned flags)
        : ARMRangedBreakpoint(address, 1, 0, 0xFFFFFFFF, count, flags), index(index), debugInterface(debugInterface)
    {
    }
    void dump() override {}

    int index;
    ARMv7MDebugInterface *debugInterface;
};

// FPB comparator index, for an address in the code region.
class ARMv7MInstructionBreakpoint final : public ARMv7MBreakpoint
{
public:
    ARMv7MInstructionBreakpoint(int index, ARMv7MDebugInterface *debugInterface, unsigned address, int count,
                                unsigned flags);
    ~ARMv7MInstructionBreakpoint() override;
    void set() override;
    void clear() override;
    bool requireSingleStep(unsigned pc) override { return pc == m_address; }
};

// DWT comparator index; with a data-value match comparator 1 holds the value.
class ARMv7MDataBreakpoint final : public ARMv7MBreakpoint
{
public:
    ARMv7MDataBreakpoint(int index, unsigned sizeLog2, ARMv7MDebugInterface *debugInterface, unsigned address, int,
                         int dataValue, int dataMask, int count, unsigned flags);
    ~ARMv7MDataBreakpoint() override;
    void set() override;
    void clear() override;
    bool hasHit(unsigned pc, bool &counted) override;
    bool requireSingleStep(unsigned) override { return false; }
    bool valueMatch() const { return dataMaskValue != 0xFFFFFFFFu; }

    unsigned sizeCode;
    unsigned function;
    unsigned dataMaskValue;
    unsigned dataValueValue;
};

class ARMv7MDebugInterface : public CoreSightDebugInterface
{
public:
    // Debug registers (ARMv7-M architecture names).
    enum : unsigned {
        CPUID = 0xE000ED00u, AIRCR = 0xE000ED0Cu, CFSR = 0xE000ED28u, DFSR = 0xE000ED30u, DHCSR = 0xE000EDF0u,
        DEMCR = 0xE000EDFCu, DWT_CTRL = 0xE0001000u, DWT_CYCCNT = 0xE0001004u, DWT_COMP0 = 0xE0001020u,
        FP_CTRL = 0xE0002000u, FP_COMP0 = 0xE0002008u,
    };
    static constexpr unsigned dwtComp(unsigned n) { return DWT_COMP0 + 16 * n; }
    static constexpr unsigned dwtMask(unsigned n) { return DWT_COMP0 + 16 * n + 4; }
    static constexpr unsigned dwtFunction(unsigned n) { return DWT_COMP0 + 16 * n + 8; }
    static constexpr unsigned fpComp(unsigned i) { return FP_COMP0 + 4 * i; }

    explicit ARMv7MDebugInterface(ARMHardwareTargetInterface *target);

    // Reset so that the core stops at the first instruction of its reset handler.
    virtual void stopAndReset(unsigned delayMs);
    // Reset with the reset line, then halt; HException "Cannot halt target after reset" or
    // "Cannot halt target after software reset".
    virtual void resetAndStop(unsigned delayMs);
    // The transport reads the register file into the target's registers and sets
    // stoppedState; false when the core is not halted.
    virtual bool enterDebugState() = 0;
    // The transport writes the register file back and releases the core (for one
    // instruction with step) and clears stoppedState.
    virtual void exitDebugState(bool step) = 0;
    // A debug-port or access-port register (access port in bits 27:24, register in 7:0);
    // false when there is no such access.
    virtual bool getDebugRegister2(unsigned address, unsigned long &value) { (void)address; (void)value; return false; }
    virtual bool setDebugRegister2(unsigned address, unsigned long value) { (void)address; (void)value; return false; }

    bool canBeExternallyDisconnected() const override { return cycleCounterPresent; }
    bool hasBeenExternallyDisconnected() override;
    // Debug enable, the ROM-table walk and identification (idcode null: nothing identified).
    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    const char *deviceName() override { return deviceNameText; }
    void reset() override { resetDebugInterface(); }
    void reset2() override;
    void go() override { exitDebugState(false); }
    // HException "Cannot single step".
    void step() override;
    // HException "Cannot stop processor".
    void stop() override;
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    void attach() override;
    void poll(bool &stopped, bool &commDataReady) override;
    int getStoppedReason() override;
    ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue, unsigned dataMask,
                                          int count, unsigned flags) override;
    void resetAllocatedBreakpoints() override;
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override {}
    void commReadWords(unsigned, unsigned long *, unsigned) override {}
    bool commReadReady() override { return false; }
    bool hasVectorCatch() override { return true; }
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return vectorCaughtMask; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool canAttach() const override { return true; }
    bool canCycleCount() const override { return cycleCounterPresent; }
    unsigned cycleCount() override { return cycleCountValue; }
    bool waitForDebugState(int timeoutMs) override;
    unsigned getETMRegister(unsigned n) override { return unsigned(peekWord(etmBase + 4 * n)); }
    void setETMRegister(unsigned n, unsigned v) override { pokeWord(etmBase + 4 * n, v); }
    unsigned getETBRegister(unsigned n) override { return unsigned(peekWord(etbBase + 4 * n)); }
    void setETBRegister(unsigned n, unsigned v) override { pokeWord(etbBase + 4 * n, v); }
    void getETBData(unsigned count, unsigned *words) override;

    // The stop-reason rule on a DFSR value; the vector-catch bits of a vector-catch stop go to
    // caught (from cfsr). Which DFSR bits to clear (write-one) go to clearBits (0: no write).
    static int stoppedReasonOf(unsigned dfsr, unsigned cfsr, unsigned &caught, unsigned &clearBits);

    char deviceNameText[128] = {};
    unsigned cycleCountValue = 0;
    unsigned vectorCaughtMask = 0;
    unsigned etmBase = 0xE0041000u;
    unsigned etbBase = 0xE0042000u;
    unsigned numInstructionComparators = 0;
    unsigned numDataComparators = 0;
    bool dataMatchSupported = false;
    bool verifyByUpload = false;
    bool cycleCounterPresent = false;
    unsigned usedInstructionComparators = 0;
    unsigned usedDataComparators = 0;

protected:
    void dataValueMatchProbe();
    unsigned readWord(unsigned address);
    void writeWord(unsigned address, unsigned value);
};
