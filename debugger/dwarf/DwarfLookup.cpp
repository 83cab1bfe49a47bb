/*
 * Answers name and address questions over parsed DWARF data: which function, variable, type or
 * list entry belongs to an address or a name. A file-level query takes a loaded address, subtracts
 * loadOffset, picks a unit through the address ranges, and lets that unit search its sorted
 * entries. Location and range lists are decoded in two layouts, the address pairs used before
 * DWARF 5 and the kind-coded entries of DWARF 5, with the unit supplying the base address and the
 * indexed addresses. Section bytes are read through a bounds-checked reader, and its ok() state is
 * tested before a value is relied on. Lookups by name are binary searches, so the name tables must
 * be sorted, in strcmp order, before they are queried.
 */
#include "debugger/dwarf/DwarfLookup.h"

#include "debugger/dwarf/Dwarf.h"
#include "debugger/gcclib.h"
#include "expr/NumberText.h"
#include "foundation/ByteReader.h"

#include <algorithm>
#include <malloc.h>
#include <cstring>

using namespace Dwarf;

namespace {

ByteReader::Order readerOrder(Endian::EndianType order)
{
    return order == Endian::Little ? ByteReader::Little : ByteReader::Big;
}

// Compares a record with a bare key for std::lower_bound. It must order names exactly as
// DwarfPubnames::sort does, or the binary search misses records that are there.
bool nameLess(const DwarfPubname *a, const char *key)
{
    return std::strcmp(a->name, key) < 0;
}

// A list may not hold more entries than its section has bytes; this also ends a walk that a
// base-address entry keeps alive.
constexpr unsigned maxListEntries = 1u << 20;

} // namespace

// ---------------------------------------------------------------------------------------------
// Pubnames

void DwarfPubname::dump(FILE *out) const
{
    std::fprintf(out, "%s cuoffset 0x%x cusize %d offset %d\n", name, unitOffset, int(unitSize), int(entryOffset));
}

// Sets: unit_length (4), version (2), debug_info_offset (4), debug_info_length (4), then
// (entry offset (4), zero-terminated name) tuples up to an entry offset of 0.
void DwarfPubnames::setSource(const unsigned char *data, int size, Endian::EndianType order, const QString &file)
{
    // A negative size is read as an empty section instead of turning into a huge unsigned one.
    ByteReader r(data, size_t(std::max(size, 0)), readerOrder(order));
    while (!r.atEnd()) {
        const size_t start = r.offset();
        const uint32_t length = r.u32();
        // 0xFFFFFFFF is the escape that announces 64-bit DWARF, which is not read here. Without a
        // usable length the start of the next set is unknown, so the whole walk ends rather than
        // this set alone.
        if (!r.ok() || length == 0xFFFFFFFFu || !r.contains(start + 4, length)) {
            DwarfFile::diagnostic(file, ".debug_pubnames set", start,
                                  QStringLiteral("length past the end of the section; the rest is not read"));
            break;
        }
        // The set gets a reader of its own, and the outer one moves on before any tuple is read,
        // so a malformed set cannot disturb the next. With start 0 and length 0x20 the set covers
        // bytes 0 to 35, its length field included, and the next one starts at 36.
        ByteReader t = r.sub(start, 4 + uint64_t(length));
        r.seek(start + 4 + length);
        // Steps over the length already read, then over the version, which is not checked.
        t.seek(4);
        t.u16();
        const uint32_t unitOffset = t.u32();
        const uint32_t unitSize = t.u32();
        while (t.ok() && !t.atEnd()) {
            const uint32_t entry = t.u32();
            if (!t.ok() || entry == 0)
                break;
            const char *name = t.cstring();
            if (name)
                add(name, unitOffset, unitSize, entry);
        }
        if (!t.ok())
            DwarfFile::diagnostic(file, ".debug_pubnames set", start, QStringLiteral("name runs past the end of its set"));
    }
    // Sorted once after the last set, also when the walk broke off early, so that the names read
    // up to then can be found.
    sort();
}

// Leaves m_sorted unsorted: sort() has to run after the last add and before find or equalRange.
// m_sorted points into m_records, so that container must keep its elements in place as it grows.
// The name is held as a pointer, and its bytes must outlive the record.
void DwarfPubnames::add(const char *name, unsigned int unitOffset, unsigned int unitSize, unsigned int entryOffset)
{
    m_records.push_back({name ? name : "", unitOffset, unitSize, entryOffset});
    m_sorted.push_back(&m_records.back());
}

// The sort is stable, so records of the same name stay in the order they had, and find returns the
// first of them.
void DwarfPubnames::sort()
{
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const DwarfPubname *a, const DwarfPubname *b) { return std::strcmp(a->name, b->name) < 0; });
}

// The half-open run of records with this name. For an unknown name both ends are the same
// iterator, which is what find tests.
std::pair<std::vector<DwarfPubname *>::const_iterator, std::vector<DwarfPubname *>::const_iterator>
DwarfPubnames::equalRange(const char *name) const
{
    auto first = std::lower_bound(m_sorted.begin(), m_sorted.end(), name, nameLess);
    auto last = first;
    while (last != m_sorted.end() && std::strcmp((*last)->name, name) == 0)
        ++last;
    return {first, last};
}

DwarfPubname *DwarfPubnames::find(const char *name)
{
    const auto [first, last] = equalRange(name);
    return first != last ? *first : nullptr;
}

