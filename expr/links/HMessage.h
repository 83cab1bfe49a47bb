// A byte buffer with a cursor for building and taking apart binary messages, and the
// transport base that wraps another byte interface.
#pragma once

#include "expr/links/HIOInterface.h"

#include <cstdint>
#include <string>

class HMessage
{
public:
    enum Endian { Little = 0, Big = 1 };

    // A new buffer of `size` bytes, contents not set.
    explicit HMessage(int size = 0);
    // A copy of the source (null: empty message).
    HMessage(const unsigned char *source, int size);
    // copy true: a copy of the buffer, owned by the message; copy false: the message adopts
    // the buffer and frees it only when owns is set. A null buffer gives an empty message.
    HMessage(unsigned char *buffer, int size, bool owns, bool copy);
    // The bytes that parsehex finds in the first `length` characters (-1: all of them).
    explicit HMessage(const char *hexText, int length = -1, int unused = 0);
    explicit HMessage(const std::string &hexText, int unused = 0);
    // An owned buffer is copied deeply, a borrowed one is shared.
    HMessage(const HMessage &other);
    HMessage &operator=(const HMessage &other);
    virtual ~HMessage();

    // A new owned message of this message's bytes followed by the other's.
    HMessage operator+(const HMessage &other) const;
    unsigned char &operator[](int i) { return m_data[i]; }

    virtual int read(HIOInterface *io);
    virtual int write(HIOInterface *io);

    unsigned char *data() const { return m_data; }
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    int offset() const { return m_offset; }

    // The pack and unpack family: the positioned forms work at a position and return the
    // number of bytes covered; the sequential forms work at the cursor and advance it by that
    // number. A range that does not lie inside the buffer is not touched and gives 0.
    virtual int packUINT32(uint32_t value, Endian order);
    virtual int packUINT32(uint32_t value, int position, Endian order);
    virtual int unpackUINT32(uint32_t *value, Endian order);
    virtual int unpackUINT32(uint32_t *value, int position, Endian order);
    virtual int packINT32(int32_t value, Endian order);
    virtual int packINT32(int32_t value, int position, Endian order);
    virtual int unpackINT32(int32_t *value, Endian order);
    virtual int unpackINT32(int32_t *value, int position, Endian order);
    virtual int packUINT16(uint16_t value, Endian order);
    virtual int packUINT16(uint16_t value, int position, Endian order);
    virtual int unpackUINT16(uint16_t *value, Endian order);
    virtual int unpackUINT16(uint16_t *value, int position, Endian order);
    virtual int packINT16(int16_t value, Endian order);
    virtual int packINT16(int16_t value, int position, Endian order);
    virtual int unpackINT16(int16_t *value, Endian order);
    virtual int unpackINT16(int16_t *value, int position, Endian order);
    virtual int packUINT8(uint8_t value);
    virtual int packUINT8(uint8_t value, int position);
    virtual int unpackUINT8(uint8_t *value);
    virtual int unpackUINT8(uint8_t *value, int position);
    virtual int packINT8(int8_t value);
    virtual int packINT8(int8_t value, int position);
    virtual int unpackINT8(int8_t *value);
    virtual int unpackINT8(int8_t *value, int position);
    virtual int packData(const unsigned char *source, int length);
    virtual int packData(const unsigned char *source, int length, int position);
    virtual int unpackData(unsigned char *target, int length);
    virtual int unpackData(unsigned char *target, int length, int position);
    // The text and its zero byte.
    virtual int packString(const char *text);
    virtual int packString(const char *text, int position);
    // Copies at most `maximum` bytes of the zero-terminated text (cut without a terminator when
    // longer, as strncpy does) and returns the whole text's length plus 1, so the sequential
    // form steps over the whole string. A text without a zero byte ends at the buffer's end.
    virtual int unpackString(char *target, int maximum);
    virtual int unpackString(char *target, int maximum, int position);
    // Packing LEB128 is not offered: writes nothing and returns 0.
    virtual int packULEB128(uint32_t value);
    virtual int packULEB128(uint32_t value, int position);
    // At most four bytes; a fourth byte with its top bit set gives 0xFFFFFFFF (unsigned) or
    // 0x7FFFFFFF (signed) and 4.
    virtual int unpackULEB128(uint32_t *value);
    virtual int unpackULEB128(uint32_t *value, int position);
    virtual int packLEB128(int32_t value);
    virtual int packLEB128(int32_t value, int position);
    virtual int unpackLEB128(int32_t *value);
    virtual int unpackLEB128(int32_t *value, int position);
    // Hooks for messages with check values; here they do nothing and return 0.
    virtual int packCRC(int, int, int);
    virtual int unpackCRC(int, int, int);
    virtual int packChecksum(int, int, int);
    virtual int unpackChecksum(int, int, int);
    // -1 puts the cursor at the header length.
    virtual void setOffset(int offset);
    virtual void setHeaderLength(int length);
    virtual void setTrailerLength(int length);

    bool lengthOk(int position, int length) const;
    // The cursor lies past the header and `length` bytes from it end before the trailer.
    bool lengthOk(int length) const;

    // Prints the buffer with hexdump.
    void dump() const;
    // The buffer as spaced upper-case hex ("01 02 FF"); empty for an empty message.
    void dump(std::string &text) const;

private:
    bool inside(int position, int length) const;
    int advance(int covered);
    void adoptCopy(const HMessage &other);

    unsigned char *m_data = nullptr;
    int m_size = 0;
    bool m_owns = false;
    int m_headerLength = 0;
    int m_trailerLength = 0;
    int m_offset = 0;
};

// A byte interface that wraps another one; read and write stay for subclasses.
class HTransport : public HIOInterface
{
public:
    HTransport(HIOInterface *io, bool owns) : io(io), owns(owns) {}
    ~HTransport() override;
    HTransport(const HTransport &) = delete;
    HTransport &operator=(const HTransport &) = delete;

protected:
    HIOInterface *io;
    bool owns;
};
