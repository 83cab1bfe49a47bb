#include "arm/isa/sim/ARMSimulatorRAM.h"

#include <algorithm>

ARMSimulatorRAM::ARMSimulatorRAM() : m_pages(std::size_t(1) << (32 - kPageBits), nullptr) {}

ARMSimulatorRAM::~ARMSimulatorRAM() = default;

std::uint8_t *ARMSimulatorRAM::allocatePage(unsigned index)
{
    m_storage.emplace_back(new std::uint8_t[kPageSize]());
    m_pages[index] = m_storage.back().get();
    return m_pages[index];
}

std::uint32_t ARMSimulatorRAM::readSplit(std::uint32_t address, unsigned size) const
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= std::uint32_t(readByte(address + i)) << (8 * i);
    return value;
}

void ARMSimulatorRAM::writeSplit(std::uint32_t address, std::uint32_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        writeByte(address + i, std::uint8_t(value >> (8 * i)));
}

void ARMSimulatorRAM::load(std::uint32_t address, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    for (std::size_t i = 0; i < size; ++i)
        writeByte(std::uint32_t(address + i), bytes[i]);
}

void ARMSimulatorRAM::clear()
{
    std::fill(m_pages.begin(), m_pages.end(), nullptr);
    m_storage.clear();
}
