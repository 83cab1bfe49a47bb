// Variables as trees of rows for the debug views: one walk of the variable's DWARF type over one
// buffered copy of its bytes, asking the builder how far to expand pointers, arrays and
// structures; and the parameter, local and global variable lists.
#include "debugger/dwarf/DwarfExpressionEvaluator.h"

#include "debugger/dwarf/DwarfExpressionEvaluatorPrivate.h"
#include "debugger/elf/Elf.h"
#include "debugger/VariableListBuilder.h"
#include "expr/ParserException.h"
#include "foundation/HException.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace dwexpr;

namespace {

// Wraps a raw word as an unsigned value of the given byte size; the pointer rows and the untyped
// variable's row use it.
ExpressionType unsignedValue(uint64_t x, unsigned size)
{
    return ExpressionType(static_cast<unsigned long long>(x), size);
}

} // namespace

// Makes the marker a row carries: a heap copy of the walked object's marker, moved to the byte
// about to be formatted. The caller owns it until it gives it to the builder, and deletes it when
// no row is added.
VarInfo *DwarfExpressionEvaluator::markerAtPointer(const VarInfo *v, DwarfDebuggingInformationEntry *type,
                                                   unsigned size)
{
    auto *copy = new VarInfo(v);
    copy->type = type;
    copy->size = size;
    // Without a block the row starts at the object's own offset. With one, an object at offset 4
    // whose walk has reached byte 8 gives a row at offset 12 in memory, or 8 in a register.
    const unsigned pointer = currentBlock() ? currentBlock()->getMemoryPointer() : 0;
    // A register's block starts at the object's offset in the register; the others at the
    // object's first byte.
    copy->offset = (v->kind == registerMarker ? 0 : v->offset) + pointer;
    // The row covers whole bytes even when v was a bit field. The bit field branch of
    // formatStructType sets both fields again after this call.
    copy->bitOffset = copy->bitSize = 0;
    return copy;
}

// Entry point of a walk. It decides from the marker's own type whether the bytes are needed,
// pushes one block for them and passes it to the format functions, which find it through
// currentBlock(). True does not promise a row: a failed push or an array without an element type
// also gives true.
bool DwarfExpressionEvaluator::formatVariable(const QString &name, const QString &expression, const VarInfo *v,
                                              VariableListBuilder *builder)
{
    m_view = builder;
    m_pendingTypeName = nullptr;
    BlockGuard guard(this);
    // The format functions take a non-const marker but copy it for their rows, so the caller's
    // marker keeps its position and type.
    auto *marker = const_cast<VarInfo *>(v);
    // fillMemoryBuffer can return without pushing a block, so success is judged by the stack
    // growing. Going on without this check would format whatever block lay underneath, or none.
    // The guard above drops the block on every way out.
    auto push = [&](bool lazy) {
        const int depth = blockDepth();
        fillMemoryBuffer(v, lazy);
        return blockDepth() > depth;
    };
    // A bit field is handled before its type is looked at: v->size is the size of the storage
    // unit, which is read whole, and the field's bits are then cut out of it.
    if (v->bitOffset != 0 || v->bitSize != 0) {
        if (!push(false))
            return true;
        const uint64_t value = currentBlock()->unpackBitField(0, v->size, v->bitOffset, v->bitSize);
        builder->addPrimitive(name, expression, bitFieldValue(v->type, value, v->size, v->bitSize), getTypeName(v->type),
                              new VarInfo(v));
        return true;
    }
    DwarfDebuggingInformationEntry *type = v->type;
    // A marker without a type, such as a plain register's, is shown as one address-sized word of
    // type void, and its row gets no marker.
    if (!type) {
        if (push(false))
            builder->addPrimitive(name, expression, unsignedValue(currentBlock()->getInt(int(addressSize)), addressSize),
                                  QStringLiteral("void"), nullptr);
        return true;
    }
    switch (type->tag) {
    case TAG_array_type: {
        DwarfDebuggingInformationEntry *element = targetOf(type);
        if (!element)
            return true;
        const unsigned size = getTypeSize(type);
        // incompleteArray is a side result of getTypeSize, so it is copied at once, before another
        // size query can change it.
        const bool lazy = incompleteArray;
        QString typeText = getTypeName(element);
        std::list<unsigned> counts;
        unsigned count = getArrayDetails(type->child, typeText, counts);
        // The collapsed form is settled before any block is pushed, so a large array that is shown
        // closed costs no read of its elements. For the other modes formatArrayType asks the view
        // again.
        if (builder->getArrayEvalMode(expression, typeText, count) == VariableListBuilder::ShowValue) {
            auto *row = new VarInfo(v);
            builder->addPrimitive(name, expression, addressSizeString(row, size), typeText, row);
            return true;
        }
        if (push(lazy))
            formatArrayType(name, expression, type, marker);
        return true;
    }
    case TAG_structure_type:
    case TAG_class_type:
    case TAG_union_type: {
        const QString typeText = getTypeName(type);
        const unsigned size = getTypeSize(type);
        const bool lazy = incompleteArray;
        // Mode 0 means the structure stays closed; other modes walk its members. As with arrays,
        // the question comes before the read, and a closed structure needs just its address and
        // size.
        const int mode = builder->getStructEvalMode(expression, typeText);
        if (mode != 0) {
            // A closed register with bit fields shows its contents as one unsigned integer of the
            // register's size, since the plain address and size text would say nothing about its
            // value.
            if (push(lazy))
                formatStructType(type->tag, name, expression, type, marker, QStringLiteral("."), nullptr);
        } else if (registerStructure) {
            if (push(false))
                formatType(name, expression, getUnsignedType(size), marker);
        } else {
            auto *row = new VarInfo(v);
            builder->addPrimitive(name, expression, addressSizeString(row, size), typeText, row);
        }
        return true;
    }
    // A marker whose type is a member entry has no location yet. A static member is looked up as a
    // variable of its own; another one is bound to the current object and formatted again, so that
    // "count" gets the expression "this->count".
    case TAG_member: {
        if (has(type, AT_external))
            return formatStaticMember(nameOf(type), type, builder);
        VarInfo *bound = getThisMember(v);
        return formatVariable(name, QStringLiteral("this->") + name, bound, builder);
    }
    // A function has no value to walk, so the bytes at its marker are shown as one unsigned int.
    case TAG_subprogram:
        if (push(false))
            formatType(name, expression, unsignedIntType, marker);
        return true;
    default:
        if (push(false))
            formatType(name, expression, type, marker);
        return true;
    }
}

