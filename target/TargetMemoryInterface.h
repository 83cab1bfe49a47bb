// The memory of a target as a byte-addressed 32-bit address space with a byte order and a word
// length, reached through two primitives every concrete memory supplies (pokeBytes and
// peekBytes). Block transfer, fill, verify, strings and typed access in the memory's byte order
// are built on them, so a memory that overrides only the two primitives gets every operation; a
// memory with a faster block path overrides downloadBytes, uploadBytes, verifyBytes or
// memsetBytes as well.
#pragma once

#include "expr/Endian.h"
#include "expr/loadfile/AddressRanges.h"

#include <QString>

#include <cstdint>

class TargetMemoryInterface
{
public:
    // wordLength: bytes of one target word, 0 to 4 (4 for the ARM targets, 0 for boot-loader
    // targets); erasable: the memory must be erased before it is programmed (loader flash).
    explicit TargetMemoryInterface(Endian::EndianType endianness = Endian::Little,
                                   unsigned wordLength = 4, bool erasable = false);
    virtual ~TargetMemoryInterface();
    TargetMemoryInterface(const TargetMemoryInterface &) = delete;
    TargetMemoryInterface &operator=(const TargetMemoryInterface &) = delete;

    // Feature questions the load-file operations ask before programming.
    virtual bool supportsDifferentialDownloading() const { return false; }
    virtual bool eraseAllSupported() const { return true; }
    virtual bool eraseRangeSupported() const { return true; }
    virtual bool eraseRequiredForDownload() const { return true; }
    virtual bool lockAllSupported() const { return true; }
    virtual bool lockRangeSupported() const { return true; }
    virtual bool unlockAllSupported() const { return true; }
    virtual bool unlockRangeSupported() const { return true; }
    virtual bool verifySupported() const { return true; }
    virtual bool peekSupported() const { return true; }

    // The primitives. Failures are thrown by the implementing memory (HException as a rule) and
    // pass through every operation below unchanged, leaving done what was done.
    virtual void pokeBytes(unsigned address, unsigned length, const unsigned char *data) = 0;
    virtual void peekBytes(unsigned address, unsigned length, unsigned char *data) = 0;

    // Latin-1 characters up to the first zero byte, at most maxLength of them, read in pieces of
    // 64 bytes.
    virtual QString peekString(unsigned address, unsigned maxLength);
    virtual void downloadBytes(unsigned address, unsigned length, const unsigned char *data);
    // lastFragment: this request completes the whole transfer (a memory that batches writes
    // finishes them here); not used by this class.
    virtual void downloadBytes(unsigned address, unsigned length, const unsigned char *data,
                               bool lastFragment);
    virtual void uploadBytes(unsigned address, unsigned length, unsigned char *data);
    virtual void memsetBytes(unsigned address, unsigned length, unsigned char value);
    // True when memory equals data (true for length 0); compares in pieces of 1024 bytes and
    // stops at the first piece that differs.
    virtual bool verifyBytes(unsigned address, unsigned length, const unsigned char *data);

    virtual void eraseBytesBegin() {}
    virtual void eraseBytesEnd() {}
    // Erases at least the bytes asked for and stores the span actually erased (a memory may
    // widen it to whole sectors) in the out-parameters that are not null. This class erases
    // nothing and reports the span asked for.
    virtual void eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                            unsigned *erasedLength);
    virtual void eraseAll() {}
    virtual bool erase() const { return erasable; }
    // True when the whole memory is blank; throws HException "Blank check not possible on this
    // target interface" here.
    virtual bool blankCheckAll();
    virtual void lockBytes(unsigned, unsigned) {}
    virtual void lockAll() {}
    virtual void unlockBytes(unsigned, unsigned) {}
    virtual void unlockAll() {}

    // count values in the memory's byte order, moved through a 256-byte buffer.
    virtual void pokeMultUint16(unsigned address, unsigned count, const unsigned short *values);
    virtual void peekMultUint16(unsigned address, unsigned count, unsigned short *values);
    virtual void memsetUint16(unsigned address, unsigned count, unsigned short value);
    virtual void pokeMultUint32(unsigned address, unsigned count, const unsigned *values);
    virtual void peekMultUint32(unsigned address, unsigned count, unsigned *values);
    virtual void memsetUint32(unsigned address, unsigned count, unsigned value);

    virtual void pokeByte(unsigned address, unsigned char value);
    virtual unsigned char peekByte(unsigned address);
    virtual void pokeUint16(unsigned address, unsigned short value);
    virtual unsigned short peekUint16(unsigned address);
    virtual void pokeUint32(unsigned address, unsigned value);
    virtual unsigned peekUint32(unsigned address);
    // One word of wordLength() bytes (a word length of 0 moves nothing and reads 0).
    virtual void pokeWord(unsigned address, unsigned long long value);
    virtual unsigned long long peekWord(unsigned address);
    // A number of size bytes, 1 to 8 (larger sizes are cut to 8).
    virtual void pokeNumber(unsigned address, unsigned size, unsigned long long value);
    virtual unsigned long long peekNumber(unsigned address, unsigned size);

    virtual Endian::EndianType endian() const { return endianness; }
    // True when one range of addressRanges() holds address .. address + length - 1.
    virtual bool memoryExists(unsigned address, unsigned length);
    // Where memory exists; the caller may read and change the set.
    virtual AddressRanges *addressRanges() { return &m_addressRanges; }
    virtual void flush() {}

    // Preferred request sizes, at least 1; 0xFFFFFFFF means no preference (one request per
    // section).
    virtual unsigned optimumPokeBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumDownloadBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumUploadBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumPeekBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumMemsetBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumEraseBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumLockBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumUnlockBytesFragment() const { return 0xFFFFFFFFu; }
    virtual unsigned optimumVerifyBytesFragment() const { return 0xFFFFFFFFu; }

    void setEndian(Endian::EndianType order) { endianness = order; }
    unsigned wordLength() const { return m_wordLength; }
    void setDisplayWidthInCharacters(unsigned width) { addressDisplayWidth = width; }
    unsigned addressDisplayWidthInCharacters() const { return addressDisplayWidth; }

protected:
    Endian::EndianType endianness;
    unsigned m_wordLength;
    AddressRanges m_addressRanges;
    bool erasable;
    unsigned addressDisplayWidth;
};
