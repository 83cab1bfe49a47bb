// The ELF cache of the symbolic debugger installed as the ARM targets' loader-program cache, for
// the tests that run a project's loader program.
#pragma once

#include "arm/target/LoaderProgramFiles.h"

// Loader programs read by the debugger's ELF cache; installed for the object's lifetime.
class ElfLoaderPrograms : public LoaderProgramFiles
{
public:
    ElfLoaderPrograms() { setLoaderProgramFiles(this); }
    ~ElfLoaderPrograms() { setLoaderProgramFiles(nullptr); }

    LoadFileInterface *get(const QString &path) override;
    void release(LoadFileInterface *file) override;
    std::optional<unsigned> findSymbol(LoadFileInterface *file, const QByteArray &name) override;
    std::optional<unsigned> findFunction(LoadFileInterface *file, const QByteArray &name) override;
    int held = 0;
};
