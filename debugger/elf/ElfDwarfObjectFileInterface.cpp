#include "debugger/elf/ElfDwarfObjectFileInterface.h"

#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfLookup.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"

using namespace Elf;

ELFSymbolInformation::ELFSymbolInformation(ElfDwarfFile *f, ItemType type, const QString &name,
                                           unsigned int start, unsigned int size,
                                           const QString &dataType, const QString &section,
                                           const QString &fileName, int line, Access access)
    : SymbolInformation(type, name, start, size, dataType, section, fileName, line, access),
      dwarfFile(f)
{
}

namespace {

// The named type, the declaration's file and its line of a variable or subprogram entry, where
// it has them (an unnamed type, such as a pointer, leaves the data type as it was).
void readDeclaration(DwarfFile *dwarf, DwarfDebuggingInformationEntry *entry, QString &dataType, QString &fileName,
                     int &line)
{
    if (!entry)
        return;
    DwarfAttributeValue v;
    if (entry->getAttribute(Dwarf::DW_AT_type, v, false))
        if (DwarfDebuggingInformationEntry *type = v.getR(dwarf))
            if (const char *name = type->getName(); name && *name)
                dataType = QString::fromLatin1(name);
    if (entry->getAttribute(Dwarf::DW_AT_decl_file, v, false) && entry->unit) {
        const Path file = entry->unit->fileName(int(v.value));
        if (!file.isEmpty())
            fileName = file.osPathQString();
    }
    if (entry->getAttribute(Dwarf::DW_AT_decl_line, v, false))
        line = int(v.value);
}

} // namespace

void ELFSymbolInformation::getDwarfInfo()
{
    dwarfInfoLoaded = true;
    DwarfFile *dwarf = dwarfFile ? dwarfFile->dwarfFile : nullptr;
    if (!dwarf)
        return;
    if (m_itemType == Variable) {
        DwarfDebuggingInformationEntry *variable = dwarf->getVariable(m_start);
        readDeclaration(dwarf, variable, m_dataType, m_fileName, m_line);
    } else if (m_itemType == Function) {
        QString function, type;
        Path file;
        int line = 0;
        unsigned first = 0, last = 0;
        if (dwarf->mapAddress(m_start, function, type, file, line, first, last)) {
            m_dataType = type;
            m_line = line;
            m_fileName = file.osPathQString();
        } else {
            readDeclaration(dwarf, dwarf->getSubprogram(m_start), m_dataType, m_fileName, m_line);
        }
    }
}

int ELFSymbolInformation::line()
{
    if (!dwarfInfoLoaded)
        getDwarfInfo();
    return m_line;
}

QString ELFSymbolInformation::fileNameString()
{
    if (!dwarfInfoLoaded)
        getDwarfInfo();
    return m_fileName;
}

QString ELFSymbolInformation::dataTypeString()
{
    if (!dwarfInfoLoaded)
        getDwarfInfo();
    return m_dataType;
}

ElfDwarfObjectFileInterface::ElfDwarfObjectFileInterface(ElfDwarfFile *f)
{
    init(f);
    elfDwarfFiles.claim(f);
}

ElfDwarfObjectFileInterface::ElfDwarfObjectFileInterface(const Path &path, bool withoutDebugInformation)
{
    if (!ElfFile::isElfFile(path))
        return;
    init(elfDwarfFiles.get(path, !withoutDebugInformation, 0));
}

ElfDwarfObjectFileInterface::~ElfDwarfObjectFileInterface()
{
    if (file)
        elfDwarfFiles.release(file);
}

void ElfDwarfObjectFileInterface::init(ElfDwarfFile *f)
{
    file = f;
    codeBytes = dataBytes = constBytes = 0;
    if (!file)
        return;
    ElfFile *elf = file->elfFile;
    for (ElfSection *s : elf->sections) {
        s->listed = 0;
        const Elf32_Shdr *h = s->header;
        if (h->sh_type != SHT_PROGBITS && h->sh_type != SHT_NOBITS)
            continue;
        const uint32_t f = h->sh_flags;
        if (f & SHF_EXECINSTR)
            codeBytes += h->sh_size;
        else if ((f & SHF_WRITE) && (f & SHF_ALLOC))
            dataBytes += h->sh_size;
        else if (f & SHF_ALLOC)
            constBytes += h->sh_size;
    }
    for (ElfSymbol *s : elf->symbolsByName)
        if (s->entry->st_shndx == SHN_COMMON)
            dataBytes += s->entry->st_size;
}

void ElfDwarfObjectFileInterface::iterateSymbols()
{
    sectionCursor = 0;
    symbolCursor = 0;
}

// A section of contents or zero-fill with a memory flag, and not the run copy of a section
// whose initial contents sit elsewhere (".x_run" beside ".x" at the same address).
bool ElfDwarfObjectFileInterface::listable(ElfSection *s) const
{
    const Elf32_Shdr *h = s->header;
    // Constructor and destructor tables (SHT_INIT_ARRAY, SHT_FINI_ARRAY, SHT_PREINIT_ARRAY)
    // take memory like any other contents.
    if (h->sh_type != SHT_PROGBITS && h->sh_type != SHT_NOBITS && (h->sh_type < 14 || h->sh_type > 16))
        return false;
    if (!(h->sh_flags & (SHF_WRITE | SHF_ALLOC | SHF_EXECINSTR)))
        return false;
    const QString name = s->name();
    if (name.endsWith(QLatin1String("_run"))) {
        ElfSection *load = file->elfFile->getSection(name.left(name.size() - 4));
        if (load && load->header->sh_addr == h->sh_addr)
            return false;
    }
    return true;
}

