// The listing of an ELF file that the disassemble-file operation shows: every loaded code
// section disassembled, every other loaded section with contents (but ".interp") as a
// hexadecimal dump of 16 bytes a line, each introduced by "section <name>" and followed by an
// empty line; the line-to-address table of the listing beside it.
#pragma once

#include <QStringList>

#include <functional>

class ElfDwarfFile;
class ElfFile;
class ElfSection;
class FileMappings;
class Path;

namespace ElfListing {

// Appends the listing of a code section (the main window's form: the ARM disassembler from
// the section's start in ARM mode) and its line addresses.
using SectionDisassembler = std::function<void(ElfDwarfFile *, ElfSection *, QStringList &, FileMappings *)>;

// One dump line of up to 16 bytes: " %02X" per byte (three blanks past the end), two blanks,
// then each byte as itself when printable ASCII, else "." (a blank past the end).
QString dumpLine(const unsigned char *bytes, unsigned count);

// Appends the listing of the file's sections in table order; mappings receives the dump lines'
// addresses and what the disassembler adds. Throws HException for a section whose contents lie
// outside the file.
void generate(ElfDwarfFile *file, QStringList &lines, FileMappings &mappings, const SectionDisassembler &disassemble);

// Opens the file through the shared cache (with debug information), generates, releases it.
// Throws the reader's HException.
void generate(const Path &path, QStringList &lines, FileMappings &mappings, const SectionDisassembler &disassemble);

} // namespace ElfListing
