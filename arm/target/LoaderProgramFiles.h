// The shared cache of ELF program files as the ARM targets use it for their flash loaders: the
// loader's image as a load file, its entry point and its section-boundary symbols. The ELF
// reader lives above the targets (with the symbolic debugger), so it installs itself here; until
// it does, opening a loader fails with a clear message.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class LoadFileInterface;

// One section of a loader program as its ELF file describes it.
struct LoaderProgramSection
{
    enum : unsigned { ProgramData = 1, NoBits = 8 };      // section types
    enum : unsigned { Writable = 1, Allocated = 2, Executable = 4 }; // section flags
    unsigned address = 0;
    unsigned size = 0;
    unsigned type = ProgramData;
    unsigned flags = Allocated | Executable;
    QByteArray bytes; // empty for no-bits sections
};

class LoaderProgramFiles
{
public:
    // A shared file for the path that the caller holds until release; throws HException when
    // the file cannot be read.
    virtual LoadFileInterface *get(const QString &path) = 0;
    virtual void release(LoadFileInterface *file) = 0;
    // The value of the ELF symbol of that name, or nothing.
    virtual std::optional<unsigned> findSymbol(LoadFileInterface *file, const QByteArray &name) = 0;
    // The address of the function of that name with bit 0 set when it is Thumb code, or
    // nothing. Here: the symbol's value, which carries bit 0 where the ELF symbol does.
    virtual std::optional<unsigned> findFunction(LoadFileInterface *file, const QByteArray &name)
    {
        return findSymbol(file, name);
    }
    // The file's sections in file order. Here: every loaded section as executable program data;
    // a cache that reads the ELF section headers gives their own types and flags.
    virtual std::vector<LoaderProgramSection> sections(LoadFileInterface *file);

protected:
    ~LoaderProgramFiles() = default;
};

// The installed cache; without one, a cache whose get throws HException
// "cannot load loader <path>: no ELF reader is installed".
LoaderProgramFiles &loaderProgramFiles();
// Installs the cache (null: back to the one that refuses); not owned.
void setLoaderProgramFiles(LoaderProgramFiles *files);
