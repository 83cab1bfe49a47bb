// What the names of an expression denote (identifiers, scoped names, registers, source lines),
// member and element access, `&` and `sizeof`, and the decoding, encoding, assignment and cast
// of values through their DWARF types.
#include "debugger/dwarf/DwarfExpressionEvaluator.h"

#include "debugger/dwarf/DwarfExpressionEvaluatorPrivate.h"
#include "debugger/dwarf/DwarfLookup.h"
#include "debugger/elf/Elf.h"

#include <cstring>

using namespace dwexpr;

namespace {

// gdb's words for a name that is neither a symbol in scope nor a register.
[[noreturn]] void notFound(const QString &name)
{
    // Control does not come back from here: getIdentifier ends with a call to notFound and has no
    // return after it.
    throw ParserException(QStringLiteral("No symbol \"%1\" in current context.").arg(name));
}

ExpressionType unsignedValue(uint64_t x, unsigned size)
{
    return ExpressionType(static_cast<unsigned long long>(x), size);
}

// Moves the sign bit of a size-byte value up to bit 63 and shifts it back arithmetically. For size
// 1 the shift is 56: 0xFF becomes 0xFF00000000000000 and then -1, while 0x7F stays 127.
int64_t signExtend(uint64_t x, unsigned size)
{
    // Size 0 would shift by 64 bits, which C++ leaves undefined, and a size above 8 would wrap the
    // unsigned subtraction; an 8-byte value already fills the result.
    if (size == 0 || size >= 8)
        return int64_t(x);
    const unsigned shift = 64 - size * 8;
    return int64_t(x << shift) >> shift;
}

// The current block; the parser's own check gives the same text.
MemoryBlockInterface *blockOf(DebugExpressionParser *p)
{
    MemoryBlockInterface *b = p->currentBlock();
    if (!b)
        throw ParserException("no memory block");
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Identifiers

DwarfExpressionEvaluator::IdentifierLookup DwarfExpressionEvaluator::lookupIdentifier(const char *name)
{
    using Kind = IdentifierLookup::Kind;
    // The order of the steps decides which meaning of a name wins: a $ register, the symbol
    // visible at the source position, the scopes and the class around the stop address, a global,
    // an ELF symbol, an enumerator, and last a bare register name. Moving a step changes what an
    // ambiguous name such as a variable called r0 denotes.
    const QString text = QString::fromLatin1(name);
    // $sp, $pc, $r0...: a register by its name, as gdb writes it.
    if (name[0] == '$' && name[1] && getRegNumber(name + 1) >= 0)
        return {Kind::DollarRegister};
    // Without debug information nothing but the $ form resolves; the steps below dereference
    // m_dwarf without another check.
    if (!m_dwarf)
        return {};
    // An entry found by one step is taken unless it was optimised away; then the search goes
    // on with the globals.
    auto taken = [this](DwarfDebuggingInformationEntry *e) { return e && !optimisedAway(e); };
    // Set when the nearest entry of that name was optimised away. The remaining local and class
    // steps then do nothing, so an outer local of the same name is not shown in its place.
    bool optimised = false;
    unsigned line = 0;
    const Path file = getFileposition(line);
    DwarfDebuggingInformationEntry *found = nullptr;
    if (!file.isEmpty()) {
        found = m_dwarf->getSymbol(text, file, line);
        if (found && !taken(found))
            found = nullptr, optimised = true;
    }
    // The search by address runs when the source position gave no entry at all, not when it gave
    // one that was optimised away.
    if (!found && !optimised && canLocate()) {
        DwarfLocator locator(m_dwarf, getInlineDepth());
        // locate may report failure and still leave a function behind, and that is enough to
        // search its scopes.
        if (locator.locate(getLocationAddress()) || locator.function) {
            DwarfDebuggingInformationEntry *function = locator.function;
            DwarfDebuggingInformationEntry *scope = locator.scope ? locator.scope : function;
            // Keeps the first outcome: once found or optimised is set, later calls change nothing.
            // The argument is still evaluated by the caller, so a search passed to step runs even
            // when its result is dropped.
            auto step = [&](DwarfDebuggingInformationEntry *e) {
                if (!found && !optimised && e) {
                    if (taken(e))
                        found = e;
                    else
                        optimised = true;
                }
            };
            step(findScopedSymbol(scope, function, name));
            if (!found && !optimised) {
                // A name that is no local may belong to the class of the function. A data member
                // is returned as it is, with no object yet; boundObject later ties it to `this`.
                if (DwarfDebuggingInformationEntry *cls = findClass(function)) {
                    DwarfDebuggingInformationEntry *member = findMember(cls, name, true);
                    if (member && member->tag == TAG_member)
                        return {Kind::Member, member};
                    // A member entry with the variable tag is a static data member. It needs no
                    // object, so it is looked up again under its class as "Class::name" and goes
                    // through the same optimised-away test as a local.
                    if (member && member->tag == TAG_variable)
                        step(m_dwarf->getScopedSymbol({QString::fromLatin1(nameOf(cls)), text}));
                }
            }
            // Out of a function inlined here the search goes on in the scopes that hold its
            // definition, never in those of the code it was inlined into. An out-of-line copy
            // of an inlined function has its statics in the definition too.
            DwarfDebuggingInformationEntry *origin = function ? function->getAbstractOrigin() : nullptr;
            step(findScopedSymbol(origin ? origin : function, nullptr, name));
        }
    }
    if (found)
        return {Kind::Entry, found};
    // An optimised-away global is passed over rather than reported, so an ELF symbol or an
    // enumerator of the same name can still answer.
    if (DwarfDebuggingInformationEntry *global = m_dwarf->getScopedSymbol({text}))
        if (!optimisedAway(global))
            return {Kind::Entry, global};
    if (m_elf)
        if (ElfSymbol *symbol = m_elf->findSymbol(name))
            return {Kind::Symbol, nullptr, symbol};
    if (MarkerType *constant = enumerator(name))
        return {Kind::Enumerator, nullptr, nullptr, constant};
    // A register name that names no symbol is the register.
    if (getRegNumber(name) >= 0)
        return {Kind::Register};
    return {};
}

// Runs the complete lookup and drops the result, so it agrees with getIdentifier about which names
// exist. For an enumerator this also builds its marker.
bool DwarfExpressionEvaluator::knowsIdentifier(const char *name)
{
    return lookupIdentifier(name).kind != IdentifierLookup::Kind::None;
}

// Turns the kind found by lookupIdentifier into a marker. The $ form passes name + 1 because
// getRegister expects the name without its prefix.
MarkerType *DwarfExpressionEvaluator::getIdentifier(const char *name)
{
    using Kind = IdentifierLookup::Kind;
    const IdentifierLookup found = lookupIdentifier(name);
    switch (found.kind) {
    case Kind::DollarRegister: return getRegister(name + 1);
    case Kind::Register: return getRegister(name);
    case Kind::Member: return getMarker(found.entry);
    case Kind::Enumerator: return found.constant;
    case Kind::Entry:
        // A function that exists as inlined code has no address in its own entry, so its instance
        // is looked for first. functionInstance gives null for variables and for functions with
        // their own address, and these take the plain marker.
        if (VarInfo *instance = functionInstance(found.entry))
            return instance;
        return getMarker(found.entry);
    case Kind::Symbol: {
        // Defined where there is no debug information (an assembler file, a library built
        // without -g) but declared in a unit that has it: the declaration's type at the
        // symbol's address, as gdb reads it.
        ElfSymbol *symbol = found.symbol;
        if (DwarfDebuggingInformationEntry *declaration = externDeclaration(name)) {
            DwarfDebuggingInformationEntry *type = targetOf(declaration);
            return keep(new VarInfo(this, memoryMarker, symbol->value(), type, 0, getTypeSize(type), 0, 0,
                                    littleEndian(), addressSize));
        }
        // The low four bits of st_info are the symbol's type and the high four its binding: 0x11
        // is a global symbol of type 1.
        const unsigned type = symbol->entry->st_info & 0x0f;
        if (type == 1) // STT_OBJECT
            return keep(new VarInfo(this, memoryMarker, symbol->value(), unsignedIntType, 0, symbol->entry->st_size,
                                    0, 0, littleEndian(), addressSize));
        // Any other symbol, such as a function or a label, stands for its address itself: a
        // constant of addressSize bytes, with nothing to read from memory.
        return keep(new VarInfo(this, constantMarker, symbol->value(), unsignedIntType, 0, addressSize, 0, 0,
                                littleEndian(), addressSize));
    }
    case Kind::None: break;
    }
    notFound(QString::fromLatin1(name));
}

// Gives a function without an address of its own a constant marker at real code: first the inlined
// instance around the stop, then an out-of-line copy. The marker's size is the length of the
// chosen range, and null tells the caller to use the entry as it is.
VarInfo *DwarfExpressionEvaluator::functionInstance(DwarfDebuggingInformationEntry *function)
{
    DwarfAttributeValue v;
    if (!function || function->tag != TAG_subprogram || function->getAttribute(AT_low_pc, v, false)
        || function->getAttribute(0x55 /* DW_AT_ranges */, v, false))
        return nullptr;
    // Addresses in the debug information lack the load offset; the lambda below adds it to each
    // start it is given.
    const unsigned offset = m_dwarf ? m_dwarf->loadOffset : 0;
    auto at = [&](unsigned low, unsigned size) {
        return keep(new VarInfo(this, constantMarker, low + offset, function, 0, size, 0, 0, littleEndian(),
                                addressSize));
    };
    // The inlined instance the stop is in (or one holding it), at the selected inline depth.
    if (canLocate()) {
        DwarfLocator locator(m_dwarf, getInlineDepth());
        if (locator.locate(getLocationAddress()) || locator.function) {
            int depth = 0;
            // Walks outward from the innermost function through its parents to the first entry
            // whose abstract origin is this function. The bound of 256 steps keeps a damaged
            // parent chain from holding the loop.
            for (DwarfDebuggingInformationEntry *e = locator.function; e && depth < 256; e = e->parent, ++depth) {
                if (e->tag != 0x1d || e->getAbstractOrigin() != function)
                    continue;
                std::vector<std::pair<unsigned, unsigned>> ranges;
                // A matching instance without usable ranges ends the walk instead of trying an
                // outer one, and the out-of-line copy is tried next.
                if (!dwarfRanges(e, ranges) || ranges.empty())
                    break;
                // Pairs compare by their first element, so this is the range with the lowest
                // start. With [0x120, 0x130) and [0x100, 0x108) the marker lies at 0x100 with size
                // 8; the other range is not counted.
                const auto first = std::min_element(ranges.begin(), ranges.end());
                return at(first->first, first->second - first->first);
            }
        }
    }
    unsigned low = 0, high = 0;
    return outOfLineCopy(function, low, high) ? at(low, high - low) : nullptr;
}

// Looks through the top level of the function's own unit for another subprogram that names it as
// abstract origin and has a code range. low and high mean something only when the result is not
// null.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::outOfLineCopy(DwarfDebuggingInformationEntry *function,
                                                                        unsigned &low, unsigned &high)
{
    DwarfDebuggingInformationEntry *cu = function && function->unit ? function->unit->getfirst() : nullptr;
    for (DwarfDebuggingInformationEntry *e = cu ? cu->child : nullptr; e; e = e->next)
        if (e->tag == TAG_subprogram && e != function && e->getAbstractOrigin() == function && e->getPcRange(low, high))
            return e;
    return nullptr;
}

// Gives the type for a symbol that the ELF file has but the debug information does not define. The
// first unit with a fitting declaration decides. Reached for a Symbol result, which
// lookupIdentifier returns with m_dwarf set, hence no null check.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::externDeclaration(const char *name)
{
    // A unit's own declarations of file scope, each unit at its top level.
    for (DwarfCompilationUnit *unit : m_dwarf->units) {
        DwarfDebuggingInformationEntry *cu = unit->getfirst();
        for (DwarfDebuggingInformationEntry *e = cu ? cu->child : nullptr; e; e = e->next) {
            DwarfAttributeValue v;
            const char *n = e->tag == TAG_variable ? e->getName() : nullptr;
            // The order matters because v is reused: the declaration flag must be tested before
            // the location query can overwrite it. An entry with a location is a definition and is
            // passed by, as is one without a type, since the caller needs that type.
            if (n && std::strcmp(n, name) == 0 && has(e, AT_type) && e->getAttribute(AT_declaration, v, false)
                && v.value != 0 && !e->getAttribute(AT_location, v, false))
                return e;
        }
    }
    return nullptr;
}

MarkerType *DwarfExpressionEvaluator::enumerator(const char *name)
{
    // The enumerations of every unit, at its top level and one scope (namespace, class) down.
    for (DwarfCompilationUnit *unit : m_dwarf->units) {
        DwarfDebuggingInformationEntry *cu = unit->getfirst();
        // The unit's entry may be null; it is still put in the list, and the loop over scopes
        // tests for it.
        std::vector<DwarfDebuggingInformationEntry *> scopes = {cu};
        // Functions are left out, so enumerators declared inside a function body are not found
        // here, and an enumeration is itself a thing to search, not a scope.
        for (DwarfDebuggingInformationEntry *e = cu ? cu->child : nullptr; e; e = e->next)
            if (e->child && e->tag != TAG_enumeration_type && e->tag != TAG_subprogram)
                scopes.push_back(e);
        for (DwarfDebuggingInformationEntry *scope : scopes) {
            for (DwarfDebuggingInformationEntry *e = scope ? scope->child : nullptr; e; e = e->next) {
                if (e->tag != TAG_enumeration_type)
                    continue;
                for (DwarfDebuggingInformationEntry *c = e->child; c; c = c->next) {
                    const char *n = c->tag == TAG_enumerator ? c->getName() : nullptr;
                    if (!n || std::strcmp(n, name) != 0)
                        continue;
                    DwarfAttributeValue v;
                    if (!c->getAttribute(AT_const_value, v, false))
                        continue;
                    // An enumeration without a usable size is taken as four bytes.
                    const unsigned size = getTypeSize(e) ? getTypeSize(e) : 4;
                    // The 32-bit constant goes through int so that a negative enumerator keeps its
                    // sign in 64 bits: 0xFFFFFFFF is -1 and is stored as 0xFFFFFFFFFFFFFFFF.
                    return keep(new VarInfo(this, constantMarker, uint64_t(int64_t(int(v.value))), e, 0, size, 0, 0,
                                            littleEndian(), addressSize));
                }
            }
        }
    }
    return nullptr;
}

// Resolves "A::B::c" in steps: the whole path as a global symbol, then name by name from the
// current class or a global type, then the joined name among the ELF functions. The first step
// that succeeds decides.
MarkerType *DwarfExpressionEvaluator::getScopedIdentifier(const QStringList &names)
{
    const QString joined = names.join(QStringLiteral("::"));
    if (!m_dwarf || names.isEmpty())
        notFound(joined);
    if (DwarfDebuggingInformationEntry *e = m_dwarf->getScopedSymbol(names))
        return getMarker(e);
    DwarfDebuggingInformationEntry *scope = nullptr;
    // Index of the first name still to be looked up inside scope. Stopped in a member function of
    // Ring, {"Ring", "push"} starts at 1, since Ring is the scope already; {"Node", "next"} starts
    // at 0, so Node is sought as a member of Ring.
    int first = 0;
    if (canLocate()) {
        DwarfLocator locator(m_dwarf, getInlineDepth());
        locator.locate(getLocationAddress());
        if (DwarfDebuggingInformationEntry *cls = findClass(locator.function)) {
            scope = cls;
            first = QString::fromLatin1(nameOf(cls)) == names.first() ? 1 : 0;
        }
    }
    // The first name is taken as a global type when there is no current class to start from.
    if (!scope) {
        scope = m_dwarf->getGlobalType(names.first().toLatin1().constData());
        first = 1;
    }
    // Each name is looked up in the entry the previous one gave; a miss makes scope null and ends
    // the loop.
    for (int i = first; scope && i < names.size(); ++i)
        scope = findMember(scope, names.at(i).toLatin1().constData(), false);
    if (!scope && m_elf) {
        // A member function of a class in a namespace: its code by its symbol's demangled name.
        if (ElfSymbol *symbol = m_elf->findQualifiedFunction(joined)) {
            // The ELF value has no load offset, but getSubprogram takes target addresses and
            // subtracts the offset itself, so it is added here.
            const unsigned address = symbol->value() + m_dwarf->loadOffset;
            if (DwarfDebuggingInformationSubprogram *function = m_dwarf->getSubprogram(address))
                return getMarker(function);
        }
    }
    if (!scope)
        notFound(joined);
    return getMarker(scope);
}

// The marker's location is the register's number, not an address; its kind tells the two apart.
// The content is typed as unsigned int.
MarkerType *DwarfExpressionEvaluator::getRegister(const char *name)
{
    const int number = getRegNumber(name);
    if (number < 0)
        throw ParserException("unknown register");
    return keep(new VarInfo(this, registerMarker, unsigned(number), unsignedIntType, 0, getTypeSize(unsignedIntType), 0,
                            0, littleEndian(), addressSize));
}

// A file is matched by the end of its name, so "main.c" finds "src/main.c". The first match
// decides: if the line has no address there, this throws without trying later names. Without debug
// information the list is empty and the call ends in "filename not found".
ExpressionType DwarfExpressionEvaluator::getAddressofLine(const QString &fileName, unsigned line)
{
    const QStringList names = m_dwarf ? m_dwarf->getSourceFileNames() : QStringList();
    for (const QString &name : names) {
        if (!name.endsWith(fileName))
            continue;
        unsigned long address = 0;
        if (!m_dwarf->sourceAddressMap.getAddress(Path(name), int(line), address))
            throw ParserException("linenumber not found");
        return unsignedValue(address, 4);
    }
    throw ParserException("filename not found");
}

// ---------------------------------------------------------------------------------------------
// Members and elements

VarInfo *DwarfExpressionEvaluator::boundObject(MarkerType *object, bool strip)
{
    // Common entry for operations on an object. With strip the type loses its qualifiers, so the
    // caller can test its tag directly; without it the declared type is kept for the result.
    VarInfo *v = varInfo(object);
    if (strip)
        v->type = removeQualifiers(v->type);
    // A type that is itself a member entry means the name was a field used without an object
    // inside a member function. It is replaced by this->field, whose new type has to be stripped
    // again.
    if (v->type && v->type->tag == TAG_member) {
        v = getThisMember(v);
        if (strip)
            v->type = removeQualifiers(v->type);
    }
    return v;
}

VarInfo *DwarfExpressionEvaluator::getThisMember(const VarInfo *member)
{
    MarkerType *self = nullptr;
    try {
        self = getIdentifier("this");
    } catch (const ParserException &e) {
        // A `this` the code keeps nowhere at this address is there, only optimised out.
        if (e.getCause() == QLatin1String("<optimized out>"))
            throw;
        throw ParserException("this symbol not found");
    }
    // getDereference takes a marker that is not const; what it uses of the copy is its type, the
    // member entry to search for.
    VarInfo copy(member);
    return getDereference(self, nullptr, &copy);
}

// Changes v from the pointer into the object it points to. The caller passes the pointer's type
// because it is needed after v has been rewritten.
void DwarfExpressionEvaluator::followPointer(VarInfo *v, DwarfDebuggingInformationEntry *pointer)
{
    uint64_t address = 0;
    {
        BlockGuard guard(this);
        const int depth = blockDepth();
        // Reads the pointer's own value, so it must run while v still says where the pointer is
        // stored. If no block was added, the read gave nothing and the address stays 0.
        fillMemoryBuffer(v, false);
        if (blockDepth() > depth)
            address = currentBlock()->getInt(int(addressSize));
    }
    v->kind = memoryMarker;
    v->location = uint32_t(address);
    // The old offset and bit position placed the pointer inside its own structure; left in, they
    // would shift the object it points to.
    v->offset = 0;
    v->bitOffset = v->bitSize = 0;
    DwarfDebuggingInformationEntry *target = removeQualifiers(targetOf(pointer));
    // A pointer without a target type, as void * has, keeps the pointer type and size.
    // getDereference by name then refuses it with "not a structure type".
    v->type = target ? target : pointer;
    v->size = target ? getTypeSize(target) : addressSize;
}

// Serves both `.` and `->`, since a pointer is followed first. The field is chosen by name or,
// when memberMarker is given, by its exact entry, which tells apart fields of the same name in
// different bases. findMember moves v onto the field.
VarInfo *DwarfExpressionEvaluator::getDereference(MarkerType *object, const char *member, MarkerType *memberMarker)
{
    VarInfo *v = boundObject(object, true);
    DwarfDebuggingInformationEntry *t = v->type;
    if (t && isPointer(t->tag)) {
        followPointer(v, t);
        t = v->type;
    }
    if (!t || !isAggregate(t->tag))
        throw ParserException("not a structure type");
    DwarfDebuggingInformationEntry *entry = memberMarker ? varInfo(memberMarker)->type : nullptr;
    if (!findMember(v, t->child, member, entry, 0))
        throw ParserException("unknown field");
    return v;
}

ExpressionType DwarfExpressionEvaluator::getDereference(MarkerType *object, const char *member)
{
    return ExpressionType(getDereference(object, member, nullptr));
}

ExpressionType DwarfExpressionEvaluator::getDereference(MarkerType *object, const QStringList &path)
{
    // v keeps its original type while t walks the path alone, because the final getDereference
    // needs the untouched object to work out where the field lies.
    VarInfo *v = boundObject(object, false);
    DwarfDebuggingInformationEntry *t = removeQualifiers(v->type);
    if (t && isPointer(t->tag))
        t = removeQualifiers(targetOf(t));
    for (const QString &part : path) {
        t = findMember(t, part.toLatin1().constData(), false);
        if (!t)
            throw ParserException("unknown field");
    }
    // The path may pass through types, but it has to end at a data member; an empty path on a
    // structure fails here too.
    if (!t || t->tag != TAG_member)
        throw ParserException("unknown field");
    return ExpressionType(getDereference(v, nullptr, getMarker(t)));
}

ExpressionType DwarfExpressionEvaluator::getDereference(MarkerType *object, unsigned index)
{
    VarInfo *v = boundObject(object, true);
    DwarfDebuggingInformationEntry *t = v->type;
    if (t && isPointer(t->tag)) {
        DwarfDebuggingInformationEntry *pointer = t;
        followPointer(v, pointer);
        // followPointer left the target type in v. The pointer type is put back so that the code
        // below takes one step to the element type for pointers and arrays alike.
        v->type = t = pointer;
    } else if (!t || t->tag != TAG_array_type) {
        throw ParserException("not an array type");
    }
    v->bitOffset = v->bitSize = 0;
    if (DwarfDebuggingInformationEntry *element = targetOf(t)) {
        std::vector<unsigned> dims; // element counts, outermost first
        for (DwarfDebuggingInformationEntry *c = t->child; c; c = c->next) {
            DwarfAttributeValue b;
            // DW_AT_upper_bound is the last index, so the count is one more, while DW_AT_count is
            // the count itself. A dimension with neither, as in int a[], adds nothing.
            if (c->tag == TAG_subrange_type && c->getAttribute(AT_upper_bound, b, false))
                dims.push_back(b.value + 1);
            else if (c->tag == TAG_subrange_type && c->getAttribute(AT_count, b, false))
                dims.push_back(b.value);
        }
        // Indexing removes the outermost dimension. For int a[3][4] dims is {3, 4}, so a[2] has
        // the type int[4], size 16, and lies 32 bytes in.
        v->type = dims.size() < 2 ? element : trailingArrayType(element, dims, 1);
    }
    v->size = getTypeSize(v->type);
    // Added rather than assigned, since the array may itself be a field at an offset within a
    // larger object.
    v->offset += v->size * index;
    return ExpressionType(v);
}

ExpressionType DwarfExpressionEvaluator::elementPointer(DwarfDebuggingInformationEntry *type, uint64_t address)
{
    DwarfDebuggingInformationEntry *pointer = mkDwarfDebuggingInformationEntry(TAG_pointer_type);
    pointer->addAttribute(typeReferenceTo(type));
    // Keeps an address that ran past the end within the target's width: with 4-byte addresses
    // 0x100000004 becomes 4. The 8-byte case is separate because a shift by 64 bits is undefined.
    const uint64_t mask = addressSize >= 8 ? ~0ull : (1ull << (8 * addressSize)) - 1;
    return ExpressionType(
        keep(new VarInfo(this, constantMarker, address & mask, pointer, 0, addressSize, 0, 0, littleEndian(), addressSize)));
}

ExpressionType DwarfExpressionEvaluator::getAddressof(MarkerType *object)
{
    VarInfo *v = boundObject(object, false);
    switch (v->kind) {
    case memoryMarker: {
        DwarfDebuggingInformationEntry *pointer = mkDwarfDebuggingInformationEntry(TAG_pointer_type);
        // An object without a type gives a pointer without a target, which is how DWARF writes
        // void *.
        if (v->type)
            pointer->addAttribute(typeReferenceTo(v->type));
        return ExpressionType(keep(new VarInfo(this, constantMarker, v->address(), pointer, 0, addressSize, 0, 0,
                                               littleEndian(), addressSize)));
    }
    case constantMarker:
        // A function stands for its code: its address is a pointer to it, as in C.
        if (v->type && v->type->tag == TAG_subprogram) {
            DwarfDebuggingInformationEntry *pointer = mkDwarfDebuggingInformationEntry(TAG_pointer_type);
            pointer->addAttribute(typeReferenceTo(v->type));
            return ExpressionType(keep(new VarInfo(this, constantMarker, v->location, pointer, 0, addressSize, 0, 0,
                                                   littleEndian(), addressSize)));
        }
        throw ParserException("can't take the address of a register/constant");
    case registerMarker:
        throw ParserException("can't take the address of a register/constant");
    default:
        return ExpressionType();
    }
}

ExpressionType DwarfExpressionEvaluator::getSizeof(MarkerType *object)
{
    VarInfo *v = boundObject(object, false);
    // A function's size is 1, as GNU C (and gdb) give it, not the length of its code.
    DwarfDebuggingInformationEntry *t = removeQualifiers(v->type);
    if (t && t->tag == TAG_subprogram && v->kind == constantMarker)
        return unsignedValue(1, 4);
    // The size comes from the marker, so nothing is read from the target.
    return unsignedValue(v->size, 4);
}

ExpressionType DwarfExpressionEvaluator::getValue(MarkerType *object)
{
    VarInfo *v = boundObject(object, false);
    // An array in memory stands for its address, as in C, so that assigning it to a pointer
    // stores where it lies.
    DwarfDebuggingInformationEntry *t = removeQualifiers(v->type);
    // The marker itself is returned here, and encodeType stores a marker's address when the
    // assignment's target is a pointer. An array held elsewhere goes on to decodeVariable, which
    // has no value for array types.
    if (t && t->tag == TAG_array_type && v->kind == memoryMarker && v->bitSize == 0)
        return ExpressionType(v);
    return decodeVariable(v);
}

// ---------------------------------------------------------------------------------------------
// Decoding

ExpressionType DwarfExpressionEvaluator::decodeBaseType(DwarfDebuggingInformationEntry *type)
{
    DwarfAttributeValue size, encoding;
    if (!type->getAttribute(AT_byte_size, size, false) || !type->getAttribute(AT_encoding, encoding, false))
        return ExpressionType();
    const unsigned n = size.value;
    MemoryBlockInterface *block = blockOf(this);
    // Tested before the limit of 8 bytes, because floating types can be longer than the integers
    // this reads.
    if (encoding.value == ATE_float)
        return ExpressionType(getFloat(int(n)), n);
    if (n > 8) {
        // A wide integer has no value here, but its bytes are stepped over so that the block
        // stands just past it.
        block->incrementMemoryPointer(n);
        return ExpressionType();
    }
    const uint64_t x = block->getInt(int(n));
    switch (encoding.value) {
    case ATE_address:
    case ATE_unsigned:
    case ATE_unsigned_char:
    case ATE_UTF:
        return unsignedValue(x, n);
    case ATE_signed:
    case ATE_signed_char:
        return ExpressionType(static_cast<long long>(signExtend(x, n)), n);
    case ATE_boolean:
        return ExpressionType(x == 1);
    default:
        return ExpressionType();
    }
}

ExpressionType DwarfExpressionEvaluator::decodeEnumerationType(DwarfDebuggingInformationEntry *type)
{
    MemoryBlockInterface *block = blockOf(this);
    DwarfAttributeValue size;
    if (!type->getAttribute(AT_byte_size, size, false))
        return unsignedValue(block->getInt(int(addressSize)), addressSize);
    const unsigned n = size.value > 8 ? 8 : size.value;
    const uint64_t x = block->getInt(int(n));
    // An enumerator's constant against the value's bytes: a negative one (-1 given as sdata)
    // is the bytes 0xFF of a one-byte enumeration (the EABI's short enums).
    const uint32_t low = n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1;
    for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
        DwarfAttributeValue value;
        if (c->tag != TAG_enumerator || !c->getAttribute(AT_const_value, value, false))
            continue;
        // Attribute values here have 32 bits, so a larger x matches none. Enumerators without a
        // name are passed over, and of several with the same constant the first is shown.
        if (x <= 0xFFFFFFFFu && (value.value & low) == uint32_t(x) && *nameOf(c))
            return ExpressionType::enumerator(QString::fromLatin1(nameOf(c)).left(1024),
                                              static_cast<long long>(signExtend(x, n)), n);
    }
    // A value that is no single enumerator stays a number: with A = 1 and B = 2, the combination 3
    // is shown as 3.
    return unsignedValue(x, n);
}

