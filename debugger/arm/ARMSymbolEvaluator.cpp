/*
 * Turns names in debugger expressions into markers and reads their values from the target.
 * getIdentifier and getRegister make a SymbolMarker; reading that marker later comes back to
 * getValue, which takes the constant, the register or the memory by the marker's kind. Code,
 * EEPROM and peripheral accesses all end in readMemory and writeMemory, which throw without a
 * target. Casts, dereferences, member access and assignment are refused with a ParserException.
 */
#include "debugger/arm/ARMSymbolEvaluator.h"

#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMFrame.h"
#include "debugger/elf/ElfDwarfFile.h"

#include <cstring>

namespace {

// One resolved name. Its location means a different thing by kind: an address for memoryMarker,
// the value itself for constantMarker, the register number for registerMarker. It holds a plain
// pointer to the evaluator that owns it through keep, so it must not outlive that evaluator.
class SymbolMarker : public DebugMarkerType
{
public:
    SymbolMarker(ARMSymbolEvaluator *evaluator, markerType kind, uint64_t location, uint32_t size)
        : DebugMarkerType(kind, true, 4, location, 0, size), m_evaluator(evaluator) {}

    ExpressionType getValue() override { return m_evaluator->getValue(this); }
    void setValue(const QString &) override { throw ParserException(QStringLiteral("assignment not supported")); }
    QString registerNumberToName(unsigned number) override
    {
        return QString::fromLatin1(ARMRegisters::getRegisterName(number));
    }

private:
    ARMSymbolEvaluator *m_evaluator;
};

} // namespace

ARMSymbolEvaluator::ARMSymbolEvaluator(ARMDebugger *debugger)
    : DebugExpressionParser(&m_lexer, Endian::Little, 4), m_debugger(debugger)
{
}

ARMSymbolEvaluator::~ARMSymbolEvaluator() = default;

// Takes ownership of a marker and hands the same pointer back. Nothing removes markers before the
// evaluator goes, so each name resolved adds one. The pointers stay good as the vector grows,
// since it moves the unique_ptrs and not the objects.
MarkerType *ARMSymbolEvaluator::keep(MarkerType *marker)
{
    m_markers.emplace_back(marker);
    return marker;
}

MarkerType *ARMSymbolEvaluator::getScopedIdentifier(const QStringList &names)
{
    return getIdentifier(names.join(QStringLiteral("::")).toUtf8().constData());
}

// Looks a name up in a fixed order: a register for a leading $, then the symbol table, then, for a
// name with "::", the functions by qualified name. A $ name that is no register goes on to the
// symbols instead of failing at once.
MarkerType *ARMSymbolEvaluator::getIdentifier(const char *name)
{
    // $sp, $pc, $r0...: a register by its name, as gdb writes it.
    if (name[0] == '$' && name[1] && ARMRegisters::getRegisterIdentifier(name + 1) < ARMRegisters::numberOfRegisterSlots)
        return getRegister(name + 1);
    ElfDwarfFile *file = m_debugger->getElfDwarfFile(executable);
    const ElfSymbol *symbol = file && file->elfFile ? file->elfFile->findSymbol(name) : nullptr;
    if (!symbol && file && file->elfFile && std::strstr(name, "::"))
        symbol = file->elfFile->findQualifiedFunction(QString::fromUtf8(name));
    if (!symbol)
        throw ParserException(QStringLiteral("No symbol \"%1\" in current context.").arg(QString::fromUtf8(name)));
    // A function stands for its code: its value is its address, not the instructions there. So
    // does a label without a type in code (an assembler's vector table, gdb's text symbol):
    // arithmetic on it moves by bytes.
    const unsigned type = symbol->entry->st_info & 0x0f;
    bool codeLabel = false;
    // Section indices 0 (undefined) and 0xff00 up (reserved) name no section whose flags could be
    // read.
    if (type == 0 /* STT_NOTYPE */ && symbol->entry->st_shndx > 0 && symbol->entry->st_shndx < 0xff00)
        if (ElfSection *section = file->elfFile->getSection(int(symbol->entry->st_shndx)))
            codeLabel = section->header && (section->header->sh_flags & 0x4) != 0; // SHF_EXECINSTR
    if (type == 2 /* STT_FUNC */ || codeLabel)
        return keep(new SymbolMarker(this, constantMarker, symbol->value(), 4));
    // A symbol without a size is read as one byte.
    const unsigned size = symbol->entry->st_size ? symbol->entry->st_size : 1;
    return keep(new SymbolMarker(this, memoryMarker, symbol->value(), size));
}

MarkerType *ARMSymbolEvaluator::getRegister(const char *name)
{
    const unsigned number = ARMRegisters::getRegisterIdentifier(name);
    if (number >= ARMRegisters::numberOfRegisterSlots)
        throw ParserException(QStringLiteral("Unknown register ") + QString::fromUtf8(name));
    return keep(new SymbolMarker(this, registerMarker, number, 4));
}

