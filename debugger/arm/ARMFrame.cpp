/*
 * Gives one stack frame access to a register file that is either borrowed or the frame's own copy;
 * m_ownsRegisters decides whether the frame deletes it. Without registers, reads give 0 and writes
 * are dropped.
 */
#include "debugger/arm/ARMFrame.h"

ARMFrame::ARMFrame(ARMRegisters *registers, ElfDwarfFile *file)
    : m_registers(registers), m_file(file), m_instructionSet(registers && registers->inThumbState() ? 2 : 1)
{
}

ARMFrame::ARMFrame(Frame *other, ElfDwarfFile *file) : m_registers(new ARMRegisters), m_ownsRegisters(true), m_file(file)
{
    // Slot by slot through getRegister, so that a live file's read hooks fetch what they hold.
    if (auto *source = dynamic_cast<ARMFrame *>(other); source && source->m_registers) {
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            m_registers->setRegister(ARMRegisters::Register(i),
                                     source->m_registers->getRegister(ARMRegisters::Register(i)));
    }
    m_instructionSet = m_registers->inThumbState() ? 2 : 1;
}

ARMFrame::~ARMFrame()
{
    if (m_ownsRegisters)
        delete m_registers;
}

void ARMFrame::setRegisters(ARMRegisters *registers, bool owned)
{
    // Passing the pointer already held must not free it: only the ownership flag changes then.
    if (m_ownsRegisters && registers != m_registers)
        delete m_registers;
    m_registers = registers;
    m_ownsRegisters = owned;
}

void ARMFrame::setRegisterValue(unsigned reg, unsigned value)
{
    if (m_registers)
        m_registers->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(reg), value);
}

unsigned ARMFrame::getRegisterValue(unsigned reg)
{
    return m_registers ? m_registers->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(reg)) : 0;
}

bool ARMFrame::sameRegisters(const ARMFrame &other) const
{
    // Two frames without registers are equal; one with and one without are not.
    if (!m_registers || !other.m_registers)
        return m_registers == other.m_registers;
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i) {
        const auto r = ARMRegisters::Register(i);
        if (m_registers->getRegister(r) != other.m_registers->getRegister(r))
            return false;
    }
    return true;
}

unsigned ARMFrame::lookupAddress()
{
    // Clearing the Thumb bit first keeps the result inside the call: return address 0x8005 gives
    // 0x8004 - 1 = 0x8003, where 0x8005 - 1 would already be the next instruction.
    return m_returnAddress ? (m_returnAddress & ~1u) - 1 : getRegisterValue(15);
}
