// The debugger's disassembly listing: target memory decoded as ARM or Thumb code, interleaved
// with the source lines that produced it and the labels of the program's symbols, and the
// tables that map listing lines to addresses and back. One record per listed range is cached
// until clearDisassemblyText.
#include "debugger/arm/ARMDebugger.h"

#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDump.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "expr/Endian.h"
#include "expr/FileMappings.h"
#include "expr/loadfile/AddressRanges.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace {

// A listing of a whole address space would need gigabytes: one range reads at most this much.
constexpr unsigned kMaximumListingBytes = 1u << 20;
constexpr int kHeaderWidth = 60;

// A symbol whose index gives no section counts as not executable, so such symbols get no label in
// the listing.
bool isExecutable(const ElfFile *elf, const ElfSymbol *symbol)
{
    const ElfSection *section = elf->getSection(int(symbol->entry->st_shndx));
    return section && (section->header->sh_flags & Elf::SHF_EXECINSTR);
}

// 0 ARM code, 1 Thumb code, 2 anything else (ARMElfSymbol's kinds).
int codeKind(const ElfFile *elf, const ElfSymbol *symbol)
{
    // makeARMSymbols guards the cast: without it the symbols are not known to be ARMElfSymbol
    // objects, and they count as neither ARM nor Thumb.
    return elf->makeARMSymbols ? static_cast<const ARMElfSymbol *>(symbol)->kind : int(ARMElfSymbol::Other);
}

bool isCode(const ElfFile *elf, const ElfSymbol *symbol)
{
    const int kind = codeKind(elf, symbol);
    return kind == ARMElfSymbol::ARMCode || kind == ARMElfSymbol::ThumbCode;
}

} // namespace

// One cached listing. The key is the range asked for, with an inclusive end, plus the instruction
// set (1 ARM, 2 Thumb). The mappings hold 1-based line numbers of text, so the two must come from
// the same run of disassemble.
struct ARMDebugger::DisassemblyInfo {
    unsigned start = 0;
    unsigned end = 0;
    int instructionSet = 1;
    FileMappings mappings;
    QStringList text;
};

// The instruction disassembler of the listing: names the addresses it prints after the
// covering code symbol.
class ARMDebugger::MyARMInstructionSetDisassembler final : public ARMInstructionSetDisassembler
{
public:
    // The architecture is kept so that disassembleOne can tell when this object no longer fits the
    // debugger's choice and must be replaced.
    explicit MyARMInstructionSetDisassembler(ARM::ARMInstructionSetArchitecture architecture)
        : ARMInstructionSetDisassembler(architecture, ARM::unknownCoreType), architecture(architecture)
    {
    }

    // Prints what the base class prints, then the first executable symbol found for the address.
    // For an address of 0x8010 and a symbol main at 0x8000, the offset 0x10 follows the name after
    // a plus sign; at the symbol's own address the name stands alone.
    void addLabelAddress() override
    {
        ARMInstructionSetDisassembler::addLabelAddress();
        if (!showLabels || !file || !file->elfFile)
            return;
        std::vector<ElfSymbol *> symbols;
        file->elfFile->findSymbols(m_labelAddress, symbols);
        for (const ElfSymbol *symbol : symbols) {
            // With a section set, names from other sections are passed over, since the same
            // address may then belong to a symbol elsewhere in the file.
            if (!isExecutable(file->elfFile, symbol)
                || (section && file->elfFile->getSection(int(symbol->entry->st_shndx)) != section))
                continue;
            add(" <");
            add(symbol->name.toLatin1().constData());
            if (m_labelAddress != symbol->value()) {
                add('+');
                addHexString(m_labelAddress - symbol->value(), 1, true);
            }
            add('>');
            return;
        }
    }

    const ARM::ARMInstructionSetArchitecture architecture;
    // Set by disassemble before it decodes a range, and not owned here. A null file prints
    // addresses without names; a null section accepts symbols of any executable section.
    ElfDwarfFile *file = nullptr;
    ElfSection *section = nullptr;
    bool showLabels = false;
};