void DwarfPubnames::dump(FILE *out) const
{
    for (const DwarfPubname *p : m_sorted)
        p->dump(out);
}

// ---------------------------------------------------------------------------------------------
// Location and range lists

void DwarfLocationList::setSource(const unsigned char *data, int size, Endian::EndianType order)
{
    // Keeps the pointer without copying, so the section data must stay alive as long as lookups
    // are made. Null data gets size 0 whatever size was passed.
    m_data = data;
    m_size = data ? unsigned(std::max(size, 0)) : 0;
    m_order = order;
}

// Finds the expression covering an address in a list of the layout used before DWARF 5. `address`
// is relative to the same base as the entries, the caller's unitBase. `length` is written only on
// success; null means that the list ended, was cut short or has no entry for the address.
const unsigned char *DwarfLocationList::find(unsigned int offset, unsigned int address, unsigned int &length,
                                             unsigned int unitBase) const
{
    ByteReader r(m_data, m_size, readerOrder(m_order));
    if (!r.seek(offset))
        return nullptr;
    // Entries are on `adjust` + the caller's base.
    uint32_t adjust = 0;
    for (unsigned n = 0; n < maxListEntries; ++n) {
        const uint32_t begin = r.u32();
        const uint32_t end = r.u32();
        if (!r.ok() || (begin == 0 && end == 0))
            return nullptr;
        // A base-address entry: its second word is the new absolute base, kept as the distance
        // from unitBase. With unitBase 0x1000 and a new base 0x3000, adjust is 0x2000, so address
        // 0x2010 is compared as 0x10. A base below unitBase works too, because the unsigned wrap
        // here is undone by the subtraction further down.
        if (begin == 0xFFFFFFFFu) {
            adjust = end - unitBase;
            continue;
        }
        // Size and expression are read even when the entry does not match, since that is what
        // brings the reader to the next entry.
        const uint16_t size = r.u16();
        const unsigned char *expression = r.bytes(size);
        if (!r.ok())
            return nullptr;
        // An address below the adjusted base wraps to a very large number and so normally falls
        // outside the entry's bounds.
        const uint32_t a = address - adjust;
        if (begin <= a && a < end) {
            length = size;
            return expression;
        }
    }
    return nullptr;
}

namespace {

// DW_LLE_ and DW_RLE_ kinds share their numbers up to 4; from 5 the location kinds have
// DW_LLE_default_location, which moves the rest up by one.
enum ListKind { End, BaseX, StartXEndX, StartXLength, OffsetPair, Default, Base, StartEnd, StartLength, ViewPair, Unknown };

// Turns a kind byte into the common ListKind. The same byte can mean different things: 6 is Base
// in a location list but StartEnd in a range list. Codes beyond the tables become Unknown, which
// ends the walk because the size of such an entry cannot be told.
ListKind listKind(unsigned code, bool locations)
{
    static const ListKind loc[] = {End, BaseX, StartXEndX, StartXLength, OffsetPair, Default, Base, StartEnd, StartLength, ViewPair};
    static const ListKind rng[] = {End, BaseX, StartXEndX, StartXLength, OffsetPair, Base, StartEnd, StartLength};
    if (locations)
        return code < std::size(loc) ? loc[code] : Unknown;
    return code < std::size(rng) ? rng[code] : Unknown;
}

// Walks a DWARF 5 list from `offset`; `visit` (begin, end, expression, length) returns true to
// stop. Addresses are link-time ones.
template<typename Visit>
void walkList5(const unsigned char *data, unsigned size, Endian::EndianType order, unsigned offset, bool locations,
               DwarfCompilationUnit *unit, Visit visit)
{
    ByteReader r(data, size, readerOrder(order));
    if (!r.seek(offset))
        return;
    // Offset pairs count from the unit's base address until a BaseX or Base entry replaces it.
    unsigned base = unit ? unit->baseAddress() : 0;
    // An index that the unit cannot resolve, or a missing unit, gives address 0.
    auto indexed = [unit](uint64_t index) {
        unsigned a = 0;
        if (unit)
            unit->indexedAddress(index, a);
        return a;
    };
    for (unsigned n = 0; n < maxListEntries && r.ok(); ++n) {
        const ListKind kind = listKind(r.u8(), locations);
        // The kind came from a read that may have failed at the end of the section, so it must not
        // be acted on before this test.
        if (!r.ok())
            return;
        // The bounds are 64 bits wide so that a start plus a length, or an end of 0x100000000,
        // does not wrap to a small number. `bounded` stays true only for entries that describe a
        // range; the others just change the base or are skipped.
        uint64_t begin = 0, end = 0;
        bool bounded = true;
        switch (kind) {
        case End: return;
        case BaseX: base = indexed(r.uleb128()); bounded = false; break;
        case Base: base = r.u32(); bounded = false; break;
        // View numbers are not used, but both must be consumed to reach the next entry.
        case ViewPair: r.uleb128(); r.uleb128(); bounded = false; break;
        // Start and end are read in separate statements because their order in the section
        // matters, and the operands of a single expression could be evaluated in either order.
        case StartXEndX: begin = indexed(r.uleb128()); end = indexed(r.uleb128()); break;
        case StartXLength: begin = indexed(r.uleb128()); end = begin + r.uleb128(); break;
        case OffsetPair: begin = base + r.uleb128(); end = base + r.uleb128(); break;
        case StartEnd: begin = r.u32(); end = r.u32(); break;
        case StartLength: begin = r.u32(); end = begin + r.uleb128(); break;
        // The default location covers the whole 32-bit address space, so whichever address is
        // asked for lies inside it.
        case Default: begin = 0; end = 0x100000000ull; break;
        case Unknown: return;
        }
        if (!bounded)
            continue;
        const unsigned char *expression = nullptr;
        unsigned length = 0;
        if (locations) {
            const uint64_t size = r.uleb128();
            // The size is compared as 64 bits before it is narrowed, so an oversized one cannot be
            // cut down to something that fits. Failing the reader makes the next test end the walk
            // before `visit` sees the entry.
            expression = size <= r.remaining() ? r.bytes(size_t(size)) : (r.fail(), nullptr);
            length = unsigned(size);
        }
        if (!r.ok() || visit(begin, end, expression, length))
            return;
    }
}

} // namespace

