/*
 * Reads the DWARF sections of an ELF file into units, trees of entries and lookup tables.
 * loadDebugInformation borrows the section bytes and finds out what really lies at address 0;
 * readUnits then steps through .debug_info and indexes the units once all are known. A unit's
 * header and abbreviations are read at once, its entry tree when first asked for, and releaseTree
 * can drop that tree to be rebuilt later. Entries read from a section keep the place where their
 * attributes start, and decodeAttribute runs again for each query. Malformed input gives a
 * diagnostic and a shortened result.
 */
#include "debugger/dwarf/Dwarf.h"

#include "debugger/dwarf/DwarfNames.h"
#include "debugger/elf/Elf.h"
#include "debugger/gcclib.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

using namespace Dwarf;

namespace {

// Entries nested deeper than this end the unit's tree: no compiler nests so deep, and the
// walkers over the tree recurse by nesting.
constexpr int maxNesting = 512;
// Hops through DW_AT_specification / DW_AT_abstract_origin and parents in one attribute
// search; a cycle of references ends there.
constexpr int maxAttributeHops = 64;

ByteReader::Order readerOrder(Endian::EndianType order)
{
    return order == Endian::Little ? ByteReader::Little : ByteReader::Big;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Attribute values

DwarfDebuggingInformationEntry *DwarfAttributeValue::getR(DwarfFile *file) const
{
    // DW_FORM_ref_addr counts from the start of .debug_info and may lead to another unit; the four
    // forms below it count from the start of the unit that decodeAttribute left in data. Other
    // forms give null, the 8-byte references among them. The lookup builds the target unit's tree
    // when it is not there.
    switch (form) {
    case DW_FORM_ref_addr:
        return file ? file->getoffset(value) : nullptr;
    case DW_FORM_ref1:
    case DW_FORM_ref2:
    case DW_FORM_ref4:
    case DW_FORM_ref_udata:
        return data ? static_cast<DwarfCompilationUnit *>(const_cast<void *>(data))->getoffset(value) : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// The text of a listing, composed in memory and written in large pieces: an entry of a large
// file's listing is many short fields, which formatted output would cost a call each.
class ListingText
{
public:
    // The extra 4096 bytes leave room for the entry that crosses the limit, since the size is
    // looked at in line() and not in put().
    explicit ListingText(FILE *out) : m_out(out) { m_text.reserve(kFlushAt + 4096); }
    ~ListingText() { flush(); }
    ListingText(const ListingText &) = delete;
    ListingText &operator=(const ListingText &) = delete;

    // As printf's "%s" writes it, a null pointer included.
    void put(const char *text) { m_text += text ? text : "(null)"; }
    void put(char c) { m_text += c; }
    void indent(int depth)
    {
        if (depth > 0)
            m_text.append(size_t(depth) * 2, ' ');
    }
    // "%x" / "%X"; with digits, at least that many ("%02x").
    void hex(uint64_t value, bool upper = false, int digits = 1)
    {
        // Digits come out lowest first and are copied back in reverse: 0x2A5 is stored as 5, A, 2.
        // The buffer holds the 16 digits of a 64-bit value, so digits must not exceed 16.
        const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char b[16];
        int n = 0;
        do {
            b[n++] = set[value & 0xF];
            value >>= 4;
        } while (value);
        while (n < digits)
            b[n++] = '0';
        while (n)
            m_text += b[--n];
    }
    // "%d" ("%lld" for the 64 bits of DW_FORM_sdata).
    void decimal(int64_t value)
    {
        char b[24];
        const auto end = std::to_chars(b, b + sizeof b, value).ptr;
        m_text.append(b, size_t(end - b));
    }
    // Writes out what is kept once it is large.
    void line()
    {
        if (m_text.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        if (!m_text.empty())
            std::fwrite(m_text.data(), 1, m_text.size(), m_out);
        m_text.clear();
    }

private:
    static constexpr size_t kFlushAt = 1 << 16;
    FILE *m_out;
    std::string m_text;
};

// DwarfAttributeValue::dump's text.
void listAttribute(ListingText &t, const DwarfAttributeValue &v)
{
    t.put(DW_AT_toString(v.attribute));
    t.put(' ');
    t.put(DW_FORM_toString(v.form));
    t.put(' ');
    // DW_FORM_udata and DW_FORM_sdata hold 64 bits (clang writes a double constant's bits so).
    const bool wide = v.form == DW_FORM_udata || v.form == DW_FORM_sdata;
    switch (v.kind) {
    case DwarfAttributeValue::Constant:
    case DwarfAttributeValue::Reference:
        t.put("0x");
        t.hex(wide && v.kind == DwarfAttributeValue::Constant ? v.wide : uint64_t(v.value));
        t.put(' ');
        break;
    case DwarfAttributeValue::Signed:
        // The cast through int brings the sign back for a 32-bit value: 0xFFFFFFFF is listed as
        // -1.
        t.decimal(wide ? int64_t(v.wide) : int64_t(int(v.value)));
        t.put(' ');
        break;
    case DwarfAttributeValue::Block:
        for (unsigned i = 0; i < v.value && v.data; ++i) {
            t.put("0x");
            t.hex(static_cast<const unsigned char *>(v.data)[i], false, 2);
            t.put(' ');
        }
        break;
    case DwarfAttributeValue::String:
        t.put(v.data ? static_cast<const char *>(v.data) : "");
        break;
    }
}

} // namespace

void DwarfAttributeValue::dump(FILE *out) const
{
    ListingText t(out);
    listAttribute(t, *this);
}

void DwarfAbbreviationDeclaration::dump(FILE *out) const
{
    std::fprintf(out, "0x%x %s ", code, DW_TAG_toString(int(tag)));
    std::fprintf(out, "%s\n", DW_CHILDREN_toString(hasChildren ? 1 : 0));
    for (const DwarfAttributeSpecification &s : specifications) {
        std::fprintf(out, "  %s ", DW_AT_toString(int(s.attribute)));
        std::fprintf(out, "%s\n", DW_FORM_toString(int(s.form)));
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry(Endian::EndianType order,
                                                               DwarfCompilationUnit *u, int t)
    : tag(t), unit(u), byteOrder(order)
{
}

DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry(Endian::EndianType order,
                                                               DwarfCompilationUnit *u,
                                                               DwarfAbbreviationDeclaration *decl,
                                                               ByteReader &cursor, unsigned int off)
    : tag(int(decl->tag)), offset(off), unit(u), byteOrder(order), declaration(decl),
      attributeData(cursor.here())
{
    // The values are decoded and dropped: the pass finds where the entry ends, so that the cursor
    // is left at the next one. On a read error the entry is still made, and the caller has to look
    // at cursor.ok().
    for (const DwarfAttributeSpecification &s : decl->specifications) {
        decodeAttribute(u, int(s.attribute), int(s.form), cursor, s.implicitConst);
        if (!cursor.ok())
            break;
    }
}

// A shallow copy: it points at the same siblings, children and parent as the original and at the
// same attribute bytes, so it is good just as long as the original's tree.
DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry(DwarfDebuggingInformationEntry *o)
    : tag(o->tag), offset(o->offset), next(o->next), child(o->child), parent(o->parent),
      unit(o->unit), byteOrder(o->byteOrder), declaration(o->declaration),
      attributeData(o->attributeData), decodedAttributes(o->decodedAttributes), nameCache(o->nameCache)
{
}

DwarfDebuggingInformationEntry::~DwarfDebuggingInformationEntry()
{
    decodedAttributes.clear();
}

// Reads one attribute value and moves r past it by exactly the bytes its form takes, since the
// next attribute starts there. Text and blocks are not copied: data points into the section. A
// value that cannot be read leaves r failed, which callers test with r.ok() before they use the
// result.
DwarfAttributeValue DwarfDebuggingInformationEntry::decodeAttribute(DwarfCompilationUnit *unit, int attribute,
                                                                    int form, ByteReader &r, int implicitConst)
{
    DwarfAttributeValue v;
    v.attribute = attribute;
    v.form = form;
    DwarfFile *file = unit ? unit->file : nullptr;
    // n is compared as 64 bits before it is narrowed, so a huge length cannot pass as a small one.
    auto block = [&](uint64_t n) {
        v.kind = DwarfAttributeValue::Block;
        v.value = unsigned(n);
        v.data = n <= r.remaining() ? r.bytes(size_t(n)) : (r.fail(), nullptr);
    };
    auto text = [&](const char *s) {
        v.kind = DwarfAttributeValue::String;
        v.data = s;
        v.value = s ? unsigned(std::strlen(s)) : 0;
    };
    auto stringAt = [&](uint64_t index) {
        // DWARF 5 string index: an offset in .debug_str_offsets, then the text in .debug_str.
        const char *s = nullptr;
        if (file && unit) {
            ByteReader offsets = file->strOffsets.reader(unit->byteOrder);
            // Four bytes per entry, counted from the unit's base: with a base of 8, index 3 is
            // read at 8 + 4 * 3 = 20. The sum is made in 64 bits so that a large index cannot wrap
            // round into the section. An index outside gives a null text without failing the
            // cursor, because the index itself was read.
            const uint64_t at = uint64_t(unit->strOffsetsBase) + 4 * index;
            if (offsets.contains(at, 4)) {
                offsets.seek(size_t(at));
                s = file->getString(offsets.u32());
            }
        }
        text(s);
    };
    auto addressAt = [&](uint64_t index) {
        v.kind = DwarfAttributeValue::Constant;
        if (file && unit) {
            ByteReader addresses = file->addr.reader(unit->byteOrder);
            const uint64_t at = uint64_t(unit->addrBase) + 4 * index;
            if (addresses.contains(at, 4)) {
                addresses.seek(size_t(at));
                v.value = addresses.u32();
            }
        }
    };
    switch (form) {
    case DW_FORM_addr: v.value = r.u32(); break;
    case DW_FORM_block2: block(r.u16()); break;
    case DW_FORM_block4: block(r.u32()); break;
    case DW_FORM_data2: v.value = r.u16(); break;
    case DW_FORM_data4: v.value = r.u32(); break;
    // Eight bytes do not fit the 32-bit value, so they are kept as a block for the user of the
    // attribute to put together.
    case DW_FORM_data8: block(8); break;
    case DW_FORM_string: {
        const char *s = r.cstring();
        v.kind = DwarfAttributeValue::String;
        v.data = s;
        // The terminator counts in the length here but not in text(): "int" gives 4 in this form
        // and 3 through DW_FORM_strp.
        v.value = s ? unsigned(std::strlen(s)) + 1 : 0;
        break;
    }
    case DW_FORM_block: block(r.uleb128()); break;
    case DW_FORM_block1: block(r.u8()); break;
    case DW_FORM_data1:
    case DW_FORM_flag: v.value = r.u8(); break;
    case DW_FORM_sdata:
        v.kind = DwarfAttributeValue::Signed;
        v.wide = uint64_t(r.sleb128());
        v.value = unsigned(v.wide);
        break;
    case DW_FORM_strp: {
        const uint32_t off = r.u32();
        text(file && r.ok() ? file->getString(off) : nullptr);
        break;
    }
    case DW_FORM_line_strp: {
        const uint32_t off = r.u32();
        text(file && r.ok() ? file->getLineString(off) : nullptr);
        break;
    }
    case DW_FORM_udata:
        v.wide = r.uleb128();
        v.value = unsigned(v.wide);
        break;
    case DW_FORM_ref_addr:
    case DW_FORM_sec_offset:
    case DW_FORM_ref_sup4:
        v.kind = DwarfAttributeValue::Reference;
        v.value = r.u32();
        break;
    case DW_FORM_ref1:
    case DW_FORM_ref2:
    case DW_FORM_ref4:
    case DW_FORM_ref_udata:
        v.kind = DwarfAttributeValue::Reference;
        v.value = form == DW_FORM_ref1   ? r.u8()
                  : form == DW_FORM_ref2 ? r.u16()
                  : form == DW_FORM_ref4 ? r.u32()
                                         : unsigned(r.uleb128());
        // These offsets are relative to the unit, so the unit goes along for getR to look them up
        // in.
        v.data = unit;
        break;
    case DW_FORM_ref8:
    case DW_FORM_ref_sig8:
    case DW_FORM_ref_sup8:
        block(8);
        v.kind = DwarfAttributeValue::Reference;
        break;
    case DW_FORM_indirect: {
        // The real form stands in the data ahead of the value. Another DW_FORM_indirect is
        // refused, which keeps the recursion one level deep, and a number above 0xFFFF is refused
        // before it is cut down to int.
        const uint64_t actual = r.uleb128();
        if (actual == DW_FORM_indirect || actual > 0xFFFF) {
            r.fail();
            break;
        }
        return r.ok() ? decodeAttribute(unit, attribute, int(actual), r, implicitConst) : v;
    }
    case DW_FORM_exprloc: block(r.uleb128()); break;
    // Takes no bytes: being listed in the abbreviation is the value.
    case DW_FORM_flag_present: v.value = 1; break;
    case DW_FORM_strx: stringAt(r.uleb128()); break;
    case DW_FORM_strx1: stringAt(r.u8()); break;
    case DW_FORM_strx2: stringAt(r.u16()); break;
    case DW_FORM_strx3: stringAt(r.number(3)); break;
    case DW_FORM_strx4: stringAt(r.u32()); break;
    case DW_FORM_addrx: addressAt(r.uleb128()); break;
    case DW_FORM_addrx1: addressAt(r.u8()); break;
    case DW_FORM_addrx2: addressAt(r.u16()); break;
    case DW_FORM_addrx3: addressAt(r.number(3)); break;
    case DW_FORM_addrx4: addressAt(r.u32()); break;
    case DW_FORM_strp_sup: v.value = r.u32(); break;
    case DW_FORM_data16: block(16); break;
    case DW_FORM_implicit_const:
        v.kind = DwarfAttributeValue::Signed;
        // The value comes from the abbreviation table, so r does not move.
        v.value = unsigned(implicitConst);
        break;
    case DW_FORM_loclistx:
    case DW_FORM_rnglistx: v.value = unsigned(r.uleb128()); break;
    default:
        // The size of an unknown form is unknown: nothing after it in the unit can be read.
        DwarfFile::diagnosticLine(QStringLiteral("%1 unknown form").arg(form));
        r.fail();
        break;
    }
    // A value read in part is thrown away: attribute and form are kept, the rest is as in a fresh
    // value.
    if (!r.ok()) {
        DwarfAttributeValue none;
        none.attribute = attribute;
        none.form = form;
        return none;
    }
    return v;
}

// Looks at the entry's own attributes only, first those put in by addAttribute, then the ones in
// the section. Each search decodes from the first attribute again until it meets the wanted one,
// so repeated queries cost time, and an attribute behind a malformed one is not found.
bool DwarfDebuggingInformationEntry::getAttribute2(int attribute, DwarfAttributeValue &out)
{
    for (const DwarfAttributeValue &v : decodedAttributes) {
        if (v.attribute == attribute) {
            out = v;
            return true;
        }
    }
    if (!declaration || !unit || !attributeData)
        return false;
    ByteReader r = unit->reader(unsigned(attributeData - unit->unitStart));
    for (const DwarfAttributeSpecification &s : declaration->specifications) {
        const DwarfAttributeValue v = decodeAttribute(unit, int(s.attribute), int(s.form), r, s.implicitConst);
        if (!r.ok())
            return false;
        if (int(s.attribute) == attribute) {
            out = v;
            return true;
        }
    }
    return false;
}

bool DwarfDebuggingInformationEntry::getAttribute(int attribute, DwarfAttributeValue &out, bool searchParents)
{
    return getAttributeDepth(attribute, out, searchParents, 0);
}

// The entry's own attribute wins, then that of its specification, or of its abstract origin when
// it has no specification, then that of its parents if asked. Each hop adds one to depth, so
// references that form a loop stop at maxAttributeHops. With searchParents, the parents of the
// declaration are searched before those of the definition.
bool DwarfDebuggingInformationEntry::getAttributeDepth(int attribute, DwarfAttributeValue &out,
                                                       bool searchParents, int depth)
{
    if (depth > maxAttributeHops)
        return false;
    if (getAttribute2(attribute, out))
        return true;
    if (DwarfDebuggingInformationEntry *declaration = getSpecification()) {
        if (declaration != this && declaration->getAttributeDepth(attribute, out, searchParents, depth + 1))
            return true;
    } else if (DwarfDebuggingInformationEntry *origin = getAbstractOrigin()) {
        if (origin != this && origin->getAttributeDepth(attribute, out, searchParents, depth + 1))
            return true;
    }
    if (searchParents && parent)
        return parent->getAttributeDepth(attribute, out, true, depth + 1);
    return false;
}

void DwarfDebuggingInformationEntry::addAttribute(const DwarfAttributeValue &value)
{
    decodedAttributes.push_back(value);
}

// Collects the entries with the tag from this one and everything below it, parents ahead of their
// children. The siblings of this entry are left out, and out is added to without being cleared.
void DwarfDebuggingInformationEntry::getEntries(int t, std::list<DwarfDebuggingInformationEntry *> &out)
{
    if (tag == t)
        out.push_back(this);
    for (DwarfDebuggingInformationEntry *c = child; c; c = c->next)
        c->getEntries(t, out);
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::getAbstractOrigin()
{
    // getAttribute2 and not getAttribute: the wider search calls this function itself and would
    // recurse into it again.
    DwarfAttributeValue v;
    return getAttribute2(DW_AT_abstract_origin, v) ? v.getR(unit ? unit->file : nullptr) : nullptr;
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::getSpecification()
{
    DwarfAttributeValue v;
    return getAttribute2(DW_AT_specification, v) ? v.getR(unit ? unit->file : nullptr) : nullptr;
}

// The result is never null: an entry without a name gives an empty string, which is cached as well
// so that the search is not repeated. For some entries buildTree has put a demangled name or that
// of the declaration into the cache, and this returns it.
const char *DwarfDebuggingInformationEntry::getName()
{
    if (nameCache)
        return nameCache;
    DwarfAttributeValue v;
    const char *n = getAttribute(DW_AT_name, v, false) ? v.text() : nullptr;
    nameCache = n ? n : "";
    return nameCache;
}

bool DwarfDebuggingInformationEntry::getPcRange(unsigned int &low, unsigned int &high)
{
    DwarfAttributeValue lowValue, highValue;
    if (!getAttribute(DW_AT_low_pc, lowValue, false) || !getAttribute(DW_AT_high_pc, highValue, false))
        return false;
    low = lowValue.value;
    // high_pc is an address in the address forms and a length in the others: low 0x8000 with a
    // DW_FORM_data4 of 0x40 gives high 0x8040. high is the first address after the code.
    high = highValue.form == DW_FORM_addr || highValue.form == DW_FORM_addrx
                   || (highValue.form >= int(DW_FORM_addrx1) && highValue.form <= int(DW_FORM_addrx4))
               ? highValue.value
               : low + highValue.value;
    return true;
}

namespace {

void listEntry(ListingText &t, DwarfDebuggingInformationEntry *e, int depth)
{
    DwarfCompilationUnit *unit = e->unit;
    t.indent(depth);
    t.put(DW_TAG_toString(e->tag));
    t.put(" (0x");
    t.hex(e->offset, true);
    // Works the unit's place in .debug_info back from the attributes: an entry at 0xB in its unit
    // with its attributes at 0x10C of the section gives 0x10C - 0xB - 1 = 0x100. The 1 stands for
    // an abbreviation code of one byte.
    if (e->tag == int(DW_TAG_compile_unit) && e->attributeData && unit) {
        t.put(", 0x");
        t.hex(unsigned(e->attributeData - unit->file->info.data) - e->offset - 1, true);
    }
    t.put(")\n");
    if (e->declaration && unit && e->attributeData) {
        ByteReader r = unit->reader(unsigned(e->attributeData - unit->unitStart));
        for (const DwarfAttributeSpecification &s : e->declaration->specifications) {
            const DwarfAttributeValue v = e->decodeAttribute(unit, int(s.attribute), int(s.form), r, s.implicitConst);
            if (!r.ok())
                break;
            t.indent(depth);
            listAttribute(t, v);
            if (v.attribute == int(DW_AT_abstract_origin) || v.attribute == int(DW_AT_specification)) {
                // getR may build the tree of another unit, so listing one unit can load others.
                if (DwarfDebuggingInformationEntry *target = v.getR(unit->file)) {
                    t.put(DW_TAG_toString(target->tag));
                    t.put(" (0x");
                    t.hex(target->offset, true);
                    t.put(')');
                } else {
                    t.put(v.attribute == int(DW_AT_abstract_origin) ? "getAbstractOrigin() failed"
                                                                   : "getSpecification() failed");
                }
            } else if (v.attribute == int(DW_AT_decl_file)) {
                t.put(unit->fileName(int(v.value)).osPath());
            }
            t.put('\n');
        }
    }
    t.put('\n');
    t.line();
}

// The entries from e on and their children, nested one level deeper each.
void listEntries(ListingText &t, DwarfDebuggingInformationEntry *e, int depth)
{
    // Siblings are walked in a loop and just the children by recursion, so the stack grows with
    // the nesting, which buildTree limits, and not with the length of a list.
    for (; e; e = e->next) {
        listEntry(t, e, depth);
        if (e->child)
            listEntries(t, e->child, depth + 1);
    }
}

} // namespace

void DwarfDebuggingInformationEntry::dump(FILE *out, int depth)
{
    ListingText t(out);
    listEntry(t, this, depth);
}

// Goes on through the siblings that follow this entry, unlike cdump, which stays with this entry
// and what is below it. Each dump call writes out its text before it returns, so the lines keep
// their order.
void DwarfDebuggingInformationEntry::rdump(FILE *out, int depth)
{
    for (DwarfDebuggingInformationEntry *e = this; e; e = e->next) {
        e->dump(out, depth);
        if (e->child)
            e->child->rdump(out, depth + 1);
    }
}

void DwarfDebuggingInformationEntry::cdump(FILE *out, int depth)
{
    dump(out, depth);
    for (DwarfDebuggingInformationEntry *c = child; c; c = c->next) {
        c->dump(out, depth + 1);
        if (c->child)
            c->child->rdump(out, depth + 2);
    }
}

namespace {
const char *entryName(DwarfDebuggingInformationEntry *e)
{
    // Fills the cache on the first comparison, so that a sort does not decode the same name again
    // and again. It can return an empty string but not null, which strcmp could not take.
    if (!e->nameCache) {
        DwarfAttributeValue v;
        const char *n = e->getAttribute(DW_AT_name, v, false) ? v.text() : nullptr;
        e->nameCache = n ? n : "";
    }
    return e->nameCache;
}
}

bool NamedEntryLess::operator()(DwarfDebuggingInformationEntry *a, DwarfDebuggingInformationEntry *b) const
{
    return std::strcmp(entryName(a), entryName(b)) < 0;
}

// The same order against plain text, for a binary search in a list sorted by the other overload.
bool NamedEntryLess::operator()(DwarfDebuggingInformationEntry *a, const char *key) const
{
    return std::strcmp(entryName(a), key) < 0;
}

// ---------------------------------------------------------------------------------------------
// Aranges

void DwarfAranges::setSource(const unsigned char *data, unsigned int size, Endian::EndianType order,
                             const QString &file)
{
    ByteReader r(data, size, readerOrder(order));
    while (!r.atEnd()) {
        const size_t start = r.offset();
        const uint32_t length = r.u32();
        // Without a usable length the next set cannot be found, so the rest of the section is
        // given up. The ranges added so far stay, unsorted.
        if (!r.ok() || length == 0xFFFFFFFFu || !r.contains(start + 4, length)) {
            DwarfFile::diagnostic(file, ".debug_aranges table", start, QStringLiteral("length past the section"));
            return;
        }
        // A reader for this set alone, so that a missing end mark cannot run into the next set,
        // and offsets in it count from the set's start as the alignment does.
        ByteReader t = r.sub(start, 4 + uint64_t(length));
        t.seek(4);
        t.u16(); // version
        const uint32_t unitOffset = t.u32();
        const uint8_t addressSize = t.u8();
        const uint8_t segmentSize = t.u8();
        // The tuples start at a multiple of twice the address size.
        const size_t pairs = ((t.offset() + 7) / 8) * 8;
        // The header takes 12 bytes (4 + 2 + 4 + 1 + 1), so the tuples start at 16. A set with
        // other than flat 4-byte addresses is reported and passed over; the sets after it are
        // still read.
        if (!t.ok() || addressSize != 4 || segmentSize != 0 || !t.seek(pairs)) {
            DwarfFile::diagnostic(file, ".debug_aranges table", start, QStringLiteral("unsupported header"));
        } else {
            while (t.remaining() >= 8) {
                const uint32_t address = t.u32();
                const uint32_t len = t.u32();
                // The pair (0, 0) ends the set; a range at 0 that has a length does not.
                if (address == 0 && len == 0)
                    break;
                add(unitOffset, address, len);
            }
        }
        // Goes by the set's own length and not by where the tuples stopped, so padding or an
        // unsupported set does not shift the next one.
        r.seek(start + 4 + length);
    }
    sort();
}

void DwarfAranges::removeAtZero()
{
    // readUnits calls this when nothing shows that real code lies at 0, so that code the linker
    // dropped there is not found. The sort is needed as m_maxEnd matches m_ranges by index.
    std::erase_if(m_ranges, [](const DwarfArange &a) { return a.address == 0; });
    sort();
}

void DwarfAranges::add(unsigned int unitOffset, unsigned int address, unsigned int length)
{
    m_ranges.push_back({unitOffset, address, length});
    // find falls back to a plain scan until sort has run again.
    m_sorted = false;
}

void DwarfAranges::sort()
{
    std::stable_sort(m_ranges.begin(), m_ranges.end(),
                     [](const DwarfArange &a, const DwarfArange &b) { return a.address < b.address; });
    m_maxEnd.resize(m_ranges.size());
    uint64_t reach = 0;
    // m_maxEnd[i] is the highest end among ranges 0 to i, which tells find when nothing further
    // down can reach an address. Ranges 0x100 + 0x400, 0x200 + 0x10 and 0x300 + 0x10 all get
    // 0x500. Ends are kept in 64 bits, as a range may end at 2^32.
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        reach = std::max(reach, uint64_t(m_ranges[i].address) + m_ranges[i].length);
        m_maxEnd[i] = reach;
    }
    m_sorted = true;
}

const DwarfArange *DwarfAranges::find(unsigned int address) const
{
    if (!m_sorted) {
        for (const DwarfArange &a : m_ranges)
            if (address >= a.address && uint64_t(address) < uint64_t(a.address) + a.length)
                return &a;
        return nullptr;
    }
    // Ranges may overlap (the zero-based ranges of discarded code): walk back from the last
    // range starting at or below the address while an earlier one may still reach it.
    size_t i = size_t(std::upper_bound(m_ranges.begin(), m_ranges.end(), address,
                                       [](unsigned a, const DwarfArange &r) { return a < r.address; })
                      - m_ranges.begin());
    // With the ranges 0x100 + 0x400, 0x200 + 0x10 and 0x300 + 0x10, a search for 0x400 starts at
    // the last, which ends at 0x310; as the highest end is 0x500, it goes on past 0x200 and finds
    // the range at 0x100. A search for 0x600 stops at the first step.
    while (i > 0) {
        --i;
        if (uint64_t(address) < uint64_t(m_ranges[i].address) + m_ranges[i].length)
            return &m_ranges[i];
        if (m_maxEnd[i] <= address)
            break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Units

DwarfCompilationUnit::DwarfCompilationUnit(Endian::EndianType order) : offset(0), file(nullptr), byteOrder(order)
{
    // A unit without a file is filled through add; marked as built, it is not read from a section
    // by getfirst.
    m_valid = true;
    m_treeBuilt = true;
}

DwarfCompilationUnit::DwarfCompilationUnit(Endian::EndianType order, DwarfFile *f, unsigned int off)
    : offset(off), file(f), byteOrder(order)
{
    // The early returns leave before m_valid is set. m_nextOffset is set as soon as the length is
    // known to fit, so readUnits can step over a unit it rejects for its version or header; where
    // the length itself is bad there is no next unit to go to.
    ByteReader r = f->info.reader(order);
    r.seek(off);
    const uint32_t length = r.u32();
    if (!r.ok()) {
        f->diagnostic("unit header", off, QStringLiteral("past the end of .debug_info"));
        return;
    }
    // 0xFFFFFFFF announces 64-bit DWARF: the true length is in the next 8 bytes and counts from
    // offset 12.
    if (length == 0xFFFFFFFFu) {
        const uint64_t length64 = r.u64();
        if (r.ok() && r.contains(off + 12, length64))
            m_nextOffset = unsigned(off + 12 + length64);
        f->diagnostic("unit", off, QStringLiteral("64-bit DWARF is not read; unit skipped"));
        return;
    }
    if (length >= 0xFFFFFFF0u || !r.contains(off + 4, length)) {
        f->diagnostic("unit", off,
                      QStringLiteral("length 0x%1 runs past the end of .debug_info (size 0x%2); "
                                     "this and the following units are skipped")
                          .arg(length, 0, 16)
                          .arg(f->info.size, 0, 16));
        return;
    }
    // The length does not count its own 4 bytes: a unit at 0x100 with length 0x5C ends at 0x160.
    m_nextOffset = off + 4 + length;
    unitStart = f->info.data + off;
    unitEnd = unitStart + 4 + length;
    // reader works on unitStart and unitEnd, so they have to be set before it; the 4 skips the
    // length.
    ByteReader u = reader(4);
    version = u.u16();
    if (version < 2 || version > 5) {
        f->diagnostic("unit", off, QStringLiteral("DWARF version %1 is not read; unit skipped").arg(version));
        return;
    }
    uint32_t abbrevOffset;
    // DWARF 5 put a unit type in and moved the address size ahead of the abbreviation offset.
    if (version <= 4) {
        abbrevOffset = u.u32();
        addressSize = u.u8();
    } else {
        const uint8_t unitType = u.u8();
        addressSize = u.u8();
        abbrevOffset = u.u32();
        if (unitType == 4 || unitType == 5) // skeleton, split compile: the unit id
            u.skip(8);
        else if (unitType == 2 || unitType == 6) // type units: signature and type offset
            u.skip(12);
    }
    if (!u.ok()) {
        f->diagnostic("unit", off, QStringLiteral("header longer than the unit; unit skipped"));
        return;
    }
    // 11 for versions 2 to 4 (4 + 2 + 4 + 1) and 12 for a plain DWARF 5 compile unit (4 + 2 + 1 +
    // 1 + 4). Entry offsets count from the start of the unit, header included.
    firstEntryOffset = unsigned(u.offset());
    if (!readAbbreviations(abbrevOffset))
        return;
    m_valid = true;
    readBases();
}

DwarfCompilationUnit::~DwarfCompilationUnit()
{
    // Entries and declarations live in the pool; their destructors free the lists they own.
    for (DwarfDebuggingInformationEntry *e : entries)
        e->~DwarfDebuggingInformationEntry();
    for (DwarfAbbreviationDeclaration *d : abbreviations)
        d->~DwarfAbbreviationDeclaration();
}

void DwarfCompilationUnit::releaseTree()
{
    // The tree of a unit without a file cannot be read again, so it is kept.
    if (!m_treeBuilt || !file)
        return;
    // The destructors have to run before treePool.clear() takes the memory away. Pointers to
    // entries of this tree are dead afterwards, and the next getfirst or getoffset makes new
    // objects.
    for (DwarfDebuggingInformationEntry *e : entries)
        e->~DwarfDebuggingInformationEntry();
    // The demangled names stay: the names index may point at them.
    std::vector<DwarfDebuggingInformationEntry *>().swap(entries);
    std::vector<DwarfDebuggingInformationSubprogram *>().swap(subprograms);
    std::vector<DwarfDebuggingInformationVariable *>().swap(variables);
    std::vector<DwarfDebuggingInformationVariable *>().swap(variablesByAddress);
    std::vector<DwarfDebuggingInformationEntry *>().swap(namedEntries);
    unnamedEntries.clear();
    placedSubprograms = SIZE_MAX;
    firstEntry = nullptr;
    // The abbreviations are in the other pool and stay, as a rebuilt tree needs them.
    treePool.clear();
    m_treeBuilt = false;
}

ByteReader DwarfCompilationUnit::reader(unsigned int unitOffset) const
{
    // Bounded by the unit, so a damaged entry cannot read on into the next one. Offset 0 is the
    // unit's length field.
    ByteReader r(unitStart, size_t(unitEnd - unitStart), readerOrder(byteOrder));
    r.seek(unitOffset);
    return r;
}

// The table: code, tag, children flag, then (attribute, form[, implicit value]) pairs up to
// (0, 0); code 0 ends the table.
bool DwarfCompilationUnit::readAbbreviations(unsigned int abbrevOffset)
{
    if (abbrevOffset >= file->abbrev.size) {
        file->diagnostic("unit", offset,
                         QStringLiteral("abbreviation offset 0x%1 past the end of .debug_abbrev (size 0x%2); unit skipped")
                             .arg(abbrevOffset, 0, 16)
                             .arg(file->abbrev.size, 0, 16));
        return false;
    }
    Pool::CurrentScope scope(&pool);
    ByteReader r = file->abbrev.reader(byteOrder);
    r.seek(abbrevOffset);
    for (;;) {
        const uint64_t code = r.uleb128();
        if (!r.ok() || code == 0)
            break;
        auto *d = new DwarfAbbreviationDeclaration;
        d->code = unsigned(code);
        d->tag = unsigned(r.uleb128());
        d->hasChildren = r.u8() != 0;
        for (;;) {
            const uint64_t attribute = r.uleb128();
            const uint64_t form = r.uleb128();
            int implicitConst = 0;
            // This form alone is followed by a value in the table; left unread, it would be taken
            // for the next attribute.
            if (form == DW_FORM_implicit_const)
                implicitConst = int(r.sleb128());
            if (!r.ok() || (attribute == 0 && form == 0))
                break;
            if (attribute != 0 && form != 0)
                d->specifications.push_back({unsigned(attribute), unsigned(form), implicitConst});
        }
        // Added before the error check, so that the unit's destructor also reaches a declaration
        // that was cut short.
        abbreviations.push_back(d);
        if (!r.ok())
            break;
    }
    if (!r.ok()) {
        file->diagnostic("abbreviation table", abbrevOffset,
                         QStringLiteral("malformed at offset 0x%1 (a number of more than 10 bytes, or past the end "
                                        "of .debug_abbrev); unit at 0x%2 skipped")
                             .arg(r.errorOffset(), 0, 16)
                             .arg(offset, 0, 16));
        return false;
    }
    // getAbbreviation does a binary search and needs the order. Being stable, the sort keeps the
    // first of two declarations with the same code in front, and that one is found.
    std::stable_sort(abbreviations.begin(), abbreviations.end(),
                     [](const DwarfAbbreviationDeclaration *a, const DwarfAbbreviationDeclaration *b) {
                         return a->code < b->code;
                     });
    return true;
}

// The DWARF 5 bases that string and address indices of the unit's entries are counted from.
void DwarfCompilationUnit::readBases()
{
    if (version < 5)
        return;
    ByteReader r = reader(firstEntryOffset);
    DwarfAbbreviationDeclaration *d = getAbbreviation(int(r.uleb128()));
    if (!d || !r.ok())
        return;
    // Every attribute is decoded to get to the next. String and address indices met here may be
    // resolved before their base is known, which does not matter as their values are dropped.
    for (const DwarfAttributeSpecification &s : d->specifications) {
        const DwarfAttributeValue v =
            DwarfDebuggingInformationEntry::decodeAttribute(this, int(s.attribute), int(s.form), r, s.implicitConst);
        if (!r.ok())
            return;
        if (s.attribute == DW_AT_str_offsets_base)
            strOffsetsBase = v.value;
        else if (s.attribute == DW_AT_addr_base)
            addrBase = v.value;
    }
}

DwarfAbbreviationDeclaration *DwarfCompilationUnit::getAbbreviation(int code)
{
    auto it = std::lower_bound(abbreviations.begin(), abbreviations.end(), unsigned(code),
                               [](const DwarfAbbreviationDeclaration *d, unsigned c) { return d->code < c; });
    return it != abbreviations.end() && (*it)->code == unsigned(code) ? *it : nullptr;
}

// Makes the unit's first entry by itself, without building the tree. It is a new object on each
// call, has no children or siblings linked and is not in entries; it lies in pool, so it stays
// after releaseTree. Null when the first entry is not a compile unit or cannot be read.
DwarfDebuggingInformationEntry *DwarfCompilationUnit::getCuOnly()
{
    if (!file || !unitStart)
        return nullptr;
    ByteReader r = reader(firstEntryOffset);
    const unsigned position = unsigned(r.offset());
    DwarfAbbreviationDeclaration *d = getAbbreviation(int(r.uleb128()));
    if (!r.ok()) {
        reportFirstEntry(position, QStringLiteral("malformed abbreviation code (more than 10 bytes, or past the end of the unit)"));
        return nullptr;
    }
    if (!d || d->tag != DW_TAG_compile_unit)
        return nullptr;
    Pool::CurrentScope scope(&pool);
    auto *e = new DwarfDebuggingInformationEntry(byteOrder, this, d, r, position);
    if (!r.ok()) {
        reportFirstEntry(position, QStringLiteral("attributes run past the end of the unit"));
        return nullptr;
    }
    return e;
}

// The first entry is read several times during a load: its fault is reported once.
void DwarfCompilationUnit::reportFirstEntry(unsigned position, const QString &detail)
{
    if (m_firstEntryReported)
        return;
    m_firstEntryReported = true;
    m_treeBuilt = true; // the tree would start with the same fault
    file->diagnostic("entry", offset + position, detail + QStringLiteral("; unit skipped"));
}

// The tree is built on the first call, or the first after releaseTree, so a lookup can bring a
// released tree back.
DwarfDebuggingInformationEntry *DwarfCompilationUnit::getfirst()
{
    if (!m_treeBuilt && file && m_valid)
        buildTree();
    return firstEntry;
}

// Reads the entries in order, without recursion: the stack holds the open sibling lists.
void DwarfCompilationUnit::buildTree()
{
    // Set before anything is read: names and addresses are looked up further down through
    // references, which can come back to getfirst of this unit, and it must not start a second
    // build.
    m_treeBuilt = true;
    Pool::CurrentScope scope(&treePool);
    // One open list of siblings: the entry they belong to and the last one linked so far, which
    // the next is hung on. The first level has no parent, and its first entry becomes firstEntry.
    struct Level {
        DwarfDebuggingInformationEntry *parent;
        DwarfDebuggingInformationEntry *last;
    };
    std::vector<Level> open{{nullptr, nullptr}};
    ByteReader r = reader(firstEntryOffset);
    while (r.offset() < size_t(unitEnd - unitStart)) {
        const unsigned position = unsigned(r.offset());
        const uint64_t code = r.uleb128();
        if (!r.ok()) {
            file->diagnostic("entry", offset + position,
                             QStringLiteral("malformed abbreviation code (more than 10 bytes, or past the end of the unit)"));
            break;
        }
        // A zero code ends the current list; the next entry is then a sibling of the parent.
        if (code == 0) {
            if (open.size() == 1)
                break; // the top-level list ends
            open.pop_back();
            continue;
        }
        DwarfAbbreviationDeclaration *d = getAbbreviation(int(code));
        if (!d) {
            DwarfFile::diagnosticLine(QStringLiteral("what is happening couldn't find abbrev 0x%1 offset 0x%2")
                                          .arg(unsigned(code), 0, 16).arg(position, 0, 16));
            // The line above names no file: the usual form says which one, and where.
            file->diagnostic("entry", offset + position,
                             QStringLiteral("abbreviation code 0x%1 has no declaration; the unit's entries end here")
                                 .arg(unsigned(code), 0, 16));
            break;
        }
        DwarfDebuggingInformationEntry *e;
        // Subprograms and variables get their own classes and lists, yet go into entries like the
        // rest, so getoffset finds them.
        if (d->tag == DW_TAG_subprogram) {
            auto *s = new DwarfDebuggingInformationSubprogram(byteOrder, this, d, r, position);
            subprograms.push_back(s);
            e = s;
        } else if (d->tag == DW_TAG_variable) {
            auto *v = new DwarfDebuggingInformationVariable(byteOrder, this, d, r, position);
            variables.push_back(v);
            e = v;
        } else {
            e = new DwarfDebuggingInformationEntry(byteOrder, this, d, r, position);
        }
        // A reference into open: the push_back at the end of the loop may move the vector, so
        // level must not be used after it.
        Level &level = open.back();
        e->parent = level.parent;
        entries.push_back(e);
        if (level.last)
            level.last->next = e;
        else if (level.parent)
            level.parent->child = e;
        else
            firstEntry = e;
        level.last = e;
        // The entry cut short is already linked in and stays; the attributes ahead of the damage
        // can still be found.
        if (!r.ok()) {
            file->diagnostic("entry", offset + position, QStringLiteral("attributes run past the end of the unit"));
            break;
        }
        switch (d->tag) {
        case DW_TAG_class_type:
        case DW_TAG_structure_type:
        case DW_TAG_typedef:
        case DW_TAG_union_type:
        case DW_TAG_base_type:
        case DW_TAG_enumeration_type:
        case DW_TAG_subprogram:
        case DW_TAG_variable: {
            DwarfAttributeValue v;
            // Declarations are left out of the names, so that a search meets the definition. Only
            // the entry's own attributes are asked for, as an entry referred to may lie further on
            // and not be read yet.
            if (!e->getAttribute2(DW_AT_declaration, v)) {
                if (e->getAttribute2(DW_AT_name, v))
                    namedEntries.push_back(e);
                else
                    unnamedEntries.push_back(e);
            }
            break;
        }
        default:
            break;
        }
        if (d->hasChildren) {
            if (open.size() > size_t(maxNesting)) {
                file->diagnostic("entry", offset + position,
                                 QStringLiteral("entries nested deeper than %1; the rest of the unit is not read").arg(maxNesting));
                break;
            }
            open.push_back({e, nullptr});
        }
    }
    // Entries were read in offset order already; the others are sorted as the lookups need.
    // By their first address; those without code (declarations, abstract instances) and those the
    // linker dropped at 0 come last, where no address search meets them.
    std::vector<std::pair<unsigned, DwarfDebuggingInformationSubprogram *>> keyed;
    keyed.reserve(subprograms.size());
    placedSubprograms = 0;
    for (DwarfDebuggingInformationSubprogram *s : subprograms) {
        DwarfAttributeValue v;
        // A low address of 0 counts as placed when liveAtZero finds the function to be there.
        // Entries without a place get the key ~0 and go behind: addresses 0x200, none and 0x100
        // come out as 0x100, 0x200, none, with placedSubprograms 2.
        const bool placed = s->getAttribute2(DW_AT_low_pc, v) && (v.value != 0 || file->liveAtZero(s));
        keyed.emplace_back(placed ? v.value : ~0u, s);
        placedSubprograms += placed;
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        subprograms[i] = keyed[i].second;
    for (DwarfDebuggingInformationEntry *e : unnamedEntries) {
        DwarfAttributeValue v;
        if (e->getAttribute(DW_AT_MIPS_linkage_name, v, false) || e->getAttribute(DW_AT_linkage_name, v, false)) {
            // A tree built again (after releaseTree) finds its names demangled already: they
            // outlive the tree, and taking them anew would keep every name once per build.
            auto kept = std::lower_bound(demangledNames.begin(), demangledNames.end(), e->offset,
                                         [](const std::pair<unsigned, const char *> &n, unsigned o) { return n.first < o; });
            if (kept == demangledNames.end() || kept->first != e->offset) {
                const QByteArray name = gcclib::demangle(v.text() ? v.text() : "", false).toLatin1();
                // The text goes into its own store, which releaseTree leaves alone; size + 1 takes
                // the terminator along.
                char *text = static_cast<char *>(demangledText.allocate(uint32_t(name.size() + 1)));
                std::memcpy(text, name.constData(), size_t(name.size()) + 1);
                kept = demangledNames.insert(kept, {e->offset, text});
            }
            if (*kept->second) {
                // getName gives this text from now on too, instead of searching for DW_AT_name.
                e->nameCache = kept->second;
                namedEntries.push_back(e);
            }
        } else if (DwarfDebuggingInformationEntry *declaration = e->getSpecification()) {
            DwarfAttributeValue n;
            if (!declaration->nameCache) {
                if (declaration->getAttribute(DW_AT_name, n, false)) {
                    if (!n.text())
                        continue;
                    declaration->nameCache = n.text();
                } else {
                    declaration->nameCache = "";
                }
            }
            e->nameCache = declaration->nameCache;
            namedEntries.push_back(e);
        }
    }
    // Sorted last, as the comparison goes by nameCache, which the loop above fills for entries
    // that have no name of their own.
    std::stable_sort(namedEntries.begin(), namedEntries.end(), NamedEntryLess());
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::getoffset(unsigned int off)
{
    // Finds an entry by its exact offset in the unit; an offset inside an entry gives null. The
    // search needs entries in offset order, which holds because buildTree reads them so and add
    // numbers them by their index.
    getfirst();
    auto it = std::lower_bound(entries.begin(), entries.end(), off,
                               [](const DwarfDebuggingInformationEntry *e, unsigned o) { return e->offset < o; });
    return it != entries.end() && (*it)->offset == off ? *it : nullptr;
}

int DwarfCompilationUnit::add(DwarfDebuggingInformationEntry *entry)
{
    entry->offset = unsigned(entries.size());
    entries.push_back(entry);
    return int(entry->offset);
}

void DwarfCompilationUnit::dump(FILE *out)
{
    ListingText t(out);
    for (DwarfDebuggingInformationEntry *e = getfirst(); e; e = e->next) {
        listEntry(t, e, 1);
        if (e->child)
            listEntries(t, e->child, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// The file

DwarfFile::DwarfFile(Endian::EndianType order) : byteOrder(order)
{
    frame = DwarfFrame(order, nullptr, 0, -1);
}

DwarfFile::~DwarfFile()
{
    for (DwarfCompilationUnit *u : units)
        delete u;
}

void DwarfFile::diagnostic(const char *what, unsigned long offset, const QString &detail) const
{
    diagnostic(fileName, what, offset, detail);
}

namespace {
bool s_diagnosticsQuiet = false;
unsigned s_diagnosticCount = 0;
}

void DwarfFile::diagnostic(const QString &file, const char *what, unsigned long offset, const QString &detail)
{
    diagnosticLine(QStringLiteral("'%1': %2 at offset 0x%3: %4")
                       .arg(file, QString::fromLatin1(what), QString::number(offset, 16), detail));
}

void DwarfFile::diagnosticLine(const QString &text)
{
    // Counted even when nothing is printed, so a caller can compare the counts before and after a
    // quiet load.
    ++s_diagnosticCount;
    if (s_diagnosticsQuiet)
        return;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void DwarfFile::setDiagnosticsQuiet(bool quiet)
{
    s_diagnosticsQuiet = quiet;
}

unsigned DwarfFile::diagnosticCount()
{
    return s_diagnosticCount;
}

const char *DwarfFile::sectionText(const Section &s, unsigned int offset)
{
    if (!s.data || offset >= s.size)
        return nullptr;
    const char *text = reinterpret_cast<const char *>(s.data) + offset;
    // The text is returned in place, so a terminator must lie within the section; without one a
    // caller's strlen would run past the end.
    return std::memchr(text, 0, s.size - offset) ? text : nullptr;
}

const char *DwarfFile::getString(unsigned int offset) const
{
    return sectionText(str, offset);
}

const char *DwarfFile::getLineString(unsigned int offset) const
{
    return sectionText(lineStr, offset);
}

DwarfCompilationUnit *DwarfFile::getDwarfCompilationUnit(unsigned int offset) const
{
    auto it = std::lower_bound(units.begin(), units.end(), offset,
                               [](const DwarfCompilationUnit *u, unsigned o) { return u->offset < o; });
    return it != units.end() && (*it)->offset == offset ? *it : nullptr;
}

DwarfDebuggingInformationEntry *DwarfFile::getoffset(unsigned int sectionOffset) const
{
    auto it = std::upper_bound(units.begin(), units.end(), sectionOffset,
                               [](unsigned o, const DwarfCompilationUnit *u) { return o < u->offset; });
    // upper_bound gives the first unit behind the offset, and the one before it is the candidate:
    // with units at 0 and 0x80, 0x95 is looked for at 0x15 of the second. An offset in a unit that
    // was skipped matches no entry and gives null.
    if (it == units.begin())
        return nullptr;
    --it;
    return (*it)->getoffset(sectionOffset - (*it)->offset);
}

void DwarfFile::loadDebugInformation(ElfFile *elf, unsigned int loadAddress)
{
    loadOffset = loadAddress;
    fileName = elf->sourceName;
    // Pages are given back only when trees are released too; with keepEntryTrees the pointer stays
    // null and releaseSectionPages does nothing.
    m_pageSource = keepEntryTrees ? nullptr : elf;
    // The bytes are not copied, so the ELF file has to stay loaded as long as this object is used.
    // A section that is missing is left as a fresh Section.
    auto take = [elf](const char *name) {
        Section s;
        if (ElfSection *e = elf->getSection(QString::fromLatin1(name))) {
            s.data = e->data;
            s.size = e->fileSize();
        }
        return s;
    };
    abbrev = take(".debug_abbrev");
    info = take(".debug_info");
    loc = take(".debug_loc");
    str = take(".debug_str");
    arangesSection = take(".debug_aranges");
    ranges = take(".debug_ranges");
    line = take(".debug_line");
    lineStr = take(".debug_line_str");
    strOffsets = take(".debug_str_offsets");
    addr = take(".debug_addr");
    rnglists = take(".debug_rnglists");
    loclists = take(".debug_loclists");
    frameSection = take(".debug_frame");
    pubnamesSection = take(".debug_pubnames");
    frame.fileName = fileName;
    frame.loadOffset = loadAddress;
    frame.setSource(elf->linkedByADS12, frameSection.data, int(frameSection.size));
    // An address of 0 is ambiguous: dropped code has it, yet a vector table or real code may be
    // placed there. The symbols at 0 decide which it is.
    zeroIsCode = false;
    std::vector<ElfSymbol *> atZero;
    elf->findSymbols(0, atZero);
    elf->findSymbols(1, atZero); // Thumb code at 0
    // A function, or an assembler's code mapping symbol ($a, $t: its labels have no type), at 0;
    // a Cortex-M vector table there is an object with a data mapping symbol ($d).
    for (ElfSymbol *symbol : elf->otherSymbols)
        if ((symbol->entry->st_value & ~1u) == 0 && symbol->entry->st_shndx && symbol->entry->st_shndx < 0xff00
            && (symbol->name == QLatin1String("$a") || symbol->name == QLatin1String("$t")
                || symbol->name.startsWith(QLatin1String("$a.")) || symbol->name.startsWith(QLatin1String("$t."))))
            atZero.push_back(symbol);
    for (ElfSymbol *symbol : atZero) {
        const unsigned type = symbol->entry->st_info & 0xF;
        const bool mapping = symbol->name.startsWith(QLatin1Char('$'));
        ElfSection *section = symbol->entry->st_shndx && symbol->entry->st_shndx < 0xff00
                                  ? elf->getSection(int(symbol->entry->st_shndx))
                                  : nullptr;
        // Bit 0 of a Thumb function's value is the state and not part of the address. A symbol
        // proves code at 0 only in an allocated, executable section that itself starts there.
        if ((symbol->entry->st_value & ~1u) == 0
            && (type == Elf::STT_FUNC || type == 13 /* STT_ARM_TFUNC */ || mapping) && section
            && (section->header->sh_flags & (Elf::SHF_ALLOC | Elf::SHF_EXECINSTR))
                   == (Elf::SHF_ALLOC | Elf::SHF_EXECINSTR)
            && section->header->sh_addr == 0)
            zeroIsCode = true;
    }
    m_zeroFunctions.clear();
    m_zeroObjects.clear();
    std::vector<unsigned> zeroSizes;
    for (ElfSymbol *symbol : atZero) {
        const unsigned type = symbol->entry->st_info & 0xF;
        ElfSection *section = symbol->entry->st_shndx && symbol->entry->st_shndx < 0xff00
                                  ? elf->getSection(int(symbol->entry->st_shndx))
                                  : nullptr;
        if ((symbol->entry->st_value & ~1u) != 0 || !section || !(section->header->sh_flags & Elf::SHF_ALLOC))
            continue;
        // Kept by name, since the entries of dropped functions have the same low address 0.
        // zeroSizes runs parallel to m_zeroFunctions.
        if (type == Elf::STT_FUNC || type == 13 /* STT_ARM_TFUNC */) {
            m_zeroFunctions.push_back(symbol->name.toLatin1());
            zeroSizes.push_back(symbol->entry->st_size);
        } else if (type == Elf::STT_OBJECT) {
            m_zeroObjects.push_back(symbol->name.toLatin1());
        }
    }
    frame.setCodeAtZero(zeroIsCode, zeroSizes);
    // Comes last, as it asks zeroIsCode and, through buildTree, liveAtZero.
    readUnits(arangesSection.data && !elf->linkedByRVCT31);
}

// Tells an entry that really lies at 0 from one the linker dropped there, by comparing its names
// with those of the symbols at 0. Linkage names are tried before the plain name, as C++ symbols
// carry the former and C ones the latter.
bool DwarfFile::liveAtZero(DwarfDebuggingInformationEntry *entry)
{
    auto named = [entry](const std::vector<QByteArray> &names) {
        DwarfAttributeValue v;
        for (int attribute : {int(DW_AT_linkage_name), int(DW_AT_MIPS_linkage_name)})
            if (entry->getAttribute(attribute, v, false) && v.text()
                && std::find(names.begin(), names.end(), QByteArray(v.text())) != names.end())
                return true;
        const char *name = entry->getAttribute(DW_AT_name, v, false) ? v.text() : nullptr;
        if (!name) // a definition out of its declaration's scope
            if (DwarfDebuggingInformationEntry *declaration = entry->getSpecification(); declaration && declaration != entry)
                name = declaration->getAttribute(DW_AT_name, v, false) ? v.text() : nullptr;
        return name && std::find(names.begin(), names.end(), QByteArray(name)) != names.end();
    };
    // Without a function symbol at 0, code there is known from mapping symbols alone and no name
    // can be checked, so each subprogram is accepted. Other entries are matched with the objects,
    // where an empty list accepts none.
    if (unsigned(entry->tag) == DW_TAG_subprogram)
        return zeroIsCode && (m_zeroFunctions.empty() || named(m_zeroFunctions));
    return named(m_zeroObjects);
}

void DwarfFile::readUnits(bool arangesRead)
{
    m_zeroRows.clear();
    m_sequenceRanges.clear();
    if (arangesRead) {
        aranges.setSource(arangesSection.data, arangesSection.size, byteOrder, fileName);
        if (!zeroIsCode)
            aranges.removeAtZero();
    }
    const bool pubnamesRead = pubnamesSection.data != nullptr;
    if (pubnamesRead)
        pubnames.setSource(pubnamesSection.data, int(pubnamesSection.size), byteOrder, fileName);
    locationList.setSource(loc.data, int(loc.size), byteOrder);
    locationLists.setSource(loclists.data, int(loclists.size), byteOrder);
    bool clangSeen = false;
    std::vector<DwarfCompilationUnit *> read;
    if (info.data && info.size) {
        unsigned int offset = 0;
        while (offset < info.size) {
            auto *unit = new DwarfCompilationUnit(byteOrder, this, offset);
            const unsigned int next = unit->nextOffset();
            if (unit->valid()) {
                units.push_back(unit);
                read.push_back(unit);
            } else {
                delete unit;
            }
            // No step forward means the length could not be used; going on would read the same
            // place for ever.
            if (next <= offset)
                break;
            offset = next;
        }
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const DwarfCompilationUnit *a, const DwarfCompilationUnit *b) { return a->offset < b->offset; });
    // Every unit is known before any is indexed: an entry may take its name from an entry of a
    // unit further on (link-time optimisation puts the unit of the code before the units it
    // refers to), and a name looked up too early would stay empty.
    for (DwarfCompilationUnit *unit : read) {
        if (DwarfDebuggingInformationEntry *cu = unit->getCuOnly()) {
            DwarfAttributeValue producer;
            if (cu->getAttribute(DW_AT_producer, producer, false) && producer.text()
                && std::strstr(producer.text(), "clang")) {
                // For clang's units .debug_aranges is not relied on, even when the file has it.
                clangSeen = true;
                generateSourceAddressMap(false, unit);
            } else {
                generateSourceAddressMap(arangesRead, unit);
            }
        }
        if (!pubnamesRead)
            generatePubnames(unit);
        if (!keepEntryTrees)
            releaseUnit(unit);
    }
    // Due whenever generateSourceAddressMap may have been called with false, that is for units not
    // indexed by the table in the file.
    if (!arangesRead || clangSeen)
        aranges.sort();
    pubnames.sort();
    releaseSectionPages(str); // the sort compared the names in it
    addZeroRows();
    sourceAddressMap.done();
}

void DwarfFile::releaseUnit(DwarfCompilationUnit *unit)
{
    unit->releaseTree();
    if (!m_pageSource)
        return;
    if (unit->unitEnd > unit->unitStart)
        m_pageSource->releasePages(unit->unitStart, size_t(unit->unitEnd - unit->unitStart));
    // The sections the units share: the next unit reads again what it uses of them.
    for (const Section *s : {&str, &line, &loclists, &loc, &rnglists, &ranges})
        releaseSectionPages(*s);
}

void DwarfFile::releaseSectionPages(const Section &s) const
{
    if (m_pageSource && s.data)
        m_pageSource->releasePages(s.data, s.size);
}

QStringList DwarfFile::getSourceFileNames() const
{
    // Names keep the order in which the units first give them; contains makes each further name
    // cost a scan of the list.
    QStringList result;
    for (const DwarfCompilationUnit *u : units)
        for (const QString &name : u->getFileNames())
            if (!result.contains(name))
                result << name;
    return result;
}
