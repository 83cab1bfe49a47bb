/*
 * Connects the instruction semantics to a register file, holding the register, status and flag
 * access plus the decode-cache fill and the run-state reset. Flag reads and writes funnel through
 * getCPSR and setCPSR, so the core's PSRmask decides which status bits exist. Access goes through
 * the virtual register file until bindRegisterFileSlots finds plain storage; from then on,
 * unbanked registers and the status register are reached in m_slots directly. Both routes must
 * give the same values.
 */
#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"

#include <typeinfo>

// The register file pointer is only stored here, not dereferenced, and m_slots starts null, so
// every access takes the calling route until bindRegisterFileSlots runs.
ARMInstructionSetSimulatorWithRegisters::ARMInstructionSetSimulatorWithRegisters(
    ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
    ARMRegisters *registers)
    : ARMInstructionSetSimulator(architecture, coreType),
      m_registers(registers),
      m_thisInstructionAddress(0),
      m_instruction(0),
      m_running(false),
      m_vectorCatch(0),
      m_stopReason(0),
      m_cycleCount(0),
      m_traceEnabled(true),
      m_traceDepth(256),
      m_countEnabled(true),
      m_slots(nullptr)
{
}

void ARMInstructionSetSimulatorWithRegisters::bindRegisterFileSlots()
{
    m_slots = m_registers->plainStorage() ? m_registers->slotArray() : nullptr;
}

unsigned ARMInstructionSetSimulatorWithRegisters::getRegister(unsigned number, bool currentMode)
{
    // Register 15 reads ahead of the executing instruction: at 0x1000 it gives 0x1008 in ARM state
    // and 0x1004 in Thumb. It comes from m_thisInstructionAddress, not from the stored r15, which
    // nextInstructionAddress returns.
    if (number == 15)
        return m_thisInstructionAddress + ((psr() & tBit()) ? 4 : 8);
    // The null test must come first, since unbanked may itself read the mode bits through m_slots.
    if (m_slots && unbanked(number))
        return m_slots[number];
    if (currentMode)
        return m_registers->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(number));
    return m_registers->getRegister(ARMRegisters::Register(number));
}

void ARMInstructionSetSimulatorWithRegisters::setRegister(unsigned number, unsigned value,
                                                          bool currentMode)
{
    // This early return cannot skip the onJump call below, because unbanked accepts only numbers
    // under 13.
    if (m_slots && unbanked(number)) {
        m_slots[number] = value;
        return;
    }
    if (currentMode)
        m_registers->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(number), value);
    else
        m_registers->setRegister(ARMRegisters::Register(number), value);
    // Called after the store, so an override of onJump already finds the new value in the file.
    if (number == 15)
        onJump(value);
}

unsigned ARMInstructionSetSimulatorWithRegisters::getCPSR() { return psr() & PSRmask(); }

void ARMInstructionSetSimulatorWithRegisters::setCPSR(unsigned value)
{
    if (m_slots)
        m_slots[ARMRegisters::cpsr] = value & PSRmask();
    else
        m_registers->setRegister(ARMRegisters::cpsr, value & PSRmask());
}

void ARMInstructionSetSimulatorWithRegisters::setCPSRfromSPSR()
{
    // The SPSR is picked by the current mode and read before the write, which may change the mode
    // bits.
    setCPSR(getSPSR(getCurrentMode()));
}

void ARMInstructionSetSimulatorWithRegisters::alignPC()
{
    // Works on the stored r15 and bypasses setRegister, so onJump is not called. A stored 0x1003
    // becomes 0x1002 in Thumb state and 0x1000 in ARM state.
    const unsigned pc = m_registers->getRegister(ARMRegisters::r15);
    m_registers->setRegister(ARMRegisters::r15, pc & ((psr() & tBit()) ? ~1u : ~3u));
}

ARMRegisters::OperatingMode ARMInstructionSetSimulatorWithRegisters::getCurrentMode()
{
    return ARMRegisters::OperatingMode(m_registers->getCurrentMode());
}

unsigned ARMInstructionSetSimulatorWithRegisters::getSPSR(ARMRegisters::OperatingMode mode)
{
    return m_registers->getSPSR(mode);
}

void ARMInstructionSetSimulatorWithRegisters::setSPSR(ARMRegisters::OperatingMode mode,
                                                      unsigned value)
{
    m_registers->setSPSR(mode, value);
}

