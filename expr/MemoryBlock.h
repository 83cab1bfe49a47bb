// The buffered memory block: the object's bytes copied from the target in one transfer.
#pragma once

#include "expr/Endian.h"
#include "expr/MemoryBlockInterface.h"

#include <memory>

// Every access whose range is not inside the buffer does nothing (reads give 0) and leaves
// the position where it was.
class MemoryBlock : public MemoryBlockInterface
{
public:
    MemoryBlock(unsigned length, Endian::EndianType byteOrder);

    unsigned getMemoryPointer() override { return current; }
    void setMemoryPointer(unsigned position) override { current = position; }
    void resetMemoryPointer() override { current = 0; }
    void incrementMemoryPointer(unsigned count) override { current += count; }
    uint64_t getInt(int size) override;
    void putInt(uint64_t value, int size) override;
    void getBytes(unsigned count, unsigned char *destination) override;
    void putBytes(unsigned count, const unsigned char *source) override;
    void getNullTerminatedString(unsigned count, char *destination) override;
    uint64_t unpackBitField(unsigned pos, unsigned size, unsigned bitOffset, unsigned width) override;
    void packBitField(uint64_t value, unsigned pos, unsigned size, unsigned bitOffset,
                      unsigned width) override;

    unsigned char *data() { return buffer.get(); }
    unsigned getLength() const { return length; }

private:
    bool inside(uint64_t start, uint64_t count) const { return start + count <= length; }

    unsigned length;
    std::unique_ptr<unsigned char[]> buffer;
    unsigned current = 0;  // byte offset from the buffer's start
    Endian::EndianType byteOrder;
};
