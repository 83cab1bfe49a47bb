#include "target/TargetMemoryInterface.h"

#include "foundation/HException.h"

#include <algorithm>
#include <cstring>

namespace {

// Fixed stack buffers bound every transfer: no heap allocation in these paths.
constexpr unsigned kStringPiece = 64;
constexpr unsigned kTypedPiece = 256;
constexpr unsigned kVerifyPiece = 1024;

unsigned clampSize(unsigned size)
{
    return std::min(size, 8u);
}

} // namespace

TargetMemoryInterface::TargetMemoryInterface(Endian::EndianType order, unsigned length, bool canErase)
    : endianness(order), m_wordLength(length), erasable(canErase), addressDisplayWidth(2 * length)
{
}

TargetMemoryInterface::~TargetMemoryInterface() = default;

QString TargetMemoryInterface::peekString(unsigned address, unsigned maxLength)
{
    QString result;
    unsigned char buffer[kStringPiece];
    unsigned remaining = maxLength;
    while (remaining > 0) {
        const unsigned piece = std::min(remaining, kStringPiece);
        uploadBytes(address, piece, buffer);
        for (unsigned i = 0; i < piece; ++i) {
            if (buffer[i] == 0)
                return result;
            result.append(QChar(buffer[i]));
        }
        address += piece;
        remaining -= piece;
    }
    return result;
}

void TargetMemoryInterface::downloadBytes(unsigned address, unsigned length, const unsigned char *data)
{
    pokeBytes(address, length, data);
}

void TargetMemoryInterface::downloadBytes(unsigned address, unsigned length, const unsigned char *data, bool)
{
    downloadBytes(address, length, data);
}

void TargetMemoryInterface::uploadBytes(unsigned address, unsigned length, unsigned char *data)
{
    peekBytes(address, length, data);
}

void TargetMemoryInterface::memsetBytes(unsigned address, unsigned length, unsigned char value)
{
    unsigned char buffer[kTypedPiece];
    std::memset(buffer, value, sizeof buffer);
    while (length > 0) {
        const unsigned piece = std::min(length, kTypedPiece);
        pokeBytes(address, piece, buffer);
        address += piece;
        length -= piece;
    }
}

bool TargetMemoryInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
    unsigned char buffer[kVerifyPiece];
    while (length > 0) {
        const unsigned piece = std::min(length, kVerifyPiece);
        uploadBytes(address, piece, buffer);
        if (std::memcmp(buffer, data, piece) != 0)
            return false;
        address += piece;
        data += piece;
        length -= piece;
    }
    return true;
}

void TargetMemoryInterface::eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                                       unsigned *erasedLength)
{
    if (erasedStart)
        *erasedStart = address;
    if (erasedLength)
        *erasedLength = length;
}

bool TargetMemoryInterface::blankCheckAll()
{
    throw HException("Blank check not possible on this target interface");
}

// The typed block transfers: `size`-byte values packed into (or unpacked from) a 256-byte
// buffer that holds a whole number of them, written (or read) one buffer at a time. Counts are
// taken in 64 bits so count * size never wraps.

