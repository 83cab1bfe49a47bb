// The line programs of .debug_line (versions 2 to 5) into the source-address map, and each
// unit's table of source-file names.
#include "debugger/dwarf/Dwarf.h"

#include "debugger/elf/Elf.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace Dwarf;

namespace {

bool isRelative(const char *name)
{
    return QFileInfo(QString::fromLocal8Bit(name)).isRelative();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File names of a unit

void DwarfCompilationUnit::addFileName(unsigned int directoryIndex, unsigned int, unsigned int,
                                       const char *name, const char *compilationDirectory)
{
    const char *directory = nullptr;
    if (isRelative(name)) {
        // Version 2-4 tables count directories from 1, 0 meaning the compilation directory;
        // version 5 tables from 0, entry 0 being the compilation directory. A directory index
        // outside the table leaves the name without a directory.
        if (directoryIndexBase == 1 && directoryIndex == 0)
            directory = compilationDirectory;
        else if (directoryIndex >= unsigned(directoryIndexBase)
                 && directoryIndex - unsigned(directoryIndexBase) < includeDirectories.size())
            directory = includeDirectories[directoryIndex - unsigned(directoryIndexBase)];
        // A relative include directory (a library built out of its source tree) is relative to
        // the compilation directory: join them once, so that the path names the file.
        if (directory && compilationDirectory && isRelative(directory) && directory != compilationDirectory) {
            joinedDirectories.push_back(QByteArray(compilationDirectory) + '/' + directory);
            directory = joinedDirectories.back().constData();
        }
    }
    fileNames.emplace_back(name, directory);
}

void DwarfCompilationUnit::addIncludeDirectory(const char *directory)
{
    includeDirectories.push_back(directory);
}

Path DwarfCompilationUnit::fileName(int index) const
{
    const int i = index - fileIndexBase;
    if (index < fileIndexBase || (index <= 0 && fileIndexBase == 1) || i >= int(fileNames.size()))
        return Path();
    const auto &[name, directory] = fileNames[size_t(i)];
    if (directory)
        return Path(QString::fromLocal8Bit(directory) + QLatin1Char('/') + QString::fromLocal8Bit(name));
    return Path(QString::fromLocal8Bit(name));
}

bool DwarfCompilationUnit::hasFileName(const Path &path) const
{
    for (int i = 0; i < int(fileNames.size()); ++i)
        if (fileName(i + fileIndexBase) == path)
            return true;
    return false;
}

const char *DwarfCompilationUnit::includeDirectory(int index) const
{
    const int i = index - directoryIndexBase;
    return i >= 0 && i < int(includeDirectories.size()) ? includeDirectories[size_t(i)] : nullptr;
}

QStringList DwarfCompilationUnit::getFileNames() const
{
    QStringList names;
    for (int i = 0; i < int(fileNames.size()); ++i) {
        const QString name = fileName(i + fileIndexBase).osPathQString();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Line programs

namespace {

// One value of a version 5 directory or file entry: the text of a path form, the number of a
// constant form; other forms are skipped.
struct EntryValue {
    const char *text = nullptr;
    uint64_t number = 0;
};

EntryValue readEntryValue(ByteReader &r, unsigned form, DwarfFile *file, DwarfCompilationUnit *unit)
{
    EntryValue v;
    switch (form) {
    case DW_FORM_string: v.text = r.cstring(); break;
    case DW_FORM_line_strp: v.text = file->getLineString(r.u32()); break;
    case DW_FORM_strp: v.text = file->getString(r.u32()); break;
    case DW_FORM_strx:
    case DW_FORM_strx1:
    case DW_FORM_strx2:
    case DW_FORM_strx3:
    case DW_FORM_strx4: {
        const DwarfAttributeValue a = DwarfDebuggingInformationEntry::decodeAttribute(unit, 0, int(form), r);
        v.text = a.text();
        break;
    }
    case DW_FORM_udata: v.number = r.uleb128(); break;
    case DW_FORM_data1: v.number = r.u8(); break;
    case DW_FORM_data2: v.number = r.u16(); break;
    case DW_FORM_data4: v.number = r.u32(); break;
    case DW_FORM_data8: v.number = r.u64(); break;
    case DW_FORM_data16: r.skip(16); break;
    case DW_FORM_block: r.skip(size_t(r.uleb128())); break;
    default: r.fail(); break;
    }
    return v;
}

struct Row {
    unsigned file;
    int line;
    uint32_t address;
    bool atZero; // of a sequence that starts at address 0
    bool statement = true; // is_stmt
};

} // namespace

// The header (versions 2 to 5; version 5 with its entry formats), then the opcodes from
// header_length on. Rows are kept in a list of their own and enter the map only when the whole
// program read cleanly, so a broken program leaves its unit without lines rather than with
// part of them. A sequence whose address goes backwards is such a break.
// A sequence that starts at address 0 is, unless address 0 holds live code, one the linker
// discarded with its section, left at its old length: it is dropped alone. Where address 0
// may be code, its rows still never take an address that another sequence covers.
void DwarfFile::generateSourceAddressMap(bool arangesFromSection, DwarfCompilationUnit *unit)
{
    readLineProgram(unit, arangesFromSection, nullptr);
}

std::vector<DwarfLineRow> DwarfFile::lineRows(DwarfCompilationUnit *unit)
{
    std::vector<DwarfLineRow> rows;
    if (unit && !readLineProgram(unit, false, &rows))
        rows.clear();
    return rows;
}

// With `raw`, the program is read again for its rows alone: the unit's file names, the map and
// the aranges stay as the first reading left them, and nothing is diagnosed twice.
bool DwarfFile::readLineProgram(DwarfCompilationUnit *unit, bool arangesFromSection, std::vector<DwarfLineRow> *raw)
{
    auto diagnostic = [this, raw](const char *what, unsigned long offset, const QString &detail) {
        if (!raw)
            this->diagnostic(what, offset, detail);
    };
    DwarfDebuggingInformationEntry *cu = unit->getCuOnly();
    if (!cu)
        return false;
    DwarfAttributeValue v;
    const char *compilationDirectory = cu->getAttribute(DW_AT_comp_dir, v, false) ? v.text() : nullptr;
    if (!cu->getAttribute(DW_AT_stmt_list, v, false))
        return false;
    const unsigned start = v.value;
    ByteReader section = line.reader(byteOrder);
    if (start >= line.size) {
        diagnostic("line program", start, QStringLiteral("offset past the end of .debug_line; unit without lines"));
        return false;
    }
    section.seek(start);
    const uint32_t length = section.u32();
    if (length == 0xFFFFFFFFu) {
        diagnostic("line program", start, QStringLiteral("64-bit DWARF is not read; unit without lines"));
        return false;
    }
    if (!section.ok() || !section.contains(start + 4, length)) {
        diagnostic("line program", start, QStringLiteral("length past the end of .debug_line; unit without lines"));
        return false;
    }
    ByteReader r = section.sub(start, 4 + uint64_t(length));
    r.seek(4);
    const unsigned version = r.u16();
    if (version < 2 || version > 5) {
        diagnostic("line program", start, QStringLiteral("version %1 is not read; unit without lines").arg(version));
        return false;
    }
    if (version >= 5)
        r.skip(2); // address_size, segment_selector_size
    const uint32_t headerLength = r.u32();
    const uint64_t programStart = uint64_t(r.offset()) + headerLength;
    const unsigned minimumInstructionLength = r.u8();
    if (version >= 4)
        r.u8(); // maximum_operations_per_instruction (VLIW only)
    const bool defaultIsStatement = r.u8() != 0;
    const int lineBase = r.s8();
    const unsigned lineRange = r.u8();
    const unsigned opcodeBase = r.u8();
    const unsigned char *standardLengths = opcodeBase ? r.bytes(opcodeBase - 1) : nullptr;
    if (!r.ok() || lineRange == 0 || opcodeBase == 0) {
        diagnostic("line program", start, QStringLiteral("malformed header; unit without lines"));
        return false;
    }

    // Read again, the names are passed over: the unit has them.
    const bool names = !raw;
    if (names) {
        unit->fileNames.clear();
        unit->includeDirectories.clear();
    }
    if (version <= 4) {
        if (names)
            unit->fileIndexBase = unit->directoryIndexBase = 1;
        for (;;) {
            const char *d = r.cstring();
            if (!d || !*d)
                break;
            if (names)
                unit->addIncludeDirectory(d);
        }
        for (;;) {
            const char *name = r.cstring();
            if (!name || !*name)
                break;
            const unsigned dir = unsigned(r.uleb128());
            const unsigned time = unsigned(r.uleb128());
            const unsigned size = unsigned(r.uleb128());
            if (names)
                unit->addFileName(dir, time, size, name, compilationDirectory);
        }
    } else {
        if (names)
            unit->fileIndexBase = unit->directoryIndexBase = 0;
        auto formats = [&r]() {
            std::vector<std::pair<unsigned, unsigned>> list;
            const unsigned count = r.u8();
            for (unsigned i = 0; i < count && r.ok(); ++i) {
                const unsigned type = unsigned(r.uleb128());
                const unsigned form = unsigned(r.uleb128());
                list.emplace_back(type, form);
            }
            return list;
        };
        const auto directoryFormat = formats();
        const uint64_t directories = r.uleb128();
        // Every entry takes at least one byte, so a count above what is left is broken.
        if (directories > r.remaining() || (directories && directoryFormat.empty()))
            r.fail();
        for (uint64_t i = 0; i < directories && r.ok(); ++i) {
            const char *path = nullptr;
            for (const auto &[type, form] : directoryFormat) {
                const EntryValue e = readEntryValue(r, form, this, unit);
                if (type == DW_LNCT_path)
                    path = e.text;
            }
            if (names)
                unit->addIncludeDirectory(path ? path : "");
        }
        const auto fileFormat = formats();
        const uint64_t files = r.uleb128();
        if (files > r.remaining() || (files && fileFormat.empty()))
            r.fail();
        for (uint64_t i = 0; i < files && r.ok(); ++i) {
            const char *path = nullptr;
            unsigned directory = 0;
            for (const auto &[type, form] : fileFormat) {
                const EntryValue e = readEntryValue(r, form, this, unit);
                if (type == DW_LNCT_path)
                    path = e.text;
                else if (type == DW_LNCT_directory_index)
                    directory = unsigned(e.number);
            }
            if (names)
                unit->addFileName(directory, 0, 0, path ? path : "", compilationDirectory);
        }
    }
    if (!r.ok() || !r.seek(size_t(std::min<uint64_t>(programStart, r.size() + 1)))) {
        diagnostic("line program", start, QStringLiteral("header runs past the program; unit without lines"));
        return false;
    }

    std::vector<Row> rows;
    uint32_t low = 0xFFFFFFFFu, high = 0;
    uint32_t address = 0;
    unsigned fileIndex = 1;
    int lineNumber = 1;
    uint32_t setAddress = 0;
    bool haveRow = false;
    uint32_t lastAddress = 0;
    bool broken = false;
    bool atZero = true; // the sequence's first row is at 0 (no DW_LNE_set_address counts as 0)
    uint32_t sequenceStart = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sequences; // [start, end) of those not at 0
    bool isStatement = defaultIsStatement;
    bool prologueEnd = false;
    unsigned discriminator = 0;
    auto newSequence = [&] {
        isStatement = defaultIsStatement;
        prologueEnd = false;
        discriminator = 0;
        address = 0;
        fileIndex = 1;
        lineNumber = 1;
        setAddress = 0;
        haveRow = false;
        atZero = true;
    };
    auto advance = [&](uint64_t by) {
        const uint64_t next = uint64_t(address) + by;
        if (next > 0xFFFFFFFFull)
            broken = true;
        address = uint32_t(next);
    };
    auto emitRow = [&] {
        if (haveRow && address < lastAddress) {
            broken = true;
            return;
        }
        if (!haveRow) {
            atZero = address == 0;
            sequenceStart = address;
        }
        haveRow = true;
        lastAddress = address;
        if (raw) {
            if (!atZero || zeroIsCode)
                raw->push_back({address, lineNumber, fileIndex, discriminator, isStatement, prologueEnd, false});
            prologueEnd = false;
            discriminator = 0;
            return;
        }
        if (atZero) {
            if (zeroIsCode)
                rows.push_back({fileIndex, lineNumber, address, true, isStatement});
        } else if (arangesFromSection) {
            const DwarfArange *a = aranges.find(address);
            if (a && a->unitOffset == unit->offset)
                rows.push_back({fileIndex, lineNumber, address, false, isStatement});
        } else {
            rows.push_back({fileIndex, lineNumber, address, false, isStatement});
            low = std::min(low, address);
            high = std::max(high, address);
        }
    };
    while (!r.atEnd() && r.ok() && !broken) {
        const unsigned opcode = r.u8();
        if (opcode >= opcodeBase) {
            const unsigned adjusted = opcode - opcodeBase;
            lineNumber += lineBase + int(adjusted % lineRange);
            advance(uint64_t(adjusted / lineRange) * minimumInstructionLength);
            emitRow();
            continue;
        }
        switch (opcode) {
        case 0: {
            const uint64_t len = r.uleb128();
            const size_t body = r.offset();
            if (len == 0 || len > r.remaining()) {
                r.fail();
                break;
            }
            const unsigned sub = r.u8();
            if (sub == DW_LNE_end_sequence) {
                if (raw && haveRow && (!atZero || zeroIsCode))
                    raw->push_back({address, 0, fileIndex, 0, true, false, true});
                if (haveRow && !atZero)
                    sequences.emplace_back(sequenceStart, address);
                newSequence();
                lastAddress = 0;
            } else if (sub == DW_LNE_set_address) {
                const uint64_t operand = r.number(int(std::min<uint64_t>(len - 1, 8)));
                // A jump back to 0 inside a sequence is a discarded section's code (an
                // assembler's sequence over several sections): the rest is a sequence at 0.
                if (haveRow && operand == 0) {
                    if (!atZero)
                        sequences.emplace_back(sequenceStart, address);
                    haveRow = false;
                } else if (haveRow && uint32_t(operand) < lastAddress)
                    broken = true;
                address = uint32_t(operand);
                setAddress = address;
            } else if (sub == DW_LNE_set_discriminator) {
                discriminator = unsigned(r.uleb128());
            } else if (sub == DW_LNE_define_file) {
                const char *name = r.cstring();
                const unsigned dir = unsigned(r.uleb128());
                const unsigned time = unsigned(r.uleb128());
                const unsigned size = unsigned(r.uleb128());
                if (name && names)
                    unit->addFileName(dir, time, size, name, compilationDirectory);
            }
            // Whatever the sub-opcode read, the operation ends where its length says.
            r.seek(body + size_t(len));
            break;
        }
        case DW_LNS_copy: emitRow(); break;
        case DW_LNS_advance_pc: advance(r.uleb128() * minimumInstructionLength); break;
        case DW_LNS_advance_line: lineNumber += int(r.sleb128()); break;
        case DW_LNS_set_file: fileIndex = unsigned(r.uleb128()); break;
        case DW_LNS_set_column: r.uleb128(); break;
        case DW_LNS_negate_stmt: isStatement = !isStatement; break;
        case DW_LNS_set_basic_block: break;
        case DW_LNS_set_prologue_end: prologueEnd = true; break;
        case DW_LNS_const_add_pc: advance(uint64_t((255 - opcodeBase) / lineRange) * minimumInstructionLength); break;
        case DW_LNS_fixed_advance_pc: advance(r.u16()); break;
        default:
            for (unsigned i = 0; i < standardLengths[opcode - 1] && r.ok(); ++i)
                r.uleb128();
            break;
        }
    }
    if (!r.ok()) {
        diagnostic("line program", start + r.errorOffset(),
                   QStringLiteral("runs past its end; unit at 0x%1 without lines").arg(unit->offset, 0, 16));
        return false;
    }
    if (broken) {
        diagnostic("line program", start, QStringLiteral("address goes backwards; unit at 0x%1 without lines")
                                              .arg(unit->offset, 0, 16));
        return false;
    }
    if (raw)
        return true;

    // One file record per file index, made on first use.
    std::vector<SourceFileInfo *> byIndex(unit->fileNames.size() + 2, nullptr);
    std::vector<bool> known(byIndex.size(), false);
    for (const Row &row : rows) {
        if (row.file >= byIndex.size())
            continue;
        if (!known[row.file]) {
            known[row.file] = true;
            const Path p = unit->fileName(int(row.file));
            byIndex[row.file] = p.isEmpty() ? nullptr : sourceAddressMap.fileInfo(p);
        }
        SourceFileInfo *f = byIndex[row.file];
        if (f && row.atZero)
            m_zeroRows.push_back({f, row.line, row.address, row.statement});
        else if (f)
            sourceAddressMap.add(f, row.line, (unsigned long)(row.address) + loadOffset, row.statement);
    }
    // Addresses whose rows all have is_stmt clear (rows of one address are adjacent).
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        bool statement = false;
        for (; j < rows.size() && rows[j].address == rows[i].address; ++j)
            statement = statement || rows[j].statement;
        if (!statement && !rows[i].atZero)
            m_nonStatements.push_back(rows[i].address + loadOffset);
        i = j;
    }
    m_sequenceRanges.insert(m_sequenceRanges.end(), sequences.begin(), sequences.end());

    if (!arangesFromSection)
        addGeneratedAranges(unit, !rows.empty(), low, high);
    return true;
}

bool DwarfFile::isStatement(unsigned int address) const
{
    return !std::binary_search(m_nonStatements.begin(), m_nonStatements.end(), uint32_t(address));
}

void DwarfFile::addZeroRows()
{
    std::sort(m_nonStatements.begin(), m_nonStatements.end());
    m_nonStatements.erase(std::unique(m_nonStatements.begin(), m_nonStatements.end()), m_nonStatements.end());
    std::sort(m_sequenceRanges.begin(), m_sequenceRanges.end());
    // The furthest end up to each range, so that one binary search answers "covered".
    std::vector<uint32_t> reach(m_sequenceRanges.size());
    uint32_t furthest = 0;
    for (size_t i = 0; i < m_sequenceRanges.size(); ++i)
        reach[i] = furthest = std::max(furthest, m_sequenceRanges[i].second);
    for (const ZeroRow &row : m_zeroRows) {
        auto p = std::upper_bound(m_sequenceRanges.begin(), m_sequenceRanges.end(),
                                  std::make_pair(row.address, 0xFFFFFFFFu));
        if (p != m_sequenceRanges.begin() && reach[size_t(p - m_sequenceRanges.begin()) - 1] > row.address)
            continue;
        sourceAddressMap.add(row.file, row.line, (unsigned long)(row.address) + loadOffset, row.statement);
    }
    m_zeroRows.clear();
    m_sequenceRanges.clear();
}
