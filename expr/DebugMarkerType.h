// The marker of one object of the debugged program, named by where it lives.
#pragma once

#include "expr/ExpressionType.h"

#include <QString>

#include <cstdint>

// Where a DebugMarkerType's object lives; the numbers order markers (lt).
enum markerType : int {
    peripheralMarker = 0,  // location: address, peripheral memory
    eepromMarker = 1,      // location: address, EEPROM
    codeMarker = 2,        // location: address, code memory
    memoryMarker = 3,      // location: address, data memory
    registerMarker = 4,    // location: register number (low 32 bits)
    constantMarker = 5,    // location: the value itself; not writable
};

class DebugMarkerType : public MarkerType
{
public:
    DebugMarkerType() = default;
    DebugMarkerType(markerType kind, bool littleEndian, uint32_t addressSize, uint64_t location,
                    uint32_t offset, uint32_t size, uint32_t bitOffset = 0, uint32_t bitSize = 0)
        : kind(kind), littleEndian(littleEndian), addressSize(addressSize), location(location),
          offset(offset), size(size), bitOffset(bitOffset), bitSize(bitSize) {}

    // A register: its name, then "+<offset>" when the offset is not 0. Anything else: "0x" and
    // the low 32 bits of location + offset in lower-case hex, at least 2 x addressSize digits.
    // A bit field appends " <low-high>", the field's bit numbers in a unit of addressSize
    // bytes counted from its least significant bit.
    QString getValueAsString() override;
    // Same kind, location, offset, size, bit offset and bit size.
    bool equiv(const MarkerType *other) const override;
    // By kind, then register order (registerNumberLT) or location, then offset, then bit
    // offset (descending for little-endian markers).
    bool lt(const MarkerType *other) const override;
    virtual QString registerNumberToName(unsigned number) = 0;
    // Plain number order; a debugger may reorder its registers.
    virtual bool registerNumberLT(unsigned a, unsigned b) const;

    uint32_t registerNumber() const { return uint32_t(location); }
    // The target address of the object's first byte (memory kinds).
    uint32_t address() const { return uint32_t(location) + offset; }

    markerType kind = memoryMarker;
    bool littleEndian = true;
    uint32_t addressSize = 4;  // bytes; for display only
    uint64_t location = 0;
    // Added to a memory object's address; for a register, the object's byte offset within the
    // register's bytes.
    uint32_t offset = 0;
    uint32_t size = 0;
    // A bit field's offset from the most significant bit of its storage unit, and its width;
    // both 0 for an object that is no bit field.
    uint32_t bitOffset = 0;
    uint32_t bitSize = 0;
};
