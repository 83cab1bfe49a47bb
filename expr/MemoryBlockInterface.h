// A view of one debugged object's bytes with a position, through which values are decoded
// and encoded in the target's byte order.
#pragma once

#include <cstdint>

class MemoryBlockInterface
{
public:
    virtual ~MemoryBlockInterface() = default;

    virtual unsigned getMemoryPointer() = 0;
    virtual void setMemoryPointer(unsigned position) = 0;
    virtual void resetMemoryPointer() = 0;
    virtual void incrementMemoryPointer(unsigned count) = 0;
    // Numbers of 1 to 8 bytes at the position; both advance it by size.
    virtual uint64_t getInt(int size) = 0;
    virtual void putInt(uint64_t value, int size) = 0;
    // Both advance the position by count.
    virtual void getBytes(unsigned count, unsigned char *destination) = 0;
    virtual void putBytes(unsigned count, const unsigned char *source) = 0;
    // At most count - 1 characters and a zero byte; the position does not move.
    virtual void getNullTerminatedString(unsigned count, char *destination) = 0;
    // A bit field in the storage unit of `size` bytes that begins `pos` bytes after the
    // position, its offset counted from the unit's most significant bit. The position does
    // not move; packing leaves the unit's other bits unchanged.
    virtual uint64_t unpackBitField(unsigned pos, unsigned size, unsigned bitOffset,
                                    unsigned width) = 0;
    virtual void packBitField(uint64_t value, unsigned pos, unsigned size, unsigned bitOffset,
                              unsigned width) = 0;
};