QStringList ARMDebugger::getDisassemblyModes()
{
    return {QStringLiteral("ARM"), QStringLiteral("Thumb")};
}

// Any name but "ARM" selects Thumb. The cache can stay as it is, because lookups compare the mode
// as well as the range.
void ARMDebugger::setDisassemblyMode(const QString &name)
{
    m_disassemblyMode = name == QLatin1String("ARM") ? 1 : 2;
}

QString ARMDebugger::getDisassemblyMode()
{
    return m_disassemblyMode == 1 ? QStringLiteral("ARM") : QStringLiteral("Thumb");
}

Endian::EndianType ARMDebugger::getInstructionEndianType()
{
    ARMTargetInterface *target = armTarget();
    return target ? target->endian() : Endian::Little;
}

// Moves one bound of the current window. The new range matches no record of the old one, so the
// next getDisassemblyText reads and lists the whole wider range again, not just the added part.
unsigned ARMDebugger::moreDisassemblyText(bool before)
{
    if (before) {
        m_disassemblyStart = addressSubtract(m_disassemblyStart, unsigned(callbacks()->debuggerGetNumDisassemblyBytesBefore()));
        return m_disassemblyStart;
    }
    m_disassemblyEnd = addressAdd(m_disassemblyEnd, unsigned(callbacks()->debuggerGetNumDisassemblyBytesAfter()));
    return m_disassemblyEnd;
}

// Records hold text decoded from target memory at one moment, so a change of memory or of a
// display option shows up only after this call. It also ends the life of the raw pointers that
// findDisassembly returned.
void ARMDebugger::clearDisassemblyText()
{
    m_disassemblyCache.clear();
}

// Both ends are inclusive. Where records overlap, the oldest wins, since new ones are appended. A
// record whose range wraps past the top of memory matches no address here.
ARMDebugger::DisassemblyInfo *ARMDebugger::findDisassembly(unsigned address, int instructionSet)
{
    for (const auto &record : m_disassemblyCache)
        if (record->start <= address && address <= record->end && record->instructionSet == instructionSet)
            return record.get();
    return nullptr;
}

// Needs the exact range: a record that merely contains the one asked for would have different line
// numbers.
ARMDebugger::DisassemblyInfo *ARMDebugger::findDisassembly(unsigned start, unsigned end, int instructionSet)
{
    for (const auto &record : m_disassemblyCache)
        if (record->start == start && record->end == end && record->instructionSet == instructionSet)
            return record.get();
    return nullptr;
}

// Chooses the window that getDisassemblyText lists next; it reads no memory itself. A record that
// already covers the address is reused whole, so moving about inside it changes no line numbers.
// Otherwise, 0x100 bytes before and 0x200 after 0x8000 give 0x7F00 to 0x81FF, clipped to the
// target's address range around the address.
void ARMDebugger::locateDisassembly(unsigned address)
{
    if (DisassemblyInfo *record = findDisassembly(address, m_disassemblyMode)) {
        m_disassemblyStart = record->start;
        m_disassemblyEnd = record->end;
        m_disassemblyLocated = address;
        return;
    }
    // An address in none of the target's ranges is clipped to the whole address space.
    unsigned low = 0, high = 0xFFFFFFFF;
    if (ARMTargetInterface *target = armTarget())
        if (AddressRanges *ranges = target->addressRanges())
            if (const AddressRange *range = ranges->find(address)) {
                low = range->start();
                high = range->end();
            }
    const unsigned before = unsigned(callbacks()->debuggerGetNumDisassemblyBytesBefore());
    const unsigned after = unsigned(callbacks()->debuggerGetNumDisassemblyBytesAfter());
    unsigned start = address;
    if (before) {
        // The comparison keeps the subtraction from wrapping below zero.
        start = before < address ? address - before : 0;
        if (start < low)
            start = low;
    }
    unsigned end = address;
    if (after) {
        end = address + after - 1;
        // An end below the start means that the addition wrapped: 0xFFFFFF00 with 0x200 bytes
        // after gives 0xFF, and the window then stops at the range's end.
        if (end < start)
            end = high;
        else if (end > high)
            end = high;
    }
    m_disassemblyStart = start;
    m_disassemblyEnd = end;
    m_disassemblyLocated = address;
}

