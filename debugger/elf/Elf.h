// The ELF32 file model: the whole file in one block (the image) with its header, program
// headers, sections and symbols converted to host byte order in place and indexed.
#pragma once

#include "debugger/elf/ElfRecords.h"
#include "expr/Endian.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

class Path;

class ElfFile;

class ElfSection
{
public:
    // Converts the ten words of the entry to host order in place.
    ElfSection(Elf32_Shdr *header, ElfFile *file);
    virtual ~ElfSection() = default;

    // Used by the text dumps.
    virtual void dump(FILE *out);

    // The Latin-1 text at offset of a string section, up to its zero byte or the section's end;
    // a null string for an offset outside the section. Throws HException "not a string section"
    // for any other section type.
    QString string(int offset) const;
    // The name from the section-name table; a null string when the file has none.
    QString name() const;
    QString type() const;
    QString flags() const;
    // The contents' size in the image (0 for SHT_NOBITS).
    uint32_t fileSize() const;

    Elf32_Shdr *header;
    unsigned char *data;
    int listed = 0;
    ElfFile *file;
};

class ElfProgram
{
public:
    // Converts the eight words of the entry to host order in place.
    ElfProgram(Elf32_Phdr *header, ElfFile *file);

    void dump(FILE *out);

    Elf32_Phdr *header;
    unsigned char *data;
};

class ElfSymbol
{
public:
    // Converts st_name, st_value, st_size and st_shndx in place and reads the name, demangled
    // when asked.
    ElfSymbol(Elf32_Sym *entry, ElfFile *file, bool demangle);
    virtual ~ElfSymbol() = default;

    virtual unsigned int value() const { return entry->st_value; }

    QString name;
    Elf32_Sym *entry;
};

// A symbol of an ARM image: Thumb functions have bit 0 of their value cleared into `address`.
class ARMElfSymbol : public ElfSymbol
{
public:
    enum Kind { ARMCode = 0, ThumbCode = 1, Other = 2 };

    ARMElfSymbol(Elf32_Sym *entry, ElfFile *file, bool demangle);

    unsigned int value() const override { return address; }

    int kind;
    unsigned int address;
};

struct ElfSymbolNameLT {
    bool operator()(const ElfSymbol *a, const ElfSymbol *b) const { return a->name < b->name; }
};
struct ElfSymbolAddressLT {
    bool operator()(const ElfSymbol *a, const ElfSymbol *b) const { return a->value() < b->value(); }
};

// One ELF32 file of either byte order. Failures of load and save are HException with the
// texts "cannot open ", "cannot read ", "invalid ELF file: " (each followed by the path),
// "write read " + path and "not a string section". Every table, section and string range is
// checked against the image before it is used; lookups report absence by null or false.
class ElfFile
{
public:
    ElfFile(bool makeARMSymbols, bool demangleNames);
    virtual ~ElfFile();
    ElfFile(const ElfFile &) = delete;
    ElfFile &operator=(const ElfFile &) = delete;

    // Relocates a symbol address; identity here, overridden by images with a load address.
    virtual unsigned int addLoadAddress(unsigned int address) { return address; }

    static bool isElfFile(const Path &path);
    static bool elfHeaderValid(const Elf32_Ehdr &header);

    // Reads a file: checks the magic and the 32-bit class, then models it.
    void load(const Path &path);
    // The same over a private (copy-on-write) mapping of the file: only the pages used are
    // read, so a listing of the tables of a large file reads just them. For short-lived
    // readers: the file must not be cut short while the model lives.
    void loadMapped(const Path &path);
    // Over a mapping (loadMapped), gives the pages wholly inside [from, from + length) back to
    // the system; they are read from the file again when next touched, so pointers into the
    // range stay valid. For the contents of sections nothing writes (the debugging sections
    // as the readers take them): pages that hold a table the model converts in place (the
    // header, the program and section headers, the symbol tables) are always kept. Does
    // nothing for an image in memory.
    void releasePages(const unsigned char *from, size_t length) const;
    // Models an image from new[] and takes it over (also when it throws). The magic is not
    // checked; every range is. `name` stands for the file in messages.
    void load(unsigned char *image, int size, const QString &name = QString());
    void loadPrograms();
    void loadSections();
    void mapSections();
    void clear();
    void clearSymbols();

