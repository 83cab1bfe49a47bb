// A program file as the rest of the system sees it: a load file whose image comes from the ELF
// program headers, with the file's ELF model and its DWARF information; and the process-wide cache that shares one such
// object per path, modification time and load address.
#pragma once

#include "debugger/Dwarf.h"
#include "debugger/Elf.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/Path.h"

#include <QDateTime>

#include <list>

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
    // One section per program header with file contents, at its physical address.
    bool createLoadFileSections() override;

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

    // Makes and opens a new file object for get; the ARM load file installs its own maker.
    using Maker = ElfDwarfFile *(*)(const Path &path, bool loadDebugInformation, unsigned int loadAddress);
    static Maker mkElfDwarfFile;

private:
    std::list<openFilesInfo *> openFiles; // newest first
};

extern ElfDwarfFiles elfDwarfFiles;
