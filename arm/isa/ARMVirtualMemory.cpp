/*
 * Translates virtual addresses by reading table descriptors through the implementer's physical
 * word access, and builds block transfers and instruction fetches on top. translateAddress handles
 * the first level and passes coarse and fine tables to translateAddress2. Both also report how
 * many bytes remain in the page, which accessVirtual uses to cut a transfer into pieces that are
 * physically contiguous. A failed translation records its cause through setFaultRegisters before
 * returning false, while a failed data access just passes the implementer's false on.
 */
#include "arm/isa/ARMVirtualMemory.h"

namespace ARM {

void VirtualMemory::setFaultRegisters(unsigned domain, unsigned status, unsigned address)
{
    // The domain goes to bits 7:4 and the status to bits 3:0: domain 3 with a page translation
    // fault (7) gives 0x37.
    setCP15Register(5, 0, (domain & 15) * 16 + (status & 15));
    setCP15Register(6, 0, address);
}

bool VirtualMemory::translateAddress(unsigned accessSize, unsigned virtualAddress,
                                     unsigned *physicalAddress, unsigned *bytesLeftInPage)
{
    const unsigned control = getCP15Register(1, 0);
    // Bit 0 enables the MMU. Returning here also skips the alignment check below.
    if ((control & 1) == 0) {
        *physicalAddress = virtualAddress;
        *bytesLeftInPage = 0xFFFFFFFF;
        return true;
    }
    // Checked before the table walk, so a misaligned access to an unmapped address is recorded as
    // an alignment fault. Sizes 0 and 1 always pass.
    if ((control & 2) != 0
        && ((accessSize == 2 && (virtualAddress & 1)) || (accessSize == 4 && (virtualAddress & 3)))) {
        setFaultRegisters(0, kAlignmentFault, virtualAddress);
        return false;
    }
    const unsigned base = getCP15Register(2, 0);
    // The table is 16 KB aligned and has one word per megabyte, so the offset is VA[31:20] times
    // 4: for 0x12345678 it is 0x123 * 4 = 0x48C.
    const unsigned descriptorAddress = (base & 0xFFFFC000) | ((virtualAddress >> 18) & 0x3FFC);
    std::uint32_t descriptor = 0;
    if (!accessPhysicalWords(false, descriptorAddress, 1, &descriptor)) {
        setFaultRegisters(0, kFirstLevelExternalAbort, virtualAddress);
        return false;
    }
    const unsigned domain = (descriptor >> 5) & 15;
    switch (descriptor & 3) {
    case 0:
        setFaultRegisters(0, kSectionTranslationFault, virtualAddress);
        return false;
    // A 1 MB section needs no second level. Descriptor 0x30000C02 maps 0x00012345 to 0x30012345
    // with 0xEDCBB bytes left.
    case 2:
        *physicalAddress = (descriptor & 0xFFF00000) + (virtualAddress & 0xFFFFF);
        *bytesLeftInPage = 0x100000 - (virtualAddress & 0xFFFFF);
        return true;
    case 1: // coarse page table: 256 entries indexed by VA[19:12]
        // The shift by 10 leaves the index already multiplied by 4: VA 0x00012345 has index 0x12
        // and offset 0x48.
        return translateAddress2(domain,
                                 (descriptor & 0xFFFFFC00) | ((virtualAddress >> 10) & 0x3FC),
                                 virtualAddress, physicalAddress, bytesLeftInPage);
    default: // fine page table: 1024 entries indexed by VA[19:10]
        // Same scheme with a larger index: VA 0x00012345 has index 0x48 and offset 0x120.
        return translateAddress2(domain,
                                 (descriptor & 0xFFFFF000) | ((virtualAddress >> 8) & 0xFFC),
                                 virtualAddress, physicalAddress, bytesLeftInPage);
    }
}

bool VirtualMemory::translateAddress2(unsigned domain, unsigned descriptorAddress,
                                      unsigned virtualAddress, unsigned *physicalAddress,
                                      unsigned *bytesLeftInPage)
{
    std::uint32_t d = 0;
    if (!accessPhysicalWords(false, descriptorAddress, 1, &d)) {
        setFaultRegisters(0, kSecondLevelExternalAbort, virtualAddress);
        return false;
    }
    // The page size alone determines the result. Descriptor 0x40001AAE is a small page, so VA
    // 0x00012345 becomes 0x40001345 with 0xCBB bytes left.
    unsigned pageMask;
    switch (d & 3) {
    case 0:
        setFaultRegisters(domain, kPageTranslationFault, virtualAddress);
        return false;
    // In a coarse table the index includes VA[15:12], which varies inside a 64 KB page, so the
    // table must repeat this descriptor in 16 consecutive entries.
    case 1: pageMask = 0xFFFF; break; // large page, 64 KB
    case 2: pageMask = 0xFFF; break;  // small page, 4 KB
    default: pageMask = 0x3FF; break; // tiny page, 1 KB
    }
    *physicalAddress = (d & ~pageMask) + (virtualAddress & pageMask);
    *bytesLeftInPage = pageMask + 1 - (virtualAddress & pageMask);
    return true;
}

template <typename Unit, typename Physical>
bool VirtualMemory::accessVirtual(bool write, unsigned virtualAddress, unsigned count,
                                  Unit *buffer, Physical physical)
{
    // Each round translates afresh, because neighbouring virtual pages may lie anywhere in
    // physical memory. Ten words at 0x1FF0 in a 4 KB page go as four words, then six from 0x2000.
    while (count != 0) {
        unsigned physicalAddress = 0;
        unsigned bytesLeft = 0;
        if (!translateAddress(sizeof(Unit), virtualAddress, &physicalAddress, &bytesLeft))
            return false;
        // Rounded down, so a unit that crosses the page end is not counted.
        const unsigned unitsLeft = bytesLeft / sizeof(Unit);
        if (count <= unitsLeft)
            return (this->*physical)(write, physicalAddress, count, buffer);
        if (unitsLeft == 0) {
            // An unaligned unit straddles the page end (alignment checking off): no whole unit
            // fits, so the access fails instead of looping without progress. Recorded as an
            // alignment fault, the cause a core would report for such an access.
            setFaultRegisters(0, kAlignmentFault, virtualAddress);
            return false;
        }
        if (!(this->*physical)(write, physicalAddress, unitsLeft, buffer))
            return false;
        // The address moves in bytes, the buffer and count in units.
        virtualAddress += unitsLeft * sizeof(Unit);
        buffer += unitsLeft;
        count -= unitsLeft;
    }
    return true;
}

bool VirtualMemory::accessVirtualBytes(bool write, unsigned virtualAddress, unsigned count,
                                       std::uint8_t *buffer)
{
    // A pointer to a virtual member still dispatches dynamically, so the call reaches the
    // implementer's override.
    return accessVirtual(write, virtualAddress, count, buffer, &VirtualMemory::accessPhysicalBytes);
}

bool VirtualMemory::accessVirtualShorts(bool write, unsigned virtualAddress, unsigned count,
                                        std::uint16_t *buffer)
{
    return accessVirtual(write, virtualAddress, count, buffer,
                         &VirtualMemory::accessPhysicalShorts);
}

bool VirtualMemory::accessVirtualWords(bool write, unsigned virtualAddress, unsigned count,
                                       std::uint32_t *buffer)
{
    return accessVirtual(write, virtualAddress, count, buffer, &VirtualMemory::accessPhysicalWords);
}

bool VirtualMemory::fetchVirtualShort(unsigned virtualAddress, std::uint16_t *value)
{
    unsigned physicalAddress = 0;
    unsigned bytesLeft = 0;
    // Size 0 exempts the fetch from the alignment check. The fetch then uses its own physical
    // entry point, so an implementer can tell it from a data read.
    if (!translateAddress(0, virtualAddress, &physicalAddress, &bytesLeft))
        return false;
    return fetchPhysicalShort(physicalAddress, value);
}

bool VirtualMemory::fetchVirtualWord(unsigned virtualAddress, std::uint32_t *value)
{
    unsigned physicalAddress = 0;
    unsigned bytesLeft = 0;
    if (!translateAddress(0, virtualAddress, &physicalAddress, &bytesLeft))
        return false;
    return fetchPhysicalWord(physicalAddress, value);
}

} // namespace ARM