ExpressionType ARMSymbolEvaluator::cast(BaseType *, const ExpressionType &)
{
    throw ParserException(QStringLiteral("cast not supported"));
}

ExpressionType ARMSymbolEvaluator::getDereference(MarkerType *, unsigned)
{
    throw ParserException(QStringLiteral("dereference not supported"));
}

ExpressionType ARMSymbolEvaluator::getDereference(MarkerType *, const char *)
{
    throw ParserException(QStringLiteral("member access not supported"));
}

ExpressionType ARMSymbolEvaluator::getDereference(MarkerType *, const QStringList &)
{
    throw ParserException(QStringLiteral("member access not supported"));
}

ExpressionType ARMSymbolEvaluator::assign(MarkerType *, const ExpressionType &)
{
    throw ParserException(QStringLiteral("assignment not supported"));
}

ExpressionType ARMSymbolEvaluator::getValue(MarkerType *object)
{
    auto *marker = dynamic_cast<DebugMarkerType *>(object);
    if (!marker)
        throw ParserException(QStringLiteral("no value"));
    if (marker->kind == constantMarker)
        return ExpressionType(static_cast<unsigned long long>(marker->location), 4);
    // The buffer takes eight bytes, so a larger object, an array for instance, gives the value of
    // its first eight.
    const unsigned size = std::min<unsigned>(marker->size ? marker->size : 1, 8);
    unsigned char bytes[8] = {};
    if (marker->kind == registerMarker)
        getRegister(marker->registerNumber(), size, bytes);
    else
        readMemory(marker->address(), size, bytes);
    unsigned long long value = 0;
    // The lowest address holds the least significant byte: 78 56 34 12 gives 0x12345678.
    for (unsigned i = size; i-- > 0;)
        value = value << 8 | bytes[i];
    return ExpressionType(value, size);
}

void ARMSymbolEvaluator::readMemory(unsigned address, unsigned length, unsigned char *bytes)
{
    ARMTargetInterface *target = m_debugger->armTarget();
    if (!target)
        throw ParserException(QStringLiteral("no target"));
    target->peekBytes(address, length, bytes);
}

void ARMSymbolEvaluator::writeMemory(unsigned address, unsigned length, const unsigned char *bytes)
{
    ARMTargetInterface *target = m_debugger->armTarget();
    if (!target)
        throw ParserException(QStringLiteral("no target"));
    target->pokeBytes(address, length, bytes);
}

// ARM has one address space: code, EEPROM and peripherals are reached by plain memory accesses.
void ARMSymbolEvaluator::readCodeMemory(unsigned a, unsigned n, unsigned char *b) { readMemory(a, n, b); }
void ARMSymbolEvaluator::writeCodeMemory(unsigned a, unsigned n, const unsigned char *b) { writeMemory(a, n, b); }
void ARMSymbolEvaluator::readEepromMemory(unsigned a, unsigned n, unsigned char *b) { readMemory(a, n, b); }
void ARMSymbolEvaluator::writeEepromMemory(unsigned a, unsigned n, const unsigned char *b) { writeMemory(a, n, b); }
void ARMSymbolEvaluator::readPeripheralMemory(unsigned a, unsigned n, unsigned char *b) { readMemory(a, n, b); }
void ARMSymbolEvaluator::writePeripheralMemory(unsigned a, unsigned n, const unsigned char *b) { writeMemory(a, n, b); }

void ARMSymbolEvaluator::getRegister(unsigned number, unsigned length, unsigned char *bytes)
{
    unsigned long long value = 0;
    // The debugger is asked first, as it is given the frame; where it has no value, the target's
    // own register slot of that number is taken.
    if (!m_debugger->getRegisterValue(frame, number, length, true, value)) {
        ARMTargetInterface *target = m_debugger->armTarget();
        if (!target || number >= ARMRegisters::numberOfRegisterSlots)
            throw ParserException(QStringLiteral("no register"));
        value = target->registers2()->getRegister(ARMRegisters::Register(number));
    }
    // Least significant byte first, as getValue puts it together again; bytes past the eighth are
    // zero.
    for (unsigned i = 0; i < length; ++i)
        bytes[i] = i < 8 ? static_cast<unsigned char>(value >> (8 * i)) : 0;
}

void ARMSymbolEvaluator::setRegister(unsigned number, unsigned length, const unsigned char *bytes)
{
    unsigned long long value = 0;
    // At most the first eight bytes form the value, while the full length is passed on.
    for (unsigned i = std::min(length, 8u); i-- > 0;)
        value = value << 8 | bytes[i];
    m_debugger->setRegisterValue(frame, number, length, value, true);
}
