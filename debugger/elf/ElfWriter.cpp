// ElfFile::save and the text dumps of the model.
#include "debugger/elf/Elf.h"

#include "foundation/HException.h"
#include "foundation/Path.h"

#include <QSaveFile>

#include <functional>

using namespace Elf;

namespace {

// Puts the model back into host order when a save ends, by return or by exception.
struct HostOrderAgain {
    explicit HostOrderAgain(std::function<void()> f) : restore(std::move(f)) {}
    ~HostOrderAgain() { restore(); }
    std::function<void()> restore;
};

} // namespace

// Converts every field that loading converted (or back): each conversion swaps the bytes of a
// field when the file's byte order is not the host's, so one function serves both ways.
void ElfFile::toFileOrder()
{
    const Endian::EndianType order = byteOrder;
    auto symbol = [order](ElfSymbol *s) {
        Elf32_Sym *e = s->entry;
        ElfOrder::put32(e->st_name, e->st_name, order);
        ElfOrder::put32(e->st_value, e->st_value, order);
        ElfOrder::put32(e->st_size, e->st_size, order);
        ElfOrder::put16(e->st_shndx, e->st_shndx, order);
    };
    for (ElfSymbol *s : symbolsByName)
        symbol(s);
    for (ElfSymbol *s : otherSymbols)
        symbol(s);
    for (ElfSection *s : sections) {
        uint32_t *words = &s->header->sh_name;
        for (int i = 0; i < 10; ++i)
            ElfOrder::put32(words[i], words[i], order);
    }
    for (ElfProgram *p : programs) {
        uint32_t *words = &p->header->p_type;
        for (int i = 0; i < 8; ++i)
            ElfOrder::put32(words[i], words[i], order);
    }
    Elf32_Ehdr *h = header;
    ElfOrder::put16(h->e_type, h->e_type, order);
    ElfOrder::put16(h->e_machine, h->e_machine, order);
    ElfOrder::put32(h->e_version, h->e_version, order);
    ElfOrder::put32(h->e_entry, h->e_entry, order);
    ElfOrder::put32(h->e_phoff, h->e_phoff, order);
    ElfOrder::put32(h->e_shoff, h->e_shoff, order);
    ElfOrder::put32(h->e_flags, h->e_flags, order);
    ElfOrder::put16(h->e_ehsize, h->e_ehsize, order);
    ElfOrder::put16(h->e_phentsize, h->e_phentsize, order);
    ElfOrder::put16(h->e_phnum, h->e_phnum, order);
    ElfOrder::put16(h->e_shentsize, h->e_shentsize, order);
    ElfOrder::put16(h->e_shnum, h->e_shnum, order);
    ElfOrder::put16(h->e_shstrndx, h->e_shstrndx, order);
}

void ElfFile::toHostOrder()
{
    toFileOrder(); // a byte swap is its own inverse
}

// Writes through a temporary file that replaces the target only when every byte was written,
// so a failed save never leaves a half-written image behind.
void ElfFile::save(const Path &path)
{
    const QString name = QString::fromLocal8Bit(path.osPath());
    if (!header)
        throw HException(QStringLiteral("cannot open ") + name);
    QSaveFile out(path.osPathQString());
    if (!out.open(QIODevice::WriteOnly))
        throw HException(QStringLiteral("cannot open ") + name);
    qint64 written;
    {
        toFileOrder();
        HostOrderAgain again([this] { toHostOrder(); });
        written = out.write(reinterpret_cast<const char *>(image), imageSize);
    }
    if (written != imageSize || !out.commit())
        throw HException(QStringLiteral("write read ") + name);
}

void ElfFile::dumpElfHeader(FILE *out)
{
    const Elf32_Ehdr *h = header;
    fprintf(out, "\nelf header\n");
    fprintf(out, "e_ident    : ");
    for (int i = 0; i < 16; ++i)
        fprintf(out, "%02X ", h->e_ident[i]);
    fprintf(out, "\n");
    fprintf(out, "             EI_MAG0   : 0x%02X\n", h->e_ident[0]);
    fprintf(out, "             EI_MAG1   : %c\n", h->e_ident[1]);
    fprintf(out, "             EI_MAG2   : %c\n", h->e_ident[2]);
    fprintf(out, "             EI_MAG3   : %c\n", h->e_ident[3]);
    static const char *const classes[] = {"ELFCLASSNONE", "ELFCLASS32", "ELFCLASS64"};
    static const char *const datas[] = {"ELFDATANONE", "ELFDATA2LSB", "ELFDATA2MSB"};
    // An unknown class or data byte prints its value where the name would stand.
    if (h->e_ident[EI_CLASS] <= 2)
        fprintf(out, "             EI_CLASS  : %s\n", classes[h->e_ident[EI_CLASS]]);
    else
        fprintf(out, "             EI_CLASS  : 0x%02X\n", h->e_ident[EI_CLASS]);
    if (h->e_ident[EI_DATA] <= 2)
        fprintf(out, "             EI_DATA   : %s\n", datas[h->e_ident[EI_DATA]]);
    else
        fprintf(out, "             EI_DATA   : 0x%02X\n", h->e_ident[EI_DATA]);
    fprintf(out, "             EI_VERSION: 0x%02X\n", h->e_ident[EI_VERSION]);
    fprintf(out, "e_type      : 0x%X\n", h->e_type);
    fprintf(out, "e_machine   : 0x%X\n", h->e_machine);
    fprintf(out, "e_version   : 0x%X\n", h->e_version);
    fprintf(out, "e_entry     : 0x%X\n", h->e_entry);
    fprintf(out, "e_phoff     : 0x%x\n", h->e_phoff);
    fprintf(out, "e_shoff     : 0x%x\n", h->e_shoff);
    fprintf(out, "e_flags     : 0x%x\n", h->e_flags);
    fprintf(out, "e_ehsize    : 0x%x\n", h->e_ehsize);
    fprintf(out, "e_phentsize : 0x%x\n", h->e_phentsize);
    fprintf(out, "e_phnum     : 0x%x\n", h->e_phnum);
    fprintf(out, "e_shentsize : 0x%x\n", h->e_shentsize);
    fprintf(out, "e_shnum     : 0x%x\n", h->e_shnum);
    fprintf(out, "e_shstrndx  : 0x%x\n", h->e_shstrndx);
    fprintf(out, "\nHeader %s.\n", elfHeaderValid(*h) ? "ok" : "invalid");
}

