// The evaluator's construction, its markers and the type services every operation relies on:
// built-in types, type references, sizes, C names of types, member and class lookup and the
// types written in expressions.
#include "debugger/dwarf/DwarfExpressionEvaluator.h"

#include "debugger/dwarf/DwarfExpressionEvaluatorPrivate.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "expr/Expression.h"

#include <algorithm>
#include <cstring>

using namespace dwexpr;

// ---------------------------------------------------------------------------------------------
// VarInfo

VarInfo::VarInfo(DwarfExpressionEvaluator *e, markerType k, uint64_t value, DwarfDebuggingInformationEntry *t,
                 uint32_t off, uint32_t sz, uint32_t bitOff, uint32_t bitSz, bool little, uint32_t addrSize)
    : DebugMarkerType(k, little, addrSize, value, off, sz, bitOff, bitSz), type(t), evaluator(e)
{
}

// The type entry and the evaluator are shared with the original, not duplicated. getAddress relies
// on this copy so that it can shift the offset without touching the marker it started from.
VarInfo::VarInfo(const VarInfo *o) : DebugMarkerType(*o), type(o->type), evaluator(o->evaluator)
{
}

// The register number goes where a memory marker keeps its address, while offset, size and bit
// size start at 0. A caller that needs a width has to take it from elsewhere.
VarInfo::VarInfo(DwarfExpressionEvaluator *e, unsigned registerNumber, uint32_t bitOff, bool little,
                 uint32_t addrSize)
    : DebugMarkerType(registerMarker, little, addrSize, registerNumber, 0, 0, bitOff, 0), evaluator(e)
{
}

ExpressionType VarInfo::getValue()
{
    // An unbound member of `this` is bound first, as the parser's getValue does.
    if (type && type->tag == TAG_member)
        return evaluator->decodeVariable(evaluator->getThisMember(this));
    return evaluator->decodeVariable(this);
}

// Rebinds this marker in place to the register called name. Type, offset and size stay as they
// were, so the marker is afterwards read from the register with its old type.
void VarInfo::setValue(const QString &name)
{
    kind = registerMarker;
    // Going through int64_t keeps the sign of a negative number when it is widened: -1 would
    // become 0xFFFFFFFFFFFFFFFF and not 0x00000000FFFFFFFF.
    location = uint64_t(int64_t(evaluator->getRegNumber(name.toLatin1().constData())));
}

QString VarInfo::registerNumberToName(unsigned number)
{
    return evaluator->getRegName(number);
}

namespace {

// The element type of a one-dimensional array (C's decay of an array to a pointer to its first
// element); null for anything else.
DwarfDebuggingInformationEntry *decayedElement(DwarfExpressionEvaluator *evaluator, DwarfDebuggingInformationEntry *t)
{
    if (!t || t->tag != TAG_array_type)
        return nullptr;
    // Each subrange child is one dimension. An int a[2][3] has two, so it gives null here and does
    // not decay, whereas int a[6] has one and decays to a pointer to int.
    int dimensions = 0;
    for (DwarfDebuggingInformationEntry *c = t->child; c; c = c->next)
        dimensions += c->tag == 0x21; // DW_TAG_subrange_type
    DwarfAttributeValue v;
    DwarfDebuggingInformationEntry *element = t->getAttribute(AT_type, v, false) ? v.getR(evaluator->dwarfFile()) : nullptr;
    // An element of size 0 is refused, so pointerStride can return this size without confusing it
    // with its 0 for "not a pointer". Calling getTypeSize also overwrites the evaluator's
    // incompleteArray flag.
    return dimensions == 1 && element && evaluator->getTypeSize(element) ? element : nullptr;
}

} // namespace

// Returns the number of bytes that adding 1 moves this object by, or 0 when it is neither a
// pointer nor a one-dimensional array in memory. A pointer to a 4-byte int gives 4, and a pointer
// without a target type gives 1.
unsigned VarInfo::pointerStride()
{
    DwarfDebuggingInformationEntry *t = evaluator->removeQualifiers(type);
    // An array in memory takes part as a pointer to its first element (arr + 1, as in C).
    if (kind == memoryMarker)
        if (DwarfDebuggingInformationEntry *element = decayedElement(evaluator, t))
            return evaluator->getTypeSize(element);
    if (!t || t->tag != TAG_pointer_type)
        return 0;
    DwarfAttributeValue v;
    DwarfDebuggingInformationEntry *target = t->getAttribute(AT_type, v, false) ? v.getR(evaluator->dwarfFile()) : nullptr;
    // void * moves by bytes, as gcc's extension and gdb have it.
    const unsigned size = target ? evaluator->getTypeSize(target) : 1;
    // A target whose size comes out as 0 still moves by one byte, because 0 is reserved for
    // objects that do not take part in pointer arithmetic.
    return size ? size : 1;
}

// An array contributes the address where it lies, since its contents are elements and not an
// address. A pointer has to be read first, because its contents are the address wanted.
unsigned long long VarInfo::pointerAddress()
{
    if (kind == memoryMarker && decayedElement(evaluator, evaluator->removeQualifiers(type)))
        return address();
    return getValue().getUInteger();
}

// The distance is in bytes, so an element count must already be multiplied by pointerStride:
// moving an int pointer by 3 elements takes 12. A negative distance works through unsigned
// wrap-around.
ExpressionType VarInfo::pointerMoved(long long bytes)
{
    if (kind == memoryMarker)
        if (DwarfDebuggingInformationEntry *element = decayedElement(evaluator, evaluator->removeQualifiers(type)))
            return evaluator->elementPointer(element, uint64_t(address()) + uint64_t(bytes));
    ExpressionType current = getValue();
    // The sum is cut to the target's address width. With 4-byte addresses 0xFFFFFFFC moved by 8
    // becomes 4. The test for 8 bytes or more is needed because shifting a 64-bit one by 64 is
    // undefined.
    const uint64_t moved = (current.getUInteger() + uint64_t(bytes)) & (addressSize >= 8 ? ~0ull : (1ull << (8 * addressSize)) - 1);
    // The result is a constant marker that holds the moved address under the old pointer type. It
    // no longer refers to the place the pointer was read from, so the original variable is not
    // changed by the arithmetic.
    return ExpressionType(evaluator->keepMarker(
        new VarInfo(evaluator, constantMarker, moved, type, 0, addressSize, 0, 0, littleEndian, addressSize)));
}

