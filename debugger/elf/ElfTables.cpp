#include "debugger/elf/ElfTables.h"

#include "foundation/ByteReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" char *cplus_demangle(const char *mangled, int options);

using namespace Elf;

namespace ElfTables {

namespace {

const unsigned char elfMagic[4] = {0x7F, 'E', 'L', 'F'};

struct Span {
    uint64_t begin, end;
    bool overlaps(const Span &other) const { return begin < other.end && other.begin < end; }
};

// The header and the tables the model converts in place: at most the header, the program
// table, the section table and the symbol table.
struct Turned {
    Span spans[4];
    int count = 0;
    // False when s shares a byte with one already held (an empty span shares none).
    bool add(Span s)
    {
        if (s.begin == s.end)
            return true;
        for (int i = 0; i < count; ++i)
            if (s.overlaps(spans[i]))
                return false;
        spans[count++] = s;
        return true;
    }
    bool outside(Span s) const
    {
        if (s.begin >= s.end)
            return true;
        for (int i = 0; i < count; ++i)
            if (s.overlaps(spans[i]))
                return false;
        return true;
    }
};

// What the checks and the listings need of a section header, in host order.
struct Shdr {
    uint32_t name, type, offset, size, entsize;
};

Shdr sectionAt(ByteReader &r, uint32_t shoff, unsigned i)
{
    Shdr s;
    r.seek(shoff + 40 * size_t(i));
    s.name = r.u32();
    s.type = r.u32();
    r.skip(8); // sh_flags, sh_addr
    s.offset = r.u32();
    s.size = r.u32();
    r.skip(12); // sh_link, sh_info, sh_addralign
    s.entsize = r.u32();
    return s;
}

// The header fields the checks read.
struct Layout {
    uint32_t phoff, shoff;
    uint16_t phnum, shnum, shstrndx;
};

ByteReader::Order orderOf(const unsigned char *image)
{
    return image[EI_DATA] == ELFDATA2LSB ? ByteReader::Little : ByteReader::Big;
}

// The checks of valid(); also finds the tables the listings use (null when absent) and the
// converted spans.
struct Checked {
    Layout layout{};
    bool names = false; // a section-name table (e_shstrndx names a section)
    Shdr nameTable{};
    const Shdr *symtab = nullptr;
    const Shdr *strtab = nullptr;
    Shdr symtabHeader{}, strtabHeader{}, commentHeader{};
    bool comment = false;
    uint32_t symbolCount = 0;
    Turned turned;
};

bool sameName(const unsigned char *image, const Shdr &names, const Shdr &s, const char *wanted)
{
    const char *text = reinterpret_cast<const char *>(image) + names.offset + s.name;
    const size_t length = strnlen(text, names.size - s.name);
    return length == std::strlen(wanted) && std::memcmp(text, wanted, length) == 0;
}

bool check(const unsigned char *image, size_t size, Checked &c)
{
    if (size < sizeof(Elf32_Ehdr))
        return false;
    ByteReader r(image, size, orderOf(image));
    r.seek(16);
    r.skip(2 + 2 + 4 + 4); // e_type, e_machine, e_version, e_entry
    Layout &l = c.layout;
    l.phoff = r.u32();
    l.shoff = r.u32();
    r.skip(4 + 2 + 2); // e_flags, e_ehsize, e_phentsize
    l.phnum = r.u16();
    r.skip(2);
    l.shnum = r.u16();
    l.shstrndx = r.u16();
    if (!r.ok())
        return false;
    Turned &turned = c.turned;
    if (!turned.add({0, 52}) || !turned.add({l.phoff, l.phoff + uint64_t(l.phnum) * 32})
        || !turned.add({l.shoff, l.shoff + uint64_t(l.shnum) * 40}))
        return false;
    if (l.phnum && (l.phoff % 4 || !r.contains(l.phoff, uint64_t(l.phnum) * 32)))
        return false;
    if (l.shnum && (l.shoff % 4 || !r.contains(l.shoff, uint64_t(l.shnum) * 40)))
        return false;

    for (unsigned i = 0; i < l.phnum; ++i) {
        r.seek(l.phoff + 32 * size_t(i) + 4);
        const uint32_t offset = r.u32();
        r.skip(8);
        const uint32_t filesz = r.u32();
        if (!r.ok() || !r.contains(offset, filesz))
            return false;
    }
    for (unsigned i = 0; i < l.shnum; ++i) {
        const Shdr s = sectionAt(r, l.shoff, i);
        if (!r.ok() || (s.type != SHT_NOBITS && !r.contains(s.offset, s.size)))
            return false;
    }

    // Section names; e_shstrndx 0 (SHN_UNDEF) means the file has no name table. An index past
    // the section table names none: the header is broken (readelf reports it too).
    if (l.shstrndx == SHN_UNDEF)
        return true;
    if (l.shstrndx >= l.shnum)
        return false;
    const Shdr names = sectionAt(r, l.shoff, l.shstrndx);
    if (names.type != SHT_STRTAB || !turned.outside({names.offset, uint64_t(names.offset) + names.size}))
        return false;
    c.names = true;
    c.nameTable = names;
    for (unsigned i = 0; i < l.shnum; ++i) {
        const Shdr s = sectionAt(r, l.shoff, i);
        if (s.name >= names.size) {
            if (s.name == 0 && names.size == 0)
                continue;
            return false;
        }
        // The last of a name wins, as in the model's name map.
        if (sameName(image, names, s, ".symtab"))
            c.symtabHeader = s, c.symtab = &c.symtabHeader;
        else if (sameName(image, names, s, ".strtab"))
            c.strtabHeader = s, c.strtab = &c.strtabHeader;
        else if (sameName(image, names, s, ".comment"))
            c.commentHeader = s, c.comment = true;
    }
    const Shdr *symtab = c.symtab;
    if (!symtab)
        return true;
    if (symtab->type == SHT_NOBITS || symtab->entsize == 0 || symtab->offset % 4)
        return false;
    const uint32_t count = symtab->size / symtab->entsize;
    if (uint64_t(count) * 16 > symtab->size)
        return false;
    c.symbolCount = count;
    if (count == 0)
        return true;
    if (!turned.add({symtab->offset, symtab->offset + uint64_t(count) * 16}))
        return false;
    // Symbol names are read as C texts: the table must end in a zero byte.
    const Shdr *strtab = c.strtab;
    if (!strtab || strtab->type != SHT_STRTAB || strtab->size == 0 || image[strtab->offset + strtab->size - 1] != 0)
        return false;
    if (!turned.outside({strtab->offset, uint64_t(strtab->offset) + strtab->size}))
        return false;
    for (uint32_t j = 0; j < count; ++j) {
        r.seek(symtab->offset + 16 * size_t(j));
        if (r.u32() >= strtab->size || !r.ok())
            return false;
    }
    return true;
}

// One symbol of the listing, in host order, named as listed.
struct Line {
    const char *name;
    size_t length;
    char *allocated;
    Elf32_Sym entry;
};

// Frees the demangler's blocks of the lines and the lines themselves.
struct Lines {
    Line *lines = nullptr;
    size_t count = 0;
    ~Lines()
    {
        for (size_t i = 0; i < count; ++i)
            std::free(lines[i].allocated);
        std::free(lines);
    }
};

} // namespace

bool valid(const unsigned char *image, size_t size)
{
    Checked c;
    return check(image, size, c);
}

const char *sectionTypeName(uint32_t type)
{
    switch (type) {
    case 0: return "SHT_NULL";
    case 1: return "SHT_PROGBITS";
    case 2: return "SHT_SYMTAB";
    case 3: return "SHT_STRTAB";
    case 4: return "SHT_RELA";
    case 5: return "SHT_HASH";
    case 6: return "SHT_DYNAMIC";
    case 7: return "SHT_NOTE";
    case 8: return "SHT_NOBITS";
    case 9: return "SHT_REL";
    case 10: return "SHT_SHLIB";
    case 11: return "SHT_DYNSYM";
    case 14: return "SHT_INIT_ARRAY";
    case 15: return "SHT_FINI_ARRAY";
    case 16: return "SHT_PREINIT_ARRAY";
    case 17: return "SHT_GROUP";
    case 18: return "SHT_SYMTAB_SHNDX";
    case 0x70000000: return "SHT_LOPROC";
    case 0x70000001: return "SHT_ARM_EXIDX";
    case 0x70000002: return "SHT_ARM_PREEMPTMAP";
    case 0x70000003: return "SHT_ARM_ATTRIBUTES";
    case 0x70000004: return "SHT_ARM_DEBUGOVERLAY";
    case 0x70000005: return "SHT_ARM_OVERLAYSECTION";
    case 0x7FFFFFFF: return "SHT_HIPROC";
    case 0x80000000: return "SHT_LOUSER";
    case 0xFFFFFFFF: return "SHT_HIUSER";
    default: return "UNKNOWN section type";
    }
}

const char *sectionFlagsText(uint32_t flags, char (&text)[flagsTextSize])
{
    static const char *const names[] = {"SHF_WRITE", "SHF_ALLOC", "SHF_EXECINSTR"};
    size_t at = 0;
    text[0] = '\0';
    for (int bit = 0; bit < 3; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        if (at)
            text[at++] = '+';
        const size_t n = std::strlen(names[bit]);
        std::memcpy(text + at, names[bit], n + 1);
        at += n;
    }
    return text;
}

void printHeader(FILE *out, const Elf32_Ehdr &h, bool headerValid)
{
    fprintf(out, "\nelf header\n");
    fprintf(out, "e_ident    : ");
    for (int i = 0; i < 16; ++i)
        fprintf(out, "%02X ", h.e_ident[i]);
    fprintf(out, "\n");
    fprintf(out, "             EI_MAG0   : 0x%02X\n", h.e_ident[0]);
    fprintf(out, "             EI_MAG1   : %c\n", h.e_ident[1]);
    fprintf(out, "             EI_MAG2   : %c\n", h.e_ident[2]);
    fprintf(out, "             EI_MAG3   : %c\n", h.e_ident[3]);
    static const char *const classes[] = {"ELFCLASSNONE", "ELFCLASS32", "ELFCLASS64"};
    static const char *const datas[] = {"ELFDATANONE", "ELFDATA2LSB", "ELFDATA2MSB"};
    // An unknown class or data byte prints its value where the name would stand.
    if (h.e_ident[EI_CLASS] <= 2)
        fprintf(out, "             EI_CLASS  : %s\n", classes[h.e_ident[EI_CLASS]]);
    else
        fprintf(out, "             EI_CLASS  : 0x%02X\n", h.e_ident[EI_CLASS]);
    if (h.e_ident[EI_DATA] <= 2)
        fprintf(out, "             EI_DATA   : %s\n", datas[h.e_ident[EI_DATA]]);
    else
        fprintf(out, "             EI_DATA   : 0x%02X\n", h.e_ident[EI_DATA]);
    fprintf(out, "             EI_VERSION: 0x%02X\n", h.e_ident[EI_VERSION]);
    fprintf(out, "e_type      : 0x%X\n", h.e_type);
    fprintf(out, "e_machine   : 0x%X\n", h.e_machine);
    fprintf(out, "e_version   : 0x%X\n", h.e_version);
    fprintf(out, "e_entry     : 0x%X\n", h.e_entry);
    fprintf(out, "e_phoff     : 0x%x\n", h.e_phoff);
    fprintf(out, "e_shoff     : 0x%x\n", h.e_shoff);
    fprintf(out, "e_flags     : 0x%x\n", h.e_flags);
    fprintf(out, "e_ehsize    : 0x%x\n", h.e_ehsize);
    fprintf(out, "e_phentsize : 0x%x\n", h.e_phentsize);
    fprintf(out, "e_phnum     : 0x%x\n", h.e_phnum);
    fprintf(out, "e_shentsize : 0x%x\n", h.e_shentsize);
    fprintf(out, "e_shnum     : 0x%x\n", h.e_shnum);
    fprintf(out, "e_shstrndx  : 0x%x\n", h.e_shstrndx);
    fprintf(out, "\nHeader %s.\n", headerValid ? "ok" : "invalid");
}

void printProgram(FILE *out, const Elf32_Phdr &h)
{
    fprintf(out, "\nprogram header\n");
    const char *type = nullptr;
    switch (h.p_type) {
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
        fprintf(out, "p_type      : 0x%X\n", h.p_type);
    fprintf(out, "p_offset    : 0x%X\n", h.p_offset);
    fprintf(out, "p_vaddr     : 0x%X\n", h.p_vaddr);
    fprintf(out, "p_paddr     : 0x%X\n", h.p_paddr);
    fprintf(out, "p_filesz    : 0x%X\n", h.p_filesz);
    fprintf(out, "p_memsz     : 0x%X\n", h.p_memsz);
    fprintf(out, "p_flags     : 0x%X\n", h.p_flags);
    fprintf(out, "p_align     : 0x%X\n", h.p_align);
}

void printSection(FILE *out, const Elf32_Shdr &h, const char *name, size_t nameLength)
{
    char flags[flagsTextSize];
    const int length = int(std::min<size_t>(nameLength, INT_MAX));
    fprintf(out, "\nsection header\n");
    fprintf(out, "sh_name     : 0x%X %.*s\n", h.sh_name, length, name ? name : "");
    fprintf(out, "sh_type     : 0x%X %s\n", h.sh_type, sectionTypeName(h.sh_type));
    fprintf(out, "sh_flags    : 0x%X %s\n", h.sh_flags, sectionFlagsText(h.sh_flags, flags));
    fprintf(out, "sh_addr     : 0x%X\n", h.sh_addr);
    fprintf(out, "sh_offset   : 0x%X\n", h.sh_offset);
    fprintf(out, "sh_size     : 0x%X\n", h.sh_size);
    fprintf(out, "sh_link     : 0x%X\n", h.sh_link);
    fprintf(out, "sh_info     : 0x%X\n", h.sh_info);
    fprintf(out, "sh_addralign: 0x%X\n", h.sh_addralign);
    fprintf(out, "sh_entsize  : 0x%X\n", h.sh_entsize);
}

void printSymbol(FILE *out, uint32_t value, const char *section, size_t sectionLength, const char *name,
                 const Elf32_Sym &e, bool thumb)
{
    fprintf(out, "0x%08x %.*s %s (0x%x,0x%x,0x%x) %s\n", value, int(std::min<size_t>(sectionLength, INT_MAX)),
            section, name, unsigned(e.st_info), unsigned(e.st_other), unsigned(e.st_shndx),
            thumb ? "Thumb" : "Not Thumb");
}

const char *demangledName(const char *name, bool ads, char **allocated)
{
    // libiberty's option bits: parameter lists (1), type encodings (0x10) and the style: 0x800
    // the ARM scheme, 0x4000 GNU version 3.
    constexpr int armStyle = 0x811;
    constexpr int gnuV3Style = 0x4011;
    *allocated = nullptr;
    if (std::strncmp(name, "__Z", 3) == 0)
        ++name;
    if (!ads && std::strncmp(name, "_Z", 2) != 0)
        return name;
    *allocated = cplus_demangle(name, ads ? armStyle : gnuV3Style);
    return *allocated ? *allocated : name;
}

bool listImage(const unsigned char *image, size_t size, unsigned what, FILE *out)
{
    Checked c;
    if (size > size_t(INT_MAX) || !check(image, size, c))
        return false;
    const ByteReader::Order order = orderOf(image);
    ByteReader r(image, size, order);
    const Layout &l = c.layout;
    auto nameOf = [&](uint32_t offset, size_t &length) -> const char * {
        // A null name (an empty one) without a name table or outside it.
        if (!c.names || offset >= c.nameTable.size) {
            length = 0;
            return "";
        }
        const char *text = reinterpret_cast<const char *>(image) + c.nameTable.offset + offset;
        length = strnlen(text, c.nameTable.size - offset);
        return text;
    };

    // The symbols first: all that can fail comes before anything is written.
    Lines lines;
    if (what & Symbols && c.symtab && c.symbolCount) {
        // The model reads the ADS linker's mark in ".comment" after converting the tables: one
        // that overlaps them it would read converted.
        bool ads = false;
        if (c.comment) {
            const Shdr &s = c.commentHeader;
            const uint32_t n = s.type == SHT_NOBITS ? 0 : s.size;
            const uint32_t at = std::min<uint64_t>(s.offset, size);
            if (!c.turned.outside({at, uint64_t(at) + n}))
                return false;
            const char *text = reinterpret_cast<const char *>(image) + at;
            static const char mark[] = "ARM Linker, ADS1.2";
            ads = strnlen(text, n) >= sizeof mark - 1 && std::memcmp(text, mark, sizeof mark - 1) == 0;
        }
        lines.lines = static_cast<Line *>(std::malloc(sizeof(Line) * c.symbolCount));
        if (!lines.lines)
            return false;
        const char *strings = reinterpret_cast<const char *>(image) + c.strtab->offset;
        for (uint32_t j = 0; j < c.symbolCount; ++j) {
            r.seek(c.symtab->offset + 16 * size_t(j));
            Elf32_Sym e;
            e.st_name = r.u32();
            e.st_value = r.u32();
            e.st_size = r.u32();
            e.st_info = r.u8();
            e.st_other = r.u8();
            e.st_shndx = r.u16();
            if (e.st_name == 0)
                continue;
            char *allocated = nullptr;
            const char *name = demangledName(strings + e.st_name, ads, &allocated);
            // Nameless symbols and the mapping symbols ($a, $t, $d) are not listed.
            if (name[0] == '\0' || name[0] == '$') {
                std::free(allocated);
                continue;
            }
            lines.lines[lines.count++] = {name, std::strlen(name), allocated, e};
        }
        // The model's order: by name, compared as Latin-1 texts (byte by byte, a prefix first),
        // through the same sort, so that symbols of one name come in the same order too.
        std::sort(lines.lines, lines.lines + lines.count, [](const Line &a, const Line &b) {
            const int d = std::memcmp(a.name, b.name, std::min(a.length, b.length));
            return d != 0 ? d < 0 : a.length < b.length;
        });
    }

    if (what & Header) {
        Elf32_Ehdr h;
        std::memcpy(h.e_ident, image, 16);
        r.seek(16);
        h.e_type = r.u16();
        h.e_machine = r.u16();
        h.e_version = r.u32();
        h.e_entry = r.u32();
        h.e_phoff = r.u32();
        h.e_shoff = r.u32();
        h.e_flags = r.u32();
        h.e_ehsize = r.u16();
        h.e_phentsize = r.u16();
        h.e_phnum = r.u16();
        h.e_shentsize = r.u16();
        h.e_shnum = r.u16();
        h.e_shstrndx = r.u16();
        printHeader(out, h, std::memcmp(image, elfMagic, 4) == 0);
    }
    if (what & Programs) {
        for (unsigned i = 0; i < l.phnum; ++i) {
            r.seek(l.phoff + 32 * size_t(i));
            Elf32_Phdr p;
            uint32_t *words = &p.p_type;
            for (int k = 0; k < 8; ++k)
                words[k] = r.u32();
            printProgram(out, p);
        }
    }
    if (what & Sections) {
        for (unsigned i = 0; i < l.shnum; ++i) {
            r.seek(l.shoff + 40 * size_t(i));
            Elf32_Shdr s;
            uint32_t *words = &s.sh_name;
            for (int k = 0; k < 10; ++k)
                words[k] = r.u32();
            size_t length;
            const char *name = nameOf(s.sh_name, length);
            printSection(out, s, name, length);
        }
    }
    for (size_t i = 0; i < lines.count; ++i) {
        const Line &line = lines.lines[i];
        const Elf32_Sym &e = line.entry;
        const unsigned type = e.st_info & 0xF;
        const bool thumbFunction = type == STT_FUNC && (e.st_value & 1);
        const uint32_t value = thumbFunction ? e.st_value & ~1u : e.st_value;
        const bool thumb = thumbFunction || type == STT_ARM_TFUNC || type == STT_ARM_16BIT;
        // SHN_UNDEF (0) names the null section, and 0xff00 on are reserved; an index past the
        // table names none.
        const char *section;
        size_t length;
        if (e.st_shndx != 0 && e.st_shndx < 0xff00 && e.st_shndx < l.shnum) {
            r.seek(l.shoff + 40 * size_t(e.st_shndx));
            section = nameOf(r.u32(), length);
        } else {
            section = e.st_shndx == 0 ? "*UND*" : "*ABS*";
            length = 5;
        }
        printSymbol(out, value, section, length, line.name, e, thumb);
    }
    return true;
}

bool listFile(const char *path, unsigned what, FILE *out)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < off_t(sizeof(Elf32_Ehdr))
        || info.st_size > INT_MAX) {
        ::close(fd);
        return false;
    }
    const size_t size = size_t(info.st_size);
    void *mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return false;
    const auto *image = static_cast<const unsigned char *>(mapped);
    const bool listed = std::memcmp(image, elfMagic, 4) == 0 && image[EI_CLASS] == ELFCLASS32
                        && listImage(image, size, what, out);
    ::munmap(mapped, size);
    return listed;
}

} // namespace ElfTables
