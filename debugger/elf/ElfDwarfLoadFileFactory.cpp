#include "debugger/elf/ElfDwarfLoadFileFactory.h"

#include "debugger/elf/ElfDwarfFile.h"
#include "foundation/Path.h"

#include <cstring>

ElfDwarfLoadFileFactory::ElfDwarfLoadFileFactory(const char *filePatterns)
{
    m_types.prepend({"elf", filePatterns, "Elf"});
}

LoadFileInterface *ElfDwarfLoadFileFactory::create(const QString &fileName, const char *type)
{
    if (type && !std::strcmp(type, "elf"))
        return elfDwarfFiles.get(Path(fileName), true, 0);
    return LoadFileFactory::create(fileName, type);
}

void ElfDwarfLoadFileFactory::destroy(LoadFileInterface *loadFile)
{
    if (auto *file = dynamic_cast<ElfDwarfFile *>(loadFile)) {
        elfDwarfFiles.release(file);
        return;
    }
    LoadFileFactory::destroy(loadFile);
}

const char *ElfDwarfLoadFileFactory::detect(const QString &fileName)
{
    if (ElfFile::isElfFile(Path(fileName)))
        return "elf";
    return LoadFileFactory::detect(fileName);
}

void installElfDwarfLoadFileFactory(const char *filePatterns)
{
    LoadFileFactory::setInstance(new ElfDwarfLoadFileFactory(filePatterns));
}
