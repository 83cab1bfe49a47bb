/*
 * Walks the symbols of a loaded ELF file and prints, as XML, the registers that the chosen
 * variables of ".data" lead to. write() takes a variable's initial word as the group's start,
 * finds its debugging entry and hands the entry's type to displayType(), which recurses through
 * typedefs, qualifiers, arrays, unions and structures. The running offset goes down as an argument
 * and comes back as the return value, which lets the array case lay elements end to end. Output
 * goes straight to the FILE passed in, in the order of the walk.
 */
#include "debugger/dwarf/DwarfRegisterGroups.h"

#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"

#include <QByteArray>
#include <QStringList>

using namespace Dwarf;

namespace {

// Attribute texts are XML attribute values: names from C++ programs may hold '<', '>' or '&'.
QByteArray xml(const QString &text)
{
    QString t = text;
    // '&' has to be replaced first: done later, the '&' of a fresh "&lt;" would be escaped again
    // and '<' would come out as "&amp;lt;".
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return t.toUtf8();
}

// Reads a numeric attribute. Blocks and strings are refused because their `value` is not the
// number sought; for a block it is the length, as memberLocation() uses it. On false the caller's
// variable keeps its old value, so callers that ignore the result set it to 0 beforehand.
bool constant(DwarfDebuggingInformationEntry *entry, int attribute, unsigned &value)
{
    DwarfAttributeValue v;
    if (!entry->getAttribute(attribute, v, false) || v.kind == DwarfAttributeValue::Block
        || v.kind == DwarfAttributeValue::String)
        return false;
    value = v.value;
    return true;
}

bool has(DwarfDebuggingInformationEntry *entry, int attribute)
{
    DwarfAttributeValue v;
    return entry->getAttribute(attribute, v, false);
}

// Null when the entry names no type, as for a pointer to void; displayType() accepts that null and
// writes nothing.
DwarfDebuggingInformationEntry *typeOf(DwarfDebuggingInformationEntry *entry, DwarfFile *dwarf)
{
    DwarfAttributeValue v;
    if (!entry->getAttribute(DW_AT_type, v, false))
        return nullptr;
    return v.getR(dwarf);
}

QString nameOf(DwarfDebuggingInformationEntry *entry)
{
    const char *name = entry->getName();
    return name ? QString::fromLatin1(name) : QString();
}

// A bit field either way the producers describe it: DW_AT_bit_offset from the most significant
// bit of its storage unit, or (DWARF 4 on) DW_AT_data_bit_offset from the start of the
// structure.
bool isBitField(DwarfDebuggingInformationEntry *member)
{
    return has(member, DW_AT_bit_size) && (has(member, DW_AT_bit_offset) || has(member, DW_AT_data_bit_offset));
}

// The position of the field's least significant bit in a register of unitBits bits that starts
// at byte `base` of the structure.
unsigned bitStart(DwarfDebuggingInformationEntry *member, unsigned unitBits, unsigned base, Endian::EndianType order)
{
    unsigned size = 0, offset = 0;
    constant(member, DW_AT_bit_size, size);
    // Counted from the top of the unit: with 32 bits, bit offset 4 and size 8 the field starts at
    // 32 - 4 - 8 = 20.
    if (constant(member, DW_AT_bit_offset, offset))
        return unitBits - offset - size;
    constant(member, DW_AT_data_bit_offset, offset);
    // Counted from the start of the structure: bit 37, size 3 and base 4 give 37 - 32 = 5, the
    // answer for little-endian. Big-endian counts from the other end, 32 - 5 - 3 = 24.
    const unsigned relative = offset - 8 * base;
    return order == Endian::Little ? relative : unitBits - relative - size;
}

} // namespace

DwarfRegisterGroupWriter::DwarfRegisterGroupWriter(DwarfFile *dwarf, Endian::EndianType order, FILE *out)
    : m_dwarf(dwarf), m_order(order), m_out(out), m_evaluator(order)
{
}

