// Software breakpoints of the hardware targets: the instruction at the address is replaced by a
// breakpoint instruction while the breakpoint is inserted and restored when it goes. In
// read-write memory the debug interface writes it at once; in read-only (flash) memory the write
// is queued in the program's list of pending flash writes, which the target writes through its
// flash loader (ARMHardwareTargetInterface::setReadOnlyBreakpoints).
//
// Two kinds exist: cores with the BKPT instruction (architecture 5 on, and any core whose debug
// logic stops on it) get ARMArch5SoftwareBreakpoint; ARMv4T cores with EmbeddedICE get
// ARMDISoftwareBreakpoint, a fixed pattern that one shared watchpoint unit recognises on fetch.
#pragma once

#include "arm/isa/ARMBreakpoints.h"

#include <QByteArray>

#include <deque>

class ARMDebugInterface;

// One queued write to read-only memory: size 2 or 4 bytes of value at address.
struct patchInfo
{
    unsigned address;
    unsigned size;
    unsigned value;
};

// A target RAM area saved while the flash loader occupies it.
struct RAMSaveArea
{
    unsigned address;
    unsigned size;
    QByteArray bytes;
};

using PatchReadOnlyWords = std::deque<patchInfo>;
// The one list of pending writes to read-only memory; appended at the end, taken from the front.
PatchReadOnlyWords &patchReadOnlyWords();
void clearPatchReadOnlyWords();

class ARMSoftwareBreakpoint : public ARMRangedBreakpoint
{
public:
    // DebuggerBreakpointFailure "Cannot set ranged software breakpoint" for a size above 1. In
    // read-only memory a pending removal at the same address is taken over: the flash keeps the
    // breakpoint and nothing is written.
    ARMSoftwareBreakpoint(ARMDebugInterface *debugInterface, unsigned address, unsigned size, unsigned dataValue,
                          unsigned dataMask, int count, unsigned flags);
    ~ARMSoftwareBreakpoint() override;

    QString getDescription() override { return ARMRangedBreakpoint::getDescription(); }
    QString getAddress() override { return ARMRangedBreakpoint::getAddress(); }
    unsigned getSize() override { return ARMRangedBreakpoint::getSize(); }
    void clear() override { unpatch(); }
    // Nothing: a software breakpoint is inserted by patch.
    void set() override {}
    // Also before it is first inserted: a go from its address runs the instruction there
    // instead of stopping on it again at once.
    bool requireSingleStep(unsigned address) override { return address == m_address; }

    virtual unsigned armBreakpointInstruction() const = 0;
    virtual unsigned thumbBreakpointInstruction() const = 0;

    // Reads and saves the instruction, then writes (or queues) the breakpoint instruction.
    void patch();
    // Writes (or queues) the saved instruction back.
    void unpatch();
    // An inserted breakpoint in read-write memory whose instruction was overwritten (by the
    // program or a download) is written again; the value found becomes the saved instruction.
    void refresh();
    void getBreakpointInfo(unsigned &address, unsigned &size, unsigned &saved) const;
    void setPatched(unsigned instruction)
    {
        savedInstruction = instruction;
        patched = true;
    }

    bool isARM() const { return m_flags & 0x20; }
    unsigned instructionSize() const { return isARM() ? 4 : 2; }
    unsigned breakpointInstruction() const
    {
        return isARM() ? armBreakpointInstruction() : thumbBreakpointInstruction();
    }
    bool isPatched() const { return patched; }
    bool isInReadOnlyMemory() const { return inReadOnlyMemory; }
    unsigned saved() const { return savedInstruction; }

protected:
    unsigned savedInstruction = 0;
    bool patched = false;
    bool inReadOnlyMemory = false;
    ARMDebugInterface *debugInterface;
};

class ARMArch5SoftwareBreakpoint final : public ARMSoftwareBreakpoint
{
public:
    using ARMSoftwareBreakpoint::ARMSoftwareBreakpoint;
    unsigned armBreakpointInstruction() const override { return 0xE1200070; }
    unsigned thumbBreakpointInstruction() const override { return 0xBE00; }
};

class ARMDISoftwareBreakpoint final : public ARMSoftwareBreakpoint
{
public:
    using ARMSoftwareBreakpoint::ARMSoftwareBreakpoint;
    unsigned armBreakpointInstruction() const override { return 0xDFFFDFFF; }
    unsigned thumbBreakpointInstruction() const override { return 0xDFFF; }
};
