// The checks and the text of the ELF32 tables (header, programs, sections, symbols), over the
// bytes of a file as they are, with the C library alone: the file model (Elf.h) checks its
// images and prints its dumps with these, and dravodump's executable lists a file's tables with
// them without loading its body (programs/launcher/ProgramBody.h).
#pragma once

#include "debugger/elf/ElfRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ElfTables {

// Whether an ELF32 image, in its file's byte order (EI_DATA 1 little-endian, any other value
// big-endian), is safe to model in place: the program and section tables, every section's
// contents except SHT_NOBITS, every program's file part, the section-name table and every name
// offset in it, the symbol table (entry size, count and alignment) and its string table (ending
// in a zero byte), and every symbol's name offset lie inside the image; the tables are 4-byte
// aligned; the header and the tables converted in place share no byte, and the texts read by
// name lie outside them. The magic and the class are not looked at.
bool valid(const unsigned char *image, size_t size);

// "SHT_PROGBITS", ..., "UNKNOWN section type".
const char *sectionTypeName(uint32_t type);
// The names of the write, alloc and execute flags that are set, joined by '+'; "" for none.
constexpr size_t flagsTextSize = 40;
const char *sectionFlagsText(uint32_t flags, char (&text)[flagsTextSize]);

// The text dumps of the records, in host order. `headerValid`: the magic is right. A name of
// `nameLength` bytes, ending earlier at a zero byte.
void printHeader(FILE *out, const Elf32_Ehdr &header, bool headerValid);
void printProgram(FILE *out, const Elf32_Phdr &program);
void printSection(FILE *out, const Elf32_Shdr &section, const char *name, size_t nameLength);
// One line of the symbol listing: value (Thumb bit cleared), section name or "*UND*"/"*ABS*",
// name, (st_info, st_other, st_shndx) and "Thumb" or "Not Thumb".
void printSymbol(FILE *out, uint32_t value, const char *section, size_t sectionLength, const char *name,
                 const Elf32_Sym &entry, bool thumb);

// The name a linker symbol is listed under, demangled: `ads` selects the ARM (cfront) scheme of
// images linked by the ADS 1.2 linker, otherwise the GNU version 3 scheme, which is given only
// names starting with "_Z"; a doubled leading underscore ("__Z...") loses one first; a name that
// does not demangle stands as it is. *allocated is set to the demangler's block, which the
// caller frees, or to null when the result points into `name`.
const char *demangledName(const char *name, bool ads, char **allocated);

enum Listing : unsigned { Header = 1, Programs = 2, Sections = 4, Symbols = 8 };

// Lists the tables `what` asks for, in the order header, programs, sections, symbols (by name,
// demangled, as an ARM image's model orders and prints them). False, having written nothing,
// when the image is not one the model lists exactly so: not valid above, or a ".comment" that
// overlaps a converted table (the model would read it converted), or memory ran out; the
// model then lists it or says why not. The image is not changed.
bool listImage(const unsigned char *image, size_t size, unsigned what, FILE *out);

// The same over a read-only mapping of a file: false, having written nothing, also when the
// file cannot be opened or mapped, is not a plain file, is shorter than an ELF header or longer
// than 2 GiB - 1, or has not the magic and the 32-bit class.
bool listFile(const char *path, unsigned what, FILE *out);

} // namespace ElfTables