namespace {

// Packs and unpacks one `Value`-sized number of a typed transfer.
template <typename Value>
void packValue(unsigned char *buffer, int offset, Value value, Endian::EndianType order)
{
    if constexpr (sizeof(Value) == 2)
        Endian::packUINT16(buffer, offset, value, order);
    else
        Endian::packUINT32(buffer, offset, value, order);
}

template <typename Value>
Value unpackValue(const unsigned char *buffer, int offset, Endian::EndianType order)
{
    if constexpr (sizeof(Value) == 2)
        return Value(Endian::unpackUINT16(buffer, offset, order));
    else
        return Value(Endian::unpackUINT32(buffer, offset, order));
}

// The pieces of count values of `size` bytes from address, each a whole number of values and at
// most kTypedPiece bytes long: work(address, piece length) for each in order.
template <typename Work>
void forEachTypedPiece(unsigned address, unsigned count, unsigned size, Work work)
{
    std::uint64_t remaining = std::uint64_t(count) * size;
    while (remaining > 0) {
        const unsigned piece = unsigned(std::min<std::uint64_t>(remaining, kTypedPiece));
        work(address, piece);
        address += piece;
        remaining -= piece;
    }
}

template <typename Value>
void pokeMultiple(TargetMemoryInterface &memory, Endian::EndianType order, unsigned address, unsigned count,
                  const Value *values)
{
    unsigned char buffer[kTypedPiece];
    forEachTypedPiece(address, count, sizeof(Value), [&](unsigned at, unsigned piece) {
        for (unsigned i = 0; i < piece / sizeof(Value); ++i)
            packValue<Value>(buffer, int(sizeof(Value) * i), *values++, order);
        memory.pokeBytes(at, piece, buffer);
    });
}

template <typename Value>
void peekMultiple(TargetMemoryInterface &memory, Endian::EndianType order, unsigned address, unsigned count,
                  Value *values)
{
    unsigned char buffer[kTypedPiece];
    forEachTypedPiece(address, count, sizeof(Value), [&](unsigned at, unsigned piece) {
        memory.peekBytes(at, piece, buffer);
        for (unsigned i = 0; i < piece / sizeof(Value); ++i)
            *values++ = unpackValue<Value>(buffer, int(sizeof(Value) * i), order);
    });
}

template <typename Value>
void memsetMultiple(TargetMemoryInterface &memory, Endian::EndianType order, unsigned address, unsigned count,
                    Value value)
{
    unsigned char pattern[kTypedPiece];
    for (unsigned i = 0; i < kTypedPiece / sizeof(Value); ++i)
        packValue<Value>(pattern, int(sizeof(Value) * i), value, order);
    forEachTypedPiece(address, count, sizeof(Value),
                      [&](unsigned at, unsigned piece) { memory.pokeBytes(at, piece, pattern); });
}

} // namespace

void TargetMemoryInterface::pokeMultUint16(unsigned address, unsigned count, const unsigned short *values)
{
    pokeMultiple(*this, endianness, address, count, values);
}

void TargetMemoryInterface::peekMultUint16(unsigned address, unsigned count, unsigned short *values)
{
    peekMultiple(*this, endianness, address, count, values);
}

void TargetMemoryInterface::pokeMultUint32(unsigned address, unsigned count, const unsigned *values)
{
    pokeMultiple(*this, endianness, address, count, values);
}

void TargetMemoryInterface::peekMultUint32(unsigned address, unsigned count, unsigned *values)
{
    peekMultiple(*this, endianness, address, count, values);
}

void TargetMemoryInterface::memsetUint16(unsigned address, unsigned count, unsigned short value)
{
    memsetMultiple(*this, endianness, address, count, value);
}

void TargetMemoryInterface::memsetUint32(unsigned address, unsigned count, unsigned value)
{
    memsetMultiple(*this, endianness, address, count, value);
}

void TargetMemoryInterface::pokeByte(unsigned address, unsigned char value)
{
    pokeBytes(address, 1, &value);
}

unsigned char TargetMemoryInterface::peekByte(unsigned address)
{
    unsigned char value = 0;
    peekBytes(address, 1, &value);
    return value;
}

void TargetMemoryInterface::pokeUint16(unsigned address, unsigned short value)
{
    pokeMultUint16(address, 1, &value);
}

unsigned short TargetMemoryInterface::peekUint16(unsigned address)
{
    unsigned short value = 0;
    peekMultUint16(address, 1, &value);
    return value;
}

void TargetMemoryInterface::pokeUint32(unsigned address, unsigned value)
{
    pokeMultUint32(address, 1, &value);
}

unsigned TargetMemoryInterface::peekUint32(unsigned address)
{
    unsigned value = 0;
    peekMultUint32(address, 1, &value);
    return value;
}

void TargetMemoryInterface::pokeWord(unsigned address, unsigned long long value)
{
    pokeNumber(address, m_wordLength, value);
}

unsigned long long TargetMemoryInterface::peekWord(unsigned address)
{
    return peekNumber(address, m_wordLength);
}

void TargetMemoryInterface::pokeNumber(unsigned address, unsigned size, unsigned long long value)
{
    size = clampSize(size);
    unsigned char buffer[8];
    Endian::packNumber(buffer, 0, value, int(size), endianness);
    downloadBytes(address, size, buffer);
}

unsigned long long TargetMemoryInterface::peekNumber(unsigned address, unsigned size)
{
    size = clampSize(size);
    unsigned char buffer[8] = {};
    uploadBytes(address, size, buffer);
    return Endian::unpackNumber(buffer, 0, int(size), endianness);
}

bool TargetMemoryInterface::memoryExists(unsigned address, unsigned length)
{
    const AddressRange *range = m_addressRanges.find(address);
    if (!range)
        return false;
    // A length of 0 asks only for the first address.
    return range->contains(length ? address + length - 1 : address);
}