// Dispatches on the type's tag for the bytes at the current block's memory pointer, which the
// caller must have set to the object's first byte. The recursion for members, elements and
// typedefs comes back through here. A null type, a missing block or an unhandled tag adds no row.
void DwarfExpressionEvaluator::formatType(const QString &name, const QString &expression,
                                          DwarfDebuggingInformationEntry *type, VarInfo *v)
{
    if (!type || !currentBlock())
        return;
    // Bounds chains the open-type check does not see, such as typedefs or qualifiers that refer to
    // each other, or pointers followed in a circle.
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return;
    switch (type->tag) {
    case TAG_array_type:
        formatArrayType(name, expression, type, v);
        return;
    case TAG_structure_type:
    case TAG_class_type:
    case TAG_union_type:
        formatStructType(type->tag, name, expression, type, v, QStringLiteral("."), nullptr);
        return;
    case TAG_enumeration_type:
        formatEnumerationType(name, expression, type, v);
        return;
    case TAG_pointer_type: {
        // A pointer entry without a DW_AT_type is C's void *, so voidType stands in for the
        // missing pointee.
        DwarfDebuggingInformationEntry *pointee = targetOf(type);
        formatPtrType(name, expression, pointee ? pointee : voidType, v);
        return;
    }
    case TAG_reference_type:
    case TAG_rvalue_reference_type: {
        // A reference to a value, a structure or a pointer reads what it refers to; one to
        // an array or a function shows its address, as a pointer does.
        DwarfDebuggingInformationEntry *referent = targetOf(type);
        // The stripped type only chooses the form. formatRefType gets the referent as written, so
        // that its type text keeps typedef names and qualifiers.
        DwarfDebuggingInformationEntry *plain = referent ? removeQualifiers(referent) : nullptr;
        if (plain && (isAggregate(plain->tag) || plain->tag == TAG_base_type || plain->tag == TAG_enumeration_type
                      || plain->tag == TAG_pointer_type))
            formatRefType(name, expression, referent, v);
        else
            formatPtrType(name, expression, targetOf(type) ? targetOf(type) : voidType, v);
        return;
    }
    case TAG_subroutine_type: {
        if (!m_elf)
            return;
        const unsigned address = unsigned(v->location);
        std::vector<ElfSymbol *> symbols;
        if (!m_elf->findSymbols(address, symbols))
            return;
        // Several function symbols can share an address, as aliases do. Their names are joined
        // into one text, for example "a;b", and symbols of other kinds or without a name are left
        // out.
        QStringList names;
        for (ElfSymbol *s : symbols)
            if ((s->entry->st_info & 0x0f) == 2 && !s->name.isEmpty()) // STT_FUNC
                names << s->name;
        const QString text = names.join(QLatin1Char(';'));
        m_view->addPrimitive(text, name, ExpressionType(text, 0), QString(), markerAtPointer(v, type, addressSize));
        return;
    }
    case TAG_typedef: {
        DwarfDebuggingInformationEntry *target = targetOf(type);
        if (!target)
            return;
        // The first typedef met wins: with A a typedef of B and B a typedef of a structure, the
        // row's type reads A. The name waits in m_pendingTypeName until the next getTypeName call.
        if (!m_pendingTypeName && *nameOf(type))
            m_pendingTypeName = nameOf(type);
        formatType(name, expression, target, v);
        return;
    }
    case TAG_base_type:
        formatBaseType(name, expression, type, v);
        return;
    // Qualifiers add nothing to the row and do not touch the pending typedef name. An entry with
    // no target, as for a const void, ends at the null check on entry.
    case TAG_const_type:
    case TAG_volatile_type:
        formatType(name, expression, targetOf(type), v);
        return;
    default:
        return;
    }
}

