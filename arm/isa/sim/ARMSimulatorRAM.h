// A 4 GiB little-endian RAM model: memory exists wherever it has been written (in 64 KiB
// pages allocated on first write) and reads as 0 elsewhere. The reference memory of the
// simulator tools, tests and benchmarks; never faults.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ARMSimulatorRAM
{
public:
    static constexpr unsigned kPageBits = 16;
    static constexpr unsigned kPageSize = 1u << kPageBits;

    ARMSimulatorRAM();
    ~ARMSimulatorRAM();
    ARMSimulatorRAM(const ARMSimulatorRAM &) = delete;
    ARMSimulatorRAM &operator=(const ARMSimulatorRAM &) = delete;

    std::uint8_t readByte(std::uint32_t address) const
    {
        const std::uint8_t *page = m_pages[address >> kPageBits];
        return page ? page[address & (kPageSize - 1)] : 0;
    }
    void writeByte(std::uint32_t address, std::uint8_t value)
    {
        writablePage(address)[address & (kPageSize - 1)] = value;
    }
    // Unaligned accesses and accesses across a page end are composed from bytes; the address
    // wraps at 4 GiB.
    std::uint32_t read(std::uint32_t address, unsigned size) const;
    void write(std::uint32_t address, std::uint32_t value, unsigned size);

    void load(std::uint32_t address, const void *data, std::size_t size);
    // Every page dropped: all memory reads 0 again.
    void clear();

private:
    std::uint8_t *writablePage(std::uint32_t address)
    {
        std::uint8_t *&page = m_pages[address >> kPageBits];
        if (!page)
            page = allocatePage(address >> kPageBits);
        return page;
    }
    std::uint8_t *allocatePage(unsigned index);

    std::vector<std::uint8_t *> m_pages; // 65536 entries
    std::vector<std::unique_ptr<std::uint8_t[]>> m_storage;
};
