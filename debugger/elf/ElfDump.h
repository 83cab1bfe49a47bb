// The listings and patches of the ELF dumper: symbols, relocations, the disassembly of the
// executable sections as assembler source, the comparison of two files' code sections and the
// in-place patches (VFP flags, the TI attributes section type, Thumb bits of functions).
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include <cstdio>
#include <map>
#include <string>

class ElfFile;
class ElfSection;
class ElfSymbol;

namespace ElfDump {

// Of the symbols at exactly `address`, the first whose section exists, is executable and is
// `section`; null when there is none.
ElfSymbol *findSymbol(const ElfFile &elf, const ElfSection *section, unsigned address);

// The linker's mapping symbols ($a, $t) of the section (null: of every executable section):
// where ARM code (true) and Thumb code (false) begin, also where no function symbol says so
// (linker veneers, code labels of assembler sources).
std::map<unsigned, bool> codeMappings(const ElfFile &elf, const ElfSection *section);

// The mapping symbols ($a, $t, $d) of the section (null: of every executable section): where
// data inside code (a literal pool, a vector table) begins (true) and where code begins again
// (false).
std::map<unsigned, bool> dataMappings(const ElfFile &elf, const ElfSection *section);

// The relocation type in decimal, a blank, and the ARM name for the types that have one.
std::string getRelInfo(unsigned type);

// One line per symbol of the name-ordered list: value (Thumb bit cleared), section name or
// "*ABS*", name, (st_info, st_other, st_shndx) and "Thumb" or "Not Thumb".
void dumpSymbols(const ElfFile &elf, FILE *out);

// The entries of every SHT_REL section whose target section is allocated. A symbol index
// outside ".symtab" (or any index when there is no ".symtab") prints "<bad symbol N>" in place
// of the symbol's section and name; without ".strtab" the names are empty.
void dumpRelocations(const ElfFile &elf, FILE *out);

// The executable PROGBITS sections as GNU assembler source, in ARM or Thumb state as the
// function symbols and the mapping symbols ($a, $t) say. Bytes at a section's end too few for the next instruction are written
// as one ".byte" line; nothing beyond a section's contents is read.
void disassemble(const ElfFile &elf, FILE *out, ARM::ARMInstructionSetArchitecture architecture, bool ual);

// Compares the executable PROGBITS sections of `first` with the same-named sections of
// `second` in 16-bit units (a final odd byte as a unit of its own), writing each difference to
// `err`. False after the first section that differs or is missing.
bool compareCode(const ElfFile &first, const ElfFile &second, FILE *err);

// The patches change the model only; the caller saves the file.
void setVFPflags(ElfFile &elf);
void deTISection(ElfFile &elf);
// Sets bit 0 of the stored value of the STT_FUNC symbols of ".text*" sections.
void thumbSymbols(ElfFile &elf);

// The dumper's disassembler: names the label addresses that a symbol of the section being
// disassembled starts at, the usual address text otherwise.
class LabelDisassembler final : public ARMInstructionSetDisassembler
{
public:
    LabelDisassembler(ARM::ARMInstructionSetArchitecture architecture, const ElfFile *elf, const ElfSection *section)
        : ARMInstructionSetDisassembler(architecture, ARM::unknownCoreType), m_elf(elf), m_section(section)
    {
    }
    void addLabelAddress() override;

private:
    const ElfFile *m_elf;
    const ElfSection *m_section;
};

} // namespace ElfDump
