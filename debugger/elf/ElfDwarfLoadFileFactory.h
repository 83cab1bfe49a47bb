// The load-file factory that knows ELF program files besides the plain formats.
#pragma once

#include "expr/loadfile/LoadFileFactory.h"

// The base factory's types with {"elf", patterns, "Elf"} first. ELF files are told by their
// first bytes, whatever their name, and come from the open-file cache with their DWARF
// information at load address 0; destroy hands them back to the cache.
class ElfDwarfLoadFileFactory : public LoadFileFactory
{
public:
    explicit ElfDwarfLoadFileFactory(const char *filePatterns);

    // For "elf": elfDwarfFiles.get(fileName, true, 0), which throws what opening the file
    // throws; other types as the base.
    LoadFileInterface *create(const QString &fileName, const char *type) override;
    void destroy(LoadFileInterface *loadFile) override;
    // "elf" when the file's contents are ELF, else the base's answer by suffix.
    const char *detect(const QString &fileName) override;

    // The patterns of a program that has no main window to supply them.
    static constexpr const char *defaultFilePatterns = "*.elf *.exe";
};

// Makes an ElfDwarfLoadFileFactory with the given patterns the program's load-file factory
// (LoadFileFactory::setInstance). Every program that opens load files calls it at start-up,
// before its first LoadFileFactory::instance().
void installElfDwarfLoadFileFactory(const char *filePatterns = ElfDwarfLoadFileFactory::defaultFilePatterns);
