#include "expr/links/HMessage.h"

#include "expr/Endian.h"
#include "expr/NumberText.h"

#include <algorithm>
#include <cstring>

namespace {

::Endian::EndianType orderOf(HMessage::Endian order)
{
    return order == HMessage::Little ? ::Endian::Little : ::Endian::Big;
}

unsigned char *copyOf(const unsigned char *source, int size)
{
    if (!source || size <= 0)
        return nullptr;
    auto *copy = new unsigned char[size_t(size)];
    std::memcpy(copy, source, size_t(size));
    return copy;
}

} // namespace

HMessage::HMessage(int size)
    : m_data(size > 0 ? new unsigned char[size_t(size)] : nullptr), m_size(size > 0 ? size : 0),
      m_owns(true)
{
}

HMessage::HMessage(const unsigned char *source, int size)
    : m_data(copyOf(source, size)), m_size(m_data ? size : 0), m_owns(true)
{
}

HMessage::HMessage(unsigned char *buffer, int size, bool owns, bool copy)
{
    if (!buffer) {
        m_owns = true;
        return;
    }
    m_size = size > 0 ? size : 0;
    if (copy) {
        // A copy belongs to the message whatever `owns` says: nobody else could free it.
        m_data = copyOf(buffer, size);
        m_owns = true;
    } else {
        m_data = buffer;
        m_owns = owns;
    }
}

HMessage::HMessage(const char *hexText, int length, int)
    : m_owns(true)
{
    const int count = parsehex(hexText, nullptr, length);
    if (count <= 0)
        return;
    m_data = new unsigned char[size_t(count)];
    m_size = parsehex(hexText, m_data, length);
}

HMessage::HMessage(const std::string &hexText, int)
    : HMessage(hexText.c_str(), int(hexText.size()))
{
}

void HMessage::adoptCopy(const HMessage &other)
{
    m_size = other.m_size;
    m_owns = other.m_owns;
    m_data = other.m_owns ? copyOf(other.m_data, other.m_size) : other.m_data;
    m_headerLength = other.m_headerLength;
    m_trailerLength = other.m_trailerLength;
    m_offset = other.m_offset;
}

HMessage::HMessage(const HMessage &other)
{
    adoptCopy(other);
}

HMessage &HMessage::operator=(const HMessage &other)
{
    if (this == &other)
        return *this;
    if (m_owns)
        delete[] m_data;
    adoptCopy(other);
    return *this;
}

HMessage::~HMessage()
{
    if (m_owns)
        delete[] m_data;
}

HMessage HMessage::operator+(const HMessage &other) const
{
    HMessage sum(m_size + other.m_size);
    if (m_size > 0)
        std::memcpy(sum.m_data, m_data, size_t(m_size));
    if (other.m_size > 0)
        std::memcpy(sum.m_data + m_size, other.m_data, size_t(other.m_size));
    return sum;
}

int HMessage::read(HIOInterface *io)
{
    return io->read(m_data, m_size);
}

int HMessage::write(HIOInterface *io)
{
    return io->write(m_data, m_size);
}

bool HMessage::inside(int position, int length) const
{
    return position >= 0 && length >= 0 && int64_t(position) + length <= m_size;
}

int HMessage::advance(int covered)
{
    m_offset += covered;
    return covered;
}

// ---- Integers --------------------------------------------------------------------------

int HMessage::packUINT32(uint32_t value, int position, Endian order)
{
    if (!inside(position, 4))
        return 0;
    ::Endian::packUINT32(m_data, position, value, orderOf(order));
    return 4;
}

int HMessage::unpackUINT32(uint32_t *value, int position, Endian order)
{
    if (!inside(position, 4))
        return 0;
    *value = ::Endian::unpackUINT32(m_data, position, orderOf(order));
    return 4;
}

int HMessage::packUINT16(uint16_t value, int position, Endian order)
{
    if (!inside(position, 2))
        return 0;
    ::Endian::packUINT16(m_data, position, value, orderOf(order));
    return 2;
}

int HMessage::unpackUINT16(uint16_t *value, int position, Endian order)
{
    if (!inside(position, 2))
        return 0;
    *value = ::Endian::unpackUINT16(m_data, position, orderOf(order));
    return 2;
}

int HMessage::packUINT8(uint8_t value, int position)
{
    if (!inside(position, 1))
        return 0;
    m_data[position] = value;
    return 1;
}

int HMessage::unpackUINT8(uint8_t *value, int position)
{
    if (!inside(position, 1))
        return 0;
    *value = m_data[position];
    return 1;
}

int HMessage::packUINT32(uint32_t value, Endian order) { return advance(packUINT32(value, m_offset, order)); }
int HMessage::unpackUINT32(uint32_t *value, Endian order) { return advance(unpackUINT32(value, m_offset, order)); }
int HMessage::packUINT16(uint16_t value, Endian order) { return advance(packUINT16(value, m_offset, order)); }
int HMessage::unpackUINT16(uint16_t *value, Endian order) { return advance(unpackUINT16(value, m_offset, order)); }
int HMessage::packUINT8(uint8_t value) { return advance(packUINT8(value, m_offset)); }
int HMessage::unpackUINT8(uint8_t *value) { return advance(unpackUINT8(value, m_offset)); }

