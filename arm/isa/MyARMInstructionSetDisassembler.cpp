/*
 * Appends the name of the symbol covering a label address to the disassembled line, after the base
 * class has handled the address itself, and shortens the name to the room left in the text buffer.
 */
#include "arm/isa/MyARMInstructionSetDisassembler.h"

#include <QByteArray>

MyARMInstructionSetDisassembler::MyARMInstructionSetDisassembler(
    ARMAssemblyLocator *debugger, ARM::ARMInstructionSetArchitecture architecture,
    ARM::ARMCoreType coreType)
    : ARMInstructionSetDisassembler(architecture, coreType), m_debugger(debugger)
{
}

void MyARMInstructionSetDisassembler::addLabelAddress()
{
    ARMInstructionSetDisassembler::addLabelAddress();
    if (!m_elfFile || !m_showLabels || !m_debugger)
        return;
    QString name;
    unsigned symbolAddress = m_labelAddress;
    m_debugger->getAssemblyLocation(m_elfFile, m_labelAddress, name, symbolAddress);
    if (name.isEmpty())
        return;
    const QByteArray bytes = name.toLatin1();
    const unsigned offset = m_labelAddress - symbolAddress;
    // " <" + name + "+0x" + up to 8 digits + ">": cut the name, never the closing part.
    const std::size_t tail = offset ? 12 : 1;
    const std::size_t room = m_text.room();
    // At least one character of the name must fit, which also keeps the subtraction below from
    // wrapping. With room 20 and an offset, 6 characters fit: 2 + 6 + 12.
    if (room < 2 + 1 + tail)
        return;
    const std::size_t fits = room - 2 - tail;
    add(" <");
    m_text.put(bytes.constData(), std::min<std::size_t>(fits, bytes.size()));
    if (offset) {
        add('+');
        addHexString(offset, 0, true);
    }
    add('>');
}