void DwarfRegisterGroupWriter::write(ElfFile &elf)
{
    std::fputs("<Root>\n", m_out);
    // The table is sorted, so groups come out in name order. A special section index such as
    // SHN_ABS gives no section, which drops that symbol.
    for (ElfSymbol *symbol : elf.symbolsByName) {
        const ElfSection *section = elf.getSection(symbol->entry->st_shndx);
        if (!section || section->name() != QLatin1String(".data") || symbol->name.startsWith(QLatin1String("__")))
            continue;
        const QByteArray name = xml(symbol->name);
        // Without a buffer getDataEx() returns a pointer into the file image, and only if all four
        // bytes lie in the file contents of one segment. The word is still in the file's byte
        // order, hence the unpacking below.
        const unsigned char *word = elf.getDataEx(symbol->value(), 4, true, nullptr, 0);
        if (!word) {
            std::fprintf(m_out, "<!-- no program segment holds %s -->\n", name.constData());
            continue;
        }
        std::fprintf(m_out, "<RegisterGroup name=\"%s\" start=\"0x%08x\">\n", name.constData(),
                     Endian::unpackUINT32(word, 0, elf.endian()));
        DwarfDebuggingInformationEntry *entry = m_dwarf->getScopedSymbol(QStringList{symbol->name});
        if (!entry)
            std::fprintf(m_out, "ddie for %s not found\n", name.constData());
        else if (DwarfDebuggingInformationEntry *type = typeOf(entry, m_dwarf))
            displayType(type, QString(), 0, QStringLiteral("Read/Write"));
        std::fputs("</RegisterGroup>\n", m_out);
    }
    std::fputs("</Root>\n", m_out);
}

void DwarfRegisterGroupWriter::writeRegister(const QString &name, unsigned offset, unsigned size, const QString &access)
{
    std::fprintf(m_out, "  <Register name=\"%s\" start=\"+0x%04x\" size=\"%d\" access=\"%s\"/>\n",
                 xml(name).constData(), offset, int(size), xml(access).constData());
}

unsigned DwarfRegisterGroupWriter::memberLocation(DwarfDebuggingInformationEntry *member)
{
    DwarfAttributeValue v;
    if (!member->getAttribute(DW_AT_data_member_location, v, false))
        return 0;
    if (v.kind != DwarfAttributeValue::Block)
        return v.value; // DWARF 3 on: a plain offset
    // One evaluator serves all members, so values left by an earlier expression are dropped first.
    // The 0 pushed next stands for the structure's address: an expression that adds 8 then yields
    // 8, the member's offset.
    while (m_evaluator.stackSize() > 0)
        m_evaluator.pop();
    m_evaluator.push(0);
    bool inRegister = false, isValue = false;
    unsigned result = 0;
    m_evaluator.call(v.bytes(), v.value, member, inRegister, isValue, result);
    return result;
}