void DwarfExpressionEvaluator::formatBaseType(const QString &name, const QString &expression,
                                              DwarfDebuggingInformationEntry *type, VarInfo *v)
{
    formatScalar(name, expression, type, v, false);
}

void DwarfExpressionEvaluator::formatEnumerationType(const QString &name, const QString &expression,
                                                     DwarfDebuggingInformationEntry *type, VarInfo *v)
{
    formatScalar(name, expression, type, v, true);
}

void DwarfExpressionEvaluator::formatScalar(const QString &name, const QString &expression,
                                            DwarfDebuggingInformationEntry *type, VarInfo *v, bool enumeration)
{
    // The marker must be made before the value is decoded: it takes its offset from the memory
    // pointer, and decoding moves that pointer past the value.
    VarInfo *marker = markerAtPointer(v, type, getTypeSize(type));
    const QString typeText = getTypeName(type);
    m_view->addPrimitive(name, expression, enumeration ? decodeEnumerationType(type) : decodeBaseType(type), typeText,
                         marker);
}

// Multiplies the dimensions and appends them to the type text. For int a[2][3] the upper bounds 1
// and 2 give the sizes 2 and 3, a result of 6, the text "int[2][3]" and the counts {3, 2},
// innermost first. An entry without subranges gives 1.
unsigned DwarfExpressionEvaluator::getArrayDetails(DwarfDebuggingInformationEntry *firstChild, QString &typeText,
                                                   std::list<unsigned> &counts)
{
    unsigned count = 1;
    for (DwarfDebuggingInformationEntry *c = firstChild; c; c = c->next) {
        if (c->tag != TAG_subrange_type)
            continue;
        DwarfAttributeValue b;
        unsigned n = 0;
        // A bound held as a block is computed at run time and cannot be used as a number, so it
        // falls through to the count attribute and then to the unknown bound. An upper bound of
        // 0xffffffff wraps to 0 elements.
        if (c->getAttribute(AT_upper_bound, b, false) && b.kind != DwarfAttributeValue::Block)
            n = b.value + 1;
        else if (c->getAttribute(AT_count, b, false) && b.kind != DwarfAttributeValue::Block)
            n = b.value;
        else {
            // One unknown dimension makes the whole count unknown. The counts are emptied, so
            // callers treat the array as one-dimensional with 0 elements until the view sets
            // another count.
            typeText += QStringLiteral("[]");
            counts.clear();
            return 0;
        }
        count *= n;
        typeText += QLatin1Char('[') + QString::number(n) + QLatin1Char(']');
        counts.push_front(n);
    }
    return count;
}

void DwarfExpressionEvaluator::formatArrayRows(const QString &expression, DwarfDebuggingInformationEntry *element,
                                               VarInfo *v, const std::vector<unsigned> &dims, size_t level,
                                               unsigned rows, unsigned start)
{
    MemoryBlockInterface *block = currentBlock();
    const QString elementName = getTypeName(element);
    // The stride is the size of one row at this level. For int a[2][3][4] with 4-byte elements,
    // level 0 has a stride of 4 * 3 * 4 = 48 bytes and the row type "int[3][4]"; the last level
    // has a stride of 4.
    unsigned stride = getTypeSize(element);
    QString rowTypeText = elementName;
    for (size_t i = level + 1; i < dims.size(); ++i) {
        stride *= dims[i];
        rowTypeText += QLatin1Char('[') + QString::number(dims[i]) + QLatin1Char(']');
    }
    for (unsigned i = 0; i < rows; ++i) {
        const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        const unsigned at = start + i * stride;
        // Set afresh for every row, because formatting a row moves the pointer and a shortened
        // sub-array would leave it in the middle. markerAtPointer below relies on it too.
        block->setMemoryPointer(at);
        if (level + 1 == dims.size()) {
            formatType(index, expression + index, element, v);
            continue;
        }
        // The row is a sub-array that has no entry in the program's debug information, so a type
        // with the remaining dimensions is made for it. That lets its marker be formatted later as
        // an array in its own right.
        VarInfo *marker = markerAtPointer(v, trailingArrayType(element, dims, level + 1), stride);
        unsigned count = dims[level + 1];
        switch (m_view->getArrayEvalMode(expression + index, rowTypeText, count)) {
        case VariableListBuilder::ShowArray: {
            void *handle = m_view->beginArray(index, expression + index, addressSizeString(marker, stride),
                                              rowTypeText, marker, stride);
            // The view may have changed the count; min keeps it within the dimension, since
            // further rows would run into the next sub-array's bytes. Passing `at` keeps positions
            // relative to the same block.
            formatArrayRows(expression + index, element, v, dims, level + 1, std::min(count, dims[level + 1]), at);
            m_view->endArray(handle);
            break;
        }
        case VariableListBuilder::ShowValue:
            m_view->addPrimitive(index, expression + index, addressSizeString(marker, stride), rowTypeText, marker);
            break;
        default:
            // The other modes give the marker to the builder; here no row takes it.
            delete marker;
            break;
        }
    }
}