// Lists the window set by locateDisassembly and moreDisassemblyText, from the cache if possible.
// Without a target the result is 200 empty lines, which are not cached. The record is appended
// last, so a memory read that throws leaves both the cache and the caller's lines as they were.
void ARMDebugger::getDisassemblyText(QStringList &lines)
{
    ARMTargetInterface *target = armTarget();
    if (!target) {
        lines.clear();
        for (int i = 0; i < 200; ++i)
            lines << QString();
        return;
    }
    if (DisassemblyInfo *record = findDisassembly(m_disassemblyStart, m_disassemblyEnd, m_disassemblyMode)) {
        lines = record->text;
        return;
    }
    // The record keeps the range asked for; a range wider than the limit lists its first part.
    const unsigned span = m_disassemblyEnd - m_disassemblyStart;
    // The test is on span, not on span + 1, which would overflow to zero for the full address
    // space. At least four bytes are read, enough for one instruction at a single address.
    const unsigned length = span >= kMaximumListingBytes ? kMaximumListingBytes : qMax(span + 1, 4u);
    // The last instruction of the range may reach up to three bytes past its end: those are
    // read too (zeros at the top of the address space).
    std::vector<unsigned char> bytes(size_t(length) + 3, 0);
    // The extra three bytes are asked for only if they exist: a last byte at 0xFFFFFFFC still
    // allows them, one at 0xFFFFFFFD does not, nor does a range that wraps.
    const unsigned tail = m_disassemblyStart + length - 1 <= 0xFFFFFFFCu && m_disassemblyStart + length - 1 >= m_disassemblyStart ? 3 : 0;
    target->uploadBytes(m_disassemblyStart, length + tail, bytes.data());
    const bool showSource = callbacks()->debuggerDisassemblyShowSource();
    const bool showAddresses = callbacks()->debuggerDisassemblyShowAddresses();
    const bool showLabels = callbacks()->debuggerDisassemblyShowLabels();
    auto record = std::make_shared<DisassemblyInfo>();
    record->start = m_disassemblyStart;
    record->end = m_disassemblyEnd;
    record->instructionSet = m_disassemblyMode;
    lines.clear();
    // For a range under the limit this is the end asked for, even if length was raised to four, so
    // a one-address range lists one instruction.
    const unsigned last = span >= kMaximumListingBytes ? m_disassemblyStart + length - 1 : m_disassemblyEnd;
    // Symbols and source come from the file at the located address, not at the window's start,
    // which may lie outside that file.
    disassemble(getElfDwarfFile(m_disassemblyLocated), nullptr, m_disassemblyStart, last, bytes.data(),
                m_disassemblyMode, target->endian(), QStringLiteral("disassembly"), lines, &record->mappings,
                showLabels, showAddresses, showSource);
    record->mappings.create();
    record->text = lines;
    m_disassemblyCache.append(record);
}

// Returns a 1-based line, or -1. An address outside the cached listings moves the window but lists
// nothing, so the answer stays -1 until getDisassemblyText has run for the new window.
int ARMDebugger::getDisassemblyLineNumber(unsigned address)
{
    DisassemblyInfo *record = findDisassembly(address, m_disassemblyMode);
    if (!record) {
        locateDisassembly(address);
        record = findDisassembly(address, m_disassemblyMode);
    }
    unsigned line = 0;
    if (!record || !record->mappings.PCToLineNumber(address, line))
        return -1;
    return int(line);
}

// Looks in the current window's record alone and gives 0xFFFFFFFF if that is not listed yet or has
// no address for the line. Source and label lines are not entered in the mappings.
unsigned ARMDebugger::getDisassemblyLineAddress(unsigned line)
{
    DisassemblyInfo *record = findDisassembly(m_disassemblyStart, m_disassemblyEnd, m_disassemblyMode);
    unsigned address = 0, length = 0;
    if (!record || !record->mappings.lineNumberToPC(line, address, length))
        return 0xFFFFFFFF;
    return address;
}