void ElfFile::dump(FILE *out)
{
    dumpElfHeader(out);
    fprintf(out, "Sections\n");
    fprintf(out, "--------\n");
    for (ElfSection *s : sections)
        s->dump(out);
    fprintf(out, "Programs\n");
    fprintf(out, "--------\n");
    for (ElfProgram *p : programs)
        p->dump(out);
    fprintf(out, "Symbols by name\n");
    fprintf(out, "---------------\n");
    for (ElfSymbol *s : symbolsByName) {
        fprintf(out, "%s:\n", s->name.toLatin1().constData());
        fprintf(out, "  st_value: 0x%x\n", s->value());
        fprintf(out, "  st_size : 0x%x\n", s->entry->st_size);
        fprintf(out, "  st_info : 0x%x\n", s->entry->st_info);
        fprintf(out, "  st_other: 0x%x\n", s->entry->st_other);
        fprintf(out, "  st_shndx: 0x%x\n", s->entry->st_shndx);
        fprintf(out, "\n");
    }
    fprintf(out, "Symbols by address\n");
    fprintf(out, "------------------\n");
    for (ElfSymbol *s : symbolsByAddress)
        fprintf(out, "0x%x : %s\n", s->value(), s->name.toLatin1().constData());
}

void ElfSection::dump(FILE *out)
{
    const Elf32_Shdr *h = header;
    fprintf(out, "\nsection header\n");
    fprintf(out, "sh_name     : 0x%X %s\n", h->sh_name, name().toLatin1().constData());
    fprintf(out, "sh_type     : 0x%X %s\n", h->sh_type, type().toLatin1().constData());
    fprintf(out, "sh_flags    : 0x%X %s\n", h->sh_flags, flags().toLatin1().constData());
    fprintf(out, "sh_addr     : 0x%X\n", h->sh_addr);
    fprintf(out, "sh_offset   : 0x%X\n", h->sh_offset);
    fprintf(out, "sh_size     : 0x%X\n", h->sh_size);
    fprintf(out, "sh_link     : 0x%X\n", h->sh_link);
    fprintf(out, "sh_info     : 0x%X\n", h->sh_info);
    fprintf(out, "sh_addralign: 0x%X\n", h->sh_addralign);
    fprintf(out, "sh_entsize  : 0x%X\n", h->sh_entsize);
}

void ElfProgram::dump(FILE *out)
{
    const Elf32_Phdr *h = header;
    fprintf(out, "\nprogram header\n");
    const char *type = nullptr;
    switch (h->p_type) {
    case 0: type = "PT_NULL"; break;
    case 1: type = "PT_LOAD"; break;
    case 2: type = "PT_DYNAMIC"; break;
    case 3: type = "PT_INTERP"; break;
    case 4: type = "PT_NOTE"; break;
    case 5: type = "PT_SHLIB"; break;
    case 6: type = "PT_PHDR"; break;
    case 7: type = "PT_TLS"; break;
    case 0x60000000: type = "PT_LOOS"; break;
    case 0x6FFFFFFF: type = "PT_HIOS"; break;
    default: break;
    }
    if (type)
        fprintf(out, "p_type      : %s\n", type);
    else
        fprintf(out, "p_type      : 0x%X\n", h->p_type);
    fprintf(out, "p_offset    : 0x%X\n", h->p_offset);
    fprintf(out, "p_vaddr     : 0x%X\n", h->p_vaddr);
    fprintf(out, "p_paddr     : 0x%X\n", h->p_paddr);
    fprintf(out, "p_filesz    : 0x%X\n", h->p_filesz);
    fprintf(out, "p_memsz     : 0x%X\n", h->p_memsz);
    fprintf(out, "p_flags     : 0x%X\n", h->p_flags);
    fprintf(out, "p_align     : 0x%X\n", h->p_align);
}
