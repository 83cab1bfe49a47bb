#include "expr/MemoryBlock.h"

#include <cstring>

MemoryBlock::MemoryBlock(unsigned length, Endian::EndianType byteOrder)
    : length(length), buffer(new unsigned char[length ? length : 1]()), byteOrder(byteOrder)
{
}

uint64_t MemoryBlock::getInt(int size)
{
    if (size < 1 || size > 8 || !inside(current, unsigned(size)))
        return 0;
    const uint64_t value = Endian::unpackNumber(buffer.get() + current, 0, size, byteOrder);
    current += unsigned(size);
    return value;
}

void MemoryBlock::putInt(uint64_t value, int size)
{
    if (size < 1 || size > 8 || !inside(current, unsigned(size)))
        return;
    Endian::packNumber(buffer.get() + current, 0, value, size, byteOrder);
    current += unsigned(size);
}

void MemoryBlock::getBytes(unsigned count, unsigned char *destination)
{
    if (!inside(current, count))
        return;
    if (count)
        std::memcpy(destination, buffer.get() + current, count);
    current += count;
}

void MemoryBlock::putBytes(unsigned count, const unsigned char *source)
{
    if (!inside(current, count))
        return;
    if (count)
        std::memcpy(buffer.get() + current, source, count);
    current += count;
}

void MemoryBlock::getNullTerminatedString(unsigned count, char *destination)
{
    if (count == 0)
        return;
    std::memset(destination, 0, count);
    if (!inside(current, count))
        return;
    std::memcpy(destination, buffer.get() + current, count);
    if (!std::memchr(destination, 0, count))
        destination[count - 1] = '\0';
}

uint64_t MemoryBlock::unpackBitField(unsigned pos, unsigned size, unsigned bitOffset, unsigned width)
{
    if (size > 8 || !inside(uint64_t(current) + pos, size))
        return 0;
    return Endian::unpackBitField(buffer.get() + current + pos, 0, int(size), int(bitOffset),
                                  int(width), byteOrder, false);
}

void MemoryBlock::packBitField(uint64_t value, unsigned pos, unsigned size, unsigned bitOffset,
                               unsigned width)
{
    if (size > 8 || !inside(uint64_t(current) + pos, size))
        return;
    Endian::packBitField(buffer.get() + current + pos, 0, value, int(size), int(bitOffset),
                         int(width), byteOrder, false);
}
