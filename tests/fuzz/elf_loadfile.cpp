// ELF programs as load files over any bytes: the download image without and with a load offset
// (the relocation patches) and after the sections are made again. The last byte
// picks the offset and the symbol limit. What the reader or the relocator refuses must be
// refused with an exception, never a bad read or write.
#include "debugger/arm/ARMElfDwarfFile.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

namespace {

// Every byte of every section is read, and the sections lie inside their parts' segments.
void touch(LoadFileInterface &file)
{
    unsigned sum = 0;
    for (const LoadFileSectionInterface *s : file.loadFileSections().sections()) {
        const uint8_t *data = s->data(false);
        for (uint32_t i = 0; i < s->length(); ++i)
            sum += data[i];
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t options = data[size - 1];
    const QString path = fuzz::writeScratch("input.elf", data, size);
    const uint32_t offsets[] = {0, 0x10000, 0xFF00, 0xFFFFF000};
    ARMElfDwarfFile file{Path(path)};
    file.loadOffset = offsets[options & 3];
    file.loadOffsetSymbolLimit = (options & 4) ? 0x20000000 : 0;
    try {
        file.init(false, file.loadOffset);
    } catch (const HException &) {
        return 0;
    }
    try {
        touch(file);
    } catch (const HException &e) {
        fuzz::check(std::strncmp(e.what(), "invalid ELF file: ", 18) == 0, "unexpected relocation error", e.what());
        return 0;
    }
    uint64_t parts = 0;
    for (const ElfProgram *p : file.elfFile->programs)
        if (p->header->p_type == Elf::PT_LOAD && p->header->p_filesz)
            parts += ElfDwarfFile::loadedParts(*file.elfFile, *p).size();
    fuzz::check(uint64_t(file.loadFileSections().sections().size()) == parts, "one section per loaded part");
    // The sections are made again after an invalidation, now without the offset.
    file.loadOffset = 0;
    file.invalidateLoadFileSections();
    touch(file);
    return 0;
}