ExpressionType DwarfExpressionEvaluator::decodeType(DwarfDebuggingInformationEntry *type)
{
    if (!type)
        return unsignedValue(blockOf(this)->getInt(int(addressSize)), addressSize);
    // Typedefs and qualifiers lead back into this function, so the guard ends a chain that refers
    // to itself in damaged debug information.
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return ExpressionType();
    switch (type->tag) {
    case TAG_enumeration_type:
        return decodeEnumerationType(type);
    case TAG_pointer_type:
    case TAG_reference_type:
    case TAG_rvalue_reference_type:
    case TAG_subprogram:
        return unsignedValue(blockOf(this)->getInt(int(addressSize)), addressSize);
    case TAG_base_type:
        return decodeBaseType(type);
    case TAG_typedef:
    case TAG_const_type:
    case TAG_volatile_type: {
        DwarfDebuggingInformationEntry *t = targetOf(type);
        return t ? decodeType(t) : ExpressionType();
    }
    // Structures, arrays and other types have no single value and give an empty result.
    default:
        return ExpressionType();
    }
}

ExpressionType DwarfExpressionEvaluator::decodeVariable(const VarInfo *v)
{
    BlockGuard guard(this);
    const int depth = blockDepth();
    fillMemoryBuffer(v, false);
    // fillMemoryBuffer reports success by adding a block. With the depth unchanged there is
    // nothing to decode, and reading would take some outer block's bytes.
    if (blockDepth() == depth)
        return ExpressionType();
    return loadValue(v);
}