void DwarfExpressionEvaluator::formatArrayType(const QString &name, const QString &expression,
                                               DwarfDebuggingInformationEntry *type, VarInfo *v)
{
    MemoryBlockInterface *block = currentBlock();
    // The start is remembered because the elements move the pointer, and every element position as
    // well as the final position is worked out from it.
    const unsigned start = block->getMemoryPointer();
    DwarfDebuggingInformationEntry *element = targetOf(type);
    if (!element)
        return;
    const unsigned wholeSize = getTypeSize(type);
    OpenType open(m_open, type);
    if (open.recursive())
        return;
    QString typeText = getTypeName(element);
    std::list<unsigned> counts;
    const unsigned elements = getArrayDetails(type->child, typeText, counts);
    // A multi-dimensional array is an array of its rows (gdb's {{1, 2}, {3, 4}}): the view
    // decides how many rows of the first dimension it shows.
    const std::vector<unsigned> dims(counts.rbegin(), counts.rend());
    const bool nested = dims.size() >= 2;
    // The view is asked about rows, not elements: for int a[2][3] it gets 2, while `elements`
    // stays 6 for the size. It may change the count.
    unsigned count = nested ? dims.front() : elements;
    const int mode = m_view->getArrayEvalMode(expression, typeText, count);
    const unsigned elementSize = getTypeSize(element);
    // A one-dimensional array is sized by the elements shown, a nested one by its full extent. If
    // the view cuts an int array from 100 to 10 elements, total is 40 bytes while wholeSize stays
    // 400.
    const unsigned total = nested ? elementSize * elements : elementSize * count;
    VarInfo *marker = markerAtPointer(v, type, total);
    switch (mode) {
    case VariableListBuilder::ShowArray: {
        void *handle = m_view->beginArray(name, expression, addressSizeString(marker, total), typeText, marker, total);
        if (nested) {
            formatArrayRows(expression, element, v, dims, 0, std::min(count, dims.front()), start);
        } else {
            for (unsigned i = 0; i < count; ++i) {
                const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
                block->setMemoryPointer(start + i * elementSize);
                formatType(index, expression + index, element, v);
            }
        }
        m_view->endArray(handle);
        break;
    }
    case VariableListBuilder::ShowValue:
        m_view->addPrimitive(name, expression, addressSizeString(marker, total), typeText, marker);
        break;
    case VariableListBuilder::ShowString: {
        // One byte more than the array, so that a char array filled to its last element still ends
        // in a zero.
        std::vector<char> text(size_t(total) + 1, '\0');
        block->getBytes(total, reinterpret_cast<unsigned char *>(text.data()));
        m_view->addPrimitive(name, expression, ExpressionType(text.data(), int(total)), QStringLiteral("char *"),
                             marker);
        break;
    }
    default:
        delete marker;
        break;
    }
    // Leaves the pointer just past the whole array, however many elements were shown and wherever
    // the last one left it.
    block->setMemoryPointer(start);
    block->incrementMemoryPointer(wholeSize);
}

