// Virtual-to-physical translation by walking an ARMv4/v5 MMU translation table, and memory
// access at virtual addresses on top of an implementer's physical access.
#pragma once

#include <cstdint>

namespace ARM {

// The implementer (the simulator base of the ARM target interfaces) provides CP15 and the
// physical accesses; failures are reported by returning false, with the cause left in the fault
// status (CP15 c5) and fault address (CP15 c6) registers, as a core records an abort.
//
// No virtual destructor: implementers are destroyed through their own type.
class VirtualMemory
{
public:
    virtual unsigned getCP15Register(unsigned reg, unsigned opcode2) = 0;
    virtual void setCP15Register(unsigned reg, unsigned opcode2, unsigned value) = 0;
    virtual bool fetchPhysicalShort(unsigned address, std::uint16_t *value) = 0;
    virtual bool fetchPhysicalWord(unsigned address, std::uint32_t *value) = 0;
    virtual bool accessPhysicalBytes(bool write, unsigned address, unsigned count,
                                     std::uint8_t *buffer) = 0;
    virtual bool accessPhysicalShorts(bool write, unsigned address, unsigned count,
                                      std::uint16_t *buffer) = 0;
    // Also reads the translation-table descriptors (one word).
    virtual bool accessPhysicalWords(bool write, unsigned address, unsigned count,
                                     std::uint32_t *buffer) = 0;

    // accessSize 1, 2 or 4 for data (alignment-checked when CP15 c1 bit 1 is set), 0 for an
    // instruction fetch. With the MMU off the address maps to itself and bytesLeftInPage is
    // 0xFFFFFFFF. Access permissions, domains and cache bits are not checked.
    bool translateAddress(unsigned accessSize, unsigned virtualAddress, unsigned *physicalAddress,
                          unsigned *bytesLeftInPage);
    // The second-level step for a coarse or fine page table descriptor.
    bool translateAddress2(unsigned domain, unsigned descriptorAddress, unsigned virtualAddress,
                           unsigned *physicalAddress, unsigned *bytesLeftInPage);

    // Block transfers split at page boundaries. A translation failure ends the transfer (what was
    // already transferred stays), and so does a failed physical access. A count of 0 succeeds.
    bool accessVirtualBytes(bool write, unsigned virtualAddress, unsigned count,
                            std::uint8_t *buffer);
    bool accessVirtualShorts(bool write, unsigned virtualAddress, unsigned count,
                             std::uint16_t *buffer);
    bool accessVirtualWords(bool write, unsigned virtualAddress, unsigned count,
                            std::uint32_t *buffer);

    bool fetchVirtualShort(unsigned virtualAddress, std::uint16_t *value);
    bool fetchVirtualWord(unsigned virtualAddress, std::uint32_t *value);

    // Writes c5 with (domain & 15) * 16 + (status & 15), then c6 with the address.
    void setFaultRegisters(unsigned domain, unsigned status, unsigned address);

    // Fault status values.
    static constexpr unsigned kAlignmentFault = 0x1;
    static constexpr unsigned kSectionTranslationFault = 0x5;
    static constexpr unsigned kPageTranslationFault = 0x7;
    static constexpr unsigned kFirstLevelExternalAbort = 0xC;
    static constexpr unsigned kSecondLevelExternalAbort = 0xE;

protected:
    ~VirtualMemory() = default;

private:
    template <typename Unit, typename Physical>
    bool accessVirtual(bool write, unsigned virtualAddress, unsigned count, Unit *buffer,
                       Physical physical);
};

} // namespace ARM
