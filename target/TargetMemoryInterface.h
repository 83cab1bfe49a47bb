// The memory of a target as a byte-addressed 32-bit address space with a byte order and a word
// length, reached through two primitives every concrete memory supplies. The typed accesses
// below are built on them in the target's byte order (header-only until the target layer's
// own memory classes arrive).
#pragma once

#include <cstdint>
#include <vector>

class TargetMemoryInterface
{
public:
    // bigEndian: the target's byte order; wordLength: bytes of one target word (peekWord).
    explicit TargetMemoryInterface(bool bigEndian = false, unsigned wordLength = 4)
        : m_bigEndian(bigEndian), m_wordLength(wordLength)
    {
    }
    virtual ~TargetMemoryInterface() = default;

    // count bytes at address; a failure is reported by throwing (the implementing target's
    // exception).
    virtual void peekBytes(unsigned address, unsigned count, unsigned char *data) = 0;
    virtual void pokeBytes(unsigned address, unsigned count, const unsigned char *data) = 0;

    // count halfwords in the target's byte order.
    virtual void peekMultUint16(unsigned address, unsigned count, std::uint16_t *data);
    virtual void pokeMultUint16(unsigned address, unsigned count, const std::uint16_t *data);
    // One target word of m_wordLength bytes (1 to 8).
    virtual std::uint64_t peekWord(unsigned address);
    virtual void pokeWord(unsigned address, std::uint64_t value);

    unsigned char peekByte(unsigned address);
    std::uint16_t peekUint16(unsigned address);

    bool m_bigEndian;
    unsigned m_wordLength;
};

inline void TargetMemoryInterface::peekMultUint16(unsigned address, unsigned count, std::uint16_t *data)
{
    std::vector<unsigned char> bytes(std::size_t(count) * 2);
    peekBytes(address, count * 2, bytes.data());
    for (unsigned i = 0; i < count; ++i) {
        const unsigned a = bytes[2 * i], b = bytes[2 * i + 1];
        data[i] = std::uint16_t(m_bigEndian ? a << 8 | b : b << 8 | a);
    }
}

inline void TargetMemoryInterface::pokeMultUint16(unsigned address, unsigned count,
                                           const std::uint16_t *data)
{
    std::vector<unsigned char> bytes(std::size_t(count) * 2);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char hi = std::uint8_t(data[i] >> 8), lo = std::uint8_t(data[i]);
        bytes[2 * i] = m_bigEndian ? hi : lo;
        bytes[2 * i + 1] = m_bigEndian ? lo : hi;
    }
    pokeBytes(address, count * 2, bytes.data());
}

inline std::uint64_t TargetMemoryInterface::peekWord(unsigned address)
{
    const unsigned n = m_wordLength >= 1 && m_wordLength <= 8 ? m_wordLength : 4;
    unsigned char bytes[8];
    peekBytes(address, n, bytes);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < n; ++i)
        value |= std::uint64_t(bytes[m_bigEndian ? n - 1 - i : i]) << (8 * i);
    return value;
}

inline void TargetMemoryInterface::pokeWord(unsigned address, std::uint64_t value)
{
    const unsigned n = m_wordLength >= 1 && m_wordLength <= 8 ? m_wordLength : 4;
    unsigned char bytes[8];
    for (unsigned i = 0; i < n; ++i)
        bytes[m_bigEndian ? n - 1 - i : i] = std::uint8_t(value >> (8 * i));
    pokeBytes(address, n, bytes);
}

inline unsigned char TargetMemoryInterface::peekByte(unsigned address)
{
    unsigned char b = 0;
    peekBytes(address, 1, &b);
    return b;
}

inline std::uint16_t TargetMemoryInterface::peekUint16(unsigned address)
{
    std::uint16_t h = 0;
    peekMultUint16(address, 1, &h);
    return h;
}
