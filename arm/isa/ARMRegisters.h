// The register file of one ARM core: every banked register of the classic modes, or the
// Cortex-M register set, with banking, names and reset values.
#pragma once

#include "target/TargetRegisterInterface.h"

#include <QString>

class ARMRegisters : public TargetRegisterInterface
{
public:
    // Register numbers; the Cortex-M names of 16..19 are in the comments. Used by the debugger
    // and the views as register identifiers: append only.
    enum Register {
        r0 = 0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12,
        r13 = 13, // SP
        r14 = 14, // LR
        r15 = 15, // PC
        cpsr = 16,    // xpsr
        r8_fiq = 17,  // sp_main
        r9_fiq = 18,  // sp_process
        r10_fiq = 19, // cfbp: CONTROL 31:24, FAULTMASK 23:16, BASEPRI 15:8, PRIMASK 7:0
        r11_fiq = 20, r12_fiq = 21, r13_fiq = 22, r14_fiq = 23, spsr_fiq = 24,
        r13_svc = 25, r14_svc = 26, spsr_svc = 27,
        r13_abt = 28, r14_abt = 29, spsr_abt = 30,
        r13_irq = 31, r14_irq = 32, spsr_irq = 33,
        r13_und = 34, r14_und = 35, spsr_und = 36,
        sp_main = 17,
        sp_process = 18,
        cfbp = 19,
        numberOfRegisterSlots = 37,
    };

    // CPSR mode-field values.
    enum OperatingMode {
        User = 0x10,
        FIQ = 0x11,
        IRQ = 0x12,
        Supervisor = 0x13,
        Abort = 0x17,
        Undefined = 0x1B,
        System = 0x1F,
    };

    // A register as the current mode sees it: 0..15 r0..r15, 16 CPSR/xPSR, 17 the SPSR.
    enum CurrentModeRegister {
        CurrentR0 = 0,
        CurrentSP = 13,
        CurrentLR = 14,
        CurrentPC = 15,
        CurrentCPSR = 16,
        CurrentSPSR = 17,
    };

    // Classic ARM (true, the start value) or Cortex-M register model, for the whole process.
    static bool m_ARMnotCM3;

    ARMRegisters();
    ~ARMRegisters() override = default;

    // TargetRegisterInterface; register numbers are unbanked. getValue/setValue read 0 for and
    // do not write a number outside the 37 slots.
    int numRegisters() override;
    QString numberToName(unsigned number) override;
    unsigned nameToNumber(const QString &name) override;
    unsigned sizeInBytes(unsigned number) override;
    unsigned getValue(unsigned number) override;
    void setValue(unsigned number, unsigned value) override;
    unsigned pcIndex() override;
    unsigned getPC() override;
    unsigned getSP() override; // current-mode r13
    void setPC(unsigned value) override;

    // Plain slot access (0..36, not range-checked). Every other operation goes through these,
    // so a subclass that reaches a live core overrides just this pair.
    virtual unsigned getRegister(Register number) const;
    virtual void setRegister(Register number, unsigned value);

    // The 37 slots themselves, for a simulator that reaches a plain file without a call per
    // access. Only valid while getRegister/setRegister are this class's own (not overridden).
    unsigned *slotArray() { return m_registers; }
    // True when getRegister and setRegister are the plain slot accesses, so that a simulator
    // may read and write the slots directly.
    virtual bool plainStorage() const;

    // Through the banking table. Values outside 0..17 read as 0 and, outside 0..16, are not
    // written; writing the SPSR (17) this way has no effect (use setSPSR).
    unsigned getCurrentModeRegister(CurrentModeRegister which) const;
    void setCurrentModeRegister(CurrentModeRegister which, unsigned value);

    unsigned getCurrentMode() const;  // CPSR bits 4:0; User on Cortex-M
    void setCurrentMode(unsigned mode); // classic model only
    static unsigned getMode(unsigned psr) { return psr & 0x1F; }

    bool inThumbState() const;
    void setThumbState(bool thumb);
    bool getNflag() const { return (getRegister(cpsr) >> 31) & 1; }
    bool getZflag() const { return (getRegister(cpsr) >> 30) & 1; }
    bool getCflag() const { return (getRegister(cpsr) >> 29) & 1; }
    bool getVflag() const { return (getRegister(cpsr) >> 28) & 1; }
    bool getQflag() const { return (getRegister(cpsr) >> 27) & 1; }

    // The SPSR of a mode; 0 (and no write) for modes without one.
    unsigned getSPSR(OperatingMode mode) const;
    void setSPSR(OperatingMode mode, unsigned value);

    // Clears every slot, then sets the reset values through setRegister: classic CPSR 0xD3;
    // Cortex-M xPSR 0x01000000 and r14 0xFFFFFFFF.
    void reset();

    // Name of a register in the current model, "unknown" otherwise.
    static const char *getRegisterName(unsigned number);
    // Case-insensitive: r0..r15, sp, lr, pc, then the model's own names; 37 when none matches.
    static unsigned getRegisterIdentifier(const char *name);
    // "sp", "lr", "pc" for the banked copies of r13, r14, r15; nullptr otherwise.
    static const char *getRegisterAlias(unsigned number);
    static bool isPSR(unsigned number);
    // Mode name of psr bits 4:0 ("User", "FIQ", ...); empty for other values.
    static QString getModeString(unsigned psr);
    // Cortex-M exception name of psr bits 8:0 ("thread", "NMI", "External Interrupt(5)", ...).
    static QString getCM3ModeString(unsigned psr);

    // Prints all 37 slots with the classic names to standard output (a debugging aid).
    void dump() const;

private:
    // Slot of a current-mode register, or -1 when the mode has none (SPSR of User/System).
    int bankedSlot(unsigned which) const;

    unsigned m_registers[numberOfRegisterSlots];
};