// ---------------------------------------------------------------------------------------------
// Construction

DwarfExpressionEvaluator::DwarfExpressionEvaluator(Endian::EndianType order, unsigned int size, Lexer *lexer)
    : DwarfLocationExpressionEvaluator(order), DebugExpressionParser(lexer, order, size),
      m_unit(std::make_unique<DwarfCompilationUnit>(order))
{
    // int, unsigned int and void take the size given to the constructor, while the other built-in
    // types have fixed sizes. getUnsignedType can therefore count on unsigned long being four
    // bytes whatever this word is.
    const int word = int(size);
    // Plain char is unsigned on ARM (the procedure call standard's choice); a program's own
    // "char" base type, where it has one, decides instead (getType).
    charType = mkBaseType("char", ATE_unsigned_char, 1);
    signedCharType = mkBaseType("signed char", ATE_signed_char, 1);
    unsignedCharType = mkBaseType("unsigned char", ATE_unsigned_char, 1);
    shortType = mkBaseType("short", ATE_signed, 2);
    unsignedShortType = mkBaseType("unsigned short", ATE_unsigned, 2);
    intType = mkBaseType("int", ATE_signed, word);
    unsignedIntType = mkBaseType("unsigned int", ATE_unsigned, word);
    longType = mkBaseType("long", ATE_signed, 4);
    unsignedLongType = mkBaseType("unsigned long", ATE_unsigned, 4);
    longLongType = mkBaseType("long long", ATE_signed, 8);
    unsignedLongLongType = mkBaseType("unsigned long long", ATE_unsigned, 8);
    voidType = mkBaseType("void", ATE_unsigned, word);
    floatType = mkBaseType("float", ATE_float, 4);
    doubleType = mkBaseType("double", ATE_float, 8);
    boolType = mkBaseType("_Bool", ATE_boolean, 1);
}

// Covers just the three names that getType can meet as a UserType with no definition in the
// program. The integer types come as kinds of SimpleType and are mapped there. A null or other
// name gives null.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::builtinType(const char *name) const
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "float") == 0)
        return floatType;
    if (std::strcmp(name, "double") == 0)
        return doubleType;
    if (std::strcmp(name, "_Bool") == 0)
        return boolType;
    return nullptr;
}

// The body runs before the members are destroyed, so m_unit and its pool still exist while the
// entries in m_made are taken down. Moving that loop after the release of the unit would run
// destructors on freed storage.
DwarfExpressionEvaluator::~DwarfExpressionEvaluator()
{
    while (blockDepth() > 0)
        discardMemoryBuffer();
    stack.clear();
    for (DwarfDebuggingInformationEntry *e : m_made)
        delete e; // runs the destructor; the storage goes with the pool
}

// Both base classes have a byteOrder of their own and the private unit has a third. New entries
// are made with the unit's order, so all three must change together or built types and evaluated
// expressions would disagree.
void DwarfExpressionEvaluator::setEndian(Endian::EndianType order)
{
    DwarfLocationExpressionEvaluator::byteOrder = order;
    DebugExpressionParser::byteOrder = order;
    m_unit->byteOrder = order;
}

void DwarfExpressionEvaluator::setDebuggingInformation(ElfDwarfFile *file)
{
    setDebuggingInformation(file ? file->elfFile : nullptr, file ? file->dwarfFile : nullptr);
}

// Without an ELF file the byte order stays as it was, so clearing the debugging information does
// not bring back the order given to the constructor.
void DwarfExpressionEvaluator::setDebuggingInformation(ElfFile *elf, DwarfFile *dwarf)
{
    m_elf = elf;
    m_dwarf = dwarf;
    if (m_elf)
        setEndian(m_elf->endian());
}

// Makes an entry in the private unit's pool and records it in m_made, without adding it to the
// unit. This evaluator's destructor ends such entries, unlike the clones from addCloneOf, which
// the unit destroys.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::mkDwarfDebuggingInformationEntry(int tag)
{
    Pool::CurrentScope scope(&m_unit->pool);
    m_made.push_back(nullptr); // room first, so that a failed push_back leaks nothing
    m_made.back() = new DwarfDebuggingInformationEntry(m_unit->byteOrder, m_unit.get(), tag);
    return m_made.back();
}

// The name is stored by pointer, both in the attribute and in nameCache, so it must outlive the
// entry. The constructor passes string literals, which do. A name built at run time needs a copy
// in the pool first, as getType makes for register fields.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::mkBaseType(const char *name, unsigned int encoding,
                                                                     int byteSize)
{
    DwarfDebuggingInformationEntry *e = mkDwarfDebuggingInformationEntry(TAG_base_type);
    DwarfAttributeValue n;
    n.attribute = AT_name;
    n.form = FORM_string;
    n.kind = DwarfAttributeValue::String;
    // The length of a string attribute includes the terminating zero, so "char" is stored with 5.
    n.value = unsigned(std::strlen(name) + 1);
    n.data = name;
    e->addAttribute(n);
    DwarfAttributeValue s;
    s.attribute = AT_byte_size;
    s.form = FORM_data1;
    s.value = unsigned(byteSize);
    e->addAttribute(s);
    DwarfAttributeValue c;
    c.attribute = AT_encoding;
    c.form = FORM_data1;
    c.value = encoding;
    e->addAttribute(c);
    e->nameCache = name;
    return e;
}

