// The ELF dumper's listings over any bytes the ELF reader accepts: symbols, relocations (symbol
// indexes beyond the table included), the disassembly of every executable section, the code
// comparison with itself, the patches, and the register groups from the debugging information.
// The table listings without the model (dravodump's executable) decline what the reader refuses
// and otherwise print what the model's dumps print.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfRegisterGroups.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "debugger/elf/ElfTables.h"
#include "foundation/HException.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The text that write puts on a memory stream.
template <class F>
std::string memoryText(F write)
{
    char *buffer = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&buffer, &length);
    write(out);
    std::fclose(out);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size > (1u << 20))
        return 0;
    constexpr unsigned tables = ElfTables::Header | ElfTables::Programs | ElfTables::Sections | ElfTables::Symbols;
    bool tablesListed = false;
    const std::string listed = memoryText([&](FILE *out) { tablesListed = ElfTables::listImage(data, size, tables, out); });
    auto *image = new unsigned char[size ? size : 1];
    std::memcpy(image, data, size);
    ElfFile elf(true, true);
    try {
        elf.load(image, int(size), QStringLiteral("input"));
    } catch (const HException &) {
        fuzz::check(!tablesListed && listed.empty(), "the tables were listed from an image the reader refuses");
        return 0;
    }
    if (tablesListed) {
        const std::string model = memoryText([&](FILE *out) {
            elf.dumpElfHeader(out);
            for (ElfProgram *p : elf.programs)
                p->dump(out);
            for (int i = 0; i < elf.sectionCount(); ++i)
                elf.getSection(i)->dump(out);
            ElfDump::dumpSymbols(elf, out);
        });
        fuzz::check(listed == model, "the tables' listing differs from the model's dumps");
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