// Gives the extracted bits their sign when the field's base type is signed. The bits 111 of a
// signed field of width 3 are shifted up and back by 61 and give -1; of an unsigned field they
// give 7. Size is that of the declared type, not of the field.
ExpressionType DwarfExpressionEvaluator::bitFieldValue(DwarfDebuggingInformationEntry *type, uint64_t bits,
                                                      unsigned size, unsigned width)
{
    DwarfDebuggingInformationEntry *t = removeQualifiers(type);
    const unsigned encoding = t && t->tag == TAG_base_type ? constant(t, AT_encoding, 0) : 0;
    if ((encoding == ATE_signed || encoding == ATE_signed_char) && width > 0 && width < 64) {
        const unsigned shift = 64 - width;
        return ExpressionType(static_cast<long long>(int64_t(bits << shift) >> shift), size);
    }
    return unsignedValue(bits, size);
}

// ---------------------------------------------------------------------------------------------
// Encoding

void DwarfExpressionEvaluator::encodeBaseType(DwarfDebuggingInformationEntry *type, const ExpressionType &value)
{
    DwarfAttributeValue size, encoding;
    if (!type->getAttribute(AT_byte_size, size, false) || !type->getAttribute(AT_encoding, encoding, false))
        return;
    if (encoding.value == ATE_float) {
        putFloat(value.getFloating(), int(size.value));
    } else if (size.value <= 8) {
        // A floating value stored in an integer is its whole part (not its bits), and a signed
        // value fills a wider integer with its sign.
        const bool sign = value.getType() == ExpressionType::Integer || value.getType() == ExpressionType::Floating;
        // An integer type wider than 8 bytes is not written at all, so the block keeps what was
        // read into it.
        blockOf(this)->putInt(sign ? uint64_t(value.getInteger()) : value.getUInteger(), int(size.value));
    }
}