namespace {

// The expression a member's expression is built on: in parentheses unless it is a postfix
// expression already (a name, a member, an element), so that the member of *p is (*p).x, as C
// reads it, not *(p.x).
QString memberBase(const QString &expression)
{
    // Names, elements and members pass, so "a[1].b" is kept. An index that itself contains
    // brackets, as in "a[b[0]]", does not match and is put in parentheses, which does not change
    // its meaning.
    static const QRegularExpression postfix(
        QStringLiteral("^[A-Za-z_$][\\w$:]*(?:\\[[^\\[\\]]*\\]|\\.[A-Za-z_]\\w*|->[A-Za-z_]\\w*)*$"));
    if (expression.isEmpty() || postfix.match(expression).hasMatch())
        return expression;
    // Opening and closing with a parenthesis is not enough. In "(*p)" the depth returns to 0 at
    // the last character, so the text is kept; in "(a)+(b)" it does so at index 2, so the whole
    // still needs its own pair.
    if (expression.startsWith(QLatin1Char('(')) && expression.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        qsizetype i = 0;
        for (; i < expression.size(); ++i) {
            depth += expression.at(i) == QLatin1Char('(') ? 1 : expression.at(i) == QLatin1Char(')') ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (i == expression.size() - 1)
            return expression; // one parenthesised whole
    }
    return QLatin1Char('(') + expression + QLatin1Char(')');
}

} // namespace

// Formats the structure at the memory pointer, with v naming the object the block was read for. An
// empty name marks an anonymous member: it gets no row and its members appear directly under the
// outer object. A parentMarker is taken over by this call and replaces the structure's own marker
// in the row.
void DwarfExpressionEvaluator::formatStructType(int tag, const QString &name, const QString &expressionIn,
                                                DwarfDebuggingInformationEntry *type, VarInfo *v,
                                                const QString &separator, VarInfo *parentMarker)
{
    (void)tag;
    // The members' expressions are built on it; the structure's own row keeps the text given.
    const QString &expression = expressionIn;
    const QString memberOf = memberBase(expressionIn);
    MemoryBlockInterface *block = currentBlock();
    const unsigned start = block->getMemoryPointer();
    // Reached through a reference: the row is the reference's (its members are the object's).
    const QString reference = std::exchange(m_referenceAddress, QString());
    // Both reference texts are taken and emptied before any member is walked; otherwise the first
    // nested structure would show the outer reference's address and type.
    const QString referenceType = std::exchange(m_referenceType, QString());
    const QString typeText = reference.isEmpty() ? getTypeName(type) : referenceType;
    const unsigned size = getTypeSize(type);
    VarInfo *marker = markerAtPointer(v, type, size);
    DepthGuard depth(m_depth);
    OpenType open(m_open, type);
    // A structure that cannot be opened still gets a closed row and still moves the pointer by its
    // size, so what follows it is read from the right place.
    if (depth.tooDeep() || open.recursive()) {
        // Met again inside itself (a static member of its own class): shown collapsed.
        if (parentMarker) {
            delete marker;
            marker = parentMarker;
        }
        if (!name.isEmpty())
            m_view->addPrimitive(name, expression, addressSizeString(marker, size), typeText, marker);
        else
            delete marker;
        block->setMemoryPointer(start);
        block->incrementMemoryPointer(size);
        return;
    }
    // The structure's own address, which memberOffset needs for a base class whose offset is given
    // as an expression.
    const unsigned base = unsigned(v->location) + v->offset + (v->kind == registerMarker ? 0 : start);
    void *handle = nullptr;
    if (!name.isEmpty()) {
        ExpressionType value;
        if (!reference.isEmpty()) {
            value = ExpressionType(reference, 0);
        } else if (registerStructure) {
            // Decoding the register's whole value moves the pointer, so it is put back to the
            // start before the members are read.
            value = decodeType(getUnsignedType(size));
            block->setMemoryPointer(start);
        } else {
            value = addressSizeString(marker, size);
        }
        // The swap comes after the value was made: the text shows the structure's address, while
        // the row's marker stands for the pointer that led to it.
        if (parentMarker) {
            delete marker;
            marker = parentMarker;
        }
        handle = m_view->beginObject(name, expression, value, typeText, marker, size);
    } else {
        // Without a row nobody takes the markers, so both are freed here.
        delete marker;
        delete parentMarker;
    }
    for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
        // A static member has no bytes in this object. It is formatted from its own location with
        // its own block, which leaves this block and its pointer alone.
        if (c->tag == TAG_member && has(c, AT_external)) {
            formatStaticMember(nameOf(c), c, m_view);
            continue;
        }
        if (c->tag != TAG_member && c->tag != TAG_inheritance)
            continue;
        const bool inherited = c->tag == TAG_inheritance;
        unsigned offset = memberOffset(c, inherited ? base : 0);
        DwarfDebuggingInformationEntry *memberType = targetOf(c);
        const QString memberName = QString::fromLatin1(nameOf(c));
        unsigned storage = 0, bitOffset = 0, bitSize = 0;
        // memberBitField may also move the offset to the storage unit that holds the bits. The bit
        // offset counts from the unit's most significant bit: a 3-bit field in the lowest bits of
        // a 4-byte unit has bitOffset 29 and bitSize 3.
        if (!inherited && memberBitField(c, memberType, offset, storage, bitOffset, bitSize)) {
            block->setMemoryPointer(start + offset);
            const uint64_t value = block->unpackBitField(0, storage, bitOffset, bitSize);
            VarInfo *field = markerAtPointer(v, memberType, storage);
            // markerAtPointer cleared the bit position; without setting it again the marker would
            // stand for the whole storage unit instead of the field.
            field->bitOffset = bitOffset;
            field->bitSize = bitSize;
            m_view->addPrimitive(memberName, memberOf + separator + memberName,
                                 bitFieldValue(memberType, value, storage, bitSize), getTypeName(memberType), field);
            continue;
        }
        // The position is set from the structure's start, never carried on from the previous
        // member, because there can be padding between members and those of a union share offset
        // 0.
        block->setMemoryPointer(start + offset);
        // A base class is shown as a nested structure named after its type. It bypasses formatType
        // so that its members are joined with "::": for an object d, the base row is "d.Base" and
        // its member x is "d.Base::x".
        if (inherited) {
            DwarfDebuggingInformationEntry *baseType = removeQualifiers(getInheritedType(c));
            if (!baseType)
                continue;
            const QString baseName = QString::fromLatin1(nameOf(baseType));
            DepthGuard depth(m_depth);
            if (!depth.tooDeep())
                formatStructType(baseType->tag, baseName, memberOf + separator + baseName, baseType, v,
                                 QStringLiteral("::"), nullptr);
        } else if (!memberName.isEmpty()) {
            formatType(memberName, memberOf + separator + memberName, memberType, v);
        } else {
            // An anonymous structure or union passes the outer expression on, so its member x in
            // an object s is reached as "s.x", as C writes it.
            formatType(QString(), expression, memberType, v);
        }
    }
    if (!name.isEmpty())
        m_view->endObject(handle);
    // Members may have been walked out of order or partly, so the end is computed from the start
    // and the size.
    block->setMemoryPointer(start);
    block->incrementMemoryPointer(size);
}

