/*
 * Writes an ELF file's sections as text lines while recording which address each dump line shows.
 * The path overload obtains the file from the shared cache and hands it to the other overload,
 * which walks the section table, passes code to the supplied disassembler and dumps data itself.
 */
#include "ide/targetviews/core/ElfListing.h"

#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "expr/FileMappings.h"
#include "foundation/HException.h"
#include "foundation/Path.h"

#include <algorithm>

namespace ElfListing {

// A full line is 66 characters: 48 of hex, 2 blanks and 16 of text. Padding short lines keeps the
// text column at the same place, and bytes at or past count are never read.
QString dumpLine(const unsigned char *bytes, unsigned count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString line;
    line.reserve(16 * 4 + 2);
    for (unsigned i = 0; i < 16; ++i) {
        if (i < count) {
            line += QLatin1Char(' ');
            line += QLatin1Char(digits[bytes[i] >> 4]);
            line += QLatin1Char(digits[bytes[i] & 15]);
        } else {
            line += QStringLiteral("   ");
        }
    }
    line += QStringLiteral("  ");
    for (unsigned i = 0; i < 16; ++i) {
        if (i >= count)
            line += QLatin1Char(' ');
        else if (bytes[i] >= 0x20 && bytes[i] < 0x7F) // isprint in the C locale
            line += QLatin1Char(char(bytes[i]));
        else
            line += QLatin1Char('.');
    }
    return line;
}

void generate(ElfDwarfFile *file, QStringList &lines, FileMappings &mappings, const SectionDisassembler &disassemble)
{
    ElfFile *elf = file->elfFile;
    for (int index = 0; ElfSection *section = elf->getSection(index); ++index) {
        const Elf32_Shdr *h = section->header;
        // Sections that occupy no file space, such as .bss, have another type and are left out.
        if (h->sh_type != Elf::SHT_PROGBITS)
            continue;
        const QString name = section->name();
        if (h->sh_flags & Elf::SHF_EXECINSTR) {
            lines << QStringLiteral("section ") + name;
            // An empty disassembler is allowed: the heading and the blank line still appear.
            if (disassemble)
                disassemble(file, section, lines, &mappings);
            lines << QString();
        } else if ((h->sh_flags & Elf::SHF_ALLOC) && name != QLatin1String(".interp")) {
            // Checked before the heading is written, so a failing section adds no lines; an empty
            // section needs no data.
            if (h->sh_size != 0 && !section->data)
                throw HException(QStringLiteral("section %1 has no contents in the file").arg(name));
            lines << QStringLiteral("section ") + name;
            for (unsigned offset = 0; offset < h->sh_size; offset += 16) {
                // A section of 20 bytes gives a line of 16 and a line of 4.
                const unsigned count = std::min(16u, h->sh_size - offset);
                lines << dumpLine(section->data + offset, count);
                // Must follow the append: the list's size is then the one-based number of the line
                // just added, counting lines already there on entry.
                mappings.add(int(lines.size()), h->sh_addr + offset, 2);
            }
            lines << QString();
        }
    }
    // Comes after the last add, and is not reached when a section throws.
    mappings.create();
}

void generate(const Path &path, QStringList &lines, FileMappings &mappings, const SectionDisassembler &disassemble)
{
    ElfDwarfFile *file = elfDwarfFiles.get(path, true, 0);
    // The destructor gives the file back on normal return and when generating throws. If get
    // itself throws, there is nothing to release yet.
    struct Release
    {
        ElfDwarfFile *f;
        ~Release() { elfDwarfFiles.release(f); }
    } release{file};
    generate(file, lines, mappings, disassemble);
}

} // namespace ElfListing
