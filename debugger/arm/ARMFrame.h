// One frame of an ARM program's call stack: the registers as they were in that call, the
// loaded file whose code holds its PC, and its instruction set.
#pragma once

#include "arm/isa/ARMRegisters.h"
#include "arm/target/Frames.h"

class ElfDwarfFile;

class ARMFrame : public Frame
{
public:
    ARMFrame() = default;
    // Over a register file it does not own.
    ARMFrame(ARMRegisters *registers, ElfDwarfFile *file);
    // An owned copy of every register slot of the other frame.
    ARMFrame(Frame *other, ElfDwarfFile *file);
    ~ARMFrame() override;
    ARMFrame(const ARMFrame &) = delete;
    ARMFrame &operator=(const ARMFrame &) = delete;

    // Register numbers of the current mode (0-15, 16 cpsr/xpsr, 17 the SPSR); the high half
    // of a written value is dropped.
    void setRegisterValue(unsigned reg, unsigned value) override;
    unsigned getRegisterValue(unsigned reg) override;

    void setRegisters(ARMRegisters *registers, bool owned);
    ARMRegisters *registers() const { return m_registers; }
    void setDwarfDebuggingInformation(ElfDwarfFile *file) { m_file = file; }
    ElfDwarfFile *dwarfDebuggingInformation() const { return m_file; }
    // 1 ARM, 2 Thumb: from the registers' state when the frame was made.
    int instructionSet() const { return m_instructionSet; }
    void setInstructionSet(int set) { m_instructionSet = set; }
    // Every one of the 37 slots equal.
    bool sameRegisters(const ARMFrame &other) const;
    // Where the frame's code goes on after the call it is making (0 for the innermost frame and
    // for one an exception interrupted; its pc is then the instruction to run).
    void setReturnAddress(unsigned address) { m_returnAddress = address; }
    unsigned returnAddress() const { return m_returnAddress; }
    // The address that picks the frame's scope and location-list entries: inside the call
    // instruction (the return address less 1) for a frame that made a call, as the return
    // address itself can lie past the end of the call's block or entry; else the pc.
    unsigned lookupAddress();
    // The frame of a function inlined in the code: 0 for the code's innermost function at its
    // address, n for the function n inlined calls further out (its frames share the registers).
    int inlineDepth() const { return m_inlineDepth; }
    void setInlineDepth(int depth) { m_inlineDepth = depth; }

private:
    ARMRegisters *m_registers = nullptr;
    bool m_ownsRegisters = false;
    ElfDwarfFile *m_file = nullptr;
    int m_instructionSet = 1;
    unsigned m_returnAddress = 0;
    int m_inlineDepth = 0;
};
