// A program file as the rest of the system sees it: a load file whose image comes from the ELF
// program headers, with the file's ELF model and its DWARF information; and the process-wide cache that shares one such
// object per path, modification time and load address.
#pragma once

#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/Path.h"

#include <QDateTime>

#include <list>
#include <vector>

class ElfDwarfFile : public LoadFileInterface
{
public:
    explicit ElfDwarfFile(const Path &path);
    ~ElfDwarfFile() override;

    // Opens the file; throws what ElfFile::load throws.
    void init(bool loadDebugInformation, unsigned int loadAddress);

    bool hasEntryPoint() const override { return true; }
    void setEntryPoint(uint32_t) override {}
    uint32_t entryPoint() override { return elfFile && elfFile->header ? elfFile->header->e_entry : 0; }
    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool hasSymbols() override { return true; }
    uint32_t getLoadAddress() override { return 0; }
    // The download image: the loaded parts of every PT_LOAD program header with file contents,
    // at their physical addresses, over the image's bytes. Other segment types (PT_ARM_EXIDX
    // lies inside a PT_LOAD) would place their bytes twice.
    bool createLoadFileSections() override;

    // The runs of a segment's file bytes that are downloaded, in address order, as offsets from
    // p_offset: the allocated sections with contents inside the segment, adjacent ones joined
    // into one run; the whole segment when no section lies inside it. What lies between runs
    // belongs to no section: alignment padding, or the ELF headers where the GNU linker starts
    // a segment at the page boundary below its first section. objcopy writes none of it, and
    // downloading it would write memory the program was not linked for.
    struct Part {
        uint32_t skip;
        uint32_t size;
    };
    static std::vector<Part> loadedParts(const ElfFile &file, const ElfProgram &program);

    virtual ElfFile *mkElfFile();
    virtual DwarfFile *mkDwarfFile(Endian::EndianType byteOrder);

    Path path;
    ElfFile *elfFile = nullptr;
    DwarfFile *dwarfFile = nullptr;
};

class ElfDwarfFiles
{
public:
    struct openFilesInfo {
        Path path;
        QDateTime lastModified;
        ElfDwarfFile *file;
        bool debugInformationLoaded;
        unsigned int loadAddress;
        int references;
    };

    ElfDwarfFiles() = default;
    ~ElfDwarfFiles();
    ElfDwarfFiles(const ElfDwarfFiles &) = delete;
    ElfDwarfFiles &operator=(const ElfDwarfFiles &) = delete;

    // A shared file for the path; the caller holds one reference. Throws what opening throws;
    // no entry is made then.
    ElfDwarfFile *get(const Path &path, bool loadDebugInformation, unsigned int loadAddress);
    void claim(ElfDwarfFile *file);
    void release(ElfDwarfFile *file);
    Path getPath(ElfDwarfFile *file) const;
    // The file get would share for the path and load address (same path, the file's current
    // modification time, same load address); null when none. No reference is added and nothing
    // is opened.
    ElfDwarfFile *cached(const Path &path, unsigned int loadAddress) const;

    // Makes and opens a new file object for get: ARMElfDwarfFile::make unless a test installs
    // another.
    using Maker = ElfDwarfFile *(*)(const Path &path, bool loadDebugInformation, unsigned int loadAddress);
    static Maker mkElfDwarfFile;

private:
    // The newest entry matching all three, or null.
    openFilesInfo *find(const Path &path, const QDateTime &modified, unsigned int loadAddress) const;

    std::list<openFilesInfo *> openFiles; // newest first
};

extern ElfDwarfFiles elfDwarfFiles;