namespace {

// Keeps the first plain value a walk gives, and its marker.
struct FirstValue : VariableListBuilder {
    bool seen = false;
    ExpressionType value;
    std::unique_ptr<MarkerType> marker;
    void addPrimitive(const QString &, const QString &, const ExpressionType &v, const QString &, MarkerType *m) override
    {
        // As with every builder, the marker passed in becomes this object's to free. Taking
        // ownership first means that later values' markers are freed on the early return.
        std::unique_ptr<MarkerType> owned(m);
        if (seen)
            return;
        seen = true;
        value = v;
        marker = std::move(owned);
    }
    void *beginObject(const QString &, const QString &, const ExpressionType &, const QString &, MarkerType *m,
                      unsigned) override
    {
        // Opening an aggregate records nothing, but its marker still has to be freed; the walk
        // goes on to the values inside it.
        delete m;
        return nullptr;
    }
    void endObject(void *) override {}
    void *beginArray(const QString &, const QString &, const ExpressionType &, const QString &, MarkerType *m,
                     unsigned) override
    {
        delete m;
        return nullptr;
    }
    void endArray(void *) override {}
};

} // namespace

// Reads the address the reference holds, then pushes a second block for the object itself. The row
// differs by referent: a structure shows the address and opens its members, another value shows
// the address and the value in one text.
void DwarfExpressionEvaluator::formatRefType(const QString &name, const QString &expression,
                                             DwarfDebuggingInformationEntry *referent, VarInfo *v)
{
    MemoryBlockInterface *block = currentBlock();
    VarInfo *marker = markerAtPointer(v, nullptr, addressSize);
    const unsigned pointer = unsigned(block->getInt(int(addressSize)));
    // The address is padded to eight hex digits: 0x80 becomes "@0x00000080".
    const QString at = QStringLiteral("@0x%1").arg(pointer, 8, 16, QLatin1Char('0'));
    const QString typeText = getTypeName(referent) + QLatin1Char('&');
    BlockGuard guard(this);
    std::vector<DwarfDebuggingInformationEntry *> outer;
    // The object behind a reference may be of a type that is being walked, which is no recursion
    // by value, so the walk goes on with an empty list. Restore puts the outer list back on every
    // way out, exceptions included; m_depth keeps counting across the reference.
    outer.swap(m_open);
    struct Restore {
        std::vector<DwarfDebuggingInformationEntry *> &open, &outer;
        ~Restore() { open.swap(outer); }
    } restore{m_open, outer};
    VarInfo object(this, memoryMarker, pointer, referent, 0, getTypeSize(referent), 0, 0, littleEndian(), addressSize);
    const int depth = blockDepth();
    // A failed read must not end the walk of the structure that holds the reference. It is caught
    // here and seen below as a stack that did not grow.
    try {
        fillMemoryBuffer(&object, false);
    } catch (const ParserException &) {
    } catch (const HException &) {
    }
    if (blockDepth() <= depth) {
        // The object cannot be read: gdb's form with what is known.
        m_view->addPrimitive(name, expression, ExpressionType(at + QStringLiteral(": <error>"), 0), typeText, marker);
        return;
    }
    DwarfDebuggingInformationEntry *structure = removeQualifiers(referent);
    if (structure && isAggregate(structure->tag)) {
        // formatStructType makes a marker of its own for the object. The address and type text
        // reach it through the two members, which it empties when it starts; they are cleared
        // again here in case it never took them.
        delete marker;
        m_referenceAddress = at;
        m_referenceType = typeText;
        formatStructType(structure->tag, name, expression, structure, &object, QStringLiteral("."), nullptr);
        m_referenceAddress.clear();
        m_referenceType.clear();
        return;
    }
    delete marker;
    // The referent is formatted as usual but into a collector in place of the view, so that its
    // value can be joined to the address in a single row. The view is put back before that row is
    // added.
    FirstValue first;
    VariableListBuilder *view = m_view;
    m_view = &first;
    formatType(name, expression, referent, &object);
    m_view = view;
    // The referent gave no plain value, for instance because its type is nested too deeply, so
    // there is nothing to show.
    if (!first.seen)
        return;
    const QString text = first.value.toStr(10, false, false, nullptr);
    // The row takes the marker collected from the walk, so it stands for the object referred to
    // and not for the place where the reference is stored.
    m_view->addPrimitive(name, expression, ExpressionType(at + QStringLiteral(": ") + text, 0), typeText,
                         first.marker.release());
}

