// The C expression evaluator over DWARF types: the bridge between the debugger's expression
// parser and a program's debug information. Identifiers become markers (VarInfo) that say where
// a typed object lies; values are read, written, cast and formatted for the debug views through
// the object's DWARF type. The target itself (registers, memory, frames, function calls) is
// supplied by a subclass.
#pragma once

#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfLocation.h"
#include "expr/DebugExpressionParser.h"

#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class DwarfExpressionEvaluator;
class ElfDwarfFile;
class ElfSymbol;
class VariableListBuilder;

// One typed object: in data memory (kind 3), a register (4) or a plain value (5). A type that is
// a DW_TAG_member entry marks a member of the current `this` object that is not yet bound.
class VarInfo : public DebugMarkerType
{
public:
    VarInfo(DwarfExpressionEvaluator *evaluator, markerType kind, uint64_t value, DwarfDebuggingInformationEntry *type,
            uint32_t offset, uint32_t size, uint32_t bitOffset, uint32_t bitSize, bool littleEndian,
            uint32_t addressSize);
    explicit VarInfo(const VarInfo *other);
    // A register marker without a type.
    VarInfo(DwarfExpressionEvaluator *evaluator, unsigned registerNumber, uint32_t bitOffset, bool littleEndian,
            uint32_t addressSize);

    ExpressionType getValue() override;
    // Turns the marker into the register of that name.
    void setValue(const QString &name) override;
    QString registerNumberToName(unsigned number) override;
    unsigned pointerStride() override;
    ExpressionType pointerMoved(long long bytes) override;
    unsigned long long pointerAddress() override;

    DwarfDebuggingInformationEntry *type = nullptr;
    DwarfExpressionEvaluator *evaluator = nullptr;
};

class DwarfExpressionEvaluator : public DwarfLocationExpressionEvaluator, public DebugExpressionParser
{
public:
    // Which variables build lists.
    enum buildType : int { Parameters = 0, Locals = 1, Globals = 2 };

    DwarfExpressionEvaluator(Endian::EndianType byteOrder, unsigned int addressSize, Lexer *lexer);
    ~DwarfExpressionEvaluator() override;

    // Target access shared by the location machine and the parser.
    void readMemory(unsigned address, unsigned length, unsigned char *bytes) override = 0;
    void writeMemory(unsigned address, unsigned length, const unsigned char *bytes) override = 0;

    // Parser hooks. Failures throw ParserException with the texts the users see
    // ("<name> symbol not found", "unknown field", "not an array type", ...).
    MarkerType *getScopedIdentifier(const QStringList &names) override;
    MarkerType *getIdentifier(const char *name) override;
    // Whether getIdentifier finds the name in the scope in view (a symbol, a register, an
    // enumerator), without making a marker or reading the target: a scope given by an address
    // alone (no registers) answers it too.
    bool knowsIdentifier(const char *name);
    MarkerType *getRegister(const char *name) override;
    using DebugExpressionParser::getRegister;
    bool isUserTypeName(const char *name) override;
    bool usesCConversions() const override { return true; }
    ExpressionType cast(BaseType *type, const ExpressionType &value) override;
    ExpressionType getDereference(MarkerType *object, unsigned index) override;
    ExpressionType getDereference(MarkerType *object, const char *member) override;
    ExpressionType getDereference(MarkerType *object, const QStringList &path) override;
    ExpressionType getAddressof(MarkerType *object) override;
    ExpressionType getSizeof(MarkerType *object) override;
    ExpressionType getAddressofLine(const QString &fileName, unsigned line) override;
    ExpressionType assign(MarkerType *target, const ExpressionType &value) override;
    ExpressionType getValue(MarkerType *object) override;

    // What the target-specific subclass supplies.
    virtual int getRegNumber(const char *name) = 0; // negative for an unknown name
    virtual QString getRegName(unsigned number) = 0;
    virtual bool canLocate() = 0;                  // a current program counter exists
    virtual unsigned getLocationAddress() = 0;     // the program counter of the frame in view
    // How many inlined functions the frame in view lies outside of at that address (0: the
    // innermost function there, inlined or not).
    virtual int getInlineDepth() { return 0; }
    virtual Path getFileposition(unsigned int &line) = 0; // empty when unknown
    ExpressionType callFunction(MarkerType *function, QList<ExpressionType> &arguments) override = 0;

