// The debugger's disassembler: prints symbol names after label addresses
// ("bl 0x00008000 <main>", "b 0x0000801C <main+0x1C>").
#pragma once

#include "arm/isa/ARMInstructionSetDisassembler.h"

#include <QString>

class ElfDwarfFile;
class ElfSection;

// The symbol lookup the disassembler asks of the symbolic debugger, which implements it: the
// name and value of the symbol of an executable section that covers the address; name and
// symbolAddress stay unchanged when there is none.
class ARMAssemblyLocator
{
public:
    virtual void getAssemblyLocation(ElfDwarfFile *file, unsigned address, QString &name,
                                     unsigned &symbolAddress) = 0;

protected:
    ~ARMAssemblyLocator() = default;
};

class MyARMInstructionSetDisassembler final : public ARMInstructionSetDisassembler
{
public:
    explicit MyARMInstructionSetDisassembler(
        ARMAssemblyLocator *debugger,
        ARM::ARMInstructionSetArchitecture architecture = ARM::unknownArchitecture,
        ARM::ARMCoreType coreType = ARM::unknownCoreType);

    // The address, then " <name>" or " <name+0xOFFSET>" when labels are shown and a symbol
    // covers it. A name too long for the rest of the line is cut so that the label still
    // closes; the line is never longer than its buffer.
    void addLabelAddress() override;

    ARMAssemblyLocator *m_debugger;
    ElfDwarfFile *m_elfFile = nullptr;  // null: no names
    ElfSection *m_section = nullptr;    // kept for the debugger; not read here
    bool m_showLabels = false;
};
