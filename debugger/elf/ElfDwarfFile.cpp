#include "debugger/elf/ElfDwarfFile.h"

#include "debugger/arm/ARMElfDwarfFile.h"

#include <algorithm>

ElfDwarfFiles elfDwarfFiles;

ElfDwarfFiles::Maker ElfDwarfFiles::mkElfDwarfFile = ARMElfDwarfFile::make;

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
        if (p->header->p_type != Elf::PT_LOAD || p->header->p_filesz == 0)
            continue;
        for (const Part &part : loadedParts(*elfFile, *p))
            m_sections.add(new StandardLoadFileSection("", p->header->p_paddr + part.skip, part.size, p->data + part.skip));
    }
    return true;
}

std::vector<ElfDwarfFile::Part> ElfDwarfFile::loadedParts(const ElfFile &file, const ElfProgram &program)
{
    const uint64_t begin = program.header->p_offset;
    const uint64_t end = begin + program.header->p_filesz;
    std::vector<std::pair<uint64_t, uint64_t>> ranges; // file offsets [first, last)
    for (const ElfSection *s : file.sections) {
        const Elf32_Shdr *h = s->header;
        if ((h->sh_flags & Elf::SHF_ALLOC) && s->fileSize() != 0 && h->sh_offset >= begin
            && uint64_t(h->sh_offset) + h->sh_size <= end)
            ranges.emplace_back(h->sh_offset, uint64_t(h->sh_offset) + h->sh_size);
    }
    if (ranges.empty())
        return {{0, program.header->p_filesz}};
    std::sort(ranges.begin(), ranges.end());
    std::vector<Part> parts;
    uint64_t first = ranges.front().first;
    uint64_t last = ranges.front().second;
    for (const auto &[from, to] : ranges) {
        if (from > last) {
            parts.push_back({uint32_t(first - begin), uint32_t(last - first)});
            first = from;
        }
        last = std::max(last, to);
    }
    parts.push_back({uint32_t(first - begin), uint32_t(last - first)});
    return parts;
}

ElfDwarfFiles::~ElfDwarfFiles()
{
    for (openFilesInfo *info : openFiles) {
        delete info->file;
        delete info;
    }
}

ElfDwarfFiles::openFilesInfo *ElfDwarfFiles::find(const Path &path, const QDateTime &modified,
                                                  unsigned int loadAddress) const
{
    for (openFilesInfo *info : openFiles)
        if (info->path == path && info->lastModified == modified && info->loadAddress == loadAddress)
            return info;
    return nullptr;
}

ElfDwarfFile *ElfDwarfFiles::get(const Path &path, bool loadDebugInformation, unsigned int loadAddress)
{
    const QDateTime modified = path.lastModified();
    if (openFilesInfo *info = find(path, modified, loadAddress)) {
        if (loadDebugInformation && !info->debugInformationLoaded) {
            info->file->dwarfFile->loadDebugInformation(info->file->elfFile, loadAddress);
            info->debugInformationLoaded = true;
        }
        ++info->references;
        return info->file;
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

ElfDwarfFile *ElfDwarfFiles::cached(const Path &path, unsigned int loadAddress) const
{
    const openFilesInfo *info = find(path, path.lastModified(), loadAddress);
    return info ? info->file : nullptr;
}

Path ElfDwarfFiles::getPath(ElfDwarfFile *file) const
{
    for (const openFilesInfo *info : openFiles)
        if (info->file == file)
            return info->path;
    return Path();
}
