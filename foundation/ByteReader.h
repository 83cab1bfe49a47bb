// The one bounds-checked reader of untrusted binary data (object files, debug information,
// archives, packets): a cursor over a borrowed buffer, a byte order and a sticky error.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads numbers, LEB128 numbers, texts and byte runs from [data, data + size). No read ever
// touches a byte outside that range: a read that does not fit sets the error, returns 0 (or
// null) and leaves the cursor where it was. Once the error is set every later read fails the
// same way, so a parser may read a whole record and test ok() once at the end. errorOffset()
// names where the first failed read started, for messages such as "at offset 0x...".
class ByteReader
{
public:
    enum Order { Little = 0, Big = 1 };

    // The longest LEB128 number accepted: ten 7-bit groups hold 64 bits. A longer one is an
    // error, not a number (nothing writes padding that long).
    static constexpr int maxLEB128Bytes = 10;

    ByteReader() = default;
    ByteReader(const unsigned char *data, std::size_t size, Order order = Little)
        : m_data(data), m_size(data ? size : 0), m_order(order) {}

    Order order() const { return m_order; }
    void setOrder(Order order) { m_order = order; }

    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t offset() const { return m_offset; }
    std::size_t remaining() const { return m_size - m_offset; }
    bool atEnd() const { return m_offset >= m_size; }
    // The byte under the cursor (null for an empty reader).
    const unsigned char *here() const { return m_data ? m_data + m_offset : nullptr; }

    bool ok() const { return !m_failed; }
    std::size_t errorOffset() const { return m_errorOffset; }
    // Marks the data as bad at the cursor (a parser's own check failed); the first error stays.
    void fail() { failAt(m_offset); }

    // True when n more bytes follow the cursor; does not set the error.
    bool has(std::size_t n) const { return !m_failed && n <= m_size - m_offset; }
    // True when [offset, offset + length) lies inside the buffer (overflow-safe).
    bool contains(uint64_t offset, uint64_t length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }

    // Moves the cursor to an absolute offset; offset == size() is allowed (at end).
    bool seek(std::size_t offset);
    bool skip(std::size_t n);

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int8_t s8() { return int8_t(u8()); }
    int16_t s16() { return int16_t(u16()); }
    int32_t s32() { return int32_t(u32()); }
    // An unsigned number of 0 to 8 bytes in the reader's byte order.
    uint64_t number(int size);

    uint64_t uleb128();
    int64_t sleb128();

    // A zero-terminated text at the cursor; the cursor moves past its terminator. Null (and the
    // error) when the buffer ends before a zero byte.
    const char *cstring();
    // n bytes at the cursor, the cursor moved past them; null (and the error) when fewer remain.
    // n == 0 gives the cursor position.
    const unsigned char *bytes(std::size_t n);

    // A reader over [offset, offset + length) of this buffer with the same byte order; an
    // empty, failed reader when the range does not fit.
    ByteReader sub(uint64_t offset, uint64_t length) const;

private:
    void failAt(std::size_t offset)
    {
        if (!m_failed) {
            m_failed = true;
            m_errorOffset = offset;
        }
    }

    const unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_offset = 0;
    std::size_t m_errorOffset = 0;
    Order m_order = Little;
    bool m_failed = false;
};
