// The IDE's ELF file types: the extensions of ELF object and executable files (two settings),
// their file types (Disassemble for both, Run as well for executables) and the filter groups
// and file-dialog filters the main window offers for them.
#pragma once

#include "project/FileType.h"

#include <QList>
#include <QPair>
#include <QStringList>

class ElfObjectFileType : public FileType
{
public:
    using FileType::FileType;
};

class ElfExecutableFileType : public ElfObjectFileType
{
public:
    using ElfObjectFileType::ElfObjectFileType;
};

namespace ElfFileTypes {

// The settings (string lists, separated by ";" in their stored text) and their defaults.
inline constexpr const char *executableExtensionsKey = "ElfDwarf/Environment/Executable File Extensions";
inline constexpr const char *objectExtensionsKey = "ElfDwarf/Environment/Object File Extensions";
inline constexpr const char *defaultExecutableExtensions = "elf;axf";
inline constexpr const char *defaultObjectExtensions = "o";

struct Registration
{
    QStringList filterGroups;                     // "Object Files|o", ...
    QList<QPair<QString, QString>> dialogFilters; // (title, patterns), in the order added
    QString executableFilter;                     // the patterns of ELF executables
};

// Registers one type per extension (object types first, then executable types); extensions are
// taken without a leading "." and empty ones are skipped.
Registration registerTypes(FileTypes &types, const QStringList &objectExtensions,
                           const QStringList &executableExtensions, FileTypeHandler *handler);

} // namespace ElfFileTypes
