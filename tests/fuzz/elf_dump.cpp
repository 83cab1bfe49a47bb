// The ELF dumper's listings over any bytes the ELF reader accepts: symbols, relocations (symbol
// indexes beyond the table included), the disassembly of every executable section, the code
// comparison with itself, the patches, and the register groups from the debugging information.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfRegisterGroups.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "foundation/HException.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size > (1u << 20))
        return 0;
    auto *image = new unsigned char[size ? size : 1];
    std::memcpy(image, data, size);
    ElfFile elf(true, true);
    try {
        elf.load(image, int(size), QStringLiteral("input"));
    } catch (const HException &) {
        return 0;
    }
    const fuzz::QuietStdout quiet;
    FILE *const null = quiet.file();
    ElfDump::dumpSymbols(elf, null);
    ElfDump::dumpRelocations(elf, null);
    ElfDump::disassemble(elf, null, ARM::unknownArchitecture, (size & 1) != 0);
    // A file equals itself, unless two sections share a name (the second file is searched by name).
    fuzz::check(ElfDump::compareCode(elf, elf, null) || std::size_t(elf.sectionsByName.size()) != elf.sections.size(),
                "a file's code differs from itself");
    {
        DwarfFile dwarf(elf.endian());
        dwarf.loadDebugInformation(&elf, 0);
        DwarfRegisterGroupWriter(&dwarf, elf.endian(), null).write(elf);
    }
    ElfDump::setVFPflags(elf);
    ElfDump::deTISection(elf);
    ElfDump::thumbSymbols(elf);
    ElfDump::dumpSymbols(elf, null);
    return 0;
}
