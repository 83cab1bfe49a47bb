#include "debugger/elf/ElfDump.h"

#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfTables.h"

#include <QByteArray>

#include <algorithm>
#include <map>
#include <vector>

namespace ElfDump {

namespace {

constexpr uint32_t SHT_REL = 9;
constexpr uint32_t SHT_TI_ATTRIBUTES = 0x7F000006;
constexpr uint32_t SHT_ARM_ATTRIBUTES = 0x70000003;
constexpr uint32_t kVFPFlags = 0x600;
constexpr unsigned STB_GLOBAL = 1;

bool isCodeSection(const ElfSection *s)
{
    return s->header->sh_type == Elf::SHT_PROGBITS && (s->header->sh_flags & Elf::SHF_EXECINSTR);
}

QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

// The section a symbol's st_shndx names, or null for the reserved indexes.
const ElfSection *sectionOf(const ElfFile &elf, const Elf32_Sym *entry)
{
    // SHN_UNDEF (0) names the null section, and 0xff00 on are reserved.
    if (entry->st_shndx == 0 || entry->st_shndx >= 0xff00)
        return nullptr;
    return elf.getSection(entry->st_shndx);
}

} // namespace

ElfSymbol *findSymbol(const ElfFile &elf, const ElfSection *section, unsigned address)
{
    std::vector<ElfSymbol *> found;
    if (!elf.findSymbols(address, found))
        return nullptr;
    for (ElfSymbol *s : found) {
        if (s->value() != address)
            continue;
        const ElfSection *own = sectionOf(elf, s->entry);
        if (own && (own->header->sh_flags & Elf::SHF_EXECINSTR) && own == section)
            return s;
    }
    return nullptr;
}

std::string getRelInfo(unsigned type)
{
    static const struct {
        unsigned type;
        const char *name;
    } names[] = {
        {2, "R_ARM_ABS32"},   {3, "R_ARM_REL32"},          {10, "R_ARM_THM_CALL"},
        {28, "R_ARM_CALL"},   {29, "R_ARM_JUMP24"},        {38, "R_ARM_TARGET1"},
        {40, "R_ARM_V4BX"},   {43, "R_ARM_MOVW_ABS_NC"},   {44, "R_ARM_MOVT_ABS"},
        {47, "R_ARM_THM_MOVW_ABS_NC"}, {48, "R_ARM_THM_MOVT_ABS"},
    };
    std::string text = std::to_string(type) + ' ';
    for (const auto &n : names)
        if (n.type == type)
            text += n.name;
    return text;
}

void dumpSymbols(const ElfFile &elf, FILE *out)
{
    for (const ElfSymbol *s : elf.symbolsByName) {
        const Elf32_Sym *e = s->entry;
        const ElfSection *section = sectionOf(elf, e);
        const bool thumb = elf.makeARMSymbols && static_cast<const ARMElfSymbol *>(s)->kind == ARMElfSymbol::ThumbCode;
        const QByteArray sectionName = section ? latin1(section->name())
                                               : QByteArray(e->st_shndx == 0 ? "*UND*" : "*ABS*");
        ElfTables::printSymbol(out, s->value(), sectionName.constData(), size_t(sectionName.size()),
                               latin1(s->name).constData(), *e, thumb);
    }
}

void dumpRelocations(const ElfFile &elf, FILE *out)
{
    const ElfSection *symtab = elf.getSection(QStringLiteral(".symtab"));
    const ElfSection *strtab = elf.getSection(QStringLiteral(".strtab"));
    // The loader has converted every entry of ".symtab" to host order in place.
    const uint32_t symbolCount = symtab ? symtab->fileSize() / 16 : 0;
    for (const ElfSection *s : elf.sections) {
        if (s->header->sh_type != SHT_REL)
            continue;
        const ElfSection *target = elf.getSection(int(s->header->sh_info));
        if (!target || !(target->header->sh_flags & Elf::SHF_ALLOC))
            continue;
        std::fprintf(out, "relocations for %s\n", latin1(target->name()).constData());
        const uint32_t size = s->fileSize();
        for (uint32_t at = 0; at + 8 <= size; at += 8) {
            const uint32_t offset = Endian::unpackUINT32(s->data, int(at), elf.endian());
            const uint32_t info = Endian::unpackUINT32(s->data, int(at + 4), elf.endian());
            const uint32_t index = info >> 8;
            const std::string type = getRelInfo(info & 0xFF);
            if (index >= symbolCount) {
                std::fprintf(out, "address 0x%08x type %s value <bad symbol %u>\n", offset, type.c_str(), index);
                continue;
            }
            const auto *entry = reinterpret_cast<const Elf32_Sym *>(symtab->data + 16 * index);
            // As readelf -r lists them: the null section (an empty name) for index 0.
            const ElfSection *section = entry->st_shndx >= 0xff00 ? nullptr : elf.getSection(entry->st_shndx);
            const QByteArray name = strtab && strtab->header->sh_type == Elf::SHT_STRTAB
                                        ? latin1(strtab->string(int(entry->st_name)))
                                        : QByteArray();
            std::fprintf(out, "address 0x%08x type %s value %s %s\n", offset, type.c_str(),
                         section ? latin1(section->name()).constData() : "*ABS*", name.constData());
        }
    }
}

void LabelDisassembler::addLabelAddress()
{
    const ElfSymbol *s = findSymbol(*m_elf, m_section, m_labelAddress);
    if (!s || s->name.isEmpty()) {
        ARMInstructionSetDisassembler::addLabelAddress();
        return;
    }
    const QByteArray name = latin1(s->name);
    add(name.constData());
}

std::map<unsigned, bool> codeMappings(const ElfFile &elf, const ElfSection *section)
{
    std::map<unsigned, bool> mapping;
    for (const ElfSymbol *s : elf.otherSymbols) {
        const QString &n = s->name;
        if (n.size() >= 2 && n.at(0) == QLatin1Char('$') && (n.at(1) == QLatin1Char('a') || n.at(1) == QLatin1Char('t'))
            && (n.size() == 2 || n.at(2) == QLatin1Char('.'))
            && (section ? sectionOf(elf, s->entry) == section
                        : sectionOf(elf, s->entry) && isCodeSection(sectionOf(elf, s->entry))))
            mapping[s->entry->st_value & ~1u] = n.at(1) == QLatin1Char('a');
    }
    return mapping;
}

std::map<unsigned, bool> dataMappings(const ElfFile &elf, const ElfSection *section)
{
    std::map<unsigned, bool> mapping;
    for (const ElfSymbol *s : elf.otherSymbols) {
        const QString &n = s->name;
        if (n.size() < 2 || n.at(0) != QLatin1Char('$') || (n.size() > 2 && n.at(2) != QLatin1Char('.')))
            continue;
        const QChar kind = n.at(1);
        if (kind != QLatin1Char('a') && kind != QLatin1Char('t') && kind != QLatin1Char('d'))
            continue;
        const ElfSection *own = s->entry->st_shndx ? elf.getSection(int(s->entry->st_shndx)) : nullptr;
        if (!own || (section && own != section) || !(own->header->sh_flags & Elf::SHF_EXECINSTR))
            continue;
        mapping[s->entry->st_value & ~1u] = kind == QLatin1Char('d');
    }
    return mapping;
}

void disassemble(const ElfFile &elf, FILE *out, ARM::ARMInstructionSetArchitecture architecture, bool ual)
{
    if (ual)
        std::fputs("\t.syntax unified\n", out);
    // A BE8 image (ARMv6 and later big-endian) holds its instructions little-endian and only its
    // data big-endian; BE32 (the older form) holds both big-endian.
    static constexpr uint32_t EF_ARM_BE8 = 0x00800000;
    const bool be8 = elf.endian() == Endian::Big && elf.header && (elf.header->e_flags & EF_ARM_BE8);
    const Endian::EndianType order = be8 ? Endian::Little : elf.endian();
    for (const ElfSection *section : elf.sections) {
        if (!isCodeSection(section))
            continue;
        LabelDisassembler dis(architecture, &elf, section);
        dis.m_ual = ual;
        std::fprintf(out, "\t.section\t%s,\"ax\",%%progbits\n", latin1(section->name()).constData());
        const unsigned start = section->header->sh_addr;
        const unsigned size = section->fileSize();
        const unsigned char *bytes = section->data;
        const std::map<unsigned, bool> mapping = codeMappings(elf, section);
        // Data inside code ($d: a literal pool, a vector table) is listed as data, as objdump
        // lists it: words while aligned, the rest as bytes.
        const std::map<unsigned, bool> data = dataMappings(elf, section);
        bool inData = false;
        bool arm = true;
        char text[ARMInstructionSetDisassembler::kLineSize];
        unsigned offset = 0;
        while (offset < size) {
            const unsigned address = start + offset;
            const auto m = mapping.find(address);
            if (m != mapping.end())
                arm = m->second;
            const ElfSymbol *s = findSymbol(elf, section, address);
            if (s || m != mapping.end())
                dis.m_itState = 0; // no function starts inside an IT block of the bytes before it
            if (s) {
                if ((s->entry->st_info >> 4) == STB_GLOBAL)
                    std::fprintf(out, "\t.global %s\n", latin1(s->name).constData());
                if (elf.makeARMSymbols) {
                    const int kind = static_cast<const ARMElfSymbol *>(s)->kind;
                    if (kind == ARMElfSymbol::ThumbCode) {
                        std::fputs("\t.thumb_func\n", out);
                        arm = false;
                    } else if (kind == ARMElfSymbol::ARMCode) {
                        arm = true;
                    }
                }
                std::fprintf(out, "%s:\n", latin1(s->name).constData());
            }
            if (const auto d = data.find(address); d != data.end())
                inData = d->second;
            const unsigned left = size - offset;
            if (inData) {
                // Up to the next mapping symbol or the section's end.
                const auto after = data.upper_bound(address);
                const unsigned stop = after == data.end() || after->first - start > size ? size : after->first - start;
                if ((address & 3) == 0 && stop - offset >= 4) {
                    std::fprintf(out, "\t.word 0x%08x\n", Endian::unpackUINT32(bytes, int(offset), elf.endian()));
                    offset += 4;
                } else if ((address & 1) == 0 && stop - offset >= 2) {
                    std::fprintf(out, "\t.short 0x%04x\n", unsigned(Endian::unpackUINT16(bytes, int(offset), elf.endian())));
                    offset += 2;
                } else {
                    std::fprintf(out, "\t.byte 0x%02x\n", bytes[offset]);
                    offset += 1;
                }
                continue;
            }
            bool more = false;
            text[0] = 0;
            if (arm && left >= 4) {
                dis.disassemble(true, address, Endian::unpackUINT32(bytes, int(offset), order), text, more);
                offset += 4;
            } else if (!arm && left >= 2) {
                dis.m_thumb32Pending = false;
                dis.disassemble(false, address, Endian::unpackUINT16(bytes, int(offset), order), text, more);
                if (more && left >= 4) {
                    dis.disassemble(false, address + 2, Endian::unpackUINT16(bytes, int(offset + 2), order), text,
                                    more);
                    offset += 4;
                } else if (more) {
                    // The first half of a 32-bit instruction ends the section: shown as data.
                    std::fprintf(out, "\t.byte 0x%02x, 0x%02x\n", bytes[offset], bytes[offset + 1]);
                    offset += 2;
                    continue;
                } else {
                    offset += 2;
                }
            } else {
                // Fewer bytes than one instruction of the state: the rest as data.
                std::fputs("\t.byte ", out);
                for (unsigned i = offset; i < size; ++i)
                    std::fprintf(out, i + 1 < size ? "0x%02x, " : "0x%02x\n", bytes[i]);
                offset = size;
                continue;
            }
            std::fprintf(out, "\t%s\n", text);
        }
    }
}

bool compareCode(const ElfFile &first, const ElfFile &second, FILE *err)
{
    for (const ElfSection *a : first.sections) {
        if (!isCodeSection(a))
            continue;
        const QByteArray name = latin1(a->name());
        const ElfSection *b = second.getSection(a->name());
        if (!b) {
            std::fprintf(err, "section %s not found\n", name.constData());
            return false;
        }
        if (a->header->sh_addr != b->header->sh_addr) {
            std::fprintf(err, "section %s different start addresses\n", name.constData());
            return false;
        }
        if (a->header->sh_size != b->header->sh_size) {
            std::fprintf(err, "section %s different lengths %d vs %d\n", name.constData(), int(a->header->sh_size),
                         int(b->header->sh_size));
            return false;
        }
        // Equal header sizes, but a section without contents in one file (NOBITS) has none to
        // compare: the shorter contents bound the walk and the rest counts as different.
        const unsigned sizeA = a->fileSize();
        const unsigned sizeB = b->fileSize();
        const unsigned common = std::min(sizeA, sizeB);
        if (sizeA == sizeB && std::equal(a->data, a->data + sizeA, b->data))
            continue;
        const Endian::EndianType order = first.endian();
        for (unsigned at = 0; at < std::max(sizeA, sizeB); at += 2) {
            bool differs;
            if (at + 2 <= common)
                differs = Endian::unpackUINT16(a->data, int(at), order) != Endian::unpackUINT16(b->data, int(at), order);
            else if (at + 1 == sizeA && sizeA == sizeB)
                differs = a->data[at] != b->data[at]; // the final odd byte
            else
                differs = true;
            if (differs)
                std::fprintf(err, "section %s different contents at address 0x%x\n", name.constData(),
                             a->header->sh_addr + at);
        }
        return false;
    }
    return true;
}

void setVFPflags(ElfFile &elf)
{
    elf.header->e_flags = kVFPFlags;
}

void deTISection(ElfFile &elf)
{
    for (ElfSection *s : elf.sections)
        if (s->header->sh_type == SHT_TI_ATTRIBUTES)
            s->header->sh_type = SHT_ARM_ATTRIBUTES;
}

void thumbSymbols(ElfFile &elf)
{
    for (ElfSymbol *s : elf.symbolsByName) {
        Elf32_Sym *e = s->entry;
        const ElfSection *section = sectionOf(elf, e);
        if (section && section->name().startsWith(QLatin1String(".text")) && (e->st_info & 0xF) == Elf::STT_FUNC
            && !(e->st_value & 1))
            e->st_value |= 1;
    }
}

} // namespace ElfDump