SymbolInformation *ElfDwarfObjectFileInterface::nextSymbol()
{
    if (!file)
        return nullptr;
    ElfFile *elf = file->elfFile;
    while (sectionCursor < elf->sectionCount()) {
        ElfSection *s = elf->getSection(sectionCursor++);
        if (!listable(s))
            continue;
        s->listed = 1;
        return new ELFSymbolInformation(file, SymbolInformation::Section, s->name(),
                                        elf->addLoadAddress(s->header->sh_addr), s->header->sh_size,
                                        QString(), QString(), QString(), 0, SymbolInformation::Public);
    }
    while (symbolCursor < elf->symbolsByName.size()) {
        ElfSymbol *s = elf->symbolsByName[symbolCursor++];
        SymbolInformation::ItemType type;
        if (s->name.isEmpty() || !translateType(s->entry->st_info & 0xF, type)
            || s->name.startsWith(QLatin1Char('$')))
            continue;
        ElfSection *section = elf->getSection(s->entry->st_shndx);
        const QString sectionName = section ? section->name() : QStringLiteral("");
        const auto access = (s->entry->st_info >> 4) == STB_LOCAL ? SymbolInformation::Private
                                                                  : SymbolInformation::Public;
        return new ELFSymbolInformation(file, type, s->name, s->value(), s->entry->st_size,
                                        QString(), sectionName, QString(), 0, access);
    }
    return nullptr;
}

SymbolInformation *ElfDwarfObjectFileInterface::sectionRecord(const QString &name)
{
    if (!file || name.isEmpty())
        return nullptr;
    ElfFile *elf = file->elfFile;
    ElfSection *s = elf->getSection(name);
    if (!s)
        return nullptr;
    return new ELFSymbolInformation(file, SymbolInformation::Section, s->name(), elf->addLoadAddress(s->header->sh_addr),
                                    s->header->sh_size, QString(), QString(), QString(), 0, SymbolInformation::Public);
}

bool ElfDwarfObjectFileInterface::translateType(unsigned int elfSymbolType, SymbolInformation::ItemType &out)
{
    switch (elfSymbolType) {
    case STT_OBJECT: out = SymbolInformation::Variable; return true;
    case STT_FUNC: out = SymbolInformation::Function; return true;
    case STT_SECTION:
    case STT_FILE: return false;
    default: out = SymbolInformation::Label; return true;
    }
}

bool ElfDwarfObjectFileInterface::getSegments(std::vector<SegmentInformation *> &out)
{
    if (!file)
        return false;
    static const QString startSuffix = QStringLiteral("_segment_start__");
    static const QString endSuffix = QStringLiteral("_segment_end__");
    static const QString usedSuffix = QStringLiteral("_segment_used_end__");
    QString previous;
    bool haveStart = false, haveEnd = false, haveUsed = false;
    unsigned start = 0, end = 0, usedEnd = 0;
    for (ElfSymbol *symbol : file->elfFile->symbolsByName) {
        const QString &n = symbol->name;
        QString s;
        bool matched = true;
        auto middle = [&n](const QString &suffix) { return n.mid(2, n.size() - 2 - suffix.size()); };
        if (n.endsWith(startSuffix)) {
            s = middle(startSuffix);
        } else if (n.endsWith(endSuffix)) {
            s = middle(endSuffix);
        } else if (n.endsWith(usedSuffix)) {
            s = middle(usedSuffix);
        } else {
            matched = false;
        }
        if (matched) {
            if (s != previous)
                haveStart = haveEnd = haveUsed = false;
            if (n.endsWith(startSuffix)) {
                start = symbol->value();
                haveStart = true;
            } else if (n.endsWith(endSuffix)) {
                end = symbol->value();
                haveEnd = true;
            } else {
                usedEnd = symbol->value();
                haveUsed = true;
            }
        }
        previous = s;
        if (haveStart && haveEnd && haveUsed) {
            haveStart = haveEnd = haveUsed = false;
            out.push_back(new SegmentInformation(s, QString(), start, end - start, usedEnd - start));
        }
    }
    return !out.empty();
}

bool ElfDwarfObjectFileInterface::getSections(std::vector<SectionInformation *> &out)
{
    if (!file)
        return true;
    ElfFile *elf = file->elfFile;
    for (int index = 0; ElfSection *s = elf->getSection(index); ++index) {
        if (!listable(s))
            continue;
        const Elf32_Shdr *h = s->header;
        const auto type = (h->sh_flags & SHF_EXECINSTR) ? SectionInformation::Code : SectionInformation::Data;
        const QString name = s->name();
        out.push_back(new SectionInformation(name, QString(), h->sh_addr, h->sh_size, type));
        QString base = name;
        if (base.startsWith(QLatin1Char('.')))
            base.remove(0, 1);
        const QByteArray startName = ("__" + base + "_load_start__").toLatin1();
        const QByteArray endName = ("__" + base + "_load_end__").toLatin1();
        ElfSymbol *loadStart = elf->findSymbol(startName.constData());
        if (!loadStart || loadStart->value() == h->sh_addr)
            continue;
        ElfSymbol *loadEnd = elf->findSymbol(endName.constData());
        if (loadEnd && loadEnd->value() - loadStart->value() == h->sh_size)
            out.push_back(new SectionInformation(name + QStringLiteral(" (load image)"), QString(),
                                                 loadStart->value(), h->sh_size, type));
    }
    return true;
}

// The code of a source line needs the line map and the IDE's disassembly layer; until both
// are connected nothing is produced, which the interface allows (no address for the line).
bool ElfDwarfObjectFileInterface::disassemble(const Path &, unsigned int, FileMappings *)
{
    return true;
}