// The DWARF 5 counterpart of find. Here `address` is a full link-time address, because walkList5
// has already added the bases. The first entry that covers it wins, and `length` is left alone
// when none does.
const unsigned char *DwarfLocationList::findLoclists(unsigned int offset, unsigned int address, unsigned int &length,
                                                     DwarfCompilationUnit *unit) const
{
    const unsigned char *found = nullptr;
    walkList5(m_data, m_size, m_order, offset, true, unit,
              [&](uint64_t begin, uint64_t end, const unsigned char *expression, unsigned size) {
                  if (begin <= address && address < end) {
                      found = expression;
                      length = size;
                      return true;
                  }
                  return false;
              });
    return found;
}

// Prints the section as consecutive lists of the layout used before DWARF 5, without stopping at
// the end of one list.
void DwarfLocationList::dump(FILE *out) const
{
    ByteReader r(m_data, m_size, readerOrder(m_order));
    if (m_data)
        hexdump(m_size, m_data); // the hex dump prints on standard output
    while (r.remaining() >= 8) {
        const size_t at = r.offset();
        const uint32_t begin = r.u32();
        const uint32_t end = r.u32();
        std::fprintf(out, "offset  : 0x%x\n", unsigned(at));
        std::fprintf(out, "address1: 0x%08X\n", begin);
        std::fprintf(out, "address2: 0x%08X\n", end);
        // End-of-list and base-address entries carry no expression, so the next pair follows
        // directly.
        if ((begin == 0 && end == 0) || begin == 0xFFFFFFFFu)
            continue;
        const uint16_t size = r.u16();
        const unsigned char *expression = r.bytes(size);
        if (!r.ok())
            break;
        std::fprintf(out, "length  : %d\n", int(int16_t(size)));
        hexdump(size, expression);
    }
}

// Turns a list index into an offset within the section, through the table of 4-byte offsets at the
// unit's list base. The stored offsets count from that base: with base 12 and index 2 the slot is
// at 20, and a stored 0x30 gives 0x3C. On failure `offset` is not written.
bool dwarfListOffset(DwarfCompilationUnit *unit, const unsigned char *section, unsigned size, int baseAttribute,
                     unsigned index, unsigned &offset)
{
    DwarfDebuggingInformationEntry *cu = unit->firstEntry ? unit->firstEntry : unit->getCuOnly();
    DwarfAttributeValue b;
    // Without the attribute: the table right after a 12-byte header.
    const unsigned listBase = cu && cu->getAttribute(baseAttribute, b, false) ? b.value : 12;
    ByteReader r(section, size, readerOrder(unit->byteOrder));
    // Computed in 64 bits, so a large index is rejected by the bounds test instead of wrapping
    // back into the section.
    const uint64_t at = uint64_t(listBase) + 4 * uint64_t(index);
    if (!r.contains(at, 4))
        return false;
    r.seek(size_t(at));
    offset = listBase + r.u32();
    return true;
}

