// The architecture layer for Cortex-A and Cortex-R cores (ARMv7 debug with memory-mapped debug
// registers in a CoreSight debug component): at connect it finds the core's debug component
// (the ROM-table walk, or component addresses a script gave with the "component_base"
// property), names the core, counts its breakpoint and watchpoint pairs, unlocks and powers the
// component and enables halting debug. It halts, watches and resumes the core through the debug
// registers (peekDebugRegister / pokeDebugRegister by register index); entering and leaving
// debug state, memory and the communications channel belong to the transport.
#pragma once

#include "arm/target/ARMv6DebugInterface.h"
#include "arm/target/CoreSightDebugInterface.h"

#include "arm/architecture/ARMArchitecture.h"

#include <vector>

class ARMv7ARDebugInterface;

class ARMv7ARBreakpoint : public ARMRangedBreakpoint
{
public:
    ARMv7ARBreakpoint(int index, ARMv7ARDebugInterface *debugInterface, unsigned address, unsigned control, int count,
                      unsigned flags)
        : ARMRangedBreakpoint(address, 1, 0, 0, count, flags), index(index), debugInterface(debugInterface),
          control(control)
    {
    }
    void dump() override {}

    int index;
    ARMv7ARDebugInterface *debugInterface;
    unsigned control;
};

class ARMv7ARInstructionBreakpoint final : public ARMv7ARBreakpoint
{
public:
    ARMv7ARInstructionBreakpoint(int index, ARMv7ARDebugInterface *debugInterface, unsigned address, unsigned control,
                                 int count, unsigned flags);
    ~ARMv7ARInstructionBreakpoint() override;
    void set() override;
    void clear() override;
    bool requireSingleStep(unsigned pc) override;
};

class ARMv7ARDataBreakpoint final : public ARMv7ARBreakpoint
{
public:
    ARMv7ARDataBreakpoint(int index, ARMv7ARDebugInterface *debugInterface, unsigned address, unsigned control,
                          int count, unsigned flags);
    ~ARMv7ARDataBreakpoint() override;
    void set() override;
    void clear() override;
    bool hasHit(unsigned pc, bool &counted) override;
    // After a synchronous watchpoint stop: once true (the access would hit again), then the
    // entry code is forgotten.
    bool requireSingleStep(unsigned pc) override;
};

class ARMv7ARDebugInterface : public CoreSightDebugInterface
{
public:
    // Debug register indices (byte offset in the component / 4).
    enum : unsigned {
        DIDR = 0, VCR = 7, DSCR = 34, DTRTX = 35, DRCR = 36, BVR0 = 64, BCR0 = 80, WVR0 = 96, WCR0 = 112,
        PRCR = 196, PRSR = 197, LAR = 1004, LSR = 1005,
    };
    enum : unsigned { DSCR_HALTED = 1u << 0, DSCR_RESTARTED = 1u << 1, DSCR_HALTING_DEBUG = 1u << 14 };
    enum : int { MOEAsyncWatchpoint = 2, MOEVectorCatch = 5, MOESyncWatchpoint = 10 };
    static constexpr unsigned kLockAccessKey = 0xC5ACCE55u;

    explicit ARMv7ARDebugInterface(ARMHardwareTargetInterface *target) : CoreSightDebugInterface(target) {}

    virtual int MOE() { return 0; }
    virtual void clearMOE() {}
    virtual bool enterDebugState() = 0;
    virtual void exitDebugState() = 0;
    // A debug-port or access-port register (access port in bits 27:24, register in 7:0).
    virtual bool getDebugRegister2(unsigned address, unsigned long &value)
    {
        (void)address;
        (void)value;
        return false;
    }
    virtual bool setDebugRegister2(unsigned address, unsigned long value)
    {
        (void)address;
        (void)value;
        return false;
    }

    bool canBeExternallyDisconnected() const override { return true; }
    bool hasBeenExternallyDisconnected() override { return false; }
    // HException "Cannot find debug component in ROM Table" or "Detected core type doesn't
    // agree with debug interface type project property".
    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    void attach() override {}
    bool canAttach() const override { return true; }
    const char *deviceName() override { return deviceNameText; }
    void reset() override { resetDebugInterface(); }
    void go() override { exitDebugState(); }
    void stop() override;
    bool resetAndStopCore(unsigned delayMs) override;
    void step() override;
    void poll(bool &stopped, bool &commDataReady) override;
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    bool waitForDebugState(int timeoutMs) override;
    int getStoppedReason() override;
    bool hasVectorCatch() override { return true; }
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return 0; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    bool canCycleCount() const override { return pcSamplingImplemented; }
    unsigned cycleCount() override { return 0; }
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue, unsigned dataMask,
                                          int count, unsigned flags) override;
    void resetAllocatedBreakpoints() override { usedBRPs = usedWRPs = 0; }
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    // The VCR value for a vector-catch mask on the target's core.
    static unsigned vectorCatchRegister(unsigned mask, ARM::ARMCoreType core);

    char deviceNameText[128] = {};
    unsigned numBRPs = 0;
    unsigned numWRPs = 0;
    bool pcSamplingImplemented = false;
    std::vector<unsigned> componentBases;
    unsigned usedBRPs = 0;
    unsigned usedWRPs = 0;
};
