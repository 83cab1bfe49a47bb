/*
 * Moves bytes between the debugged program and a stack of memory blocks, so that expression code
 * can read and change one object at a time. A fill chooses the block type from the marker's kind
 * and size, loads it if it is buffered, and pushes it to the front of the list. The typed
 * accessors and the write-back then work on that front block until a discard removes it. The
 * memory spaces all go through one pair of dispatchers, while registers and constants are handled
 * apart.
 */
#include "expr/DebugExpressionParser.h"

#include "expr/LazyMemoryBlock.h"
#include "expr/MemoryBlock.h"
#include "expr/ParserException.h"

#include <algorithm>
#include <bit>
#include <memory>

DebugExpressionParser::DebugExpressionParser(Lexer *lexer, Endian::EndianType byteOrder,
                                             unsigned addressSize)
    : ExpressionParser(lexer), byteOrder(byteOrder), addressSize(addressSize)
{
}

DebugExpressionParser::~DebugExpressionParser()
{
    // Only fills that were never discarded, for instance because an exception cut an evaluation
    // short, leave blocks here.
    qDeleteAll(blocks);
}

MemoryBlockInterface *DebugExpressionParser::requireBlock() const
{
    if (blocks.isEmpty())
        throw ParserException(QStringLiteral("no memory block"));
    return blocks.front();
}

void DebugExpressionParser::readSpace(markerType kind, unsigned address, unsigned length,
                                      unsigned char *bytes)
{
    // Register and constant markers have no memory space, so they reach the default and leave the
    // buffer as it was.
    switch (kind) {
    case peripheralMarker: readPeripheralMemory(address, length, bytes); break;
    case eepromMarker: readEepromMemory(address, length, bytes); break;
    case codeMarker: readCodeMemory(address, length, bytes); break;
    case memoryMarker: readMemory(address, length, bytes); break;
    default: break;
    }
}

void DebugExpressionParser::writeSpace(markerType kind, unsigned address, unsigned length,
                                       const unsigned char *bytes)
{
    switch (kind) {
    case peripheralMarker: writePeripheralMemory(address, length, bytes); break;
    case eepromMarker: writeEepromMemory(address, length, bytes); break;
    case codeMarker: writeCodeMemory(address, length, bytes); break;
    case memoryMarker: writeMemory(address, length, bytes); break;
    default: break;
    }
}

void DebugExpressionParser::fillMemoryBuffer(const DebugMarkerType *marker, bool lazy)
{
    std::unique_ptr<MemoryBlockInterface> block;
    switch (marker->kind) {
    case registerMarker: {
        // Registers are read from their first byte, so the bytes before the object must be
        // included: 2 bytes at offset 4 need a read of 6, after which the position is set to 4.
        const unsigned length = marker->size + marker->offset;
        auto buffered = std::make_unique<MemoryBlock>(length, byteOrder);
        getRegister(marker->registerNumber(), length, buffered->data());
        buffered->setMemoryPointer(marker->offset);
        block = std::move(buffered);
        break;
    }
    case constantMarker: {
        auto buffered = std::make_unique<MemoryBlock>(marker->size, byteOrder);
        // The value's low bytes; a constant wider than 8 bytes has them at its
        // least significant end.
        const unsigned width = std::min(marker->size, 8u);
        // In a 12-byte big-endian constant the 8 value bytes start at 12 - 8 = 4; in a 2-byte one,
        // width is 2 and the start is 0.
        const unsigned at = byteOrder == Endian::Little ? 0 : marker->size - width;
        Endian::packNumber(buffered->data(), int(at), marker->location, int(width), byteOrder);
        block = std::move(buffered);
        break;
    }
    case peripheralMarker:
    case eepromMarker:
    case codeMarker:
    case memoryMarker:
        if (lazy || marker->size > maxBufferedSize) {
            block = std::make_unique<LazyMemoryBlock>(this, byteOrder, marker->kind,
                                                      marker->address());
        } else {
            auto buffered = std::make_unique<MemoryBlock>(marker->size, byteOrder);
            // The block is still held by the unique_ptr here, so a read that throws destroys it
            // and leaves the stack unchanged.
            readSpace(marker->kind, marker->address(), marker->size, buffered->data());
            block = std::move(buffered);
        }
        break;
    default:
        return;
    }
    blocks.prepend(block.release());
}

void DebugExpressionParser::writeMemoryBuffer(const DebugMarkerType *marker)
{
    MemoryBlockInterface *block = requireBlock();
    // The accessors move the position, so it is rewound for both block types before the lazy case
    // returns.
    block->resetMemoryPointer();
    auto *buffered = dynamic_cast<MemoryBlock *>(block);
    if (!buffered)
        return;
    switch (marker->kind) {
    case registerMarker:
        buffered->setMemoryPointer(marker->offset);
        // The minimum keeps the write inside the buffer when this marker is larger than the one
        // the block was filled for.
        setRegister(marker->registerNumber(),
                    std::min(marker->size + marker->offset, buffered->getLength()), buffered->data());
        break;
    case constantMarker:
        throw ParserException(QStringLiteral("can't update a constant"));
    case peripheralMarker:
    case eepromMarker:
    case codeMarker:
    case memoryMarker:
        writeSpace(marker->kind, marker->address(), std::min(marker->size, buffered->getLength()),
                   buffered->data());
        break;
    }
}

void DebugExpressionParser::discardMemoryBuffer()
{
    if (blocks.isEmpty())
        return;
    delete blocks.takeFirst();
}

double DebugExpressionParser::getFloat(int size)
{
    MemoryBlockInterface *block = requireBlock();
    if (size == 8)
        return std::bit_cast<double>(block->getInt(8));
    // The 4 bytes are taken as a bit pattern, not as a number to convert: 0x3F800000 gives 1.0.
    return double(std::bit_cast<float>(uint32_t(block->getInt(4))));
}

void DebugExpressionParser::putFloat(double value, int size)
{
    MemoryBlockInterface *block = requireBlock();
    if (size == 8)
        block->putInt(std::bit_cast<uint64_t>(value), 8);
    else
        block->putInt(std::bit_cast<uint32_t>(float(value)), 4);
}
