// The receiver of a memory dump (the memory window): one update with the start, the radix,
// the element width in bytes and the element count, then one entry per element.
#pragma once

class MemoryDump
{
public:
    virtual void update(unsigned start, unsigned radix, unsigned width, unsigned count) = 0;
    virtual void addEntry(unsigned address, unsigned value) = 0;

protected:
    ~MemoryDump() = default;
};