int DwarfExpressionEvaluator::addCloneOf(DwarfDebuggingInformationEntry *entry)
{
    // The unit destroys the entries added to it.
    Pool::CurrentScope scope(&m_unit->pool);
    // A clone is added, and not the entry itself, because the entry may already be owned by m_made
    // or by the program's own units. Adding it directly would have it destroyed twice.
    auto *copy = new DwarfDebuggingInformationEntry(entry);
    return m_unit->add(copy);
}

// The value is what the private unit returned for the clone, and it means something only within
// that unit. That is why data names the unit along with it. Each call adds another clone, even for
// a type referred to before.
DwarfAttributeValue DwarfExpressionEvaluator::typeReferenceTo(DwarfDebuggingInformationEntry *entry)
{
    DwarfAttributeValue v;
    v.attribute = AT_type;
    v.form = FORM_ref4;
    v.kind = DwarfAttributeValue::Reference;
    v.value = unsigned(addCloneOf(entry));
    v.data = m_unit.get();
    return v;
}

namespace {

DwarfAttributeValue data4(int attribute, unsigned value)
{
    DwarfAttributeValue v;
    v.attribute = attribute;
    v.form = FORM_data4;
    v.value = value;
    return v;
}

void appendChild(DwarfDebuggingInformationEntry *parent, DwarfDebuggingInformationEntry *child)
{
    child->parent = parent;
    // Following the address of the link, not the entry, makes an empty list and a filled one the
    // same case. Children keep the order in which they are appended, which matters for array
    // dimensions. The walk covers the whole list on each call.
    DwarfDebuggingInformationEntry **link = &parent->child;
    while (*link)
        link = &(*link)->next;
    *link = child;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Type services

bool DwarfExpressionEvaluator::getAttribute(DwarfDebuggingInformationEntry *entry, int attribute,
                                            DwarfAttributeValue &value, bool flag)
{
    return entry && entry->getAttribute(attribute, value, flag);
}

// A type that is just declared in one unit, such as a struct known there by name alone, is
// replaced by its definition from anywhere in the program. If there is none, or the type has no
// name, the declaration itself is returned, and it may have no size or members.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::getTypeReference(const DwarfAttributeValue &value)
{
    DwarfDebuggingInformationEntry *e = value.getR(m_dwarf);
    if (!e)
        return nullptr;
    if (constant(e, AT_declaration, 0) != 0 && m_dwarf) {
        const char *name = e->getName();
        if (name && *name)
            if (DwarfDebuggingInformationEntry *definition = m_dwarf->getGlobalType(name))
                return definition;
    }
    return e;
}

// Null means that the entry has no AT_type, which is how DWARF writes void, or that the reference
// does not resolve. Going through getTypeReference means that callers get the full definition
// where one can be found.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::targetOf(DwarfDebuggingInformationEntry *entry)
{
    DwarfAttributeValue v;
    if (!entry || !entry->getAttribute(AT_type, v, false))
        return nullptr;
    return getTypeReference(v);
}

namespace {

// The element count of one dimension: DW_AT_upper_bound + 1, or DW_AT_count; false when the
// subrange has neither (an array of unknown bound).
bool dimension(DwarfDebuggingInformationEntry *subrange, unsigned &n)
{
    DwarfAttributeValue v;
    // A bound given as a block or a reference is worked out at run time, as for a variable-length
    // array, so its value is no element count and the other attribute is tried.
    if (subrange->getAttribute(AT_upper_bound, v, false) && v.kind != DwarfAttributeValue::Block
        && v.kind != DwarfAttributeValue::Reference) {
        // An upper bound of 9 gives 10 elements. A bound of 0xFFFFFFFF wraps to 0, which is how
        // the arrays built in this evaluator with a dimension of 0 get their count back.
        n = v.value + 1;
        return true;
    }
    if (subrange->getAttribute(AT_count, v, false) && v.kind != DwarfAttributeValue::Block
        && v.kind != DwarfAttributeValue::Reference) {
        n = v.value;
        return true;
    }
    return false;
}

} // namespace

// Besides the size, this sets incompleteArray, which tells whether the type is an array of unknown
// bound or a structure ending in one. Every call resets the flag, so it must be read before the
// next size is asked for. A null type, or nesting that is too deep, counts as one address.
unsigned DwarfExpressionEvaluator::getTypeSize(DwarfDebuggingInformationEntry *type)
{
    incompleteArray = false;
    if (!type)
        return addressSize;
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return addressSize;
    DwarfAttributeValue v;
    if (type->getAttribute(AT_byte_size, v, false)) {
        const unsigned size = v.value;
        if (isAggregate(type->tag)) {
            // The last member is what counts, since C allows an array of unknown bound just at the
            // end of a structure. The size returned is still the recorded one, which leaves the
            // open-ended elements out.
            DwarfDebuggingInformationEntry *last = nullptr;
            for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next)
                if (c->tag == TAG_member)
                    last = c;
            DwarfDebuggingInformationEntry *t = targetOf(last);
            if (t && t->tag == TAG_array_type && t->child && t->child->tag == TAG_subrange_type) {
                unsigned n = 0;
                if (!dimension(t->child, n))
                    incompleteArray = true;
            }
        }
        return size;
    }
    switch (type->tag) {
    case TAG_array_type: {
        DwarfDebuggingInformationEntry *element = targetOf(type);
        if (!element)
            return addressSize;
        // The recursive call overwrites incompleteArray, so this array's own finding is kept in a
        // local and stored after the loop. An int a[2][3] comes to 4 * 2 * 3 = 24. A dimension
        // without a bound multiplies by nothing, so int a[] gives 4 with the flag set.
        unsigned size = getTypeSize(element);
        bool incomplete = false;
        for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
            if (c->tag != TAG_subrange_type)
                continue;
            unsigned n = 0;
            if (dimension(c, n))
                size *= n;
            else
                incomplete = true;
        }
        incompleteArray = incomplete;
        return size;
    }
    case TAG_pointer_type:
    case TAG_reference_type:
    case TAG_rvalue_reference_type:
        return addressSize;
    case TAG_typedef:
    case TAG_const_type:
    case TAG_volatile_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        return t ? getTypeSize(t) : addressSize;
    }
    default:
        return addressSize;
    }
}