void DwarfExpressionEvaluator::formatPtrType(const QString &name, const QString &expression,
                                             DwarfDebuggingInformationEntry *pointee, VarInfo *v)
{
    MemoryBlockInterface *block = currentBlock();
    VarInfo *marker = markerAtPointer(v, nullptr, addressSize);
    const unsigned pointer = unsigned(block->getInt(int(addressSize)));
    const QString pointeeText = getTypeName(pointee);
    // The view sets the count when it wants the pointer shown as an array. It decides from the
    // type and the pointer's value alone; nothing at the target address is read before it has
    // answered.
    unsigned count = 1;
    const int mode = m_view->getPointerEvalMode(expression, pointeeText, pointer, count);
    const unsigned pointeeSize = getTypeSize(pointee);
    BlockGuard guard(this);
    // What the pointer leads to may be of a type being walked: a list node's next node.
    std::vector<DwarfDebuggingInformationEntry *> outer;
    outer.swap(m_open);
    // A destructor does the restoring because the modes below return from many places and their
    // reads can throw.
    struct Restore {
        std::vector<DwarfDebuggingInformationEntry *> &open, &outer;
        ~Restore() { open.swap(outer); }
    } restore{m_open, outer};
    // Pushes a second block, for what the pointer leads to, and tells whether one was really
    // added. The guard drops it again, so the caller finds its own block current.
    auto pushAt = [&](VarInfo &object) {
        const int depth = blockDepth();
        fillMemoryBuffer(&object, false);
        return blockDepth() > depth;
    };
    switch (mode) {
    case VariableListBuilder::ShowValue:
        m_view->addPrimitive(name, expression, unsignedValue(pointer, addressSize), pointeeText + QLatin1Char('*'),
                             marker);
        return;
    case VariableListBuilder::Dereference: {
        VarInfo object(this, memoryMarker, pointer, pointee, 0, pointeeSize, 0, 0, littleEndian(), addressSize);
        if (!pushAt(object)) {
            delete marker;
            return;
        }
        // A structure opens directly under the pointer's row, without a "*" level between: its
        // members get expressions such as "p->x", and the row carries the pointer's marker.
        DwarfDebuggingInformationEntry *structure = removeQualifiers(pointee);
        if (structure && isAggregate(structure->tag)) {
            // Stripping the typedef would lose its name from the row's type text, so it is left
            // for the getTypeName call in formatStructType, unless an outer typedef has already
            // set one.
            if (structure != pointee && !m_pendingTypeName && pointee->tag == TAG_typedef)
                m_pendingTypeName = nameOf(pointee);
            formatStructType(structure->tag, name, expression, structure, &object, QStringLiteral("->"), marker);
        } else {
            // A pointer to anything else gets a row with its value and one child "*", whose
            // expression for a pointer p is "(*p)".
            void *handle = m_view->beginObject(name, expression, unsignedValue(pointer, addressSize),
                                               pointeeText + QLatin1Char('*'), marker, pointeeSize);
            formatType(QStringLiteral("*"), QStringLiteral("(*") + expression + QLatin1Char(')'), pointee, &object);
            m_view->endObject(handle);
        }
        return;
    }
    case VariableListBuilder::ShowArray: {
        // The elements are read in one block: three 4-byte elements need a single read of 12 bytes
        // and are then formatted at offsets 0, 4 and 8.
        VarInfo object(this, memoryMarker, pointer, pointee, 0, count * pointeeSize, 0, 0, littleEndian(),
                       addressSize);
        if (!pushAt(object)) {
            delete marker;
            return;
        }
        void *handle = m_view->beginArray(name, expression, unsignedValue(pointer, addressSize),
                                          pointeeText + QLatin1Char('[') + QString::number(count) + QLatin1Char(']'),
                                          marker, count * pointeeSize);
        // Kept because formatting an element that is itself a pointer pushes further blocks;
        // positions must always be set in this one.
        MemoryBlockInterface *elements = currentBlock();
        for (unsigned i = 0; i < count; ++i) {
            const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
            elements->setMemoryPointer(i * pointeeSize);
            formatType(index, expression + index, pointee, &object);
        }
        m_view->endArray(handle);
        return;
    }
    case VariableListBuilder::ShowString: {
        // Read in pieces up to the terminating zero, so that a string near the end of readable
        // memory still shows: only a fault on the first piece fails.
        constexpr unsigned longest = 256, piece = 32;
        // The zeroed extra byte ends the text even when all 256 bytes are read without a zero
        // among them.
        char text[longest + 1] = {};
        for (unsigned at = 0; at < longest; at += piece) {
            try {
                readSpace(memoryMarker, pointer + at, piece, reinterpret_cast<unsigned char *>(text + at));
            } catch (const ParserException &) {
                // A fault on a later piece keeps the text read so far. On the first piece there is
                // nothing to show, so the marker is freed and the exception goes on to the caller.
                if (at == 0) {
                    delete marker;
                    throw;
                }
                break;
            }
            // A text of 40 characters ends in the second piece, so 64 bytes are read and the loop
            // stops there.
            if (std::memchr(text + at, 0, piece))
                break;
        }
        m_view->addPrimitive(name, expression, ExpressionType(text, int(longest)), QStringLiteral("char *"), marker);
        return;
    }
    default:
        delete marker;
        return;
    }
}

