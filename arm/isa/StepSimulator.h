// Executes the one instruction at the PC of a real target on the host, through the target's
// memory and the register file that caches its registers: used to resume over a planted
// breakpoint without removing it. An instruction it cannot perform (coprocessors, CPS, the
// Thumb-2 MSR/MRS, unmodelled ones) leaves the PC at the instruction and reports false, and the
// caller steps the hardware instead.
#pragma once

#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "target/TargetMemoryInterface.h"

class StepSimulator : public ARMInstructionSetSimulatorWithRegisters
{
public:
    StepSimulator(TargetMemoryInterface *memory, ARMRegisters *registers,
                  ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType);
    ~StepSimulator() override;

    // True when the instruction was executed; false with the PC back at its address. Memory
    // failures pass to the caller as the memory interface throws them (the PC then already
    // advanced). One object serves one step.
    bool executeInstruction();

    void executePokeByte(unsigned address, unsigned value) override;
    void executePokeShort(unsigned address, unsigned value) override;
    void executePokeWord(unsigned address, unsigned value) override;
    unsigned executePeekByte(unsigned address) override;
    unsigned executePeekShort(unsigned address) override;
    unsigned executePeekWord(unsigned address) override;

    // The PC stays where the core left it (on the BKPT, after an undefined instruction or SWI).
    void executeBkpt() override {}
    void executeUndef() override {}
    void executeSWI() override {}

    void executeCDP(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMRC(unsigned, unsigned, unsigned *, unsigned, unsigned, unsigned) override;
    void executeMCRR(unsigned, unsigned, unsigned, unsigned, unsigned) override;
    void executeMRRC(unsigned *, unsigned *, unsigned, unsigned, unsigned) override;
    bool startLoadStore(bool, bool, bool, bool, bool, unsigned, unsigned, unsigned) override;
    bool executeLoadStore(unsigned *) override;
    void ThumbChangeProcessorState(bool, bool, bool, bool) override;
    void Thumb2MoveToStatusFromRegister(bool, unsigned, unsigned, unsigned) override;
    void Thumb2MoveToRegisterFromStatus(bool, unsigned, unsigned) override;
    void instructionNotImplemented(const char *) override;
    unsigned PSRmask() override { return 0xFFFFFFFFu; }

    TargetMemoryInterface *m_memory;
    bool m_executed;

private:
    unsigned wordAddress(unsigned address) const;
    void executeAt(unsigned pc);
    [[noreturn]] void refuse();
};