QString DwarfExpressionEvaluator::getTypeName(DwarfDebuggingInformationEntry *type)
{
    // The pending name is used once and stands for the whole type. It is cleared before returning,
    // so the next call describes its argument again, and the recursive calls below cannot pick it
    // up halfway through a name.
    if (m_pendingTypeName) {
        const QString name = QString::fromLatin1(m_pendingTypeName);
        m_pendingTypeName = nullptr;
        return name;
    }
    if (!type)
        return QStringLiteral("????");
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return QStringLiteral("????");
    const char *name = type->getName();
    const bool named = name && *name;
    switch (type->tag) {
    case TAG_base_type:
        return named ? QString::fromLatin1(name) : QStringLiteral("void");
    case TAG_typedef:
        return QString::fromLatin1(name ? name : "");
    case TAG_structure_type:
        return named ? QString::fromLatin1(name) : QStringLiteral("struct");
    case TAG_union_type:
        return named ? QString::fromLatin1(name) : QStringLiteral("union");
    case TAG_class_type:
        return named ? QString::fromLatin1(name) : QStringLiteral("class");
    case TAG_enumeration_type:
        return named ? QString::fromLatin1(name) : QStringLiteral("enum");
    case TAG_pointer_type:
    case TAG_reference_type:
    case TAG_rvalue_reference_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        // The name is built from the innermost type outwards: a pointer to a const char gives
        // "const char*". References are written with the same star as pointers.
        return t ? getTypeName(t) + QLatin1Char('*') : QStringLiteral("????");
    }
    case TAG_array_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        // Bounds are not shown, and one pair of brackets stands for all dimensions of the array:
        // both int a[4] and int a[2][3] are named "int[]".
        return t ? getTypeName(t) + QStringLiteral("[]") : QStringLiteral("????");
    }
    case TAG_const_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        if (!t)
            return QStringLiteral("const void");
        // A const array's elements are const already (gcc qualifies both).
        const QString target = getTypeName(t);
        return target.startsWith(QLatin1String("const ")) ? target : QStringLiteral("const ") + target;
    }
    case TAG_volatile_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        return t ? QStringLiteral("volatile ") + getTypeName(t) : QStringLiteral("volatile void");
    }
    default:
        return QStringLiteral("????");
    }
}

// Chosen by size alone. A width with no type of its own, such as 0 or 3, gets unsigned int, whose
// size is the evaluator's word and not the width asked for.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::getUnsignedType(unsigned size)
{
    switch (size) {
    case 1:
        return unsignedCharType;
    case 2:
        return unsignedShortType;
    case 4:
        return unsignedLongType;
    case 8:
        return unsignedLongLongType;
    default:
        return unsignedIntType;
    }
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::removeQualifiers(DwarfDebuggingInformationEntry *type)
{
    // The hop limit ends the walk when damaged debug information makes qualifiers refer to each
    // other in a circle. A qualifier without a target, as in const void, is returned as it is, so
    // callers cannot assume that the result is unqualified.
    for (int hops = 0; type && isQualifier(type->tag) && hops < maxTypeDepth; ++hops) {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        if (!t)
            break;
        type = t;
    }
    return type;
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::getInheritedType(DwarfDebuggingInformationEntry *entry)
{
    return targetOf(entry);
}

// Looks through the type's own members and the names of its direct bases before entering any base,
// so a derived member hides one of the same name further up. A match on a base's name returns the
// base type itself, not the inheritance entry.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findMember(DwarfDebuggingInformationEntry *type,
                                                                     const char *name, bool searchBases)
{
    if (!type || !name)
        return nullptr;
    DepthGuard depth(m_depth);
    // Notes that this type is being searched. Without it, a type that reaches itself through its
    // bases or unnamed members would be entered again and again.
    OpenType open(m_open, type);
    if (depth.tooDeep() || open.recursive())
        return nullptr;
    for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
        if (c->tag == TAG_inheritance) {
            DwarfDebuggingInformationEntry *base = getInheritedType(c);
            if (base && std::strcmp(nameOf(base), name) == 0)
                return base;
        } else if (c->tag == TAG_member || c->tag == TAG_variable) {
            // A member without a name is an anonymous structure or union, whose members C treats
            // as belonging to the enclosing type. It is searched even when searchBases is false,
            // because its contents are not inherited.
            const char *memberName = nameOf(c);
            if (*memberName) {
                if (std::strcmp(memberName, name) == 0)
                    return c;
            } else if (DwarfDebuggingInformationEntry *found = findMember(targetOf(c), name, true)) {
                return found;
            }
        }
    }
    if (!searchBases)
        return nullptr;
    for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
        if (c->tag != TAG_inheritance)
            continue;
        DwarfDebuggingInformationEntry *base = getInheritedType(c);
        if (!base)
            break;
        if (DwarfDebuggingInformationEntry *found = findMember(base, name, true))
            return found;
    }
    return nullptr;
}

// Returns the offset relative to base. A member without a location gets 0, which is what union
// members need, since they all begin at the start.
unsigned DwarfExpressionEvaluator::memberOffset(DwarfDebuggingInformationEntry *member, unsigned base)
{
    DwarfAttributeValue v;
    if (!member->getAttribute(AT_data_member_location, v, false))
        return 0;
    if (v.kind != DwarfAttributeValue::Block)
        return v.value; // DWARF 3 on: the offset as a constant
    // A location block expects the structure's address on the stack and leaves the member's
    // address, so the base must be pushed before the call and subtracted afterwards. An expression
    // that adds 8 to base 0x100 yields 0x108, and the method returns 8.
    push(base);
    bool inRegister = false, isValue = false;
    unsigned result = 0;
    call(v.bytes(), v.value, member, inRegister, isValue, result);
    return result - base;
}

