// The unbuffered memory block of a large object: every access is one target transfer of
// exactly the bytes decoded or stored. The target decides what is readable.
#pragma once

#include "expr/DebugMarkerType.h"
#include "expr/Endian.h"
#include "expr/MemoryBlockInterface.h"

class DebugExpressionParser;

class LazyMemoryBlock : public MemoryBlockInterface
{
public:
    // kind is one of the four memory spaces; base is the object's first byte.
    LazyMemoryBlock(DebugExpressionParser *parser, Endian::EndianType byteOrder, markerType kind,
                    uint32_t base);

    unsigned getMemoryPointer() override { return position; }
    void setMemoryPointer(unsigned p) override { position = p; }
    void resetMemoryPointer() override { position = 0; }
    void incrementMemoryPointer(unsigned count) override { position += count; }
    uint64_t getInt(int size) override;
    void putInt(uint64_t value, int size) override;
    void getBytes(unsigned count, unsigned char *destination) override;
    void putBytes(unsigned count, const unsigned char *source) override;
    void getNullTerminatedString(unsigned count, char *destination) override;
    uint64_t unpackBitField(unsigned pos, unsigned size, unsigned bitOffset, unsigned width) override;
    void packBitField(uint64_t value, unsigned pos, unsigned size, unsigned bitOffset,
                      unsigned width) override;

private:
    DebugExpressionParser *parser;  // not owned
    Endian::EndianType byteOrder;
    markerType kind;
    uint32_t base;
    uint32_t position = 0;
};