void DwarfExpressionEvaluator::encodeEnumerationType(DwarfDebuggingInformationEntry *type, const ExpressionType &value)
{
    MemoryBlockInterface *block = blockOf(this);
    DwarfAttributeValue size;
    if (!type->getAttribute(AT_byte_size, size, false)) {
        block->putInt(value.getUInteger(), int(addressSize));
        return;
    }
    const int n = size.value > 8 ? 8 : int(size.value);
    switch (value.getType()) {
    case ExpressionType::Boolean:
    case ExpressionType::Integer:
    case ExpressionType::UInteger:
        block->putInt(value.getUInteger(), n);
        return;
    // A string is taken as an enumerator's name and stored as that enumerator's constant, the
    // reverse of what decodeEnumerationType shows.
    case ExpressionType::String: {
        const QByteArray text = value.getString().toLatin1();
        for (DwarfDebuggingInformationEntry *c = type->child; c; c = c->next) {
            DwarfAttributeValue constantValue;
            if (c->tag == TAG_enumerator && text == nameOf(c) && c->getAttribute(AT_const_value, constantValue, false)) {
                block->putInt(constantValue.value, n);
                return;
            }
        }
        block->putInt(0, int(addressSize));
        return;
    }
    default:
        block->putInt(value.isNumberType() ? value.getUInteger() : 0, int(addressSize));
        return;
    }
}

