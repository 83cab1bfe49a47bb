// The object-file interface over an ELF/DWARF program file.
#pragma once

#include "debugger/ObjectFileInterface.h"

#include <cstddef>

class ElfDwarfFile;
class ElfSection;

// A symbol record whose source file, line and type come from the debug information on first
// request (none is read yet: the records keep an empty file name, line 0 and an empty type).
class ELFSymbolInformation : public SymbolInformation
{
public:
    ELFSymbolInformation(ElfDwarfFile *file, ItemType type, const QString &name, unsigned int start,
                         unsigned int size, const QString &dataType, const QString &section,
                         const QString &fileName, int line, Access access);

    int line() override;
    QString fileNameString() override;
    QString dataTypeString() override;

private:
    void getDwarfInfo();

    bool dwarfInfoLoaded = false;
    ElfDwarfFile *dwarfFile;
};

class ElfDwarfObjectFileInterface : public ObjectFileInterface
{
public:
    // Shares a file someone else opened (one more reference on the cache).
    explicit ElfDwarfObjectFileInterface(ElfDwarfFile *file);
    // Opens the file through the cache; a path that is not an ELF file gives an empty interface.
    // Errors of opening an ELF file (HException) pass to the caller.
    ElfDwarfObjectFileInterface(const Path &path, bool withoutDebugInformation);
    ~ElfDwarfObjectFileInterface() override;
    ElfDwarfObjectFileInterface(const ElfDwarfObjectFileInterface &) = delete;
    ElfDwarfObjectFileInterface &operator=(const ElfDwarfObjectFileInterface &) = delete;

    void init(ElfDwarfFile *file);

    unsigned int codeSize() override { return codeBytes; }
    unsigned int dataSize() override { return dataBytes; }
    unsigned int constSize() override { return constBytes; }
    void iterateSymbols() override;
    SymbolInformation *nextSymbol() override;
    SymbolInformation *sectionRecord(const QString &name) override;
    bool getSegments(std::vector<SegmentInformation *> &out) override;
    bool getSections(std::vector<SectionInformation *> &out) override;
    bool disassemble(const Path &sourceFile, unsigned int line, FileMappings *out) override;
    virtual bool translateType(unsigned int elfSymbolType, SymbolInformation::ItemType &out);

private:
    bool listable(ElfSection *section) const;

    ElfDwarfFile *file = nullptr;
    unsigned int codeBytes = 0;
    unsigned int dataBytes = 0;
    unsigned int constBytes = 0;
    int sectionCursor = 0;
    std::size_t symbolCursor = 0;
};
