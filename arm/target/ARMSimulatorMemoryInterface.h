// The contract between the ARM simulator target and a memory-simulation plug-in: the memory
// object's thirteen operations in their fixed slot order, and the two C functions the plug-in
// library exports. A plug-in lays its object out exactly so (a class with these virtual
// functions, in this order, and no others before them); nothing else of it is used.
//
// Halfword and word values pass as numbers; the plug-in applies the byte order given to
// initialise. Every access answers whether it succeeded: an address the plug-in does not
// simulate fails.
#pragma once

#include <cstdint>

class ARMSimulatorMemoryInterface
{
public:
    // The strings are valid during the call only. False: the parameter is not accepted.
    virtual bool initialise(bool littleEndian, int count, const char **items) = 0;
    virtual void reset() = 0;
    virtual void erase(std::uint32_t address, std::uint32_t length) = 0;
    virtual void eraseAll() = 0;
    virtual bool pokeByte(std::uint32_t address, std::uint8_t value) = 0;
    virtual bool pokeShort(std::uint32_t address, std::uint16_t value) = 0;
    virtual bool pokeWord(std::uint32_t address, std::uint32_t value) = 0;
    virtual bool peekByte(std::uint32_t address, std::uint8_t *value) = 0;
    virtual bool peekShort(std::uint32_t address, std::uint16_t *value) = 0;
    virtual bool peekWord(std::uint32_t address, std::uint32_t *value) = 0;
    // Bytes in memory order.
    virtual bool pokeBytes(std::uint32_t address, std::uint32_t length, const std::uint8_t *bytes) = 0;
    virtual bool peekBytes(std::uint32_t address, std::uint32_t length, std::uint8_t *bytes) = 0;
    // Asked at the start of the core's instruction steps with its cycle count: 0 no request;
    // the classic core takes 1 as IRQ and 2 as FIQ, the Cortex-M core any other value as the
    // number of the exception to take.
    virtual std::uint32_t pollForInterrupt(std::uint32_t cycleCount) = 0;

protected:
    // The plug-in frees its object through its release function.
    ~ARMSimulatorMemoryInterface() = default;
};

// The exports, looked up by these names.
extern "C" {
using AllocateARMSimulatorMemoryInterfaceFunction = ARMSimulatorMemoryInterface *(*)();
using ReleaseARMSimulatorMemoryInterfaceFunction = void (*)(ARMSimulatorMemoryInterface *);
// Optional, exported as "PlainARMSimulatorMemory": for the object's plain memory region that
// holds address, its first address, its size and its bytes (in the byte order given to
// initialise); false when no such region holds it. Plain means that the bytes are what peeks
// of the region answer and change only through the object's own pokes, erase and eraseAll, and
// that they stay where they are until the object is initialised again or released. The target then reads
// instructions there itself instead of calling peekShort and peekWord for each one.
using PlainARMSimulatorMemoryFunction = bool (*)(ARMSimulatorMemoryInterface *, std::uint32_t address,
                                                 std::uint32_t *start, std::uint32_t *size,
                                                 const std::uint8_t **bytes);
// Optional, exported as "DirectARMSimulatorMemoryWrites": true when a poke of a halfword or
// word at an aligned address (or of a byte) inside a plain region does nothing but store its bytes
// there and changes no interrupt request. The target may then store such values in the bytes
// itself (with a little-endian memory object) instead of calling the poke.
using DirectARMSimulatorMemoryWritesFunction = bool (*)(ARMSimulatorMemoryInterface *);
// Optional, exported as "NextARMSimulatorInterrupt": asked after each pollForInterrupt with
// the same cycle count, the cycle count from which a poll may next answer a request; every poll
// with a lower count would answer 0 and change nothing, so the target does not make it. The
// answer holds until the object is next polled, written (a poke, pokeBytes, erase, eraseAll),
// reset or initialised: after any of these the target polls at the next instruction again,
// which is how a request that a write raises is taken at once. Without the export the target
// polls before every instruction.
using NextARMSimulatorInterruptFunction = std::uint32_t (*)(ARMSimulatorMemoryInterface *,
                                                            std::uint32_t cycleCount);
}