// The counterpart of decodeType, writing at the current block's position. A type or value it has
// no rule for leaves the bytes unchanged, and callers then write back what they had read.
void DwarfExpressionEvaluator::encodeType(DwarfDebuggingInformationEntry *type, const ExpressionType &value)
{
    if (!type)
        return;
    DepthGuard depth(m_depth);
    if (depth.tooDeep())
        return;
    switch (type->tag) {
    case TAG_base_type:
        encodeBaseType(type, value);
        return;
    case TAG_enumeration_type:
        encodeEnumerationType(type, value);
        return;
    case TAG_pointer_type:
    case TAG_reference_type:
    case TAG_rvalue_reference_type:
        if (value.getType() == ExpressionType::Integer || value.getType() == ExpressionType::UInteger) {
            blockOf(this)->putInt(value.getUInteger(), int(addressSize));
        } else if (value.getType() == ExpressionType::Marker) {
            if (auto *m = dynamic_cast<DebugMarkerType *>(value.getMarker()))
                blockOf(this)->putInt(m->address(), int(addressSize));
        }
        return;
    case TAG_typedef:
    case TAG_const_type:
    case TAG_volatile_type:
        encodeType(targetOf(type), value);
        return;
    case TAG_structure_type:
    case TAG_class_type: {
        DwarfAttributeValue size;
        // A structure can be set from a number when registerStructure is on; it is then written as
        // an unsigned integer of the structure's size.
        if (registerStructure && type->getAttribute(AT_byte_size, size, false))
            encodeType(getUnsignedType(size.value), value);
        return;
    }
    default:
        return;
    }
}

