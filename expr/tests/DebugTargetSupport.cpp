#include "DebugTargetSupport.h"

#include "expr/ParserException.h"

#include <cstring>

namespace debugtest {

FakeTarget::FakeTarget(Endian::EndianType order, unsigned addressSize)
    : DebugExpressionParser(&m_lexer, order, addressSize)
{
    for (QByteArray &s : spaces)
        s = QByteArray(int(spaceSize), '\0');
    for (QByteArray &r : registers)
        r = QByteArray(8, '\0');
}

void FakeTarget::read(const char *what, markerType kind, unsigned address, unsigned length,
                      unsigned char *bytes)
{
    log << QStringLiteral("%1 0x%2 %3").arg(QLatin1String(what)).arg(address, 0, 16).arg(length);
    if (uint64_t(address) + length > spaceSize)
        throw ParserException(QStringLiteral("memory fault at 0x%1").arg(address, 0, 16));
    std::memcpy(bytes, spaces[size_t(kind)].constData() + address, length);
}

void FakeTarget::write(const char *what, markerType kind, unsigned address, unsigned length,
                       const unsigned char *bytes)
{
    log << QStringLiteral("%1 0x%2 %3").arg(QLatin1String(what)).arg(address, 0, 16).arg(length);
    if (uint64_t(address) + length > spaceSize)
        throw ParserException(QStringLiteral("memory fault at 0x%1").arg(address, 0, 16));
    std::memcpy(spaces[size_t(kind)].data() + address, bytes, length);
}

void FakeTarget::readMemory(unsigned a, unsigned n, unsigned char *b) { read("readMemory", memoryMarker, a, n, b); }
void FakeTarget::writeMemory(unsigned a, unsigned n, const unsigned char *b) { write("writeMemory", memoryMarker, a, n, b); }
void FakeTarget::readCodeMemory(unsigned a, unsigned n, unsigned char *b) { read("readCodeMemory", codeMarker, a, n, b); }
void FakeTarget::writeCodeMemory(unsigned a, unsigned n, const unsigned char *b) { write("writeCodeMemory", codeMarker, a, n, b); }
void FakeTarget::readEepromMemory(unsigned a, unsigned n, unsigned char *b) { read("readEepromMemory", eepromMarker, a, n, b); }
void FakeTarget::writeEepromMemory(unsigned a, unsigned n, const unsigned char *b) { write("writeEepromMemory", eepromMarker, a, n, b); }
void FakeTarget::readPeripheralMemory(unsigned a, unsigned n, unsigned char *b) { read("readPeripheralMemory", peripheralMarker, a, n, b); }
void FakeTarget::writePeripheralMemory(unsigned a, unsigned n, const unsigned char *b) { write("writePeripheralMemory", peripheralMarker, a, n, b); }

void FakeTarget::getRegister(unsigned number, unsigned length, unsigned char *bytes)
{
    log << QStringLiteral("getRegister %1 %2").arg(number).arg(length);
    if (number >= registers.size() || length > 8)
        throw ParserException(QStringLiteral("no register %1").arg(number));
    std::memcpy(bytes, registers[number].constData(), length);
}

void FakeTarget::setRegister(unsigned number, unsigned length, const unsigned char *bytes)
{
    log << QStringLiteral("setRegister %1 %2").arg(number).arg(length);
    if (number >= registers.size() || length > 8)
        throw ParserException(QStringLiteral("no register %1").arg(number));
    std::memcpy(registers[number].data(), bytes, length);
}

namespace {
[[noreturn]] void noSymbols()
{
    throw ParserException(QStringLiteral("no symbols"));
}
} // namespace

MarkerType *FakeTarget::getScopedIdentifier(const QStringList &) { noSymbols(); }
MarkerType *FakeTarget::getIdentifier(const char *) { noSymbols(); }
MarkerType *FakeTarget::getRegister(const char *) { noSymbols(); }
bool FakeTarget::isUserTypeName(const char *) { return false; }
ExpressionType FakeTarget::cast(BaseType *, const ExpressionType &) { noSymbols(); }
ExpressionType FakeTarget::getDereference(MarkerType *, unsigned) { noSymbols(); }
ExpressionType FakeTarget::getDereference(MarkerType *, const char *) { noSymbols(); }
ExpressionType FakeTarget::getDereference(MarkerType *, const QStringList &) { noSymbols(); }
ExpressionType FakeTarget::assign(MarkerType *, const ExpressionType &) { noSymbols(); }
ExpressionType FakeTarget::getValue(MarkerType *) { noSymbols(); }

} // namespace debugtest
