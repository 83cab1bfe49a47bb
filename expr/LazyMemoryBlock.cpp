#include "expr/LazyMemoryBlock.h"

#include "expr/DebugExpressionParser.h"

#include <cstring>

LazyMemoryBlock::LazyMemoryBlock(DebugExpressionParser *parser, Endian::EndianType byteOrder,
                                 markerType kind, uint32_t base)
    : parser(parser), byteOrder(byteOrder), kind(kind), base(base)
{
}

void LazyMemoryBlock::getBytes(unsigned count, unsigned char *destination)
{
    parser->readSpace(kind, base + position, count, destination);
    position += count;
}

void LazyMemoryBlock::putBytes(unsigned count, const unsigned char *source)
{
    parser->writeSpace(kind, base + position, count, source);
    position += count;
}

uint64_t LazyMemoryBlock::getInt(int size)
{
    if (size < 1 || size > 8)
        return 0;
    unsigned char unit[8] = {};
    getBytes(unsigned(size), unit);
    return Endian::unpackNumber(unit, 0, size, byteOrder);
}

void LazyMemoryBlock::putInt(uint64_t value, int size)
{
    if (size < 1 || size > 8)
        return;
    unsigned char unit[8] = {};
    Endian::packNumber(unit, 0, value, size, byteOrder);
    putBytes(unsigned(size), unit);
}

void LazyMemoryBlock::getNullTerminatedString(unsigned count, char *destination)
{
    if (count == 0)
        return;
    std::memset(destination, 0, count);
    getBytes(count, reinterpret_cast<unsigned char *>(destination));
    position -= count;
    if (!std::memchr(destination, 0, count))
        destination[count - 1] = '\0';
}

uint64_t LazyMemoryBlock::unpackBitField(unsigned pos, unsigned size, unsigned bitOffset,
                                         unsigned width)
{
    if (size < 1 || size > 8)
        return 0;
    unsigned char unit[8] = {};
    parser->readSpace(kind, base + position + pos, size, unit);
    return Endian::unpackBitField(unit, 0, int(size), int(bitOffset), int(width), byteOrder, false);
}

void LazyMemoryBlock::packBitField(uint64_t value, unsigned pos, unsigned size, unsigned bitOffset,
                                   unsigned width)
{
    if (size < 1 || size > 8)
        return;
    unsigned char unit[8] = {};
    const uint32_t address = base + position + pos;
    parser->readSpace(kind, address, size, unit);
    Endian::packBitField(unit, 0, value, int(size), int(bitOffset), int(width), byteOrder, false);
    parser->writeSpace(kind, address, size, unit);
}
