#include "debugger/ElfDwarfFile.h"

#include <memory>

ElfDwarfFiles elfDwarfFiles;

namespace {

ElfDwarfFile *makePlainFile(const Path &path, bool loadDebugInformation, unsigned int loadAddress)
{
    // The object is deleted when init throws, so no half-opened file escapes.
    auto file = std::make_unique<ElfDwarfFile>(path);
    file->init(loadDebugInformation, loadAddress);
    return file.release();
}

} // namespace

ElfDwarfFiles::Maker ElfDwarfFiles::mkElfDwarfFile = makePlainFile;

ElfDwarfFile::ElfDwarfFile(const Path &p) : path(p) {}

ElfDwarfFile::~ElfDwarfFile()
{
    // The load-file sections refer into the image: drop them before the image goes.
    m_sections.clear();
    delete dwarfFile;
    delete elfFile;
}

ElfFile *ElfDwarfFile::mkElfFile()
{
    return new ElfFile(true, true);
}

DwarfFile *ElfDwarfFile::mkDwarfFile(Endian::EndianType byteOrder)
{
    return new DwarfFile(byteOrder);
}

void ElfDwarfFile::init(bool loadDebugInformation, unsigned int loadAddress)
{
    elfFile = mkElfFile();
    elfFile->load(path);
    dwarfFile = mkDwarfFile(elfFile->endian());
    if (loadDebugInformation)
        dwarfFile->loadDebugInformation(elfFile, loadAddress);
}

bool ElfDwarfFile::createLoadFileSections()
{
    for (ElfProgram *p : elfFile->programs) {
        if (p->header->p_filesz == 0)
            continue;
        m_sections.add(new StandardLoadFileSection("", p->header->p_paddr, p->header->p_filesz, p->data));
    }
    return true;
}

ElfDwarfFiles::~ElfDwarfFiles()
{
    for (openFilesInfo *info : openFiles) {
        delete info->file;
        delete info;
    }
}

ElfDwarfFile *ElfDwarfFiles::get(const Path &path, bool loadDebugInformation, unsigned int loadAddress)
{
    const QDateTime modified = path.lastModified();
    for (openFilesInfo *info : openFiles) {
        if (info->path == path && info->lastModified == modified && info->loadAddress == loadAddress) {
            if (loadDebugInformation && !info->debugInformationLoaded) {
                info->file->dwarfFile->loadDebugInformation(info->file->elfFile, loadAddress);
                info->debugInformationLoaded = true;
            }
            ++info->references;
            return info->file;
        }
    }
    ElfDwarfFile *file = mkElfDwarfFile(path, loadDebugInformation, loadAddress);
    openFiles.push_front(new openFilesInfo{path, modified, file, loadDebugInformation, loadAddress, 1});
    return file;
}

void ElfDwarfFiles::claim(ElfDwarfFile *file)
{
    for (openFilesInfo *info : openFiles) {
        if (info->file == file) {
            ++info->references;
            return;
        }
    }
}

void ElfDwarfFiles::release(ElfDwarfFile *file)
{
    for (auto it = openFiles.begin(); it != openFiles.end(); ++it) {
        openFilesInfo *info = *it;
        if (info->file != file)
            continue;
        if (--info->references == 0) {
            delete info->file;
            delete info;
            openFiles.erase(it);
        }
        return;
    }
}

Path ElfDwarfFiles::getPath(ElfDwarfFile *file) const
{
    for (const openFilesInfo *info : openFiles)
        if (info->file == file)
            return info->path;
    return Path();
}
