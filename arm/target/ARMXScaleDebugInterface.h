// The architecture layer for XScale cores (v5TE). The XScale debug unit's breakpoint registers
// are reached only from code running on the core, so a transport places a debug handler in the
// mini instruction cache and reaches them through it. This layer holds what does not depend on
// that: the register numbers, the allocation of the two instruction and two data breakpoint
// registers to breakpoint objects, running to an address with a temporary breakpoint, and the
// reset timing values a script may change.
//
// createBreakpoint throws DebuggerBreakpointFailure (and allocates nothing) when no register is
// free or a data-value match is asked for; transport failures pass through as HException.
#pragma once

#include "arm/target/ARMDebugInterface.h"

#include "arm/isa/ARMBreakpoints.h"

#include <cstdint>

class ARMXScaleDebugInterface;

// A breakpoint on one of the debug unit's registers (index 0 or 1), covering one address.
class ARMXScaleBreakpoint : public ARMRangedBreakpoint
{
public:
    ARMXScaleBreakpoint(int index, ARMXScaleDebugInterface *debugInterface, unsigned address, int count,
                        unsigned flags)
        : ARMRangedBreakpoint(address, 1, 0, 0, count, flags), index(index), debugInterface(debugInterface)
    {
    }
    void dump() override {}

    int index;
    ARMXScaleDebugInterface *debugInterface;
};

// IBCR<index>: the address with bit 0 (enable) set.
class ARMXScaleInstructionBreakpoint final : public ARMXScaleBreakpoint
{
public:
    ARMXScaleInstructionBreakpoint(int index, ARMXScaleDebugInterface *debugInterface, unsigned address, int count,
                                   unsigned flags);
    ~ARMXScaleInstructionBreakpoint() override;
    void set() override;
    void clear() override;
    bool requireSingleStep(unsigned pc) override { return pc == m_address; }
};

// DBR<index> with its access type in DBCON bits 2*index+1:2*index (0 disabled, 1 store only,
// 2 any access, 3 load only).
class ARMXScaleDataBreakpoint final : public ARMXScaleBreakpoint
{
public:
    ARMXScaleDataBreakpoint(int index, ARMXScaleDebugInterface *debugInterface, unsigned address, int count,
                            unsigned flags);
    ~ARMXScaleDataBreakpoint() override;
    void set() override;
    // Disables the register's field in DBCON; DBR keeps its address.
    void clear() override;
    bool requireSingleStep(unsigned) override { return false; }

    unsigned accessType;
    // The DBCON value the data breakpoints write, shared by every interface in the program; only
    // resetAllocatedBreakpoints clears it.
    static std::uint32_t m_dbcon;
};

class ARMXScaleDebugInterface : public ARMDebugInterface
{
public:
    // The registers of the XScale debug unit as setDebugRegister/getDebugRegister number them.
    enum DebugRegisters : int { IBCR0 = 0, IBCR1 = 1, DBR0 = 2, DBR1 = 3, DBCON = 4, DCSR = 5 };

    explicit ARMXScaleDebugInterface(ARMHardwareTargetInterface *target);
    ~ARMXScaleDebugInterface() override;

    // IBCR0 holds the temporary breakpoint while the core runs and gets its old value back
    // whether or not the core stopped in time (not when the transport throws).
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue, unsigned dataMask,
                                          int count, unsigned flags) override;
    // Frees every register and clears the shared DBCON copy; the hardware is not written.
    void resetAllocatedBreakpoints() override;
    // Id 66 with one of the timing names below; everything else goes to the base.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool canAttach() const override { return false; }
    bool canCycleCount() const override { return false; }

    // Failure: HException from the transport.
    virtual void setDebugRegister(DebugRegisters reg, unsigned long value) = 0;
    virtual unsigned long getDebugRegister(DebugRegisters reg) = 0;

    // Index 0 or 1 of the instruction breakpoint registers; false (nothing written) otherwise.
    bool setBreakpoint(int index, unsigned address);
    bool clearBreakpoint(int index);

    // Reset timing, read at every reset: milliseconds the reset line is held low, milliseconds
    // waited after it is released, TCK clocks given after that wait and after the mini
    // instruction cache has been loaded.
    std::uint32_t reset_delay = 10;
    std::uint32_t post_reset_delay = 400;
    std::uint32_t post_reset_cycles = 2030;
    std::uint32_t post_ldic_cycles = 15;
    // Bring the cached exception-vector line up to date with memory before the core resumes.
    bool sync_exception_vectors = false;
    // Bit i set while register i belongs to a breakpoint object.
    std::uint32_t usedIBCRs = 0;
    std::uint32_t usedDBRs = 0;
};
