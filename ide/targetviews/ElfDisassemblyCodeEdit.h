// The read-only listing of an ELF file that the Disassemble operation of ELF object and
// executable files opens: every code section disassembled, the other loaded sections dumped.
#pragma once

#include "ide/targetviews/DisassemblyCodeEdit2.h"
#include "ide/targetviews/core/ElfListing.h"

#include <memory>

class ElfDisassemblyCodeEdit : public DisassemblyCodeEdit2
{
    Q_OBJECT
public:
    // flags: the window flags (the main window passes destructive close).
    ElfDisassemblyCodeEdit(QWidget *parent, const Path &path, unsigned flags = 0);
    ~ElfDisassemblyCodeEdit() override;

    // Lists the file again. A file that cannot be read leaves the editor empty and, with
    // reportErrors, says "Error disassembling" with the reader's message.
    void generate(bool reportErrors);
    // A rebuilt file refreshes its listing without reporting errors.
    void updateAfterBuild() { generate(false); }

    // The code sections' lister: the ARM main window's (the debugger's disassembler from the
    // section's start in ARM mode). Without one code sections list only their heading.
    static void setSectionDisassembler(ElfListing::SectionDisassembler disassembler);
    static bool hasSectionDisassembler();

private:
    std::unique_ptr<FileMappings> m_listingMappings;
};
