// The parser base of the debugger's evaluator: reads and writes objects of the stopped
// program through a stack of memory blocks. The evaluator supplies the target access
// operations, the symbol hooks of ExpressionParser and its own marker class.
//
// Every fill is paired with one discard, with a write-back between them when the object was
// changed: fill; getInt / getFloat / getBytes / unpackBitField ...; [write;] discard. Fills
// nest for objects inside objects; the block of the innermost one is current.
#pragma once

#include "expr/DebugMarkerType.h"
#include "expr/Endian.h"
#include "expr/ExpressionParser.h"
#include "expr/MemoryBlockInterface.h"

#include <QList>

class DebugExpressionParser : public ExpressionParser
{
public:
    // Objects of more than this many bytes get a lazy block.
    static constexpr uint32_t maxBufferedSize = 1024;

    DebugExpressionParser(Lexer *lexer, Endian::EndianType byteOrder, unsigned addressSize);
    // Destroys any block still on the stack.
    ~DebugExpressionParser() override;

    using ExpressionParser::getRegister;

    // A floating value of 8 bytes (IEEE double) or, for any other size, 4 bytes (IEEE single)
    // at the current block's position, which advances. Throw ParserException "no memory block"
    // when the stack is empty.
    virtual double getFloat(int size);
    virtual void putFloat(double value, int size);

    // Target access. A read fills `length` bytes from the address; a write stores them.
    // Failures (a memory fault) are thrown by the implementation and pass through unchanged.
    virtual void readMemory(unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual void writeMemory(unsigned address, unsigned length, const unsigned char *bytes) = 0;
    virtual void readCodeMemory(unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual void writeCodeMemory(unsigned address, unsigned length, const unsigned char *bytes) = 0;
    virtual void readEepromMemory(unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual void writeEepromMemory(unsigned address, unsigned length, const unsigned char *bytes) = 0;
    virtual void readPeripheralMemory(unsigned address, unsigned length, unsigned char *bytes) = 0;
    virtual void writePeripheralMemory(unsigned address, unsigned length, const unsigned char *bytes) = 0;
    // The register's first `length` bytes in target byte order.
    virtual void getRegister(unsigned number, unsigned length, unsigned char *bytes) = 0;
    virtual void setRegister(unsigned number, unsigned length, const unsigned char *bytes) = 0;

    // Pushes a block for the marker's object: a register's first size + offset bytes,
    // positioned at the offset; a constant packed into size bytes; a memory object read whole
    // when it is at most maxBufferedSize bytes and `lazy` is false, else a lazy block that
    // reads nothing now. A failed read pushes nothing. Other kinds push nothing.
    void fillMemoryBuffer(const DebugMarkerType *marker, bool lazy);
    // Writes the current buffered block back to the marker's object (a register whole, size +
    // offset bytes); the block stays current. A lazy block's writes are already done. Throws
    // ParserException "can't update a constant" for a constant and "no memory block" for an
    // empty stack.
    void writeMemoryBuffer(const DebugMarkerType *marker);
    // Pops and destroys the current block; nothing happens on an empty stack.
    void discardMemoryBuffer();
    // The current block, or null.
    MemoryBlockInterface *currentBlock() const { return blocks.isEmpty() ? nullptr : blocks.front(); }
    int blockDepth() const { return int(blocks.size()); }

    // The access operation of a memory space (kinds 0 to 3); other kinds do nothing.
    void readSpace(markerType kind, unsigned address, unsigned length, unsigned char *bytes);
    void writeSpace(markerType kind, unsigned address, unsigned length, const unsigned char *bytes);

    Endian::EndianType getByteOrder() const { return byteOrder; }
    unsigned getAddressSize() const { return addressSize; }

protected:
    QList<MemoryBlockInterface *> blocks;  // front is current; owned
    Endian::EndianType byteOrder;
    unsigned addressSize;

private:
    MemoryBlockInterface *requireBlock() const;
};
