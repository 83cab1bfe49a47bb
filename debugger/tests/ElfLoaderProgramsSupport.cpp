/*
 * Serves loader programs from the shared ELF file cache and looks up their symbols. Files passed
 * in must come from get, since the casts back to ElfDwarfFile are unchecked.
 */
#include "debugger/tests/ElfLoaderProgramsSupport.h"

#include "debugger/elf/ElfDwarfFile.h"
#include "foundation/Path.h"

LoadFileInterface *ElfLoaderPrograms::get(const QString &path)
{
    ElfDwarfFile *file = elfDwarfFiles.get(Path(path), false, 0);
    // Counted only after the cache returns, so a get that throws leaves held unchanged.
    ++held;
    return file;
}

void ElfLoaderPrograms::release(LoadFileInterface *file)
{
    --held;
    elfDwarfFiles.release(static_cast<ElfDwarfFile *>(file));
}

std::optional<unsigned> ElfLoaderPrograms::findSymbol(LoadFileInterface *file, const QByteArray &name)
{
    auto *elf = static_cast<ElfDwarfFile *>(file);
    if (!elf->elfFile)
        return std::nullopt;
    const ElfSymbol *symbol = elf->elfFile->findSymbol(name.constData());
    if (!symbol)
        return std::nullopt;
    return symbol->value();
}

std::optional<unsigned> ElfLoaderPrograms::findFunction(LoadFileInterface *file, const QByteArray &name)
{
    auto *elf = static_cast<ElfDwarfFile *>(file);
    if (!elf->elfFile)
        return std::nullopt;
    const auto *symbol = dynamic_cast<const ARMElfSymbol *>(elf->elfFile->findSymbol(name.constData()));
    if (!symbol)
        return std::nullopt;
    // The symbol's value has the Thumb bit cleared, so it is put back: Thumb code at 0x100 yields
    // 0x101, ARM code stays 0x100.
    return symbol->value() | (symbol->kind == ARMElfSymbol::ThumbCode ? 1u : 0u);
}