void DwarfExpressionEvaluator::updateVariable(const VarInfo *v, const ExpressionType &value)
{
    BlockGuard guard(this);
    const int depth = blockDepth();
    // The old bytes are read first although the variable is about to be written: a bit field
    // shares them with its neighbours, and those bits must go back unchanged.
    fillMemoryBuffer(v, false);
    if (blockDepth() == depth)
        return;
    storeValue(v, value);
    writeMemoryBuffer(v);
}

void DwarfExpressionEvaluator::storeValue(const VarInfo *v, const ExpressionType &value)
{
    // Offset and size both 0 mark an ordinary object; a bit field at offset 0 is still told apart
    // by its size.
    if (v->bitOffset == 0 && v->bitSize == 0)
        encodeType(v->type, value);
    else
        currentBlock()->packBitField(value.getUInteger(), 0, v->size, v->bitOffset, v->bitSize);
}

ExpressionType DwarfExpressionEvaluator::loadValue(const VarInfo *v)
{
    if (v->bitOffset == 0 && v->bitSize == 0)
        return decodeType(v->type);
    return bitFieldValue(v->type, currentBlock()->unpackBitField(0, v->size, v->bitOffset, v->bitSize), v->size,
                         v->bitSize);
}

// Yields the value as the target holds it, not the one passed in, as C does: assigning 300 to an
// unsigned char gives 44.
ExpressionType DwarfExpressionEvaluator::assign(MarkerType *target, const ExpressionType &value)
{
    VarInfo *v = boundObject(target, false);
    BlockGuard guard(this);
    const int depth = blockDepth();
    fillMemoryBuffer(v, false);
    if (blockDepth() == depth)
        return ExpressionType();
    MemoryBlockInterface *block = currentBlock();
    // Storing moves the block's position, so it is noted before and restored after, and loadValue
    // decodes the bytes just written without another read of the target.
    const unsigned start = block->getMemoryPointer();
    storeValue(v, value);
    writeMemoryBuffer(v);
    block->setMemoryPointer(start);
    return loadValue(v);
}

