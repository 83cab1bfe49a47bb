// The debug I/O requests of numbers: a console line read as a number of each C type, and the
// 64-bit division the target library asks the host for.
#include "target/debugio/TargetIOServerRequests.h"

#include "expr/NumberText.h"
#include "target/debugio/DebugIOOperations.h"
#include "target/TargetMemoryInterface.h"

#include <cstdint>
#include <cstring>

using R = TargetIOServer::Requests;

void R::consoleNumber(unsigned a, NumberKind kind)
{
    const unsigned variable = pointer();
    const QString line = m_terminal ? m_terminal->getInputLine() : QString();
    if (line.isNull())
        return noConsoleInput(a);
    const QByteArray text = latin1(line);
    switch (kind) {
    case Int:
        m_data->pokeWord(variable, (unsigned long long)fromStringToint64(text.constData()));
        break;
    case Unsigned:
        m_data->pokeWord(variable, fromStringTouint64(text.constData()));
        break;
    case Long:
        writeNumber(variable, 4, fromStringToint64(text.constData()));
        break;
    case UnsignedLong:
        writeNumber(variable, 4, (long long)fromStringTouint64(text.constData()));
        break;
    case Float: {
        const float f = line.toFloat();
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        writeNumber(variable, 4, bits);
        break;
    }
    case Double: {
        const double d = line.toDouble();
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        writeNumber(variable, 8, (long long)bits);
        break;
    }
    case LongLong:
        writeNumber(variable, 8, fromStringToint64(text.constData()));
        break;
    }
    writeResult(a, 0);
}

void R::serveGetInt(unsigned a)
{
    consoleNumber(a, Int);
}

void R::serveGetUnsigned(unsigned a)
{
    consoleNumber(a, Unsigned);
}

void R::serveGetLong(unsigned a)
{
    consoleNumber(a, Long);
}

void R::serveGetUnsignedLong(unsigned a)
{
    consoleNumber(a, UnsignedLong);
}

void R::serveGetFloat(unsigned a)
{
    consoleNumber(a, Float);
}

void R::serveGetDouble(unsigned a)
{
    consoleNumber(a, Double);
}

// As the 64-bit signed read: the bits are the same.
void R::serveGetLongLong(unsigned a)
{
    consoleNumber(a, LongLong);
}

void R::serveGetUnsignedLongLong(unsigned a)
{
    consoleNumber(a, LongLong);
}

void R::serveDivide64(unsigned a)
{
    const long long dividend = getLongLongArg(nullptr);
    const long long divisor = getLongLongArg(nullptr);
    alignCursor();
    const unsigned quotientAddress = argAddress;
    // A zero divisor gives quotient 0 and result -1; the one overflowing quotient
    // (LLONG_MIN / -1) is LLONG_MIN, as the target's own division wraps.
    long long quotient = 0;
    int result = 0;
    if (divisor == 0)
        result = -1;
    else if (divisor == -1)
        quotient = (long long)(0ULL - (unsigned long long)dividend);
    else
        quotient = dividend / divisor;
    writeNumber(quotientAddress, 8, quotient);
    writeResult(a, result);
}
