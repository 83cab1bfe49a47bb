// ElfFile::save and the text dumps of the model.
#include "debugger/elf/Elf.h"

#include "debugger/elf/ElfTables.h"

#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/SaveDevice.h"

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
    QTx::SaveDevice out(path.osPathQString());
    if (!out.open(QIODevice::WriteOnly))
        throw HException(QStringLiteral("cannot open %1: %2").arg(name, out.reason()));
    qint64 written;
    {
        toFileOrder();
        HostOrderAgain again([this] { toHostOrder(); });
        written = out.write(reinterpret_cast<const char *>(image), imageSize);
    }
    if (written != imageSize || !out.commit())
        throw HException(QStringLiteral("cannot write %1: %2").arg(name, out.reason()));
}

void ElfFile::dumpElfHeader(FILE *out)
{
    ElfTables::printHeader(out, *header, elfHeaderValid(*header));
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
    const QByteArray text = name().toLatin1();
    ElfTables::printSection(out, *header, text.constData(), size_t(text.size()));
}

void ElfProgram::dump(FILE *out)
{
    ElfTables::printProgram(out, *header);
}
