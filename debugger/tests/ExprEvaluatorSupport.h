// The expression evaluator over a stopped program made of an ELF file's download image: a fake
// data memory with the initialised bytes of the program, a few registers, and a builder that
// records the variable trees it is given.
#pragma once

#include "debugger/dwarf/DwarfExpressionEvaluator.h"
#include "debugger/VariableListBuilder.h"
#include "debugger/tests/FixtureSupport.h"
#include "expr/Lexer.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ARMElfDwarfFile;

namespace exprtest {

// The -O0 programs of the comparison with gdb: the C fixture with DWARF 2, 4 and 5 and the C++
// fixture, all for the Cortex-M3.
const std::vector<fixtures::Fixture> &expressionFixtures();

// Reads and writes go to a byte map; an address outside it throws ParserException
// "memory fault at 0x<address>". Registers r0 to r15 are 4-byte values. No frame: identifiers
// are looked up as globals only.
class TestEvaluator : public DwarfExpressionEvaluator
{
public:
    TestEvaluator();
    ~TestEvaluator() override;

    // Opens the ELF file with its debug information and fills the memory with its download
    // image; fails the calling test when it cannot.
    bool load(const QString &path);

    unsigned deref(unsigned int address) override;
    unsigned getfb() override { return 0; }
    unsigned getpc() override { return pc; }
    unsigned getreg(unsigned int reg) override { return reg < 16 ? registers[reg] : 0; }
    unsigned deref(unsigned int address, unsigned int size) override;
    unsigned gettls() override { return 0; }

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
    using DwarfExpressionEvaluator::getRegister;

    int getRegNumber(const char *name) override;
    QString getRegName(unsigned number) override;
    bool canLocate() override { return locatable; }
    unsigned getLocationAddress() override { return pc; }
    Path getFileposition(unsigned int &line) override;
    ExpressionType callFunction(MarkerType *function, QList<ExpressionType> &arguments) override;

    // The value of an expression: a marker's object is read.
    ExpressionType evaluate(const QString &text);
    // The type name of the object an expression denotes; empty when it gives no object.
    QString typeOf(const QString &text);

    std::map<uint32_t, uint8_t> memory;
    std::vector<uint32_t> registers = std::vector<uint32_t>(16, 0);
    unsigned pc = 0;
    bool locatable = false;
    QStringList writes; // "0x<address> <length>" per write
    int reads = 0;      // calls of readMemory

private:
    CStyleLexer m_lexer;
    std::unique_ptr<ARMElfDwarfFile> m_file;
};

// One row of a variable tree: depth 0 for the variable itself.
struct Row {
    int depth;
    bool aggregate; // beginObject / beginArray
    QString name, expression, type;
    ExpressionType value;
    QString markerText; // the marker's value text, empty without a marker
};

class RecordingBuilder : public VariableListBuilder
{
public:
    // Mode answers; the defaults are the interface's.
    std::function<int(const QString &expression, const QString &pointee, unsigned pointer, unsigned &count)> pointerMode;
    std::function<int(const QString &expression, const QString &type, unsigned &count)> arrayMode;
    std::function<int(const QString &expression, const QString &type)> structMode;

    int getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                           unsigned &count) override;
    int getArrayEvalMode(const QString &expression, const QString &type, unsigned &count) override;
    int getStructEvalMode(const QString &expression, const QString &type) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker) override;
    void *beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker, unsigned size) override;
    void endObject(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                     const QString &type, MarkerType *marker, unsigned size) override;
    void endArray(void *handle) override;

    // "  name|expression|type|value" with two blanks per level; values in decimal.
    QStringList lines() const;

    std::vector<Row> rows;
    int depth = 0;
    int opened = 0, closed = 0;
};

// The text of a value as the tests compare it: decimal numbers, "true"/"false", texts quoted.
QString valueText(const ExpressionType &value);

} // namespace exprtest