// Returns false for an ordinary member and leaves all four outputs alone. On success byteOffset is
// added to, not replaced, so it must hold the member's offset on entry. bitOffset is counted from
// the most significant bit of the storage unit, as DWARF 2 does.
bool DwarfExpressionEvaluator::memberBitField(DwarfDebuggingInformationEntry *member,
                                              DwarfDebuggingInformationEntry *type, unsigned &byteOffset,
                                              unsigned &storageSize, unsigned &bitOffset, unsigned &bitSize)
{
    DwarfAttributeValue size;
    if (!member->getAttribute(AT_bit_size, size, false))
        return false;
    DwarfAttributeValue offset;
    if (member->getAttribute(AT_bit_offset, offset, false)) {
        storageSize = constant(member, AT_byte_size, 4);
        if (storageSize == 0)
            storageSize = addressSize;
        bitOffset = offset.value;
        bitSize = size.value;
        return true;
    }
    // DWARF 4 on: the field's first bit counted from the start of the structure. It is made a
    // DWARF 2 field in the storage unit of the member type's size that holds it.
    if (!member->getAttribute(AT_data_bit_offset, offset, false))
        return false;
    // The storage unit has to fit a value of at most eight bytes, so a missing size or a larger
    // type falls back to the address size.
    storageSize = type ? getTypeSize(type) : addressSize;
    if (storageSize == 0 || storageSize > 8)
        storageSize = addressSize;
    const unsigned unitBits = storageSize * 8;
    unsigned first = offset.value;
    // With 4-byte units, a 3-bit field at bit 37 lies in unit 1: byteOffset grows by 4 and first
    // becomes 5. A 5-bit field at bit 30 would need bits up to 34, so its unit starts at byte 3
    // instead and first becomes 6.
    unsigned unit = first / unitBits;
    // A packed field that crosses the unit boundary: take the unit that starts at its byte.
    if ((first % unitBits) + size.value > unitBits)
        unit = 0, byteOffset += first / 8, first %= 8;
    else
        byteOffset += unit * storageSize, first %= unitBits;
    bitSize = size.value;
    // On a little-endian target the first bit is counted from the least significant end, so it is
    // turned round: in a 32-bit unit, first 5 and size 3 give 32 - 5 - 3 = 24. On a big-endian
    // target both counts start at the most significant bit.
    bitOffset = littleEndian() ? unitBits - first - bitSize : first;
    return true;
}

// Narrows v to one of its members, chosen by entry when member is given and by name otherwise.
// When nothing is found, v is left unchanged, so the caller can try something else with it.
// firstChild is the head of the structure's child list, not the structure.
bool DwarfExpressionEvaluator::findMember(VarInfo *v, DwarfDebuggingInformationEntry *firstChild, const char *name,
                                          DwarfDebuggingInformationEntry *member, unsigned int baseOffset)
{
    DepthGuard depth(m_depth);
    OpenType open(m_open, firstChild);
    if (depth.tooDeep() || open.recursive())
        return false;
    for (DwarfDebuggingInformationEntry *c = firstChild; c; c = c->next) {
        if (c->tag != TAG_member)
            continue;
        const bool match = member ? c == member : (name && std::strcmp(nameOf(c), name) == 0);
        if (!match)
            continue;
        DwarfDebuggingInformationEntry *t = targetOf(c);
        if (!t)
            continue;
        unsigned offset = memberOffset(c, 0) + baseOffset;
        unsigned size = getTypeSize(t);
        unsigned bitOffset = 0, bitSize = 0, storage = 0;
        // A bit-field is read through its storage unit, so the unit's size replaces the type's
        // size. The call may also move offset, which is why v is not filled in until it has
        // returned.
        if (memberBitField(c, t, offset, storage, bitOffset, bitSize))
            size = storage;
        v->type = t;
        // Added to the offset v already has, so selections can be chained. With v at 8, a base
        // class at 4 and the member at 12 within that base, the result is 8 + 4 + 12 = 24.
        v->offset += offset;
        v->size = size;
        v->bitOffset = bitOffset;
        v->bitSize = bitSize;
        return true;
    }
    for (DwarfDebuggingInformationEntry *c = firstChild; c; c = c->next) {
        // Direct members have all been tried by now, so just bases and unnamed members are
        // entered. Each level passes its own offset down through baseOffset, and v is written
        // once, at the level where the member is found.
        if (c->tag != TAG_inheritance && !(c->tag == TAG_member && !*nameOf(c)))
            continue;
        const unsigned offset = memberOffset(c, 0) + baseOffset;
        DwarfDebuggingInformationEntry *t = removeQualifiers(targetOf(c));
        if (t && findMember(v, t->child, name, member, offset))
            return true;
    }
    return false;
}