    Endian::EndianType endian() const { return byteOrder; }
    unsigned char *data(unsigned long offset) { return image + offset; }
    ElfSection *getSection(int index) const;
    ElfSection *getSection(const QString &name) const;
    ElfProgram *findProgram(unsigned int address) const;
    unsigned char *getDataEx(unsigned int address, int length, bool virtualNotPhysical,
                             unsigned char *buffer, unsigned char fill);
    QString string(int offset) const;
    // A null string when no section has that name.
    QString string(int offset, const QString &sectionName) const;

    ElfSymbol *findSymbol(unsigned int address) const;
    ElfSymbol *findSymbol(const char *name) const;
    bool findSymbols(unsigned int address, std::vector<ElfSymbol *> &out) const;
    // The symbol that names the code at address where no debug information names it, as gdb
    // names it from the symbol table: of the symbols at or below address in the executable
    // section that holds it, the nearest one with a size, when that size reaches address;
    // else the nearest zero-sized one (an assembler label, a function without .size) above
    // it; else none. So a label inside a sized function names nothing there, and code past a
    // sized function's end is named by the last label before it. Mapping symbols ($a, $t, $d)
    // and symbols of other sections are never taken. Null when none names it.
    ElfSymbol *findCodeSymbol(unsigned int address);
    // A C++ function by its qualified name as written ("geo::Circle::area", "Circle::area": a
    // trailing part of the scopes, as gdb takes it; "push(int const&)" with its parameters
    // picks one overload), matched against the demangled names of the function symbols; the
    // lowest address of several. Null when none matches.
    ElfSymbol *findQualifiedFunction(const QString &name) const;

    unsigned long endianTranslateUINT32(unsigned long value) const;
    long endianTranslateINT32(long value) const;
    unsigned short endianTranslateUINT16(unsigned short value) const;
    short endianTranslateINT16(short value) const;
    void deEndianTranslateUINT32(unsigned int *p) const;
    void deEndianTranslateUINT16(unsigned short *p) const;

    // Writer and dumps.
    void save(const Path &path);
    void dumpElfHeader(FILE *out);
    void dump(FILE *out);

    // Number of sections (0 before a load).
    int sectionCount() const { return header ? header->e_shnum : 0; }

    Elf32_Ehdr *header = nullptr;
    std::vector<ElfProgram *> programs;
    std::vector<ElfSection *> sections;
    QMap<QString, ElfSection *> sectionsByName;
    std::vector<ElfSymbol *> symbolsByName;
    std::vector<ElfSymbol *> symbolsByAddress;
    std::vector<ElfSymbol *> otherSymbols;
    bool linkedByADS12 = false;
    bool linkedByRVCT31 = false;
    unsigned char *image = nullptr;
    int imageSize = 0;
    Endian::EndianType byteOrder = Endian::Little;
    ElfSection *symbolStringTable = nullptr;
    bool makeARMSymbols;
    bool demangleNames;
    // Cleared before a load: the symbol tables are checked but not modelled (a listing of the
    // header, programs or sections needs none of them).
    bool readSymbols = true;
    // The name the file was loaded under, for messages of the readers above.
    QString sourceName;

private:
    // The symbol objects (of the one class the constructor flag chose); the tables point here.
    std::vector<ARMElfSymbol> armSymbolStore;
    std::vector<ElfSymbol> plainSymbolStore;
    // The length of the mapping when the image is one (loadMapped), else 0.
    size_t mappedSize = 0;

    void sortSymbolTables();
    // Checks every range the model will use, in the file's byte order, before anything is
    // converted; throws "invalid ELF file: " + name.
    void validate(const QString &name) const;
    // Converts every modelled field between host order and the file's order (save).
    void toFileOrder();
    void toHostOrder();
};

// Host-order conversions of record fields read from or written to the image.
namespace ElfOrder {
inline uint32_t get32(const uint32_t &field, Endian::EndianType order)
{
    return Endian::unpackUINT32(reinterpret_cast<const unsigned char *>(&field), 0, order);
}
inline uint16_t get16(const uint16_t &field, Endian::EndianType order)
{
    return Endian::unpackUINT16(reinterpret_cast<const unsigned char *>(&field), 0, order);
}
inline void put32(uint32_t &field, uint32_t value, Endian::EndianType order)
{
    Endian::packUINT32(reinterpret_cast<unsigned char *>(&field), 0, value, order);
}
inline void put16(uint16_t &field, uint16_t value, Endian::EndianType order)
{
    Endian::packUINT16(reinterpret_cast<unsigned char *>(&field), 0, value, order);
}
}
