// The architecture layer for ARM11 cores (ARMv6 debug): the core is halted, watched and resumed
// through the coprocessor 14 debug registers - DIDR, DSCR, VCR and the breakpoint and watchpoint
// register pairs (BVR/BCR, WVR/WCR). The layer knows their numbers and layouts and reaches them
// only through getDebugRegister and setDebugRegister; halting, entering and leaving debug state,
// memory and the communications channel belong to the transport that derives from it.
//
// Run-control failures are HException; a breakpoint that cannot be placed is
// DebuggerBreakpointFailure and claims no pair.
#pragma once

#include "arm/target/ARMDebugInterface.h"

#include "arm/isa/ARMBreakpoints.h"

#include <functional>

// How breakpoint and watchpoint pairs are programmed: the control words of the ARMv6 and ARMv7
// debug architectures share one layout (enable, privileged and user match, byte address select,
// load/store selection).
namespace DebugPairs {
// BCR for an instruction breakpoint (flag 0x20: a 32-bit ARM instruction, else Thumb).
unsigned instructionControl(unsigned address, unsigned flags);
// WCR for a watchpoint of length bytes at address (flags 0x8 loads, 0x10 stores);
// DebuggerBreakpointFailure for a length or alignment the byte lanes cannot express.
unsigned dataControl(unsigned address, unsigned length, unsigned flags);
// Whether an instruction breakpoint (value register address, control word) fires at pc.
bool instructionWouldFire(unsigned address, unsigned control, unsigned flags, unsigned pc);
// "WRPs .. BRPs .. CTX_CMPs ..", the debug architecture and the feature bits of a DIDR.
void reportDIDR(void (*say)(void *, const char *), void *context, unsigned didr);
// The halt wait of both layers: until halted() answers true and enter() has entered debug
// state, or timeoutMs has passed; the target hears of progress before each look.
bool waitForHalt(ARMHardwareTargetInterface *target, int timeoutMs, const std::function<bool()> &halted,
                 const std::function<bool()> &enter);
// goBreakAt of both layers: breakpoint pair 0 written through writePair0 (value, control) at
// address, go, wait, and the pair cleared again whether or not the core got there.
bool runToAddress(unsigned address, const std::function<void(unsigned, unsigned)> &writePair0,
                  const std::function<void()> &go, const std::function<bool()> &wait);
} // namespace DebugPairs

class ARMv6DebugInterface;

class ARMv6Breakpoint : public ARMRangedBreakpoint
{
public:
    ARMv6Breakpoint(int index, ARMv6DebugInterface *debugInterface, unsigned address, unsigned control, int count,
                    unsigned flags)
        : ARMRangedBreakpoint(address, 1, 0, 0, count, flags), index(index), debugInterface(debugInterface),
          control(control)
    {
    }
    void dump() override {}

    int index;
    ARMv6DebugInterface *debugInterface;
    unsigned control;
};

class ARMv6InstructionBreakpoint final : public ARMv6Breakpoint
{
public:
    ARMv6InstructionBreakpoint(int index, ARMv6DebugInterface *debugInterface, unsigned address, unsigned control,
                               int count, unsigned flags);
    ~ARMv6InstructionBreakpoint() override;
    void set() override;
    void clear() override;
    bool requireSingleStep(unsigned pc) override;
};

class ARMv6DataBreakpoint final : public ARMv6Breakpoint
{
public:
    ARMv6DataBreakpoint(int index, ARMv6DebugInterface *debugInterface, unsigned address, unsigned control, int count,
                        unsigned flags);
    ~ARMv6DataBreakpoint() override;
    void set() override;
    void clear() override;
    bool hasHit(unsigned pc, bool &counted) override;
    bool requireSingleStep(unsigned) override { return false; }
};

class ARMv6DebugInterface : public ARMDebugInterface
{
    char deviceNameText[32] = {};

public:
    // Debug register numbers (coprocessor 14 numbering).
    enum : unsigned { DIDR = 0, DSCR = 1, DTR = 5, VCR = 7, BVR0 = 64, BCR0 = 80, WVR0 = 96, WCR0 = 112 };
    enum : unsigned { DSCR_HALTED = 1u << 0, DSCR_RESTARTED = 1u << 1, DSCR_HALTING_DEBUG = 1u << 14 };
    // Method-of-entry codes.
    enum : int { MOEWatchpoint = 2, MOEVectorCatch = 5 };

    explicit ARMv6DebugInterface(ARMHardwareTargetInterface *target) : ARMDebugInterface(target) {}

    virtual int MOE() { return 0; }
    virtual void clearMOE() {}
    virtual bool getDebugRegister(unsigned reg, unsigned long &value) = 0;
    virtual bool setDebugRegister(unsigned reg, unsigned long value) = 0;
    // The halt request; does not wait.
    virtual void requestStop() = 0;
    // When the core is halted, reads what the transport needs, sets stoppedState and answers
    // true; false while the core runs.
    virtual bool enterDebugState() = 0;
    // Writes the register file back, lets the core run and clears stoppedState.
    virtual void exitDebugState() = 0;

    bool canBeExternallyDisconnected() const override { return true; }
    bool hasBeenExternallyDisconnected() override { return false; }
    // Reads DIDR (pair counts), reports the identification and enables halting debug.
    // Identifies the core: the debug architecture and units from DIDR, and a display name ("ARM1136
    // r1p2") from the part number of the TAP's identification code and DIDR's variant and revision.
    void connect(unsigned long *idcode) override;
    const char *deviceName() override { return deviceNameText[0] ? deviceNameText : nullptr; }
    void disconnect() override {}
    void attach() override {}
    bool canAttach() const override { return true; }
    void reset() override { resetDebugInterface(); }
    void go() override { exitDebugState(); }
    // HException "Cannot stop processor".
    void stop() override;
    bool resetAndStopCore(unsigned delayMs) override;
    // Does not move the core: waits for debug state; HException "Cannot single step".
    void step() override;
    void poll(bool &stopped, bool &commDataReady) override;
    // Always with pair 0, which is left cleared.
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    bool waitForDebugState(int timeoutMs) override;
    int getStoppedReason() override;
    bool hasVectorCatch() override { return true; }
    void setVectorCatch(unsigned mask) override { setDebugRegister(VCR, mask); }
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

    unsigned numBRPs = 0;
    unsigned numWRPs = 0;
    bool pcSamplingImplemented = false;
    unsigned usedBRPs = 0;
    unsigned usedWRPs = 0;
};