unsigned DwarfRegisterGroupWriter::displayType(DwarfDebuggingInformationEntry *entry, const QString &name,
                                               unsigned offset, const QString &access, int depth, bool inAggregate)
{
    // Each step through a typedef, qualifier, pointer or container adds 1 to `depth`. Past the
    // limit, or without a type, nothing is written and the offset comes back unchanged.
    if (!entry || depth > maxDepth)
        return offset;
    unsigned byteSize = 0;
    switch (entry->tag) {
    case DW_TAG_base_type:
        if (!constant(entry, DW_AT_byte_size, byteSize))
            return offset;
        writeRegister(name, offset, byteSize, access);
        return offset + byteSize;
    case DW_TAG_pointer_type:
    case DW_TAG_reference_type:
    case DW_TAG_rvalue_reference_type:
        if (inAggregate) {
            // A pointer inside the group is a register holding an address.
            if (!constant(entry, DW_AT_byte_size, byteSize))
                byteSize = 4;
            writeRegister(name, offset, byteSize, access);
            return offset + byteSize;
        }
        [[fallthrough]];
    case DW_TAG_typedef:
    case DW_TAG_volatile_type:
        return displayType(typeOf(entry, m_dwarf), name, offset, access, depth + 1, inAggregate);
    case DW_TAG_const_type:
        // The access text is only passed downwards, so everything below a const type is
        // "ReadOnly", including nested members.
        return displayType(typeOf(entry, m_dwarf), name, offset, QStringLiteral("ReadOnly"), depth + 1, inAggregate);
    case DW_TAG_array_type: {
        DwarfDebuggingInformationEntry *element = typeOf(entry, m_dwarf);
        DwarfDebuggingInformationEntry *range = entry->child;
        if (!element || !range || range->tag != DW_TAG_subrange_type)
            return offset;
        unsigned upper = 0, count = 0;
        // DW_AT_upper_bound is the last index, DW_AT_count the number of elements, so a count of 8
        // becomes 7. A count of 0 is refused because 0 - 1 would wrap.
        if (constant(range, DW_AT_upper_bound, upper)) {
            // All ones is -1, an array without elements. Without this test the clamp below would
            // turn it into 65536 elements.
            if (upper == 0xFFFFFFFFu)
                return offset;
        } else if (constant(range, DW_AT_count, count) && count > 0) {
            upper = count - 1;
        } else {
            return offset;
        }
        if (upper >= maxArrayElements)
            upper = maxArrayElements - 1;
        // Each element starts where the one before it ended: 12-byte structures named "CH" at 0x10
        // give the prefix "CH0" at 0x10 and "CH1" at 0x1c.
        for (unsigned i = 0; i <= upper; ++i)
            offset = displayType(element, name + QString::number(i), offset, access, depth + 1, true);
        return offset;
    }
    case DW_TAG_union_type: {
        DwarfDebuggingInformationEntry *last = entry->child;
        while (last && last->next)
            last = last->next;
        // The members of a union overlap, so just one of them, the last declared, is written.
        if (last)
            if (DwarfDebuggingInformationEntry *type = typeOf(last, m_dwarf))
                displayType(type, nameOf(last), offset, access, depth + 1, true);
        return offset;
    }
    case DW_TAG_structure_type:
    case DW_TAG_class_type: {
        const bool sized = constant(entry, DW_AT_byte_size, byteSize);
        bool bitFields = false;
        for (DwarfDebuggingInformationEntry *c = entry->child; c && !bitFields; c = c->next)
            bitFields = isBitField(c);
        // A named structure with at least one bit field becomes a single register that lists its
        // fields; its other members are not written. With an empty name, as directly below the top
        // pointer, the branch after this one gives each bit field a register of its own.
        if (!name.isEmpty() && bitFields) {
            const unsigned size = sized ? byteSize : 4;
            std::fprintf(m_out, "  <Register name=\"%s\" start=\"+0x%04x\" size=\"%d\" access=\"%s\">\n",
                         xml(name).constData(), offset, int(size), xml(access).constData());
            for (DwarfDebuggingInformationEntry *c = entry->child; c; c = c->next) {
                const QString field = nameOf(c);
                if (!isBitField(c) || field.startsWith(QLatin1String("res")))
                    continue;
                unsigned bits = 0;
                constant(c, DW_AT_bit_size, bits);
                std::fprintf(m_out, "    <BitField name=\"%s\" start=\"%d\" size=\"%d\"/>\n", xml(field).constData(),
                             int(bitStart(c, size * 8, 0, m_order)), int(bits));
            }
            std::fputs("  </Register>\n", m_out);
        } else {
            for (DwarfDebuggingInformationEntry *c = entry->child; c; c = c->next) {
                const QString member = nameOf(c);
                if (c->tag != DW_TAG_member || member.startsWith(QLatin1String("RES")))
                    continue;
                unsigned location = memberLocation(c);
                if (isBitField(c)) {
                    // If only the bit offset from the structure's start is known, bit 37 puts the
                    // register at 37 / 32 * 4 = 4, and bitStart() then counts from that byte.
                    unsigned bits = 0, dataBitOffset = 0;
                    constant(c, DW_AT_bit_size, bits);
                    // A field placed by its bit offset alone lies in the 32-bit word holding it.
                    if (!has(c, DW_AT_data_member_location) && constant(c, DW_AT_data_bit_offset, dataBitOffset))
                        location = dataBitOffset / 32 * 4;
                    std::fprintf(m_out, "  <Register name=\"%s\" start=\"+0x%04x\" access=\"%s\">\n",
                                 xml(member).constData(), offset + location, xml(access).constData());
                    std::fprintf(m_out, "    <BitField name=\"%s\" start=\"%d\" size=\"%d\"/>\n",
                                 xml(member).constData(), int(bitStart(c, 32, location, m_order)), int(bits));
                    std::fputs("  </Register>\n", m_out);
                } else if (DwarfDebuggingInformationEntry *type = typeOf(c, m_dwarf)) {
                    // The returned offset is ignored, since each member brings its own location.
                    displayType(type, name + member, offset + location, access, depth + 1, true);
                }
            }
        }
        // The declared size includes padding, which keeps the following array element at its true
        // place.
        return sized ? offset + byteSize : offset;
    }
    default:
        return offset;
    }
}
