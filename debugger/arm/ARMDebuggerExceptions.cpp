// Exception classes and vector catch: the names of the exceptions a core can catch, their bits
// in the target's vector-catch register, and the name of the one caught.
#include "debugger/arm/ARMDebugger.h"

#include "arm/target/ARMTargetInterface.h"

namespace {

// One row ties an exception's name to its bit number, not to a mask; code that needs a mask shifts
// 1u by it.
struct VectorName {
    const char *name;
    unsigned bit;
};

// Classic ARM cores; bit 5 has no name.
constexpr VectorName kClassic[] = {{"Reset", 0}, {"Undef", 1}, {"SWI", 2}, {"P_Abort", 3},
                                   {"D_Abort", 4}, {"IRQ", 6}, {"FIQ", 7}};
// ARMv7-M; bits 1 to 3 have no name.
constexpr VectorName kV7M[] = {{"Reset", 0},
                               {"MemManage", 4},
                               {"UsageFault_Coprocessor", 5},
                               {"UsageFault_CheckingError", 6},
                               {"UsageFault_StateError", 7},
                               {"BusFault", 8},
                               {"ExceptionEntryReturnFault", 9},
                               {"HardFault", 10}};

// Taking the array by reference lets the compiler deduce N, so tables of different lengths share
// one search. The match is exact, case included; a name without a row gives the caller's fallback.
template <size_t N>
unsigned bitOf(const VectorName (&table)[N], const QString &name, unsigned otherwise)
{
    for (const VectorName &row : table)
        if (name == QLatin1String(row.name))
            return row.bit;
    return otherwise;
}

// The reverse search. A bit without a row gives a null QString, so callers can test for an unnamed
// exception.
template <size_t N>
QString nameOf(const VectorName (&table)[N], unsigned bit)
{
    for (const VectorName &row : table)
        if (row.bit == bit)
            return QString::fromLatin1(row.name);
    return QString();
}

} // namespace

// An unknown name gives bit 8, just past the highest bit in the classic table, so it cannot be
// mistaken for a named exception there.
unsigned getVectorCatchBit(const QString &name) { return bitOf(kClassic, name, 8); }
QString getVectorCatchString(unsigned bit) { return nameOf(kClassic, bit); }
unsigned getV7MVectorCatchBit(const QString &name) { return bitOf(kV7M, name, 4); }
QString getV7MVectorCatchString(unsigned bit) { return nameOf(kV7M, bit); }
unsigned getDefaultVectorCatchBit(const QString &) { return 0; }
QString getDefaultVectorCatchString(unsigned) { return QString(); }

// The class number is the value getVectorCatchSupport() returns: 0 picks the classic table, 1 the
// ARMv7-M one. The same name can differ in bit between them.
unsigned ARMDebugger::exceptionBit(unsigned exceptionClass, const QString &name) const
{
    switch (exceptionClass) {
    case 0: return getVectorCatchBit(name);
    case 1: return getV7MVectorCatchBit(name);
    default: return getDefaultVectorCatchBit(name);
    }
}

QString ARMDebugger::exceptionName(unsigned exceptionClass, unsigned bit) const
{
    switch (exceptionClass) {
    case 0: return getVectorCatchString(bit);
    case 1: return getV7MVectorCatchString(bit);
    default: return getDefaultVectorCatchString(bit);
    }
}

QStringList ARMDebugger::getExceptionClasses()
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return {};
    switch (target->getVectorCatchSupport()) {
    case 0: return {QStringLiteral("ARM Exceptions")};
    case 1: return {QStringLiteral("CM Exceptions")};
    default: return {};
    }
}

// The list depends on the connected target alone; the argument is ignored. The result refers to a
// member of the debugger, so even without a target there must be a list to return.
ARMDebugger::ExceptionList &ARMDebugger::getExceptionTypes(unsigned)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return m_noExceptions;
    switch (target->getVectorCatchSupport()) {
    case 0: return m_armExceptions;
    case 1: return m_v7mExceptions;
    default: return m_noExceptions;
    }
}

bool ARMDebugger::targetHasExceptionClass(unsigned exceptionClass)
{
    ARMTargetInterface *target = armTarget();
    return target && target->getVectorCatchSupport() == exceptionClass;
}

bool ARMDebugger::exceptionEnabled(const QString &name)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    // With class 1, "BusFault" is bit 8: a register value of 0x110 shifted right by 8 is 1, so it
    // is enabled.
    return (target->getVectorCatch() >> exceptionBit(target->getVectorCatchSupport(), name)) & 1;
}

void ARMDebugger::setExceptionEnabled(const QString &name, bool on)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    const unsigned bit = 1u << exceptionBit(target->getVectorCatchSupport(), name);
    const unsigned bits = target->getVectorCatch();
    // Read, change, write back, so the other catches keep their state: turning "SWI" (mask 0x4) on
    // in 0x11 writes 0x15, and turning it off again writes 0x11.
    target->setVectorCatch(on ? bits | bit : bits & ~bit);
}

QString ARMDebugger::lastMatchedException()
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return QString();
    const unsigned caught = target->getVectorCaught();
    // The lowest set bit decides: for a classic core, 0x50 has bits 4 and 6 set and gives
    // "D_Abort", not "IRQ".
    for (unsigned bit = 0; bit < 32; ++bit)
        if (caught & (1u << bit))
            return exceptionName(target->getVectorCatchSupport(), bit);
    return QString();
}