// Searches from the inside outwards, so a variable in an inner block hides one of the same name
// outside it. Just the direct children of each scope are looked at; blocks beside the current one
// are not entered.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findScopedSymbol(DwarfDebuggingInformationEntry *scope,
                                                                           DwarfDebuggingInformationEntry *stop,
                                                                           const char *name)
{
    for (int hops = 0; scope && hops < 4096; ++hops) {
        for (DwarfDebuggingInformationEntry *c = scope->child; c; c = c->next) {
            if ((c->tag == TAG_variable || c->tag == TAG_formal_parameter || c->tag == TAG_subprogram)
                && !has(c, AT_declaration) && std::strcmp(nameOf(c), name) == 0)
                return c;
        }
        // Tested after the children have been searched, so stop itself is included. With a null
        // stop the walk goes on to the outermost scope, and the hop limit ends it if the parents
        // form a circle.
        if (scope == stop)
            break;
        scope = scope->parent;
    }
    return nullptr;
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findClass(DwarfDebuggingInformationEntry *function)
{
    if (!function || !function->parent)
        return nullptr;
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return nullptr;
    // A function declared or defined inside its class has the class as parent. A definition
    // written outside it hangs elsewhere and leads back through its specification, and an inlined
    // or cloned copy leads back through its abstract origin, so both are followed below.
    if (function->parent->tag == TAG_class_type || function->parent->tag == TAG_structure_type)
        return function->parent;
    DwarfDebuggingInformationEntry *origin = function->getAbstractOrigin();
    // The comparison with function keeps an entry that names itself as its origin from being
    // followed until the depth limit. A null origin is harmless, since findClass returns null for
    // it at once.
    if (DwarfDebuggingInformationEntry *c = origin != function ? findClass(origin) : nullptr)
        return c;
    DwarfDebuggingInformationEntry *declaration = function->getSpecification();
    return declaration != function ? findClass(declaration) : nullptr;
}

bool DwarfExpressionEvaluator::optimisedAway(DwarfDebuggingInformationEntry *entry)
{
    DwarfAttributeValue v;
    // Five bytes are one operation code and a 4-byte address, so this recognises a fixed address
    // of 0, the value left behind when a linker drops an object. Address 0 can also be real
    // memory, which is why liveAtZero has the last word.
    if (entry->getAttribute(AT_location, v, false) && v.kind == DwarfAttributeValue::Block && v.value == 5) {
        const unsigned char *b = v.bytes();
        if (b && b[0] == OP_addr && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0)
            return !(m_dwarf && m_dwarf->liveAtZero(entry));
    }
    // The same test for code: a function that starts at 0 counts as removed unless liveAtZero says
    // otherwise. With no DWARF file to ask, 0 counts as removed.
    return entry->getAttribute(AT_low_pc, v, false) && v.value == 0 && !(m_dwarf && m_dwarf->liveAtZero(entry));
}

namespace {

// "struct s", "union u", "enum e" and "class c" name the type s, u, e or c.
QByteArray typeKey(const char *name)
{
    QByteArray key(name);
    // Each prefix includes its space, so "struct Node" becomes "Node" while a type called
    // "structure" is left whole. At most one prefix is removed.
    for (const char *prefix : {"struct ", "union ", "enum ", "class "})
        if (key.startsWith(prefix))
            return key.mid(int(std::strlen(prefix))).trimmed();
    return key;
}

} // namespace

bool DwarfExpressionEvaluator::isUserTypeName(const char *name)
{
    return builtinType(name) || (m_dwarf && name && m_dwarf->getGlobalType(typeKey(name).constData()));
}

ExpressionType DwarfExpressionEvaluator::addressSizeString(VarInfo *v, unsigned int size)
{
    return ExpressionType(QStringLiteral("@") + v->getValueAsString(), int(size));
}

// Builds the array type left after the first from dimensions have been indexed away. For dims {2,
// 3, 4} and from 1 the result is element[3][4], which is 12 elements.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::trailingArrayType(DwarfDebuggingInformationEntry *element,
                                                                            const std::vector<unsigned> &dims,
                                                                            size_t from)
{
    DwarfDebuggingInformationEntry *row = mkDwarfDebuggingInformationEntry(TAG_array_type);
    row->addAttribute(typeReferenceTo(element));
    for (size_t i = from; i < dims.size(); ++i) {
        DwarfDebuggingInformationEntry *subrange = mkDwarfDebuggingInformationEntry(TAG_subrange_type);
        // The attribute holds the highest index, so 3 elements are stored as 2. A dimension of 0
        // wraps to 0xFFFFFFFF, which dimension() turns back into 0.
        subrange->addAttribute(data4(AT_upper_bound, dims[i] - 1));
        appendChild(row, subrange);
    }
    return row;
}

// The program's own plain char where its debug information has one (its encoding is the
// compiler's choice for the target), else the ARM one.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::plainCharType()
{
    DwarfDebuggingInformationEntry *own = m_dwarf ? m_dwarf->getGlobalType("char") : nullptr;
    // A program type called "char" is accepted only as a base type of one byte; anything else
    // under that name would change the width of plain characters in expressions.
    if (own && own->tag == TAG_base_type && getTypeSize(own) == 1)
        return own;
    return charType;
}