    // Set-up.
    void setEndian(Endian::EndianType byteOrder);
    // The ELF and DWARF information of the program (none for a null file).
    void setDebuggingInformation(ElfDwarfFile *file);
    // The same from the two parts (either may be null).
    void setDebuggingInformation(ElfFile *elf, DwarfFile *dwarf);
    void clear() {}
    bool littleEndian() const { return DebugExpressionParser::byteOrder == Endian::Little; }

    DwarfDebuggingInformationEntry *mkBaseType(const char *name, unsigned int encoding, int byteSize);
    DwarfDebuggingInformationEntry *mkDwarfDebuggingInformationEntry(int tag);
    // Copies the entry into the private unit; the result is the offset a reference to the copy
    // carries.
    int addCloneOf(DwarfDebuggingInformationEntry *entry);
    // A DW_AT_type attribute that refers to a clone of the entry.
    DwarfAttributeValue typeReferenceTo(DwarfDebuggingInformationEntry *entry);

    // Type services; none of them throws.
    bool getAttribute(DwarfDebuggingInformationEntry *entry, int attribute, DwarfAttributeValue &value, bool flag);
    DwarfDebuggingInformationEntry *getTypeReference(const DwarfAttributeValue &value);
    // The DW_AT_type of an entry, resolved; null when it has none.
    DwarfDebuggingInformationEntry *targetOf(DwarfDebuggingInformationEntry *entry);
    unsigned getTypeSize(DwarfDebuggingInformationEntry *type);
    QString getTypeName(DwarfDebuggingInformationEntry *type);
    DwarfDebuggingInformationEntry *getUnsignedType(unsigned size);
    DwarfDebuggingInformationEntry *removeQualifiers(DwarfDebuggingInformationEntry *type);
    DwarfDebuggingInformationEntry *getInheritedType(DwarfDebuggingInformationEntry *entry);
    DwarfDebuggingInformationEntry *findMember(DwarfDebuggingInformationEntry *type, const char *name, bool searchBases);
    bool findMember(VarInfo *v, DwarfDebuggingInformationEntry *firstChild, const char *name,
                    DwarfDebuggingInformationEntry *member, unsigned int baseOffset);
    DwarfDebuggingInformationEntry *findScopedSymbol(DwarfDebuggingInformationEntry *scope,
                                                     DwarfDebuggingInformationEntry *stop, const char *name);
    DwarfDebuggingInformationEntry *findClass(DwarfDebuggingInformationEntry *function);
    bool optimisedAway(DwarfDebuggingInformationEntry *entry);
    ExpressionType addressSizeString(VarInfo *v, unsigned int size);
    DwarfDebuggingInformationEntry *getType(BaseType *type);
    DwarfDebuggingInformationEntry *plainCharType();

    // Markers. getMarker throws "no location for symbol".
    VarInfo *getVarInfo(DwarfDebuggingInformationEntry *entry, DwarfAttributeValue location);
    // The value of a variable the compiler kept as a DW_AT_const_value of up to 8 bytes; null
    // without one.
    VarInfo *getConstantValue(DwarfDebuggingInformationEntry *entry);
    // The file-scope extern declaration of the name (with a type, without a location) in any
    // unit, for a symbol whose definition has no debug information; null when there is none.
    DwarfDebuggingInformationEntry *externDeclaration(const char *name);
    VarInfo *getPiecedVarInfo(DwarfDebuggingInformationEntry *entry, const std::vector<DwarfOp::Piece> &pieces);
    VarInfo *getMarker(DwarfDebuggingInformationEntry *entry);
    // A function known by an entry without code of its own (the abstract instance of an inlined
    // function) as gdb names it: within one of its inlined instances (at the frame's inline
    // depth) that instance, at its first address; elsewhere its out-of-line copy. Null when it
    // has code of its own, or neither.
    VarInfo *functionInstance(DwarfDebuggingInformationEntry *function);
    // The out-of-line copy of such a function (the unit's top-level entry that names it as its
    // origin), with its address range; null without one.
    DwarfDebuggingInformationEntry *outOfLineCopy(DwarfDebuggingInformationEntry *function, unsigned &low,
                                                  unsigned &high);
    VarInfo *getAddress(VarInfo *v, unsigned int delta);