// The member entry inside the class is a declaration, so the variable is looked up again by class
// and member name to find an entry with a location. False means that it could not be found: an
// unnamed class, no debug information, or no location.
bool DwarfExpressionEvaluator::formatStaticMember(const char *name, DwarfDebuggingInformationEntry *member,
                                                  VariableListBuilder *builder)
{
    DwarfDebuggingInformationEntry *cls = member->parent;
    if (!cls || !*nameOf(cls) || !m_dwarf)
        return false;
    const QString className = QString::fromLatin1(nameOf(cls));
    const QString memberName = QString::fromLatin1(name);
    DwarfDebuggingInformationEntry *e = m_dwarf->getScopedSymbol({className, memberName});
    DwarfAttributeValue location;
    if (!e || !e->getAttribute(AT_location, location, false))
        return false;
    std::unique_ptr<VarInfo> marker(getVarInfo(e, location));
    if (!marker)
        return false;
    // The static member is a variable of its own, read with a block of its own.
    VariableListBuilder *view = m_view;
    const char *pending = m_pendingTypeName;
    const bool result = formatVariable(memberName, className + QStringLiteral("::") + memberName, marker.get(), builder);
    // formatVariable sets the view and clears the pending type name for its own walk; the walk
    // that is still in progress around this call needs its own values back.
    m_view = view;
    m_pendingTypeName = pending;
    return result;
}

// Collects the global variables among the entries and their siblings, going down into compile
// units but not into functions or other scopes. Variables without the external flag, such as a
// file's static ones, are left out.
void DwarfExpressionEvaluator::getVariables(DwarfDebuggingInformationEntry *first,
                                            std::list<DwarfDebuggingInformationEntry *> &out)
{
    for (DwarfDebuggingInformationEntry *e = first; e; e = e->next) {
        if (e->tag == TAG_compile_unit)
            getVariables(e->child, out);
        else if (e->tag == TAG_variable && constant(e, AT_external, 0) != 0 && !optimisedAway(e))
            out.push_back(e);
    }
}

void DwarfExpressionEvaluator::build(buildType which, VariableListBuilder *builder)
{
    std::list<DwarfDebuggingInformationEntry *> entries;
    if (which == Globals) {
        if (m_dwarf)
            for (DwarfCompilationUnit *unit : m_dwarf->units)
                getVariables(unit->getfirst(), entries);
    } else if (m_dwarf) {
        // The frame's program counter and inline depth select the function whose variables are
        // listed. When no function is found there, the list stays empty.
        DwarfLocator locator(m_dwarf, getInlineDepth());
        locator.locate(getLocationAddress());
        if (locator.function) {
            if (which == Parameters) {
                locator.getParameters(entries);
            } else {
                // The names visible in the scope, less the parameters and what is declared
                // outside the function (file-scope variables have a list of their own).
                locator.getLocals(entries);
                // An inlined or out-of-line copy of a function can have variables that are
                // declared under its abstract origin, so both entries count as being inside the
                // function.
                DwarfDebuggingInformationEntry *origin = locator.function->getAbstractOrigin();
                // Climbs the parents until it meets the function or its origin. A local in a
                // nested block gets there through the block and is kept; a file-scope variable
                // runs out of parents and is removed.
                entries.remove_if([&](DwarfDebuggingInformationEntry *e) {
                    if (e->tag != TAG_variable)
                        return true;
                    DwarfDebuggingInformationEntry *p = e->parent;
                    while (p && p != locator.function && p != origin)
                        p = p->parent;
                    return p == nullptr;
                });
            }
        }
    }
    for (DwarfDebuggingInformationEntry *e : entries) {
        // Every parameter and local is listed, as gdb lists them: one kept only as a constant
        // with its value, one with no location here (none at all, or a location list without
        // an entry for this address) as "<optimized out>".
        const QString name = QString::fromLatin1(nameOf(e));
        if (name.isEmpty())
            continue;
        DwarfAttributeValue location;
        const bool located = e->getAttribute(AT_location, location, false);
        // One variable that cannot be read (its location fails, its memory faults) leaves the
        // others listed.
        try {
            // The marker is needed only while the variable is formatted, since the rows carry
            // copies. A location that yields no marker leads on to the "<optimized out>" row.
            std::unique_ptr<VarInfo> marker(located ? getVarInfo(e, location) : nullptr);
            if (!located && which != Globals) {
                if (VarInfo *constant = getConstantValue(e))
                    marker.reset(constant);
            }
            if (marker) {
                formatVariable(name, name, marker.get(), builder);
                continue;
            }
        } catch (const ParserException &) {
            continue;
        } catch (const HException &) {
            continue;
        }
        // Reached when there was neither a marker nor an exception. A global in that state is left
        // out of its list without a row.
        if (which != Globals)
            builder->addPrimitive(name, name, ExpressionType(QStringLiteral("<optimized out>"), 15), QString(), nullptr);
    }
}

// A result that is a typed object goes through the same walk as a listed variable, so it can be
// expanded and its rows carry markers. Any other result becomes a single row without a type text
// or a marker.
bool DwarfExpressionEvaluator::formatExpression(const QString &name, const QString &expression,
                                                VariableListBuilder *builder)
{
    ExpressionType value = parseAndEvaluate(expression);
    if (value.getType() == ExpressionType::Marker && dynamic_cast<VarInfo *>(value.getMarker()))
        return formatVariable(name, expression, varInfo(value.getMarker()), builder);
    // Reduces what is left, such as a marker of another kind, to a plain value before it is
    // tested; a result with no value adds no row.
    value.evaluate();
    if (value.getType() == ExpressionType::None)
        return false;
    builder->addPrimitive(name, expression, value, QString(), nullptr);
    return true;
}
