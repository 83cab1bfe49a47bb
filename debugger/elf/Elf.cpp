/*
 * Loads a 32-bit ELF file into one block, either read or privately mapped, and serves its
 * sections, segments, symbols and bytes from there. Headers and symbol entries are converted to
 * host byte order inside that block, so each must be converted exactly once, after the tables have
 * been validated. Both path loaders end in load(block), which converts the file header, then
 * builds programs, sections and finally the symbol tables. The lookups rely on those tables being
 * sorted. Section, program and symbol objects point into the block, and clear() drops them
 * together with it.
 */
#include "debugger/elf/Elf.h"

#include "debugger/elf/ElfTables.h"

#include "debugger/gcclib.h"
#include "foundation/HException.h"
#include "foundation/Path.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Elf;

namespace {

const unsigned char elfMagic[4] = {0x7F, 'E', 'L', 'F'};

// Does not free anything: callers release the block, or call clear(), before coming here.
[[noreturn]] void invalid(const QString &name)
{
    throw HException(QStringLiteral("invalid ELF file: ") + name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ElfSection, ElfProgram, symbols

ElfSection::ElfSection(Elf32_Shdr *h, ElfFile *f) : header(h), file(f)
{
    const Endian::EndianType order = f->endian();
    uint32_t *words = &h->sh_name;
    // The header is ten consecutive 32-bit words (40 bytes), converted in place. A second
    // ElfSection made on the same header would swap them back on a file of foreign byte order.
    for (int i = 0; i < 10; ++i)
        words[i] = ElfOrder::get32(words[i], order);
    // A SHT_NOBITS section has no contents; its offset may lie anywhere.
    data = f->image + std::min<uint32_t>(h->sh_offset, uint32_t(f->imageSize));
}

// Bytes the section takes up in the file, as opposed to sh_size, which for SHT_NOBITS counts
// memory only. Use this before reading through `data`.
uint32_t ElfSection::fileSize() const
{
    return header->sh_type == SHT_NOBITS ? 0 : header->sh_size;
}

QString ElfSection::string(int offset) const
{
    if (header->sh_type != SHT_STRTAB)
        throw HException("not a string section");
    // Offsets outside the section give a null string instead of an exception; only a wrong section
    // type throws.
    if (offset < 0 || uint32_t(offset) >= header->sh_size)
        return QString();
    const char *text = reinterpret_cast<const char *>(data) + offset;
    // The search for the zero byte stops at the end of the section, so an unterminated last string
    // is cut there and nothing behind the section is read.
    return QString::fromLatin1(text, qsizetype(strnlen(text, header->sh_size - uint32_t(offset))));
}

QString ElfSection::name() const
{
    // e_shstrndx 0 (SHN_UNDEF) means the file has no name table, whatever section 0 holds.
    ElfSection *names = file->header->e_shstrndx == SHN_UNDEF ? nullptr
                                                              : file->getSection(file->header->e_shstrndx);
    if (!names || names->header->sh_type != SHT_STRTAB)
        return QString();
    return names->string(int(header->sh_name));
}

QString ElfSection::type() const
{
    return QString::fromLatin1(ElfTables::sectionTypeName(header->sh_type));
}

// A null string when no flag is set.
QString ElfSection::flags() const
{
    char text[ElfTables::flagsTextSize];
    return *ElfTables::sectionFlagsText(header->sh_flags, text) ? QString::fromLatin1(text) : QString();
}

ElfProgram::ElfProgram(Elf32_Phdr *h, ElfFile *f) : header(h)
{
    const Endian::EndianType order = f->endian();
    uint32_t *words = &h->p_type;
    // Eight consecutive 32-bit words make up the 32-byte program header. They are converted before
    // p_offset is used below.
    for (int i = 0; i < 8; ++i)
        words[i] = ElfOrder::get32(words[i], order);
    data = f->image + h->p_offset;
}

ElfSymbol::ElfSymbol(Elf32_Sym *e, ElfFile *file, bool demangle) : entry(e)
{
    const Endian::EndianType order = file->endian();
    // Converts the entry inside the image. st_info and st_other are single bytes and need no
    // conversion. As with the headers, building a second symbol on the same entry would undo this.
    e->st_name = ElfOrder::get32(e->st_name, order);
    e->st_value = ElfOrder::get32(e->st_value, order);
    e->st_size = ElfOrder::get32(e->st_size, order);
    e->st_shndx = ElfOrder::get16(e->st_shndx, order);
    // symbolStringTable must be set before the first symbol is built; otherwise the name stays
    // empty and mapSections() files the symbol under otherSymbols.
    if (!file->symbolStringTable || e->st_name == 0)
        return;
    if (demangle) {
        // The string table was checked to end in a zero byte, so the text is terminated.
        const char *raw = reinterpret_cast<const char *>(file->symbolStringTable->data) + e->st_name;
        name = gcclib::demangle(raw, file->linkedByADS12);
    } else {
        name = file->string(int(e->st_name));
    }
}

ARMElfSymbol::ARMElfSymbol(Elf32_Sym *e, ElfFile *file, bool demangle)
    : ElfSymbol(e, file, demangle)
{
    const unsigned type = e->st_info & 0xF;
    const unsigned v = e->st_value;
    // Bit 0 of a function's value marks Thumb code and is not part of the address: 0x8001 becomes
    // address 0x8000 with kind ThumbCode. The entry itself keeps 0x8001.
    if (type == STT_FUNC && (v & 1)) {
        address = v & ~1u;
        kind = ThumbCode;
    } else {
        address = v;
        kind = (type == STT_ARM_TFUNC || type == STT_ARM_16BIT) ? ThumbCode
               : type == STT_FUNC                               ? ARMCode
                                                                : Other;
    }
    address = file->addLoadAddress(address);
}

// ---------------------------------------------------------------------------------------------
// ElfFile

ElfFile::ElfFile(bool arm, bool demangle) : makeARMSymbols(arm), demangleNames(demangle) {}

ElfFile::~ElfFile()
{
    clear();
}

// Needs a full 52 bytes, the size of a 32-bit ELF header, so a shorter file is not accepted even
// if it starts with the magic. Only the magic is compared; the class byte is left to load().
bool ElfFile::isElfFile(const Path &path)
{
    QFile f(path.osPathQString());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    char buffer[52];
    if (f.read(buffer, 52) != 52)
        return false;
    return std::memcmp(buffer, elfMagic, 4) == 0;
}

bool ElfFile::elfHeaderValid(const Elf32_Ehdr &h)
{
    return std::memcmp(h.e_ident, elfMagic, 4) == 0;
}

void ElfFile::load(const Path &path)
{
    // The old file goes first, so after a failed load the object is empty rather than still
    // holding the previous file.
    clear();
    const QString name = QString::fromLocal8Bit(path.osPath());
    QFile f(path.osPathQString());
    if (!f.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open ") + name);
    const qint64 size = f.size();
    // Sizes are passed on as int, so anything larger is refused before memory is allocated.
    if (size > INT_MAX)
        throw HException(QStringLiteral("cannot read ") + name);
    // This function owns the block until it calls load(block) at the end, so each earlier exit by
    // exception deletes it. At least one byte is allocated, which gives an empty file a valid
    // block to reject.
    unsigned char *block = new unsigned char[size_t(std::max<qint64>(size, 1))];
    const qint64 got = size ? f.read(reinterpret_cast<char *>(block), size) : 0;
    f.close();
    if (got != size) {
        delete[] block;
        throw HException(QStringLiteral("cannot read ") + name);
    }
    if (size < 4 || std::memcmp(block, elfMagic, 4) != 0 || size < qint64(sizeof(Elf32_Ehdr))
        || block[EI_CLASS] != ELFCLASS32) {
        delete[] block;
        invalid(name);
    }
    load(block, int(size), name);
}

// Same result as load(path), but pages come in on demand. Whatever cannot be mapped goes through
// load(path), so its errors are raised there.
void ElfFile::loadMapped(const Path &path)
{
    clear();
    const QString name = QString::fromLocal8Bit(path.osPath());
    const int fd = ::open(path.osPath(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw HException(QStringLiteral("cannot open ") + name);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < qint64(sizeof(Elf32_Ehdr))
        || info.st_size > INT_MAX) {
        // Too short, too long or not a plain file: read, and rejected, as load() does.
        ::close(fd);
        load(path);
        return;
    }
    const size_t size = size_t(info.st_size);
    // The mapping is private and writable because the headers and symbols are converted in place:
    // the changes stay in this process and the file is not touched. The mapping outlives the
    // descriptor, which is closed at once.
    void *mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        load(path);
        return;
    }
    unsigned char *block = static_cast<unsigned char *>(mapped);
    if (std::memcmp(block, elfMagic, 4) != 0 || block[EI_CLASS] != ELFCLASS32) {
        ::munmap(mapped, size);
        invalid(name);
    }
    // Must be set before load(block): if that fails it calls clear(), which uses mappedSize to
    // choose munmap() over delete[].
    mappedSize = size;
    load(block, int(size), name);
}

// Gives the memory of a mapped range back to the system; a later access reads the file again. Does
// nothing for a file that was read into memory or for a range not wholly inside the mapping.
void ElfFile::releasePages(const unsigned char *from, size_t length) const
{
    // `length` is compared with mappedSize first, so the subtraction in the last test cannot wrap.
    if (!mappedSize || !header || from < image || length > mappedSize
        || size_t(from - image) > mappedSize - length)
        return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Only pages wholly inside the range may go, so the start is rounded up and the end down. With
    // 4096-byte pages, offset 5000 and length 10000 give 8192 to 12288, one page.
    size_t begin = (size_t(from - image) + page - 1) / page * page;
    const size_t end = (size_t(from - image) + length) / page * page;
    if (begin >= end)
        return;
    // The ranges converted in place: their pages hold changes the file does not have. The
    // gaps between them (in page units) are released.
    std::vector<std::pair<size_t, size_t>> kept{{0, sizeof(Elf32_Ehdr)},
                                                {header->e_phoff, size_t(header->e_phnum) * 32},
                                                {header->e_shoff, size_t(header->e_shnum) * 40}};
    // The symbol entries were converted in place as well. Dropping their pages would bring back
    // the file's byte order while the ElfSymbol objects still point at them.
    if (const ElfSection *symtab = getSection(QStringLiteral(".symtab")))
        kept.emplace_back(symtab->header->sh_offset, symtab->header->sh_size);
    // Rounded outwards, the opposite of the range itself, so that a page holding even one
    // converted byte is kept.
    for (auto &k : kept) // to whole pages
        k = {k.first / page * page, (k.first + k.second + page - 1) / page * page};
    std::sort(kept.begin(), kept.end());
    // The ranges are sorted, so one pass is enough: release the gap before a kept range, then move
    // `begin` past it. Ranges already behind `begin` or empty are skipped, and the first one at or
    // after `end` stops the loop.
    for (const auto &k : kept) {
        if (k.second <= begin || k.first == k.second)
            continue;
        if (k.first >= end)
            break;
        if (k.first > begin)
            ::madvise(image + begin, k.first - begin, MADV_DONTNEED);
        begin = k.second;
        if (begin >= end)
            return;
    }
    ::madvise(image + begin, end - begin, MADV_DONTNEED);
}

// Takes ownership of `block`, which must come from new[] unless mappedSize is set. On a validation
// failure clear() frees it and the exception goes on to the caller.
void ElfFile::load(unsigned char *block, int size, const QString &name)
{
    image = block;
    imageSize = size;
    sourceName = name;
    if (size < int(sizeof(Elf32_Ehdr))) {
        clear();
        invalid(name);
    }
    header = reinterpret_cast<Elf32_Ehdr *>(image);
    byteOrder = image[EI_DATA] == ELFDATA2LSB ? Endian::Little : Endian::Big;
    try {
        // Runs while the image still has the file's own byte order, before the first field below
        // is converted.
        validate(name);
    } catch (...) {
        clear();
        throw;
    }
    Elf32_Ehdr *h = header;
    h->e_type = ElfOrder::get16(h->e_type, byteOrder);
    h->e_machine = ElfOrder::get16(h->e_machine, byteOrder);
    h->e_version = ElfOrder::get32(h->e_version, byteOrder);
    h->e_entry = ElfOrder::get32(h->e_entry, byteOrder);
    h->e_phoff = ElfOrder::get32(h->e_phoff, byteOrder);
    h->e_shoff = ElfOrder::get32(h->e_shoff, byteOrder);
    h->e_flags = ElfOrder::get32(h->e_flags, byteOrder);
    h->e_ehsize = ElfOrder::get16(h->e_ehsize, byteOrder);
    h->e_phentsize = ElfOrder::get16(h->e_phentsize, byteOrder);
    h->e_phnum = ElfOrder::get16(h->e_phnum, byteOrder);
    h->e_shentsize = ElfOrder::get16(h->e_shentsize, byteOrder);
    h->e_shnum = ElfOrder::get16(h->e_shnum, byteOrder);
    h->e_shstrndx = ElfOrder::get16(h->e_shstrndx, byteOrder);
    // The order matters: mapSections() looks sections up by index and name and reads their
    // converted headers, so all of them must exist by then.
    loadPrograms();
    loadSections();
    mapSections();
}

// The checks that make the in-place model safe (ElfTables::valid).
void ElfFile::validate(const QString &name) const
{
    if (!ElfTables::valid(image, size_t(imageSize)))
        invalid(name);
}

void ElfFile::loadPrograms()
{
    for (unsigned i = 0; i < header->e_phnum; ++i)
        programs.push_back(new ElfProgram(
            reinterpret_cast<Elf32_Phdr *>(image + header->e_phoff + 32 * i), this));
}

void ElfFile::loadSections()
{
    sections.resize(header->e_shnum);
    for (unsigned i = 0; i < header->e_shnum; ++i)
        sections[i] = new ElfSection(reinterpret_cast<Elf32_Shdr *>(image + header->e_shoff + 40 * i), this);
}

void ElfFile::mapSections()
{
    ElfSection *names = header->e_shstrndx == SHN_UNDEF ? nullptr : getSection(header->e_shstrndx);
    if (names && names->header->sh_type == SHT_STRTAB) {
        // Of several sections with the same name the last one wins. Without a name table the map
        // stays empty, so neither ".strtab" nor ".symtab" is found and no symbols are read.
        for (ElfSection *s : sections)
            sectionsByName[s->name()] = s;
    }
    // Set before the symbol loop, like the linker flags below, because the symbol constructor
    // reads symbolStringTable and linkedByADS12.
    symbolStringTable = getSection(QStringLiteral(".strtab"));

    linkedByADS12 = linkedByRVCT31 = false;
    if (ElfSection *comment = getSection(QStringLiteral(".comment"))) {
        const uint32_t n = comment->fileSize();
        const char *text = reinterpret_cast<const char *>(comment->data);
        // Stops at the first zero byte or the end of the section, so only the first string of
        // ".comment" decides.
        const QByteArray contents(text, qsizetype(strnlen(text, n)));
        linkedByADS12 = contents.startsWith("ARM Linker, ADS1.2");
        linkedByRVCT31 = contents.startsWith("ARM Linker, RVCT3.1");
    }

    ElfSection *symtab = getSection(QStringLiteral(".symtab"));
    // With readSymbols off, sections and segments remain usable, while symbol lookups find
    // nothing.
    if (!symtab || !readSymbols)
        return;
    const uint32_t count = symtab->header->sh_size / symtab->header->sh_entsize;
    // The symbol objects live side by side in one store (reserved once, so their addresses
    // stay fixed); the tables point into it.
    if (makeARMSymbols)
        armSymbolStore.reserve(count);
    else
        plainSymbolStore.reserve(count);
    // Both tables are reserved for the full count; names that go to otherSymbols leave some of it
    // unused.
    symbolsByName.reserve(count);
    symbolsByAddress.reserve(count);
    for (uint32_t j = 0; j < count; ++j) {
        auto *entry = reinterpret_cast<Elf32_Sym *>(symtab->data + 16 * j);
        ElfSymbol *symbol;
        if (makeARMSymbols)
            symbol = &armSymbolStore.emplace_back(entry, this, demangleNames);
        else
            symbol = &plainSymbolStore.emplace_back(entry, this, demangleNames);
        // Nameless symbols and names starting with '$', such as the ARM mapping symbols $a, $t and
        // $d, stay out of both lookup tables, so that they do not hide the function at the same
        // address.
        if (symbol->name.isEmpty() || symbol->name.at(0) == QLatin1Char('$')) {
            otherSymbols.push_back(symbol);
            continue;
        }
        symbolsByName.push_back(symbol);
        // Reserved indexes such as SHN_ABS (0xFFF1) are not real sections. Those symbols can be
        // found by name but not by address.
        if (entry->st_shndx < header->e_shnum)
            symbolsByAddress.push_back(symbol);
    }
    sortSymbolTables();
}

// Both sorts run over compact keys beside the pointers, so that comparing two symbols touches
// neither the symbol objects nor (for addresses) a virtual call. The orders are exactly those
// of ElfSymbolNameLT and ElfSymbolAddressLT.
void ElfFile::sortSymbolTables()
{
    struct NameKey {
        QStringView name;
        ElfSymbol *symbol;
    };
    std::vector<NameKey> names;
    names.reserve(symbolsByName.size());
    for (ElfSymbol *s : symbolsByName)
        names.push_back({QStringView(s->name), s});
    // findSymbol(name) does a binary search with QString's operator<, so this order has to agree
    // with it. Symbols of equal name end up in no particular order.
    std::sort(names.begin(), names.end(), [](const NameKey &a, const NameKey &b) {
        return QtPrivate::compareStrings(a.name, b.name) < 0;
    });
    for (size_t i = 0; i < names.size(); ++i)
        symbolsByName[i] = names[i].symbol;

    struct AddressKey {
        unsigned value;
        ElfSymbol *symbol;
    };
    std::vector<AddressKey> addresses;
    addresses.reserve(symbolsByAddress.size());
    for (ElfSymbol *s : symbolsByAddress)
        addresses.push_back({s->value(), s});
    // Several symbols may share an address. They become neighbours here, which findSymbols() and
    // findCodeSymbol() depend on, but their order among themselves is not fixed.
    std::sort(addresses.begin(), addresses.end(),
              [](const AddressKey &a, const AddressKey &b) { return a.value < b.value; });
    for (size_t i = 0; i < addresses.size(); ++i)
        symbolsByAddress[i] = addresses[i].symbol;
}

// The three tables hold plain pointers into the two stores, so they are emptied together; clearing
// just a store would leave them dangling.
void ElfFile::clearSymbols()
{
    symbolsByName.clear();
    symbolsByAddress.clear();
    otherSymbols.clear();
    armSymbolStore.clear();
    plainSymbolStore.clear();
}

// Returns the object to its empty state. Calling it again is harmless, since deleting a null image
// does nothing. Every ElfSymbol, ElfSection, ElfProgram or data pointer handed out earlier is
// invalid afterwards.
void ElfFile::clear()
{
    clearSymbols();
    for (ElfProgram *p : programs)
        delete p;
    programs.clear();
    for (ElfSection *s : sections)
        delete s;
    sections.clear();
    sectionsByName.clear();
    symbolStringTable = nullptr;
    linkedByADS12 = linkedByRVCT31 = false;
    // A mapped image goes back through munmap() and one that was read through delete[]; mappedSize
    // is reset only after that choice.
    if (mappedSize)
        ::munmap(image, mappedSize);
    else
        delete[] image;
    mappedSize = 0;
    image = nullptr;
    imageSize = 0;
    header = nullptr;
    byteOrder = Endian::Little;
    sourceName.clear();
}

// Null for an index out of range or when no file is loaded, so callers may pass a symbol's
// st_shndx unchecked.
ElfSection *ElfFile::getSection(int index) const
{
    if (!header || index < 0 || index >= int(sections.size()))
        return nullptr;
    return sections[size_t(index)];
}

ElfSection *ElfFile::getSection(const QString &name) const
{
    return sectionsByName.value(name, nullptr);
}

// Finds the loadable segment covering an address. The range is p_memsz long, so the zero-filled
// tail counts too, but a segment with no file bytes at all is passed over.
ElfProgram *ElfFile::findProgram(unsigned int address) const
{
    for (ElfProgram *p : programs) {
        const Elf32_Phdr *h = p->header;
        // The end is computed in 64 bits: a segment at 0xFFFFF000 of size 0x1000 ends at
        // 0x100000000, which would wrap to 0 in 32 bits and match nothing.
        if (h->p_type == PT_LOAD && h->p_filesz != 0 && h->p_vaddr <= address
            && uint64_t(address) < uint64_t(h->p_vaddr) + h->p_memsz)
            return p;
    }
    return nullptr;
}

// Works in two ways. Without a buffer it returns a pointer into the image, or null unless one
// segment's file bytes hold the whole range. With a buffer it always fills `length` bytes, using
// `fill` where the file has none, and returns the buffer. A negative length gives null in both.
unsigned char *ElfFile::getDataEx(unsigned int address, int length, bool virtualNotPhysical,
                                  unsigned char *buffer, unsigned char fill)
{
    if (length < 0)
        return nullptr;
    const uint64_t first = address;
    const uint64_t end = first + uint64_t(length); // one past the range
    if (!buffer) {
        for (ElfProgram *p : programs) {
            const uint64_t base = virtualNotPhysical ? p->header->p_vaddr : p->header->p_paddr;
            if (base <= first && end <= base + p->header->p_filesz)
                return p->data + (first - base);
        }
        return nullptr;
    }
    std::memset(buffer, fill, size_t(length));
    if (length == 0)
        return buffer;
    // Segments are laid over the filled buffer in table order, so where two overlap the later one
    // wins.
    for (ElfProgram *p : programs) {
        const uint64_t base = virtualNotPhysical ? p->header->p_vaddr : p->header->p_paddr;
        const uint64_t filesz = p->header->p_filesz;
        if (filesz == 0 || base >= end || base + filesz <= first)
            continue;
        // The segment starts at or before the range. For a range at 0x1000 of 0x20 bytes and a
        // segment at 0xFF0 with 0x18 file bytes, 0x18 - 0x10 = 8 bytes go to the front of the
        // buffer.
        if (first >= base) {
            const uint64_t n = std::min<uint64_t>(uint64_t(length), filesz - (first - base));
            std::memcpy(buffer, p->data + (first - base), size_t(n));
        } else {
            // The segment starts inside the range. With the same range, a segment at 0x1010 with 8
            // file bytes copies min(8, 0x20 - 0x10) = 8 bytes to buffer + 0x10.
            const uint64_t n = std::min<uint64_t>(filesz, uint64_t(length) - (base - first));
            std::memcpy(buffer + (base - first), p->data, size_t(n));
        }
    }
    return buffer;
}

QString ElfFile::string(int offset) const
{
    return symbolStringTable ? symbolStringTable->string(offset) : QString();
}

QString ElfFile::string(int offset, const QString &sectionName) const
{
    ElfSection *s = getSection(sectionName);
    return s ? s->string(offset) : QString();
}

// Nearest symbol at or below the address, whatever its size. With symbols at 0x100 and 0x200,
// 0x180 gives the first, 0x300 the second and 0x80 null.
ElfSymbol *ElfFile::findSymbol(unsigned int address) const
{
    if (symbolsByAddress.empty())
        return nullptr;
    auto p = std::lower_bound(symbolsByAddress.begin(), symbolsByAddress.end(), address,
                              [](const ElfSymbol *s, unsigned a) { return s->value() < a; });
    // `p` can be dereferenced here because the table is not empty, so begin() is a real element.
    if (p == symbolsByAddress.begin() && (*p)->value() != address)
        return nullptr;
    if (p == symbolsByAddress.end())
        return symbolsByAddress.back();
    if ((*p)->value() == address)
        return *p;
    return *(p - 1);
}

// Binary search in the sorted name table, for an exact match of the stored, possibly demangled,
// name.
ElfSymbol *ElfFile::findSymbol(const char *name) const
{
    const QString key = QString::fromLatin1(name);
    auto p = std::lower_bound(symbolsByName.begin(), symbolsByName.end(), key,
                              [](const ElfSymbol *s, const QString &k) { return s->name < k; });
    return p != symbolsByName.end() && (*p)->name == key ? *p : nullptr;
}

// Finds a function by a name that may leave out outer scopes and parameters. It walks the whole
// table, since a partial name cannot use the sort order. Spaces are removed on both sides so that
// spelling differences such as "int const &" and "int const&" do not matter.
ElfSymbol *ElfFile::findQualifiedFunction(const QString &name) const
{
    auto squeeze = [](QString text) {
        text.remove(QLatin1Char(' '));
        return text;
    };
    const QString wanted = squeeze(name);
    if (wanted.isEmpty() || wanted.size() > 4096)
        return nullptr;
    const bool withParameters = wanted.contains(QLatin1Char('('));
    ElfSymbol *best = nullptr;
    for (ElfSymbol *s : symbolsByName) {
        const unsigned type = s->entry->st_info & 0xF;
        if (type != STT_FUNC && type != 13 /* STT_ARM_TFUNC */)
            continue;
        // The names are demangled already when the file was opened so.
        QString demangled = squeeze(s->name.startsWith(QLatin1String("_Z"))
                                        ? gcclib::demangle(s->name.toLatin1().constData(), false)
                                        : s->name);
        // An optimiser's copy ("push(int const&) [clone .isra.0]") is the function, as gdb
        // takes it.
        for (qsizetype at; (at = demangled.indexOf(QLatin1String("[clone"))) >= 0;) {
            const qsizetype end = demangled.indexOf(QLatin1Char(']'), at);
            demangled.remove(at, end < 0 ? demangled.size() - at : end + 1 - at);
        }
        // Parameters are compared only if the caller gave some. A trailing const is dropped when
        // the caller did not write it, so "A::f(int)" also finds "A::f(int) const".
        if (!withParameters) {
            demangled = gcclib::withoutParameters(demangled); // and a const qualifier after them
        } else if (demangled.endsWith(QLatin1String("const")) && !wanted.endsWith(QLatin1String("const"))) {
            demangled.chop(5);
        }
        // A partial name must begin right after "::": "List::push" matches "ns::List::push" but
        // not "ns::MyList::push".
        const bool matches = demangled == wanted
                             || (demangled.endsWith(wanted) && demangled.size() > wanted.size() + 2
                                 && demangled.mid(demangled.size() - wanted.size() - 2, 2) == QLatin1String("::"));
        // Of several matches, such as overloads, the one at the lowest address is taken, which
        // makes the result independent of the table's order.
        if (matches && (!best || s->value() < best->value()))
            best = s;
    }
    return best;
}

// Appends all symbols that share the address of the nearest symbol at or below `address`. What
// `out` already holds is neither removed nor reordered, and on false it is unchanged.
bool ElfFile::findSymbols(unsigned int address, std::vector<ElfSymbol *> &out) const
{
    ElfSymbol *s = findSymbol(address);
    if (!s)
        return false;
    const unsigned v = s->value();
    // Searched again because findSymbol() may return the last of several symbols at one address,
    // while the loop has to start at the first.
    auto p = std::lower_bound(symbolsByAddress.begin(), symbolsByAddress.end(), v,
                              [](const ElfSymbol *e, unsigned a) { return e->value() < a; });
    const size_t first = out.size();
    for (; p != symbolsByAddress.end() && (*p)->value() == v; ++p)
        out.push_back(*p);
    // Functions and objects before the labels without a type (a linker script's symbols), so
    // that a label names the code by its function, as gdb and objdump name it.
    std::stable_partition(out.begin() + std::ptrdiff_t(first), out.end(), [](const ElfSymbol *s) {
        const unsigned type = s->entry->st_info & 0xF;
        return type == STT_FUNC || type == STT_OBJECT || type == 10 /* STT_GNU_IFUNC */;
    });
    return true;
}

// Names the code at an address, taking symbol sizes and sections into account, unlike
// findSymbol(). Null if no executable section holds the address or nothing suitable precedes it
// there.
ElfSymbol *ElfFile::findCodeSymbol(unsigned int address)
{
    // The executable section that holds the address (at its load address).
    int section = -1;
    for (size_t i = 0; i < sections.size(); ++i) {
        const Elf32_Shdr *h = sections[i]->header;
        if ((h->sh_flags & (SHF_ALLOC | SHF_EXECINSTR)) != (SHF_ALLOC | SHF_EXECINSTR))
            continue;
        // One unsigned comparison tests both ends: for a section at 0x8000, address 0x7FFC gives
        // 0xFFFFFFFC, which is not below the size.
        if (address - addLoadAddress(h->sh_addr) < h->sh_size) {
            section = int(i);
            break;
        }
    }
    if (section < 0)
        return nullptr;
    auto p = std::upper_bound(symbolsByAddress.begin(), symbolsByAddress.end(), address,
                              [](unsigned a, const ElfSymbol *s) { return a < s->value(); });
    // Backwards from the last symbol at or below the address; of several at one address a
    // global one is taken before a local one.
    ElfSymbol *zeroSized = nullptr;
    // Each turn takes one group of symbols with equal address, from `first` up to but not
    // including `p`, then moves on to the next lower group.
    while (p != symbolsByAddress.begin()) {
        auto first = p - 1;
        const unsigned at = (*first)->value();
        while (first != symbolsByAddress.begin() && (*(first - 1))->value() == at)
            --first;
        ElfSymbol *sized = nullptr;
        ElfSymbol *label = nullptr;
        for (auto q = first; q != p; ++q) {
            const Elf32_Sym *e = (*q)->entry;
            const unsigned type = e->st_info & 0xF;
            if (e->st_shndx != section || type == STT_SECTION || type == STT_FILE || type == 6 /* STT_TLS */)
                continue;
            const bool global = (e->st_info >> 4) != 0;
            // Symbols with and without a size compete separately. The first one seen takes the
            // slot, and a global one can replace only a local one.
            ElfSymbol *&slot = e->st_size != 0 ? sized : label;
            if (!slot || (global && (slot->entry->st_info >> 4) == 0))
                slot = *q;
        }
        // Only the nearest label without a size is remembered; it is the fallback if no sized
        // symbol covers the address.
        if (label && !zeroSized)
            zeroSized = label;
        // The nearest sized symbol ends the search. With a function at 0x100 of size 0x20 and a
        // label at 0x130, address 0x134 lies past the function and gives the label; 0x110 gives
        // the function.
        if (sized)
            return address - sized->value() < sized->entry->st_size ? sized : zeroSized;
        p = first;
    }
    return zeroSized;
}

// Only the low 32 bits count, also where unsigned long has 64.
unsigned long ElfFile::endianTranslateUINT32(unsigned long value) const
{
    uint32_t v = uint32_t(value);
    return ElfOrder::get32(v, byteOrder);
}

long ElfFile::endianTranslateINT32(long value) const
{
    // Going through int32_t extends the sign: 0xFFFFFFFF becomes -1 even where long has 64 bits.
    return int32_t(endianTranslateUINT32(static_cast<unsigned long>(value)));
}

unsigned short ElfFile::endianTranslateUINT16(unsigned short value) const
{
    uint16_t v = value;
    return ElfOrder::get16(v, byteOrder);
}

short ElfFile::endianTranslateINT16(short value) const
{
    return short(endianTranslateUINT16(static_cast<unsigned short>(value)));
}

// The opposite direction: replaces a host-order value by its form in the file's byte order, in
// place.
void ElfFile::deEndianTranslateUINT32(unsigned int *p) const
{
    ElfOrder::put32(*p, *p, byteOrder);
}

void ElfFile::deEndianTranslateUINT16(unsigned short *p) const
{
    ElfOrder::put16(*p, *p, byteOrder);
}