    // Member access (the object marker is changed and handed back).
    VarInfo *getThisMember(const VarInfo *member);
    VarInfo *getDereference(MarkerType *object, const char *member, MarkerType *memberMarker);

    // Values at the current block's memory pointer, which moves past them.
    ExpressionType decodeBaseType(DwarfDebuggingInformationEntry *type);
    ExpressionType decodeEnumerationType(DwarfDebuggingInformationEntry *type);
    ExpressionType decodeType(DwarfDebuggingInformationEntry *type);
    ExpressionType decodeVariable(const VarInfo *v);
    void encodeBaseType(DwarfDebuggingInformationEntry *type, const ExpressionType &value);
    void encodeEnumerationType(DwarfDebuggingInformationEntry *type, const ExpressionType &value);
    void encodeType(DwarfDebuggingInformationEntry *type, const ExpressionType &value);
    void updateVariable(const VarInfo *v, const ExpressionType &value);
    // The value of a bit field's bits: sign-extended from its width when its type is a signed
    // integer, else unsigned; of the storage unit's size either way.
    ExpressionType bitFieldValue(DwarfDebuggingInformationEntry *type, uint64_t bits, unsigned size, unsigned width);

    // Variable trees for the views. formatVariable is false only when a static member cannot
    // be found.
    bool formatVariable(const QString &name, const QString &expression, const VarInfo *v, VariableListBuilder *builder);
    void formatType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type, VarInfo *v);
    void formatBaseType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type, VarInfo *v);
    void formatEnumerationType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type,
                               VarInfo *v);
    void formatArrayType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type,
                         VarInfo *v);
    // A C++ reference: the object it refers to, a plain value as gdb prints it ("@0x2000108c: 0").
    void formatRefType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *referent,
                       VarInfo *v);
    void formatPtrType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *pointee,
                       VarInfo *v);
    void formatStructType(int tag, const QString &name, const QString &expression,
                          DwarfDebuggingInformationEntry *type, VarInfo *v, const QString &separator,
                          VarInfo *parentMarker);
    bool formatStaticMember(const char *name, DwarfDebuggingInformationEntry *member, VariableListBuilder *builder);
    // The rows of one dimension of a multi-dimensional array (dims outermost first, `rows` of
    // dims[level] shown), from the byte `start` of the array's block: sub-arrays for all
    // but the last dimension, each row named by its index, as gdb nests them.
    void formatArrayRows(const QString &expression, DwarfDebuggingInformationEntry *element, VarInfo *v,
                         const std::vector<unsigned> &dims, size_t level, unsigned rows, unsigned start);
    // An array type of the element type with the dimensions dims[from...] (element counts).
    DwarfDebuggingInformationEntry *trailingArrayType(DwarfDebuggingInformationEntry *element,
                                                      const std::vector<unsigned> &dims, size_t from);
    unsigned getArrayDetails(DwarfDebuggingInformationEntry *firstChild, QString &typeText,
                             std::list<unsigned> &counts);
    void getVariables(DwarfDebuggingInformationEntry *first, std::list<DwarfDebuggingInformationEntry *> &out);
    void build(buildType which, VariableListBuilder *builder);
    // The expression's value as a variable tree through the builder (an object's members, an
    // array's elements, a plain value as one primitive); false when it has no value. Throws
    // ParserException for an expression that does not parse or cannot be evaluated.
    bool formatExpression(const QString &name, const QString &expression, VariableListBuilder *builder);

    // Set when the expression being evaluated named a register with bit fields; the debugger
    // clears it before each expression operation.
    bool registerStructure = false;
    // Set by getTypeSize when the type ends in an array of unknown bound.
    bool incompleteArray = false;

    ElfFile *elfFile() const { return m_elf; }
    DwarfFile *dwarfFile() const { return m_dwarf; }
    // An enumerator of the program's enumerations as a constant of its type; null if none.
    MarkerType *enumerator(const char *name);
    // Keeps a marker made outside the evaluator (pointer arithmetic) with those it made.
    VarInfo *keepMarker(VarInfo *v) { return keep(v); }
    // A pointer to an object of the type at the address (an array's element after its decay).
    ExpressionType elementPointer(DwarfDebuggingInformationEntry *type, uint64_t address);

    // The built-in types.
    DwarfDebuggingInformationEntry *charType, *signedCharType, *unsignedCharType, *shortType, *unsignedShortType, *intType,
        *unsignedIntType, *longType, *unsignedLongType, *longLongType, *unsignedLongLongType, *voidType;
    // C's base types that are written as one word and that a program's debug information may
    // lack (it has only the types the program uses): float, double, _Bool.
    DwarfDebuggingInformationEntry *floatType, *doubleType, *boolType;
    DwarfDebuggingInformationEntry *builtinType(const char *name) const;

    // Deepest nesting of types followed by the size, name and formatting walks: deeper (or
    // cyclic) type information ends the walk there.
    static constexpr int maxTypeDepth = 64;

