// Integers, numbers of 1 to 8 bytes and bit fields in a byte buffer, in either byte order.
#pragma once

#include <cstdint>

class Endian
{
public:
    // 0 is little-endian (least significant byte at the lowest offset); any other value is
    // big-endian, 1 being the value callers pass.
    enum EndianType : int { Little = 0, Big = 1 };

    // Every value is assembled byte by byte at data + pos: no alignment is needed. Positions
    // and sizes are the caller's responsibility; nothing is checked or reported.
    static uint32_t unpackUINT32(const unsigned char *data, int pos, EndianType order);
    static void packUINT32(unsigned char *data, int pos, uint32_t value, EndianType order);
    static int32_t unpackINT32(const unsigned char *data, int pos, EndianType order);
    static void packINT32(unsigned char *data, int pos, int32_t value, EndianType order);
    static uint16_t unpackUINT16(const unsigned char *data, int pos, EndianType order);
    static void packUINT16(unsigned char *data, int pos, uint16_t value, EndianType order);
    static int16_t unpackINT16(const unsigned char *data, int pos, EndianType order);
    static void packINT16(unsigned char *data, int pos, int16_t value, EndianType order);
    static uint64_t unpackUINT64(const unsigned char *data, int pos, EndianType order);
    static void packUINT64(unsigned char *data, int pos, uint64_t value, EndianType order);

    // A number of `size` bytes (0 to 8; 0 reads 0 and writes nothing).
    static uint64_t unpackNumber(const unsigned char *data, int pos, int size, EndianType order);
    static void packNumber(unsigned char *data, int pos, uint64_t value, int size, EndianType order);

    // A bit field of `width` bits (0 to 64) inside a storage unit of `size` bytes read as one
    // number in `order`. With lsbOffset false the offset counts from the unit's most
    // significant bit (as a DWARF bit offset); with it true the offset is the shift of the
    // field's lowest bit. packBitField leaves the bits outside the field unchanged.
    static uint64_t unpackBitField(const unsigned char *data, int pos, int size, int offset,
                                   int width, EndianType order, bool lsbOffset);
    static void packBitField(unsigned char *data, int pos, uint64_t value, int size, int offset,
                             int width, EndianType order, bool lsbOffset);
};