// Gives the first executable symbol for the address and its start, from which a caller can work
// out the offset. On false, name and value are left untouched.
bool ARMDebugger::getAssemblyLocation(ElfDwarfFile *file, unsigned address, QString &name, unsigned &value)
{
    if (!file || !file->elfFile)
        return false;
    std::vector<ElfSymbol *> symbols;
    file->elfFile->findSymbols(address, symbols);
    for (const ElfSymbol *symbol : symbols) {
        if (isExecutable(file->elfFile, symbol)) {
            name = symbol->name;
            value = symbol->value();
            return true;
        }
    }
    return false;
}

// One Thumb symbol at the address is enough for 2; other symbols, even if none of them is code,
// give 1. The user's mode decides only where no file or symbol is found.
int ARMDebugger::instructionSet(unsigned address)
{
    ElfDwarfFile *file = getElfDwarfFile(address);
    if (!file || !file->elfFile)
        return m_disassemblyMode;
    std::vector<ElfSymbol *> symbols;
    file->elfFile->findSymbols(address, symbols);
    if (symbols.empty())
        return m_disassemblyMode;
    for (const ElfSymbol *symbol : symbols)
        if (codeKind(file->elfFile, symbol) == ARMElfSymbol::ThumbCode)
            return 2;
    return 1;
}

// Reads the program's file, not target memory, so it works without a target and does not see what
// was changed there. For Thumb it gives a single halfword, the first one of a 32-bit instruction.
bool ARMDebugger::getInstruction(unsigned address, bool thumb, unsigned &instruction)
{
    ElfDwarfFile *file = getElfDwarfFile(address);
    if (!file || !file->elfFile || !file->elfFile->findProgram(address))
        return false;
    unsigned char bytes[4] = {0, 0, 0, 0};
    // A nonzero result is taken as a failed read.
    if (!file->elfFile->getDataEx(address, thumb ? 2 : 4, false, bytes, 0))
        return false;
    const Endian::EndianType order = file->elfFile->endian();
    instruction = thumb ? Endian::unpackUINT16(bytes, 0, order) : Endian::unpackUINT32(bytes, 0, order);
    return true;
}

// Returns the code column and the instruction text. Four bytes must be readable even for Thumb, as
// the first halfword may ask for a second. is32 is written for Thumb only, so callers set it to
// false beforehand.
QString ARMDebugger::disassembleOne(unsigned address, const unsigned char *bytes, int instructionSet,
                                    Endian::EndianType order, bool &is32)
{
    const ARM::ARMInstructionSetArchitecture architecture =
        m_architecture ? m_architecture : ARMRegisters::m_ARMnotCM3 ? ARM::v5TE : ARM::v7M;
    if (!m_disassembler || m_disassembler->architecture != architecture)
        m_disassembler = std::make_shared<MyARMInstructionSetDisassembler>(architecture);
    MyARMInstructionSetDisassembler &dis = *m_disassembler;
    // Looked up at each instruction, so a changed setting applies to the next one decoded; cached
    // listings keep the old style.
    if (PropertyValue *setting = EnvironmentSettings::findProperty(QStringLiteral("ARM/Debug/UAL Disassemble")))
        dis.m_ual = setting->toBool();
    char text[ARMInstructionSetDisassembler::kLineSize] = {};
    QString code;
    if (instructionSet == 1) {
        bool more = false;
        const unsigned word = Endian::unpackUINT32(bytes, 0, order);
        dis.disassemble(true, address, word, text, more);
        code = QString::asprintf("%08X    ", word);
    } else {
        const unsigned first = Endian::unpackUINT16(bytes, 0, order);
        // A 32-bit Thumb instruction takes two calls, with state kept between them. Clearing it
        // makes this halfword the start of an instruction, whatever was decoded before.
        dis.m_thumb32Pending = false;
        is32 = false;
        dis.disassemble(false, address, first, text, is32);
        if (is32) {
            const unsigned second = Endian::unpackUINT16(bytes, 2, order);
            bool more = false;
            dis.disassemble(false, address + 2, second, text, more);
            const unsigned both = order == Endian::Big ? second << 16 | first : first << 16 | second;
            code = QString::asprintf("%08X    ", both);
        } else {
            // Four digits and eight spaces fill the same 12 columns as eight digits and four
            // spaces, so the instruction texts line up.
            code = QString::asprintf("%04X        ", first);
        }
    }
    return code + QString::fromLatin1(text);
}