// Turns a type written in an expression into a debugging entry, recursing through arrays and
// pointers. Null means that the type is not known here, and the array and pointer cases pass that
// on by leaving AT_type out instead of failing.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::getType(BaseType *type)
{
    if (!type)
        return nullptr;
    if (auto *simple = dynamic_cast<SimpleType *>(type)) {
        const bool u = simple->isUnsigned;
        switch (simple->kind) {
        case SimpleType::Char:
            // C has three distinct character types. Just the one written without a sign depends on
            // the program, so it alone goes through plainCharType.
            return u ? unsignedCharType : simple->isSigned ? signedCharType : plainCharType();
        case SimpleType::Short:
            return u ? unsignedShortType : shortType;
        case SimpleType::Int:
            return u ? unsignedIntType : intType;
        case SimpleType::Long:
            return u ? unsignedLongType : longType;
        case SimpleType::LongLong:
            return u ? unsignedLongLongType : longLongType;
        default:
            return nullptr;
        }
    }
    if (auto *user = dynamic_cast<UserType *>(type)) {
        // The program's own type of the name first (its base types are the compiler's), then C's.
        const QByteArray name = user->name.toLatin1();
        DwarfDebuggingInformationEntry *own = m_dwarf ? m_dwarf->getGlobalType(typeKey(name.constData()).constData()) : nullptr;
        return own ? own : builtinType(name.constData());
    }
    if (dynamic_cast<StructType *>(type))
        return nullptr;
    if (auto *reg = dynamic_cast<RegisterType *>(type)) {
        if (reg->fields.isEmpty())
            return getUnsignedType(unsigned(reg->size));
        // The default is written back into the parsed type, so the offsets computed for the fields
        // below use the same size as the structure.
        if (reg->size == 0)
            reg->size = int(addressSize);
        DwarfDebuggingInformationEntry *structure = mkDwarfDebuggingInformationEntry(TAG_structure_type);
        structure->addAttribute(data4(AT_byte_size, unsigned(reg->size)));
        for (const BitFieldType *field : std::as_const(reg->fields)) {
            DwarfDebuggingInformationEntry *member = mkDwarfDebuggingInformationEntry(TAG_member);
            // The name's bytes live in the private unit's pool, as long as the entry.
            const QByteArray name = field->name.toLatin1();
            char *copy = static_cast<char *>(m_unit->pool.allocate(uint32_t(name.size() + 1)));
            std::memcpy(copy, name.constData(), size_t(name.size() + 1));
            DwarfAttributeValue n;
            n.attribute = AT_name;
            n.form = FORM_string;
            n.kind = DwarfAttributeValue::String;
            n.value = unsigned(name.size() + 1);
            n.data = copy;
            member->addAttribute(n);
            member->addAttribute(typeReferenceTo(unsignedIntType));
            const unsigned size = unsigned(reg->size);
            member->addAttribute(data4(AT_byte_size, size));
            // DW_AT_bit_offset counts from the most significant bit, so a little-endian field
            // position has to be turned round. In a 4-byte register, a 3-bit field at bit 4 gets
            // 32 - 4 - 3 = 25.
            const unsigned offset = littleEndian() ? size * 8 - unsigned(field->bitOffset) - unsigned(field->bitSize)
                                                   : unsigned(field->bitOffset);
            member->addAttribute(data4(AT_bit_offset, offset));
            member->addAttribute(data4(AT_bit_size, unsigned(field->bitSize)));
            appendChild(structure, member);
        }
        registerStructure = true;
        return structure;
    }
    if (auto *array = dynamic_cast<ArrayType *>(type)) {
        // The bound is evaluated when the type is built, and a variable used as a bound is read at
        // that moment. A later change of the variable does not alter the array type.
        ExpressionType bound = array->bound ? array->bound->evaluate() : ExpressionType();
        if (bound.getType() == ExpressionType::Marker)
            bound = getValue(bound.getMarker());
        if (bound.getType() != ExpressionType::Integer && bound.getType() != ExpressionType::UInteger)
            throw ParserException("bad index type");
        DwarfDebuggingInformationEntry *element = getType(array->elementType);
        DwarfDebuggingInformationEntry *entry = mkDwarfDebuggingInformationEntry(TAG_array_type);
        if (element)
            entry->addAttribute(typeReferenceTo(element));
        DwarfDebuggingInformationEntry *subrange = mkDwarfDebuggingInformationEntry(TAG_subrange_type);
        subrange->addAttribute(data4(AT_upper_bound, unsigned(bound.getUInteger()) - 1));
        appendChild(entry, subrange);
        return entry;
    }
    if (auto *pointer = dynamic_cast<PointerType *>(type)) {
        DwarfDebuggingInformationEntry *target = getType(pointer->pointee);
        DwarfDebuggingInformationEntry *entry = mkDwarfDebuggingInformationEntry(TAG_pointer_type);
        // A pointer without AT_type is DWARF's void pointer, and pointerStride then moves it by
        // single bytes. This is also what a pointer to a type that getType cannot resolve becomes.
        if (target)
            entry->addAttribute(typeReferenceTo(target));
        return entry;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Markers

VarInfo *DwarfExpressionEvaluator::keep(VarInfo *v)
{
    // Records the marker in m_markers and returns the same pointer, so that it can be made and
    // registered in one expression. getVarInfo, getConstantValue and getAddress return markers
    // that have not been through here; getMarker does it for the first two.
    m_markers.emplace_back(v);
    return v;
}

// Null means that the object has no usable location at this point, and getMarker turns that into
// its "<optimized out>" case. The marker returned is new and not yet registered with keep.
VarInfo *DwarfExpressionEvaluator::getVarInfo(DwarfDebuggingInformationEntry *entry, DwarfAttributeValue location)
{
    unsigned length = 0;
    const unsigned char *expression = getLocationExpression(entry, location, length);
    if (!expression)
        return nullptr;
    std::vector<DwarfOp::Piece> pieces;
    // Split expressions are taken first, because a single call would yield one location and could
    // not describe an object spread over several places.
    if (DwarfOp::splitPieces(expression, length, pieces))
        return getPiecedVarInfo(entry, pieces);
    bool inRegister = false, isValue = false;
    unsigned result = 0;
    call(expression, length, entry, inRegister, isValue, result);
    if (unavailable())
        return nullptr;
    DwarfDebuggingInformationEntry *type = has(entry, AT_type) ? targetOf(entry) : unsignedIntType;
    // The same result number means three things: a register number, the value itself, or an
    // address in memory. The register case is tested first, so it wins if both flags are set.
    const markerType kind = inRegister ? registerMarker : isValue ? constantMarker : memoryMarker;
    return new VarInfo(this, kind, result, type, 0, getTypeSize(type), 0, 0, littleEndian(), addressSize);
}

// An object in parts (a double in two registers, a value partly in memory): each part is read
// from its register, memory or value, in order from the object's first byte, into one value
// of up to 8 bytes. A part without a location makes the whole unavailable.
VarInfo *DwarfExpressionEvaluator::getPiecedVarInfo(DwarfDebuggingInformationEntry *entry,
                                                    const std::vector<DwarfOp::Piece> &pieces)
{
    DwarfDebuggingInformationEntry *type = has(entry, AT_type) ? targetOf(entry) : unsignedIntType;
    const unsigned size = getTypeSize(type);
    unsigned total = 0;
    for (const DwarfOp::Piece &piece : pieces)
        total += piece.size;
    // The parts are gathered in an eight-byte buffer, so larger objects are refused, as are parts
    // that do not cover the whole type. A double in two 4-byte registers passes, with size 8 and
    // total 8.
    if (size == 0 || size > 8 || total < size || total > 8)
        return nullptr;
    unsigned char bytes[8] = {};
    unsigned at = 0;
    for (const DwarfOp::Piece &piece : pieces) {
        if (piece.length == 0)
            return nullptr;
        bool inRegister = false, isValue = false;
        unsigned result = 0;
        call(piece.begin, piece.length, entry, inRegister, isValue, result);
        if (unavailable())
            return nullptr;
        // For a part held in a register, result is the register's number. For a computed value it
        // is the content itself, which supplies at most four bytes; the rest of a wider part stays
        // zero from the buffer's initial state.
        if (inRegister)
            getRegister(result, piece.size, bytes + at);
        else if (isValue)
            Endian::packNumber(bytes + at, 0, result, int(std::min(piece.size, 4u)), getByteOrder());
        else
            readMemory(result, piece.size, bytes + at);
        at += piece.size;
    }
    const uint64_t value = Endian::unpackNumber(bytes, 0, int(size), getByteOrder());
    // The assembled value becomes a constant marker, because no single address or register stands
    // for the object. It is a copy taken now and does not follow later changes to the parts.
    return new VarInfo(this, constantMarker, value, type, 0, size, 0, 0, littleEndian(), addressSize);
}

VarInfo *DwarfExpressionEvaluator::getConstantValue(DwarfDebuggingInformationEntry *entry)
{
    DwarfAttributeValue v;
    if (!entry->getAttribute(AT_const_value, v, false))
        return nullptr;
    DwarfDebuggingInformationEntry *type = has(entry, AT_type) ? targetOf(entry) : unsignedIntType;
    const unsigned size = getTypeSize(type);
    if (size == 0 || size > 8)
        return nullptr;
    uint64_t value = 0;
    if (v.kind == DwarfAttributeValue::Block) {
        // DW_FORM_data8 and blocks (gcc's floating constants): the value's bytes in target order.
        const unsigned char *b = v.bytes();
        // A block shorter than the type cannot fill it, and reading on would run past its end.
        if (!b || v.value < size)
            return nullptr;
        // Builds the number from its least significant byte, which is the first on a little-endian
        // target and the last on a big-endian one. The little-endian bytes 00 00 80 3F of a float
        // give 0x3F800000, which is 1.0.
        for (unsigned i = 0; i < size; ++i)
            value |= uint64_t(b[littleEndian() ? i : size - 1 - i]) << (8 * i);
    } else if (v.form == Dwarf::DW_FORM_udata || v.form == Dwarf::DW_FORM_sdata) {
        value = v.wide; // 64 bits (clang's double constants)
    } else if (v.kind == DwarfAttributeValue::Signed) {
        value = uint64_t(int64_t(int(v.value))); // a signed constant fills a wider type with its sign
    } else if (v.kind == DwarfAttributeValue::Constant) {
        value = v.value;
    } else {
        return nullptr;
    }
    return new VarInfo(this, constantMarker, value, type, 0, size, 0, 0, littleEndian(), addressSize);
}

// Tries a location first, then a constant value, then a code address, and at last treats the entry
// as a type. It returns a registered marker or throws, so callers need no test for null.
VarInfo *DwarfExpressionEvaluator::getMarker(DwarfDebuggingInformationEntry *entry)
{
    // Under sizeof only the type counts: an object without a location here still has one.
    auto typeOnlyObject = [this, entry]() -> VarInfo * {
        DwarfDebuggingInformationEntry *type = has(entry, AT_type) ? targetOf(entry) : nullptr;
        if (!typeOnly() || !type)
            throw ParserException("<optimized out>");
        return keep(new VarInfo(this, constantMarker, 0, type, 0, getTypeSize(type), 0, 0, littleEndian(),
                                addressSize));
    };
    DwarfAttributeValue v;
    if (entry->getAttribute(AT_location, v, false)) {
        VarInfo *marker = getVarInfo(entry, v);
        if (!marker)
            return typeOnlyObject(); // no location at this address: gdb's "<optimized out>"
        return keep(marker);
    }
    if (entry->tag == TAG_variable || entry->tag == TAG_formal_parameter) {
        if (VarInfo *marker = getConstantValue(entry))
            return keep(marker);
        // A definition without a location or a value (clang leaves the location out of an
        // optimised variable): gdb's "<optimized out>". A declaration is found elsewhere by its
        // symbol.
        if (!has(entry, AT_declaration))
            return typeOnlyObject();
    }
    if (entry->getAttribute(AT_low_pc, v, false)) {
        DwarfDebuggingInformationEntry *type = entry->tag == TAG_subprogram ? entry
                                               : has(entry, AT_type)        ? targetOf(entry)
                                                                            : unsignedIntType;
        // A function's marker takes its code length as size: a range from 0x1000 to 0x1040 gives
        // 64. The recorded address is the linked one, so loadOffset is added, and with an offset
        // of 0x200 the marker holds 0x1200.
        unsigned low = 0, high = 0;
        unsigned size = addressSize;
        if (entry->getPcRange(low, high))
            size = high - low;
        const unsigned offset = m_dwarf ? m_dwarf->loadOffset : 0;
        return keep(new VarInfo(this, constantMarker, v.value + offset, type, 0, size, 0, 0, littleEndian(),
                                addressSize));
    }
    // Reached by type entries, and by declarations that have no location, constant or code
    // address. The entry itself becomes the marker's type and the value 0 carries no meaning.
    return keep(new VarInfo(this, constantMarker, 0, entry, 0, addressSize, 0, 0, littleEndian(), addressSize));
}

// Works on a copy, so the marker passed in keeps its offset. Type and size are copied unchanged,
// and the result is not registered with keep here, which leaves that to the caller.
VarInfo *DwarfExpressionEvaluator::getAddress(VarInfo *v, unsigned int delta)
{
    auto *copy = new VarInfo(v);
    copy->offset += delta;
    return copy;
}

VarInfo *DwarfExpressionEvaluator::varInfo(MarkerType *marker)
{
    // A null marker fails the cast as well, so it ends in the same exception as a marker of
    // another kind, and the returned pointer can be used without a test.
    auto *v = dynamic_cast<VarInfo *>(marker);
    if (!v)
        throw ParserException("not a debugger object");
    return v;
}