// The signed members move the same bytes as the unsigned ones.
int HMessage::packINT32(int32_t value, Endian order) { return packUINT32(uint32_t(value), order); }
int HMessage::packINT32(int32_t value, int position, Endian order) { return packUINT32(uint32_t(value), position, order); }
int HMessage::unpackINT32(int32_t *value, Endian order) { return unpackUINT32(reinterpret_cast<uint32_t *>(value), order); }
int HMessage::unpackINT32(int32_t *value, int position, Endian order) { return unpackUINT32(reinterpret_cast<uint32_t *>(value), position, order); }
int HMessage::packINT16(int16_t value, Endian order) { return packUINT16(uint16_t(value), order); }
int HMessage::packINT16(int16_t value, int position, Endian order) { return packUINT16(uint16_t(value), position, order); }
int HMessage::unpackINT16(int16_t *value, Endian order) { return unpackUINT16(reinterpret_cast<uint16_t *>(value), order); }
int HMessage::unpackINT16(int16_t *value, int position, Endian order) { return unpackUINT16(reinterpret_cast<uint16_t *>(value), position, order); }
int HMessage::packINT8(int8_t value) { return packUINT8(uint8_t(value)); }
int HMessage::packINT8(int8_t value, int position) { return packUINT8(uint8_t(value), position); }
int HMessage::unpackINT8(int8_t *value) { return unpackUINT8(reinterpret_cast<uint8_t *>(value)); }
int HMessage::unpackINT8(int8_t *value, int position) { return unpackUINT8(reinterpret_cast<uint8_t *>(value), position); }

// ---- Data and strings ------------------------------------------------------------------

int HMessage::packData(const unsigned char *source, int length, int position)
{
    if (!inside(position, length))
        return 0;
    if (length > 0)
        std::memcpy(m_data + position, source, size_t(length));
    return length;
}

int HMessage::unpackData(unsigned char *target, int length, int position)
{
    if (!inside(position, length))
        return 0;
    if (length > 0)
        std::memcpy(target, m_data + position, size_t(length));
    return length;
}

int HMessage::packData(const unsigned char *source, int length) { return advance(packData(source, length, m_offset)); }
int HMessage::unpackData(unsigned char *target, int length) { return advance(unpackData(target, length, m_offset)); }

int HMessage::packString(const char *text, int position)
{
    const int length = int(std::strlen(text)) + 1;
    return packData(reinterpret_cast<const unsigned char *>(text), length, position);
}

int HMessage::unpackString(char *target, int maximum, int position)
{
    if (!inside(position, 1))
        return 0;
    const auto *start = reinterpret_cast<const char *>(m_data + position);
    const int available = m_size - position;
    const int length = int(strnlen(start, size_t(available)));
    const int copied = std::min(maximum, std::min(length + 1, available));
    if (copied > 0)
        std::memcpy(target, start, size_t(copied));
    if (copied < maximum)
        std::memset(target + copied, 0, size_t(maximum - copied));
    return length + 1;
}

int HMessage::packString(const char *text) { return advance(packString(text, m_offset)); }
int HMessage::unpackString(char *target, int maximum) { return advance(unpackString(target, maximum, m_offset)); }

// ---- LEB128 ----------------------------------------------------------------------------

int HMessage::packULEB128(uint32_t) { return 0; }
int HMessage::packULEB128(uint32_t, int) { return 0; }
int HMessage::packLEB128(int32_t) { return 0; }
int HMessage::packLEB128(int32_t, int) { return 0; }

int HMessage::unpackULEB128(uint32_t *value, int position)
{
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        if (!inside(position + i, 1))
            return 0;
        const unsigned char b = m_data[position + i];
        result |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            *value = result;
            return i + 1;
        }
    }
    *value = 0xFFFFFFFFu;
    return 4;
}

int HMessage::unpackLEB128(int32_t *value, int position)
{
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        if (!inside(position + i, 1))
            return 0;
        const unsigned char b = m_data[position + i];
        result |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            const int bits = 7 * (i + 1);
            if (b & 0x40)
                result |= ~uint32_t(0) << bits;
            *value = int32_t(result);
            return i + 1;
        }
    }
    *value = 0x7FFFFFFF;
    return 4;
}

int HMessage::unpackULEB128(uint32_t *value) { return advance(unpackULEB128(value, m_offset)); }
int HMessage::unpackLEB128(int32_t *value) { return advance(unpackLEB128(value, m_offset)); }

int HMessage::packCRC(int, int, int) { return 0; }
int HMessage::unpackCRC(int, int, int) { return 0; }
int HMessage::packChecksum(int, int, int) { return 0; }
int HMessage::unpackChecksum(int, int, int) { return 0; }

// ---- Cursor and lengths ----------------------------------------------------------------

void HMessage::setOffset(int offset)
{
    m_offset = offset == -1 ? m_headerLength : offset;
}

void HMessage::setHeaderLength(int length)
{
    m_headerLength = length;
}

void HMessage::setTrailerLength(int length)
{
    m_trailerLength = length;
}

bool HMessage::lengthOk(int position, int length) const
{
    return int64_t(position) + length <= m_size;
}

bool HMessage::lengthOk(int length) const
{
    return m_offset >= m_headerLength && int64_t(m_offset) + length <= int64_t(m_size) - m_trailerLength;
}

void HMessage::dump() const
{
    hexdump(unsigned(m_size), m_data);
}

void HMessage::dump(std::string &text) const
{
    text.clear();
    if (m_size == 0)
        return;
    std::string hex(size_t(m_size) * 3, '\0');
    const int length = binaryToASCIIHex(m_data, hex.data(), m_size, true);
    hex.resize(size_t(length));
    text = hex;
}

HTransport::~HTransport()
{
    if (owns)
        delete io;
}