protected:
    // What a name denotes in the scope in view, as getIdentifier searches for it.
    struct IdentifierLookup {
        enum class Kind { None, DollarRegister, Register, Member, Entry, Symbol, Enumerator } kind = Kind::None;
        DwarfDebuggingInformationEntry *entry = nullptr;
        ElfSymbol *symbol = nullptr;
        MarkerType *constant = nullptr;
    };
    IdentifierLookup lookupIdentifier(const char *name);

    // A marker returned to the parser; the evaluator keeps it until it is destroyed.
    VarInfo *keep(VarInfo *v);
    VarInfo *varInfo(MarkerType *marker);
    // The offset of a member or base class from its DW_AT_data_member_location, `base` pushed
    // first for a base class.
    unsigned memberOffset(DwarfDebuggingInformationEntry *member, unsigned base);
    // A member's bit field in the DWARF 2 form (offset from the storage unit's most significant
    // bit); false when the member is no bit field. DW_AT_data_bit_offset moves the byte offset.
    bool memberBitField(DwarfDebuggingInformationEntry *member, DwarfDebuggingInformationEntry *type, unsigned &byteOffset,
                        unsigned &storageSize, unsigned &bitOffset, unsigned &bitSize);
    // A copy of v for the row at the current block's memory pointer, with the row's type and
    // size.
    VarInfo *markerAtPointer(const VarInfo *v, DwarfDebuggingInformationEntry *type, unsigned size);
    void formatScalar(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type, VarInfo *v,
                      bool enumeration);
    // The marker, with an unbound member of `this` bound; with `strip`, its type also loses
    // typedefs and qualifiers.
    VarInfo *boundObject(MarkerType *object, bool strip);
    // The object's value into, and out of, the current block at its memory pointer.
    void storeValue(const VarInfo *v, const ExpressionType &value);
    ExpressionType loadValue(const VarInfo *v);
    // Reads the pointer the marker holds and turns the marker into the object it points to.
    void followPointer(VarInfo *v, DwarfDebuggingInformationEntry *pointer);

    ElfFile *m_elf = nullptr;
    DwarfFile *m_dwarf = nullptr;
    VariableListBuilder *m_view = nullptr;
    std::unique_ptr<DwarfCompilationUnit> m_unit;
    const char *m_pendingTypeName = nullptr; // a typedef's name, for the next getTypeName
    // A structure reached through a reference: the reference's "@0x<address>" and type text,
    // for the next formatStructType (its row shows them, as gdb shows "@0x...: {...}").
    QString m_referenceAddress, m_referenceType;
    std::vector<std::unique_ptr<VarInfo>> m_markers;
    // The entries made here and not added to the private unit: the pool keeps their storage,
    // their attribute lists are freed by running their destructors.
    std::vector<DwarfDebuggingInformationEntry *> m_made;
    int m_depth = 0; // nesting of the type walks in progress
    // The aggregates being walked by value since the last followed pointer.
    std::vector<DwarfDebuggingInformationEntry *> m_open;
};