unsigned ARMInstructionSetSimulatorWithRegisters::getNflag() { return (getCPSR() >> 31) & 1; }
unsigned ARMInstructionSetSimulatorWithRegisters::getZflag() { return (getCPSR() >> 30) & 1; }
unsigned ARMInstructionSetSimulatorWithRegisters::getCflag() { return (getCPSR() >> 29) & 1; }
unsigned ARMInstructionSetSimulatorWithRegisters::getVflag() { return (getCPSR() >> 28) & 1; }
unsigned ARMInstructionSetSimulatorWithRegisters::getTflag() { return (getCPSR() & tBit()) ? 1 : 0; }
unsigned ARMInstructionSetSimulatorWithRegisters::getQflag() { return (getCPSR() >> 27) & 1; }
unsigned ARMInstructionSetSimulatorWithRegisters::getGEflags() { return (getCPSR() >> 16) & 0xF; }
unsigned ARMInstructionSetSimulatorWithRegisters::getEflag() { return (getCPSR() >> 9) & 1; }

// Any nonzero value sets the bit, except that setEflag passes on bit 0 alone: 2 sets N but clears
// E. A bit outside PSRmask stays clear whatever is asked.
void ARMInstructionSetSimulatorWithRegisters::setFlagBit(unsigned bitNumber, unsigned value)
{
    const unsigned p = getCPSR();
    setCPSR(value ? p | (1u << bitNumber) : p & ~(1u << bitNumber));
}

void ARMInstructionSetSimulatorWithRegisters::setNZflags(unsigned result)
{
    // Drops the old N and Z and keeps the rest, C and V included. A result of 0x80000000 sets N
    // alone, 0 sets Z alone, and 1 leaves both clear.
    const unsigned p = getCPSR() & 0x3FFFFFFFu;
    setCPSR(p | (result & 0x80000000u) | (result == 0 ? 0x40000000u : 0));
}

void ARMInstructionSetSimulatorWithRegisters::setNflag(unsigned value) { setFlagBit(31, value); }
void ARMInstructionSetSimulatorWithRegisters::setZflag(unsigned value) { setFlagBit(30, value); }
void ARMInstructionSetSimulatorWithRegisters::setCflag(unsigned value) { setFlagBit(29, value); }
void ARMInstructionSetSimulatorWithRegisters::setVflag(unsigned value) { setFlagBit(28, value); }
void ARMInstructionSetSimulatorWithRegisters::setQflag(unsigned value) { setFlagBit(27, value); }
void ARMInstructionSetSimulatorWithRegisters::setEflag(unsigned value) { setFlagBit(9, value & 1); }

void ARMInstructionSetSimulatorWithRegisters::setTflag(unsigned value)
{
    // The T bit's position depends on the register model, so setFlagBit with a fixed number would
    // not do.
    const unsigned p = getCPSR();
    setCPSR(value ? p | tBit() : p & ~tBit());
}

void ARMInstructionSetSimulatorWithRegisters::setGEflags(unsigned value)
{
    setCPSR((getCPSR() & ~0x000F0000u) | (value & 0xF) << 16);
}

unsigned ARMInstructionSetSimulatorWithRegisters::nextInstructionAddress()
{
    return m_registers->getRegister(ARMRegisters::r15);
}

unsigned ARMInstructionSetSimulatorWithRegisters::thisInstructionAddress()
{
    return m_thisInstructionAddress;
}

void ARMInstructionSetSimulatorWithRegisters::instructionNotImplemented(const char *)
{
    executeBkpt();
}

// Overwrites the slot in place, so a reference obtained earlier for the same slot now describes
// this instruction. With the default 4096 entries, addresses 0x2000 apart share a slot, such as
// 0x1000 and 0x3000.
void ARMInstructionSetSimulatorWithRegisters::fill(ARMPredecodedInstruction &entry,
                                                   ARMPredecodedInstruction::Kind kind,
                                                   std::uint32_t opcode)
{
    // Address, opcode and kind are what a later lookup compares to decide whether the entry still
    // holds.
    entry.address = m_thisInstructionAddress;
    entry.opcode = opcode;
    entry.kind = kind;
    ARMPredecode(m_architecture, m_coreType, kind, opcode, entry);
}

void ARMInstructionSetSimulatorWithRegisters::clear()
{
    ARMInstructionSetSimulator::clear();
    m_running = false;
    m_vectorCatch = 0;
    // Saved before the reset because the hook needs the old count: a deadline at 1500 with 1000
    // instructions done is still 500 away.
    const std::uint32_t countBefore = m_cycleCount;
    m_cycleCount = 0;
    m_traceEnabled = true;
    m_traceDepth = 256;
    m_trace.clear();
    m_countEnabled = true;
    m_counts.clear();
    // Comes last, so an override sees the count at 0 and the trace and execution counts already
    // emptied.
    instructionCountCleared(countBefore);
}
