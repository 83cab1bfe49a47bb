// The debugger's evaluator of breakpoint expressions and register values over the ELF symbol
// tables: a name is the object its symbol describes (its value and size), @name a register of
// the frame asked about. Values are read from the target's memory.
#pragma once

#include "expr/DebugExpressionParser.h"
#include "expr/Lexer.h"

#include <memory>
#include <vector>

class ARMDebugger;
class Frame;

class ARMSymbolEvaluator : public DebugExpressionParser
{
public:
    explicit ARMSymbolEvaluator(ARMDebugger *debugger);
    ~ARMSymbolEvaluator() override;

    // The frame whose registers @name reads (none: the live registers), and the executable
    // whose symbols names resolve in (empty: the newest loaded file).
    Frame *frame = nullptr;
    QString executable;
    // Doubles of the target in FPA word order (the project's "Software FPA" format).
    bool fpaDoubles = false;

    // ParserException "Unknown identifier <name>", "Unknown register <name>", or
    // "<what> not supported" for what needs type information.
    MarkerType *getScopedIdentifier(const QStringList &names) override;
    MarkerType *getIdentifier(const char *name) override;
    MarkerType *getRegister(const char *name) override;
    bool isUserTypeName(const char *) override { return false; }
    ExpressionType cast(BaseType *type, const ExpressionType &value) override;
    ExpressionType getDereference(MarkerType *object, unsigned index) override;
    ExpressionType getDereference(MarkerType *object, const char *member) override;
    ExpressionType getDereference(MarkerType *object, const QStringList &member) override;
    ExpressionType assign(MarkerType *target, const ExpressionType &value) override;
    // The object's bytes as an unsigned number of its size (at most 8 bytes).
    ExpressionType getValue(MarkerType *object) override;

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

private:
    // The parser takes markers without owning them: they live as long as the evaluator.
    MarkerType *keep(MarkerType *marker);

    ARMDebugger *m_debugger;
    CStyleLexer m_lexer;
    std::vector<std::unique_ptr<MarkerType>> m_markers;
};
