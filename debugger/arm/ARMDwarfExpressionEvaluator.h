// The ARM evaluation context of the expression evaluator over DWARF: registers of one stopped
// frame by DWARF number (r0-r15, and s0-s31 / d0-d15 from the target's VFP), the target's
// memories, the frame base and program counter, the thread-local-storage base from the
// debugger's TLS expression, the FPA word order of doubles, and calls of the program's
// functions from an expression.
#pragma once

#include "debugger/dwarf/DwarfExpressionEvaluator.h"
#include "expr/Lexer.h"
#include "foundation/Path.h"

#include <QString>

class ARMDebugger;
class ARMFrame;

class ARMDwarfExpressionEvaluator : public DwarfExpressionEvaluator
{
public:
    explicit ARMDwarfExpressionEvaluator(ARMDebugger *debugger);
    ~ARMDwarfExpressionEvaluator() override;

    unsigned deref(unsigned int address) override;
    unsigned getfb() override;
    unsigned getpc() override;
    unsigned getreg(unsigned int reg) override;
    unsigned deref(unsigned int address, unsigned int size) override;
    // ParserException "TLS Expression is not defined" without a TLS expression.
    unsigned gettls() override;
    unsigned fixAddress(unsigned address) override;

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
    bool canLocate() override;
    unsigned getLocationAddress() override;
    int getInlineDepth() override;
    Path getFileposition(unsigned int &line) override;
    // Calls the function with integer and pointer arguments (r0-r3, then the stack) and gives
    // its value; the stack words written for the call are restored on every way out.
    ExpressionType callFunction(MarkerType *function, QList<ExpressionType> &arguments) override;

    double getFloat(int size) override;
    void putFloat(double value, int size) override;

    ARMDebugger *debugger;
    bool lineAddressKnown = false;
    unsigned lineAddress = 0;
    // With lineAddressKnown: the depth of the functions inlined at lineAddress whose scope is
    // in view (0: the innermost).
    int lineInlineDepth = 0;
    Path sourceFile;
    unsigned line = 0;
    ARMFrame *frame = nullptr;
    bool fpaDoubles = false;
    // The expression whose value is the thread-local-storage base; empty when none.
    QString tlsExpression;
    // The time limit of a called function, in milliseconds.
    int callTimeout = 1000;

protected:
    // A register's value at the entry of the frame's function: the value the caller's call site
    // says it passed, computed in the caller's frame.
    bool entryValue(const unsigned char *block, unsigned length, unsigned &value) override;

private:
    CStyleLexer m_lexer;
    int m_entryDepth = 0; // entry values being computed, each one frame further out
};
