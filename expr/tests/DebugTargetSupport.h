// A fake stopped target for the debug-expression tests: four memory spaces of byte arrays, a
// register file, and a log of every target access the parser makes.
#pragma once

#include "expr/DebugExpressionParser.h"

#include <QByteArray>
#include <QStringList>

#include <array>

namespace debugtest {

class FakeTarget : public DebugExpressionParser
{
public:
    static constexpr unsigned spaceSize = 0x10000;  // each space covers 0 .. 0xFFFF

    explicit FakeTarget(Endian::EndianType order = Endian::Little, unsigned addressSize = 4);

    // The bytes of one memory space (kinds 0 to 3).
    QByteArray &space(markerType kind) { return spaces[size_t(kind)]; }
    QByteArray &reg(unsigned number) { return registers[number]; }

    // "readMemory 0x2010 4", "setRegister 3 8", ...
    QStringList log;

    void readMemory(unsigned address, unsigned length, unsigned char *bytes) override;
    void writeMemory(unsigned address, unsigned length, const unsigned char *bytes) override;
    void readCodeMemory(unsigned address, unsigned length, unsigned char *bytes) override;
    void writeCodeMemory(unsigned address, unsigned length, const unsigned char *bytes) override;
    void readEepromMemory(unsigned address, unsigned length, unsigned char *bytes) override;
    void writeEepromMemory(unsigned address, unsigned length, const unsigned char *bytes) override;
    void readPeripheralMemory(unsigned address, unsigned length, unsigned char *bytes) override;
    void writePeripheralMemory(unsigned address, unsigned length, const unsigned char *bytes) override;
    void getRegister(unsigned number, unsigned length, unsigned char *bytes) override;
    void setRegister(unsigned number, unsigned length, const unsigned char *bytes) override;

    // The symbol hooks are not used by these tests: each throws "no symbols".
    MarkerType *getScopedIdentifier(const QStringList &names) override;
    MarkerType *getIdentifier(const char *name) override;
    MarkerType *getRegister(const char *name) override;
    bool isUserTypeName(const char *name) override;
    ExpressionType cast(BaseType *type, const ExpressionType &value) override;
    ExpressionType getDereference(MarkerType *object, unsigned index) override;
    ExpressionType getDereference(MarkerType *object, const char *member) override;
    ExpressionType getDereference(MarkerType *object, const QStringList &member) override;
    ExpressionType assign(MarkerType *target, const ExpressionType &value) override;
    ExpressionType getValue(MarkerType *object) override;

private:
    // A range outside the space throws ParserException "memory fault at 0x...".
    void read(const char *what, markerType kind, unsigned address, unsigned length, unsigned char *bytes);
    void write(const char *what, markerType kind, unsigned address, unsigned length, const unsigned char *bytes);

    CStyleLexer m_lexer;
    std::array<QByteArray, 4> spaces;
    std::array<QByteArray, 16> registers;
};

// A marker whose registers are named "r<n>".
class TestMarker : public DebugMarkerType
{
public:
    using DebugMarkerType::DebugMarkerType;
    ExpressionType getValue() override { return ExpressionType(); }
    void setValue(const QString &) override {}
    QString registerNumberToName(unsigned number) override { return QStringLiteral("r%1").arg(number); }
};

} // namespace debugtest
