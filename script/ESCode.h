// Compiled code objects and their listing.
#pragma once

#include "script/ESObject.h"
#include "script/ESOpcodes.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class ESString;

// One compiled script or function. Besides the instructions and their source lines it holds the
// constant tables that the instructions' 16-bit operands index: numbers, names and the code of
// nested functions. Code objects are reference-counted: a nested function's code is held by
// its parent code object and by every closure made from it, so it lives as long as either and
// is released exactly once. Whoever creates a code object holds the first reference.
class ESCode
{
public:
    ESCode();
    ~ESCode();
    ESCode(const ESCode &) = delete;
    ESCode &operator=(const ESCode &) = delete;

    std::vector<std::uint8_t> code;     // the instructions (size() is the allocated capacity)
    std::int32_t length = 0;            // bytes in use
    std::int32_t capacity = 0;          // entries allocated in code and lines
    std::vector<std::int32_t> lines;    // the source line of each code byte
    std::vector<double> numbers;        // number table
    std::vector<ESString *> strings;    // string table: names and string literals
    std::vector<ESCode *> functions;    // code of nested functions (one reference each)
    std::int32_t parameterCount = 0;
    std::int32_t localCount = 0;
    std::uint8_t needsArguments = 0;
    std::uint8_t needsActivation = 0;
    std::vector<ESProperty> variables;  // parameters first (attributes 12), then locals

    // The compiler's index of variables by name: the entry's position, or -1. Names in the
    // table are distinct (a repeated parameter renames the earlier entry).
    int findVariable(const ESString *name) const;
    // Appends an entry (its name not yet in the table).
    void addVariable(const ESProperty &entry);
    // Gives the entry at the position a new name (not yet in the table).
    void renameVariable(int position, ESString *name);

    // Appends one byte (capacity 200, then doubling) with its source line.
    void addbyte(unsigned byte, unsigned line);
    // Appends an opcode and its 16-bit operands, high byte first.
    void addInsn(ESVmOpcode op, unsigned line);
    void addInsn(ESVmOpcode op, unsigned operand, unsigned line);
    void addInsn(ESVmOpcode op, unsigned operand1, unsigned operand2, unsigned line);
    void addInsn(ESVmOpcode op, unsigned operand1, unsigned operand2, unsigned operand3, unsigned line);
    // Overwrites the 16-bit operand at a position (jump patching).
    void setOperand(std::int32_t position, unsigned value);
    // The 16-bit operand at a position.
    unsigned operand(std::int32_t position) const
    {
        return (unsigned(code[std::size_t(position)]) << 8) | code[std::size_t(position) + 1];
    }

    // Table indexes for operands. Each value is entered once; an index that does not fit 16
    // bits raises ESFatalError "compiler error: too many constants in one code object".
    unsigned addNumber(double value);
    unsigned addString(ESString *string);
    // Takes over the caller's reference on a nested function's code.
    unsigned addFunction(ESCode *function);

    void ref() { ++m_refCount; }
    // Drops a reference; the object deletes itself at zero.
    void deref();
    int refCount() const { return m_refCount; }

    // Number of code objects alive in the process (for leak checks).
    static int liveCount();

private:
    int m_refCount = 1;
    QHash<quint64, unsigned> m_numberIndex;
    QHash<const ESString *, unsigned> m_stringIndex;
    QHash<const ESString *, int> m_variableIndex;
};

// The listing line of the instruction at a position (without a line end), and the position of
// the next instruction. global names the global slots; it may be null.
QString esInsnText(const ESObject *global, const ESCode *code, std::int32_t position, std::int32_t *next);

// The whole listing: one line per instruction, each ended by "\n".
QString esListing(const ESObject *global, const ESCode *code);
