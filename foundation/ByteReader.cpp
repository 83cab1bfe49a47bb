/*
 * Each read checks that its bytes are there before touching them and moves the cursor only on
 * success; otherwise failAt() records the first error. The LEB128 readers walk a local position
 * and store it in m_offset once the number is complete.
 */
#include "foundation/ByteReader.h"

#include <cstring>

bool ByteReader::seek(std::size_t offset)
{
    if (m_failed)
        return false;
    if (offset > m_size) {
        // The rejected target, not the cursor, becomes the error offset.
        failAt(offset);
        return false;
    }
    m_offset = offset;
    return true;
}

bool ByteReader::skip(std::size_t n)
{
    if (!has(n)) {
        failAt(m_offset);
        return false;
    }
    m_offset += n;
    return true;
}

// Builds the value from its most significant byte down, so little-endian data is walked backwards:
// bytes 34 12 give 0x12, then 0x1234. Size 0 gives 0 without an error.
uint64_t ByteReader::number(int size)
{
    if (size < 0 || size > 8 || !has(std::size_t(size))) {
        failAt(m_offset);
        return 0;
    }
    const unsigned char *p = m_data + m_offset;
    uint64_t value = 0;
    if (m_order == Little) {
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | p[i];
    } else {
        for (int i = 0; i < size; ++i)
            value = (value << 8) | p[i];
    }
    m_offset += std::size_t(size);
    return value;
}

uint8_t ByteReader::u8()
{
    if (!has(1)) {
        failAt(m_offset);
        return 0;
    }
    return m_data[m_offset++];
}

uint16_t ByteReader::u16() { return uint16_t(number(2)); }
uint32_t ByteReader::u32() { return uint32_t(number(4)); }
uint64_t ByteReader::u64() { return number(8); }

// Each byte adds seven bits, lowest first: AC 02 is 0x2C + (2 << 7) = 300.
uint64_t ByteReader::uleb128()
{
    if (m_failed)
        return 0;
    uint64_t value = 0;
    std::size_t at = m_offset;
    for (int i = 0; i < maxLEB128Bytes; ++i, ++at) {
        if (at >= m_size)
            break;
        const unsigned char byte = m_data[at];
        // Nine groups fill bits 0 to 62, so the tenth byte supplies bit 63 alone and its other
        // value bits are dropped.
        if (i < 9)
            value |= uint64_t(byte & 0x7F) << (7 * i);
        else
            value |= uint64_t(byte & 0x01) << 63;
        if (!(byte & 0x80)) {
            m_offset = at + 1;
            return value;
        }
    }
    failAt(m_offset);
    return 0;
}

int64_t ByteReader::sleb128()
{
    if (m_failed)
        return 0;
    uint64_t value = 0;
    int shift = 0;
    std::size_t at = m_offset;
    for (int i = 0; i < maxLEB128Bytes; ++i, ++at) {
        if (at >= m_size)
            break;
        const unsigned char byte = m_data[at];
        if (shift < 64)
            value |= uint64_t(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80)) {
            // Bit 0x40 of the last byte is the sign, copied into all higher bits: 7E gives -2.
            // After ten bytes shift is 70, nothing is left to fill, and shifting that far would be
            // undefined.
            if (shift < 64 && (byte & 0x40))
                value |= ~uint64_t(0) << shift;
            m_offset = at + 1;
            return int64_t(value);
        }
    }
    failAt(m_offset);
    return 0;
}

const char *ByteReader::cstring()
{
    // Also keeps memchr() from being called on an empty reader's null data.
    if (m_failed || m_offset >= m_size) {
        failAt(m_offset);
        return nullptr;
    }
    const void *zero = std::memchr(m_data + m_offset, 0, m_size - m_offset);
    if (!zero) {
        failAt(m_offset);
        return nullptr;
    }
    // The text is not copied: it points into the borrowed buffer and lasts as long as that does.
    const char *text = reinterpret_cast<const char *>(m_data + m_offset);
    m_offset = std::size_t(static_cast<const unsigned char *>(zero) - m_data) + 1;
    return text;
}

const unsigned char *ByteReader::bytes(std::size_t n)
{
    if (!has(n)) {
        failAt(m_offset);
        return nullptr;
    }
    const unsigned char *p = m_data + m_offset;
    m_offset += n;
    return p;
}

// A failure here marks only the returned reader, not this one. Offsets in the result count from
// its own start.
ByteReader ByteReader::sub(uint64_t offset, uint64_t length) const
{
    if (m_failed || !contains(offset, length)) {
        ByteReader bad;
        bad.m_order = m_order;
        bad.failAt(0);
        return bad;
    }
    return ByteReader(m_data + offset, std::size_t(length), m_order);
}