// Appends the listing of start to end, inclusive, to lines and records the addresses in mappings
// if given. The bytes must reach three past the end, because an instruction that begins in the
// range is decoded whole. The instruction set passed in holds until a symbol or mapping symbol
// changes it.
void ARMDebugger::disassemble(ElfDwarfFile *file, ElfSection *section, unsigned start, unsigned end,
                              const unsigned char *bytes, int instructionSet, Endian::EndianType order,
                              const QString &sourcePath, QStringList &lines, FileMappings *mappings,
                              bool showLabels, bool showAddresses, bool showSource)
{
    if (!bytes)
        return;
    // A range that wraps is listed in two parts: 0xFFFFFF00 to 0xFF first takes 0x100 bytes up to
    // the top of memory, then goes on from address 0 with bytes moved on by that amount.
    if (end < start) {
        disassemble(file, section, start, 0xFFFFFFFF, bytes, instructionSet, order, sourcePath, lines, mappings,
                    showLabels, showAddresses, showSource);
        bytes += 0x100000000ull - start;
        start = 0;
    }
    if (!m_disassembler) {
        // Makes the disassembler for the current architecture.
        const unsigned char nothing[4] = {0, 0, 0, 0};
        bool unused = false;
        disassembleOne(start, nothing, 1, order, unused);
    }
    // addLabelAddress reads these while instructions are decoded, so they must be set before the
    // loop.
    m_disassembler->file = file;
    m_disassembler->section = section;
    m_disassembler->showLabels = showLabels;
    ElfFile *elf = file ? file->elfFile : nullptr;
    DwarfFile *dwarf = file ? file->dwarfFile : nullptr;
    // Mapping symbols mark ARM and Thumb code also inside a symbol (a linker's veneer).
    const std::map<unsigned, bool> mapping = elf ? ElfDump::codeMappings(*elf, section) : std::map<unsigned, bool>();
    // Literal pools and other data inside code ($d) are listed as data, as objdump lists them.
    const std::map<unsigned, bool> data = elf ? ElfDump::dataMappings(*elf, section) : std::map<unsigned, bool>();
    bool inData = false;
    // The last mapping symbol at or before the start decides whether the listing begins in data:
    // with data marked at 0x8040, a start of 0x8048 does. With no mark before it, code is assumed.
    if (auto d = data.upper_bound(start); d != data.begin())
        inData = std::prev(d)->second;
    // The first source line not shown yet; it starts again at 1 when the source file changes.
    int next = 1;
    Path lastSource;
    bool haveSource = false;
    // Counted in 64 bits, since the whole address space is 2^32 bytes. It may end below zero: a
    // 4-byte instruction with two bytes left gives -2. The loop tests this count because the
    // address itself can wrap to 0.
    qint64 remaining = qint64(end) - qint64(start) + 1;
    unsigned a = start;
    while (remaining > 0) {
        bool sourceAppended = false;
        // Source: a group for each row that begins exactly here.
        if (showSource && dwarf) {
            QString function, type;
            Path source;
            int line = 0;
            unsigned low = 0, high = 0;
            if (dwarf->mapAddress(a, function, type, source, line, low, high) && low == a && line > 0) {
                if (!haveSource || source != lastSource) {
                    lastSource = source;
                    haveSource = true;
                    next = 1;
                }
                if (line - next > 4)
                    next = line - 4;
                else if (line < next)
                    next = line; // a line shown before: its header names it again
                {
                    QString header = QStringLiteral("--- ") + source.fileName() + QStringLiteral(" -- ")
                                     + QString::number(next) + QLatin1Char(' ') + QString(50, QLatin1Char('-'));
                    lines << header.left(kHeaderWidth);
                    for (int n = next; n <= line; ++n) {
                        // Indentation and runs of blanks are collapsed, and empty lines are
                        // dropped, so a group may have fewer lines than its numbers suggest.
                        const QString text = callbacks()->getDebugSourceText(source, n).simplified();
                        if (!text.isEmpty())
                            lines << text;
                    }
                    sourceAppended = true;
                    next = line + 1;
                }
            }
        }
        // Labels and the instruction set of the symbols that start here.
        if (elf) {
            std::vector<ElfSymbol *> symbols;
            elf->findSymbols(a, symbols);
            bool setChosen = false;
            for (const ElfSymbol *symbol : symbols) {
                if (symbol->value() != a || !isExecutable(elf, symbol)
                    || (section && elf->getSection(int(symbol->entry->st_shndx)) != section))
                    continue;
                // The first code symbol at the address decides; further names for the same address
                // add labels but do not switch the set again.
                if (!setChosen && isCode(elf, symbol)) {
                    instructionSet = codeKind(elf, symbol) == ARMElfSymbol::ThumbCode ? 2 : 1;
                    setChosen = true;
                    m_disassembler->m_itState = 0; // no function starts inside an IT block
                }
                // Where source lines were just listed, they take the place of the label.
                if (showLabels && !sourceAppended)
                    lines << QLatin1Char('<') + symbol->name + QLatin1Char('>');
            }
        }
        // Comes after the symbols so that a mapping symbol at the same address has the last word
        // on the instruction set.
        if (const auto m = mapping.find(a); m != mapping.end()) {
            instructionSet = m->second ? 1 : 2;
            m_disassembler->m_itState = 0;
        }
        if (const auto d = data.find(a); d != data.end())
            inData = d->second;
        QString text = showAddresses ? QString::asprintf("%08X   ", a) : QString();
        if (inData) {
            // The largest aligned unit of 4, 2 or 1 bytes before the next mapping symbol.
            const auto d = data.upper_bound(a);
            const qint64 room = std::min<qint64>(remaining, d == data.end() ? remaining : qint64(d->first) - a);
            // From 0x8042 with a mapping symbol at 0x8048, this gives a halfword at 0x8042 and
            // then a word at 0x8044.
            const unsigned size = room >= 4 && a % 4 == 0 ? 4 : room >= 2 && a % 2 == 0 ? 2 : 1;
            const uint64_t value = Endian::unpackNumber(bytes, 0, int(size), order);
            // The code column holds the value, as for an instruction of that size.
            const auto v = static_cast<unsigned long long>(value);
            text += QStringLiteral("    ")
                    + (size == 4   ? QString::asprintf("%08llX    .word\t0x%08llx", v, v)
                       : size == 2 ? QString::asprintf("%04llX        .short\t0x%04llx", v, v)
                                   : QString::asprintf("%02llX          .byte\t0x%02llx", v, v));
            lines << text;
            // Taken after the line is appended, so the size of lines is its 1-based number.
            if (mappings)
                mappings->add(int(lines.size()), a, size);
            a += size;
            bytes += size;
            remaining -= size;
            continue;
        }
        bool is32 = false;
        text += QStringLiteral("    ") + disassembleOne(a, bytes, instructionSet, order, is32);
        lines << text;
        unsigned size = 4;
        if (instructionSet == 2) {
            size = 2;
            if (is32) {
                // A code symbol in its second half: the second halfword starts new code.
                const ElfSymbol *inside = elf ? elf->findSymbol(a + 2) : nullptr;
                // With a 32-bit instruction at 0x8000 and a code symbol at 0x8002, the step is 2,
                // so the next pass lists 0x8002 with its own label and instruction set.
                size = (inside && inside->value() == a + 2 && isCode(elf, inside)) || mapping.count(a + 2) ? 2 : 4;
            }
        }
        if (mappings)
            mappings->add(int(lines.size()), a, size);
        a += size;
        bytes += size;
        remaining -= size;
    }
}