// Appends the code ranges of an entry, as link-time [low, high) pairs, without clearing `out`.
// True means that the entry has a range or a range list, even if nothing was appended because the
// ranges were empty, dropped or unreadable. addGeneratedAranges relies on that difference to
// decide whether to fall back to line rows.
bool dwarfRanges(DwarfDebuggingInformationEntry *entry, std::vector<std::pair<unsigned, unsigned>> &out)
{
    DwarfCompilationUnit *unit = entry ? entry->unit : nullptr;
    if (!unit)
        return false;
    unsigned low = 0, high = 0;
    DwarfAttributeValue v;
    // Code at 0 is where the linker leaves what it dropped, unless a live function is there.
    auto liveAt = [entry, unit](uint64_t address) {
        // At address 0 a subprogram needs its own liveAtZero check besides the file's zeroIsCode;
        // for other entries, such as the compile unit, zeroIsCode is enough.
        return address != 0
               || (unit->file && unit->file->zeroIsCode
                   && (unsigned(entry->tag) != DW_TAG_subprogram || unit->file->liveAtZero(entry)));
    };
    if (entry->getPcRange(low, high)) {
        if (high > low && liveAt(low))
            out.emplace_back(low, high);
        return true;
    }
    if (!entry->getAttribute(DW_AT_ranges, v, false) || !unit->file)
        return false;
    DwarfFile *file = unit->file;
    const unsigned base = unit->baseAddress();
    if (unit->version >= 5) {
        // With DW_FORM_rnglistx the value is an index that has to go through the offset table; in
        // the other forms it already is the section offset.
        unsigned offset = v.value;
        if (v.form == DW_FORM_rnglistx
            && !dwarfListOffset(unit, file->rnglists.data, file->rnglists.size, DW_AT_rnglists_base, v.value, offset))
            return false;
        walkList5(file->rnglists.data, file->rnglists.size, unit->byteOrder, offset, false, unit,
                  [&](uint64_t begin, uint64_t end, const unsigned char *, unsigned) {
                      if (end > begin && liveAt(begin))
                          out.emplace_back(unsigned(begin), unsigned(end));
                      // False keeps the walk going, since every range is wanted and not just the
                      // first match.
                      return false;
                  });
        return true;
    }
    ByteReader r = file->ranges.reader(unit->byteOrder);
    if (!r.seek(v.value))
        return true;
    unsigned current = base;
    for (unsigned n = 0; n < maxListEntries; ++n) {
        const uint32_t begin = r.u32();
        const uint32_t end = r.u32();
        if (!r.ok() || (begin == 0 && end == 0))
            break;
        // Here the new base replaces the old one outright, as the ranges are returned as full
        // addresses. With base 0x3000 the pair 0x10, 0x20 becomes [0x3010, 0x3020).
        if (begin == 0xFFFFFFFFu) {
            current = end;
            continue;
        }
        // Ranges of code the linker dropped start at 0.
        if (end > begin && liveAt(current + begin))
            out.emplace_back(current + begin, current + end);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Units

unsigned int DwarfCompilationUnit::baseAddress()
{
    DwarfAttributeValue v;
    // getCuOnly reads the entry anew each time: the built tree's entry serves once it exists.
    DwarfDebuggingInformationEntry *cu = firstEntry ? firstEntry : getCuOnly();
    return cu && unsigned(cu->tag) == DW_TAG_compile_unit && cu->getAttribute(DW_AT_low_pc, v, false) ? v.value : 0;
}

// Reads slot `index` of the unit's address table, 4 bytes per address from addrBase. `address` is
// written only on success, so a caller that ignores the result must set it beforehand.
bool DwarfCompilationUnit::indexedAddress(uint64_t index, unsigned int &address) const
{
    if (!file)
        return false;
    ByteReader r = file->addr.reader(byteOrder);
    const uint64_t at = uint64_t(addrBase) + 4 * index;
    if (!r.contains(at, 4))
        return false;
    r.seek(size_t(at));
    address = r.u32();
    return true;
}

// Finds the function of this unit that holds a link-time address; null when none of the candidates
// tried does.
DwarfDebuggingInformationSubprogram *DwarfCompilationUnit::getSubprogram(unsigned int address)
{
    getfirst();
    // Only the first placedSubprograms entries are searched, and they must be in order of low
    // address. The upper bound is the first function starting above the address: with starts
    // 0x100, 0x140 and 0x200, address 0x150 gives the one at 0x200, and the loop steps back to
    // 0x140.
    const auto placedEnd = subprograms.begin() + std::ptrdiff_t(std::min(placedSubprograms, subprograms.size()));
    auto it = std::upper_bound(subprograms.begin(), placedEnd, address,
                               [](unsigned a, DwarfDebuggingInformationSubprogram *s) { return a < s->lowAddress(); });
    // The last function starting at or below the address that holds it (a nested function's
    // code can lie inside its parent's range).
    for (int tries = 0; it != subprograms.begin() && tries < 8; ++tries) {
        --it;
        if ((*it)->containsAddress(address))
            return *it;
    }
    return nullptr;
}

// Matches only the exact start address of a variable; an address inside an array or structure
// finds nothing.
DwarfDebuggingInformationVariable *DwarfCompilationUnit::getVariable(unsigned int address)
{
    getfirst();
    // The sorted copy is made on first use and made again when the number of variables differs. A
    // change that keeps the number the same would not be noticed.
    if (variablesByAddress.size() != variables.size()) {
        variablesByAddress = variables;
        std::stable_sort(variablesByAddress.begin(), variablesByAddress.end(),
                         [](DwarfDebuggingInformationVariable *a, DwarfDebuggingInformationVariable *b) {
                             return a->address() < b->address();
                         });
    }
    auto it = std::lower_bound(variablesByAddress.begin(), variablesByAddress.end(), address,
                               [](DwarfDebuggingInformationVariable *v, unsigned a) { return v->address() < a; });
    return it != variablesByAddress.end() && (*it)->address() == address ? *it : nullptr;
}

namespace {

// Returns the first entry of the given name that `accept` takes. The order of namedEntries, that
// of NamedEntryLess, must agree with strcmp, since the loop stops at the first different name.
template<typename Accept>
DwarfDebuggingInformationEntry *firstNamed(DwarfCompilationUnit *unit, const char *name, Accept accept)
{
    unit->getfirst();
    auto it = std::lower_bound(unit->namedEntries.begin(), unit->namedEntries.end(), name, NamedEntryLess());
    for (; it != unit->namedEntries.end() && std::strcmp((*it)->getName(), name) == 0; ++it)
        if (accept(*it))
            return *it;
    return nullptr;
}

// For flags such as DW_AT_external, which may be present with the value 0; has() asks only for
// presence.
bool hasNonZero(DwarfDebuggingInformationEntry *e, int attribute)
{
    DwarfAttributeValue v;
    return e->getAttribute(attribute, v, false) && v.value != 0;
}

bool has(DwarfDebuggingInformationEntry *e, int attribute)
{
    DwarfAttributeValue v;
    return e->getAttribute(attribute, v, false);
}

} // namespace

DwarfDebuggingInformationEntry *DwarfCompilationUnit::getGlobalType(const char *name)
{
    return firstNamed(this, name, [](DwarfDebuggingInformationEntry *e) {
        switch (unsigned(e->tag)) {
        case DW_TAG_class_type:
        case DW_TAG_structure_type:
        case DW_TAG_typedef:
        case DW_TAG_union_type:
        case DW_TAG_base_type:
        case DW_TAG_enumeration_type:
            return true;
        default:
            return false;
        }
    });
}

// Finds an externally visible definition. A function counts as defined when it has DW_AT_low_pc
// and a variable when it has DW_AT_location, so mere declarations are passed over.
DwarfDebuggingInformationEntry *DwarfCompilationUnit::getGlobalSymbol(const char *name)
{
    return firstNamed(this, name, [](DwarfDebuggingInformationEntry *e) {
        const bool defined = (unsigned(e->tag) == DW_TAG_subprogram && has(e, DW_AT_low_pc))
                             || (unsigned(e->tag) == DW_TAG_variable && has(e, DW_AT_location));
        return defined && hasNonZero(e, DW_AT_external);
    });
}

// Tells apart entities of the same name, such as static functions in several files, by the place
// of their declaration. The file number in DW_AT_decl_file has a meaning only within this unit, so
// it is turned into a path before the comparison.
DwarfDebuggingInformationEntry *DwarfCompilationUnit::getSymbol(const QString &name, const Path &file, unsigned int line)
{
    const QByteArray key = name.toLatin1();
    return firstNamed(this, key.constData(), [&](DwarfDebuggingInformationEntry *e) {
        DwarfAttributeValue l, f;
        return e->getAttribute(DW_AT_decl_line, l, false) && l.value == line
               && e->getAttribute(DW_AT_decl_file, f, false) && fileName(int(f.value)) == file;
    });
}

// ---------------------------------------------------------------------------------------------
// Entries

unsigned int DwarfDebuggingInformationSubprogram::lowAddress()
{
    DwarfAttributeValue v;
    return getAttribute(DW_AT_low_pc, v, false) ? v.value : 0;
}

// The end is exclusive. getPcRange is asked first because DW_AT_high_pc may hold a size counted
// from the low address instead of an address; the raw value serves only when no range can be
// formed.
unsigned int DwarfDebuggingInformationSubprogram::highAddress()
{
    unsigned low = 0, high = 0;
    if (getPcRange(low, high))
        return high;
    DwarfAttributeValue v;
    return getAttribute(DW_AT_high_pc, v, false) ? v.value : 0;
}

bool DwarfDebuggingInformationSubprogram::containsAddress(unsigned int address)
{
    unsigned low = 0, high = 0;
    return getPcRange(low, high) && low <= address && address < high;
}

namespace {
// Finds the structure that a member function belongs to. A definition written outside the
// structure has another parent, so the search goes on through the declaration it names and then
// through its abstract origin. Only a DW_TAG_structure_type parent counts, and the depth limit
// ends circular references.
DwarfDebuggingInformationEntry *structureOf(DwarfDebuggingInformationEntry *e, int depth)
{
    if (!e || depth > 16)
        return nullptr;
    if (e->parent && unsigned(e->parent->tag) == DW_TAG_structure_type)
        return e->parent;
    if (DwarfDebuggingInformationEntry *s = e->getSpecification(); s && s != e)
        if (DwarfDebuggingInformationEntry *t = structureOf(s, depth + 1))
            return t;
    if (DwarfDebuggingInformationEntry *o = e->getAbstractOrigin(); o && o != e)
        if (DwarfDebuggingInformationEntry *t = structureOf(o, depth + 1))
            return t;
    return nullptr;
}
} // namespace

DwarfDebuggingInformationEntry *DwarfDebuggingInformationSubprogram::getStructureType()
{
    return structureOf(this, 0);
}

namespace {
// The scopes a function is declared in, outermost first ("geo::detail"): the namespaces,
// classes, structures and unions around its declaration (the DW_AT_specification or
// DW_AT_abstract_origin it names, else the entry itself), as gdb names the function; empty at
// file scope.
QString scopeOf(DwarfDebuggingInformationEntry *e)
{
    QStringList parts;
    // Each round either moves to the declaration or climbs one scope. For a member defined at file
    // scope whose declaration is in Box inside geo, the rounds go to the declaration, then Box,
    // then geo, and end at the unit, giving "geo::Box". The limit of 64 ends circular references.
    for (int hops = 0; e && hops < 64; ++hops) {
        DwarfDebuggingInformationEntry *declaration = e->getSpecification();
        if (!declaration || declaration == e)
            declaration = e->getAbstractOrigin();
        if (declaration == e)
            declaration = nullptr;
        if (declaration && hops < 63) { // a definition out of its declaration's scope
            e = declaration;
            continue;
        }
        DwarfDebuggingInformationEntry *scope = e->parent;
        if (!scope)
            break;
        const unsigned tag = unsigned(scope->tag);
        // A scope of another kind, such as the unit itself or an enclosing function, ends the
        // climb and adds no name.
        if (tag != DW_TAG_namespace && tag != DW_TAG_structure_type && tag != DW_TAG_class_type
            && tag != DW_TAG_union_type)
            break;
        const QString name = QString::fromLatin1(scope->getName());
        parts.prepend(name.isEmpty() && tag == DW_TAG_namespace ? QStringLiteral("(anonymous namespace)") : name);
        e = scope;
    }
    return parts.join(QLatin1String("::"));
}
} // namespace

// A name that already contains "::" is taken as qualified and gets no scopes, which would
// otherwise appear twice. Parameter lists are cut off in either case.
QString DwarfDebuggingInformationEntry::qualifiedName()
{
    const QString name = gcclib::withoutParameters(QString::fromLatin1(getName()));
    if (name.isEmpty() || name.contains(QLatin1String("::")))
        return name;
    const QString scope = scopeOf(this);
    return scope.isEmpty() ? name : scope + QStringLiteral("::") + name;
}

// The fixed link-time address of a variable, or 0 if it has none. Only a location of exactly 5
// bytes qualifies: DW_OP_addr (0x03) and a 4-byte address. Locals, register variables and longer
// expressions therefore give 0, and getVariable sorts them to the front.
unsigned int DwarfDebuggingInformationVariable::address()
{
    DwarfAttributeValue v;
    if (!getAttribute(DW_AT_location, v, false) || v.kind != DwarfAttributeValue::Block || v.value != 5 || !v.bytes()
        || v.bytes()[0] != 0x03)
        return 0;
    ByteReader r(v.bytes() + 1, 4, readerOrder(byteOrder));
    return r.u32();
}

// ---------------------------------------------------------------------------------------------
// File queries

// gcc's tables name every function and variable declared at file or namespace scope (static
// ones and declarations too); the generated table holds the same names.
void DwarfFile::generatePubnames(DwarfCompilationUnit *unit)
{
    DwarfDebuggingInformationEntry *first = unit->getfirst();
    if (!first)
        return;
    // A work list instead of recursion: the unit's entry comes first, and each namespace found is
    // queued. Functions and types are not entered, so locals and members stay out of the table.
    // The names are only added here; pubnames must be sorted before they are looked up.
    std::vector<DwarfDebuggingInformationEntry *> scopes{first};
    while (!scopes.empty()) {
        DwarfDebuggingInformationEntry *scope = scopes.back();
        scopes.pop_back();
        for (DwarfDebuggingInformationEntry *e = scope->child; e; e = e->next) {
            const unsigned tag = unsigned(e->tag);
            if (tag == DW_TAG_namespace)
                scopes.push_back(e);
            else if ((tag == DW_TAG_subprogram || tag == DW_TAG_variable) && *e->getName())
                pubnames.add(e->getName(), unit->offset, 0, e->offset);
        }
    }
}

QStringList DwarfFile::getPubNames() const
{
    QStringList names;
    for (const DwarfPubname *p : pubnames.records())
        names << QString::fromLatin1(p->name);
    return names;
}

// Takes a loaded address. The ranges and entries hold link-time ones, so loadOffset comes off
// first: with an offset of 0x8000, address 0x8120 is looked up as 0x120.
DwarfDebuggingInformationSubprogram *DwarfFile::getSubprogram(unsigned int address) const
{
    const unsigned a = address - loadOffset;
    const DwarfArange *r = aranges.find(a);
    DwarfCompilationUnit *unit = r ? getDwarfCompilationUnit(r->unitOffset) : nullptr;
    if (DwarfDebuggingInformationSubprogram *s = unit ? unit->getSubprogram(a) : nullptr)
        return s;
    // With live code at 0, the range found may be one a --gc-sections link left at 0 for another
    // unit's dropped functions: the function there is in whichever unit places one there.
    if (r && r->address == 0 && zeroIsCode)
        for (DwarfCompilationUnit *other : units)
            if (other != unit)
                if (DwarfDebuggingInformationSubprogram *s = other->getSubprogram(a))
                    return s;
    return nullptr;
}

DwarfDebuggingInformationVariable *DwarfFile::getVariable(unsigned int address) const
{
    const unsigned a = address - loadOffset;
    const DwarfArange *r = aranges.find(a);
    if (DwarfCompilationUnit *unit = r ? getDwarfCompilationUnit(r->unitOffset) : nullptr)
        if (DwarfDebuggingInformationVariable *v = unit->getVariable(a))
            return v;
    // The address ranges name units by their code; data lies outside them, so a variable is
    // looked for in each unit's own (sorted) variables.
    for (DwarfCompilationUnit *unit : units)
        if (DwarfDebuggingInformationVariable *v = unit->getVariable(a))
            return v;
    return nullptr;
}

// `end` is the last address of the function, not the one after it: code at [0x100, 0x140) gives
// 0x100 and 0x13F. If only the low address is known, the range runs to the top of the address
// space.
bool DwarfFile::getFunctionRange(unsigned int address, unsigned int &start, unsigned int &end) const
{
    DwarfDebuggingInformationSubprogram *s = getSubprogram(address);
    if (!s)
        return false;
    const unsigned low = s->lowAddress(), high = s->highAddress();
    if (low == 0 && high == 0)
        return false;
    start = low;
    end = high ? high - 1 : 0xFFFFFFFFu;
    return true;
}

// The range of the source statement at an address, with the enclosing function's bounds handed to
// the line lookup. The line map works on loaded addresses, so loadOffset is added back to those
// bounds. Without a function both bounds are the address itself.
bool DwarfFile::getStatementRange(unsigned int address, unsigned int &start, unsigned int &end)
{
    unsigned long low = address, high = address;
    if (DwarfDebuggingInformationSubprogram *s = getSubprogram(address)) {
        low = (unsigned long)(s->lowAddress()) + loadOffset;
        high = (unsigned long)(s->highAddress()) + loadOffset;
    }
    Path path;
    int line = 0;
    unsigned long first = 0, last = 0;
    if (!sourceAddressMap.getSource(address, low, high, path, line, first, last))
        return false;
    start = unsigned(first);
    end = unsigned(last);
    return true;
}

// Names the function, its return type and the source position of an address. `function` and `type`
// are filled in before the line lookup, so they may be set even when the result is false; `start`
// and `end` are written only on success.
bool DwarfFile::mapAddress(unsigned int address, QString &function, QString &type, Path &file, int &line,
                           unsigned int &start, unsigned int &end)
{
    function.clear();
    type.clear();
    unsigned long low = address, high = address;
    if (DwarfDebuggingInformationSubprogram *s = getSubprogram(address)) {
        low = (unsigned long)(s->lowAddress()) + loadOffset;
        high = (unsigned long)(s->highAddress()) + loadOffset;
        // As addr2line -C -f names it: a demangled linkage name as it is (with its parameter
        // list), a function's own name with the scopes it is declared in (clang names a
        // definition in its namespace so).
        function = QString::fromLatin1(s->getName());
        if (!function.isEmpty() && !function.contains(QLatin1String("::")))
            function = s->qualifiedName();
        if (function.isEmpty())
            function = QStringLiteral("unknown");
        type = returnTypeName(s);
    }
    unsigned long first = 0, last = 0;
    if (!sourceAddressMap.getSource(address, low, high, file, line, first, last))
        return false;
    start = unsigned(first);
    end = unsigned(last);
    return true;
}

namespace {

// A type as C writes it in a declaration, before the declared name; "?" for what cannot stand
// there alone (arrays, functions).
QString declarationType(DwarfFile *file, DwarfDebuggingInformationEntry *type, int depth)
{
    if (!type)
        return QStringLiteral("void");
    // Ends the recursion on a type chain that refers back to itself.
    if (depth > 16)
        return QStringLiteral("?");
    const char *name = type->getName();
    DwarfAttributeValue v;
    DwarfDebuggingInformationEntry *target = type->getAttribute(DW_AT_type, v, false) ? v.getR(file) : nullptr;
    switch (unsigned(type->tag)) {
    case DW_TAG_pointer_type:
    case DW_TAG_reference_type: {
        const QString inner = declarationType(file, target, depth + 1);
        const char mark = type->tag == DW_TAG_pointer_type ? '*' : '&';
        // No space goes between stars, so a pointer to "char *" is "char **", while a pointer to
        // "char" is "char *".
        return inner + (inner.endsWith(QLatin1Char('*')) ? QString() : QStringLiteral(" ")) + QLatin1Char(mark);
    }
    case DW_TAG_const_type:
    case DW_TAG_volatile_type: {
        const QString qualifier = type->tag == DW_TAG_const_type ? QStringLiteral("const") : QStringLiteral("volatile");
        const QString inner = declarationType(file, target, depth + 1);
        // A qualified pointer is qualified after its star ("char * const").
        if (inner.endsWith(QLatin1Char('*')))
            return inner + QLatin1Char(' ') + qualifier;
        return qualifier + QLatin1Char(' ') + inner;
    }
    default:
        // A typedef comes here as well and is written by its own name, without being followed to
        // its target.
        return name && *name ? QString::fromLatin1(name) : QStringLiteral("?");
    }
}

} // namespace

// A function without DW_AT_type returns nothing in DWARF, hence "void"; a null function gives the
// same.
QString DwarfFile::returnTypeName(DwarfDebuggingInformationEntry *function)
{
    DwarfAttributeValue v;
    DwarfDebuggingInformationEntry *type = function && function->getAttribute(DW_AT_type, v, false) ? v.getR(this) : nullptr;
    return declarationType(this, type, 0);
}

// Joins type and name as C is usually written: "int" and "n" give "int n", but "char *" and "p"
// give "char *p".
QString DwarfFile::declarationOf(const QString &type, const QString &name)
{
    if (type.isEmpty())
        return name;
    return type + (type.endsWith(QLatin1Char('*')) || type.endsWith(QLatin1Char('&')) ? QString() : QStringLiteral(" "))
        + name;
}

// Takes off one typedef, const or volatile layer per call, so a const typedef needs two. An entry
// that is not such a layer, or has no DW_AT_type (const void), comes back unchanged, and a caller
// that loops must stop there. The result can also be null.
DwarfDebuggingInformationEntry *DwarfFile::removeQualifiers(DwarfDebuggingInformationEntry *entry) const
{
    if (!entry)
        return nullptr;
    const unsigned tag = unsigned(entry->tag);
    DwarfAttributeValue v;
    if ((tag == DW_TAG_typedef || tag == DW_TAG_const_type || tag == DW_TAG_volatile_type)
        && entry->getAttribute(DW_AT_type, v, false))
        return v.getR(const_cast<DwarfFile *>(this));
    return entry;
}

// Searches unit by unit for a complete type and sees through one typedef. A unit that has only a
// declaration is passed over, because another one may hold the definition. Only the first match in
// each unit is considered.
DwarfDebuggingInformationEntry *DwarfFile::getGlobalType(const char *name) const
{
    for (DwarfCompilationUnit *unit : units) {
        DwarfDebuggingInformationEntry *t = unit->getGlobalType(name);
        if (!t)
            continue;
        const unsigned tag = unsigned(t->tag);
        DwarfAttributeValue v;
        if ((tag == DW_TAG_typedef || tag == DW_TAG_const_type || tag == DW_TAG_volatile_type)
            && t->getAttribute(DW_AT_type, v, false)) {
            t = v.getR(const_cast<DwarfFile *>(this));
            if (!t)
                continue;
        }
        if (t->getAttribute2(DW_AT_declaration, v) && v.value != 0)
            continue;
        return t;
    }
    return nullptr;
}

// Looks a qualified name up in three steps: external definitions recorded under the full name,
// then the name table under the full name, then the table under the last part alone, with the
// namespaces rebuilt from the entry tree. {"geo", "area"} is tried as "geo::area" and finally as
// "area" found within geo.
DwarfDebuggingInformationEntry *DwarfFile::getScopedSymbol(const QStringList &names)
{
    if (names.isEmpty())
        return nullptr;
    const QByteArray full = names.join(QStringLiteral("::")).toLatin1();
    for (DwarfCompilationUnit *unit : units)
        if (DwarfDebuggingInformationEntry *e = unit->getGlobalSymbol(full.constData()))
            return e;
    auto entryOf = [this](const DwarfPubname *p) -> DwarfDebuggingInformationEntry * {
        DwarfCompilationUnit *unit = getDwarfCompilationUnit(p->unitOffset);
        return unit ? unit->getoffset(p->entryOffset) : nullptr;
    };
    {
        const auto [first, last] = pubnames.equalRange(full.constData());
        for (auto it = first; it != last; ++it) {
            DwarfDebuggingInformationEntry *e = entryOf(*it);
            DwarfAttributeValue v;
            if (e && !e->getAttribute(DW_AT_declaration, v, false))
                return e;
        }
    }
    // With a single part the full name is the last name, which the table has just been searched
    // for.
    if (names.size() == 1)
        return nullptr;
    const QByteArray lastName = names.last().toLatin1();
    const auto [first, last] = pubnames.equalRange(lastName.constData());
    for (auto it = first; it != last; ++it) {
        DwarfDebuggingInformationEntry *e = entryOf(*it);
        if (!e)
            continue;
        QByteArray qualified = lastName;
        DwarfDebuggingInformationEntry *current = e;
        for (int hops = 0; current && hops < 512; ++hops) {
            DwarfDebuggingInformationEntry *declaration = current->getSpecification();
            // A definition may stand outside its namespace, so the climb goes through the parent
            // of the declaration it names. Only namespaces add to the name; other scopes are
            // climbed through without leaving a trace in it. The hop limit ends circular parents
            // or specifications.
            DwarfDebuggingInformationEntry *scope = declaration && declaration != current ? declaration->parent : current->parent;
            if (scope && unsigned(scope->tag) == DW_TAG_namespace)
                qualified = QByteArray(scope->getName()) + "::" + qualified;
            current = scope;
        }
        if (qualified == full)
            return e;
    }
    return nullptr;
}

DwarfDebuggingInformationEntry *DwarfFile::getSymbol(const QString &name, const Path &file, unsigned int line) const
{
    for (DwarfCompilationUnit *unit : units)
        if (unit->hasFileName(file))
            if (DwarfDebuggingInformationEntry *e = unit->getSymbol(name, file, line))
                return e;
    return nullptr;
}

// Supplies address ranges for a unit from its own entry, or from the extent of its line rows as a
// last resort. Only the unit's entry is read for this, not its whole tree.
void DwarfFile::addGeneratedAranges(DwarfCompilationUnit *unit, bool haveRows, unsigned rowLow, unsigned rowHigh)
{
    DwarfDebuggingInformationEntry *cu = unit->getCuOnly();
    if (!cu || unsigned(cu->tag) != DW_TAG_compile_unit)
        return;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    if (dwarfRanges(cu, ranges)) {
        for (const auto &[low, high] : ranges)
            aranges.add(unit->offset, low, high - low);
        // Returns even when the list is empty: a unit whose code was all dropped must not be given
        // a range from its leftover rows.
        return;
    }
    // Neither a range nor a range list: the rows' extent, the last instruction taken as 4 bytes.
    if (haveRows && rowHigh >= rowLow)
        aranges.add(unit->offset, rowLow, rowHigh - rowLow + 4);
}

void DwarfFile::dump(FILE *out)
{
    std::fprintf(out, "Line\n----\n");
    sourceAddressMap.dump(out);
    std::fprintf(out, "Frame\n-----\n");
    frame.dump(out);
    std::fprintf(out, "Debugging Information\n---------------------\n");
    for (DwarfCompilationUnit *unit : units) {
        unit->dump(out);
        // Releasing each tree before the next unit is dumped keeps the memory in use near that of
        // the largest unit instead of the sum of them.
        if (!keepEntryTrees)
            releaseUnit(unit);
    }
    if (!keepEntryTrees) {
        // No tree is built again: the storage the largest one took goes back to the system
        // before the names are listed.
        Pool::freeReleasedBlocks();
        ::malloc_trim(0);
    }
    std::fprintf(out, "\nPubnames\n--------\n");
    pubnames.dump(out);
    std::fprintf(out, "\nAranges\n-------\n");
    for (const DwarfArange &a : aranges.ranges())
        std::fprintf(out, "cuoffset 0x%x address 0x%x length %d\n", a.unitOffset, a.address, int(a.length));
}
