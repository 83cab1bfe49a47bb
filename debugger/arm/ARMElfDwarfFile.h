// The ELF/DWARF load file of the ARM build: a program linked for one address loaded and debugged
// at another (the load offset), with the absolute addresses its relocation sections describe
// patched in the download image.
#pragma once

#include "debugger/elf/ElfDwarfFile.h"

#include <cstdint>
#include <vector>

// An ELF image whose symbol values move by the load offset, except those at or above the limit.
class ARMElfFile : public ElfFile
{
public:
    ARMElfFile(bool makeARMSymbols, bool demangleNames) : ElfFile(makeARMSymbols, demangleNames) {}

    // address + loadOffset (modulo 2^32), or the address unchanged when a limit is set and the
    // address is at or above it.
    unsigned int addLoadAddress(unsigned int address) override;

    uint32_t loadOffset = 0;
    uint32_t loadOffsetSymbolLimit = 0; // 0: no limit
};

// The working record of one loaded part of a segment while the relocated load sections are
// made: its virtual and physical addresses, its size and a private copy of its bytes, which the
// load sections borrow.
struct MyElfProgram
{
    uint32_t vaddr;
    uint32_t paddr;
    uint32_t size;
    std::vector<uint8_t> data;
};

class ARMElfDwarfFile : public ElfDwarfFile
{
public:
    explicit ARMElfDwarfFile(const Path &path);
    ~ARMElfDwarfFile() override;

    // e_entry + loadOffset; the limit does not apply.
    uint32_t entryPoint() override;
    uint32_t getLoadAddress() override { return loadOffset; }
    // With a load offset: one section per loaded part of each PT_LOAD segment (loadedParts),
    // at its physical address + the offset, over a copy patched by the SHT_REL relocations of allocated sections: R_ARM_ABS32
    // and R_ARM_TARGET1 words, and the MOVW and MOVT halves of ARM and Thumb-2 address loads
    // (R_ARM_MOVW_ABS_NC, R_ARM_MOVT_ABS, R_ARM_THM_MOVW_ABS_NC, R_ARM_THM_MOVT_ABS), each MOVT
    // with the carry out of its own MOVW's low half. Relocations outside every segment, on
    // sections without SHF_ALLOC, of other types or on bytes that are not the instruction the
    // type names are skipped; so are those of symbols at or above the limit. Throws HException
    // "invalid ELF file: " + path for a relocation whose patch runs past the loaded part of the
    // segment it lies in or whose symbol index is not in ".symtab"; no section is made then.
    // Without an offset it is the base's.
    bool createLoadFileSections() override;
    // An ARMElfFile with both options set and this file's offset and limit; so they must be set
    // before the file is (re)loaded.
    ElfFile *mkElfFile() override;

    // The cache's maker: an ARMElfDwarfFile for the path, opened with init. A non-zero load
    // address becomes the load offset, with the symbol limit of the same path's cached entry at
    // address 0 when there is one. Throws what init throws; nothing is left behind then.
    static ElfDwarfFile *make(const Path &path, bool loadDebugInformation, unsigned int loadAddress);

    uint32_t loadOffset = 0;
    uint32_t loadOffsetSymbolLimit = 0; // 0: no limit

private:
    // The patched segment copies the current load sections point into.
    std::vector<MyElfProgram> relocatedPrograms;
};