ExpressionType DwarfExpressionEvaluator::cast(BaseType *type, const ExpressionType &value)
{
    DwarfDebuggingInformationEntry *t = getType(type);
    // Casts between integer and floating types convert the value, as in C; other casts
    // (pointers, integers of other sizes, register views) give the object another type.
    auto floating = [this](DwarfDebuggingInformationEntry *e) {
        e = removeQualifiers(e);
        return e && e->tag == TAG_base_type && constant(e, AT_encoding, 0) == ATE_float;
    };
    auto arithmetic = [this](DwarfDebuggingInformationEntry *e) {
        e = removeQualifiers(e);
        return e && (e->tag == TAG_base_type || e->tag == TAG_enumeration_type);
    };
    ExpressionType converted = value;
    if (value.getType() == ExpressionType::Marker) {
        VarInfo *v = boundObject(value.getMarker(), false);
        // Between arithmetic types of different sizes the value converts too (a 1-byte
        // enumeration read as an int must not take the next variable's bytes); an object of the
        // same size, a pointer or a register view is the same bits in another type.
        const bool converts = arithmetic(t) && arithmetic(v->type)
                              && (floating(t) || floating(v->type) || getTypeSize(t) != v->size);
        if (!converts) {
            // The marker keeps its place in memory or in a register, so the result of such a cast
            // can still be assigned to or have its address taken.
            v->type = t;
            v->size = getTypeSize(t);
            return ExpressionType(v);
        }
        converted = v->getValue();
    }
    converted.evaluateNumber(); // an enumerator converts by its number
    if (floating(t) && (converted.isNumberType() || converted.getType() == ExpressionType::Boolean)) {
        const unsigned size = getTypeSize(t);
        const double d = converted.getFloating();
        // A 4-byte result is rounded to float precision, so that it compares equal to a float
        // variable holding the same number.
        return ExpressionType(size == 4 ? double(float(d)) : d, size);
    }
    // A conversion to a boolean type is whether the value is not 0, as C's _Bool has it.
    DwarfDebuggingInformationEntry *plain = removeQualifiers(t);
    // This must come before the integer conversion below, which would cut 0.5 to 0; as a boolean
    // it is 1. In the same way 256 is 1, although its low byte is 0.
    if (plain && plain->tag == TAG_base_type && constant(plain, AT_encoding, 0) == ATE_boolean
        && (converted.isNumberType() || converted.getType() == ExpressionType::Boolean)) {
        const bool truth = converted.getType() == ExpressionType::Floating ? converted.getFloating() != 0.0
                           : converted.getType() == ExpressionType::Boolean ? converted.getBoolean()
                                                                            : converted.getUInteger() != 0;
        return ExpressionType(keep(new VarInfo(this, constantMarker, truth ? 1 : 0, t, 0, getTypeSize(t), 0, 0,
                                               littleEndian(), addressSize)));
    }
    const ExpressionType &value2 = converted;
    // A number cast to an array type is the address where the array lies, so the result refers to
    // memory; for other types the number is the value itself.
    const markerType kind = dynamic_cast<ArrayType *>(type) ? memoryMarker : constantMarker;
    // The whole integer is kept, so that a cast to an 8-byte type keeps its high half.
    uint64_t bits = value2.getType() == ExpressionType::Floating ? uint64_t(int64_t(value2.getFloating()))
                    : value2.getType() == ExpressionType::Integer                ? uint64_t(value2.getInteger())
                    : value2.isNumberType() || value2.getType() == ExpressionType::Boolean ? value2.getUInteger()
                                                                                           : 0;
    // Here the bits are a location, and followPointer likewise keeps target addresses to 32 bits.
    if (kind == memoryMarker)
        bits = uint32_t(bits);
    return ExpressionType(
        keep(new VarInfo(this, kind, bits, t, 0, getTypeSize(t), 0, 0, littleEndian(), addressSize)));
}
